#pragma once
// Short notices at the foot of a window (snack bars): one at a time, a newer
// notice replaces the shown one; each disappears after its duration (4 s by
// default).
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace rudo {

class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    // Overlays the foot of host and follows its size.
    explicit SnackBarHost(QWidget* host);

    void showMessage(const QString& text, int durationMs = kDefaultDurationMs);
    void hideMessage();
    bool isShowingMessage() const { return m_showing; }
    QString currentText() const;

    // The host serving a widget: the nearest one among the widget, its ancestors
    // and their direct children; nullptr when the window has none.
    static SnackBarHost* of(QWidget* context);

signals:
    void messageShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_host;
    QLabel* m_label;
    QTimer m_timer;
    bool m_showing = false;
};

} // namespace rudo
