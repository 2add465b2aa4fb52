/*
 * Small builders and one picker row from which the SGK forms are put together. The functions
 * return widgets without a parent, which the caller places in a layout that then takes them over.
 * A money field is written through sgkMoneyField and read back through sgkMoneyValue, so the two
 * must agree on the text format.
 */
#include "sgk/ui/sgk_form_parts.h"

#include "core/money_format.h"
#include "core/turkish_text.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

QLabel* sgkSectionHeading(const QString& title)
{
    auto* l = sgkLabel(turkishUpper(title), 12, QFont::Black, sgkPrimary());
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

QWidget* sgkNote(const QString& text, SgkNoteKind kind)
{
    const QColor color = kind == SgkNoteKind::warning ? sgkOrange() : sgkMuted();
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(
        sgkIcon(kind == SgkNoteKind::warning ? QStringLiteral("warning_amber") : QStringLiteral("info_outline"), 16,
                color),
        0, Qt::AlignTop);
    row->addWidget(sgkLabel(text, 12, QFont::Normal, color), 1);
    return w;
}

QWidget* sgkCaptioned(const QString& caption, QWidget* control, const QString& help)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    col->addWidget(sgkLabel(caption, 12, QFont::Medium, sgkMuted()));
    col->addWidget(control);
    if (!help.isEmpty()) {
        auto* h = sgkLabel(help, 11, QFont::Normal, sgkMuted());
        // Room for two lines of help and 2 pixels more: at a line spacing of 14 that is 30. Longer
        // text is cut off.
        h->setMaximumHeight(h->fontMetrics().lineSpacing() * 2 + 2);
        col->addWidget(h);
    }
    return w;
}

QLineEdit* sgkMoneyField(const QString& key, double value)
{
    auto* field = new QLineEdit;
    field->setObjectName(key);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setAlignment(Qt::AlignRight);
    field->setPlaceholderText(QStringLiteral("0,00"));
    // The suffix is a label lying over the line edit, outside its text, so sgkMoneyValue does not
    // see it.
    auto* suffix = new QLabel(QStringLiteral("TL"), field);
    suffix->setObjectName(QStringLiteral("suffix"));
    auto* lay = new QHBoxLayout(field);
    lay->setContentsMargins(0, 0, 8, 0);
    lay->addStretch(1);
    lay->addWidget(suffix);
    // Keeps the digits clear of the suffix. The label sits 8 pixels from the right edge and the
    // text stops 12 plus its width from it, which leaves a gap of 4.
    field->setTextMargins(0, 0, suffix->sizeHint().width() + 12, 0);
    new TurkishMoneyInputFormatter(field);
    if (value != 0)
        field->setText(formatMoneyDisplay(value, QString()));
    return field;
}

// Text that does not parse counts as 0, just like an empty field, so callers cannot tell the two
// apart.
double sgkMoneyValue(const QLineEdit* field) { return parseTurkishMoney(field->text()).value_or(0); }

SgkPickerRow::SgkPickerRow(const QString& label, std::function<void()> onPick, QWidget* parent)
    : PickerFieldFrame(label, QStringLiteral("calendar_today"), parent), m_onPick(std::move(onPick))
{
    m_clear = sgkIconButton(QStringLiteral("close"), sgkMuted(), QStringLiteral("Temizle"), QStringLiteral("temizle"),
                            this);
    m_clear->setVisible(false);
    // The callbacks are looked up at the click, so a later setClearAction takes effect without a
    // new connection.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onClear)
            m_onClear();
    });
    // Before the calendar icon, which ends the row.
    row()->insertWidget(row()->count() - 1, m_clear, 0, Qt::AlignVCenter);
    connect(this, &PickerFieldFrame::clicked, this, [this] {
        if (m_onPick)
            m_onPick();
    });
}

void SgkPickerRow::setValueText(const QString& text) { PickerFieldFrame::setValueText(text); }

void SgkPickerRow::setClearAction(std::function<void()> onClear)
{
    // The member is tested below, not the parameter, which is moved from here. An empty function
    // hides the button and brings the calendar icon back.
    m_onClear = std::move(onClear);
    m_clear->setVisible(bool(m_onClear));
    setIconShown(!m_onClear);
}

} // namespace rudo
