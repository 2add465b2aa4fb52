#pragma once
// What the window shows while the start-up sequence runs: an empty page, until
// the system keyring asks the user for its password. Then it shows that the
// start-up waits for the keyring and offers to go on without it.
#include <QWidget>

class QPushButton;

namespace rudo {

class StartupScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartupScreen(QWidget* parent = nullptr);

    bool isShowingKeyringWait() const;
    QPushButton* goOnButton() const { return m_goOn; }

private:
    void showKeyringWait(bool waiting);

    QWidget* m_keyringPanel;
    QPushButton* m_goOn;
};

} // namespace rudo
