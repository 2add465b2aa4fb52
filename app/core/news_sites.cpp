#include "core/news_sites.h"

#include "core/service_registry.h"

namespace rudo {

const QString NewsSites::kDefaultMagazineBase;
const QString NewsSites::kDefaultNewsSearchBase = QStringLiteral("https://news.google.com");

namespace {
struct Overrides {
    QString magazine;
    QString newsSearch;
};

Overrides& overrides()
{
    static Overrides value;
    return value;
}

void registerReset()
{
    ServiceRegistry::add(QStringLiteral("NewsSites"), [] { overrides() = {}; });
}

QString withoutTrailingSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
} // namespace

QString NewsSites::magazineBase()
{
    return withoutTrailingSlash(overrides().magazine.isEmpty() ? kDefaultMagazineBase : overrides().magazine);
}

QString NewsSites::newsSearchBase()
{
    return withoutTrailingSlash(overrides().newsSearch.isEmpty() ? kDefaultNewsSearchBase : overrides().newsSearch);
}

void NewsSites::setMagazineBase(const QString& base)
{
    registerReset();
    overrides().magazine = base.trimmed();
}

void NewsSites::setNewsSearchBase(const QString& base)
{
    registerReset();
    overrides().newsSearch = base.trimmed();
}

} // namespace rudo
