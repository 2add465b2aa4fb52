#pragma once
// Box views that cut the writes of an install where a killed process would:
// every write made through them is counted across all of them, and from a
// given one on each throws and writes nothing, so the files hold exactly the
// writes before it.
#include "common/forwarding_box.h"
#include "core/storage_error.h"

#include <memory>
#include <utility>

namespace rudo::test {

// Where the writes through the views stand: from write `failFrom` on (1: the
// first) every write throws; 0 lets every one through.
struct WriteCut {
    int written = 0;
    int failFrom = 0;
};

class CutBox : public ForwardingBox {
public:
    CutBox(std::shared_ptr<Box> inner, WriteCut* cut) : ForwardingBox(std::move(inner)), m_cut(cut) {}

    uint64_t revision() const override { return m_inner->revision(); }
    void put(const BoxKey& key, const Record& value) override
    {
        step();
        m_inner->put(key, value);
    }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        step();
        m_inner->putAll(entries);
    }
    void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        step();
        m_inner->putAllUnsynced(entries);
    }
    void remove(const BoxKey& key) override
    {
        step();
        m_inner->remove(key);
    }
    void removeAll(const std::vector<BoxKey>& keys) override
    {
        step();
        m_inner->removeAll(keys);
    }
    int clear() override
    {
        step();
        return m_inner->clear();
    }

private:
    void step()
    {
        ++m_cut->written;
        if (m_cut->failFrom > 0 && m_cut->written >= m_cut->failFrom)
            throw StorageError(QStringLiteral("Kesildi: ") + name());
    }

    WriteCut* m_cut;
};

} // namespace rudo::test
