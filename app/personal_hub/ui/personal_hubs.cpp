/*
 * Builds the hub screens as scrolling stacks of tappable cards, with panels of this month's
 * figures inserted above them. The constructors create the cards once and finish with reload(),
 * which reads the records again and replaces only what depends on them: badges, subtitles and
 * panels. A tap goes through openDetached() to open(), which pushes the page and has reload()
 * called once it closes. Both reload() versions ask checkAccess() first and read nothing when it
 * refuses. Figures from boxes that may be locked are paired with a text naming what they lack, so
 * a partial sum is not taken for the whole.
 */
#include "personal_hub/ui/personal_hubs.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "finance/credit_card_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/insurance_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance/loan_repository.h"
#include "office/office_boxes.h"
#include "office/staff_repository.h"
#include "office/vehicle.h"
#include "personal/record_box.h"
#include "personal_hub/ui/reminder_screen_support.h"
#include "reference/ui/placeholder_page.h"
#include "system/personal_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

using namespace Qt::Literals::StringLiterals;

// Shared by the count badge and the lock that takes its place, so both look like the same mark.
const QColor kHubBadgeRed(0xE53935);

// Makes a pill that grows with its text. Only the minimum size is set, so one digit gives a circle
// and longer numbers widen it.
QLabel* hubCountBadge(int count, int size, QWidget* parent)
{
    auto* badge = textLabel(QString::number(count), size * 0.55, parent);
    badge->setAlignment(Qt::AlignCenter);
    const int h = scaled(size);
    badge->setMinimumSize(h, h);
    // Half the height as radius keeps the ends round at any width. With h = 24 the radius is 12
    // and the side padding 24 / 5 = 4.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; padding: 0 %3px; "
                                        "font-weight: bold; }")
                             .arg(rgb(kHubBadgeRed))
                             .arg(h / 2)
                             .arg(h / 5));
    return badge;
}

// The screen registered under the key, or the placeholder page with the title.
std::function<QWidget*()> keyed(const QString& key, const QString& title)
{
    // The title is captured by value because the builder is kept in tiles, menus and click
    // handlers and runs long after this call has returned.
    return pageByKey(key, [title] {
        auto* page = new QWidget;
        buildPlaceholderPage(page, title);
        return page;
    });
}

// Under a panel's figures: which sections' records they lack.
void addMissingLine(QVBoxLayout* layout, QWidget* panel, const QString& missing, const QString& key)
{
    auto* line = textLabel(missing, 12, panel, u"muted"_s);
    line->setObjectName(key);
    layout->addWidget(line);
}

// The boxes the monthly load reads: credit cards, loans and leases.
const QStringList& monthlyLoadBoxes()
{
    // Has to name the box of each repository that BenimHayatimScreen::reloadExtra() sums. A source
    // added there but not here would shrink the load without a word while its box is locked.
    static const QStringList boxes{kCreditCardsBox, kLoansBox, kLeaseContractsBox};
    return boxes;
}

// Returns the panel and, through `layout`, the column the caller fills. The panel owns that layout
// and is the parent of the labels put in it, so deleting the panel removes everything at once; the
// reloads rely on this. The caller still has to insert the panel into the screen's column.
QWidget* panelFrame(QWidget* parent, QVBoxLayout** layout)
{
    auto* panel = new QFrame(parent);
    const auto& s = AppTheme::current().scheme;
    panel->setObjectName(u"hub-panel"_s);
    panel->setStyleSheet(
        QStringLiteral("QFrame#hub-panel { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    *layout = new QVBoxLayout(panel);
    (*layout)->setContentsMargins(16, 12, 16, 12);
    (*layout)->setSpacing(8);
    return panel;
}

// The rounded bar of the monthly load: one segment per amount, widths relative.
class LoadBar : public QWidget {
public:
    // Works out the widths once. The parts never change afterwards, since a reload builds a new
    // bar along with its panel.
    LoadBar(std::vector<std::pair<double, QColor>> parts, QWidget* parent) : QWidget(parent), m_parts(std::move(parts))
    {
        std::vector<double> amounts;
        for (const auto& p : m_parts)
            amounts.push_back(p.first);
        // One width comes back per amount, in the same order, so paintEvent() can use one index
        // for m_parts and m_widths.
        m_widths = loadBarWidths(amounts);
        setFixedHeight(14);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 7, 7);
        // Clipping rounds only the outer ends of the bar, while the borders between segments stay
        // straight. The radius 7 is half the fixed height of 14.
        p.setClipPath(clip);
        // The widths need not add up to 1000: three equal amounts give 333 each, 999 in all.
        // Dividing by their real sum makes the segments fill the bar exactly.
        double sum = 0;
        for (int w : m_widths)
            sum += w;
        // Without a positive width there is nothing to draw, and the division below would be by
        // zero.
        if (sum <= 0)
            return;
        // The position is kept as a double and not rounded per segment, so each segment starts
        // exactly where the last one ended.
        double x = 0;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            const double w = width() * m_widths[i] / sum;
            p.fillRect(QRectF(x, 0, w, height()), m_parts[i].second);
            x += w;
        }
    }

private:
    std::vector<std::pair<double, QColor>> m_parts;
    std::vector<int> m_widths;
};

} // namespace

// Starts from a plain ListCard and puts word-wrapping labels in place of its title and below it.
// The colours are read from the theme when the card is built.
ListCard* hubCard(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                  QWidget* parent)
{
    auto* card = new ListCard(icon, color, title, {}, std::nullopt, parent);
    // The hubs' long titles wrap instead of being cut with an ellipsis.
    auto* heading = new QLabel(title);
    heading->setObjectName(u"kart-baslik"_s);
    heading->setWordWrap(true);
    TextScale::setFont(heading, 15, QFont::DemiBold);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(AppTheme::current().scheme.onSurface)));
    card->setTitleView(heading);
    auto* text = new QLabel(subtitle, card);
    // HubGridScreen::reload() finds the subtitle by this name to swap its text. Under another name
    // the locked notice would silently not appear.
    text->setObjectName(u"kart-alt"_s);
    text->setWordWrap(true);
    TextScale::setFont(text, 12);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(AppTheme::current().scheme.outline)));
    card->setExtra(text);
    // A fixed height would be the height at the label's own guess of its
    // width; the wrapped text needs the height for the width it gets.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return card;
}

// Draws the lock at three quarters of the badge's height, so a scaled size of 16 gives a 12 pixel
// icon. The size is fixed because, unlike a count, the icon never grows.
QLabel* lockedBellBadge(int size, QWidget* parent)
{
    const int h = scaled(size);
    auto* badge = new QLabel(parent);
    badge->setObjectName(u"zil-kilit"_s);
    // The badge lies on top of the bell and would otherwise take the clicks meant for it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setPixmap(MaterialIcons::pixmap(u"lock"_s, h * 3 / 4, Qt::white, badge->devicePixelRatioF()));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(h, h);
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: %2px; }").arg(rgb(kHubBadgeRed)).arg(h / 2));
    return badge;
}

// Has the chevron's size as well, so a tile's layout does not shift when it becomes locked or
// unlocked. Each call makes a new label, one per locked tile.
QLabel* lockedCountMark()
{
    QLabel* mark = MaterialIcons::label(u"lock"_s, scaled(24), AppTheme::current().scheme.onSurfaceVariant);
    mark->setObjectName(u"kilit"_s);
    mark->setToolTip(u"Hatırlatma sayısı gösterilemiyor."_s);
    return mark;
}

// Takes two passes: first the sum of the positive amounts, then each one's share of it in
// thousandths. {3000, 1000, 0} gives {750, 250, 0}. In {100000, 10} the second share rounds to 0
// and is raised to 1, so a tiny amount still shows. Entries without a segment stay in the result
// as 0, which keeps its indices in step with the input.
std::vector<int> loadBarWidths(const std::vector<double>& amounts)
{
    double sum = 0;
    for (double a : amounts)
        if (a > 0)
            sum += a;
    std::vector<int> widths;
    for (double a : amounts)
        widths.push_back(a > 0 && sum > 0 ? std::max(1, int(std::lround(a / sum * 1000))) : 0);
    return widths;
}

// Adds up two kinds of sources. Documents, loans and insurance report total, paid and remaining
// themselves; the other five give one amount each.
MonthlyPaymentSummary readMonthlyPaymentSummary()
{
    const FinancialDocumentSummary docs = FinancialDocumentRepository().monthlySummary();
    const LoanMonthlySummary loans = LoanRepository().monthlySummary();
    const InsuranceSummary insurance = InsuranceRepository().monthlySummary();
    MonthlyPaymentSummary s;
    // These amounts come without a paid share, so they count in total and remaining but not in
    // paid. If the three main sources total 10000 with 4000 paid and 6000 remaining, and 2000 is
    // included, the result is 12000, 4000 and 8000.
    s.included = VehicleRepository().totalIncludedAmount() + StaffRepository::totalSeveranceAmount()
                 + ExpenseRepository().totalIncludedThisMonth() + CreditCardRepository().totalIncludedAmount()
                 + LeaseContractRepository().totalIncludedAmount();
    s.total = docs.total + loans.total + insurance.total + s.included;
    s.paid = docs.paid + loans.paid + insurance.paid;
    s.remaining = docs.remaining + loans.remaining + insurance.remaining + s.included;
    return s;
}

const QStringList& monthlyPaymentSummaryBoxes()
{
    // Eight boxes for the eight repositories read above; both lists have to change together.
    static const QStringList boxes{kFinancialDocumentsBox, kLoansBox,         kInsuranceRecordsBox,
                                   kVehiclesBox,           kStaffBox,         kExpensesBox,
                                   kCreditCardsBox,        kLeaseContractsBox};
    return boxes;
}

// ---- HubScreenBase ----

HubScreenBase::HubScreenBase(const QString& title, const QString& objectName, bool withBadge, QWidget* parent)
    : QWidget(parent)
{
    // The object name also forms the names of the background tasks, such as
    // "DodozOdirozeScreen.open".
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBar(title, this);
    m_bell = appBarGlyphButton(u"notifications"_s, u"Hatırlatmalar"_s, u"hatirlatmalar-zil"_s, m_bar);
    // Badge and lock are created together or not at all. Without them both pointers stay null,
    // which bellBadge(), bellLocked(), setBellCount() and eventFilter() check for.
    if (withBadge) {
        m_bellBadge = hubCountBadge(0, 16, m_bell);
        m_bellBadge->setObjectName(u"zil-rozet"_s);
        m_bellBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bellBadge->hide();
        m_bellLock = lockedBellBadge(16, m_bell);
        m_bellLock->hide();
        // The badges are placed by hand and not by a layout, so they have to be moved whenever the
        // bell changes size.
        m_bell->installEventFilter(this);
    }
    m_bar->addAction(m_bell);
    outer->addWidget(m_bar);
    connect(m_bell, &QToolButton::clicked, this,
            [this] { openDetached(keyed(PageKey::RemindersScreen, u"Hatırlatmalar"_s)); });

    m_body = new QWidget(this);
    outer->addWidget(m_body, 1);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_column = scrollingColumn(m_body, 720);
    m_column->setSpacing(8);

    // Sits below the body with the same stretch. On a refusal checkAccess() hides the body and
    // this label takes over its space.
    m_notice = textLabel(QString(), 15, this, u"muted"_s);
    m_notice->setObjectName(u"hub-uyari"_s);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(24, 24, 24, 24);
    m_notice->hide();
    outer->addWidget(m_notice, 1);
}

// Asks isHidden() and not isVisible(), because a child of a window that is not on screen yet is
// not visible even when its own state says shown. bellLocked() and notice() do the same for that
// reason.
QString HubScreenBase::bellBadge() const
{
    return !m_bellBadge || m_bellBadge->isHidden() ? QString() : m_bellBadge->text();
}

bool HubScreenBase::bellLocked() const { return m_bellLock && !m_bellLock->isHidden(); }

QString HubScreenBase::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

// Sets the notice on both outcomes. When access is allowed it also clears a read error left by an
// earlier load, so it has to run before the load that may show a new one.
bool HubScreenBase::checkAccess()
{
    const bool allowed = personalRecordsAvailable();
    m_notice->setText(allowed ? QString() : personalLoginText());
    m_notice->setVisible(!allowed);
    m_body->setVisible(allowed);
    return allowed;
}

// Does nothing on a hub built without a badge.
void HubScreenBase::setBellCount(int count, const QString& missing)
{
    if (m_bellBadge)
        showBellCount(m_bell, m_bellBadge, m_bellLock, count, missing);
}

// Passes the event on to the base class instead of returning true, so the bell still handles its
// own resize.
bool HubScreenBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bell && event->type() == QEvent::Resize && m_bellBadge)
        placeBellBadges(m_bell, m_bellBadge, m_bellLock);
    return QWidget::eventFilter(watched, event);
}

// Lets signal handlers, which cannot await, start the task. The name tells which screen it came
// from.
void HubScreenBase::openDetached(std::function<QWidget*()> build)
{
    startDetached(open(std::move(build)), objectName() + u".open"_s);
}

// Not a coroutine itself: it hands on the task from pushThen(). Since reload() is virtual, the
// callback refreshes the derived screen that opened the page.
QCoro::Task<> HubScreenBase::open(std::function<QWidget*()> build)
{
    return AppShell::pushThen(this, std::move(build), [this] { reload(); });
}

// ---- HubGridScreen ----

HubGridScreen::HubGridScreen(const QString& title, const QString& objectName, std::vector<Tile> tiles, QWidget* parent)
    : HubScreenBase(title, objectName, true, parent), m_tiles(std::move(tiles))
{
    // Fills m_cards in the order of m_tiles; reload() depends on card i belonging to tile i.
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& t = m_tiles[i];
        auto* card = hubCard(t.icon, t.color, t.title, t.subtitle, m_body);
        card->setObjectName(u"ozellik-"_s + QString::number(i));
        m_column->addWidget(card);
        m_cards.push_back(card);
        // Captures the index and not `t`, so the handler looks the builder up in m_tiles at the
        // time of the tap.
        connect(card, &ListCard::tapped, this, [this, i] { openDetached(m_tiles[i].build); });
    }
    // The stretch takes the spare height and keeps the cards at the top. The first reload() is
    // left to the derived constructors, because a virtual call from here would not reach their
    // reloadExtra().
    m_column->addStretch(1);
}

void HubGridScreen::addMenu(const std::vector<std::pair<QString, std::function<QWidget*()>>>& entries)
{
    auto* button = appBarGlyphButton(u"more_vert"_s, u"Diğer"_s, u"hub-menu"_s, m_bar);
    auto* menu = new QMenu(button);
    for (const auto& [label, build] : entries) {
        // A copy for the handler to keep: callers pass a temporary list that is gone by the time
        // an action fires.
        auto builder = build;
        connect(menu->addAction(label), &QAction::triggered, this, [this, builder] { openDetached(builder); });
    }
    button->setMenu(menu);
    // Opens the menu as soon as the button is pressed, as the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    m_bar->addAction(button);
}

// Goes from access check to loading, then tile by tile, and last to the bell and the extra panel,
// which need the loop's sum or follow the same access check.
void HubGridScreen::reload()
{
    std::vector<ReminderEntry> entries;
    if (!checkAccess())
        return;
    auto loaded = loadReminders(objectName() + u".load"_s);
    // Unlike a refusal, a read error leaves the tiles on screen beside the notice. `entries` stays
    // empty, and subtitles, locks and the extra panel are still brought up to date.
    if (const QString* error = std::get_if<QString>(&loaded)) {
        m_notice->setText(*error);
        m_notice->show();
    } else {
        entries = std::move(std::get<std::vector<ReminderEntry>>(loaded));
    }
    int sum = 0;
    QStringList tileBoxes;
    // This list is appended to and must start empty. m_counts needs no clearing, because insert()
    // overwrites the value under the same prefix.
    m_lockedCounts.clear();
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // A reminder belongs to the tile whose prefix its id starts with, so an id beginning with
        // "kira_" counts for the lease tile. No prefix in a grid may be the start of another, or a
        // reminder would count twice in the sum. Ids that match no tile are left out of the bell's
        // number too.
        int n = 0;
        for (const ReminderEntry& e : entries)
            if (e.id.startsWith(m_tiles[i].prefix))
                ++n;
        // Stored even if the tile turns out to be locked, so count() may be partial;
        // isCountLocked() tells when.
        m_counts.insert(m_tiles[i].prefix, n);
        sum += n;
        // A locked box's reminders read as none: the tile tells why in place
        // of its subtitle and shows no count that would pass for the whole.
        // So does a tile whose own section's records are locked, reminders or
        // not (the daily task list has none).
        const QStringList boxes = ReminderService().sourceBoxes({m_tiles[i].prefix});
        // Only the boxes that reminders come from are collected for the bell. A locked section box
        // that feeds no reminders locks its tile but leaves the bell's count complete.
        tileBoxes << boxes;
        QStringList shown = boxes;
        for (const QString& box : boxesOfSection(m_tiles[i].title)) {
            if (!shown.contains(box))
                shown << box;
        }
        const QString locked = lockedRecordsText(shown);
        if (auto* subtitle = m_cards[i]->findChild<QLabel*>(u"kart-alt"_s))
            subtitle->setText(locked.isEmpty() ? m_tiles[i].subtitle : locked);
        // The lock comes before the count: a tile with three readable reminders and one locked box
        // shows the lock and not a 3.
        QWidget* trailing = nullptr;
        if (!locked.isEmpty()) {
            m_lockedCounts << m_tiles[i].prefix;
            trailing = lockedCountMark();
        } else if (n >= 1) {
            trailing = hubCountBadge(n, 24, nullptr);
            trailing->setObjectName(u"sayi-rozet"_s);
        } else {
            trailing = MaterialIcons::label(u"chevron_right"_s, scaled(24),
                                            AppTheme::current().scheme.onSurfaceVariant);
            trailing->setObjectName(u"ok"_s);
        }
        m_cards[i]->setTrailing(trailing);
    }
    // The sum covers this grid's tiles only, and the missing text is made from the same tiles'
    // boxes, so the two match.
    setBellCount(sum, missingRemindersText(tileBoxes));
    reloadExtra();
}

// ---- DodozOdirozeScreen ----

DodozOdirozeScreen::DodozOdirozeScreen(QWidget* parent)
    : HubGridScreen(
        u"Dodoz Odiroze"_s, u"DodozOdirozeScreen"_s,
        {
            {u"Günlük İş Listesi"_s, u"Bugün yapılacaklar: soğuk zincir, kasa, narkotik defteri"_s, u"gunlukis_"_s,
             u"checklist"_s, QColor(0x3949AB), keyed(PageKey::PharmacyTasksScreen, u"Günlük İş Listesi"_s)},
            {u"Eczane Durumu"_s, u"Alacaklar, yükümlülükler ve nakit takvimi"_s, u"eczdurum_"_s, u"insights"_s,
             QColor(0x00897B), keyed(PageKey::PharmacyPositionScreen, u"Eczane Durumu"_s)},
            {u"Eczane Analizi"_s, u"Paket program verisiyle stok, satış, alım ve denge"_s, u"analiz_"_s, u"insights"_s,
             QColor(0x00838F), keyed(PageKey::PharmacyAnalysisScreen, u"Eczane Analizi"_s)},
            {u"SGK Alacaklarım"_s, u"Kesilen faturalar, gelen ödemeler ve fark"_s, u"sgk_"_s, u"account_balance"_s,
             QColor(0x1565C0), keyed(PageKey::SgkReceivablesScreen, u"SGK Alacaklarım"_s)},
            {u"Çek/Senet Takibi"_s, u"Ödenecek ve ödenmiş evraklar"_s, u"cek_senet_"_s, u"receipt_long"_s,
             QColor(0xFBC02D), keyed(PageKey::FinancialDocumentsScreen, u"Çek/Senet Takibi"_s)},
            {u"Terazi Kalibrasyon Takibi"_s, u"Yasal kalibrasyon süreleri"_s, u"terazi_"_s, u"balance"_s,
             QColor(0x7B1FA2), keyed(PageKey::ScaleCalibrationListScreen, u"Terazi Kalibrasyon Takibi"_s)},
            {u"Yangın Tüpü Geçerlilik Takibi"_s, u"Dolum ve bakım tarihleri"_s, u"yangin_"_s,
             u"local_fire_department"_s, QColor(0xE53935),
             keyed(PageKey::FireExtinguisherListScreen, u"Yangın Tüpü Geçerlilik Takibi"_s)},
            {u"Kira Sözleşmeleri Takibi"_s, u"Kira artış dönemleri"_s, u"kira_"_s, u"home_work"_s, QColor(0x00897B),
             keyed(PageKey::LeaseContractListScreen, u"Kira Sözleşmeleri Takibi"_s)},
            {u"Personel İzin Takibi"_s, u"İzin hakkı ve dönüş tarihleri"_s, u"izin_"_s, u"event_busy"_s,
             QColor(0x3949AB), keyed(PageKey::LeaveRecordListScreen, u"Personel İzin Takibi"_s)},
            {u"Araç Muayene ve Sigorta Takibi"_s, u"Muayene, trafik sigortası, kasko"_s, u"arac_"_s,
             u"directions_car"_s, QColor(0x546E7A),
             keyed(PageKey::VehicleListScreen, u"Araç Muayene ve Sigorta Takibi"_s)},
            {u"Sigorta İşlemleri"_s, u"Eczane Sigortası ve Reçete Kesinti Sigortası"_s, u"sigorta_"_s, u"shield"_s,
             QColor(0x00838F), keyed(PageKey::InsuranceHubScreen, u"Sigorta İşlemleri"_s)},
            {u"Şifrelerim"_s, u"Modem, Medula, İTS, ÜTS ve diğer sistem şifreleri"_s, u"sifre_"_s, u"lock"_s,
             QColor(0x616161), keyed(PageKey::PasswordGateScreen, u"Şifrelerim"_s)},
            {u"Masraf İşlemleri"_s, u"Vergi, SGK, faturalar ve diğer işletme giderleri"_s, u"masraf_"_s,
             u"receipt_long_outlined"_s, QColor(0x8D6E63), keyed(PageKey::ExpenseListScreen, u"Masraf İşlemleri"_s)},
            {u"Resmi Belgeler"_s, u"Ruhsatname, İSG, DASK ve diğer belgeler"_s, u"belge_"_s, u"description"_s,
             QColor(0x455A64), keyed(PageKey::OfficialDocumentListScreen, u"Resmi Belgeler"_s)},
            {u"Vergi/SGK Resmi Takvimi"_s, u"Beyanname ve bildirge tarihleri (genel bilgi)"_s, u"vergi_"_s,
             u"event_available"_s, QColor(0x6D4C41),
             keyed(PageKey::TaxDeadlineListScreen, u"Vergi/SGK Resmi Takvimi"_s)},
        },
        parent)
{
    // These lists have no tile and no reminder prefix, so they take no part in the counts. They
    // still open through openDetached(), which reloads the grid when they close.
    addMenu({{u"Depo/Firma Listesi"_s, keyed(PageKey::SupplierListScreen, u"Depo/Firma Listesi"_s)},
             {u"Personel Listesi"_s, keyed(PageKey::StaffListScreen, u"Personel Listesi"_s)}});
    reload();
}

// ---- BenimHayatimScreen ----

BenimHayatimScreen::BenimHayatimScreen(QWidget* parent)
    : HubGridScreen(
        u"Devav Ododida"_s, u"BenimHayatimScreen"_s,
        {
            {u"Hayat Durumu"_s, u"Net servet: varlıklar, borçlar ve eczane pozisyonu"_s, u"hayatdurum_"_s,
             u"pie_chart"_s, QColor(0x00695C), keyed(PageKey::LifePositionScreen, u"Hayat Durumu"_s)},
            {u"Kredi Kartı Takibim"_s, u"Hesap kesimi, son ödeme tarihi"_s, u"kkart_"_s, u"credit_card"_s,
             QColor(0x1E88E5), keyed(PageKey::CreditCardListScreen, u"Kredi Kartı Takibim"_s)},
            {u"Banka Kredi Takibim"_s, u"Taksit planı ve kalan borç"_s, u"bkredi_"_s, u"account_balance"_s,
             QColor(0x6D4C41), keyed(PageKey::LoanListScreen, u"Banka Kredi Takibim"_s)},
            {u"Yatırımlarım"_s, u"Taşınmaz, mevduat ve net değer tablosu"_s, u"yatirim_"_s, u"account_balance_wallet"_s,
             QColor(0x2E7D32), keyed(PageKey::InvestmentListScreen, u"Yatırımlarım"_s)},
        },
        parent)
{
    addMenu({{u"Banka Listesi"_s, keyed(PageKey::BankListScreen, u"Banka Listesi"_s)}});
    // Called here and not in the base constructor so that this class's reloadExtra() runs and the
    // load panel is there from the start.
    reload();
}

// Rebuilds the load panel from scratch. It ends in one of three states: no panel, a heading with
// only the missing line, or the full panel with total, bar and one row per positive amount.
void BenimHayatimScreen::reloadExtra()
{
    double cards = 0, loans = 0, rent = 0;
    // A card without a statement amount adds 0.
    for (const CreditCard& c : CreditCardRepository().all())
        cards += c.statementAmount.value_or(0);
    // Loans that are paid off are skipped, as their instalment no longer weighs on the month.
    for (const Loan& l : LoanRepository().all())
        if (!l.isFullyPaid())
            loans += l.monthlyPayment();
    for (const LeaseContract& l : LeaseContractRepository().all())
        rent += l.currentRentAmount;

    // Deleting the widget also takes it out of the column. The pointer is cleared at once because
    // the function may return early, and loadPanel() must not give out a deleted panel.
    delete m_loadPanel;
    m_loadPanel = nullptr;
    const double sum = cards + loans + rent;
    // Records of a locked box read as none: the panel says which it lacks
    // rather than showing a smaller load, or none.
    const QString missing = lockedSourcesText(monthlyLoadBoxes());
    // Written as !(sum > 0) so that a sum that is not a number counts as no load too.
    if (!(sum > 0) && missing.isEmpty())
        return;
    QVBoxLayout* layout = nullptr;
    m_loadPanel = panelFrame(m_body, &layout);
    m_loadPanel->setObjectName(u"yuk-paneli"_s);
    auto* head = new QHBoxLayout;
    auto* heading = textLabel(u"Aylık Finansal Yük Dağılımı"_s, 15, m_loadPanel);
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    if (sum > 0) {
        auto* total = textLabel(formatMoneyDisplay(sum), 15, m_loadPanel);
        total->setObjectName(u"yuk-toplami"_s);
        head->addWidget(total);
    }
    layout->addLayout(head);
    if (!(sum > 0)) {
        addMissingLine(layout, m_loadPanel, missing, u"yuk-eksik"_s);
        // Index 0 puts the panel above the cards, which the constructor has already added.
        m_column->insertWidget(0, m_loadPanel);
        return;
    }
    // One table feeds both the bar and the rows below it, so a segment and its dot share the same
    // colour and order.
    const std::vector<std::tuple<QString, double, QColor>> lines = {
        {u"Kredi Kartı"_s, cards, QColor(0x1E88E5)},
        {u"Banka Kredisi"_s, loans, QColor(0x6D4C41)},
        {u"Kira"_s, rent, QColor(0x00897B)},
    };
    std::vector<std::pair<double, QColor>> parts;
    for (const auto& [label, amount, color] : lines)
        if (amount > 0)
            parts.emplace_back(amount, color);
    // With cards 6000, loans 3000 and no rent, the total reads 9000, the bar gets two segments of
    // 667 and 333, and two rows follow.
    layout->addWidget(new LoadBar(parts, m_loadPanel));
    for (const auto& [label, amount, color] : lines) {
        if (!(amount > 0))
            continue;
        auto* row = new QHBoxLayout;
        auto* dot = new QLabel(m_loadPanel);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(rgb(color)));
        row->addWidget(dot);
        auto* text = textLabel(label + u": "_s + formatMoneyDisplay(amount), 13, m_loadPanel);
        text->setObjectName(u"yuk-satiri"_s);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    // The amounts that could be read are shown along with the names of the sections they lack.
    if (!missing.isEmpty())
        addMissingLine(layout, m_loadPanel, missing, u"yuk-eksik"_s);
    m_column->insertWidget(0, m_loadPanel);
}

// ---- DodozOdirozeHayatimHubScreen ----

DodozOdirozeHayatimHubScreen::DodozOdirozeHayatimHubScreen(QWidget* parent)
    : HubScreenBase(u"Dodoz Odiroze / Hayatım"_s, u"DodozOdirozeHayatimHubScreen"_s, false, parent)
{
    // Unlike HubGridScreen::Tile it has no prefix: these cards show no reminder counts.
    struct Card {
        QString icon;
        QColor color;
        QString title;
        QString subtitle;
        std::function<QWidget*()> build;
    };
    // The first two cards create their screens directly, as both classes are defined here. The
    // third goes through the page key and so has a placeholder to fall back on.
    const std::vector<Card> cards = {
        {u"local_pharmacy"_s, QColor(0x5E35B1), u"Dodoz Odiroze"_s,
         u"Çek/Senet, terazi, yangın tüpü, kira, personel izni ve araç takibi"_s,
         [] { return new DodozOdirozeScreen; }},
        {u"favorite_border"_s, QColor(0xD81B60), u"Devav Ododida"_s, u"Kredi kartı ve banka kredisi takibi"_s,
         [] { return new BenimHayatimScreen; }},
        {u"event_note"_s, QColor(0x00897B), u"Hatırlatma Listem"_s,
         u"Randevular, doktor muayeneleri, doğum günleri ve özel günler"_s,
         keyed(PageKey::HatirlatmaListemScreen, u"Hatırlatma Listem"_s)},
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        auto* card = hubCard(c.icon, c.color, c.title, c.subtitle, m_body);
        card->setObjectName(u"modul-"_s + QString::number(i));
        // Set once, because this hub's reload() changes only the summary panel and never the
        // cards.
        card->setTrailing(
            MaterialIcons::label(u"chevron_right"_s, scaled(24), AppTheme::current().scheme.onSurfaceVariant));
        m_column->addWidget(card);
        m_cards.push_back(card);
        // `cards` is local to the constructor, so the handler needs its own copy of the builder.
        auto build = c.build;
        connect(card, &ListCard::tapped, this, [this, build] { openDetached(build); });
    }
    m_column->addStretch(1);
    reload();
}

// Drops the old panel and figures before the access check, so after a refusal summary() is all
// zeros and summaryPanel() is null.
void DodozOdirozeHayatimHubScreen::reload()
{
    delete m_summaryPanel;
    m_summaryPanel = nullptr;
    m_summary = {};
    if (!checkAccess())
        return;
    m_summary = readMonthlyPaymentSummary();
    // Records of a locked box read as none: the panel says which it lacks
    // rather than showing smaller sums, or none.
    const QString missing = lockedSourcesText(monthlyPaymentSummaryBoxes());
    if (!(m_summary.total > 0) && missing.isEmpty())
        return;
    QVBoxLayout* layout = nullptr;
    m_summaryPanel = panelFrame(m_body, &layout);
    m_summaryPanel->setObjectName(u"ozet-paneli"_s);
    layout->addWidget(textLabel(u"Bu Ay Ödeme Özeti"_s, 16, m_summaryPanel));
    // Nothing to pay, but a box is locked: the panel shows only its heading and what is missing,
    // not a row of zeros.
    if (!(m_summary.total > 0)) {
        addMissingLine(layout, m_summaryPanel, missing, u"ozet-eksik"_s);
        m_column->insertWidget(0, m_summaryPanel);
        return;
    }
    QString line = u"Çek/Senet, Banka Kredisi ve Sigorta tutarları"_s;
    // The included amounts get no column of their own. This addition to the text tells that they
    // are part of the total and the remaining sum.
    if (m_summary.included > 0)
        line += u" + genel hesaba dahil edilen araç/tazminat/masraf/kredi kartı/kira tutarları"_s;
    auto* lineLabel = textLabel(line, 12, m_summaryPanel, u"muted"_s);
    lineLabel->setObjectName(u"ozet-satiri"_s);
    lineLabel->setWordWrap(true);
    layout->addWidget(lineLabel);
    auto* figures = new QHBoxLayout;
    const std::vector<std::pair<QString, double>> items = {
        {u"Toplam"_s, m_summary.total}, {u"Ödenen"_s, m_summary.paid}, {u"Kalan"_s, m_summary.remaining}};
    for (const auto& [label, amount] : items) {
        auto* col = new QVBoxLayout;
        col->addWidget(textLabel(label, 12, m_summaryPanel, u"muted"_s));
        auto* value = textLabel(formatMoneyDisplay(amount), 15, m_summaryPanel);
        value->setWordWrap(true);
        col->addWidget(value);
        // Equal stretch gives the three figures the same width however long their amounts are.
        figures->addLayout(col, 1);
    }
    layout->addLayout(figures);
    if (!missing.isEmpty())
        addMissingLine(layout, m_summaryPanel, missing, u"ozet-eksik"_s);
    m_column->insertWidget(0, m_summaryPanel);
}

} // namespace rudo
