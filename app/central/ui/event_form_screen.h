#pragma once
// "Etkinlik Ekle" / "Etkinliği Düzenle": edits one event and stores it as a
// local event; saving a built-in or remote event stores a local copy of the
// same id, which then takes its place in the merged list. Pops with true after
// a save; the back arrow pops with no result.
#include "central/pharma_event.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class EventFormScreen : public QWidget {
    Q_OBJECT
public:
    EventFormScreen(std::optional<PharmaEvent> event, QDateTime now, QWidget* parent = nullptr);

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // The text of the error line, or empty while it is hidden.
    QString errorText() const;

    // Opens the date picker for the start or the end.
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    // Validates and stores the event; pops with true on success.
    void save();

private:
    QLineEdit* addField(const QString& key, const QString& label, QWidget* parent, QVBoxLayout* column,
                        const QString& help = {});
    QCoro::Task<> pick(bool start);
    void showDates();
    bool validate();
    QString text(const QString& key) const;

    const std::optional<PharmaEvent> m_event;
    const QDateTime m_now;
    QDate m_start;
    QDate m_end;

    QHash<QString, QLineEdit*> m_fields;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_titleError = nullptr;
    QLabel* m_urlError = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QCheckBox* m_international = nullptr;
    QCheckBox* m_online = nullptr;
    QCheckBox* m_verified = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace rudo
