#pragma once
// "Personel Kartı": one staff member on one page: who they are and how long
// they have served, the annual-leave balance with its warnings, the days used
// per kind of leave, their leave records and the statutory leave table
// (collapsed at first). Opens the leave form to add or edit the member's leave.
#include "office/staff_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace rudo {

class AppBar;

class StaffCardScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffCardScreen(QString staffId, QWidget* parent = nullptr);

    const QString& staffId() const { return m_staffId; }
    // Reads the member and their leaves again and redraws (today from TrClock).
    void reload();
    // Pushes the leave form for a new leave of this member (none) or that
    // leave; reloads when it saved.
    QCoro::Task<> openLeaveForm(std::optional<LeaveRecord> existing);

    bool isStatutoryOpen() const { return m_statutoryOpen; }
    void setStatutoryOpen(bool open);
    AppBar* appBar() const { return m_appBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* summaryCard(const StaffMember& m, const QDateTime& today);
    QWidget* leaveCard(const StaffMember& m, const QDateTime& today);
    QWidget* recordsCard();
    QWidget* statutoryCard();

    QString m_staffId;
    std::optional<StaffMember> m_member;
    std::vector<LeaveRecord> m_leaves;
    bool m_statutoryOpen = false;
    AppBar* m_appBar;
    QScrollArea* m_area;
    QWidget* m_statutoryBody = nullptr;
    QWidget* m_statutoryChevron = nullptr;
};

} // namespace rudo
