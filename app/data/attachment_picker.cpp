/*
 * Lets the user pick one file of the allowed extensions and puts its bytes into the attachment
 * store, suspended while the pick is pending.
 */
#include "data/attachment_picker.h"

#include "data/kisisel/attachment_store.h"
#include "platform/file_dialogs.h"
#include "utils/platform/file_storage.h"

namespace rudo {

QCoro::Task<std::optional<PickedAttachment>> pickAttachmentIntoDb()
{
    PickFileRequest request;
    request.allowedExtensions = kAttachmentExtensions;
    const auto picked = co_await pickSingleFile(request);
    // Without a pick the coroutine ends here, before anything is stored.
    if (!picked)
        co_return std::nullopt;
    const QByteArray bytes = picked->readAll();
    const QString id = AttachmentStore::put(bytes, picked->name);
    co_return PickedAttachment{bytes.size(), id, picked->name};
}

} // namespace rudo
