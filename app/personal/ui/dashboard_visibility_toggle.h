#pragma once
// The switch row of the record forms that keeps a record's reminders off the
// home dashboard: "Ana sayfada hatırlatmalarda göster" with its explanation.
// It starts on when the record has no reminder ids or none of them is hidden,
// and writes nothing itself: the form keeps its value and, after a successful
// save, calls applyDashboardVisibility(ids, value)
// (personal/dashboard_visibility_repository.h).
#include <QFrame>
#include <QStringList>

class QLabel;

namespace rudo {

class ToggleSwitch;

class DashboardVisibilityToggle : public QFrame {
    Q_OBJECT
public:
    explicit DashboardVisibilityToggle(const QStringList& reminderIds, QWidget* parent = nullptr);

    // The switch's value: show the record on the dashboard.
    bool showOnDashboard() const;
    void setShowOnDashboard(bool show);
    ToggleSwitch* toggle() const { return m_switch; }

signals:
    // The user turned the switch.
    void changed(bool show);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ToggleSwitch* m_switch;
};

} // namespace rudo
