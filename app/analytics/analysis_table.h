#pragma once
// The table model of the analysis topics: a topic is a list of tabs, a tab one
// or more sort orders of ready-formatted rows.
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct AnalysisRow {
    QString title;
    QString subtitle; // may be empty
    QString value;
    std::optional<double> bar; // the row's share of the list's largest figure; drawn clamped to 0–1
    bool warn = false;
};

struct AnalysisSort {
    QString label;
    std::vector<AnalysisRow> rows;
};

struct AnalysisTab {
    QString title;
    std::optional<QString> note;
    std::vector<AnalysisSort> sorts; // at least one; the first is the default
};

} // namespace rudo
