#pragma once
// The "Ödenecekler (n)" / "Ödenmişler (n)" tabs of the finance lists of
// things to pay (cheques and bills, insurance policies).
#include <QtGlobal>

class QString;
class QTabBar;
class QWidget;

namespace rudo {

// The two tabs, with counts of 0 until setPayableCounts; key is the object name.
QTabBar* payableTabs(const QString& key, QWidget* parent);
void setPayableCounts(QTabBar* tabs, qsizetype pending, qsizetype paid);
// Selects tab (0 or 1, clamped) in the bar and in current. The bar's change
// signal comes back while it switches; false when current already was tab.
bool selectPayableTab(QTabBar* tabs, int& current, int tab);

} // namespace rudo
