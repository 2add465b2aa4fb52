#pragma once
// The terms of use. With an accepted callback it is part of the start-up flow
// and ends with the accept button; without one it is opened for reading and
// has a back button instead.
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace rudo {

class AppBar;

class DisclaimerScreen : public QWidget {
    Q_OBJECT
public:
    explicit DisclaimerScreen(std::optional<std::function<void()>> onAccepted = std::nullopt,
                              QWidget* parent = nullptr);

    // Nullptr when opened for reading.
    QPushButton* acceptButton() const { return m_accept; }
    AppBar* appBar() const { return m_appBar; }

    // The five paragraphs of the current text.
    static QStringList paragraphs();

protected:
    void changeEvent(QEvent* event) override;

private:
    void accept();
    void refreshIcons();

    std::optional<std::function<void()>> m_onAccepted;
    AppBar* m_appBar;
    QLabel* m_icon;
    QPushButton* m_accept = nullptr;
};

} // namespace rudo
