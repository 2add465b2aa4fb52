/*
 * Shows favourites and recently viewed entries in two forms, a short card and a full screen
 * reached from the card's button. Both read refs from the navigation history and turn them into
 * entries through resolved(). The card fills itself once, in its constructor; the screen rebuilds
 * its body in redraw, at the start, after each removal and when an opened entry completes. Entries
 * open through openQuickEntry with the menu operation given at construction, which the card also
 * hands on to the screen.
 */
#include "reference/ui/quick_access.h"

#include "accounts/auth_controller.h"
#include "core/mask_home_dir.h"
#include "reference/ui/menu_node_visual.h"
#include "system/nav_history.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/section_header.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

const QColor kAmber(0xFF, 0xB3, 0x00);

// The publish right is read at each call, so entries already resolved do not follow a later change
// of it. The card passes a limit; the screen passes none to get the whole list.
std::vector<QuickEntry> resolved(const QStringList& refs, std::optional<int> limit)
{
    return resolveQuickEntries(refs, AuthController::instance().canPublish(), limit);
}

// A row of the card: icon, title and path; a tap opens the entry.
class QuickRow : public TappableFrame {
public:
    QuickRow(const QuickEntry& entry, std::function<void()> onTap, QWidget* parent)
        : TappableFrame(parent, std::move(onTap))
    {
        setObjectName(QStringLiteral("quick-") + entry.ref);
        // Keeps the rows out of the Tab order.
        setFocusPolicy(Qt::NoFocus);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(10);
        row->addWidget(MaterialIcons::label(quickEntryIcon(entry), 20, s.primary, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel(entry.title, this);
        TextScale::setFont(title, 14);
        texts->addWidget(title);
        if (!entry.subtitle.isEmpty()) {
            auto* path = new ElidedLabel(entry.subtitle, this);
            TextScale::setFont(path, 11.5);
            path->setTextColor(s.outline);
            texts->addWidget(path);
        }
        // The texts take all the width the icon leaves, and the labels cut what does not fit.
        row->addLayout(texts, 1);
    }
};

QWidget* labelLine(const QString& glyph, const QString& text, const QColor& color, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 6, 4, 2);
    row->setSpacing(6);
    row->addWidget(MaterialIcons::label(glyph, 16, color, line));
    auto* label = new QLabel(text, line);
    TextScale::setFont(label, 12, QFont::Bold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    row->addWidget(label);
    row->addStretch(1);
    return line;
}

} // namespace

// ---------------------------------------------------------------- card

bool QuickAccessCard::hasContent()
{
    // One entry from either list settles the answer. Resolved entries are tested, not the stored
    // refs, so the result agrees with what the constructor would show.
    const NavHistory history = appNavHistory();
    return !resolved(history.favorites(), 1).empty() || !resolved(history.recents(), 1).empty();
}

QuickAccessCard::QuickAccessCard(OpenMenuOperation openMenu, bool showWhenEmpty, QWidget* parent)
    : QWidget(parent), m_openMenu(std::move(openMenu))
{
    setObjectName(QStringLiteral("quickAccessCard"));
    const NavHistory history = appNavHistory();
    m_favorites = resolved(history.favorites(), kLimit);
    // Recents that are also favourites are dropped below, so more are asked for to make up for
    // them. Say the limit is 5 and there are 3 favourites: 8 recents are requested, and if all 3
    // favourites are among them, 5 remain to fill the section.
    std::vector<QuickEntry> recents = resolved(history.recents(), kLimit + static_cast<int>(m_favorites.size()));
    for (QuickEntry& entry : recents) {
        const bool shownAsFavorite = std::any_of(m_favorites.begin(), m_favorites.end(),
                                                 [&](const QuickEntry& f) { return f.ref == entry.ref; });
        if (!shownAsFavorite && static_cast<int>(m_recents.size()) < kLimit)
            m_recents.push_back(std::move(entry));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(0);
    // The fixed zero size keeps the card from taking room even if something shows it later.
    // Leaving here also means that the card has no title row and no button.
    if (m_favorites.empty() && m_recents.empty() && !showWhenEmpty) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    const ColorScheme& s = AppTheme::current().scheme;
    // A QWidget subclass does not paint its style sheet background without this attribute. The id
    // selector below keeps the background off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#quickAccessCard { background: %1; border-radius: 12px; }")
                      .arg(s.surfaceContainerHighest.name()));

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Hızlı Erişim"), this);
    TextScale::setFont(title, 15, QFont::Bold);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto* all = makeTextButton(QStringLiteral("Tümü"), this);
    all->setObjectName(QStringLiteral("quick-all"));
    connect(all, &QPushButton::clicked, this, [this] {
        // The shell is looked up at the click, since the card may not be inside one yet while it
        // is being built. The screen gets a copy of the operation, so the card can still open its
        // own rows.
        if (AppShell* shell = AppShell::of(this))
            shell->push(new QuickAccessScreen(m_openMenu));
    });
    titleRow->addWidget(all);
    column->addLayout(titleRow);

    // Reached only with showWhenEmpty set, as the other empty case has returned above.
    if (m_favorites.empty() && m_recents.empty()) {
        auto* empty = textLabel(QStringLiteral("Henüz favori veya son bakılan yok."), 13, this,
                                QStringLiteral("muted"));
        column->addWidget(empty);
        return;
    }
    if (!m_favorites.empty()) {
        column->addWidget(labelLine(QStringLiteral("star"), QStringLiteral("Favoriler"), kAmber, this));
        for (const QuickEntry& entry : m_favorites)
            addRow(column, entry);
    }
    if (!m_recents.empty()) {
        column->addWidget(labelLine(QStringLiteral("history"), QStringLiteral("Son bakılanlar"), s.outline, this));
        for (const QuickEntry& entry : m_recents)
            addRow(column, entry);
    }
}

void QuickAccessCard::addRow(QVBoxLayout* column, const QuickEntry& entry)
{
    // The tap handler owns a copy of the entry and holds the card through a guarded pointer, so it
    // does nothing once the card is gone. Nothing follows the call: the card keeps its rows as
    // built.
    column->addWidget(new QuickRow(
        entry,
        [self = QPointer<QuickAccessCard>(this), entry] {
            if (self)
                openQuickEntry(self, entry, self->m_openMenu);
        },
        this));
}

HomeQuickRow::HomeQuickRow(OpenMenuOperation openMenu, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeQuickRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tested before the card is made, so an empty row holds no card at all and takes no room in
    // the page.
    if (!QuickAccessCard::hasContent()) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    m_card = new QuickAccessCard(std::move(openMenu), false, this);
    layout->addWidget(m_card);
}

// ---------------------------------------------------------------- screen

QuickAccessScreen::QuickAccessScreen(OpenMenuOperation openMenu, QWidget* parent)
    : QWidget(parent), m_openMenu(std::move(openMenu)), m_bar(new AppBar(QStringLiteral("Hızlı Erişim"), this))
{
    setObjectName(QStringLiteral("quickAccessScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // A text tool button takes the bar's text colour.
    m_clear = new QToolButton(m_bar);
    m_clear->setText(QStringLiteral("Geçmişi temizle"));
    m_clear->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setObjectName(QStringLiteral("quick-clear"));
    connect(m_clear, &QToolButton::clicked, this, &QuickAccessScreen::clearRecents);
    m_bar->addAction(m_clear);
    root->addWidget(m_bar);
    // Comes last because redraw uses both the clear button and the layout installed above.
    redraw();
}

void QuickAccessScreen::redraw()
{
    // If reading either list throws, both are emptied, so the screen falls back to the empty text
    // instead of showing one list alone.
    try {
        const NavHistory history = appNavHistory();
        m_favorites = resolved(history.favorites(), std::nullopt);
        m_recents = resolved(history.recents(), std::nullopt);
    } catch (const std::exception&) {
        m_favorites.clear();
        m_recents.clear();
    }
    // Clearing touches recents only, so favourites alone do not bring up the button.
    m_clear->setVisible(!m_recents.empty());

    // redraw can run inside a signal from the old body, such as the click on a star. Deleting the
    // body at once would destroy the sender in the middle of its own signal, so it is hidden now
    // and deleted when control is back in the event loop.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("quickBody"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // QLayout's own addWidget takes no stretch, hence the cast; it holds because the constructor
    // installs a QVBoxLayout. The stretch gives the body all the height under the bar.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);

    if (m_favorites.empty() && m_recents.empty()) {
        auto* empty = textLabel(QStringLiteral("Henüz favori veya son bakılan yok. Bir not ya da menünün üstündeki "
                                               "yıldıza dokunarak favorilere ekleyin."),
                                14, m_body, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("quick-empty"));
        empty->setAlignment(Qt::AlignCenter);
        bodyLayout->addWidget(empty, 1);
        return;
    }
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);
    const QColor primary = AppTheme::current().scheme.primary;
    // An empty section leaves out its heading as well. The captures by reference are good only
    // while redraw runs, so the handlers connected inside capture what they need by value.
    auto addSection = [&](const QString& title, const std::vector<QuickEntry>& entries, bool favorites) {
        if (entries.empty())
            return;
        column->addWidget(new SectionHeader(title, list));
        // Starts again at 0 in each section.
        int position = 0;
        for (const QuickEntry& entry : entries) {
            auto* card = new ListCard(quickEntryIcon(entry), primary, entry.title, entry.subtitle, position++, list);
            // Unlike the card, the screen does not drop recents that are also favourites, so one
            // ref can appear twice; the prefix keeps the two object names apart.
            card->setObjectName((favorites ? QStringLiteral("fav-") : QStringLiteral("recent-")) + entry.ref);
            if (favorites) {
                auto* star = new QToolButton(card);
                star->setObjectName(QStringLiteral("unfavorite"));
                star->setAutoRaise(true);
                star->setCursor(Qt::PointingHandCursor);
                star->setToolTip(QStringLiteral("Favorilerden çıkar"));
                star->setAccessibleName(star->toolTip());
                star->setIcon(MaterialIcons::icon(QStringLiteral("star"), kAmber, 22));
                star->setIconSize(QSize(22, 22));
                // The ref is copied because redraw replaces m_favorites. removeFavorite receives a
                // reference to this copy, which stays alive through the redraw since the star is
                // deleted later.
                connect(star, &QToolButton::clicked, this, [this, ref = entry.ref] { removeFavorite(ref); });
                card->setTrailing(star);
            }
            connect(card, &ListCard::tapped, this, [this, entry] { open(entry); });
            column->addWidget(card);
        }
        column->addSpacing(8);
    };
    addSection(QStringLiteral("Favoriler"), m_favorites, true);
    addSection(QStringLiteral("Son bakılanlar"), m_recents, false);
    // Takes up spare height, so that a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(list);
    bodyLayout->addWidget(scroll, 1);
}

void QuickAccessScreen::clearRecents()
{
    // No result is looked at here: redraw reads the history again, so the screen shows what is
    // stored, whether or not the write succeeded.
    guardedWriteSync(this, [] { appNavHistory().clearRecents(); });
    redraw();
}

void QuickAccessScreen::removeFavorite(const QString& ref)
{
    guardedWriteSync(this, [ref] {
        NavHistory history = appNavHistory();
        // Toggling a ref that is no longer a favourite would add it back, so a repeated removal
        // must do nothing.
        if (history.isFavorite(ref))
            history.toggleFavorite(ref);
    });
    redraw();
}

// The entry is taken by value because the coroutine outlives the call, and redraw may meanwhile
// destroy the card whose handler passed it.
QCoro::Task<> QuickAccessScreen::open(QuickEntry entry)
{
    // The screen can be destroyed while the entry is open, so after the wait nothing but this
    // guarded pointer may be used. If the screen is still there, the redraw picks up changes made
    // to the history in the meantime.
    QPointer<QuickAccessScreen> self(this);
    co_await openQuickEntry(this, std::move(entry), m_openMenu);
    if (self)
        self->redraw();
}

} // namespace rudo
