#pragma once
// Points every address the service-health probes try at one base (a local server).
#include "core/court_sites.h"
#include "core/data_site.h"
#include "core/duty_sites.h"
#include "core/news_sites.h"
#include "core/service_hosts.h"
#include "core/titck_site.h"

namespace rudo::test {

inline void pointEveryServiceAt(const QString& base)
{
    ServiceHosts::setBase(ServiceHost::tcmb, base);
    ServiceHosts::setBase(ServiceHost::yahooFinance, base);
    CourtSites::setDecisionSearch(base);
    TitckSite::setBase(base);
    NewsSites::setMagazineBase(base);
    NewsSites::setNewsSearchBase(base);
    DutySites::setBase(DutySites::Site::izmirOpenData, base);
    DutySites::setBase(DutySites::Site::kayseriOpenData, base);
    DataSite::setBuiltInManifestUrl(base + QStringLiteral("/manifest.json"));
}

} // namespace rudo::test
