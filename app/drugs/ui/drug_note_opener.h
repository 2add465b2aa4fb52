#pragma once
// Opens a note of the reference from the drug screens with words to mark in
// it (the content opener), installed by the reference screens, which build on
// this area.
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

class QWidget;

namespace rudo {

using DrugNoteOpener = std::function<QCoro::Task<>(QWidget* context, ContentItem item, QStringList highlight)>;

// Registered with the ServiceRegistry, whose reset empties the slot.
void setDrugNoteOpener(DrugNoteOpener opener);

// Opens the item through the installed opener and completes when that does;
// nothing without one.
QCoro::Task<> openDrugNote(QWidget* context, ContentItem item, QStringList highlight);

} // namespace rudo
