/*
 * Sends an address to a replaceable opener if one is set, otherwise to the desktop; both setters
 * end in the same static function.
 */
#include "core/url_launcher.h"

#include "core/service_registry.h"

#include <QDesktopServices>

namespace rudo {
namespace {
std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> fn;
    return fn;
}
} // namespace

bool UrlLauncher::open(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setOpenerForTests(std::function<void(const QUrl&)> fn)
{
    // An empty function must be passed on as empty: wrapped in the lambda below it would count as
    // set, and calling it would throw std::bad_function_call.
    if (!fn) {
        setAnsweringOpenerForTests({});
        return;
    }
    setAnsweringOpenerForTests([fn = std::move(fn)](const QUrl& url) {
        fn(url);
        return true;
    });
}

void UrlLauncher::setAnsweringOpenerForTests(std::function<bool(const QUrl&)> fn)
{
    urlOpener() = std::move(fn);
    ServiceRegistry::add(QStringLiteral("UrlLauncher"), [] { urlOpener() = nullptr; });
}

} // namespace rudo
