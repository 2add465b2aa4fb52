/*
 * Keeps small values in one personal box and turns into a cache that holds nothing when that box
 * cannot be opened. open() tries to bring the box up; value() and setValue() then find it by name
 * and keep no handle between calls.
 */
#include "central/central_cache.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <QDebug>

namespace rudo {

namespace {
std::shared_ptr<Box> openBoxOrNull()
{
    return BoxStore::isBoxOpen(BoxCentralCache::kBoxName) ? BoxStore::box(BoxCentralCache::kBoxName) : nullptr;
}
} // namespace

QCoro::Task<std::unique_ptr<BoxCentralCache>> BoxCentralCache::open()
{
    if (!BoxStore::isBoxOpen(kBoxName)) {
        try {
            const std::optional<QByteArray> key = co_await SecureBoxKeyStore::read();
            BoxOptions options;
            if (key) {
                options.encryptionKey = *key;
                options.crashRecovery = false;
            }
            BoxStore::openBox(kBoxName, options);
        } catch (...) {
            // The failure ends here so that the caller can go on: the object returned below holds
            // no box and is the same either way.
            qDebug().noquote() << QStringLiteral("Merkezî önbellek açılamadı: ")
                                      + maskHomeDir(exceptionText(std::current_exception()));
        }
    }
    co_return std::make_unique<BoxCentralCache>();
}

std::optional<Record> BoxCentralCache::value(const QString& key) const
{
    const auto box = openBoxOrNull();
    if (!box)
        return std::nullopt;
    return box->get(QStringLiteral("v_") + key);
}

void BoxCentralCache::setValue(const QString& key, const Record& value)
{
    const auto box = openBoxOrNull();
    if (!box)
        return;
    // A null becomes a removal, so no "v_" entry stays behind.
    if (value.is_null())
        box->remove(QStringLiteral("v_") + key);
    else
        box->put(QStringLiteral("v_") + key, value);
}

} // namespace rudo
