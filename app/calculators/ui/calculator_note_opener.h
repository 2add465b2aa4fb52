#pragma once
// Opens a note of the reference from a calculator (the dose-adjustment
// assistant's hit cards) without depending on the reference screens, which
// open calculators themselves: the menu screens install the content opener.
#include "reference/content_item.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace rudo {

using CalculatorNoteOpener = std::function<QCoro::Task<>(QWidget* context, const ContentItem& item)>;

// Registered with the ServiceRegistry, whose reset empties the slot.
void setCalculatorNoteOpener(CalculatorNoteOpener opener);
bool hasCalculatorNoteOpener();

// Opens the item through the installed opener and completes when that does;
// nothing without one.
QCoro::Task<> openCalculatorNote(QWidget* context, ContentItem item);

} // namespace rudo
