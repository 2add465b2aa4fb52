/*
 * Gathers calendar events from a built-in table and two stored JSON texts and merges them by id,
 * with later sources replacing earlier ones. Both stored lists are decoded through one helper that
 * turns a closed box or unreadable text into an empty list. The remote list is only read here; the
 * local one is changed by reading it whole, editing the copy and writing it back whole. No state
 * is shared between calls except the built-in table, which is made once.
 */
#include "central/events_service.h"

#include "central/central_boxes.h"
#include "core/app_errors.h"
#include "core/event_links.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QHash>

#include <algorithm>

namespace rudo {

const QString EventsService::kLocalFullMessage = QStringLiteral("En çok 300 yerel etkinlik tutulabilir.");

namespace {

// The table is filled by position. The two dates, the two flags and the neighbouring texts share a
// type, so swapped values would compile unnoticed.
struct BundledRow {
    const char* id;
    const char* title;
    EventKind kind;
    QDate start;
    QDate end;
    bool international;
    bool online;
    const char* country;
    const char* city;
    const char* organizer;
    const char* source;
    std::optional<QDate> verifiedAt;
    const char* note;
};

const std::vector<PharmaEvent>& bundledWithoutLinks()
{
    // The lambda runs once, on the first call; later calls get the same constant list.
    static const std::vector<PharmaEvent> events = [] {
        const BundledRow rows[] = {
            {"cphi-milan-2026", "CPHI Worldwide 2026 (Milano)", EventKind::fuar, QDate(2026, 10, 6), QDate(2026, 10, 8),
             true, false, "İtalya", "Milano", "CPHI / Informa Markets", "ICE Pharma etkinlik sayfası",
             QDate(2026, 9, 20), "İlaç hammaddesi, üretim ve tedarik zinciri fuarı; Fiera Milano."},
            {"tip-eczacilik-kongresi-2026", "4. Uluslararası Tıp ve Eczacılık Kongresi", EventKind::kongre,
             QDate(2026, 10, 10), QDate(2026, 10, 11), false, true, "Türkiye", "İstanbul",
             "Alanya Alaaddin Keykubat Üniversitesi, Sivas Cumhuriyet Üniversitesi", "Kongre resmî sitesi",
             QDate(2026, 9, 20), "Çevrimiçi (Zoom)."},
            {"farmasotik-kimya-kongresi-2026", "8. Ulusal 1. Uluslararası Katılımlı Farmasötik Kimya Kongresi",
             EventKind::kongre, QDate(2026, 10, 29), QDate(2026, 10, 31), false, false, "Türkiye", "Kayseri",
             "Türk Farmasötik ve Medisinal Kimya Derneği; Erciyes Üniversitesi Eczacılık Fakültesi",
             "Kongre Uzmanı ve kongre sitesi", QDate(2026, 9, 20), ""},
            {"tuked-2027", "12. Ulusal Hastane ve Kurum Eczacıları Kongresi (TÜKED 2027)", EventKind::kongre,
             QDate(2027, 3, 31), QDate(2027, 4, 4), false, false, "Türkiye", "Antalya",
             "TÜKED (Türkiye Hastane ve Kurum Eczacıları Derneği)", "Kongre resmî sitesi", QDate(2026, 9, 21),
             "Granada Luxury Belek. Erken kayıt ve konaklama 16 Ekim 2026'da kapanıyor."},
            {"fip-kuala-lumpur-2027", "85. FIP Dünya Eczacılık ve Farmasötik Bilimler Kongresi", EventKind::kongre,
             QDate(2027, 9, 12), QDate(2027, 9, 15), true, false, "Malezya", "Kuala Lumpur",
             "FIP (Uluslararası Eczacılık Federasyonu)", "FIP resmî sitesi (tarih arama özetinden)", std::nullopt,
             "Kuala Lumpur'un ev sahipliği resmî sitede doğrulandı; 12–15 Eylül 2027 tarihi arama sonucu "
             "özetine dayanır, kayıttan önce resmî sitede kontrol edin."},
        };
        std::vector<PharmaEvent> out;
        for (const BundledRow& r : rows) {
            PharmaEvent e;
            // The id is both the key for the page address and the key for merging. Changing it
            // cuts the event off from its link and from remote or local versions stored under the
            // old id.
            e.id = QString::fromUtf8(r.id);
            e.title = QString::fromUtf8(r.title);
            e.kind = r.kind;
            e.start = r.start;
            e.end = r.end;
            e.international = r.international;
            e.online = r.online;
            e.country = QString::fromUtf8(r.country);
            e.city = QString::fromUtf8(r.city);
            e.organizer = QString::fromUtf8(r.organizer);
            e.source = QString::fromUtf8(r.source);
            e.verifiedAt = r.verifiedAt;
            e.note = QString::fromUtf8(r.note);
            out.push_back(std::move(e));
        }
        return out;
    }();
    return events;
}

std::shared_ptr<Box> openBox(const QString& name) { return BoxStore::isBoxOpen(name) ? BoxStore::box(name) : nullptr; }

// A stored JSON text of event maps; a closed box, a value that is not text or
// a text that is not a JSON list gives none.
std::vector<PharmaEvent> readStored(const QString& boxName, const QString& key)
{
    const auto box = openBox(boxName);
    if (!box)
        return {};
    const std::optional<Record> value = box->get(key);
    if (!value || !value->is_string())
        return {};
    // With exceptions off, broken JSON arrives as a discarded value instead of being thrown at the
    // caller.
    return parseEventsLenient(Record::parse(value->get_ref<const std::string&>(), nullptr, false));
}

void writeLocal(const std::vector<PharmaEvent>& events)
{
    const auto box = openBox(kSettingsBox);
    // local() gives an empty list while the box is closed, so an edit made then starts from
    // nothing; returning here leaves the stored events as they were.
    if (!box)
        return;
    Record list = Record::array();
    for (const PharmaEvent& e : events)
        list.push_back(e.toMap());
    box->put(kLocalEventsKey, list.dump());
}

} // namespace

std::vector<PharmaEvent> bundledEvents()
{
    // This is a copy, so the addresses are set on it and the shared table stays without links.
    std::vector<PharmaEvent> events = bundledWithoutLinks();
    for (PharmaEvent& e : events)
        e.url = EventLinks::url(e.id);
    return events;
}

EventsService& EventsService::instance()
{
    static EventsService service;
    return service;
}

std::vector<PharmaEvent> EventsService::remote() const { return readStored(kDataPackMetaBoxName, kNoticeEventsKey); }

std::vector<PharmaEvent> EventsService::local() const { return readStored(kSettingsBox, kLocalEventsKey); }

QSet<QString> EventsService::localIds() const
{
    QSet<QString> ids;
    for (const PharmaEvent& e : local())
        ids.insert(e.id);
    return ids;
}

std::vector<PharmaEvent> EventsService::all() const
{
    std::vector<PharmaEvent> merged;
    // Positions are kept rather than pointers, because the vector may move its elements as it
    // grows. They hold because nothing is removed or sorted until all sources are in.
    QHash<QString, size_t> indexOf;
    const auto put = [&](std::vector<PharmaEvent>&& events) {
        for (PharmaEvent& e : events) {
            if (const auto it = indexOf.constFind(e.id); it != indexOf.constEnd()) {
                // The whole event is replaced, not field by field, and it keeps its place: a local
                // "tuked-2027" takes over index 3 and the count stays the same. Within one list,
                // the later of two equal ids wins as well.
                merged[*it] = std::move(e);
            } else {
                // This must come before the push: the current size is the index the event is about
                // to get, and its id is read before the event is moved away.
                indexOf.insert(e.id, merged.size());
                merged.push_back(std::move(e));
            }
        }
    };
    // The order of these three calls sets the precedence, with the last one strongest.
    put(bundledEvents());
    put(remote());
    put(local());
    // A stable sort keeps events with equal start and title in merge order.
    std::stable_sort(merged.begin(), merged.end(), [](const PharmaEvent& a, const PharmaEvent& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.title < b.title; // UTF-16 code units
    });
    return merged;
}

void EventsService::saveLocal(const PharmaEvent& event)
{
    // Called only for the exception; the result is dropped. It checks the map form that will be
    // written, before the stored list is touched.
    PharmaEvent::parseStrict(event.toMap());
    std::vector<PharmaEvent> events = local();
    // Removing the old version before counting lets an event be replaced in a full list: 300 less
    // one plus one passes, while a new id makes 301 and throws before anything is written.
    std::erase_if(events, [&](const PharmaEvent& e) { return e.id == event.id; });
    events.push_back(event);
    if (events.size() > static_cast<size_t>(kMaxLocalEvents))
        throw FormatError(kLocalFullMessage);
    writeLocal(events);
}

void EventsService::deleteLocal(const QString& id)
{
    std::vector<PharmaEvent> events = local();
    // If a built-in or remote event has the same id, that version shows up again in all(). An
    // unknown id just rewrites the same list.
    std::erase_if(events, [&](const PharmaEvent& e) { return e.id == id; });
    writeLocal(events);
}

} // namespace rudo
