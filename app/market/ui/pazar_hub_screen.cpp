/*
 * Shows the purchasing tools as tappable cards and opens the chosen one. A fixed table in
 * entries() holds the texts, icon and factory of each tool; visibleEntries() filters it by login
 * and feature access, and build() turns the outcome into cards and keeps it in m_shown. A card's
 * click carries only its position, which open() looks up in m_shown, so the cards and that list
 * have to be replaced together. Showing the screen again rebuilds it when the filtered list
 * differs, and a change of appearance schedules a rebuild.
 */
#include "market/ui/pazar_hub_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "calculators/ui/calc_screen_parts.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "market/ui/market_ui_parts.h"
#include "market/ui/net_maliyet_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {

namespace {

// A card of the hub: round badge with the icon, bold title, subtitle, chevron.
// The whole card is the button.
class HubCard : public QAbstractButton {
public:
    // Colours and icon sizes are read once, here, so a card built under another theme or text
    // scale has to be replaced rather than repainted; only paintEvent() reads the scheme afresh.
    HubCard(const PazarHubScreen::Entry& entry, int index)
    {
        setObjectName(QStringLiteral("pazar-card-") + QString::number(index));
        // paintEvent() never draws this text; the visible title is the label below.
        setText(entry.title);
        setAccessibleName(entry.title);
        setAccessibleDescription(entry.subtitle);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(14);
        const int side = calcIconSize(44);
        QColor tint = s.primary;
        tint.setAlphaF(0.14);
        auto* badge = MaterialIcons::label(entry.icon, calcIconSize(24), s.primary);
        badge->setObjectName(QStringLiteral("pazar-badge"));
        badge->setFixedSize(side, side);
        badge->setAlignment(Qt::AlignCenter);
        // The radius is half the side, which makes the badge a circle: a side of 44 gives a radius
        // of 22. The alpha is written with two decimals, here 0.14.
        badge->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,%4); border-radius:%5px;")
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue())
                                 .arg(tint.alphaF(), 0, 'f', 2)
                                 .arg(side / 2));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = calcText(entry.title, 16, QFont::Bold);
        title->setObjectName(QStringLiteral("pazar-title"));
        title->setStyleSheet(QStringLiteral("color:%1;").arg(s.onSurface.name()));
        texts->addWidget(title);
        auto* subtitle = calcText(entry.subtitle, 13, QFont::Normal, QStringLiteral("muted"));
        subtitle->setObjectName(QStringLiteral("pazar-subtitle"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), calcIconSize(24), s.onSurfaceVariant), 0,
                       Qt::AlignVCenter);
        // The labels let the clicks through to the card.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The four size functions forward to the layout, so a card gets the height its labels need at
    // the width it is given. They rely on the layout made in the constructor.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus shows as a two-pixel primary border. Half of that stroke falls outside the
        // outline, which is why the rectangle below is drawn one pixel in from each edge.
        p.setPen(QPen(hasFocus() ? s.primary : s.outlineVariant, hasFocus() ? 2 : 1));
        p.setBrush(isDown() ? s.surfaceContainerHigh : (underMouse() ? s.surfaceContainer : s.surfaceContainerLow));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // The fill depends on underMouse(), so entering and leaving each have to ask for a
        // repaint.
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

} // namespace

const std::vector<PazarHubScreen::Entry>& PazarHubScreen::entries()
{
    // Built once, on the first call, and never changed afterwards: m_shown keeps pointers into
    // this vector, and adding or removing entries later would leave them dangling. Each factory
    // makes a new widget per call.
    static const std::vector<Entry> list{
        {QStringLiteral("Pazaryeri"), QStringLiteral("İlaç dışı ürünlerde firma tekliflerini karşılaştırın"),
         marketIconOr(QStringLiteral("storefront"), QStringLiteral("store")), [] { return new PazaryeriScreen; },
         false},
        {QStringLiteral("Net Maliyet Hesaplayıcı"),
         QStringLiteral("Mal fazlası, iskonto ve vadeyi tek birim maliyete indirin"),
         marketIconOr(QStringLiteral("calculate_outlined"), QStringLiteral("dialpad")),
         [] { return new NetMaliyetScreen; }, false},
        {QStringLiteral("Alışlarımda En Ucuz"), QStringLiteral("Kendi alışlarınızda ürün başına en iyi depo ve koşul"),
         marketIconOr(QStringLiteral("price_check"), QStringLiteral("local_offer")),
         [] { return new AlislarimdaEnUcuzScreen; }, true},
    };
    return list;
}

std::vector<const PazarHubScreen::Entry*> PazarHubScreen::visibleEntries()
{
    const bool loggedIn = AuthController::instance().currentUser().has_value();
    const bool personal = UserAccess::instance().isEnabledFor(AppFeature::personal, loggedIn);
    std::vector<const Entry*> shown;
    // Iterating by reference matters, as the addresses stored are those of the static entries.
    // Without personal access two of the three remain, in the same order.
    for (const Entry& entry : entries())
        if (!entry.needsPersonal || personal)
            shown.push_back(&entry);
    return shown;
}

PazarHubScreen::PazarHubScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pazarHubScreen"));
    setWindowTitle(title());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title(), this));
    m_column = calcPageColumn(this);
    m_column->setSpacing(8);
    m_appearance = calcAppearanceKey();
    build();
}

// Empties the column and fills it again from a fresh filter run. The index captured by each click
// handler is a position in m_shown, valid because both are renewed here.
void PazarHubScreen::build()
{
    clearLayout(m_column);
    m_shown = visibleEntries();
    for (int i = 0; i < int(m_shown.size()); ++i) {
        auto* card = new HubCard(*m_shown[std::size_t(i)], i);
        connect(card, &QAbstractButton::clicked, this, [this, i] { open(i); });
        m_column->addWidget(card);
    }
    // Takes up the spare height, so the cards stay at the top.
    m_column->addStretch(1);
}

QStringList PazarHubScreen::shownTitles() const
{
    QStringList titles;
    for (const Entry* entry : m_shown)
        titles << entry->title;
    return titles;
}

void PazarHubScreen::open(int index)
{
    // An index outside the cards on show is ignored, before anything is recorded.
    if (index < 0 || index >= int(m_shown.size()))
        return;
    const Entry& entry = *m_shown[std::size_t(index)];
    UsageService::instance().recordModule(QStringLiteral("arac:pazar/") + entry.title);
    // Nothing comes back from the tools: the push is not waited for.
    if (AppShell* shell = AppShell::of(this))
        shell->push(entry.build());
}

void PazarHubScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Compares pointers into the static table, so equal lists mean the same cards in the same
    // order, and the existing widgets are kept.
    if (visibleEntries() != m_shown)
        build();
}

void PazarHubScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { build(); });
}

} // namespace rudo
