#pragma once
// "Gönderilerim": the library works the logged-in user has submitted, with the
// state of each and the reviewer's note, and the button that opens the
// submission form. Rows have a review mode with publish and reject actions;
// the screen builds every row with it off.
#include "reference/library_service.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class LibrarySubmissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibrarySubmissionsScreen(QWidget* parent = nullptr);

    const std::vector<LibraryEntry>& entries() const { return m_entries; }
    // The floating "Eserimi gönder" button, or null when nobody is logged in.
    QPushButton* sendButton() const { return m_send; }

    // Reads the user's submissions again and redraws.
    void reload();
    // Opens the submission form; reloads when it saved.
    QCoro::Task<> newSubmission();
    // The review actions. A failure shows the save-error notice and keeps the list.
    QCoro::Task<> approveEntry(LibraryEntry entry);
    QCoro::Task<> rejectEntry(LibraryEntry entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QString currentUser();
    QWidget* buildCard(const LibraryEntry& entry, bool reviewMode, QWidget* parent);
    void placeSendButton();

    std::vector<LibraryEntry> m_entries;
    QWidget* m_body = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_send = nullptr;
};

// The reason dialog of a rejection: "Reddet" closes it with the trimmed reason
// and does nothing while that is empty.
class RejectReasonDialog : public QDialog {
    Q_OBJECT
public:
    RejectReasonDialog(const QString& itemTitle, QWidget* parent = nullptr);

    QString reason() const;
    QPlainTextEdit* field() const { return m_field; }
    QPushButton* rejectButton() const { return m_reject; }

private:
    QPlainTextEdit* m_field;
    QPushButton* m_reject;
};

} // namespace rudo
