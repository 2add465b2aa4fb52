#pragma once
// Printing a finished PDF: the platform's print dialog, then the document's
// pages rendered by Poppler on a background thread, at the printer's
// resolution but never above 300 dpi, while a progress dialog shows the page
// being printed. Printing to a PDF file writes the document itself, its text
// kept.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace rudo {

// The highest resolution a page is rendered at for a printer.
constexpr int kMaxPrintDpi = 300;

// Replaces the print dialog and the printing (tests); a throw counts as a
// failed print. An empty function restores the real printing.
using PdfPrintOverride = std::function<void(const QByteArray& pdf, const QString& jobName)>;
void setPdfPrintOverride(PdfPrintOverride print);

// The print dialog (A4 portrait, 2 cm margins, the job name as the document
// name), then every page; cancelling prints nothing. Throws PdfExportError on
// an unreadable PDF, a printer that cannot be opened, a page that cannot be
// drawn or a PDF file that cannot be written.
QCoro::Task<> printPdfBytes(QWidget* context, QByteArray bytes, QString jobName);

// Every page of the PDF onto the printer, which is set up and not in use;
// each page is rendered at the printer's resolution, at most kMaxPrintDpi, and
// drawn on a background thread. `onPage`, when given, is called on the calling
// thread after each page with the pages done and their number. Throws
// PdfExportError as above.
QCoro::Task<> printPdfPages(QByteArray bytes, QPrinter* printer, std::function<void(int done, int total)> onPage = {});

} // namespace rudo
