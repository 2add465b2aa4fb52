#include "patients/saved_password_repository.h"

#include "core/record_time.h"
#include "storage/box.h"
#include "patients/patient_boxes.h"

namespace rudo {

QCoro::Task<> SavedPasswordRepository::seedDefaultsIfEmpty()
{
    const auto box = BoxStore::box(kSavedPasswordsBox);
    if (!box->isEmpty())
        co_return;
    for (const QString& label : {QStringLiteral("Modem"), QStringLiteral("Medula"),
                                 QStringLiteral("İlaç Takip Sistemi (İTS)"),
                                 QStringLiteral("Ürün Takip Sistemi (ÜTS)")}) {
        const QString id = newRecordId();
        Record record = Record::object();
        record["id"] = id.toStdString();
        record["label"] = label.toStdString();
        record["username"] = nullptr;
        record["value"] = "";
        record["note"] = nullptr;
        record["createdAt"] = nowLocalIso().toStdString();
        box->put(id, record);
    }
}

bool SavedPasswordRepository::hasPlaintextSecrets()
{
    const auto box = BoxStore::box(kSavedPasswordsBox);
    for (const BoxKey& key : box->keys()) {
        const auto record = box->get(key);
        if (!record || !record->is_object())
            continue;
        for (const char* field : {"username", "value", "note"}) {
            const auto it = record->find(field);
            if (it == record->end() || !it->is_string())
                continue;
            const std::string& text = it->get_ref<const std::string&>();
            if (!text.empty() && text.rfind("enc1:", 0) != 0)
                return true;
        }
    }
    return false;
}

} // namespace rudo
