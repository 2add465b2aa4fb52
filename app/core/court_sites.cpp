/*
 * Holds one override text per search site; each getter picks the override or, when it is empty,
 * the default, and strips trailing slashes on the way out. Both setters register the same reset
 * before storing their trimmed text.
 */
#include "core/court_sites.h"

#include "core/service_registry.h"

namespace rudo {

const QString CourtSites::kDefaultDecisionSearch = QStringLiteral("https://karararama.danistay.gov.tr");
const QString CourtSites::kDefaultCassationSearch = QStringLiteral("https://karararama.yargitay.gov.tr");

namespace {
QString& decisionOverride()
{
    static QString value;
    return value;
}

QString& cassationOverride()
{
    static QString value;
    return value;
}

// Takes its argument by value, so the chopping never touches a stored override or a default.
QString withoutSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void registerReset()
{
    // One callback clears both overrides, whichever setter registered it, which brings both
    // defaults back.
    ServiceRegistry::add(QStringLiteral("CourtSites"), [] {
        decisionOverride().clear();
        cassationOverride().clear();
    });
}
} // namespace

QString CourtSites::decisionSearch()
{
    return withoutSlash(decisionOverride().isEmpty() ? kDefaultDecisionSearch : decisionOverride());
}

void CourtSites::setDecisionSearch(const QString& base)
{
    registerReset();
    decisionOverride() = base.trimmed();
}

QString CourtSites::cassationSearch()
{
    return withoutSlash(cassationOverride().isEmpty() ? kDefaultCassationSearch : cassationOverride());
}

void CourtSites::setCassationSearch(const QString& base)
{
    registerReset();
    cassationOverride() = base.trimmed();
}

} // namespace rudo
