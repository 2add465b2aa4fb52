#include "finance/tax_deadline_repository.h"

#include "core/record_time.h"
#include "storage/box.h"
#include "finance/finance_boxes.h"

#include <vector>

namespace rudo {

QCoro::Task<> TaxDeadlineRepository::seedDefaultsIfEmpty()
{
    const auto box = BoxStore::box(kTaxDeadlinesBox);
    if (!box->isEmpty())
        co_return;
    struct Default {
        QString title;
        std::vector<int> months;
        int day;
    };
    const std::vector<int> everyMonth{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<Default> defaults{
        {QStringLiteral("KDV Beyannamesi"), everyMonth, 26},
        {QStringLiteral("Muhtasar ve Prim Hizmet Beyannamesi"), everyMonth, 26},
        {QStringLiteral("Geçici Vergi Beyannamesi"), {2, 5, 8, 11}, 17},
    };
    for (const Default& d : defaults) {
        const QString id = newRecordId();
        Record record = Record::object();
        record["id"] = id.toStdString();
        record["title"] = d.title.toStdString();
        record["monthsDue"] = d.months;
        record["dayOfMonth"] = d.day;
        record["note"] = "Genel bilgi amaçlıdır; güncel mevzuatı ve tarihi muhasebecinizle teyit edin.";
        record["lastCompletedCycleKey"] = nullptr;
        record["createdAt"] = nowLocalIso().toStdString();
        box->put(id, record);
    }
}

} // namespace rudo
