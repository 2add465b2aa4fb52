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
    auto* suffix = new QLabel(QStringLiteral("TL"), field);
    suffix->setObjectName(QStringLiteral("suffix"));
    auto* lay = new QHBoxLayout(field);
    lay->setContentsMargins(0, 0, 8, 0);
    lay->addStretch(1);
    lay->addWidget(suffix);
    field->setTextMargins(0, 0, suffix->sizeHint().width() + 12, 0);
    new TurkishMoneyInputFormatter(field);
    if (value != 0)
        field->setText(formatMoneyDisplay(value, QString()));
    return field;
}

double sgkMoneyValue(const QLineEdit* field) { return parseTurkishMoney(field->text()).value_or(0); }

SgkPickerRow::SgkPickerRow(const QString& label, std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("sgkPickerRow"));
    setStyleSheet(QStringLiteral("QWidget#sgkPickerRow { border: 1px solid %1; border-radius: 8px; }")
                      .arg(rgb(AppTheme::current().scheme.outline)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(sgkLabel(label, 11, QFont::Normal, sgkMuted()));
    m_value = sgkLabel(QString(), 14);
    m_value->setObjectName(QStringLiteral("value"));
    col->addWidget(m_value);
    row->addLayout(col, 1);
    m_calendar = sgkIcon(QStringLiteral("calendar_today"), 20, sgkMuted());
    row->addWidget(m_calendar);
    m_clear = sgkIconButton(QStringLiteral("close"), sgkMuted(), QStringLiteral("Temizle"), QStringLiteral("temizle"));
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onClear)
            m_onClear();
    });
    row->addWidget(m_clear);
}

void SgkPickerRow::setValueText(const QString& text) { m_value->setText(text); }

QString SgkPickerRow::valueText() const { return m_value->text(); }

void SgkPickerRow::setClearAction(std::function<void()> onClear)
{
    m_onClear = std::move(onClear);
    m_clear->setVisible(bool(m_onClear));
    m_calendar->setVisible(!m_onClear);
}

void SgkPickerRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick)
        m_onPick();
    QWidget::mouseReleaseEvent(event);
}

} // namespace rudo
