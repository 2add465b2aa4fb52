/*
 * Runs the two ways a finished note PDF leaves the app, printing and saving, together with the
 * dialogs around them. Both flows await the caller's maker for the bytes, check that the context
 * widget still exists, and then go on to the print or save dialog. Exceptions end inside the flows
 * and come back as text with the home directory masked, so callers get a value to show instead of
 * a throw. Printing itself, and its replacement for tests, is passed on to the shared PDF printing
 * code.
 */
#include "notes/ui/note_pdf_print.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "core/turkish_text.h"
#include "pdf/pdf_export.h"
#include "pdf/ui/pdf_print.h"
#include "reference/document_store.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

// "PDF hazırlanıyor...": cannot be closed by the user.
class BusyDialog : public QDialog {
public:
    // CustomizeWindowHint with just the title hint leaves out the window's close button.
    explicit BusyDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("pdf-hazirlaniyor"));
        setModal(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(16);
        auto* bar = new QProgressBar(this);
        // An equal minimum and maximum of 0 puts the bar in its indeterminate state, as there is
        // no progress figure to show.
        bar->setRange(0, 0);
        bar->setFixedWidth(80);
        bar->setTextVisible(false);
        row->addWidget(bar);
        auto* text = new QLabel(QStringLiteral("PDF hazırlanıyor..."), this);
        TextScale::setFont(text, 14);
        row->addWidget(text);
    }
    // Escape and window close requests both end up in reject(), so an empty body keeps the dialog
    // open. Code that is done with it has to call hide().
    void reject() override {}
};

// The shared PDF printing (its override serves the note tests too).
QCoro::Task<> printNotePdf(QWidget* context, QByteArray bytes, QString jobName)
{
    co_await printPdfBytes(context, std::move(bytes), std::move(jobName));
}

// "PDF oluşturulamadı" with the (masked) error, selectable, and "Kapat".
QCoro::Task<> showNotePdfError(QWidget* context, QString message)
{
    QPointer<QDialog> dialog = new QDialog(dialogParent(context));
    dialog->setObjectName(QStringLiteral("pdf-hata"));
    dialog->setWindowTitle(QStringLiteral("PDF oluşturulamadı"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(QStringLiteral("PDF oluşturulamadı"), dialog);
    TextScale::setFont(title, 18, QFont::Bold);
    column->addWidget(title);
    auto* text = new QLabel(message, dialog);
    text->setObjectName(QStringLiteral("pdf-hata-metni"));
    // Error text may contain characters that look like mark-up; plain text shows them as they are.
    // The message is displayed unchanged, so masking must already have been done by the caller.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TextScale::setFont(text, 14);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeTextButton(QStringLiteral("Kapat"), dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(close);
    column->addLayout(buttons);
    co_await showDialog(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

QDialog* openPdfBusyDialog(QWidget* context)
{
    auto* dialog = new BusyDialog(dialogParent(context));
    // open() returns at once, unlike exec(), so the calling coroutine can go on to make the PDF
    // while the dialog blocks input.
    dialog->open();
    return dialog;
}

// The override lives in the shared PDF printing code, so setting it here replaces printing for
// other users of that code too.
void setNotePrintOverride(NotePrintOverride print) { setPdfPrintOverride(std::move(print)); }

// makePdf is taken by value and so lives in this coroutine's frame; if it wraps a coroutine
// lambda, the captures stay alive while its task is awaited. Both widgets are held through
// QPointer because either may be destroyed during a wait.
QCoro::Task<QString> printNotePdfFlow(QWidget* context, NotePdfMaker makePdf, QString jobName)
{
    QPointer<QWidget> self(context);
    QPointer<QDialog> busy = openPdfBusyDialog(context);
    QString error;
    try {
        QByteArray bytes = co_await makePdf();
        // The busy dialog is modal, so it has to be gone before the print dialog opens.
        if (busy) {
            busy->hide();
            busy->deleteLater();
        }
        if (!self)
            co_return QString();
        co_await printNotePdf(self, bytes, jobName);
    } catch (...) {
        error = maskHomeDir(exceptionText(std::current_exception()));
    }
    // Reached with the busy dialog still open when makePdf() threw. After a normal run it is
    // already hidden, or deleted and the pointer null; a second hide() and deleteLater() change
    // nothing.
    if (busy) {
        busy->hide();
        busy->deleteLater();
    }
    // An error is dropped when the context no longer exists, as there is no screen left to show it
    // on.
    co_return self ? error : QString();
}

// Leaves both fields of the outcome empty when the context went away after the PDF was made. A
// failure in making or saving fills error and leaves savedPath unset, so callers can tell it from
// a cancelled dialog.
QCoro::Task<NotePdfShareOutcome> shareNotePdfFlow(QWidget* context, NotePdfMaker makePdf, QString title)
{
    QPointer<QWidget> self(context);
    NotePdfShareOutcome outcome;
    try {
        SaveFileRequest request;
        request.bytes = co_await makePdf();
        if (!self)
            co_return outcome;
        request.suggestedName = safeFileName(title) + QStringLiteral(".pdf");
        request.mimeType = QStringLiteral("application/pdf");
        request.dialogTitle = QStringLiteral("PDF paylaş");
        outcome.savedPath = co_await saveFileWithDialog(std::move(request));
    } catch (...) {
        outcome.error = maskHomeDir(exceptionText(std::current_exception()));
    }
    co_return outcome;
}

} // namespace rudo
