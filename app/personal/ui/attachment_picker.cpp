#include "personal/ui/attachment_picker.h"

#include "personal/attachment_store.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_storage.h"

namespace rudo {

QCoro::Task<std::optional<PickedAttachment>> pickAttachmentIntoDb()
{
    PickFileRequest request;
    request.allowedExtensions = kAttachmentExtensions;
    const auto picked = co_await pickSingleFile(request);
    if (!picked)
        co_return std::nullopt;
    const QByteArray bytes = picked->readAll();
    const QString id = AttachmentStore::put(bytes, picked->name);
    co_return PickedAttachment{bytes.size(), id, picked->name};
}

} // namespace rudo
