/*
 * Turns a caught exception into text and passes on failures that nobody caught. exceptionText
 * words an error for the screen and exceptionLogText for the logs; both rethrow the stored
 * exception so that catch clauses can sort it by type. reportUncaughtError serves the handler kept
 * in handlerSlot first, then the console.
 */
#include "core/background_tasks.h"

#include "core/mask_home_dir.h"
#include "core/secure_store.h"
#include "core/storage_error.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <system_error>

namespace rudo {
namespace {
UncaughtErrorHandler& handlerSlot()
{
    // Built on first use, so a handler can be installed even during static initialisation.
    static UncaughtErrorHandler handler;
    return handler;
}
} // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    auto previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void reportUncaughtError(const QString& message, const QString& stack)
{
    try {
        // The handler gets both texts unmasked; only the console copy below goes through
        // maskHomeDir.
        if (auto& handler = handlerSlot())
            handler(message, stack);
    } catch (...) {
        // The handler must not raise a second error.
    }
    qWarning().noquote() << QStringLiteral("Yakalanmamış hata:") << maskHomeDir(message)
                         << (stack.isEmpty() ? QString() : QStringLiteral("\n") + maskHomeDir(stack));
}

QString exceptionText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // The clauses run from special to general: the types named first all derive from
        // std::exception, whose clause would swallow them if it stood earlier.
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Bellek yetersiz.");
    } catch (const std::system_error& e) {
        // The system's own text of the failed call, as storage errors carry
        // it (a full disk is told by it); what() would add paths and the
        // library's English.
        const std::error_category& category = e.code().category();
        // An ENOSPC failure thus carries the system's full-disk text, while an error of another
        // category, such as iostream's, gets the bare sentence.
        if (category == std::generic_category() || category == std::system_category())
            return QStringLiteral("Sistem işlemi başarısız: ") + QString::fromLocal8Bit(e.code().message());
        return QStringLiteral("Sistem işlemi başarısız.");
    } catch (const nlohmann::json::exception&) {
        return QStringLiteral("Veri beklenen biçimde değil.");
    } catch (const std::exception&) {
        return QStringLiteral("Beklenmeyen bir hata oluştu.");
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

QString exceptionLogText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

} // namespace rudo
