/*
 * Encrypts the secret fields on their way into the box and decrypts them on the way out, asking
 * VaultSession for the key each time. A field that cannot be decrypted reads as empty and its name
 * goes into the record's `unreadable` set; toStored uses that set on the next update to put the
 * stored text back. Rows may still hold secrets in plain, so readers tell the two forms apart with
 * isVaultEncrypted. encryptPlaintextRecords converts such rows and needs the session key to be
 * there first.
 */
#include "patients/saved_password_repository.h"

#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "patients/patient_boxes.h"
#include "patients/vault_session.h"
#include "storage/box.h"

#include <algorithm>

namespace rudo {

namespace {

// Reading, writing, the conversion of plain rows and the seed check share this list; a secret
// field left out of it would be stored in plain.
const char* const kSecretFields[] = {"username", "value", "note"};

QString lockedForWrite() { return QStringLiteral("Kasa kilitli: şifre kaydedilemez."); }

bool isSecretField(const std::string& key)
{
    return std::any_of(std::begin(kSecretFields), std::end(kSecretFields), [&](const char* f) { return key == f; });
}

// A field that holds nothing: null or an empty text.
bool isBlank(const Record& value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// The labels of the rows the seed writes, in their order.
const QStringList& seededLabels()
{
    static const QStringList labels{QStringLiteral("Modem"), QStringLiteral("Medula"),
                                    QStringLiteral("İlaç Takip Sistemi (İTS)"),
                                    QStringLiteral("Ürün Takip Sistemi (ÜTS)")};
    return labels;
}

// Whether a stored row is a seeded one as the seed wrote it: only the seed's
// fields, a seed label not met before (added to `seen`), no secret.
bool isUntouchedSeedRow(const Record& stored, QSet<QString>& seen)
{
    if (!stored.is_object())
        return false;
    for (const auto& [key, value] : stored.items()) {
        if (key == "id" || key == "createdAt")
            continue;
        if (key == "label") {
            if (!value.is_string())
                return false;
            const QString label = QString::fromStdString(value.get_ref<const std::string&>());
            // `seen` has to be the same set for all rows of one scan: a first "Modem" passes and
            // is remembered, a second one fails here.
            if (!seededLabels().contains(label) || seen.contains(label))
                return false;
            seen.insert(label);
            continue;
        }
        // A blank secret may be null or "", since the seed writes null for the user name and the
        // note but "" for the password. A field of another name fails even when it is blank.
        if (!isSecretField(key) || !isBlank(value))
            return false;
    }
    // An object with no label, such as an empty one, gets through the loop without failing, so it
    // is turned down here.
    return stored.contains("label");
}

Record encryptField(const Record& plain)
{
    // Blank values are returned before the key is asked for, so a record without secrets can be
    // stored while the vault is locked.
    if (!plain.is_string() || plain.get_ref<const std::string&>().empty())
        return plain;
    const VaultKey* key = VaultSession::key();
    if (!key)
        throw StateError(lockedForWrite());
    return fields::text(vaultEncrypt(*key, QString::fromStdString(plain.get_ref<const std::string&>())));
}

// A stored map decrypted into a record; the fields that could not be read are
// remembered.
SavedPassword fromStored(const Record& stored)
{
    Record copy = stored;
    QSet<QString> unreadable;
    const VaultKey* key = VaultSession::key();
    for (const char* field : kSecretFields) {
        const auto it = copy.find(field);
        if (it == copy.end() || !it->is_string())
            continue;
        const QString text = QString::fromStdString(it->get_ref<const std::string&>());
        // Text still in plain is left as it is and can be read without a key.
        if (!isVaultEncrypted(text))
            continue;
        // Stays empty when there is no key or decryption fails, so the encrypted text is never
        // handed out as if it were the value.
        QString plain;
        if (key) {
            try {
                plain = vaultDecrypt(*key, text);
            } catch (const FormatError&) {
                unreadable.insert(QString::fromLatin1(field));
            }
        } else {
            unreadable.insert(QString::fromLatin1(field));
        }
        *it = fields::text(plain);
    }
    SavedPassword record = SavedPassword::fromMap(copy);
    record.unreadable = unreadable;
    return record;
}

} // namespace

SavedPasswordRepository::SavedPasswordRepository() : m_box(kSavedPasswordsBox) {}

std::vector<SavedPassword> SavedPasswordRepository::all() const
{
    std::vector<SavedPassword> list = m_box.decodeAll<SavedPassword>(fromStored);
    // Records with equal stamps keep the order in which the box gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const SavedPassword& a, const SavedPassword& b) { return a.createdAt < b.createdAt; });
    return list;
}

Record SavedPasswordRepository::toStored(const SavedPassword& record) const
{
    Record map = record.toMap();
    // The stored row is fetched only when a field was unreadable; a new record has none and skips
    // the lookup.
    const std::optional<Record> previous = record.unreadable.isEmpty() ? std::nullopt : m_box.get(record.id);
    for (const char* field : kSecretFields) {
        Record& value = map[field];
        // Suppose the password was unreadable and "enc1:…" is stored. Left empty, the stored text
        // is copied back; with a new password typed in, the test fails and the new text is
        // encrypted below. A readable field that the user emptied is not in the set, so it is
        // stored empty.
        if (isBlank(value) && previous && record.unreadable.contains(QString::fromLatin1(field))) {
            const auto kept = previous->find(field);
            if (kept != previous->end()) {
                // Copied past encryptField, so no key is needed to keep it.
                value = *kept;
                continue;
            }
        }
        value = encryptField(value);
    }
    return map;
}

SavedPassword SavedPasswordRepository::add(const QString& label, const std::optional<QString>& username,
                                           const QString& value, const std::optional<QString>& note) const
{
    SavedPassword record;
    record.id = newRecordId();
    record.label = label.trimmed();
    record.username = username;
    record.value = value;
    record.note = note;
    record.createdAt = TrClock::now();
    // toStored runs before the write, so its error for a locked vault leaves the box unchanged.
    // The record returned holds the plain values, not the stored ones.
    m_box.put(record.id, toStored(record));
    return record;
}

void SavedPasswordRepository::update(const SavedPassword& record) const { m_box.put(record.id, toStored(record)); }

void SavedPasswordRepository::remove(const QString& id) const { m_box.remove(id); }

void SavedPasswordRepository::clear() const
{
    // Raises an error instead of returning quietly, so the caller cannot take a box that was not
    // emptied for an empty one.
    if (m_box.isLocked())
        throw StorageError(lockedRecordBoxMessage());
    BoxStore::box(kSavedPasswordsBox)->clear();
}

QCoro::Task<> SavedPasswordRepository::seedDefaultsIfEmpty()
{
    writeDefaultsIfEmpty();
    co_return;
}

void SavedPasswordRepository::writeDefaultsIfEmpty()
{
    const RecordBox box(kSavedPasswordsBox);
    // Both tests protect existing rows: the seed goes only into a box that can be read and holds
    // nothing.
    if (box.isLocked() || !box.isEmpty())
        return;
    // The stamps rise in list order even when the clock does not move between writes.
    const QDateTime now = TrClock::now();
    int step = 0;
    std::vector<std::pair<BoxKey, Record>> rows;
    for (const QString& label : seededLabels()) {
        SavedPassword record;
        record.id = newRecordId();
        record.label = label;
        // The four rows get now, +1, +2 and +3 ms, which all() sorts back into list order.
        record.createdAt = now.addMSecs(step++);
        // Written without toStored: the secrets are blank, so the seed works with no session key.
        rows.emplace_back(record.id, record.toMap());
    }
    // One batch: a cut leaves the box empty, and the next start seeds it again.
    box.putAll(rows);
}

QCoro::Task<int> SavedPasswordRepository::encryptPlaintextRecords()
{
    const VaultKey* key = VaultSession::key();
    // Checked before the box is looked at, so a missing key is an error even when there is nothing
    // to encrypt.
    if (!key)
        throw StateError(QStringLiteral("Kasa kilitli."));
    const RecordBox box(kSavedPasswordsBox);
    if (box.isLocked())
        co_return 0;
    // Every changed record is written in one batch: all of them encrypted, or none.
    std::vector<std::pair<BoxKey, Record>> rewritten;
    const std::shared_ptr<Box> vault = BoxStore::box(kSavedPasswordsBox);
    for (const BoxKey& id : vault->keys()) {
        std::optional<Record> stored = vault->get(id);
        if (!stored || !stored->is_object())
            continue;
        // Works on the raw row rather than a SavedPassword, so fields outside the map form survive
        // the rewrite.
        Record copy = *stored;
        bool changed = false;
        for (const char* field : kSecretFields) {
            const auto it = copy.find(field);
            if (it == copy.end() || !it->is_string())
                continue;
            const QString plain = QString::fromStdString(it->get_ref<const std::string&>());
            // Skipping encrypted text prevents a second layer and makes a repeated run return 0.
            if (plain.isEmpty() || isVaultEncrypted(plain))
                continue;
            const QString encrypted = vaultEncrypt(*key, plain);
            // The throw comes before putAll, so rows already prepared in this run are dropped too
            // and the box keeps its old content.
            if (vaultDecrypt(*key, encrypted) != plain)
                throw StateError(QStringLiteral("Şifreleme doğrulaması başarısız; kayıt değiştirilmedi."));
            *it = fields::text(encrypted);
            // Set once per row: a row with both a user name and a password encrypted counts as
            // one.
            changed = true;
        }
        if (changed)
            rewritten.emplace_back(id, std::move(copy));
    }
    if (!rewritten.empty())
        box.putAll(rewritten);
    co_return static_cast<int>(rewritten.size());
}

bool SavedPasswordRepository::hasPlaintextSecrets()
{
    const RecordBox box(kSavedPasswordsBox);
    // False here means that nothing could be examined. No session key is needed, as only the form
    // of the text is tested.
    if (!box.isOpen() || box.isLocked())
        return false;
    for (const Record& stored : BoxStore::box(kSavedPasswordsBox)->values()) {
        if (!stored.is_object())
            continue;
        for (const char* field : kSecretFields) {
            const auto it = stored.find(field);
            if (it != stored.end() && it->is_string() && !it->get_ref<const std::string&>().empty()
                && !isVaultEncrypted(QString::fromStdString(it->get_ref<const std::string&>())))
                return true;
        }
    }
    return false;
}

bool SavedPasswordRepository::holdsUserEntries()
{
    const RecordBox box(kSavedPasswordsBox);
    if (!box.isOpen())
        return false;
    // The rows cannot be examined, so the answer leans towards the user having data.
    if (box.isLocked())
        return true;
    QSet<QString> seen;
    // An empty box or one with some seed rows removed still gives false; a single changed or added
    // row gives true.
    for (const Record& stored : BoxStore::box(kSavedPasswordsBox)->values())
        if (!isUntouchedSeedRow(stored, seen))
            return true;
    return false;
}

} // namespace rudo
