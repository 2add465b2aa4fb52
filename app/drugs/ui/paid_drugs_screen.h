#pragma once
// The reimbursed-drug list ("İlaç Veritabanı"): a search field over the list
// with a filter bar, ranked result rows that open the drug card, a scan button
// for the barcode page and, before anything is typed or filtered, the list's
// introduction (size, categories, SGK coverage, sources).
#include "drugs/paid_drug.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class PaidDrugIndex;

class PaidDrugsScreen : public QWidget {
    Q_OBJECT
public:
    // At most this many result rows are shown.
    static constexpr int kMaxRows = 300;
    // The pause after the last keystroke before the results follow the field.
    static constexpr int kDebounceMs = 250;

    // The title "İlaç Veritabanı" when none is given.
    explicit PaidDrugsScreen(std::optional<QString> title = std::nullopt,
                             std::optional<QString> description = std::nullopt, PaidDrugFilter filter = {},
                             QString initialQuery = {}, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const std::optional<QString>& description() const { return m_description; }
    const PaidDrugFilter& filter() const { return m_filter; }
    const QString& initialQuery() const { return m_initialQuery; }
    const QString& committedQuery() const { return m_committed; }

    // Replaces the filter and redraws.
    void setFilter(const PaidDrugFilter& filter);
    // Whether the page shows results (a query or a filter condition is set).
    bool hasCriterion() const;
    QLineEdit* searchField() const { return m_field; }
    // The drugs of the current results (all of them, also past the shown 300).
    const std::vector<const PaidDrug*>& results() const { return m_results; }
    // The number of rows the result list holds (at most 300) and how many of
    // them are built so far.
    int rowCount() const;
    int builtRowCount() const { return m_builtRows; }
    // Builds the rows up to the end, as scrolling to the end does.
    void buildAllRows();
    // Whether the list is still being read (the page shows that it is loading).
    bool isLoading() const { return m_loading != nullptr; }
    // Builds the page once the list that was read in the background is there.
    void finishLoading();

private:
    void buildContent();
    void buildFilterBar(QVBoxLayout* column);
    QWidget* menuChip(const QString& name, const QString& label, bool set, QMenu* menu,
                      const std::function<void(PaidDrugFilter&)>& reset);
    void refreshFilterBar();
    void addReimbursementChips(QHBoxLayout* row,
                               const std::function<void(std::function<void(PaidDrugFilter&)>)>& change);
    void styleFilterChips();
    void onTextChanged();
    void commitQuery();
    void redraw();
    QWidget* buildIntroduction();
    QWidget* buildResults();
    void buildMoreRows();
    void openScanner();

    QString m_title;
    std::optional<QString> m_description;
    PaidDrugFilter m_filter;
    QString m_initialQuery;
    QString m_committed;
    QStringList m_categories; // those worth a choice: see categoryChoices()
    QStringList m_prescriptionTypes;
    bool m_reimbursement = false; // the list holds EK-4/A data
    std::shared_ptr<const PaidDrugIndex> m_index;
    std::vector<const PaidDrug*> m_results;

    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    QToolButton* m_scan = nullptr;
    QTimer* m_debounce = nullptr;
    QWidget* m_filterHost = nullptr;
    QLabel* m_loading = nullptr; // while the list is read
    QWidget* m_body = nullptr;   // introduction or results, replaced at each redraw
    QVBoxLayout* m_bodyLayout = nullptr;
    QScrollArea* m_rowsArea = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    int m_builtRows = 0;
};

} // namespace rudo
