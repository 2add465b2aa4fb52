/*
 * Draws the two marks of sample data, a banner and a tag, as text on a rounded fill. The fill
 * colour is read from the theme at every paint, while the text colour, and the banner's icon, are
 * set by restyle(). event() calls restyle() after the base class has handled a palette change, and
 * m_colour lets it return early when the text colour is still the same.
 */
#include "market/ui/market_sample_views.h"

#include "calculators/ui/calc_screen_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace rudo {

namespace {

// Fills the whole widget without an outline, so no half-pixel inset is needed. The painter ends
// when the function returns, which frees the widget for another one.
void fillRounded(QWidget* w, double radius)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), radius, radius);
    p.fillPath(path, calcTertiaryContainer());
}

// A change of theme reaches every widget as an application-wide event.
bool followsTheme(const QEvent* event)
{
    return event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
}

} // namespace

MarketSampleBanner::MarketSampleBanner(QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)),
      m_title(plainLabel(QStringLiteral("Örnek veri — henüz anlaşmalı firma yok"), 14, this, QFont::Bold)),
      m_text(plainLabel(QStringLiteral("Buradaki ürünler, satıcılar ve fiyatlar ekranı göstermek için uydurulmuştur; "
                                       "gerçek teklif değildir."),
                        12.5, this))
{
    setObjectName(QStringLiteral("market-sample-banner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title->setObjectName(QStringLiteral("market-sample-title"));
    m_text->setObjectName(QStringLiteral("market-sample-text"));
    column->addWidget(m_title);
    column->addWidget(m_text);
    row->addLayout(column, 1);
    restyle();
}

void MarketSampleBanner::restyle()
{
    const QColor fg = calcOnTertiaryContainer();
    if (fg.name() == m_colour)
        return;
    // Stored before the sheets are set: a new sheet can bring further palette events, and these
    // must find the colour already up to date.
    m_colour = fg.name();
    showIcon(m_icon, QStringLiteral("science"), 22, fg);
    // The application style sheet outranks a palette: the colour goes in a sheet.
    const QString sheet = QStringLiteral("color: %1;").arg(m_colour);
    m_title->setStyleSheet(sheet);
    m_text->setStyleSheet(sheet);
    update();
}

void MarketSampleBanner::paintEvent(QPaintEvent*) { fillRounded(this, 12); }

bool MarketSampleBanner::event(QEvent* event)
{
    const bool result = QFrame::event(event);
    if (followsTheme(event))
        restyle();
    return result;
}

MarketSampleTag::MarketSampleTag(QWidget* parent) : QLabel(QStringLiteral("ÖRNEK"), parent)
{
    setObjectName(QStringLiteral("market-sample-tag"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(6, 1, 6, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    TextScale::setFont(this, 10, QFont::Black);
    // Works on a copy of the font just set, so the size and weight stay and the spacing is added.
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    setFont(f);
    restyle();
}

void MarketSampleTag::restyle()
{
    const QColor fg = calcOnTertiaryContainer();
    if (fg.name() == m_colour)
        return;
    m_colour = fg.name();
    setStyleSheet(QStringLiteral("color: %1;").arg(m_colour));
}

void MarketSampleTag::paintEvent(QPaintEvent* event)
{
    // The fill goes first, under the text, and its painter is gone before QLabel opens its own;
    // two painters must not be active on one widget.
    fillRounded(this, 4);
    QLabel::paintEvent(event);
}

bool MarketSampleTag::event(QEvent* event)
{
    // The base class sees the event first, so restyle() runs after QLabel has taken in the new
    // palette.
    const bool result = QLabel::event(event);
    if (followsTheme(event))
        restyle();
    return result;
}

} // namespace rudo
