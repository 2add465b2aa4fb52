/*
 * Supplies the styled boxes, chips, spinner, clamped text and batched column from which
 * notice-like views are put together. The box and chip helpers write colours into style sheets,
 * while the spinner and the clamped label do their own painting or text layout as they are shown
 * and resized. BatchedColumn holds builder functions instead of widgets and runs them as its
 * scroll area nears the end, emptying the column through clearLayout() when it starts over.
 */
#include "central/ui/notice_parts.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo::agenda_ui {

// The theme is looked up at each call. A style sheet built from the result keeps the old colour
// after a theme change until it is set again.
QColor secondaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0x4A, 0x44, 0x58) : QColor(0xE8, 0xDE, 0xF8);
}

QColor onSecondaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0xE8, 0xDE, 0xF8) : QColor(0x1D, 0x19, 0x2B);
}

QColor tertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4);
}

QColor onTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0xFF, 0xD8, 0xE4) : QColor(0x31, 0x11, 0x1D);
}

// The callback is handed to the base before this object is complete; it is meant for a tap, when
// the signal can be emitted.
TapCard::TapCard(QWidget* parent) : TappableFrame(parent, [this] { emit tapped(); }) {}

void TapCard::setBackground(const QColor& background, const QColor& border) { styleBox(this, background, border); }

// QLabel is a QFrame too, so a plain QFrame rule would also draw the background and border on
// labels inside the box. The property limits the rule to marked frames and is set first, so that
// the selector matches when the sheet is applied.
void styleBox(QFrame* frame, const QColor& background, const QColor& border, int radius)
{
    frame->setProperty("noticeBox", true);
    frame->setStyleSheet(
        QStringLiteral("QFrame[noticeBox=\"true\"] { background: %1; border: %2; border-radius: %3px; }")
            .arg(rgb(background),
                 border.isValid() ? QStringLiteral("1px solid ") + rgb(border) : QStringLiteral("none"))
            .arg(radius));
}

QLabel* smallChip(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    auto* chip = new QLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    TextScale::setFont(chip, 12, QFont::Medium);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; }")
                            .arg(rgb(background), rgb(foreground)));
    // Maximum keeps a layout from stretching the chip beyond its text.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QFrame* noticeBox(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                  QWidget* parent, bool bold)
{
    auto* box = new QFrame(parent);
    styleBox(box, background);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(MaterialIcons::label(icon, scaled(20), foreground, box), 0, Qt::AlignTop);
    QLabel* label = textLabel(text, 14, box);
    label->setObjectName(QStringLiteral("noticeText"));
    if (bold)
        TextScale::setFont(label, 14, QFont::Bold);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(rgb(foreground)));
    row->addWidget(label, 1);
    return box;
}

ProgressCircle::ProgressCircle(int size, QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(scaled(size), scaled(size));
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes a full turn in 30 steps, or 1.2 seconds.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void ProgressCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pen = std::max(2, width() / 9);
    painter.setPen(QPen(AppTheme::current().scheme.primary, pen, Qt::SolidLine, Qt::RoundCap));
    // Half of the stroke falls outside the arc's path, so the rectangle is drawn in to keep it
    // from being clipped.
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Angles are in sixteenths of a degree and grow counter-clockwise; the minus sign makes the
    // arc turn clockwise.
    painter.drawArc(r, -m_angle * 16, 270 * 16);
}

void ProgressCircle::showEvent(QShowEvent* event)
{
    // The timer runs between show and hide, so a hidden circle causes no wake-ups.
    m_timer->start();
    QWidget::showEvent(event);
}

void ProgressCircle::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

ClampedLabel::ClampedLabel(int lines, QWidget* parent) : QLabel(parent), m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void ClampedLabel::setFullText(const QString& text)
{
    m_full = text;
    clamp();
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    clamp();
}

// Works from m_full, so widening the label brings cut words back. With two lines and text wrapping
// at 0, 20 and 40, the second line ends before the text does: the first 20 characters stay and
// everything from 20 on is elided into one line. Without a width yet, the full text is set.
void ClampedLabel::clamp()
{
    const int width = contentsRect().width();
    QString shown = m_full;
    if (width > 0) {
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        for (int line = 0;; ++line) {
            QTextLine l = layout.createLine();
            if (!l.isValid())
                break;
            l.setLineWidth(width);
            if (line == m_lines - 1) {
                if (l.textStart() + l.textLength() < m_full.size())
                    shown = m_full.left(l.textStart())
                            + fontMetrics().elidedText(m_full.mid(l.textStart()), Qt::ElideRight, width);
                break;
            }
        }
        layout.endLayout();
    }
    // Setting a text asks for a new layout, which can resize the label and come back here;
    // skipping an equal text ends that circle.
    if (shown != text())
        setText(shown);
    setMaximumHeight(fontMetrics().lineSpacing() * m_lines + contentsMargins().top() + contentsMargins().bottom() + 2);
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the widget tree at once (a lookup no longer finds it); deleted
            // later, since it may be the sender of the running signal.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // For a nested layout this is the inner layout itself, emptied by the call above.
        delete item;
    }
}

BatchedColumn::BatchedColumn(QScrollArea* area, QVBoxLayout* column, QObject* parent)
    : QObject(parent), m_area(area), m_column(column)
{
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &BatchedColumn::onScrolled);
    // The range changes without any scrolling when cards are added or the view is resized, and the
    // space may still need filling.
    connect(bar, &QScrollBar::rangeChanged, this, &BatchedColumn::onScrolled);
}

void BatchedColumn::reset(std::vector<Builder> builders)
{
    clearLayout(m_column);
    m_builders = std::move(builders);
    m_next = 0;
    addMore();
}

// 90 builders come in as 40, 40 and 10. Clearing the finished builders frees what they captured,
// and complete() stays true because m_next is not below a size of 0.
bool BatchedColumn::addMore()
{
    if (complete())
        return false;
    QWidget* host = m_column->parentWidget();
    const size_t end = std::min(m_builders.size(), m_next + kBatch);
    for (; m_next < end; ++m_next)
        m_column->addWidget(m_builders[m_next](host));
    if (complete())
        m_builders.clear();
    return true;
}

// With a maximum of 2000, a value of 1500 and a view 600 high, 500 pixels remain and a batch is
// due. It is added from the event loop, since new cards change the range and would re-enter this
// slot; the timer is dropped if this object is destroyed first.
void BatchedColumn::onScrolled()
{
    if (!m_area || complete())
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    // Within one view's height of the end: the next batch.
    if (bar->maximum() - bar->value() <= m_area->viewport()->height())
        QTimer::singleShot(0, this, [this] { addMore(); });
}

} // namespace rudo::agenda_ui
