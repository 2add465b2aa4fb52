/*
 * Guards the personal record boxes while they stand as locked placeholders, and words the Turkish
 * notices about the missing records. Reads of records go through readable(), whose null makes each
 * reader return its empty value; writes go through writable(), which throws instead. The guard and
 * the notices both take the locked state from PersonalBoxes::last(), so they agree with each
 * other.
 */
#include "personal/record_box.h"

#include "core/storage_error.h"
#include "system/personal_boxes.h"

#include <algorithm>
#include <iterator>

namespace rudo {

QString lockedRecordBoxMessage()
{
    return QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli.");
}

bool isLockedRecordBox(const QString& boxName) { return PersonalBoxes::last().locked.contains(boxName); }

QString lockedRecordsText(const QStringList& boxNames, const QString& subject)
{
    const auto locked = std::find_if(boxNames.begin(), boxNames.end(), isLockedRecordBox);
    // Must come before the iterator is dereferenced for the reason below; an empty list of names
    // also ends here.
    if (locked == boxNames.end())
        return {};
    QString text = subject;
    // A given subject is used as it is. Otherwise, with two boxes of which one is locked, the text
    // speaks of a part of the records; with both locked, of all of them.
    if (text.isEmpty())
        text = std::all_of(boxNames.begin(), boxNames.end(), isLockedRecordBox)
                   ? QStringLiteral("Bu bölümün kayıtları")
                   : QStringLiteral("Bu bölümün kayıtlarının bir kısmı");
    // The first locked box's reason, worded for one file.
    const BoxLockReason reason = PersonalBoxes::last().lockReason(*locked);
    text += reason == BoxLockReason::other
                ? QStringLiteral(" bu oturumda açılamadı.")
                : QStringLiteral(" açılamadı") + lockReasonNote(reason, 1) + QLatin1Char('.');
    return text + lockedRecordsEnding(reason);
}

QString lockedSectionText(const QStringList& boxNames)
{
    const QString text = lockedRecordsText(boxNames);
    if (text.isEmpty())
        return {};
    return text + QStringLiteral(" Kayıtlar geri gelene kadar buraya yeni kayıt eklenemez.");
}

QString lockedSourcesText(const QStringList& boxNames, const QString& absence)
{
    QStringList locked;
    // Open boxes are left out, so the sentence names just the sections whose records are missing.
    std::copy_if(boxNames.begin(), boxNames.end(), std::back_inserter(locked), isLockedRecordBox);
    if (locked.isEmpty())
        return {};
    return turkishList(sectionsOfBoxes(locked)) + QStringLiteral(" kayıtları açılamadığı için ")
           + (absence.isEmpty() ? QStringLiteral("bu tabloda yok") : absence) + QLatin1Char('.')
           + lockedRecordsKeptClause();
}

bool RecordBox::isOpen() const { return BoxStore::isBoxOpen(m_name); }

std::shared_ptr<Box> RecordBox::readable() const
{
    // Fetched before the lock test, so that a box that is not open throws here instead of passing
    // for an empty one.
    auto box = BoxStore::box(m_name);
    if (isLocked())
        return nullptr;
    return box;
}

std::shared_ptr<Box> RecordBox::writable() const
{
    auto box = BoxStore::box(m_name);
    // Refusing before the box is handed out keeps every put and remove below from touching the
    // placeholder.
    if (isLocked())
        throw StorageError(lockedRecordBoxMessage());
    return box;
}

std::optional<Record> RecordBox::get(const QString& key) const
{
    const auto box = readable();
    return box ? box->get(key) : std::nullopt;
}

bool RecordBox::contains(const QString& key) const
{
    const auto box = readable();
    return box && box->containsKey(key);
}

std::vector<BoxKey> RecordBox::keys() const
{
    const auto box = readable();
    return box ? box->keys() : std::vector<BoxKey>{};
}

int RecordBox::length() const
{
    const auto box = readable();
    return box ? box->length() : 0;
}

void RecordBox::put(const QString& key, const Record& map) const { writable()->put(key, map); }

void RecordBox::putAll(const std::vector<std::pair<BoxKey, Record>>& entries) const { writable()->putAll(entries); }

void RecordBox::remove(const QString& key) const { writable()->remove(key); }

void RecordBox::removeAll(const std::vector<BoxKey>& keys) const { writable()->removeAll(keys); }

} // namespace rudo
