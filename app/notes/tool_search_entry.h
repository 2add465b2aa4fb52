#pragma once
// One tool of the home search: its name (shown and searched), its icon, further
// search words that are never shown, the switchable feature that gates it and
// the builder of the screen it opens.
#include "accounts/app_feature.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace rudo {

struct ToolSearchEntry {
    QString title;
    QString icon; // a Material glyph name
    QStringList keywords;
    AppFeature feature = AppFeature::calculators;
    std::function<QWidget*()> builder;
};

} // namespace rudo
