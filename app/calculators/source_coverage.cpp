/*
 * Decides how one calculator stands on sources, then tallies a list of such statuses into counts
 * and a percentage.
 */
#include "calculators/source_coverage.h"

namespace rudo {

SourceStatus sourceStatusOf(const QStringList& sources, const std::optional<QString>& note)
{
    if (note)
        return SourceStatus::notNeeded;
    return sources.isEmpty() ? SourceStatus::missing : SourceStatus::cited;
}

SourceCoverage SourceCoverage::of(const QList<SourceStatus>& statuses)
{
    SourceCoverage coverage;
    for (SourceStatus status : statuses) {
        // notNeeded matches neither branch, so it leaves the percentage alone: 3 cited, 1 missing
        // and 5 notNeeded give 75.
        if (status == SourceStatus::cited)
            ++coverage.cited;
        else if (status == SourceStatus::missing)
            ++coverage.missing;
    }
    return coverage;
}

double SourceCoverage::percent() const
{
    const int total = cited + missing;
    return total == 0 ? 100.0 : cited * 100.0 / total;
}

} // namespace rudo
