/*
 * Keeps a PIN's salt, check value, failure count and lockout in one box, and the state that
 * matters only to this run in a table by box name. A PIN is tested by deriving a key from it and
 * the salt, then decrypting the check value with that key. The attempt is counted before the
 * derivation; the caller reports the outcome with recordFailure or recordSuccess, which settle the
 * count and the lockout. Too many failures wipe the box except for a list of its salts, by which a
 * wiped PIN is recognised if its records return.
 */
#include "patients/pin_lock_store.h"

#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/service_registry.h"
#include "core/steady_clock.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "storage/box.h"

#include <QHash>

#include <algorithm>

namespace rudo {

namespace {

// What one run knows beyond the box: an attempt already counted by
// tryKeyCheck, and the lockout's end on the steady clock.
struct RunState {
    bool counted = false;
    qint64 steadyEnd = 0;
};

// Keyed by box name, so copies of a PinLockStore for the same box share one state.
QHash<QString, RunState>& runStates()
{
    static QHash<QString, RunState> states;
    static const bool registered = [] {
        ServiceRegistry::add(QStringLiteral("PinLockRunState"), [] { runStates().clear(); });
        return true;
    }();
    Q_UNUSED(registered);
    return states;
}

// Store and PIN are taken by value: they live in the coroutine's frame and outlast the caller's
// objects while the derivation is awaited.
QCoro::Task<VaultKey> setPinTask(PinLockStore store, QString pin)
{
    // A placeholder box refuses before the derivation, not after it.
    if (store.box().isLocked())
        throw StorageError(lockedRecordBoxMessage());
    const QByteArray salt = generateVaultSalt();
    VaultKey key = co_await deriveVaultKeyAsync(pin, salt);
    // The salt, its check value and the reset count in one batch: a cut keeps
    // the old PIN or the new one, never a salt without its check.
    store.box().putAll({{QStringLiteral("kdfSalt"), fields::text(QString::fromLatin1(salt.toBase64()))},
                        {QStringLiteral("check"), store.keyCheckValue(key)},
                        {QStringLiteral("failedAttempts"), Record(0)}});
    // The older PIN's keys and any lockout (absent keys write nothing).
    store.box().removeAll({QStringLiteral("pinHash"), QStringLiteral("pinSalt"), QStringLiteral("lockoutUntil")});
    // Without this the steady end of an earlier lockout would still hold after the new PIN is set.
    runStates().remove(store.rules().boxName);
    co_return key;
}

// Returns an empty key for a wrong PIN or when there is nothing to check against. A right PIN does
// not reset the count; that is left to recordSuccess.
QCoro::Task<VaultKey> tryKeyCheckTask(PinLockStore store, QString pin)
{
    const std::optional<QByteArray> salt = store.kdfSalt();
    const std::optional<QString> check = store.text("check");
    if (!salt || !check || store.holdsWipedPin())
        co_return VaultKey();
    const int before = store.failedAttempts();
    // Stored before the wait, so a run that ends during the derivation has still used up the
    // attempt. With 2 stored it becomes 3; a wrong PIN leaves 3 for recordFailure, an exception
    // puts back 2.
    store.countAttempt();
    try {
        VaultKey key = co_await deriveVaultKeyAsync(pin, *salt);
        if (store.keyMatches(key))
            co_return key;
        co_return VaultKey();
    } catch (...) {
        // Not an attempt: the count goes back to what it was.
        runStates()[store.rules().boxName].counted = false;
        // A failure to restore the count is swallowed, so the caller gets the exception that
        // stopped the check.
        try {
            store.box().put(QStringLiteral("failedAttempts"), Record(before));
        } catch (...) {
        }
        throw;
    }
}

} // namespace

const QStringList& PinLockStore::deviceStateKeys()
{
    static const QStringList keys{QStringLiteral("failedAttempts"), QStringLiteral("lockoutUntil"),
                                  QStringLiteral("wipedSalts")};
    return keys;
}

bool PinLockStore::holdsWipedPin(const Record& records, const std::optional<Record>& wipedSalts)
{
    if (!records.is_object() || !wipedSalts || !wipedSalts->is_array())
        return false;
    // Either salt is enough for a match, so a PIN kept under the older keys is recognised too.
    for (const char* key : {"kdfSalt", "pinSalt"}) {
        const auto salt = records.find(key);
        if (salt == records.end() || !salt->is_string())
            continue;
        for (const Record& wiped : *wipedSalts)
            if (wiped == *salt)
                return true;
    }
    return false;
}

// The box name is read from m_rules because the parameter has been moved from, so m_rules must be
// declared before m_box.
PinLockStore::PinLockStore(PinLockRules rules) : m_rules(std::move(rules)), m_box(m_rules.boxName) {}

std::optional<QString> PinLockStore::text(const char* key) const
{
    const std::optional<Record> value = m_box.get(QString::fromLatin1(key));
    if (!value)
        return std::nullopt;
    return fields::asText(*value);
}

void PinLockStore::putText(const char* key, const QString& value) const
{
    m_box.put(QString::fromLatin1(key), fields::text(value));
}

bool PinLockStore::hasKeyCheck() const
{
    return text("check").has_value() && text("kdfSalt").has_value() && !holdsWipedPin();
}

bool PinLockStore::holdsWipedPin() const
{
    const std::optional<Record> wiped = m_box.get(QStringLiteral("wipedSalts"));
    if (!wiped)
        return false;
    // Gathers the two salts into a map so that the static overload makes the decision for both
    // callers.
    Record salts = Record::object();
    for (const char* key : {"kdfSalt", "pinSalt"})
        if (const std::optional<Record> salt = m_box.get(QString::fromLatin1(key)))
            salts[key] = *salt;
    return holdsWipedPin(salts, wiped);
}

std::optional<QByteArray> PinLockStore::kdfSalt() const
{
    const std::optional<QString> stored = text("kdfSalt");
    if (!stored)
        return std::nullopt;
    // Strict decoding: the default skips invalid characters, and a damaged salt would then quietly
    // derive a different key.
    const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("Geçersiz Base64 metni."));
    return decoded.decoded;
}

// An existing salt is never replaced, since keys derived from it would be lost; a damaged one
// throws from kdfSalt.
QByteArray PinLockStore::ensureKdfSalt() const
{
    if (const auto salt = kdfSalt())
        return *salt;
    const QByteArray salt = generateVaultSalt();
    putText("kdfSalt", QString::fromLatin1(salt.toBase64()));
    return salt;
}

int PinLockStore::failedAttempts() const
{
    const std::optional<Record> value = m_box.get(QStringLiteral("failedAttempts"));
    if (!value || !value->is_number_integer())
        return 0;
    return std::max(0, value->get<int>());
}

// Takes the longer of two remainders. The wall-clock one survives a restart, the steady one
// ignores clock changes but is known only to this run. The result is given on the present wall
// clock.
std::optional<QDateTime> PinLockStore::lockoutUntil() const
{
    const QDateTime now = TrClock::now();
    qint64 remaining = 0;
    if (const std::optional<QString> stored = text("lockoutUntil")) {
        const QDateTime until = fields::parseIso(*stored);
        if (until.isValid()) {
            // Limits the wait to the length the count earns: with 5 minutes and a clock set back
            // an hour, about 65 minutes would remain, cut to 300000 ms.
            const qint64 cap = qint64(m_rules.lockoutMinutesFor(failedAttempts())) * 60000;
            remaining = std::min(now.msecsTo(until), cap);
        }
    }
    const auto state = runStates().constFind(m_rules.boxName);
    if (state != runStates().constEnd())
        remaining = std::max(remaining, state->steadyEnd - SteadyClock::nowMs());
    if (remaining <= 0)
        return std::nullopt;
    return now.addMSecs(remaining);
}

QCoro::Task<VaultKey> PinLockStore::setPin(QString pin) const { return setPinTask(*this, std::move(pin)); }

QCoro::Task<VaultKey> PinLockStore::tryKeyCheck(QString pin) const { return tryKeyCheckTask(*this, std::move(pin)); }

void PinLockStore::countAttempt() const
{
    setCount(failedAttempts() + 1);
    runStates()[m_rules.boxName].counted = true;
}

// Returns the lockout's minutes, 0 for none, or -1 after a wipe.
int PinLockStore::recordFailure() const
{
    RunState& state = runStates()[m_rules.boxName];
    const int stored = failedAttempts();
    // Avoids counting one attempt twice: a stored 3 that tryKeyCheck already raised stays 3,
    // otherwise it becomes 4.
    const int n = state.counted ? stored : stored + 1;
    state.counted = false;
    // A wipeAt of 0 or less turns wiping off.
    if (m_rules.wipeAt > 0 && n >= m_rules.wipeAt) {
        // The wipe removes the table entry that `state` refers to, so it must not be used
        // afterwards.
        wipe();
        return -1;
    }
    // The count (unless tryKeyCheck stored it already) and the lockout's end in one write.
    std::vector<std::pair<BoxKey, Record>> changes;
    if (n != stored)
        changes.emplace_back(QStringLiteral("failedAttempts"), Record(n));
    const int minutes = m_rules.lockoutMinutesFor(n);
    if (minutes > 0)
        changes.emplace_back(QStringLiteral("lockoutUntil"),
                             fields::text(fields::isoText(TrClock::now().addSecs(qint64(minutes) * 60))));
    if (!changes.empty())
        m_box.putAll(changes);
    if (minutes > 0)
        state.steadyEnd = SteadyClock::nowMs() + qint64(minutes) * 60000;
    return minutes;
}

void PinLockStore::recordSuccess() const
{
    // A count that reads as zero already is not written again.
    const std::optional<Record> count = m_box.get(QStringLiteral("failedAttempts"));
    // A count that is not an integer is overwritten as well.
    if (count && !(count->is_number_integer() && count->get<int>() == 0))
        setCount(0);
    m_box.remove(QStringLiteral("lockoutUntil"));
    runStates().remove(m_rules.boxName);
}

void PinLockStore::wipe() const
{
    if (m_box.isLocked())
        throw StorageError(lockedRecordBoxMessage());
    const QString wipedKey = QStringLiteral("wipedSalts");
    const std::shared_ptr<Box> box = BoxStore::box(m_rules.boxName);
    Record wiped = box->get(wipedKey).value_or(Record::array());
    if (!wiped.is_array())
        wiped = Record::array();
    for (const char* key : {"kdfSalt", "pinSalt"}) {
        const std::optional<Record> salt = box->get(QString::fromLatin1(key));
        // Added to the salts of earlier wipes, each once, so those PINs stay recognised.
        if (salt && salt->is_string() && std::find(wiped.begin(), wiped.end(), *salt) == wiped.end())
            wiped.push_back(*salt);
    }
    // The record first: a wipe cut short after it leaves a PIN that reads as wiped.
    if (!wiped.empty())
        box->put(wipedKey, wiped);
    std::vector<BoxKey> others;
    // The failure count and lockout go with the rest, so the box starts over without a PIN.
    for (const BoxKey& key : box->keys())
        if (!(key == BoxKey(wipedKey)))
            others.push_back(key);
    box->removeAll(others);
    box->compact();
    runStates().remove(m_rules.boxName);
}

// Encrypts a fixed marker, so a key can be tested without storing the PIN or the key.
Record PinLockStore::keyCheckValue(const VaultKey& key) const
{
    return fields::text(vaultEncrypt(key, m_rules.marker));
}

void PinLockStore::storeKeyCheck(const VaultKey& key) const { m_box.put(QStringLiteral("check"), keyCheckValue(key)); }

bool PinLockStore::keyMatches(const VaultKey& key) const
{
    const std::optional<QString> check = text("check");
    if (!check || !key)
        return false;
    // Only a FormatError means "no match"; other exceptions reach the caller and are not taken for
    // a wrong PIN.
    try {
        return vaultDecrypt(key, *check) == m_rules.marker;
    } catch (const FormatError&) {
        return false;
    }
}

void PinLockStore::setCount(int count) const { m_box.put(QStringLiteral("failedAttempts"), Record(count)); }

} // namespace rudo
