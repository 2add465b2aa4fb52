/*
 * Passes each Box call to the box held in m_inner and returns its result unchanged, adding no
 * state, locking or error handling of its own. Derived views override only the calls they want to
 * change, and whatever the inner box throws reaches the caller.
 */
#pragma once
// A box view that hands every call to a real box: tests derive from it and
// override the calls they count, check or make fail.
#include "storage/box.h"

#include <memory>
#include <utility>

namespace rudo::test {

class ForwardingBox : public Box {
public:
    // The pointer is used unchecked by every call, so it must not be null.
    explicit ForwardingBox(std::shared_ptr<Box> inner) : m_inner(std::move(inner)) {}

    QString name() const override { return m_inner->name(); }
    QString path() const override { return m_inner->path(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool isLazy() const override { return m_inner->isLazy(); }
    std::optional<Record> get(const BoxKey& key) const override { return m_inner->get(key); }
    bool containsKey(const BoxKey& key) const override { return m_inner->containsKey(key); }
    std::vector<BoxKey> keys() const override { return m_inner->keys(); }
    std::vector<Record> values() const override { return m_inner->values(); }
    int length() const override { return m_inner->length(); }
    int deletedEntries() const override { return m_inner->deletedEntries(); }
    // Bulk calls go to the inner box's own putAll and removeAll and never come back through this
    // view's put and remove, so a view that counts or blocks writes has to override the single and
    // bulk forms alike.
    void put(const BoxKey& key, const Record& value) override { m_inner->put(key, value); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override { m_inner->putAll(entries); }
    void remove(const BoxKey& key) override { m_inner->remove(key); }
    void removeAll(const std::vector<BoxKey>& keys) override { m_inner->removeAll(keys); }
    int clear() override { return m_inner->clear(); }
    void flush() override { m_inner->flush(); }
    void compact() override { m_inner->compact(); }
    void close() override { m_inner->close(); }
    void deleteFromDisk() override { m_inner->deleteFromDisk(); }

protected:
    std::shared_ptr<Box> m_inner;
};

} // namespace rudo::test
