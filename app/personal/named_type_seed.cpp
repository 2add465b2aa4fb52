#include "personal/named_type_seed.h"

#include "core/record_time.h"
#include "storage/box.h"

namespace rudo {

void seedNamedTypesIfEmpty(const QString& boxName, const QStringList& names)
{
    const auto box = BoxStore::box(boxName);
    if (!box->isEmpty())
        return;
    for (const QString& name : names) {
        const QString id = newRecordId();
        Record record = Record::object();
        record["id"] = id.toStdString();
        record["name"] = name.toStdString();
        record["createdAt"] = nowLocalIso().toStdString();
        box->put(id, record);
    }
}

} // namespace rudo
