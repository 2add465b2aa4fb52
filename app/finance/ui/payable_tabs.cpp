/*
 * Creates the two-tab bar for unpaid and paid items, writes the counts into its labels, and keeps
 * the caller's own tab index in step with the bar.
 */
#include "finance/ui/payable_tabs.h"

#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"

#include <QTabBar>

#include <algorithm>

namespace rudo {

QTabBar* payableTabs(const QString& key, QWidget* parent)
{
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(key);
    tabs->setExpanding(true);
    styleUnderlinedTabs(tabs);
    tabs->addTab(QStringLiteral("Ödenecekler (0)"));
    tabs->addTab(QStringLiteral("Ödenmişler (0)"));
    TextScale::setFont(tabs, 14, QFont::DemiBold);
    return tabs;
}

void setPayableCounts(QTabBar* tabs, qsizetype pending, qsizetype paid)
{
    tabs->setTabText(0, QStringLiteral("Ödenecekler (%1)").arg(pending));
    tabs->setTabText(1, QStringLiteral("Ödenmişler (%1)").arg(paid));
}

bool selectPayableTab(QTabBar* tabs, int& current, int tab)
{
    tab = std::clamp(tab, 0, 1);
    if (tabs->currentIndex() != tab)
        tabs->setCurrentIndex(tab); // comes back through the change signal
    // If the change handler calls this function again, that inner call updates current and returns
    // true; the outer one then returns false, so the switch is reported once.
    if (current == tab)
        return false;
    current = tab;
    return true;
}

} // namespace rudo
