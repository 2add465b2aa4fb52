#pragma once
// The dialogs of the backup screens: a titled dialog with a button row, the
// progress dialog that cannot be dismissed, a message with "Tamam", and the
// buttons in the theme's look (keyed by object name for the tests).
#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace rudo {

// A modal dialog over the context's window: a bold title, then the content
// layout (contentLayout), then a right-aligned button row (buttonRow).
QDialog* makeBackupDialog(QWidget* context, const QString& title, int minimumWidth = 420);
QVBoxLayout* contentLayout(QDialog* dialog);
QHBoxLayout* buttonRow(QDialog* dialog);

// A filled action (the default on Enter) in the colour (primary when invalid).
QPushButton* backupFilledButton(const QString& text, const QString& key, QWidget* parent,
                                const QColor& color = QColor());
// A flat text action in the primary colour.
QPushButton* backupTextButton(const QString& text, const QString& key, QWidget* parent);
// A word-wrapped plain-text label at the Material size, optionally bold.
QLabel* backupLabel(const QString& text, double size, QWidget* parent, bool bold = false);
// The same label in the muted colour of secondary texts.
QLabel* backupMutedLabel(const QString& text, double size, QWidget* parent);

// Shows a spinner and the text; Escape and closing do nothing. The caller
// closes it (closeProgress) when the work ends.
QPointer<QDialog> showBackupProgress(QWidget* context, const QString& text);
void closeProgress(QPointer<QDialog>& dialog);

// A message with the single action "Tamam"; completes when it closes.
QCoro::Task<> showBackupMessage(QWidget* context, QString title, QString text);

} // namespace rudo
