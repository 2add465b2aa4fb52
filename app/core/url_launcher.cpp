#include "core/url_launcher.h"

#include "core/service_registry.h"

#include <QDesktopServices>

namespace rudo {
namespace {
std::function<void(const QUrl&)>& opener()
{
    static std::function<void(const QUrl&)> fn;
    return fn;
}
} // namespace

void UrlLauncher::open(const QUrl& url)
{
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void UrlLauncher::setOpenerForTests(std::function<void(const QUrl&)> fn)
{
    opener() = std::move(fn);
    ServiceRegistry::add(QStringLiteral("UrlLauncher"), [] { opener() = nullptr; });
}

} // namespace rudo
