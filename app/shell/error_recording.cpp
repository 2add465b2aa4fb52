/*
 * Brings uncaught errors of detached work, exceptions from event handlers and reports of damaged
 * box files to one replaceable sink. All of them end in record(), and their texts pass through
 * maskHomeDir() first. Damage found while the usage box is closed waits in pendingBoxDamage()
 * until recordPendingBoxDamage() sends it on. The installers and setErrorSink() each register a
 * reset step with the ServiceRegistry.
 */
#include "shell/error_recording.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"

#include <QDebug>

#include <utility>
#include <vector>

namespace rudo {
namespace {
const QString kFrameworkLibrary = QStringLiteral("widgets");

void recordToUsage(const QString& message, const std::optional<QString>& stack, const QString& where)
{
    UsageService::instance().recordError(message, stack, where);
}

ErrorSink& sinkSlot()
{
    static ErrorSink sink = recordToUsage;
    return sink;
}

bool g_installed = false;
UncaughtErrorHandler g_previousUncaught;

// Whatever the sink throws ends here, so that reporting an error cannot raise another. With an
// empty sink the message is dropped.
void record(const QString& message, const std::optional<QString>& stack, const QString& where) noexcept
{
    try {
        if (auto& sink = sinkSlot())
            sink(message, stack, where);
    } catch (...) {
    }
}

std::optional<QString> maskedStack(const QString& stack)
{
    // An empty stack becomes nullopt, so the sink can tell "no trace" from a trace.
    return stack.isEmpty() ? std::nullopt : std::optional<QString>(maskHomeDir(stack));
}

std::vector<QString>& pendingBoxDamage()
{
    static std::vector<QString> pending;
    return pending;
}

QString boxDamageMessage(const BoxDamage& damage)
{
    // A torn tail loses nothing confirmed and leaves no copy.
    if (damage.tornTail)
        return QStringLiteral("%1 kutusunun dosyası yazılırken yarıda kalmış; tamamlanmamış son kayıt atıldı.")
            .arg(damage.name);
    return QStringLiteral("%1 kutusunun dosyası bozuk; %2. bayttan sonrası kesildi. "
                          "Dosyanın önceki hâli %3 olarak saklandı.")
        .arg(damage.name)
        .arg(damage.offset)
        .arg(damage.copyPath);
}

void uninstallErrorRecording()
{
    if (!g_installed)
        return;
    g_installed = false;
    setUncaughtErrorHandler(std::move(g_previousUncaught));
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    g_previousUncaught = nullptr;
}
} // namespace

void setErrorSink(ErrorSink sink)
{
    ServiceRegistry::add(QStringLiteral("ErrorSink"), [] { sinkSlot() = recordToUsage; });
    sinkSlot() = std::move(sink);
}

void installErrorRecording()
{
    // A second install would save this file's own handler as the previous one, and that handler
    // would then call itself without end.
    if (g_installed)
        return;
    ServiceRegistry::add(QStringLiteral("ErrorRecording"), uninstallErrorRecording);
    g_installed = true;
    // Platform errors: recorded, then passed to the handler that was there before.
    g_previousUncaught = setUncaughtErrorHandler([](const QString& message, const QString& stack) {
        record(maskHomeDir(message), maskedStack(stack), QStringLiteral("platform"));
        if (g_previousUncaught)
            g_previousUncaught(message, stack);
    });
}

bool isErrorRecordingInstalled() { return g_installed; }

void installBoxDamageRecording(std::function<void(const BoxDamage&)> alsoTell)
{
    ServiceRegistry::add(QStringLiteral("BoxDamageRecording"), [] { pendingBoxDamage().clear(); });
    BoxStore::setDamageHook([alsoTell = std::move(alsoTell)](const BoxDamage& damage) {
        // What `alsoTell` throws keeps the file from being cut: the cut is
        // recorded only once it goes ahead.
        if (alsoTell)
            alsoTell(damage);
        const QString message = maskHomeDir(boxDamageMessage(damage));
        // The default sink writes to the usage records, so a message found before their box is
        // open has to wait. It is already masked at this point.
        if (BoxStore::isBoxOpen(kUsageStatsBox))
            record(message, std::nullopt, QStringLiteral("platform"));
        else
            pendingBoxDamage().push_back(message);
    });
}

void recordPendingBoxDamage()
{
    // The list is emptied before the loop: a message added during recording lands in the new list
    // and cannot disturb the iteration, and a second call repeats nothing.
    const std::vector<QString> pending = std::exchange(pendingBoxDamage(), {});
    for (const QString& message : pending)
        record(message, std::nullopt, QStringLiteral("platform"));
}

void handleFrameworkError(const std::exception_ptr& error)
{
    try {
        const QString message = exceptionLogText(error);
        // Qt reports no stack trace and no location of the failing widget, so
        // the place is the library alone.
        if (g_installed)
            record(maskHomeDir(message), std::nullopt, maskHomeDir(kFrameworkLibrary));
        // The console line does not depend on g_installed, so an error before the install or after
        // the reset still leaves a trace.
        qWarning().noquote()
            << QStringLiteral("Olay işlenirken hata (%1): %2").arg(kFrameworkLibrary, maskHomeDir(message));
    } catch (...) {
    }
}

} // namespace rudo
