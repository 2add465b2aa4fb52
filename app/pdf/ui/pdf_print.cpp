#include "pdf/ui/pdf_print.h"

#include "core/service_registry.h"
#include "pdf/pdf_export.h"
#include "widgets/dialogs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <poppler-qt6.h>

#include <memory>

namespace rudo {
namespace {

PdfPrintOverride& printOverride()
{
    static PdfPrintOverride hook;
    return hook;
}

} // namespace

void setPdfPrintOverride(PdfPrintOverride print)
{
    printOverride() = std::move(print);
    ServiceRegistry::add(QStringLiteral("PdfPrintOverride"), [] { printOverride() = {}; });
}

QCoro::Task<> printPdfBytes(QWidget* context, QByteArray bytes, QString jobName)
{
    if (printOverride()) {
        const PdfPrintOverride print = printOverride();
        print(bytes, jobName);
        co_return;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    if (!doc || doc->isLocked())
        throw PdfExportError(QStringLiteral("PDF okunamadı."));
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                       QPageLayout::Millimeter));
    printer->setDocName(jobName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), dialogParent(context));
    const int result = co_await showDialog(dialog.data());
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PdfExportError(QStringLiteral("Yazıcı açılamadı."));
    const int dpi = printer->resolution();
    const QRect page = painter.viewport();
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> p = doc->page(i);
        const QImage image = p ? p->renderToImage(dpi, dpi) : QImage();
        if (image.isNull()) {
            painter.end();
            throw PdfExportError(QStringLiteral("PDF sayfası çizilemedi."));
        }
        if (i > 0)
            printer->newPage();
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
    }
    painter.end();
}

} // namespace rudo
