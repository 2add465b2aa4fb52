#pragma once
// "Öneriler ve İstekler": the user's suggestions about the application with
// the operators' replies (a FeedbackList), and the button that sends a new one.
#include <QCoro/QCoroTask>
#include <QWidget>

class QPushButton;

namespace rudo {

class FeedbackList;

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
    int cardCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSendButton();

    FeedbackList* m_list;
    QPushButton* m_send;
};

} // namespace rudo
