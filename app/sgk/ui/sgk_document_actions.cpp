/*
 * Connects the file dialog, the attachment store and the invoice repository. Attaching runs in a
 * fixed order: pick, check the type, store the file, then save the invoice with the new id,
 * because the invoice can only name a file that already has one. Opening goes the other way, from
 * the stored id to a file on disk to the desktop.
 */
#include "sgk/ui/sgk_document_actions.h"

#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/document_launcher.h"
#include "core/mask_home_dir.h"
#include "personal/attachment_store.h"
#include "sgk/sgk_repository.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_storage.h"
#include "widgets/snack_bar.h"

#include <QFileInfo>
#include <QPointer>

namespace rudo {

namespace {

// Does nothing when the context has no snack bar host.
void notice(QWidget* context, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(text);
}

} // namespace

QCoro::Task<std::optional<SgkAttachResult>> attachSgkDocument(QWidget* context, SgkInvoice invoice)
{
    QPointer<QWidget> guard(context);
    PickFileRequest request;
    request.allowedExtensions = kAttachmentExtensions;
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    // The context may be destroyed while the dialog is open. This is the only co_await, so one
    // check covers the rest.
    if (!guard || !picked)
        co_return std::nullopt;
    // Checks the picked name itself, not only the dialog's filter. Only the last suffix counts, in
    // lower case: "Rapor.PDF" is tested as "pdf".
    if (!kAttachmentExtensions.contains(QFileInfo(picked->name).suffix().toLower())) {
        notice(context, QStringLiteral("Bu dosya türü eklenemez."));
        co_return std::nullopt;
    }
    std::optional<QString> id;
    try {
        id = AttachmentStore::putFile(picked->path, picked->name);
    } catch (const ArgumentError& e) {
        notice(context, e.message());
        co_return std::nullopt;
    } catch (...) {
        notice(context, QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception())));
        co_return std::nullopt;
    }
    if (!id)
        co_return std::nullopt;
    invoice.attachmentFileId = *id;
    invoice.attachmentName = picked->name;
    SgkInvoice saved;
    try {
        saved = SgkRepository().saveInvoice(invoice);
    } catch (...) {
        // The file went into the store before the save failed, so it is removed again; otherwise
        // it would stay there with no invoice naming it.
        AttachmentStore::deleteQuietly(*id);
        notice(context, QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception())));
        co_return std::nullopt;
    }
    co_return SgkAttachResult{saved, picked->name};
}

void openSgkDocument(QWidget* context, const SgkInvoice& invoice)
{
    if (!invoice.attachmentFileId || invoice.attachmentFileId->isEmpty())
        return;
    try {
        const QString path = AttachmentStore::materialize(*invoice.attachmentFileId, invoice.attachmentName);
        if (const std::optional<QString> refused = DocumentLauncher::open(path))
            notice(context, *refused);
    } catch (const StateError&) {
        notice(context, QStringLiteral("Belge veritabanında bulunamadı."));
    } catch (...) {
        notice(context, QStringLiteral("Açılamadı: ") + maskHomeDir(exceptionText(std::current_exception())));
    }
}

} // namespace rudo
