#pragma once
// "Servis Durumu": checks the outside services one after another on request
// and shows per service whether it works, is slow or answers unexpectedly, or
// cannot be reached, with the time it took; a service with no address in this
// version says so and is not tried. A page for the navigation stack.
#include "datapacks/service_health.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace rudo {

class ServiceHealthScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServiceHealthScreen(QWidget* parent = nullptr);
    ~ServiceHealthScreen() override;

    // Checks every service in turn; nothing while a check runs.
    QCoro::Task<> check();

    bool isRunning() const { return m_running; }
    // The result held for the service of that name.
    std::optional<ServiceResult> resultFor(const QString& name) const;
    int resultCount() const { return static_cast<int>(m_results.size()); }
    // When the last check finished.
    std::optional<QDateTime> lastCheck() const { return m_lastCheck; }
    // The probes' time limit and clock (tests shorten the limit).
    void setProbeOptions(ProbeOptions options) { m_options = std::move(options); }

    QPushButton* checkButton() const { return m_button; }
    QLabel* summaryLabel() const { return m_summary; }
    // The status word (with the time) beside a service's name, and its message line.
    QString statusText(const QString& name) const;
    QLabel* messageLabel(const QString& name) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Card {
        QString name;
        bool setUp = true; // the service has an address to try
        QLabel* icon = nullptr;
        QLabel* title = nullptr; // the name and the status
        QString status;
        QLabel* message = nullptr;
    };
    const Card* cardFor(const QString& name) const;
    void redraw();
    void redrawButton();

    // The province whose chamber's news gets a row (the logged-in user's, when opened).
    std::optional<QString> m_province;
    std::vector<Card> m_cards;
    QHash<QString, ServiceResult> m_results;
    bool m_running = false;
    std::optional<QDateTime> m_lastCheck;
    ProbeOptions m_options;
    QPushButton* m_button = nullptr;
    QLabel* m_summary = nullptr;
    QTimer* m_spin = nullptr;
    int m_spinAngle = 0;
};

} // namespace rudo
