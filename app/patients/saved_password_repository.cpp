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

} // namespace rudo
