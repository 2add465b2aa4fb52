#pragma once
// "Öneriler ve İstekler": the user's suggestions about the application with
// the operators' replies, and the button that sends a new one. The page keeps
// no data: the list is read from the feedback store every time it is built.
#include <QCoro/QCoroTask>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace rudo {

class SuggestionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsScreen(QWidget* parent = nullptr);

    // Reads the list again and rebuilds the page.
    void rebuild();
    // Opens the suggestion dialog; rebuilds when it has ended and the page is
    // still there.
    QCoro::Task<> sendSuggestion();

    QPushButton* sendButton() const { return m_send; }
    // The number of cards shown.
    int cardCount() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSendButton();

    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QPushButton* m_send;
    int m_cards = 0;
};

} // namespace rudo
