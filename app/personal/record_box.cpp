#include "personal/record_box.h"

#include "core/storage_error.h"
#include "system/personal_boxes.h"

namespace rudo {

QString lockedRecordBoxMessage()
{
    return QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli.");
}

bool isLockedRecordBox(const QString& boxName) { return PersonalBoxes::last().locked.contains(boxName); }

bool RecordBox::isOpen() const { return BoxStore::isBoxOpen(m_name); }

std::shared_ptr<Box> RecordBox::readable() const
{
    auto box = BoxStore::box(m_name);
    if (isLocked())
        return nullptr;
    return box;
}

std::shared_ptr<Box> RecordBox::writable() const
{
    auto box = BoxStore::box(m_name);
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
