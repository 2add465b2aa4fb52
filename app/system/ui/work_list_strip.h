#pragma once
// The work-list strip: the open items of the work-list asset as a collapsible
// card whose items can be ticked and copied. Only placed on a home screen laid
// out for editing, which this system never builds.
#include "system/work_list.h"

#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class WorkListStrip : public QWidget {
    Q_OBJECT
public:
    explicit WorkListStrip(QWidget* parent = nullptr);

    // Shows a parsed list (the asset is read on first show otherwise).
    void setList(WorkList list);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const QSet<QString>& selection() const { return m_selected; }
    void toggle(const WorkItem& item);
    void selectAll();
    void clearSelection();
    // Copies the selected items (in list order) or one item; yields the notice.
    QString copySelected();
    QString copyItem(const WorkItem& item);

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();

    std::optional<WorkList> m_list;
    bool m_loadTried = false;
    bool m_expanded = false;
    QSet<QString> m_selected;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
};

} // namespace rudo
