#pragma once
// The rows of "Hatırlatmalar": a heading per urgency group that has entries
// ("Geciken", "Bugün", "Yaklaşan" with the count, in the group's colour), each
// followed by its entries in collection order; and the delegate that paints
// them (headings as small extra-bold text, entries as cards with the module's
// glyph on a tinted disc, the record's name in bold, the message and the
// module below, wrapped to the view's width).
#include "personal/reminder_service.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

class QListView;

namespace rudo {

class ReminderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        IsHeading = Qt::UserRole + 1, // bool
        Icon,                         // glyph name
        Color,                        // QColor (also the heading's colour)
        Title,                        // the entry's subtitle
        Message,
        Module,
        ReminderId,
    };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<ReminderEntry> entries);
    const std::vector<ReminderEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "Geciken (2)" and so on, the group's colour.
    static QString headingText(ReminderUrgency urgency, int count);
    static QColor headingColor(ReminderUrgency urgency);

private:
    struct Row {
        int entry = -1; // -1: a heading
        ReminderUrgency urgency = ReminderUrgency::soon;
        int count = 0; // of the heading's group
    };
    std::vector<ReminderEntry> m_entries;
    std::vector<Row> m_rows;
};

class ReminderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The view whose viewport width the texts wrap to.
    explicit ReminderCardDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRect card, avatar, title, message, module;
    };
    Layout layout(const QRect& rowRect, const QModelIndex& index) const;
    int rowWidth() const;

    QListView* m_view;
};

} // namespace rudo
