#pragma once
// The record pattern's access to the box of one personal record kind
// (appointments, finance, office, patient and SGK records).
// Every record repository reads and writes its box through a RecordBox, so one
// rule holds for all of them:
// - a box that the start-up replaced by an empty placeholder because the
//   personal boxes could not be unlocked (PersonalBoxes::last().locked) reads
//   as empty, and every write into it throws StorageError with
//   lockedRecordBoxMessage(): a save must never report success for data that
//   would vanish at exit;
// - a box that is not open at all makes every operation throw StorageError.
//
// A repository typically holds `RecordBox m_box{kMyBox};` and writes
//   std::vector<T> all() const { auto list = m_box.decodeAll<T>(T::fromMap); sort(list); return list; }
//   void update(const T& t) const { m_box.put(t.id, t.toMap()); }
//   void remove(const QString& id) const { m_box.remove(id); }
#include "core/record.h"
#include "storage/box_decode.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// "Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli."
QString lockedRecordBoxMessage();
// Whether the named box stands as a locked placeholder in this session.
bool isLockedRecordBox(const QString& boxName);
// Why the records of the named boxes are not shown while one of them is
// locked: "Bu bölümün kayıtları" (or, while another of the boxes is open, "Bu
// bölümün kayıtlarının bir kısmı"; or the subject when given) "açılamadı" and
// the reason, then that they were not deleted and that the notice at the top
// tells how to get them back. Empty while none of them is locked.
QString lockedRecordsText(const QStringList& boxNames, const QString& subject = {});
// What a section shows in place of its records while one of the named boxes
// (those it reads and saves into) is locked: lockedRecordsText and that
// nothing can be added until the records are back. Empty while none of them
// is locked.
QString lockedSectionText(const QStringList& boxNames);
// What a table built from the records of the named boxes (a net worth, a
// position) says while some of them are locked: which sections' records it
// lacks ("… kayıtları açılamadığı için bu tabloda yok", or the given absence in
// place of "bu tabloda yok") and that they were not deleted. Empty while none
// of them is locked.
QString lockedSourcesText(const QStringList& boxNames, const QString& absence = {});

class RecordBox {
public:
    explicit RecordBox(QString boxName) : m_name(std::move(boxName)) {}

    const QString& name() const { return m_name; }
    bool isLocked() const { return isLockedRecordBox(m_name); }
    // Whether the box is open (a placeholder counts as open).
    bool isOpen() const;

    // Every stored value decoded with `decode` (a throwing T(const Record&) or
    // one yielding std::optional<T>), in key order; values that are not maps or
    // fail to decode are skipped and counted under the box's name
    // (CorruptRecords). Empty for a locked box; StorageError when not open.
    template <typename T, typename Decode>
    std::vector<T> decodeAll(Decode&& decode) const
    {
        const auto box = readable();
        if (!box)
            return {};
        return decodeBox<T>(*box, std::forward<Decode>(decode), m_name);
    }
    // The map stored under the key; nothing when absent or the box is locked.
    std::optional<Record> get(const QString& key) const;
    bool contains(const QString& key) const;
    // Every key in the box's order (none for a locked box).
    std::vector<BoxKey> keys() const;
    // The number of records (0 for a locked box).
    int length() const;
    bool isEmpty() const { return length() == 0; }

    // Stores the map under the key, replacing what was there.
    void put(const QString& key, const Record& map) const;
    // Stores several maps in one write.
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) const;
    // Removes the key; an absent key writes nothing (but a locked box still refuses).
    void remove(const QString& key) const;
    // Removes the keys in one write; absent keys write nothing.
    void removeAll(const std::vector<BoxKey>& keys) const;

private:
    // Nothing for a locked box; throws StorageError when the box is not open.
    std::shared_ptr<Box> readable() const;
    // Throws StorageError when the box is locked or not open.
    std::shared_ptr<Box> writable() const;

    QString m_name;
};

} // namespace rudo
