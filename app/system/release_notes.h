#pragma once
// The built-in change log of the application, newest change first, and the
// version texts shown with it on the home screen.
#include <QString>
#include <QStringList>

namespace rudo {

// The release-note lines, newest first.
const QStringList& releaseNotes();
// How many lines the version dialog shows.
inline constexpr int kVersionDialogLines = 12;
// "Sürüm 1.50.0  ·  6 Ekim 2026": the title of the version dialog.
QString versionDialogTitle();

} // namespace rudo
