#pragma once
// Earlier texts of edited notes, kept in the box "content_versions": under a
// content id, a list of maps (oldest first) with `at` (local ISO-8601 time of
// the replacement), `gz` (the replaced text, gzip then base64) and `n` (its
// length in UTF-16 units). Edits keep the newest eight; lists from data packs
// are stored as they come. A closed box counts as empty.
#include "core/record.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// One decoded version.
struct NoteVersion {
    QDateTime at; // local time of the replacement
    QString text; // the replaced text
};

// One stored version without its text.
struct NoteVersionStamp {
    QString noteId;
    int previousLength = 0;
    QDateTime replacedAt;
};

class NoteVersions {
public:
    static constexpr int kMinLength = 200;                       // shorter old texts are not kept
    static constexpr int kMaxVersions = 8;                       // per note, by recordIfChanged
    static constexpr qsizetype kMaxTextBytes = 16 * 1024 * 1024; // a longer version is left out

    // The content_versions box when it is open, else null.
    static std::shared_ptr<Box> openBox();

    // Keeps the previous text of a note as a version when it has at least 200
    // characters and differs from the new one (absent texts count as empty);
    // yields whether a version was stored. A write error reaches the caller.
    static QCoro::Task<bool> recordIfChanged(std::shared_ptr<Box> box, QString contentItemId,
                                             std::optional<QString> newText, std::optional<QString> previousText);
    // The versions of an id, newest first. Entries whose text is missing, does
    // not decode or is larger than kMaxTextBytes are left out and counted in
    // CorruptRecords under "content_versions".
    static std::vector<NoteVersion> of(const std::shared_ptr<Box>& box, const QString& contentItemId);
    static int count(const std::shared_ptr<Box>& box, const QString& contentItemId);
    // One stamp per stored entry of every id, ids in key order, entries oldest
    // first; no text is decompressed.
    static std::vector<NoteVersionStamp> allStamps(const std::shared_ptr<Box>& box);

    // The `gz` text of a text.
    static QString pack(const QString& text);
    // The stored list of an id as a new list of maps (a stored value that is
    // not a list reads as empty; entries that are not maps are dropped).
    static std::vector<Record> rawEntries(const std::shared_ptr<Box>& box, const QString& contentItemId);

    // The time of an entry's `at`; 1 January 2000, 00:00 local when it is
    // missing or unreadable. Three or six fraction digits are read.
    static QDateTime parseAt(const Record& entry);
    // The text of a `gz` value. Throws GzipError or AppError when it does not decode.
    static QString unpack(const QString& gz);
};

} // namespace rudo
