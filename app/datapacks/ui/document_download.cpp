/*
 * Gets a document onto the device before it is opened. ensureDocumentForOpen asks the data-pack
 * service whether a download is needed and, if so, shows a modal dialog whose bar follows the
 * fractions the service reports. The dialog is closed through finish() on success and on failure
 * alike, and only then is a failure message shown. Widgets are held by QPointer because they can
 * be destroyed while the coroutine is suspended.
 */
#include "datapacks/ui/document_download.h"

#include "datapacks/data_pack_service.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace rudo {

namespace {
constexpr int kDownloadBarSteps = 1000;
}

DocumentDownloadDialog::DocumentDownloadDialog(QWidget* parent) : QDialog(parent), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("document-download-dialog"));
    setWindowTitle(QStringLiteral("Belge indiriliyor"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* title = textLabel(QStringLiteral("Belge indiriliyor"), 18, this);
    title->setObjectName(QStringLiteral("title"));
    TextScale::setFont(title, 18, QFont::DemiBold);
    layout->addWidget(title);

    auto* text = textLabel(QStringLiteral("Bu belge ilk kez açılıyor; indirildikten sonra cihazınızda kalır."), 14,
                           this);
    text->setObjectName(QStringLiteral("text"));
    text->setWordWrap(true);
    TextScale::setFont(text, 14);
    layout->addWidget(text);

    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0);
    layout->addWidget(m_bar);
    // As wide as a phrase or two, never wider than the window it covers.
    const int available = parent ? parent->width() - 32 : 440;
    setFixedWidth(std::clamp(available, 260, 440));
    // The wrapped text's height depends on its width, so the width is fixed before the layout is
    // asked for the height.
    setMinimumHeight(layout->totalHeightForWidth(width()));
}

void DocumentDownloadDialog::setFraction(std::optional<double> fraction)
{
    if (!fraction) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, kDownloadBarSteps);
    // Clamped before scaling, so 0.25 gives 250 and 1.2 stops at 1000, the end of the range.
    m_bar->setValue(int(std::clamp(*fraction, 0.0, 1.0) * kDownloadBarSteps));
}

void DocumentDownloadDialog::finish()
{
    // Set before done(), so that reject() and closeEvent() no longer refuse a close.
    m_finishing = true;
    done(QDialog::Accepted);
}

void DocumentDownloadDialog::reject()
{
    // Escape and the back action leave the download running and the dialog open.
    if (m_finishing)
        QDialog::reject();
}

void DocumentDownloadDialog::closeEvent(QCloseEvent* event)
{
    if (m_finishing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

QCoro::Task<bool> ensureDocumentForOpen(QWidget* context, QString documentId)
{
    QPointer<QWidget> guard(context);
    DataPackService& service = DataPackService::instance();
    const bool needsDownload = co_await service.documentNeedsDownload(documentId);
    if (!needsDownload)
        co_return true;
    // The context may have been deleted or hidden during the wait; then no dialog appears and the
    // answer is false.
    if (!guard || !guard->isVisible())
        co_return false;

    // Looked up before the download, as the context may be gone when a failure has to be shown.
    QPointer<SnackBarHost> snackBars = SnackBarHost::of(guard);
    QPointer<DocumentDownloadDialog> dialog = new DocumentDownloadDialog(dialogParent(guard));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    const auto closeDialog = [&dialog] {
        if (dialog) {
            dialog->finish();
            dialog->deleteLater();
        }
    };
    const std::function<void(std::optional<double>)> onProgress = [dialog](std::optional<double> fraction) {
        if (dialog)
            dialog->setFraction(fraction);
    };

    std::optional<QString> failure;
    try {
        co_await service.ensureDocument(documentId, onProgress);
    } catch (const DocumentDownloadException& e) {
        failure = e.message();
    } catch (...) {
        // Without this, the error would leave behind a modal dialog that the user cannot dismiss.
        closeDialog();
        throw;
    }
    closeDialog();
    if (!failure)
        co_return true;
    if (snackBars)
        snackBars->showMessage(*failure);
    co_return false;
}

} // namespace rudo
