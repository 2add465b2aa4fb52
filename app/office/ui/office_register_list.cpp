#include "office/ui/office_register_list.h"

#include "personal/dashboard_visibility_repository.h"
#include "widgets/app_shell.h"

namespace rudo {

QCoro::Task<> pushOfficeForm(QWidget* context, QWidget* page)
{
    AppShell* shell = AppShell::of(context);
    if (!shell) {
        delete page;
        co_return;
    }
    co_await shell->push(page);
}

QStringList attachmentFileIds(const RecordAttachment& attachment)
{
    return attachment.fileId ? QStringList{*attachment.fileId} : QStringList{};
}

void afterOfficeRecordSaved(const QString& boxName, const QString& recordId, const RecordAttachment& before,
                            const RecordAttachment& now, const QString& reminderId, bool showOnDashboard)
{
    dropUnusedAttachments(boxName, recordId, attachmentFileIds(before), attachmentFileIds(now));
    applyDashboardVisibility({reminderId}, showOnDashboard);
}

} // namespace rudo
