#pragma once
// The "Faturalar" view of the receivables screen: the totals still to come and
// received, the filter "Tümü" / "Alınacak" / "Alınan", and one painted row per
// invoice with its status; a click on a row edits it, its document button
// attaches or opens the invoice's document (both handed to the host).
#include "sgk/sgk_invoice_list.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace rudo {

class SegmentSelector;

enum class SgkInvoiceFilter { all, receivable, received };

QString sgkStatusText(SgkInvoiceStatus status);
QColor sgkStatusColor(SgkInvoiceStatus status);

// The texts of a painted row under its number: the period and the group; what
// follows the status chip ("beklenen: 15.04.2025", "beklenen: dönem
// bilinmiyor" or "ödendi"); and the days late ("12 gün"), or empty.
struct SgkInvoiceRowTexts {
    QString periodAndGroup;
    QString afterStatus;
    QString daysLate;
};
SgkInvoiceRowTexts sgkInvoiceRowTexts(const SgkInvoiceRow& row, const QDateTime& now);

class SgkInvoiceRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<SgkInvoiceRow> rows);
    const SgkInvoiceRow& rowAt(int row) const { return m_rows.at(std::size_t(row)); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<SgkInvoiceRow> m_rows;
};

class SgkInvoiceListView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const SgkInvoiceRow&)>;
    SgkInvoiceListView(std::vector<SgkInvoiceRow> rows, Action onEdit, Action onDocument, QWidget* parent = nullptr);

    // New data from the host; the filter stays.
    void setRows(std::vector<SgkInvoiceRow> rows);
    void setFilter(SgkInvoiceFilter filter);
    SgkInvoiceFilter filter() const { return m_filter; }

    QListView* list() const { return m_list; }
    SgkInvoiceRowModel* model() const { return m_model; }
    // The rectangle of the row's document button, in the list's viewport.
    QRect documentRect(int row) const;
    // The text shown instead of the rows, or empty while rows are listed.
    QString emptyText() const;

private:
    void refresh();

    std::vector<SgkInvoiceRow> m_all;
    SgkInvoiceFilter m_filter = SgkInvoiceFilter::all;
    Action m_onEdit;
    Action m_onDocument;
    QWidget* m_boxes = nullptr;
    QVBoxLayout* m_header;
    SegmentSelector* m_segments;
    QStackedWidget* m_stack;
    QListView* m_list;
    QLabel* m_empty;
    SgkInvoiceRowModel* m_model;
};

} // namespace rudo
