/*
 * Keeps the chores in one box and the done marks in another, with the task id as the link between
 * them. The task list is decoded and sorted anew on each read, and the day view filters that
 * sorted list. Marks live under a key made from the calendar date, so marking a chore never
 * touches the chore itself. New chores get their id before they go through the same write as an
 * edit, deletion also sweeps the id out of the day lists, and seeding compares titles with the
 * stored chores first.
 */
#include "office/pharmacy_task_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "system/badge_service.h"

#include <QSet>

#include <algorithm>

namespace rudo {
namespace {

// The time of day is dropped here: 5.3.2025 08:00 and 5.3.2025 23:30 give the same key and so
// share one list of marks.
QString dayKeyOf(const QDateTime& date) { return BadgeService::dayKey(date.date()); }

// The literals carry Turkish letters, so they are decoded explicitly as UTF-8. onDate stays unset,
// so this helper suits the repeating kinds and not a one-time chore.
NewPharmacyTask suggestion(const char* title, TaskRepeat repeat, TaskTime time, int weekday, int monthDay,
                           const char* note)
{
    NewPharmacyTask t;
    t.title = QString::fromUtf8(title);
    t.note = QString::fromUtf8(note);
    t.repeat = repeat;
    t.time = time;
    t.weekday = weekday;
    t.monthDay = monthDay;
    return t;
}

// A new active task: title and note trimmed, new id, createdAt now.
PharmacyTask newTask(const NewPharmacyTask& input)
{
    PharmacyTask t;
    t.id = newRecordId();
    t.title = input.title.trimmed();
    t.note = input.note.trimmed();
    t.repeat = input.repeat;
    t.time = input.time;
    // Weekday, month day and onDate are copied whatever the repeat kind is; the kind decides later
    // which of them is read.
    t.weekday = input.weekday;
    t.monthDay = input.monthDay;
    t.onDate = input.onDate;
    t.active = true;
    t.createdAt = TrClock::now();
    return t;
}

} // namespace

PharmacyTaskRepository::PharmacyTaskRepository() : m_tasks(kPharmacyTasksBox), m_done(kPharmacyTaskDoneBox) {}

std::vector<PharmacyTask> PharmacyTaskRepository::all() const
{
    auto list = m_tasks.decodeAll<PharmacyTask>(PharmacyTask::fromMap);
    // Stable, so chores with the same part of the day and the same lower-cased title stay in the
    // order in which the box yields them.
    std::stable_sort(list.begin(), list.end(), taskListsBefore);
    return list;
}

std::vector<PharmacyTask> PharmacyTaskRepository::forDay(const QDateTime& date) const
{
    return tasksForDay(all(), date);
}

QStringList PharmacyTaskRepository::doneOn(const QDateTime& date) const
{
    QStringList ids;
    const std::optional<Record> value = m_done.get(dayKeyOf(date));
    // An absent day and a value that is no list both read as no marks, so the next toggle on such
    // a day starts from an empty list and overwrites what was there.
    if (!value || !value->is_array())
        return ids;
    for (const Record& element : *value) {
        // The kind is tested before the text is taken out, because get<std::string> throws on any
        // other kind. A stored ["a", 7, "a", "b"] yields a, b.
        const QString id = element.is_string() ? QString::fromStdString(element.get<std::string>()) : QString();
        // A set: an element that is no text, or a repeat, counts once at most.
        if (element.is_string() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QStringList PharmacyTaskRepository::toggle(const QString& taskId, const QDateTime& date) const
{
    const QString key = dayKeyOf(date);
    QStringList ids = doneOn(date);
    // With marks a, b, toggling a leaves b; toggling a again gives b, a, so a mark that is set
    // anew moves to the end.
    if (ids.contains(taskId))
        ids.removeAll(taskId);
    else
        ids << taskId;
    // Rebuilt from the filtered ids, so elements that doneOn skipped disappear from storage with
    // the first toggle of that day. Clearing the last mark stores an empty list and keeps the
    // day's key.
    Record list = Record::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    m_done.put(key, list);
    return ids;
}

PharmacyTask PharmacyTaskRepository::add(const NewPharmacyTask& input) const
{
    const PharmacyTask t = newTask(input);
    save(t);
    return t;
}

void PharmacyTaskRepository::save(const PharmacyTask& task) const { m_tasks.put(task.id, task.toMap()); }

void PharmacyTaskRepository::remove(const QString& taskId) const
{
    // The two boxes are written separately, the chore first. If the sweep below throws, the chore
    // is already gone and its id may still stand in day lists.
    m_tasks.remove(taskId);
    // Every day that held the id is rewritten in one batch, however many days that is.
    const Record id(taskId.toStdString());
    std::vector<std::pair<BoxKey, Record>> changed;
    for (const BoxKey& key : m_done.keys()) {
        const std::optional<Record> value = m_done.get(key.toString());
        // Days without the id, and values that are no list, are skipped, so the batch holds
        // nothing but days that really change.
        if (!value || !value->is_array() || std::find(value->begin(), value->end(), id) == value->end())
            continue;
        // Works on the raw elements instead of going through doneOn, so whatever else the day's
        // list holds is carried over unchanged. A day that held just this id becomes an empty
        // list.
        Record kept = Record::array();
        for (const Record& element : *value)
            if (element != id)
                kept.push_back(element);
        changed.emplace_back(key, std::move(kept));
    }
    if (!changed.empty())
        m_done.putAll(changed);
}

int PharmacyTaskRepository::seedSuggested() const
{
    // Inactive chores count as present too, so switching a suggestion off does not bring it back.
    // A renamed chore no longer matches, and its suggestion is added again.
    QSet<QString> titles;
    for (const PharmacyTask& t : all())
        titles.insert(t.title.toLower());
    std::vector<std::pair<BoxKey, Record>> added;
    for (const NewPharmacyTask& row : suggestedTasks()) {
        // The set is not extended inside the loop, so the suggested titles must differ from one
        // another. An empty box receives all sixteen, and a second call straight after adds none
        // and returns 0.
        if (titles.contains(row.title.toLower()))
            continue;
        const PharmacyTask t = newTask(row);
        added.emplace_back(t.id, t.toMap());
    }
    if (!added.empty())
        m_tasks.putAll(added);
    return static_cast<int>(added.size());
}

const std::vector<NewPharmacyTask>& PharmacyTaskRepository::suggestedTasks()
{
    using R = TaskRepeat;
    using T = TaskTime;
    // Built on the first call and then shared by reference. The two numbers are weekday and month
    // day: 6, 1 in a weekly row means Saturday, and 1, 25 in a monthly row means the 25th. Where
    // the kind does not read a number, it is just the default 1.
    static const std::vector<NewPharmacyTask> rows{
        suggestion("Soğuk zincir ısı kaydı", R::daily, T::morning, 1, 1,
                   "Buzdolabı sıcaklığını okuyup kaydedin; aralık dışıysa ürünleri ayırın."),
        suggestion("Nöbet/çalışma saatleri panosu", R::workdays, T::morning, 1, 1,
                   "Kapıdaki nöbet listesi ve çalışma saatleri güncel mi?"),
        suggestion("Kasa açılış sayımı", R::workdays, T::morning, 1, 1, ""),
        suggestion("Sipariş ve eksik listesi", R::workdays, T::day, 1, 1,
                   "Biten ürünleri deftere/sisteme geçip sipariş verin."),
        suggestion("İTS bildirimlerini kontrol et", R::workdays, T::day, 1, 1,
                   "Bekleyen mal alım/satış bildirimleri kaldı mı?"),
        suggestion("Narkotik/psikotrop defteri", R::workdays, T::evening, 1, 1,
                   "Günün kayıtlarını işleyin, sayım tutuyor mu bakın."),
        suggestion("Kasa kapanış ve gün sonu", R::workdays, T::evening, 1, 1, ""),
        suggestion("Miadı yaklaşan ürün taraması", R::weekly, T::day, 1, 1,
                   "Rafları tarayıp miadı yakın ürünleri öne alın ya da iade edin."),
        suggestion("SGK fatura dönemi hazırlığı", R::monthly, T::day, 1, 25,
                   "Dönem reçetelerini toplayıp eksikleri tamamlayın."),
        suggestion("İTS bekleyen bildirim temizliği", R::weekly, T::day, 5, 1,
                   "Hafta içinde biriken mal alım/satış/iade bildirimlerini kapatın."),
        suggestion("Buzdolabı temizlik ve ısı çizelgesi", R::weekly, T::evening, 6, 1,
                   "Dolabı temizleyip haftanın ısı kayıtlarını dosyalayın."),
        suggestion("Raf düzeni ve son kullanma tarihi ön yüzü", R::weekly, T::day, 3, 1,
                   "Miadı önce dolan ürün öne; açık/ezik kutuları ayırın."),
        suggestion("Personel ücret ve SGK bildirimi", R::monthly, T::day, 1, 20,
                   "Bordro, ücret ödemesi ve bildirge işlemlerini muhasebeyle kapatın."),
        suggestion("Dönem evrakının dosyalanması", R::monthly, T::evening, 1, 1,
                   "Fatura, irsaliye ve reçete evrakını ay klasörüne kaldırın."),
        suggestion("Sarf ve kırtasiye stok kontrolü", R::monthly, T::day, 1, 5,
                   "Poşet, etiket, yazıcı kâğıdı, tonerde eksik var mı?"),
        suggestion("Denetime hazırlık gözden geçirmesi", R::monthly, T::day, 1, 15,
                   "Levha, ruhsat, diploma, terazi ve yangın tüpü belgeleri yerinde ve geçerli mi? Eksik olanı hemen "
                   "iş listesine ekleyin."),
    };
    return rows;
}

} // namespace rudo
