#pragma once
// The behaviour of a money entry field: whatever the user types or pastes, the
// field shows the typed digits read as kuruş ("1", "2", "3" -> 0,01 / 0,12 / 1,23).
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace rudo {

class TurkishMoneyInputFormatter : public QObject {
    Q_OBJECT
public:
    // At most this many digits are kept: 9.999.999.999.999,99 is the largest amount.
    static constexpr int kMaxDigits = 15;

    // Attaches to `field` and lives as its child. The form reads the amount back
    // with parseTurkishMoney(field->text()).
    explicit TurkishMoneyInputFormatter(QLineEdit* field);

    // The text shown for an edited text: its digits read as kuruş, or empty
    // when it has no digit.
    static QString format(const QString& editedText);

private:
    void onEdited(const QString& text);

    QPointer<QLineEdit> m_field;
};

} // namespace rudo
