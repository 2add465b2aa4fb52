/*
 * Keeps one process-wide override of the base address and derives the base, the host and the
 * search page from it on each call, so a change shows at once.
 */
#include "core/titck_site.h"

#include "core/service_registry.h"

#include <QUrl>

namespace rudo {

const QString TitckSite::kDefaultBase = QStringLiteral("https://www.titck.gov.tr");

namespace {
QString& titckBaseOverride()
{
    static QString value;
    return value;
}
} // namespace

QString TitckSite::base()
{
    QString b = titckBaseOverride().isEmpty() ? kDefaultBase : titckBaseOverride();
    // Every trailing slash goes, so that kubKtPage() joins with exactly one.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void TitckSite::setBase(const QString& base)
{
    ServiceRegistry::add(QStringLiteral("TitckSite"), [] { titckBaseOverride().clear(); });
    // Trimming makes a text of blanks count as empty, which brings back kDefaultBase.
    titckBaseOverride() = base.trimmed();
}

QString TitckSite::host()
{
    QString h = QUrl(base()).host().toLower();
    if (h.startsWith(QLatin1String("www.")))
        h = h.mid(4);
    return h;
}

QString TitckSite::kubKtPage() { return base() + QStringLiteral("/kubkt"); }

} // namespace rudo
