#pragma once
// A box view whose reads go to a real box and whose writes all fail, to test
// how screens handle a storage failure.
#include "storage/box.h"

#include <memory>

namespace rudo::test {

class FailingBox : public Box {
public:
    explicit FailingBox(std::shared_ptr<Box> inner) : m_inner(std::move(inner)) {}

    // Puts a failing view over the open box of that name.
    static void install(const QString& name)
    {
        BoxStore::registerBox(name, std::make_shared<FailingBox>(BoxStore::box(name)));
    }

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
    void put(const BoxKey&, const Record&) override { fail(); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>&) override { fail(); }
    void remove(const BoxKey&) override { fail(); }
    void removeAll(const std::vector<BoxKey>&) override { fail(); }
    int clear() override { fail(); }
    void flush() override {}
    void compact() override {}
    void close() override { m_inner->close(); }
    void deleteFromDisk() override { fail(); }

private:
    [[noreturn]] static void fail() { throw StorageError(QStringLiteral("Disk dolu.")); }
    std::shared_ptr<Box> m_inner;
};

} // namespace rudo::test
