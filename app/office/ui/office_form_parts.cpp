/*
 * Supplies building blocks for office forms: headings, captioned combo boxes, switch rows and
 * money fields, plus conversions between text and values. The combo and switch builders return the
 * outer widget for the layout and hand the inner control back through a pointer argument, which
 * must not be null. makeOfficeMoneyField instead equips a line edit that already exists, and
 * officeMoneyText and officeMoneyValue turn amounts into text and back.
 */
#include "office/ui/office_form_parts.h"

#include "core/money_format.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Keeps a unit label inside the right end of a line edit, the text clear of it.
class SuffixPlacer : public QObject {
public:
    // The field is the parent, so the placer is destroyed with it and needs no other owner.
    SuffixPlacer(QLineEdit* field, QLabel* unit) : QObject(field), m_field(field), m_unit(unit)
    {
        field->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A resize moves the right edge, a font change can alter the sizes, and showing the field
        // settles its first layout; each calls for a new placement.
        if (watched == m_field
            && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
                || event->type() == QEvent::Show))
            place();
        // The event is only observed, so the field still handles it.
        return false;
    }

private:
    void place()
    {
        const QSize size = m_unit->sizeHint();
        constexpr int kGap = 12;
        // A field of 200 by 40 with a unit of 30 by 16 puts the unit at x = 200 - 12 - 30 = 158
        // and y = 12. The right text margin becomes 42, so the typed text ends where the unit
        // begins.
        m_unit->setGeometry(m_field->width() - kGap - size.width(), (m_field->height() - size.height()) / 2,
                            size.width(), size.height());
        m_field->setTextMargins(0, 0, size.width() + kGap, 0);
    }

    QLineEdit* m_field;
    QLabel* m_unit;
};

} // namespace

QLabel* officeFormHeading(const QString& text, QWidget* parent)
{
    auto* heading = textLabel(text, 14, parent);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    return heading;
}

QWidget* officeCaptionedCombo(const QString& label, const QString& key, QComboBox** combo, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    *combo = new QComboBox(box);
    (*combo)->setObjectName(key);
    (*combo)->setAccessibleName(label);
    (*combo)->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    (*combo)->setMinimumContentsLength(4);
    TextScale::setFont(*combo, 16);
    styleFilledComboBox(*combo);
    auto* caption = textLabel(label, 13, box, QStringLiteral("muted"));
    // The buddy link ties the caption to the combo box as its label.
    caption->setBuddy(*combo);
    layout->addWidget(caption);
    layout->addWidget(*combo);
    return box;
}

QWidget* officeSwitchRow(const QString& title, const QString& subtitle, const QString& key, ToggleSwitch** toggle,
                         QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 15, box));
    // An empty subtitle adds no label, so the title stays centred without a gap below it.
    if (!subtitle.isEmpty())
        texts->addWidget(textLabel(subtitle, 12, box, QStringLiteral("muted")));
    row->addLayout(texts, 1);
    *toggle = new ToggleSwitch(box);
    (*toggle)->setObjectName(key);
    (*toggle)->setAccessibleName(title);
    row->addWidget(*toggle, 0, Qt::AlignVCenter);
    return box;
}

void makeOfficeMoneyField(QLineEdit* field, const QString& suffix)
{
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    new TurkishMoneyInputFormatter(field);
    if (suffix.isEmpty())
        return;
    auto* unit = textLabel(suffix, 14, field, QStringLiteral("muted"));
    // Derived from the field's object name, so name the field before this call: "ucret" gives
    // "ucret-birim".
    unit->setObjectName(field->objectName() + QStringLiteral("-birim"));
    unit->setWordWrap(false);
    // Clicks on the unit reach the line edit beneath it.
    unit->setAttribute(Qt::WA_TransparentForMouseEvents);
    new SuffixPlacer(field, unit);
}

// No amount gives an empty text, which differs from an amount of zero. Amounts are formatted from
// whole cents: 12.5 becomes 1250.
QString officeMoneyText(const std::optional<double>& amount)
{
    if (!amount)
        return {};
    // Kuruş rounded half away from zero.
    return formatMoneyFromCents(static_cast<qint64>(std::llround(*amount * 100.0)));
}

std::optional<double> officeMoneyValue(const QLineEdit* field) { return parseTurkishMoney(field->text()); }

// Turns blank input into none: " abc " gives "abc", while a text of only spaces gives no value.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace rudo
