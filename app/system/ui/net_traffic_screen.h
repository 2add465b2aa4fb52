#pragma once
// "İnternet Trafiği": a summary of the device's own outgoing requests for a
// chosen period, the latest requests, clearing the log, and the way to the
// service-health screen. A self-contained page for the navigation stack.
#include "system/net_log.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QVBoxLayout;

namespace rudo {

class NetTrafficScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownRows = 80;

    explicit NetTrafficScreen(QWidget* parent = nullptr);

    int periodDays() const { return m_days; }
    void setPeriodDays(int days);
    // Loads the log's entries, newest first, and redraws.
    void reload();

Q_SIGNALS:
    // The "Servis Durumu" row was tapped: open the service-health screen.
    void serviceHealthRequested();
    // A message for the window's notice bar (a failed clear).
    void notice(const QString& text);

private:
    QCoro::Task<> clearLog();
    void rebuild();

    int m_days = 7;
    std::vector<NetLogEntry> m_entries; // newest first
    QButtonGroup* m_periods = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_body = nullptr;
};

} // namespace rudo
