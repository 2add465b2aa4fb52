#pragma once
// A work of the user library (book, thesis, guide, article, project report),
// kept as a note item whose text is the field mark-up beginning "§§LAB§§".
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

enum class LibrarySubmissionStatus { pending, approved, rejected };

// "Onay bekliyor", "Yayımlandı", "Reddedildi".
QString librarySubmissionStatusLabel(LibrarySubmissionStatus status);
// The status whose label equals the trimmed text; nothing otherwise.
std::optional<LibrarySubmissionStatus> tryParseLibrarySubmissionStatus(const QString& text);

struct LibraryResource {
    QString title;
    QString type;
    QString authors;
    QString year;
    QString publisher;
    QString summary;
    QString audience;
    QString access;
    QString url;
    QString source;
    QString submittedBy;
    QString rights;
    std::optional<LibrarySubmissionStatus> status;
    QString reviewNote;

    // "Kitap", "Tez", "Kılavuz / Rehber", "Makale / Dergi", "Proje / Rapor".
    static const QStringList& types();
    // The statement a submitter accepts.
    static const QString& rightsStatement();

    // The trimmed title, else the trimmed authors, else "Kaynak".
    QString displayTitle() const;
    // Authors, year and access (the empty ones left out) joined by " · ".
    QString subtitle() const;
    bool isSubmission() const { return !submittedBy.trimmed().isEmpty(); }

    // "§§LAB§§" and one "Label|value" line per non-empty field.
    QString toNoteText() const;
    // The work of a library note, or nothing when the text is not one (no
    // "§§LAB§§" first line, or a type outside the five).
    static std::optional<LibraryResource> tryParse(const QString& noteText, const QString& itemTitle);
};

} // namespace rudo
