#pragma once
// Small values the central link keeps between runs (the library outbox).
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace rudo {

class CentralCache {
public:
    virtual ~CentralCache() = default;
    // The stored value, or nothing.
    virtual std::optional<Record> value(const QString& key) const = 0;
    // Stores the value; a null value deletes the key. Throws StorageError.
    virtual void setValue(const QString& key, const Record& value) = 0;
};

// Over the encrypted personal box "rudo_central", every key stored as "v_" + key.
class BoxCentralCache : public CentralCache {
public:
    static inline const QString kBoxName = QStringLiteral("rudo_central");

    // Takes the box when the start-up opened it; otherwise opens it (encrypted
    // under the keychain's box key when there is one, else plain, as the
    // personal boxes are without a key). Without a box every read gives
    // nothing and every write is skipped.
    // The box is looked up on every call, so a restore that reopens it is followed.
    static QCoro::Task<std::unique_ptr<BoxCentralCache>> open();

    std::optional<Record> value(const QString& key) const override;
    void setValue(const QString& key, const Record& value) override;
};

} // namespace rudo
