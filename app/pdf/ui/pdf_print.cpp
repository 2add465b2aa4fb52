/*
 * Prints finished PDF bytes in stages. printPdfBytes() opens the document once to check it and
 * count its pages, shows the print dialog, and then either writes the bytes to a file or passes
 * them to printPdfPages(). That runs paintPages() on a worker thread, which opens the document
 * again for itself and reports each page through a relay object to the progress dialog. Failures
 * leave the worker as text and become PdfExportError on the calling side. When an override is set,
 * it takes the place of all these stages.
 */
#include "pdf/ui/pdf_print.h"

#include "core/service_registry.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_reader.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <optional>

namespace rudo {
namespace {

const QString kUnreadable = QStringLiteral("PDF okunamadı.");

PdfPrintOverride& printOverride()
{
    static PdfPrintOverride hook;
    return hook;
}

// Why a document did not open: the reader module is missing, or the file does
// not read (locked ones included).
QString openFailure(PdfOpenError error)
{
    return error == PdfOpenError::readerMissing ? QStringLiteral("PDF okuyucu bileşeni yüklenemedi.") : kUnreadable;
}

// On a background thread: every page rendered and drawn onto the printer;
// after each page `pageDone` is posted to `relay`'s thread. The failure's
// text, or nothing.
std::optional<QString> paintPages(const QByteArray& bytes, QPrinter* printer, QObject* relay,
                                  const std::function<void(int, int)>& pageDone)
{
    const PdfOpenResult opened = openPdfDocument(bytes);
    if (!opened.document)
        return openFailure(opened.error);
    PdfDocument* doc = opened.document.get();
    // A page image at the printer's full resolution (1200 dpi: 4 MB a page)
    // takes long and gains nothing visible; 300 dpi is print quality.
    const int dpi = std::min(printer->resolution(), kMaxPrintDpi);
    QPainter painter;
    if (!painter.begin(printer))
        return QStringLiteral("Yazıcı açılamadı.");
    const QRect page = painter.viewport();
    const int total = doc->pageCount();
    for (int i = 0; i < total; ++i) {
        const QImage image = doc->renderPage(i, dpi);
        if (image.isNull()) {
            painter.end();
            return QStringLiteral("PDF sayfası çizilemedi.");
        }
        // begin() has already started the first sheet, so a new page is asked for only from the
        // second on; otherwise the print would open with a blank sheet.
        if (i > 0)
            printer->newPage();
        // The image is fitted into the printable area with its proportions kept and placed at the
        // top left. With 20 mm margins on A4, a page of 210 × 297 mm has 170 × 257 mm to fill; the
        // width decides, and it comes out at about 170 × 240 mm.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
        // Queued so that pageDone runs on relay's thread, where widgets may be touched; the lambda
        // holds copies because it runs after this loop has moved on.
        if (pageDone)
            QMetaObject::invokeMethod(
                relay, [pageDone, done = i + 1, total] { pageDone(done, total); }, Qt::QueuedConnection);
    }
    if (!painter.end())
        return QStringLiteral("Yazıcı açılamadı.");
    return std::nullopt;
}

// "Yazdırılıyor": the page being printed; it cannot be closed by the user.
class PrintProgressDialog : public QDialog {
public:
    PrintProgressDialog(QWidget* parent, int pages)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("yazdiriliyor"));
        setWindowTitle(QStringLiteral("Yazdırılıyor"));
        setModal(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 20);
        column->setSpacing(12);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("yazdiriliyor-metni"));
        TextScale::setFont(m_text, 14);
        column->addWidget(m_text);
        m_bar = new QProgressBar(this);
        // Qt shows a range of 0 to 0 as a busy bar, so the maximum is at least 1.
        m_bar->setRange(0, std::max(pages, 1));
        m_bar->setTextVisible(false);
        m_bar->setMinimumWidth(280);
        column->addWidget(m_bar);
        setDone(0, pages);
    }

    // The text names the page in work, one past those done and capped at the last: with 5 pages,
    // done = 2 shows 3 / 5 and done = 5 shows 5 / 5.
    void setDone(int done, int pages)
    {
        m_bar->setValue(done);
        m_text->setText(QStringLiteral("Yazdırılıyor… sayfa %1 / %2").arg(std::min(done + 1, pages)).arg(pages));
    }

    // Escape and a close request end up in reject(), so doing nothing here keeps the dialog open
    // until printPdfBytes() hides it.
    void reject() override {}

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

// The document itself into the file the dialog's PDF printer names: its text
// stays text.
void writePdfFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. QSaveFile writes to a temporary file
    // and replaces the target only on commit(), so an incomplete write leaves an existing file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PdfExportError(
            QStringLiteral("PDF dosyası yazılamadı (%1): %2").arg(QFileInfo(path).fileName(), file.errorString()));
}

} // namespace

void setPdfPrintOverride(PdfPrintOverride print)
{
    printOverride() = std::move(print);
    ServiceRegistry::add(QStringLiteral("PdfPrintOverride"), [] { printOverride() = {}; });
}

QCoro::Task<> printPdfPages(QByteArray bytes, QPrinter* printer, std::function<void(int done, int total)> onPage)
{
    // Receives the page reports on this thread; it outlives the work.
    const auto relay = std::make_unique<QObject>();
    QObject* target = relay.get();
    const std::function<void(int, int)> pageDone = std::move(onPage);
    QFuture<std::optional<QString>> work = QtConcurrent::run(
        [bytes, printer, target, pageDone]() -> std::optional<QString> {
            // Exceptions are turned into a failure text here, so the awaiting side has one kind of
            // result to deal with.
            try {
                return paintPages(bytes, printer, target, pageDone);
            } catch (const std::exception&) {
                return QStringLiteral("PDF sayfası çizilemedi.");
            }
        });
    const std::optional<QString> failure = co_await work;
    if (failure)
        throw PdfExportError(*failure);
}

QCoro::Task<> printPdfBytes(QWidget* context, QByteArray bytes, QString jobName)
{
    if (printOverride()) {
        // Called through a copy, so the running function stays alive even if it replaces the
        // override.
        const PdfPrintOverride print = printOverride();
        print(bytes, jobName);
        co_return;
    }
    int pages = 0;
    {
        // A file that does not open is reported before the user sees a dialog. The document is
        // released at the end of this block; only the page count is carried on.
        const PdfOpenResult opened = openPdfDocument(bytes);
        if (!opened.document)
            throw PdfExportError(openFailure(opened.error));
        pages = opened.document->pageCount();
    }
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
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        writePdfFile(printer->outputFileName(), bytes);
        co_return;
    }

    QPointer<PrintProgressDialog> progress = new PrintProgressDialog(dialogParent(context), pages);
    progress->open();
    const std::function<void(int, int)> onPage = [progress](int done, int total) {
        if (progress)
            progress->setDone(done, total);
    };
    // The exception is held until the progress dialog is hidden and scheduled for deletion, so
    // failure and success clean up alike.
    std::exception_ptr failure;
    try {
        co_await printPdfPages(bytes, printer.get(), onPage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace rudo
