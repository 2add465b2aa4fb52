#pragma once
// The list set-up the office registers with an attachment share (scale
// calibrations, fire extinguishers, official documents): records read through
// Repository::all, add, edit and a tap open Form (the record or none), and a
// delete removes the record and then its attachment from the attachment box.
#include "personal/attachment_store.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace rudo {

// Pushes the page on the AppShell of context and waits until it closes; the
// page is deleted when there is no shell.
QCoro::Task<> pushOfficeForm(QWidget* context, QWidget* page);
// The attachment's file id as a list (empty without one).
QStringList attachmentFileIds(const RecordAttachment& attachment);
// What a register form does once its record is stored: drops the attachment
// the record held before and holds no more, then hides or shows the record's
// reminder on the dashboard.
void afterOfficeRecordSaved(const QString& boxName, const QString& recordId, const RecordAttachment& before,
                            const RecordAttachment& now, const QString& reminderId, bool showOnDashboard);

template <typename Record, typename Repository, typename Form>
EntityListSpec<Record> officeRegisterListSpec(QWidget* screen, const QString& boxName,
                                              std::function<RecordRow(const Record&)> row,
                                              std::function<QString(const Record&)> searchText,
                                              std::function<QString(const Record&)> label)
{
    EntityListSpec<Record> spec;
    spec.load = [] { return Repository().all(); };
    spec.row = std::move(row);
    spec.searchText = std::move(searchText);
    spec.label = std::move(label);
    spec.onAdd = [screen] { return pushOfficeForm(screen, new Form(std::nullopt)); };
    spec.onEdit = [screen](Record record) { return pushOfficeForm(screen, new Form(std::move(record))); };
    spec.onTap = spec.onEdit;
    spec.onDelete = [boxName](const Record& record) {
        Repository().remove(record.id);
        // The removed record's attachment would otherwise stay in the box and every backup.
        dropUnusedAttachments(boxName, record.id, attachmentFileIds(record.attachment));
    };
    return spec;
}

} // namespace rudo
