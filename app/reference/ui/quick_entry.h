#pragma once
// Opening an entry of the quick-access lists (a favourite or a recent).
#include "reference/menu_node.h"
#include "reference/nav_resolve.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace rudo {

// The caller's own way of opening a menu (the menu screen's, which records the
// visit and pushes the menu's screen).
using OpenMenuOperation = std::function<QCoro::Task<>(MenuNode node)>;

// A menu entry goes to openMenu; an item entry opens through openContentItem.
// Completes when the opening is done.
QCoro::Task<> openQuickEntry(QWidget* context, QuickEntry entry, OpenMenuOperation openMenu);

} // namespace rudo
