#include "widgets/turkish_money_input_formatter.h"

#include "core/money_format.h"

#include <QLineEdit>

namespace rudo {

TurkishMoneyInputFormatter::TurkishMoneyInputFormatter(QLineEdit* field) : QObject(field), m_field(field)
{
    // textEdited fires for the user's edits (typing, deleting, pasting) only,
    // not for the text set below, so reformatting does not recurse.
    connect(field, &QLineEdit::textEdited, this, &TurkishMoneyInputFormatter::onEdited);
}

QString TurkishMoneyInputFormatter::format(const QString& editedText)
{
    QString digits;
    for (QChar c : editedText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return {};
    digits.truncate(kMaxDigits);
    return formatMoneyFromCents(digits.toLongLong());
}

void TurkishMoneyInputFormatter::onEdited(const QString& text)
{
    if (!m_field)
        return;
    const QString shown = format(text);
    if (m_field->text() != shown)
        m_field->setText(shown);
    m_field->deselect();
    m_field->setCursorPosition(int(shown.size()));
}

} // namespace rudo
