/*
 * Runs write actions, turns whatever they throw into a bool and reports the failure as a snack
 * bar. Both guarded variants look up the host first, run the action, then mask the error text
 * before saveErrorText composes the message.
 */
#include "widgets/save_error.h"

#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/mask_home_dir.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace rudo {
namespace {
// A failure for want of space says so in Turkish; the system's text of it
// tells the pharmacist nothing more.
QString saveErrorText(const QString& what, const QString& error)
{
    // With the prefix "Kaydedilemedi" and the error "x" this gives "Kaydedilemedi: x".
    return what + QStringLiteral(": ") + (isDiskFullText(error) ? diskFullSaveText() : error);
}
} // namespace

void showSaveError(QWidget* context, const QString& error, const QString& prefix)
{
    if (!context)
        return;
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(saveErrorText(prefix, error));
}

QCoro::Task<bool> guardedWrite(QWidget* context, std::function<QCoro::Task<>()> action, QString what)
{
    // Turns null if the host is destroyed while the action runs. The message is then dropped, but
    // the caller still gets false.
    QPointer<SnackBarHost> host = SnackBarHost::of(context);
    QString failure;
    try {
        co_await action();
        co_return true;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (host)
        host->showMessage(saveErrorText(what, maskHomeDir(failure)));
    co_return false;
}

bool guardedWriteSync(QWidget* context, const std::function<void()>& action, const QString& what)
{
    QPointer<SnackBarHost> host = SnackBarHost::of(context);
    try {
        action();
        return true;
    } catch (...) {
        if (host)
            host->showMessage(saveErrorText(what, maskHomeDir(exceptionText(std::current_exception()))));
        return false;
    }
}

} // namespace rudo
