#pragma once
// "İlaç Ayrıntısı": the card of one reimbursed drug. One scrolling column built
// from the drug and the lists already in memory; it holds no state, writes
// nothing and rebuilds when the theme or the text scale changes.
#include "drugs/interaction_checker.h"
#include "drugs/paid_drug.h"
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace rudo {

// The stored note explaining an SGK active-substance code: the first content
// item (code-list entries left out, in id order) whose title begins with the
// code and " - "; nothing when none does.
std::optional<ContentItem> findSgkEk1Note(const QString& code);

class PaidDrugDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaidDrugDetailScreen(PaidDrug drug, QWidget* parent = nullptr);

    const PaidDrug& drug() const { return m_drug; }

private:
    void rebuild();
    void copyValue(const QString& label, const QString& value);
    void openSgkNote(const QString& code);
    QCoro::Task<> openNote(ContentItem item, QStringList highlight);
    QCoro::Task<> openRule(InteractionRule rule);
    QCoro::Task<> pushPage(QWidget* page);

    PaidDrug m_drug;
    QWidget* m_body = nullptr;
};

} // namespace rudo
