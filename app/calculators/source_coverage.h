#pragma once
// How many calculators cite their sources on their own screen: a calculator
// with a note needs none, one with sources cites them, one with neither lacks
// them.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

enum class SourceStatus { cited, notNeeded, missing };

// notNeeded with a note (whatever the sources), else cited with sources, else missing.
SourceStatus sourceStatusOf(const QStringList& sources, const std::optional<QString>& note);

struct SourceCoverage {
    int cited = 0;
    int missing = 0;

    static SourceCoverage of(const QList<SourceStatus>& statuses);
    // cited × 100 / (cited + missing); 100 when both are 0.
    double percent() const;
};

} // namespace rudo
