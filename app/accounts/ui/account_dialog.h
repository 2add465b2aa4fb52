#pragma once
// The frame shared by the account dialogs: a title, a content column of a
// fixed width (scrollable when asked), an error line in the theme's error
// colour and a row of actions at the foot. A dialog that must be answered
// ignores Escape and the window's close button.
#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace rudo {

class AccountDialog : public QDialog {
    Q_OBJECT
public:
    enum class Dismiss { allowed, refused };
    enum class Scroll { none, vertical };

    AccountDialog(const QString& title, int contentWidth, Dismiss dismiss, Scroll scroll, QWidget* parent);

    // The column the content goes into.
    QVBoxLayout* content() const { return m_content; }
    QWidget* contentHost() const { return m_contentHost; }
    // A word-wrapped text at body size.
    QLabel* addText(const QString& text);
    // A labelled single-line field (hidden text for passwords), at the end of
    // the content or of the given column inside it.
    QLineEdit* addField(const QString& label, const QString& objectName, bool hiddenText = false,
                        QVBoxLayout* into = nullptr);
    // Puts the error line at the end of the content (once the fields are in).
    void addErrorLine();
    // A text action (plain) or the emphasised one (filled) at the foot.
    QPushButton* addAction(const QString& text, const QString& objectName, bool filled);

    void setError(const QString& text);
    // The error shown; empty when none.
    QString errorText() const;
    bool isDismissible() const { return m_dismiss == Dismiss::allowed; }

    // Escape and the close button end a dismissible dialog with Rejected and
    // do nothing on one that must be answered; its own actions close it.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Gives the content the height its wrapped texts need at the fixed width.
    void fitContent();

private:
    Dismiss m_dismiss;
    QWidget* m_contentHost = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    QLabel* m_error = nullptr;
    QHBoxLayout* m_actions = nullptr;
};

} // namespace rudo
