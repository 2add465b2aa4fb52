#pragma once
// The list set-up the office registers with an attachment share (scale
// calibrations, fire extinguishers, official documents): records read through
// Repository::all from `box`, add, edit and a tap open Form (the record or none), and a
// delete removes the record (the repository releases its attachment).
#include "personal/ui/entity_list_scaffold.h"

#include <functional>
#include <optional>

namespace rudo {

// Pushes the page on the AppShell of context and waits until it closes; the
// page is deleted when there is no shell.
QCoro::Task<> pushOfficeForm(QWidget* context, QWidget* page);
template <typename Record, typename Repository, typename Form>
EntityListSpec<Record>
officeRegisterListSpec(QWidget* screen, const QString& box, std::function<RecordRow(const Record&)> row,
                       std::function<QString(const Record&)> searchText, std::function<QString(const Record&)> label)
{
    EntityListSpec<Record> spec;
    spec.boxes = {box};
    spec.load = [] { return Repository().all(); };
    spec.row = std::move(row);
    spec.searchText = std::move(searchText);
    spec.label = std::move(label);
    spec.onAdd = [screen] { return pushOfficeForm(screen, new Form(std::nullopt)); };
    spec.onEdit = [screen](Record record) { return pushOfficeForm(screen, new Form(std::move(record))); };
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const Record& record) { Repository().remove(record.id); };
    return spec;
}

} // namespace rudo
