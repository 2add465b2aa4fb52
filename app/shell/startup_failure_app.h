#pragma once
// The screen shown instead of the application when start-up fails: what
// happened, what to do, the error text to copy and the technical detail. A
// start that failed for want of disk space says so, what to free and that
// nothing was deleted; its error text is then part of the detail.
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace rudo {

class StartupFailureApp : public QWidget {
    Q_OBJECT
public:
    // Both texts are shown as given: the caller masks the home folder first.
    StartupFailureApp(const QString& errorText, const QString& stackText, QWidget* parent = nullptr);

    QString errorText() const { return m_error; }
    QString stackText() const { return m_stack; }
    // Puts the error text, an empty line and the stack text on the clipboard.
    void copyErrorText() const;

    QPushButton* copyButton() const { return m_copy; }
    QToolButton* detailsToggle() const { return m_detailsToggle; }
    QLabel* detailsLabel() const { return m_details; }

private:
    QString m_error;
    QString m_stack;
    QPushButton* m_copy;
    QToolButton* m_detailsToggle;
    QLabel* m_details;
};

} // namespace rudo
