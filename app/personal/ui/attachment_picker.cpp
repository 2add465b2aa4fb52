/*
 * Runs the file dialog, then hands the chosen path to the store; a cancelled dialog and a file the
 * store finds gone both end as an empty result, while exceptions pass through to the awaiting
 * caller.
 */
#include "personal/ui/attachment_picker.h"

#include "personal/attachment_store.h"
#include "widgets/file_dialogs.h"

#include <QFileInfo>

namespace rudo {

QCoro::Task<std::optional<PickedAttachment>> pickAttachmentIntoDb(QStringList extensions)
{
    PickFileRequest request;
    request.allowedExtensions = std::move(extensions);
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    if (!picked)
        co_return std::nullopt;
    const qint64 size = QFileInfo(picked->path).size();
    const std::optional<QString> id = AttachmentStore::putFile(picked->path, picked->name);
    if (!id)
        co_return std::nullopt;
    co_return PickedAttachment{size, *id, picked->name};
}

} // namespace rudo
