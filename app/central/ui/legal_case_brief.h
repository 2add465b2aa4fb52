#pragma once
// The short sheet of a court case opened from its list tile: the case's title
// and the button that opens the whole record.
#include "central/legal_case.h"

#include <functional>

class QDialog;
class QWidget;

namespace rudo {

// Shows the sheet over the context's window and returns at once; the button
// "Kaydın tamamını aç" closes it and then runs open. Yields the sheet (it
// deletes itself when closed).
QDialog* showLegalCaseBriefSheet(QWidget* context, const LegalCase& legalCase, std::function<void()> open);

} // namespace rudo
