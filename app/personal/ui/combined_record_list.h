#pragma once
// What the two combined record lists (appointments, special days) share: the
// kind chips of their headers, the wrapping subtitle line of their rows, and
// the add and edit flows that push one of their two kinds' forms.
#include "personal/ui/record_choices.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QToolButton;
class QWidget;

namespace rudo {

class EntityListScaffold;
struct RecordRowLine;

// " · " between the parts of a row's line.
inline const QString kRecordLineSeparator = QStringLiteral(" · ");

// A subtitle line that wraps in a narrow window rather than losing its end.
RecordRowLine wrappedRowLine(const QString& text);

// The chips of a combined list's header, laid out in `row` (a flow layout, 8
// apart): "Tümü" ("tur-hepsi", selected at first), then one chip per kind
// (its label, key "tur-" + its name). A click calls onChoose with -1 for
// "Tümü", else the kind's index.
class RecordKindChips {
public:
    RecordKindChips(QWidget* row, const std::vector<std::pair<QString, QString>>& kinds,
                    const std::function<void(int)>& onChoose);
    // Marks the chip of the index (-1: "Tümü") as the selected one.
    void select(int index);

private:
    std::vector<QToolButton*> m_chips; // "Tümü" first
};

// Pushes the form on the list's shell (the form is deleted when there is
// none) and reloads the list once the form closes saved. Nothing without a form.
QCoro::Task<> openCombinedForm(EntityListScaffold* list, QWidget* form);

// The add flow of a combined list: the new form of the selected kind (its
// index into `kinds`); with "Tümü" selected (no kind) first the choice "Ne
// eklemek istiyorsunuz?" between the kinds, whose dismissal adds nothing. Then
// as openCombinedForm.
QCoro::Task<> addCombinedRecord(EntityListScaffold* list, std::optional<int> kind, std::vector<ChoiceEntry> kinds,
                                std::function<QWidget*(int kind)> newForm);

} // namespace rudo
