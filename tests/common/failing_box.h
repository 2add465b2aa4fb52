#pragma once
// Box views whose reads go to a real box and whose writes fail (all of them, or
// from a given write on), to test how screens and services handle a storage
// failure.
#include "common/forwarding_box.h"

#include <memory>

namespace rudo::test {

class FailingBox : public ForwardingBox {
public:
    using ForwardingBox::ForwardingBox;

    // Puts a failing view over the open box of that name.
    static void install(const QString& name)
    {
        BoxStore::registerBox(name, std::make_shared<FailingBox>(BoxStore::box(name)));
    }

    void put(const BoxKey&, const Record&) override { fail(); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>&) override { fail(); }
    void remove(const BoxKey&) override { fail(); }
    void removeAll(const std::vector<BoxKey>&) override { fail(); }
    int clear() override { fail(); }
    void flush() override {}
    void compact() override {}
    void deleteFromDisk() override { fail(); }

private:
    [[noreturn]] static void fail() { throw StorageError(QStringLiteral("Disk dolu.")); }
};

// Lets the first `okWrites` writes through; every later one throws `message`.
class FailFromBox : public ForwardingBox {
public:
    FailFromBox(std::shared_ptr<Box> inner, int okWrites, QString message = QStringLiteral("Disk dolu."))
        : ForwardingBox(std::move(inner)), m_left(okWrites), m_message(std::move(message))
    {}
    void put(const BoxKey& key, const Record& value) override
    {
        spend();
        m_inner->put(key, value);
    }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        spend();
        m_inner->putAll(entries);
    }
    void remove(const BoxKey& key) override
    {
        spend();
        m_inner->remove(key);
    }
    void removeAll(const std::vector<BoxKey>& keys) override
    {
        spend();
        m_inner->removeAll(keys);
    }
    void flush() override {}
    void compact() override {}

private:
    void spend()
    {
        if (m_left-- <= 0)
            throw StorageError(m_message);
    }
    int m_left;
    QString m_message;
};

} // namespace rudo::test
