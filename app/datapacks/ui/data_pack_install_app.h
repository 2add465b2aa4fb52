#pragma once
// The first-run installer of the built-in data pack, shown in place of the
// application while start-up waits for it: a progress display while the pack
// installs, and after a failure its reason with "Yeniden dene" and
// "Boş devam et". The hand-over to start-up takes effect once. When it
// installs damaged data again (a repair notice is pending) it says so and
// names the damaged file, and the extras the application carries whose
// installs count as unfinished are installed again after the main pack.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rudo {

class DataPackInstallScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataPackInstallScreen(std::function<void()> onDone, QWidget* parent = nullptr);

    QString labelText() const { return m_label; }
    std::optional<double> fraction() const { return m_fraction; }
    // The failed run's error (home folder masked); empty while none.
    QString errorText() const { return m_error.value_or(QString()); }
    bool isFailed() const { return m_error.has_value(); }
    bool isRunning() const { return m_running; }

    QProgressBar* progressBar() const { return m_bar; }
    QLabel* percentLabel() const { return m_percent; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* continueButton() const { return m_continue; }

    // "%" and the fraction times 100, rounded and capped at 100.
    static QString percentText(double fraction);

signals:
    // The shown state was redrawn (a report, a failure or a new run).
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Clears the error and the fraction, installs the built-in pack and hands
    // over on success.
    void startRun();
    static QCoro::Task<> run(DataPackInstallScreen* screen);
    void setProgress(const QString& label, std::optional<double> fraction);
    void handOver();
    void refresh();
    void refreshIcons();

    std::function<void()> m_onDone;
    bool m_handedOver = false;
    bool m_started = false;
    bool m_running = false;
    QString m_label;
    std::optional<double> m_fraction;
    std::optional<QString> m_error;

    QLabel* m_icon;
    QWidget* m_installing;
    QLabel* m_labelView;
    QProgressBar* m_bar;
    QLabel* m_percent;
    QWidget* m_failed;
    QLabel* m_errorIcon;
    QLabel* m_failedHeading;
    QLabel* m_errorView;
    QLabel* m_errorDetail; // the system's text of a failure for want of disk space
    QPushButton* m_retry;
    QPushButton* m_continue;
};

// The host start-up shows; its only content is the install screen.
class DataPackInstallApp : public QWidget {
    Q_OBJECT
public:
    explicit DataPackInstallApp(std::function<void()> onDone, QWidget* parent = nullptr);

    DataPackInstallScreen* screen() const { return m_screen; }

private:
    DataPackInstallScreen* m_screen;
};

} // namespace rudo
