#pragma once
// The courts' public decision search sites: the one place that holds their
// base addresses (scheme and host, no path). The Council of State's search is
// queried by the court-decision watch and its documents are opened in the
// browser; the Court of Cassation's search is only opened for the user. Both
// are settings; tests point them at a local server.
#include <QString>

namespace rudo {

class CourtSites {
public:
    static const QString kDefaultDecisionSearch;  // "https://karararama.danistay.gov.tr"
    static const QString kDefaultCassationSearch; // "https://karararama.yargitay.gov.tr"

    // The Council of State's decision search in force, without a trailing slash.
    static QString decisionSearch();
    // An empty text restores the default.
    static void setDecisionSearch(const QString& base);
    // The Court of Cassation's decision search in force, without a trailing slash.
    static QString cassationSearch();
    static void setCassationSearch(const QString& base);
};

} // namespace rudo
