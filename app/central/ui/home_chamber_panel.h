#pragma once
// The home screen's chamber tile: the first stored news title of the user's
// own chamber. It takes no space unless the chambers feature is available, the
// user has an own chamber and its news was stored before; nothing is fetched
// here. A tap opens the chambers screen, a long press the news link.
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace rudo {

class HomeChamberPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 600;

    explicit HomeChamberPanel(QWidget* parent = nullptr);

    // Reads the login, the feature switch and the stored news again.
    void refresh();
    bool isShown() const { return m_tile != nullptr && !m_title.isEmpty(); }
    QString shownTitle() const { return m_title; }
    QString shownLink() const { return m_link; }

    // What a tap and a long press do.
    void openChambers();
    void openLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_tile = nullptr;
    QString m_title;
    QString m_link;
    QTimer m_longPress;
    bool m_longPressed = false;
};

} // namespace rudo
