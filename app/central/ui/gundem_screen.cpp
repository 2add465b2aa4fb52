/*
 * Assembles a tabbed screen with a notice strip above the tabs. The constructor reads the visible
 * tabs once and fills the tab bar and the page stack from that list in the same order, so one
 * index is valid for the list, the bar and the stack. A change in the bar switches the stack, and
 * selectTab() sets both. The notice strip resizes itself by watching its panel, and the chamber
 * tab swaps its news card when the login changes. With no visible tab the bar and the stack are
 * never created and stay null.
 */
#include "central/ui/gundem_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "central/ui/announcements_screen.h"
#include "central/ui/chamber_news_card.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/feed_widgets.h"
#include "central/ui/home_central_panels.h"
#include "central/ui/news_screen.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace rudo {

namespace {

constexpr int kNoticeHeight = 200; // at most, at text scale 1
constexpr int kChamberNewsLimit = 20;

// The notices in a vertical scroll area as high as they are, at most
// kNoticeHeight (scaled with the text); hidden while the panel shows nothing.
class NoticeArea : public QScrollArea {
public:
    explicit NoticeArea(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("gundem-notices"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("gundem-notice-holder"));
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(12, 10, 12, 0);
        column->setSpacing(0);
        // Announcement cards only: no data-pack offer, no stale reminder.
        m_panel = new HomeNoticePanel(false, 0, holder);
        column->addWidget(m_panel);
        column->addStretch(1);
        setWidget(holder);
        // The panel shows, hides and resizes itself inside the holder, and this filter is how the
        // area learns of it.
        m_panel->installEventFilter(this);
        follow();
    }

    QSize sizeHint() const override
    {
        // The notices wrap, so their height is asked for at the current width. At text scale 1,
        // notices 140 pixels high give 140, while 500 are cut to 200 and scroll.
        int wanted = 0;
        if (QWidget* holder = widget())
            wanted = holder->hasHeightForWidth() ? holder->heightForWidth(width()) : holder->sizeHint().height();
        return {QScrollArea::sizeHint().width(), std::min(wanted, scaled(kNoticeHeight))};
    }
    // The minimum height equals the wanted one, so a layout does not squeeze the strip; the width
    // may shrink freely.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_panel) {
            // LayoutRequest reports changed contents. The two ToParent events report an explicit
            // show or hide even while the screen itself is not visible, when no ordinary show or
            // hide event would come. The event is then passed on, so the panel still handles it.
            const QEvent::Type type = event->type();
            if (type == QEvent::LayoutRequest || type == QEvent::ShowToParent || type == QEvent::HideToParent
                || type == QEvent::FontChange)
                follow();
        }
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        follow(); // wrapped notices grow or shrink with the width
    }

    void changeEvent(QEvent* event) override
    {
        QScrollArea::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            follow();
    }

private:
    void follow()
    {
        // isHidden() tells whether the panel itself was hidden. isVisible() would also be false
        // while this area is hidden, so the area could never come back once it had disappeared.
        setVisible(!m_panel->isHidden());
        const int height = sizeHint().height();
        // Setting the height causes another resizeEvent(), which calls follow() again; the
        // comparison ends that loop as soon as the height is right.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    QWidget* m_panel = nullptr;
};

// The tab bar in the theme's look: flat tabs of their natural width, centred,
// the selected one marked by a line in the primary colour.
QTabBar* makeTabBar(QWidget* parent)
{
    auto* bar = new QTabBar(parent);
    bar->setObjectName(QStringLiteral("gundem-tabs"));
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setElideMode(Qt::ElideNone);
    bar->setDocumentMode(true);
    styleUnderlinedTabs(bar);
    return bar;
}

} // namespace

QString gundemTabLabel(GundemTab tab)
{
    switch (tab) {
    case GundemTab::duyurular:
        return QStringLiteral("Duyurular");
    case GundemTab::oda:
        return QStringLiteral("Oda haberleri");
    case GundemTab::haberler:
        return QStringLiteral("Eczacılık haberleri");
    }
    return {};
}

// Ties each tab to the switch that visibleGundemTabs() asks for a visitor. A new tab needs a case
// here, or it would follow the announcements switch.
AppFeature gundemTabFeature(GundemTab tab)
{
    switch (tab) {
    case GundemTab::duyurular:
        return AppFeature::announcements;
    case GundemTab::oda:
        return AppFeature::chambers;
    case GundemTab::haberler:
        return AppFeature::news;
    }
    return AppFeature::announcements;
}

// The switches are consulted for a visitor only. If just the news feature is enabled, the result
// holds haberler alone, which then has index 0, so a tab's index must not be taken from its enum
// value.
QList<GundemTab> visibleGundemTabs(bool loggedIn)
{
    QList<GundemTab> tabs;
    for (GundemTab tab : kGundemTabs)
        if (loggedIn || UserAccess::instance().isEnabledFor(gundemTabFeature(tab), false))
            tabs.append(tab);
    return tabs;
}

// ---- the chamber tab

GundemChamberTab::GundemChamberTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gundem-oda"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_column = scrollingColumn(this, 720);
    QWidget* host = m_column->parentWidget();

    m_noChamber = textLabel(QStringLiteral("Odanızın haberlerini görmek için üyelik profilinizde ilinizin kayıtlı "
                                           "olması gerekir."),
                            14, host);
    m_noChamber->setObjectName(QStringLiteral("gundem-oda-yok"));
    m_column->addWidget(m_noChamber);

    const ColorScheme& s = AppTheme::current().scheme;
    auto* guide = new QPushButton(QStringLiteral("Bölge Eczacı Odaları rehberi"), host);
    guide->setObjectName(QStringLiteral("gundem-oda-rehber"));
    guide->setIcon(MaterialIcons::icon(QStringLiteral("account_balance"), s.primary, 20));
    guide->setFlat(true);
    guide->setAutoDefault(false);
    guide->setCursor(Qt::PointingHandCursor);
    guide->setMinimumHeight(36);
    guide->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; font-weight: 600; }"
                                        "QPushButton:hover { background: %2; border-radius: 18px; }")
                             .arg(s.primary.name(), rgba(s.primary, 0.08)));
    // The shell is looked up on the click, since the tab has no parent chain to search while it is
    // being built. Outside a shell the click does nothing, and no screen is created.
    connect(guide, &QPushButton::clicked, this, [this] {
        if (AppShell* shell = AppShell::of(this))
            startDetached(shell->push(new ChambersScreen), QStringLiteral("GundemScreen.chambers"));
    });
    m_column->addSpacing(8);
    m_column->addWidget(guide, 0, Qt::AlignLeft);
    m_column->addStretch(1);

    connect(&AuthController::instance(), &AuthController::changed, this, &GundemChamberTab::refresh);
    refresh();
}

// Brings the tab in line with the current login and may be called at any time. If the chamber's
// name is unchanged the existing card stays with what it has loaded; otherwise the old card goes
// and, if there is a chamber, a new one is made.
void GundemChamberTab::refresh()
{
    const std::optional<Chamber> own = ownChamber();
    // The card belongs to one chamber: another chamber gets a fresh card.
    if (m_card && (!own || m_card->chamber().name != own->name)) {
        // Deletion waits for the event loop, so the card is hidden at once to keep it from showing
        // beside its successor. Clearing the pointer lets the next block create the new card.
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (own && !m_card) {
        m_card = new ChamberNewsCard(
            *own, [this](const QString& link) { openWebLink(this, link); }, kChamberNewsLimit,
            m_column->parentWidget());
        m_card->setObjectName(QStringLiteral("gundem-oda-haberleri"));
        // Position 0 keeps the card above the explanation and the guide button, whenever it is
        // created.
        m_column->insertWidget(0, m_card);
    }
    m_noChamber->setVisible(!own);
}

// ---- the screen

GundemScreen::GundemScreen(GundemTab first, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gundemScreen"));
    setWindowTitle(QStringLiteral("Gündem"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Gündem"), this));

    m_tabs = visibleGundemTabs(AuthController::instance().currentUser().has_value());
    // Leaves early with m_bar and m_stack null. currentTab() and selectTab() check the bar, and
    // content() finds no index in the empty list, so none of them touches the missing widgets.
    if (m_tabs.isEmpty()) {
        QVBoxLayout* column = centredColumn(this, 480);
        QLabel* closed = textLabel(QStringLiteral("Gündem bölümleri bu hesaba kapalı."), 16, column->parentWidget());
        closed->setObjectName(QStringLiteral("gundem-kapali"));
        closed->setAlignment(Qt::AlignHCenter);
        column->addWidget(closed);
        return;
    }

    m_bar = makeTabBar(this);
    // The first addTab() already makes the bar emit currentChanged. The signal is connected only
    // after the stack is filled, and selectTab() below sets the starting page.
    for (GundemTab tab : m_tabs)
        m_bar->addTab(gundemTabLabel(tab));
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addStretch(1);
    barRow->addWidget(m_bar, 0);
    barRow->addStretch(1);
    root->addLayout(barRow);

    root->addWidget(new NoticeArea(this));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("gundem-icerik"));
    for (GundemTab tab : m_tabs) {
        QWidget* content = nullptr;
        // Each tab needs a case, as content would otherwise stay null. The pages must be added in
        // the order of m_tabs, because the bar's index is used directly as the stack's.
        switch (tab) {
        case GundemTab::duyurular:
            content = new AnnouncementsScreen;
            break;
        case GundemTab::oda:
            content = new GundemChamberTab;
            break;
        case GundemTab::haberler:
            content = new NewsScreen;
            break;
        }
        m_stack->addWidget(content);
    }
    root->addWidget(m_stack, 1);
    connect(m_bar, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
    // A requested tab that is not visible falls back to the first one: a visitor who may see only
    // haberler gets it even when duyurular was asked for.
    selectTab(m_tabs.contains(first) ? first : m_tabs.first());
}

std::optional<GundemTab> GundemScreen::currentTab() const
{
    if (!m_bar || m_bar->currentIndex() < 0)
        return std::nullopt;
    return m_tabs.value(m_bar->currentIndex());
}

void GundemScreen::selectTab(GundemTab tab)
{
    const qsizetype index = m_tabs.indexOf(tab);
    if (!m_bar || index < 0)
        return;
    // The bar emits currentChanged only when its index really changes, so the stack is set as well
    // and both agree even if the bar was already there.
    m_bar->setCurrentIndex(int(index));
    m_stack->setCurrentIndex(int(index));
}

QWidget* GundemScreen::content(GundemTab tab) const
{
    // The index is -1 for a tab that is not shown, and for every tab when there is no stack.
    const qsizetype index = m_tabs.indexOf(tab);
    return index < 0 ? nullptr : m_stack->widget(int(index));
}

} // namespace rudo
