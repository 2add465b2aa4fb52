/*
 * Shows a date, a date with time or a month as a form field and lets the user change it. The two
 * date fields keep an optional value and mirror it into the shared frame's text; a click starts
 * pick(), a coroutine that awaits the dialogs, stores the result and then emits changed(). The
 * field can be destroyed while a dialog is open, so each await is followed by a check that it
 * still exists. The month field is separate and keeps its value in the combo box's index. Setting
 * a value from code emits no changed().
 */
#include "personal/ui/date_fields.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace rudo {
namespace {
const QString kNone = QStringLiteral("Seçiniz");
constexpr int kIconSize = 22;
} // namespace

// ---- frame

PickerFieldFrame::PickerFieldFrame(const QString& label, const QString& glyph, QWidget* parent)
    : TapFieldFrame(glyph, kIconSize, parent), m_label(new QLabel(label, this)), m_value(new QLabel(kNone, this))
{
    // The style sheet's selectors match on this property, so it is set before restyle() applies
    // the sheet at the end of the constructor.
    setProperty("pickerField", true);
    setAccessibleName(label);
    row()->setContentsMargins(14, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_label->setObjectName(QStringLiteral("alan-etiketi"));
    m_label->setTextFormat(Qt::PlainText);
    TextScale::setFont(m_label, 12);
    m_value->setObjectName(QStringLiteral("alan-degeri"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setWordWrap(true);
    TextScale::setFont(m_value, 16);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    // Index 0 puts the texts ahead of what the base frame already placed in the row, and stretch 1
    // gives them the spare width.
    row()->insertLayout(0, texts, 1);
    restyle();
}

QString PickerFieldFrame::label() const { return m_label->text(); }

QString PickerFieldFrame::shownText() const { return m_value->text(); }

void PickerFieldFrame::setValueText(const QString& text)
{
    // Must be updated before restyle(), because fieldStyleSheet() chooses the value's colour from
    // it.
    m_empty = text.isEmpty();
    m_value->setText(m_empty ? kNone : text);
    setAccessibleDescription(m_value->text());
    restyle();
}

QString PickerFieldFrame::fieldStyleSheet() const
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The numbers refer to the order of the arg() list, not to the order in the text: %6 is the
    // error colour although it appears before %4. The fieldError rule comes after the hover and
    // focus rules, which are equally specific, so the error colour wins over theirs, while a
    // focused field keeps its 2px width.
    return QStringLiteral("QFrame[pickerField=\"true\"] { background: transparent; border: 1px solid %1;"
                          " border-radius: 12px; }"
                          "QFrame[pickerField=\"true\"]:hover { border-color: %2; }"
                          "QFrame[pickerField=\"true\"]:focus { border: 2px solid %3; }"
                          "QFrame[pickerField=\"true\"][fieldError=\"true\"] { border-color: %6; }"
                          "QFrame[pickerField=\"true\"] QLabel { background: transparent; border: none; }"
                          "QLabel#alan-etiketi { color: %4; }"
                          "QLabel#alan-degeri { color: %5; }")
        .arg(rgb(s.outline), rgb(s.onSurface), rgb(s.primary), rgb(s.onSurfaceVariant),
             rgb(m_empty ? s.outline : s.onSurface), rgb(s.error));
}

// ---- date

DateField::DateField(const QString& label, std::optional<QDate> value, QWidget* parent)
    : PickerFieldFrame(label, QStringLiteral("calendar_today"), parent)
{
    setObjectName(QStringLiteral("dateField"));
    setValue(value);
    connect(this, &PickerFieldFrame::clicked, this,
            [this] { startDetached(pick(), QStringLiteral("DateField.pick")); });
}

void DateField::setValue(std::optional<QDate> value)
{
    // An invalid date is stored as no value, so value() holds either nothing or a valid date.
    // QDate(2025, 2, 30), for example, ends up as "Seçiniz".
    m_value = value && value->isValid() ? value : std::nullopt;
    setValueText(m_value ? formatDateLong(QDateTime(*m_value, QTime(0, 0))) : QString());
}

void DateField::setBounds(std::optional<QDate> first, std::optional<QDate> last)
{
    m_first = first;
    m_last = last;
}

// Each bound falls back on its own, so setting just one keeps the default for the other. The
// default is worked out at each call: in 2030 it is 1 January 2015, and lastDate() gives 1 January
// 2050, which leaves the rest of 2050 out of the range.
QDate DateField::firstDate() const { return m_first ? *m_first : QDate(TrClock::now().date().year() - 15, 1, 1); }

QDate DateField::lastDate() const { return m_last ? *m_last : QDate(TrClock::now().date().year() + 20, 1, 1); }

QCoro::Task<> DateField::pick()
{
    // After the await the field may be gone, so from there on it is reached through this pointer,
    // which turns null when the field is destroyed.
    QPointer<DateField> self(this);
    const QDate initial = m_value.value_or(TrClock::now().date());
    const QDate first = firstDate();
    const QDate last = lastDate();
    const QString heading = label();
    const QString cancel = QStringLiteral("Vazgeç");
    const QString confirm = QStringLiteral("Seç");
    const std::optional<QDate> picked = co_await pickDate(this, initial, first, last, heading, cancel, confirm);
    if (!picked || !self)
        co_return;
    // The value is stored before the signal, so a slot that calls value() already sees the new
    // date.
    self->setValue(*picked);
    emit self->changed(*picked);
}

// ---- date and time

DateTimeField::DateTimeField(const QString& label, std::optional<QDateTime> value, QWidget* parent)
    : PickerFieldFrame(label, QStringLiteral("event"), parent)
{
    setObjectName(QStringLiteral("dateTimeField"));
    setValue(value);
    connect(this, &PickerFieldFrame::clicked, this,
            [this] { startDetached(pick(), QStringLiteral("DateTimeField.pick")); });
}

void DateTimeField::setValue(std::optional<QDateTime> value)
{
    // As in DateField, an invalid value becomes no value, and the text is derived from what was
    // stored.
    m_value = value && value->isValid() ? value : std::nullopt;
    setValueText(m_value ? formatDateTimeLong(*m_value) : QString());
}

QCoro::Task<> DateTimeField::pick()
{
    QPointer<DateTimeField> self(this);
    const QDateTime now = TrClock::now();
    const QDate initial = m_value ? m_value->date() : now.date();
    const QDate first(now.date().year() - 5, 1, 1);
    const QDate last(now.date().year() + 10, 1, 1);
    const QString heading = label();
    const QString cancel = QStringLiteral("Vazgeç");
    const QString next = QStringLiteral("İleri");
    const std::optional<QDate> date = co_await pickDate(this, initial, first, last, heading, cancel, next);
    if (!date || !self)
        co_return;
    // Read again through self after the first dialog, so a value set in the meantime supplies the
    // starting time. The fallback is the clock reading taken when the field was tapped.
    const QTime initialTime = self->m_value ? self->m_value->time() : now.time();
    const std::optional<QTime> time = co_await pickTime(self, initialTime, heading);
    if (!time || !self)
        co_return;
    // Rebuilding the time from hour and minute drops seconds and milliseconds: 14:37:52 becomes
    // 14:37:00.
    const QDateTime picked(*date, QTime(time->hour(), time->minute()));
    self->setValue(picked);
    emit self->changed(picked);
}

// ---- month

MonthField::MonthField(const QString& label, std::optional<int> value, QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this))
{
    setObjectName(QStringLiteral("monthField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = textLabel(label, 13, this, QStringLiteral("muted"));
    caption->setBuddy(m_combo);
    layout->addWidget(caption);
    m_combo->setAccessibleName(label);
    m_combo->setPlaceholderText(kNone);
    for (int month = 1; month <= 12; ++month)
        m_combo->addItem(trMonthName(month), month);
    TextScale::setFont(m_combo, 16);
    styleFilledComboBox(m_combo);
    layout->addWidget(m_combo);
    // Has to follow the loop that adds the items, since an index can be selected only once its
    // item exists.
    setValue(value);
    // QComboBox sends activated for choices made by the user, not for setCurrentIndex(), so
    // setValue() stays silent. It is also sent when the same month is chosen again, so changed()
    // can repeat a value.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            emit changed(index + 1);
    });
}

std::optional<int> MonthField::value() const
{
    // The items were added in month order, so the month is the index plus one: index 2 is month 3.
    // Index -1 means that nothing is chosen.
    const int index = m_combo->currentIndex();
    return index < 0 ? std::nullopt : std::optional<int>(index + 1);
}

void MonthField::setValue(std::optional<int> month)
{
    // Month 3 selects index 2. No month, 0 or 13 all give -1, which clears the choice.
    m_combo->setCurrentIndex(month && *month >= 1 && *month <= 12 ? *month - 1 : -1);
}

std::optional<QString> MonthField::validate() const
{
    if (value())
        return std::nullopt;
    return QStringLiteral("Ay seçiniz");
}

} // namespace rudo
