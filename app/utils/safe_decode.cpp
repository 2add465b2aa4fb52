/*
 * Keeps one process-wide table of corrupt-record counts by box name. A new report replaces the
 * earlier count, and a count below one removes the box.
 */
#include "utils/safe_decode.h"

namespace rudo {
namespace {
QHash<QString, int>& table()
{
    static QHash<QString, int> t;
    return t;
}
} // namespace

void CorruptRecords::report(const QString& boxName, int count)
{
    if (count >= 1)
        table().insert(boxName, count);
    else
        table().remove(boxName);
}

QHash<QString, int> CorruptRecords::counts() { return table(); }
void CorruptRecords::reset() { table().clear(); }

} // namespace rudo
