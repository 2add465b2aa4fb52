#pragma once
// Printing a finished PDF: the platform's print dialog, then the document's
// pages rendered by Poppler at the printer's resolution.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace rudo {

// Replaces the print dialog and the printing (tests); a throw counts as a
// failed print. An empty function restores the real printing.
using PdfPrintOverride = std::function<void(const QByteArray& pdf, const QString& jobName)>;
void setPdfPrintOverride(PdfPrintOverride print);

// The print dialog (A4 portrait, 2 cm margins, the job name as the document
// name), then every page; cancelling prints nothing. Throws PdfExportError on
// an unreadable PDF, a printer that cannot be opened or a page that cannot be
// drawn.
QCoro::Task<> printPdfBytes(QWidget* context, QByteArray bytes, QString jobName);

} // namespace rudo
