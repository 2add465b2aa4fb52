#pragma once
// The saved passwords of the password vault (box be_saved_passwords). The user
// name, the password and the note are stored in the "enc1:" form under the
// vault key; the label and the time stamp in plain. Without the key the
// encrypted fields read as empty and a non-empty secret cannot be written.
#include "patients/saved_password.h"
#include "personal/record_box.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace rudo {

class SavedPasswordRepository {
public:
    SavedPasswordRepository();

    // Every readable record, decrypted, oldest first.
    std::vector<SavedPassword> all() const;
    // A new record (the label trimmed, the rest as given), stored and returned.
    // StateError "Kasa kilitli: şifre kaydedilemez." for a secret while locked.
    SavedPassword add(const QString& label, const std::optional<QString>& username, const QString& value,
                      const std::optional<QString>& note) const;
    // Replaces the stored record with that id (keeping the stored text of a
    // field that could not be read and is still empty).
    void update(const SavedPassword& record) const;
    void remove(const QString& id) const;
    // Empties the box (the vault's wipe).
    void clear() const;

    // Into an empty box: "Modem", "Medula", "İlaç Takip Sistemi (İTS)" and
    // "Ürün Takip Sistemi (ÜTS)" with empty passwords, in one write. A locked
    // placeholder is skipped.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();
    // Encrypts every secret field still stored in plain, all records in one
    // write; yields the number of records rewritten. StateError "Kasa
    // kilitli." without the key, and "Şifreleme doğrulaması başarısız; kayıt
    // değiştirilmedi." when a value does not decrypt back to itself (nothing
    // is written then).
    static QCoro::Task<int> encryptPlaintextRecords();
    // Whether any stored secret field is non-empty plain text.
    static bool hasPlaintextSecrets();
    // Whether the box holds more than the rows seedDefaultsIfEmpty writes, as
    // it writes them: a row is the user's once its label is not one of the
    // four or repeats one, once it holds a user name, password or note, or a
    // field the seed does not write. A locked placeholder counts as the user's.
    static bool holdsUserEntries();

private:
    Record toStored(const SavedPassword& record) const;
    RecordBox m_box;
};

} // namespace rudo
