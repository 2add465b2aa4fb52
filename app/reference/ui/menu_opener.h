#pragma once
// Pushes a menu screen from anywhere (note links, related notes, the court-case
// panel) without depending on the menu screen: every menu screen installs the
// builder when it starts.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace rudo {

// menu id, title → a new menu screen.
using MenuScreenBuilder = std::function<QWidget*(const QString& menuId, const QString& title)>;

// Registered with the ServiceRegistry, whose reset empties the slot.
void setMenuScreenBuilder(MenuScreenBuilder builder);
bool hasMenuScreenBuilder();

// Pushes the page the builder makes and completes when it is closed; nothing
// without a builder or a navigation stack. Records no visit and never opens
// the tree view, whatever the title.
QCoro::Task<> openMenuScreen(QWidget* context, QString menuId, QString title);

} // namespace rudo
