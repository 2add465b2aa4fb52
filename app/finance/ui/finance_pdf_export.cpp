/*
 * Builds a PDF, has the user save it and reports the outcome in the snack bar, with building and
 * saving under one try block so that either failure is shown.
 */
#include "finance/ui/finance_pdf_export.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace rudo {

QCoro::Task<> exportFinancePdf(QWidget* from, std::function<QByteArray()> build, QString suggestedName)
{
    // Looked up before the wait and held as a guarded pointer: from may be gone once the dialog
    // closes, and is not used again.
    const QPointer<SnackBarHost> host = SnackBarHost::of(from);
    try {
        SaveFileRequest request;
        request.bytes = build();
        request.suggestedName = suggestedName;
        request.mimeType = QStringLiteral("application/pdf");
        const std::optional<QString> saved = co_await saveFileWithDialog(std::move(request));
        if (saved && host)
            host->showMessage(QStringLiteral("Kaydedildi: ") + *saved);
    } catch (...) {
        if (host)
            host->showMessage(QStringLiteral("Dışa aktarılamadı: ")
                              + maskHomeDir(exceptionText(std::current_exception())));
    }
}

} // namespace rudo
