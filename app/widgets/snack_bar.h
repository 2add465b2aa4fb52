#pragma once
// Short notices at the foot of a window (snack bars): one at a time, a newer
// notice replaces the shown one; each disappears after its duration (4 s by
// default), or stays until dismissed. A notice may carry one action button;
// tapping it hides the notice and runs the action.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace rudo {

class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;
    // The notice stays until its action or its close button is tapped, or a
    // newer notice replaces it.
    static constexpr int kUntilDismissed = -1;

    struct Action {
        QString label;
        std::function<void()> run;
    };

    // Overlays the foot of host and follows its size.
    explicit SnackBarHost(QWidget* host);

    // Replaces any notice shown.
    void showMessage(const QString& text, int durationMs = kDefaultDurationMs,
                     std::optional<Action> action = std::nullopt);
    void hideMessage();
    bool isShowingMessage() const { return m_showing; }
    QString currentText() const;
    // The label of the shown notice's action; empty without one.
    QString currentActionLabel() const;
    // Whether the shown notice stays until dismissed.
    bool isStaying() const { return m_showing && m_staying; }

    // The host serving a widget: the nearest one among the widget, its ancestors
    // and their direct children; nullptr when the window has none.
    static SnackBarHost* of(QWidget* context);

signals:
    void messageShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void runAction();

    QPointer<QWidget> m_host;
    QLabel* m_label;
    QPushButton* m_action;
    QToolButton* m_close;
    std::function<void()> m_run;
    QTimer m_timer;
    bool m_showing = false;
    bool m_staying = false;
};

} // namespace rudo
