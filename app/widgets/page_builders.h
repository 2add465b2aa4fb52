#pragma once
// Screens that a lower area opens without including the area that builds them:
// the shell registers a builder per page key (page_keys.h) at start-up, and
// the home grid, the tool search and the hubs ask for the page by that key.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace rudo {

using PageBuilder = std::function<QWidget*()>;

// Registers (or replaces) the builder of a page key.
void setPageBuilder(const QString& key, PageBuilder build);
// The builder registered under the key; empty when none is.
PageBuilder pageBuilder(const QString& key);
// Every key registered now.
QStringList pageKeys();
// A builder that looks the key up when it is called; when nothing is registered
// under the key then, it calls `fallback` (a page for a screen not built yet).
PageBuilder pageByKey(const QString& key, PageBuilder fallback);

} // namespace rudo
