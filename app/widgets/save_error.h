#pragma once
// Reporting a failed save as a snack bar; the screen keeps its state.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace rudo {

// While the context widget still exists: a snack bar with the prefix, ": " and
// the error as given (callers mask it first when it may hold a path); an error
// for want of disk space is told as such in its place.
void showSaveError(QWidget* context, const QString& error, const QString& prefix = QStringLiteral("Kaydedilemedi"));

// Runs the action and yields whether it completed. A failure shows a snack bar
// with `what`, ": " and the error's text with the home folder masked (or that
// the disk is full), on the host found before the action ran (so it still
// appears after the screen has closed), and goes no further.
QCoro::Task<bool> guardedWrite(QWidget* context, std::function<QCoro::Task<>()> action,
                               QString what = QStringLiteral("Kaydedilemedi"));
// The same for a synchronous write.
bool guardedWriteSync(QWidget* context, const std::function<void()>& action,
                      const QString& what = QStringLiteral("Kaydedilemedi"));

} // namespace rudo
