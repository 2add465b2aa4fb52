#pragma once
// The page of one analysis topic: its tabs (a strip when there are several),
// one search over every tab, and per tab the note, the sort chips, the row
// count and the ranked rows. Rows are painted by one delegate from a list model
// per sort, so a tab can hold every product.
#include "analytics/analysis_table.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTabBar;
class QVBoxLayout;
class QScrollArea;

namespace rudo {

class AppBar;

// The rows of one sort, filtered by a folded query. The folded text of each row
// is made once, when the model is built.
class AnalysisRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ValueRole, BarRole, WarnRole, PositionRole };

    explicit AnalysisRowsModel(std::vector<AnalysisRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Shows the rows whose folded title and subtitle contain the folded query.
    void setQuery(const QString& foldedQuery);
    QString query() const { return m_query; }
    int total() const { return int(m_rows.size()); }
    const AnalysisRow& shownRow(int i) const { return m_rows[size_t(m_shown[size_t(i)])]; }

private:
    std::vector<AnalysisRow> m_rows;
    QStringList m_folded;
    std::vector<int> m_shown;
    QString m_query;
};

// Paints one row: its position in a narrow muted column, the title (semibold)
// with the subtitle under it, the value at the right and the optional bar.
class AnalysisRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height for option.rect's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The rows of a model drawn one under another at full height (the page's
// scroll area scrolls them with the note and the chips); only the rows in the
// exposed area are painted.
class AnalysisRowsView : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisRowsView(QWidget* parent = nullptr);
    void setModel(AnalysisRowsModel* model);
    AnalysisRowsModel* model() const { return m_model; }
    AnalysisRowDelegate* delegate() const { return m_delegate; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The row's rectangle in this widget, for tests.
    QRect rowRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    const std::vector<int>& offsets(int width) const;

    AnalysisRowsModel* m_model = nullptr;
    AnalysisRowDelegate* m_delegate;
    mutable std::vector<int> m_offsets; // row tops, plus the end
    mutable int m_offsetsWidth = -1;
};

class PharmacyAnalysisListScreen : public QWidget {
    Q_OBJECT
public:
    PharmacyAnalysisListScreen(const QString& title, std::vector<AnalysisTab> tabs, QWidget* parent = nullptr);
    ~PharmacyAnalysisListScreen() override;

    // For tests.
    QTabBar* tabBar() const { return m_tabBar; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* noteLabel() const { return m_note; }
    QWidget* chipRow() const { return m_chips; }
    AnalysisRowsView* rowsView() const { return m_rows; }
    int currentTab() const { return m_tab; }
    int shownSort() const;
    void showTab(int tab);
    void chooseSort(int sort);

private:
    void showCurrent();
    void updateCount();

    std::vector<AnalysisTab> m_tabs;
    std::vector<std::vector<std::unique_ptr<AnalysisRowsModel>>> m_models; // per tab and sort
    QHash<int, int> m_sortOf;
    QString m_query;
    int m_tab = 0;

    AppBar* m_bar;
    QTabBar* m_tabBar = nullptr;
    QLineEdit* m_search;
    QScrollArea* m_area = nullptr;
    QLabel* m_note;
    QWidget* m_chips;
    QLabel* m_count;
    AnalysisRowsView* m_rows;
    QLabel* m_empty;
};

} // namespace rudo
