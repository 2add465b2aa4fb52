#pragma once
// The last card of the drug card: the notes about the drug from other parts of
// the reference, by section, a search of all related notes and the start of a
// prescription check with the drug. The work starts after the card is drawn.
#include "drugs/drug_context.h"
#include "drugs/paid_drug.h"

#include <QCoro/QCoroTask>
#include <QFrame>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace rudo {

class DrugRelatedPanel : public QFrame {
    Q_OBJECT
public:
    // Builds the drug's context; the default searches the reference.
    using ContextBuilder = std::function<DrugContext(const PaidDrug&)>;

    static constexpr auto kErrorText = u"İlgili bilgiler şu an yüklenemedi.";
    static constexpr auto kEmptyText = u"Bu ilaç/etken madde için başka bölümlerde ilgili not bulunamadı.";

    explicit DrugRelatedPanel(PaidDrug drug, QWidget* parent = nullptr, ContextBuilder build = {});

    bool isLoading() const { return m_loading; }
    bool failed() const { return m_failed; }
    const std::optional<DrugContext>& context() const { return m_context; }

    // The screens the buttons and the entries open.
    QCoro::Task<> openRelatedNotes();
    QCoro::Task<> openPrescriptionCheck();
    QCoro::Task<> openHit(ContentItem item);

private:
    QCoro::Task<> load();
    void showState(bool loading);
    void showResult();

    PaidDrug m_drug;
    ContextBuilder m_build;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    std::optional<DrugContext> m_context;
    bool m_loading = true;
    bool m_failed = false;
};

} // namespace rudo
