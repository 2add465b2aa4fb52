/*
 * Lays out the bar at the top of a page: back button, title, then actions. Whether the back button
 * shows is worked out from the enclosing AppShell each time the bar is shown or the setting
 * changes, and a click pops the page through that same shell.
 */
#include "widgets/app_bar.h"

#include "widgets/app_shell.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace rudo {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)), m_title(new ElidedLabel(title, this)), m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumHeight(56);
    setStyleSheet(QStringLiteral("#appBar { border-bottom: 1px solid rgba(0, 0, 0, 40); }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 12, 4);
    m_back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back")));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("Geri"));
    // Hidden at first, since the bar usually has no shell around it while it is being built;
    // showEvent() decides later.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] { AppShell::popPageOf(this); });
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    m_title->setTextFormat(Qt::PlainText);
    // A long title wraps in a narrow window instead of widening it.
    m_title->setWordWrap(true);
    layout->addWidget(m_back);
    layout->addSpacing(4);
    layout->addWidget(m_title, 1);
    layout->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title) { m_title->setText(title); }
QString AppBar::title() const { return m_title->text(); }
void AppBar::addAction(QWidget* action) { m_actions->addWidget(action); }

void AppBar::setBackEnabled(bool enabled)
{
    m_backEnabled = enabled;
    updateBack();
}

void AppBar::showEvent(QShowEvent* event)
{
    // AppShell::push() records the new page before making it current, so the depth and top page
    // read here already include it.
    updateBack();
    QWidget::showEvent(event);
}

void AppBar::updateBack()
{
    AppShell* shell = AppShell::of(this);
    QWidget* top = shell ? shell->currentPage() : nullptr;
    // The arrow needs a page above the root and this bar inside the top one. At depth 1 canPop()
    // is false and it stays hidden; at depth 2 only the bar in the second page gets it.
    const bool onPushedPage = shell && shell->canPop() && top && top->isAncestorOf(this);
    m_back->setVisible(m_backEnabled && onPushedPage);
}

QToolButton* appBarGlyphButton(const QString& glyph, const QString& tooltip, const QString& key, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The ligature font draws the glyph name in the bar's text colour.
    button->setFont(MaterialIcons::font(24));
    button->setText(MaterialIcons::resolve(glyph));
    // The glyph's name would size the button by its letters: keep it square.
    button->setFixedWidth(44);
    return button;
}

} // namespace rudo
