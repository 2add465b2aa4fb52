#pragma once
// Modal dialogs awaited like pushed pages, and the button looks of dialogs.
#include <QCoro/QCoroTask>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace rudo {

// Opens the dialog modal over its parent window without blocking, centred on
// that window (unless the caller, or the dialog as it is shown, placed it), and
// completes with its result code when it closes (QDialog::Rejected when it is
// destroyed first). The caller still owns the dialog.
QCoro::Task<int> showDialog(QDialog* dialog);

// The parent for a dialog opened from a widget: the widget's window.
QWidget* dialogParent(QWidget* context);

// The emphasised action of a dialog (filled, default on Enter).
QPushButton* makeFilledButton(const QString& text, QWidget* parent = nullptr);
// A second action beside the filled one (outlined, of the same size).
QPushButton* makeOutlinedButton(const QString& text, QWidget* parent = nullptr);
// A plain text action.
QPushButton* makeTextButton(const QString& text, QWidget* parent = nullptr);

// Keeps the dialog at least as tall as its word-wrapped texts need at its
// current width (Qt sizes a window by its hint, which wrapped labels get wrong,
// and squeezes the fields below them).
void fitHeightToWidth(QDialog* dialog);

// Keeps the dialog within the height available to it (the given one, or with 0
// the available height of the screen it opens on): once its content needs
// more, all of it but the row of buttons at its foot moves into a scroll area,
// so that every text can be reached and the buttons stay in view. showDialog
// applies it to every dialog it opens; a dialog given a height first keeps it.
// Applies to a dialog laid out in a vertical box layout.
void fitDialogToHeight(QDialog* dialog, int availableHeight = 0);

// A small modal dialog over the context's window: a vertical layout with the
// title in a bold heading (object name "dialogTitle") at its top, kept as tall
// as its texts need. Add the content to its layout, then its dialogButtonRow.
QDialog* makeTitledDialog(QWidget* context, const QString& title);
// A row at the foot of such a dialog, its buttons aligned to the right.
QHBoxLayout* dialogButtonRow(QDialog* dialog);

} // namespace rudo
