/*
 * Packs the old text of a note into a compressed entry, appends it to the list under the note's id
 * and reads such lists back. recordIfChanged takes the whole list, adds one entry, trims it and
 * puts it back as a single value. Stored values pass through mapsOf before anything else looks at
 * them. From there, of decompresses each text, while count and allStamps work without unpacking.
 */
#include "reference/note_versions.h"

#include "core/gzip.h"
#include "core/tr_date.h"
#include "reference/reference_boxes.h"
#include "storage/safe_decode.h"

#include <cmath>

namespace rudo {
namespace {

const QDateTime& fallbackTime()
{
    static const QDateTime t(QDate(2000, 1, 1), QTime(0, 0));
    return t;
}

// `at` as local ISO-8601 text: milliseconds always (Qt keeps no finer time).
QString isoNow() { return TrClock::now().toString(Qt::ISODateWithMs); }

std::optional<QString> textOf(const Record& entry, const char* key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::vector<Record> mapsOf(const std::optional<Record>& stored)
{
    std::vector<Record> out;
    if (!stored || !stored->is_array())
        return out;
    for (const Record& entry : *stored)
        if (entry.is_object())
            out.push_back(entry);
    return out;
}

} // namespace

std::shared_ptr<Box> NoteVersions::openBox()
{
    if (!BoxStore::isBoxOpen(kContentVersionsBox))
        return nullptr;
    return BoxStore::box(kContentVersionsBox);
}

QString NoteVersions::pack(const QString& text) { return QString::fromLatin1(gzip(text.toUtf8(), 6).toBase64()); }

QString NoteVersions::unpack(const QString& gz)
{
    const auto decoded = QByteArray::fromBase64Encoding(gz.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty string would decode without an error to no bytes, so it has its own test here,
    // ahead of gunzip.
    if (!decoded || gz.isEmpty())
        throw GzipError(QStringLiteral("Sürüm metni çözülemedi."));
    return QString::fromUtf8(gunzip(*decoded, kMaxTextBytes));
}

std::vector<Record> NoteVersions::rawEntries(const std::shared_ptr<Box>& box, const QString& contentItemId)
{
    if (!box || !box->isOpen())
        return {};
    return mapsOf(box->get(BoxKey(contentItemId)));
}

QDateTime NoteVersions::parseAt(const Record& entry)
{
    const auto it = entry.find("at");
    if (it == entry.end() || it->is_null())
        return fallbackTime();
    const QString text = it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>())
                                         : QString::fromStdString(it->dump());
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        return fallbackTime();
    // A text with Z or an offset parses to another time spec and is converted, so that callers
    // compare local times only: 10:00Z becomes 13:00 at UTC+3.
    return t.timeSpec() == Qt::LocalTime ? t : t.toLocalTime();
}

QCoro::Task<bool> NoteVersions::recordIfChanged(std::shared_ptr<Box> box, QString contentItemId,
                                                std::optional<QString> newText, std::optional<QString> previousText)
{
    const QString oldText = previousText.value_or(QString());
    const QString nextText = newText.value_or(QString());
    // Sizes count UTF-16 units: an old text of 199 is dropped, one of 200 is kept. Clearing a note
    // counts as a change.
    if (oldText.size() < kMinLength || oldText == nextText || !box || !box->isOpen())
        co_return false;
    // This is a copy, so the box keeps its old list until the put. Elements that are not maps are
    // already gone from it and leave the box with that put.
    std::vector<Record> list = rawEntries(box, contentItemId);
    Record entry = Record::object();
    entry["at"] = isoNow().toStdString();
    entry["gz"] = pack(oldText).toStdString();
    entry["n"] = oldText.size();
    list.push_back(std::move(entry));
    // The oldest stand first, so the cut is at the front: 9 entries lose 1, while 20 from a data
    // pack plus the new one lose 13.
    if (list.size() > std::size_t(kMaxVersions))
        list.erase(list.begin(), list.end() - kMaxVersions);
    box->put(BoxKey(contentItemId), Record(list));
    co_return true;
}

std::vector<NoteVersion> NoteVersions::of(const std::shared_ptr<Box>& box, const QString& contentItemId)
{
    const std::vector<Record> raw = rawEntries(box, contentItemId);
    std::vector<NoteVersion> out;
    out.reserve(raw.size());
    int bad = 0;
    for (auto it = raw.rbegin(); it != raw.rend(); ++it) {
        const std::optional<QString> gz = textOf(*it, "gz");
        try {
            if (!gz)
                throw GzipError(QStringLiteral("Sürüm metni yok."));
            // unpack throws while the version is still being built, so a bad entry adds nothing
            // and the loop goes on with the next older one.
            out.push_back({parseAt(*it), unpack(*gz)});
        } catch (const std::exception&) {
            ++bad;
        }
    }
    CorruptRecords::report(kContentVersionsBox, bad);
    return out;
}

// Entries whose text does not decode are counted too, so this can exceed the number of versions
// that of returns.
int NoteVersions::count(const std::shared_ptr<Box>& box, const QString& contentItemId)
{
    return int(rawEntries(box, contentItemId).size());
}

std::vector<NoteVersionStamp> NoteVersions::allStamps(const std::shared_ptr<Box>& box)
{
    std::vector<NoteVersionStamp> out;
    if (!box || !box->isOpen())
        return out;
    for (const BoxKey& key : box->keys()) {
        const QString id = key.toString();
        for (const Record& entry : mapsOf(box->get(key))) {
            int length = 0;
            if (const auto n = entry.find("n"); n != entry.end() && n->is_number()) {
                const double value = n->get<double>();
                // Converting a double outside the int range is undefined, so the range is checked
                // first. NaN, infinities and sizes from 2e9 up leave 0; 250.7 gives 250.
                if (std::isfinite(value) && std::abs(value) < 2e9)
                    length = int(std::trunc(value));
            }
            out.push_back({id, length, parseAt(entry)});
        }
    }
    return out;
}

} // namespace rudo
