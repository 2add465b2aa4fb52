#pragma once
// "Reçete Kontrol Asistanı": the drugs of one prescription entered by name,
// substance or barcode, its colour and the food and alcohol answers; shows the
// summary, the interactions between the drugs, the mechanism warnings, one
// checklist per drug and six points to verify by hand. Nothing is stored.
#include "drugs/drug_context.h"
#include "drugs/paid_drug.h"
#include "drugs/prescription_check.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace rudo {

class PrescriptionCheckScreen : public QWidget {
    Q_OBJECT
public:
    // Builds a drug's context; the default searches the reference.
    using ContextBuilder = std::function<DrugContext(const PaidDrug&)>;

    static constexpr int kMaxResults = 8;
    static constexpr int kChipLength = 28;
    static constexpr int kTriggerLength = 34;

    // The six hand checks (id, text), in order.
    static const std::vector<std::pair<QString, QString>>& handChecks();
    // The first length characters and "…" when the text is longer.
    static QString cut(const QString& text, int length);
    // This page's own severity colours.
    static QColor severityColour(InteractionSeverity severity);
    static QColor stateColour(CheckState state);

    explicit PrescriptionCheckScreen(std::optional<PaidDrug> drug = std::nullopt, QWidget* parent = nullptr,
                                     ContextBuilder build = {});

    QLineEdit* searchField() const { return m_search; }
    const std::vector<PaidDrug>& drugs() const { return m_drugs; }
    const std::vector<PaidDrug>& results() const { return m_results; }
    const QString& colour() const { return m_colour; }
    bool alcohol() const { return m_alcohol; }
    const QSet<QString>& foods() const { return m_foods; }
    const QSet<QString>& ticked() const { return m_ticked; }
    // A manual item's tick box key ("rx-manual-" + barcode + "-" + item id).
    static QString manualKey(const QString& barcode, const QString& itemId);
    // What the installed data can answer (reimbursement data, interaction rules).
    static ChecklistData checklistData();
    std::vector<CheckItem> checklist(const QString& barcode) const;
    QString summaryText() const;
    // The title of the food and alcohol group.
    QString dietTitle() const;

    // The search of the field's text: a barcode from 8 characters, else the drug index.
    void search(const QString& text);
    // Adds the drug after the search indexes are ready; a drug already on the
    // prescription only clears the field and the results.
    QCoro::Task<> add(PaidDrug drug);
    void remove(const QString& barcode);
    void setColour(const QString& colour);
    void setAlcohol(bool on);
    void setFood(const QString& trigger, bool on);
    void setHandCheck(const QString& id, bool on);
    // Ticks a drug's manual item (a point the data cannot answer) as checked by hand.
    void setManualCheck(const QString& barcode, const QString& itemId, bool on);

private:
    void rebuild();
    void rebuildResults();
    QWidget* itemCard(const CheckItem& item, const QString& barcode, const QString& keyPrefix,
                      const QStringList& highlight, QWidget* parent);
    std::vector<DrugIdentity> identities() const;

    ContextBuilder m_build;
    QLineEdit* m_search;
    QWidget* m_resultsBox;
    QVBoxLayout* m_resultRows;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column;
    std::vector<PaidDrug> m_drugs;
    std::map<QString, DrugContext> m_contexts;
    QString m_colour = QStringLiteral("Normal");
    QSet<QString> m_ticked;
    QSet<QString> m_manualTicked; // manualKey()s
    std::vector<PaidDrug> m_results;
    QString m_searched; // the trimmed text last searched, empty when too short to search
    QSet<QString> m_foods;
    bool m_alcohol = false;
    bool m_dietOpen = false;
    QHash<QString, bool> m_drugOpen; // a drug card's open state, from its first showing
};

} // namespace rudo
