/*
 * Builds the labels and panels of a summary. sectionPanel() passes its frame, plain or tappable,
 * through roundedPanel() for the name and background, heads it with two wrappedLabel() texts and
 * hands the column back for more lines.
 */
#include "widgets/summary_panels.h"

#include "core/money_format.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

QLabel* wrappedLabel(const QString& text, double size, QWidget* parent, QFont::Weight weight, const QColor& color)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    TextScale::setFont(l, size, weight);
    if (color.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(color)));
    return l;
}

QFrame* roundedPanel(QWidget* parent, const QString& key, QFrame* frame)
{
    if (!frame)
        frame = new QFrame(parent);
    frame->setObjectName(key);
    // Selecting by object name keeps the background to this frame; a bare QFrame rule would also
    // reach the labels inside, as QLabel is a QFrame.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                             .arg(key, rgb(AppTheme::current().scheme.surfaceContainerLow)));
    return frame;
}

QFrame* sectionPanel(QWidget* parent, const QString& key, const QString& title, double total, const QColor& color,
                     std::function<void()> onTap, QVBoxLayout** column)
{
    // Read before onTap is moved from, because the chevron further down depends on it too.
    const bool tappable = bool(onTap);
    QFrame* frame = roundedPanel(parent, key, tappable ? new TappableFrame(parent, std::move(onTap)) : nullptr);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(wrappedLabel(title, 16, frame, QFont::Bold, color), 1);
    auto* sum = wrappedLabel(formatMoneyDisplay(total), 16, frame, QFont::Bold, color);
    sum->setObjectName(key + QStringLiteral("-toplam"));
    sum->setWordWrap(false);
    head->addWidget(sum);
    if (tappable)
        head->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), scaled(22), color, frame));
    col->addLayout(head);
    // The header is already in the column, so the caller's lines land below it; column may be
    // null.
    if (column)
        *column = col;
    return frame;
}

} // namespace rudo
