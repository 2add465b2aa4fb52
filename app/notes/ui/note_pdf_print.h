#pragma once
// Printing and the PDF dialogs shared by the note viewers: the note's PDF is
// rendered page by page for the platform's print dialog.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace rudo {

// Replaces the platform's print dialog and printing of a note's PDF (tests);
// a throw counts as a failed print. Reset between tests.
using NotePrintOverride = std::function<void(const QByteArray& pdf, const QString& jobName)>;
void setNotePrintOverride(NotePrintOverride print);

// The print dialog, then the PDF's pages at the printer's resolution (A4,
// 2 cm margins); throws on an unreadable PDF or a failed page.
QCoro::Task<> printNotePdf(QWidget* context, QByteArray bytes, QString jobName);
// "PDF oluşturulamadı" with the (already masked) error and "Kapat".
QCoro::Task<> showNotePdfError(QWidget* context, QString message);
// "PDF hazırlanıyor...", open and modal; the caller hides and deletes it.
QDialog* openPdfBusyDialog(QWidget* context);

// Makes a note's PDF; called once, while its screen exists.
using NotePdfMaker = std::function<QCoro::Task<QByteArray>()>;
// "PDF olarak yazdır": the busy dialog while the PDF is made, then the print
// dialog. Answers the masked error text, or nothing when it printed, was
// cancelled or the context went away.
QCoro::Task<QString> printNotePdfFlow(QWidget* context, NotePdfMaker makePdf, QString jobName);
struct NotePdfShareOutcome {
    std::optional<QString> savedPath; // where it was saved; none when cancelled
    QString error;                    // masked; empty without a failure
};
// "PDF paylaş": the PDF through the save dialog as safeFileName(title) + ".pdf".
QCoro::Task<NotePdfShareOutcome> shareNotePdfFlow(QWidget* context, NotePdfMaker makePdf, QString title);

} // namespace rudo
