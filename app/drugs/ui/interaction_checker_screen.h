#pragma once
// "Etkileşim Denetleyici": two to eight drugs, substances, classes or alcohol
// checked against the interaction notes; hits listed by severity, each opening
// its note. Also the reusable severity badge.
#include "drugs/interaction_checker.h"
#include "drugs/paid_drug.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

// A rounded badge showing one severity in its colour.
class SeverityBadge : public QLabel {
    Q_OBJECT
public:
    explicit SeverityBadge(InteractionSeverity severity, QWidget* parent = nullptr);
    static QString textOf(InteractionSeverity severity);
};

// Opens a note of the reference (the content opener); installed by the
// reference screens, which this area may not depend on. Registered with the
// ServiceRegistry, whose reset empties the slot.
using InteractionNoteOpener = std::function<QCoro::Task<>(QWidget* context, const ContentItem& item)>;
void setInteractionNoteOpener(InteractionNoteOpener opener);

class InteractionCheckerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 8;

    explicit InteractionCheckerScreen(std::optional<PaidDrug> drug = std::nullopt, QWidget* parent = nullptr);

    // The drug's identity, labelled by the first word of its name and its substance.
    static DrugIdentity identityOfDrug(const PaidDrug& drug);

    // False (and nothing changes) when full or when the label is already chosen.
    bool add(const DrugIdentity& identity);
    void removeAt(int index);
    const std::vector<DrugIdentity>& items() const { return m_items; }
    std::vector<InteractionHit> hits() const;

    QLineEdit* queryField() const { return m_query; }
    // The suggestion rows shown now (titles, in order) and a tap on one.
    QStringList suggestionTitles() const;
    void tapSuggestion(int index);
    QPushButton* alcoholChip() const { return m_alcoholChip; }
    // The texts of the result area, top to bottom.
    QStringList resultTexts() const;

    // Opens the rule's note; nothing when it is no longer in the index.
    QCoro::Task<> openRule(InteractionRule rule);

private:
    void refresh();
    void refreshSuggestions();
    void refreshChips();
    void refreshResult();

    std::vector<DrugIdentity> m_items;
    QLineEdit* m_query;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionRows;
    QWidget* m_chips;
    QPushButton* m_alcoholChip;
    QWidget* m_result;
    QVBoxLayout* m_resultRows;
    std::vector<std::function<void()>> m_suggestionActions;
    QStringList m_suggestionTitles;
};

} // namespace rudo
