#pragma once
// The search of one menu screen: the screen's search field hands every change
// of its text here; 250 ms after the last change a run takes the text as the
// query and computes the results, and listeners hear of it through changed().
// A run whose indexes are still being built says so first (preparing), then
// gives the application's tools, the reimbursed drugs (from three characters,
// where the user may use the drug list) and the smart global search's result.
// The stored documents' texts are read after the first answer has gone out;
// when they hold anything the run repeats by itself with them.
#include "notes/global_search.h"
#include "notes/tool_search_entry.h"

#include <QCoro/QCoroTask>

#include "core/completer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

class MenuSearchController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 250;
    static constexpr int kMinQueryLength = 2;
    static constexpr int kMinDrugQueryLength = 3;
    static constexpr int kMaxDrugs = 8;

    explicit MenuSearchController(QObject* parent = nullptr);
    ~MenuSearchController() override;

    // The field's current text (what the user typed so far).
    const QString& text() const { return m_text; }
    // Called on every change of the field's text: restarts the 250 ms wait.
    void setText(const QString& text);

    // The field's text as of the last run.
    const QString& query() const { return m_query; }
    // Whether the search indexes are being built for the current run.
    bool preparing() const { return m_preparing; }
    const GlobalSearchResult& result() const { return m_result; }
    // The tools found (at most six, only those the user may use).
    const std::vector<ToolSearchEntry>& tools() const { return m_tools; }
    // The first eight drugs found, as the drug search source gave them (this
    // area does not know the drug type), and how many matched in all.
    const std::any& drugs() const { return m_drugs; }
    int drugTotal() const { return m_drugTotal; }

    // Whether the trimmed query has at least two characters.
    bool active() const;
    // The running build of the search indexes, or nothing when there is none to
    // wait for.
    std::optional<Completer<>> prepare();

    // The brand map of the reimbursed-drug list for the search's variants; the
    // menu screen installs it (the drug list builds on this area). Registered
    // with the ServiceRegistry, whose reset removes it; without it no brand
    // variants are searched.
    using BrandMapSource = std::function<const BrandMap&()>;
    static void setBrandMapSource(BrandMapSource source);

    // The reimbursed-drug search, installed by the menu screen like the brand
    // map: given the query, the first kMaxDrugs matches (held in `shown`) and
    // the number of all matches. Asked only for a query of three or more
    // characters and only when the user may use the drug list.
    struct DrugMatches {
        std::any shown;
        int total = 0;
    };
    using DrugSearchSource = std::function<DrugMatches(const QString& query)>;
    static void setDrugSearchSource(DrugSearchSource source);

    // After this no run does anything; the pending run is dropped.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QCoro::Task<> run();
    void compute();
    void loadDocumentTexts();

    QString m_text;
    QString m_query;
    bool m_preparing = false;
    GlobalSearchResult m_result;
    std::vector<ToolSearchEntry> m_tools;
    std::any m_drugs;
    int m_drugTotal = 0;
    // The stored documents' texts once read (after the first answer).
    std::optional<DocumentTexts> m_documentTexts;
    bool m_documentTextsAsked = false;
    QTimer m_debounce;
    bool m_disposed = false;
};

} // namespace rudo
