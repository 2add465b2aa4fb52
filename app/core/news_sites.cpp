/*
 * Keeps the feeds' base addresses as fixed defaults plus overrides held in one process-wide
 * object. A setter stores the trimmed text; a getter takes the override unless it is empty and
 * strips trailing slashes. Both setters first hand the ServiceRegistry a reset that clears the two
 * overrides together.
 */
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

Overrides& newsOverrides()
{
    static Overrides value;
    return value;
}

void registerNewsReset()
{
    ServiceRegistry::add(QStringLiteral("NewsSites"), [] { newsOverrides() = {}; });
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
    return withoutTrailingSlash(newsOverrides().magazine.isEmpty() ? kDefaultMagazineBase : newsOverrides().magazine);
}

QString NewsSites::newsSearchBase()
{
    return withoutTrailingSlash(newsOverrides().newsSearch.isEmpty() ? kDefaultNewsSearchBase
                                                                     : newsOverrides().newsSearch);
}

void NewsSites::setMagazineBase(const QString& base)
{
    registerNewsReset();
    newsOverrides().magazine = base.trimmed();
}

void NewsSites::setNewsSearchBase(const QString& base)
{
    registerNewsReset();
    newsOverrides().newsSearch = base.trimmed();
}

} // namespace rudo
