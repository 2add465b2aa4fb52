/*
 * Keeps one process-wide table of failed-decode counts by box name; a mutex guards it, and readers
 * get a copy.
 */
#include "storage/safe_decode.h"

#include "core/service_registry.h"

#include <QMutex>
#include <QMutexLocker>

namespace rudo {
namespace {
// Decoding may run on a background thread (restore, index builds).
QMutex& tableLock()
{
    static QMutex m;
    return m;
}

QHash<QString, int>& table()
{
    static QHash<QString, int> t;
    return t;
}

void clearTable()
{
    QMutexLocker lock(&tableLock());
    table().clear();
}
} // namespace

void CorruptRecords::report(const QString& boxName, int count)
{
    // Registered before the lock is taken: clearTable locks the same non-recursive mutex, so
    // running it with the lock held would deadlock.
    if (count >= 1)
        ServiceRegistry::add(QStringLiteral("CorruptRecords"), clearTable);
    QMutexLocker lock(&tableLock());
    if (count >= 1)
        table().insert(boxName, count);
    else
        table().remove(boxName);
}

QHash<QString, int> CorruptRecords::counts()
{
    QMutexLocker lock(&tableLock());
    return table();
}

} // namespace rudo
