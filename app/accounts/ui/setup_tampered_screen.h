#pragma once
// Stops the use of a device whose account box was emptied after set-up and
// leads to restoring a backup. It offers no way to create a new account.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace rudo {

class SetupTamperedScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupTamperedScreen(std::function<void()> onResolved, QWidget* parent = nullptr);

    QPushButton* restoreButton() const { return m_restore; }

    // Pushes the backup settings and, once they are closed, calls the resolved
    // callback when the account box holds accounts again.
    QCoro::Task<> openRestore();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    std::function<void()> m_onResolved;
    QLabel* m_icon;
    QPushButton* m_restore;
};

} // namespace rudo
