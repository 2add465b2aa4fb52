/*
 * Turns a library work into the labelled text of its note and back. toNoteText writes the marker
 * and then one line per filled field; tryParse collects such lines by label, so it does not depend
 * on their order, and rebuilds the work. Both use the same label constants and the status labels,
 * which makes these Turkish texts the storage format as well as wording: changing one leaves notes
 * already stored under the old text unread in that field.
 */
#include "reference/library_resource.h"

#include <QHash>

#include <utility>
#include <vector>

namespace rudo {
namespace {

// tryParse accepts only text that begins with this marker, so stored works are recognised by it
// alone before any field is looked at.
const QString kMarker = QStringLiteral("§§LAB§§");

// The labels of the note text, in the order they are written.
const QString kType = QStringLiteral("Tür");
const QString kAuthors = QStringLiteral("Yazar / Kurum");
const QString kYear = QStringLiteral("Yıl");
const QString kPublisher = QStringLiteral("Yayıncı");
const QString kAudience = QStringLiteral("Kimin İçin");
const QString kAccess = QStringLiteral("Erişim");
const QString kSummary = QStringLiteral("Özet");
const QString kUrl = QStringLiteral("Bağlantı");
const QString kSource = QStringLiteral("Kaynak");
const QString kSubmittedBy = QStringLiteral("Gönderen");
const QString kRights = QStringLiteral("Hak Beyanı");
const QString kStatus = QStringLiteral("Durum");
const QString kReviewNote = QStringLiteral("Değerlendirme Notu");

// Drops white space at the end only, so that the indentation of a continuation line survives. Text
// of nothing but spaces comes back empty.
QString rstrip(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString librarySubmissionStatusLabel(LibrarySubmissionStatus status)
{
    switch (status) {
    case LibrarySubmissionStatus::pending:
        return QStringLiteral("Onay bekliyor");
    case LibrarySubmissionStatus::approved:
        return QStringLiteral("Yayımlandı");
    case LibrarySubmissionStatus::rejected:
        return QStringLiteral("Reddedildi");
    }
    return {};
}

// Goes through the labels themselves, so reading cannot drift from writing. The match is exact in
// case; a missing status field arrives as empty text and yields nothing.
std::optional<LibrarySubmissionStatus> tryParseLibrarySubmissionStatus(const QString& text)
{
    const QString t = text.trimmed();
    for (auto s :
         {LibrarySubmissionStatus::pending, LibrarySubmissionStatus::approved, LibrarySubmissionStatus::rejected}) {
        if (librarySubmissionStatusLabel(s) == t)
            return s;
    }
    return std::nullopt;
}

const QStringList& LibraryResource::types()
{
    static const QStringList list = {QStringLiteral("Kitap"), QStringLiteral("Tez"), QStringLiteral("Kılavuz / Rehber"),
                                     QStringLiteral("Makale / Dergi"), QStringLiteral("Proje / Rapor")};
    return list;
}

const QString& LibraryResource::rightsStatement()
{
    static const QString text = QStringLiteral(
        "Bu eserin hak sahibiyim ya da burada paylaşmak için hak sahibinden izin aldım.");
    return text;
}

QString LibraryResource::displayTitle() const
{
    if (!title.trimmed().isEmpty())
        return title.trimmed();
    if (!authors.trimmed().isEmpty())
        return authors.trimmed();
    return QStringLiteral("Kaynak");
}

QString LibraryResource::subtitle() const
{
    QStringList parts;
    for (const QString* field : {&authors, &year, &access}) {
        const QString t = field->trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QStringLiteral(" · "));
}

QString LibraryResource::toNoteText() const
{
    // The pointers lead to the label constants, while the values are copies that can be changed
    // below without touching the work. The title is not among them: it is kept by the note item.
    const std::vector<std::pair<const QString*, QString>> lines = {
        {&kType, type},
        {&kAuthors, authors},
        {&kYear, year},
        {&kPublisher, publisher},
        {&kAudience, audience},
        {&kAccess, access},
        {&kSummary, summary},
        {&kUrl, url},
        {&kSource, source},
        {&kSubmittedBy, submittedBy},
        {&kRights, rights},
        {&kStatus, status ? librarySubmissionStatusLabel(*status) : QString()},
        {&kReviewNote, reviewNote},
    };
    QStringList out{kMarker};
    for (const auto& [label, value] : lines) {
        // "|" separates label and value, so a value carries "¦" in its place.
        const QString v = QString(value).replace(QLatin1Char('|'), QStringLiteral("¦")).trimmed();
        // Blank fields get no line, and tryParse gives them back as empty text. A value of several
        // lines keeps its line breaks, and its later lines stand without a label.
        if (!v.isEmpty())
            out << *label + QLatin1Char('|') + v;
    }
    return out.join(QLatin1Char('\n'));
}

std::optional<LibraryResource> LibraryResource::tryParse(const QString& noteText, const QString& itemTitle)
{
    if (!noteText.startsWith(kMarker))
        return std::nullopt;
    QHash<QString, QString> fields;
    QString lastKey;
    bool anyField = false;
    for (const QString& line : noteText.split(QLatin1Char('\n'))) {
        if (line == kMarker)
            continue;
        // Only the first bar separates: "Yıl|2020" gives the label "Yıl" and the value "2020".
        // When a label occurs twice, the later value replaces the earlier one.
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            lastKey = line.left(bar).trimmed();
            anyField = true;
            fields.insert(lastKey, line.mid(bar + 1).trimmed());
            continue;
        }
        // A line without a label continues the field read last.
        if (!anyField || line.trimmed().isEmpty())
            continue;
        // The entry for lastKey exists by now, since anyField is set only together with an insert.
        // Lines before the first label and blank lines have been skipped above.
        fields[lastKey] += QLatin1Char('\n') + rstrip(line);
    }
    // The type is the one field that must be valid, and it must match an entry of types() exactly.
    // An unknown status, by contrast, only leaves the status unset.
    const QString type = fields.value(kType);
    if (!types().contains(type))
        return std::nullopt;
    LibraryResource r;
    r.title = itemTitle;
    r.type = type;
    r.authors = fields.value(kAuthors);
    r.year = fields.value(kYear);
    r.publisher = fields.value(kPublisher);
    r.summary = fields.value(kSummary);
    r.audience = fields.value(kAudience);
    r.access = fields.value(kAccess);
    r.url = fields.value(kUrl);
    r.source = fields.value(kSource);
    r.submittedBy = fields.value(kSubmittedBy);
    r.rights = fields.value(kRights);
    r.status = tryParseLibrarySubmissionStatus(fields.value(kStatus));
    r.reviewNote = fields.value(kReviewNote);
    return r;
}

} // namespace rudo
