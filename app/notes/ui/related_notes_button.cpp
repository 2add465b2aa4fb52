/*
 * Builds a small widget around one button, a tool button in the compact form and an outlined push
 * button otherwise, and opens a search page for its phrase on a press. Colours and icon sizes are
 * computed from the current theme and text scale, so the widget remembers which look it was made
 * for. When the application's palette or font changes, event() compares that memory with the
 * present state and restyles the button only if they differ.
 */
#include "notes/ui/related_notes_button.h"

#include "notes/ui/related_notes_screen.h"

#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace rudo {
namespace {

const QString kBookIcon = QStringLiteral("menu_book");

// Joins the primary colour and the text scale into one comparable string: #006a6a at 1.25 gives
// "#006a6a1.25".
QString appearanceKey() { return AppTheme::current().scheme.primary.name() + QString::number(TextScale::factor()); }

} // namespace

RelatedNotesButton::RelatedNotesButton(const QString& query, const QString& label, bool compact, QWidget* parent)
    : QWidget(parent), m_query(query), m_label(label), m_compact(compact)
{
    setObjectName(QStringLiteral("related-notes"));
    auto* row = new QHBoxLayout(this);
    if (m_compact) {
        row->setContentsMargins(0, 0, 0, 0);
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolTip(text());
        m_button = button;
    } else {
        // Set 12 below the view above it.
        row->setContentsMargins(0, 12, 0, 0);
        auto* button = new QPushButton(text(), this);
        // Keeps the Enter key in a surrounding dialog from pressing this button as the default
        // one.
        button->setAutoDefault(false);
        TextScale::setFont(button, 14, QFont::DemiBold);
        m_button = button;
    }
    // The compact form shows only an icon, so this name is what a screen reader has to announce.
    m_button->setAccessibleName(text());
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_button, 0, Qt::AlignLeft);
    row->addStretch(1);
    // Focus given to the wrapper goes to the button, which can then be pressed from the keyboard.
    setFocusProxy(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &RelatedNotesButton::open);
    m_appearance = appearanceKey();
    restyle();
}

QString RelatedNotesButton::text() const { return m_label + QStringLiteral(": \"") + m_query + QLatin1Char('"'); }

void RelatedNotesButton::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const int icon = scaled(m_compact ? 24 : 18);
    m_button->setIcon(MaterialIcons::icon(kBookIcon, s.primary, icon));
    m_button->setIconSize(QSize(icon, icon));
    // The compact button keeps its auto-raise look and gets no style sheet. The hover fill is the
    // primary colour at alpha 20 of 255, so (0, 106, 106) becomes "rgba(0, 106, 106, 20)".
    if (!m_compact)
        m_button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                               " border-radius: 20px; padding: 9px 20px; text-align: left; }"
                                               "QPushButton:hover { background: %3; }")
                                    .arg(s.primary.name(), s.outline.name(),
                                         QStringLiteral("rgba(%1, %2, %3, 20)")
                                             .arg(s.primary.red())
                                             .arg(s.primary.green())
                                             .arg(s.primary.blue())));
}

bool RelatedNotesButton::event(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::ApplicationPaletteChange || type == QEvent::ApplicationFontChange) {
        const QString key = appearanceKey();
        if (key != m_appearance) {
            // Stored before restyling, so that a further event arriving meanwhile finds the key
            // current and does not restyle again.
            m_appearance = key;
            restyle();
        }
    }
    return QWidget::event(event);
}

void RelatedNotesButton::open()
{
    if (AppShell* shell = AppShell::of(this))
        shell->push(createPage(m_query)); // nothing comes back from the page
}

// The page is made without a parent, so the caller has to hand it to an owner.
QWidget* RelatedNotesButton::createPage(const QString& query)
{
    return new RelatedNotesScreen(QStringLiteral("İlgili notlar"), query);
}

} // namespace rudo
