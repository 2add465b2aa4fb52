#pragma once
// "Ayarlar ve Yetkilendirme": the hub of the settings and maintenance screens.
// Nobody logged in: a login invitation and the way to the appearance screen.
// Logged in: the account, appearance and recovery code, the notification
// switches, the menu set-up result, the content and data entries, backup,
// service health and network traffic. The view is rebuilt in place whenever
// the logged-in user changes.
#include "personal/notification_settings_repository.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace rudo {

class AppBar;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    // Whether the list of a logged-in user is shown (else the invitation).
    bool showsLoggedInView() const { return m_loggedInView; }
    // The current view (replaced by every rebuild).
    QWidget* view() const { return m_view; }
    // Builds the view again from the stored state.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildLoggedOut();
    QWidget* buildLoggedIn();
    void addMenuSeedResult(QVBoxLayout* column, QWidget* host);
    // Pushes the page on the window's shell (the hub stays below it).
    void open(QWidget* page, const QString& label);
    QWidget* makeTrafficScreen();

    QCoro::Task<> login();
    QCoro::Task<> renewRecoveryCode();
    QCoro::Task<> changeRecall(bool on);
    QCoro::Task<> changeNotifications(bool on);

    AppBar* m_appBar;
    QVBoxLayout* m_root;
    QWidget* m_view = nullptr;
    bool m_loggedInView = false;
    bool m_builtDark = false;
    NotificationSettingsRepository m_notificationSettings;
};

} // namespace rudo
