/*
 * Shows a person's net worth as a table: the net sum, the assets, the debts, and the business's
 * net position, which also has a tile of its own. reload() checks access, reads the repositories
 * synchronously, reduces the business records to one figure and passes it to computeNetWorth()
 * with the personal records. rebuild() then replaces the whole content widget from m_netWorth and
 * m_business, so these two must be set before it runs. Totals go to the history only after a
 * successful read with no source box locked. The first show, the refresh button and the return
 * from an opened page lead to reload().
 */
#include "personal_hub/ui/life_position_screen.h"

#include "analytics/pharmacy_position.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/money_format.h"
#include "core/turkish_text.h"
#include "finance/credit_card_repository.h"
#include "finance/financial_document_repository.h"
#include "finance/investment_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance/loan_repository.h"
#include "finance/net_worth_history_repository.h"
#include "finance/ui/investment_list_screen.h"
#include "office/staff_repository.h"
#include "office/vehicle.h"
#include "personal/record_box.h"
#include "personal_hub/ui/personal_hubs.h"
#include "personal_hub/ui/reminder_screen_support.h"
#include "reference/ui/placeholder_page.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/summary_panels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

using namespace Qt::Literals::StringLiterals;

const QColor kGreen(0x43, 0xA0, 0x47);

// The boxes the table reads: the net worth's, then the pharmacy position's.
const QStringList& sourceBoxes()
{
    // Built on the first call and kept from then on. A box that both tables use appears once:
    // lists a, b and b, c become a, b, c.
    static const QStringList boxes = [] {
        QStringList list = netWorthBoxes();
        for (const QString& box : pharmacyPositionBoxes())
            if (!list.contains(box))
                list << box;
        return list;
    }();
    return boxes;
}

// The heading and total in the section's colour (a chevron when it opens
// something), then one row per line: its label and its amount.
QFrame* section(QWidget* parent, const QString& key, const QString& title, double total, const QColor& color,
                const std::vector<NetWorthLine>& lines, std::function<void()> onTap = {})
{
    QVBoxLayout* col = nullptr;
    // sectionPanel() hands back its inner column through the last argument, and the rows below are
    // added to that column.
    QFrame* frame = sectionPanel(parent, key, title, total, color, std::move(onTap), &col);
    for (const NetWorthLine& line : lines) {
        auto* row = new QHBoxLayout;
        auto* name = wrappedLabel(line.label, 14, frame);
        name->setObjectName(key + u"-satir"_s);
        row->addWidget(name, 1);
        auto* amount = wrappedLabel(formatMoneyDisplay(line.amount), 14, frame, QFont::DemiBold);
        // The label takes the spare width and may wrap, while the amount stays on one line so that
        // a figure is not broken in two.
        amount->setWordWrap(false);
        row->addWidget(amount, 0, Qt::AlignTop);
        col->addLayout(row);
    }
    return frame;
}

// Stored without waiting: a failure goes to the handler of uncaught errors only.
QCoro::Task<> recordSnapshot(double assets, double debts)
{
    NetWorthHistoryRepository().record(assets, debts);
    // Makes the function a coroutine: an exception from record() ends up in the returned task
    // instead of being thrown into reload(), where the table is already on screen.
    co_return;
}

} // namespace

// Builds only the frame: bar, scrolling column and notice. No record is read here; the figures
// come with the first show. Body and notice have equal stretch, and one of them is hidden whenever
// the other is in use.
LifePositionScreen::LifePositionScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"LifePositionScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new AppBar(u"Hayat Durumu"_s, this);
    m_refresh = appBarGlyphButton(u"refresh"_s, u"Yenile"_s, u"hayat-durumu-yenile"_s, m_appBar);
    m_appBar->addAction(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    outer->addWidget(m_appBar);

    m_body = new QWidget(this);
    outer->addWidget(m_body, 1);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_column = scrollColumn(m_body, 760, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 12, 1});

    m_notice = textLabel(QString(), 15, this, u"muted"_s);
    m_notice->setObjectName(u"hayat-durumu-uyari"_s);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(24, 24, 24, 24);
    m_notice->hide();
    outer->addWidget(m_notice, 1);
}

// Asks for the label's own hidden state, so the answer does not depend on whether the screen is on
// display.
QString LifePositionScreen::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

// Show events come again each time the screen reappears, so m_loaded limits the automatic read to
// the first. A reload() called before that sets the flag too, and the first show then reads
// nothing.
void LifePositionScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        reload();
    }
}

// Sets the notice and the body on both outcomes. A passed check therefore also clears the error
// text of an earlier failed read and brings the body back.
bool LifePositionScreen::checkAccess()
{
    const bool allowed = personalRecordsAvailable();
    m_notice->setText(allowed ? QString() : personalLoginText());
    m_notice->setVisible(!allowed);
    m_body->setVisible(allowed);
    return allowed;
}

void LifePositionScreen::reload()
{
    m_loaded = true;
    if (!checkAccess()) {
        // Without access the figures and their widgets are dropped, not just covered, so nothing
        // of the last table remains. A failed read, in contrast, keeps them behind the notice.
        m_netWorth = {};
        m_business = 0;
        clearContent();
        return;
    }
    // Everything is read into locals, and the two members are assigned at the end. If any read or
    // calculation throws, m_netWorth and m_business still hold the matching pair from the last
    // successful run.
    try {
        const SgkRepository sgk;
        const std::vector<SgkInvoice> invoices = sgk.invoices();
        const std::vector<SgkPayment> payments = sgk.payments();
        const std::vector<SgkMedulaDetail> details = sgk.medulaDetails();
        const std::vector<PeriodReconciliation> periods = reconcileSgk(invoices, details, payments);
        const std::vector<FinancialDocument> documents = FinancialDocumentRepository().all();
        const std::vector<CreditCard> cards = CreditCardRepository().all();
        const std::vector<Loan> loans = LoanRepository().all();
        const std::vector<LeaseContract> leases = LeaseContractRepository().all();
        // Cards, documents, leases, loans, reconciled periods and staff shrink to a single net
        // figure here, which computeNetWorth() takes as its last argument beside the personal
        // records.
        const double business =
            buildPharmacyPosition(cards, documents, leases, loans, periods, StaffRepository::all()).net();
        // The cards and loans just read are the ones the net worth needs: the
        // reads are synchronous, so reading them a second time yields the same.
        const std::vector<Investment> investments = InvestmentRepository().all();
        const std::vector<Vehicle> vehicles = VehicleRepository().all();
        m_netWorth = computeNetWorth(cards, investments, loans, vehicles, business);
        m_business = business;
    } catch (...) {
        // The figures shown last stay hidden behind the error; nothing is written.
        const QString message = u"Hayat Durumu okunamadı: "_s + maskHomeDir(exceptionText(std::current_exception()));
        UsageService::instance().recordError(message, std::nullopt, u"LifePositionScreen.reload"_s);
        m_notice->setText(message);
        m_notice->show();
        m_body->hide();
        return;
    }
    rebuild();
    // A locked box reads as empty: its totals would enter the history as if real.
    if (!m_netWorth.isEmpty() && std::none_of(sourceBoxes().begin(), sourceBoxes().end(), isLockedRecordBox))
        startDetached(recordSnapshot(m_netWorth.totalAssets, m_netWorth.totalDebts), u"LifePositionScreen.snapshot"_s);
}

// Takes down the content and resets every pointer into it, since those widgets go with m_content.
// Does nothing harmful on the first call, when m_content is null. deleteLater() keeps the widgets
// alive until control is back in the event loop, so a handler of one of them that is still running
// does not lose its object.
void LifePositionScreen::clearContent()
{
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr); // out of the screen's children at once
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_net = m_hint = nullptr;
    m_assets = m_debts = nullptr;
    m_tile = nullptr;
    m_tileSubtitle = nullptr;
}

// Builds the content anew rather than updating labels, because which parts exist depends on the
// figures: the hint, the assets and the debts may each be absent, and their pointers then stay
// null from clearContent(). It reads no records, only the two members set by reload() and the lock
// state.
void LifePositionScreen::rebuild()
{
    clearContent();

    const ColorScheme& s = AppTheme::current().scheme;
    QWidget* host = m_column->parentWidget();
    m_content = new QWidget(host);
    m_content->setObjectName(u"hayat-durumu-icerik"_s);
    auto* col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    QFrame* card = roundedPanel(m_content, u"net-servet-kart"_s);
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 16, 16, 16);
    cardCol->setSpacing(6);
    cardCol->addWidget(wrappedLabel(u"Net Servet"_s, 14, card, QFont::DemiBold, s.onSurfaceVariant));
    const double net = m_netWorth.net();
    // A net of exactly 0 takes the primary colour; only a negative one takes the error colour.
    m_net = wrappedLabel(formatMoneyDisplay(net), 28, card, QFont::Bold, net >= 0 ? s.primary : s.error);
    m_net->setObjectName(u"net-servet"_s);
    cardCol->addWidget(m_net);
    // Records of a locked box read as none: the table says which it lacks.
    const QString missing = lockedSourcesText(sourceBoxes());
    // At most one hint is shown, in order of weight: locked sources first, as they make the other
    // two unreliable, then the invitation to fill an empty table, then the debt ratio. With assets
    // but no debts the hint stays empty and no label is made.
    QString hint;
    if (!missing.isEmpty()) {
        hint = missing;
    } else if (m_netWorth.isEmpty()) {
        hint = u"Taşınmaz, mevduat ve araç değerlerinizi girdikçe bu tablo dolar."_s;
    } else if (const std::optional<double> ratio = m_netWorth.debtRatio(); ratio && m_netWorth.totalDebts > 0) {
        // debtRatio() is used as a percentage as it stands, without multiplying by 100. It is
        // rounded to the nearest whole number, halves away from zero: 25.4 gives %25 and 33.5
        // gives %34, before the possessive suffix is added.
        hint = u"Borçlarınız varlıklarınızın "_s
               + withNumberSuffix(u"%"_s + QString::number(std::llround(*ratio)), NumberSuffix::possessive)
               + u" kadar."_s;
    }
    if (!hint.isEmpty()) {
        m_hint = wrappedLabel(hint, 13, card, QFont::Normal, s.onSurfaceVariant);
        m_hint->setObjectName(u"net-servet-not"_s);
        cardCol->addWidget(m_hint);
    }
    col->addWidget(card);

    // The tap handler goes to section() as a plain function with no receiver that would end it
    // along with the screen, so it checks this pointer before use. The tile's connection further
    // down names the screen as its receiver and needs no such check.
    QPointer<LifePositionScreen> self(this);
    if (!m_netWorth.assets.empty()) {
        m_assets = section(m_content, u"varliklar"_s, u"Varlıklar"_s, m_netWorth.totalAssets, kGreen, m_netWorth.assets,
                           [self] {
                               if (self)
                                   startDetached(self->openInvestments(), u"LifePositionScreen.openInvestments"_s);
                           });
        col->addWidget(m_assets);
    }
    if (!m_netWorth.debts.empty()) {
        // No tap handler is passed, so the debts open nothing, unlike the assets.
        m_debts = section(m_content, u"borclar"_s, u"Borçlar"_s, m_netWorth.totalDebts, s.error, m_netWorth.debts);
        col->addWidget(m_debts);
    }

    // Any figure other than 0 is shown, a negative one as well. Exactly 0 gives the general
    // description, which is also what a business without records would lead to if its net is 0.
    const QString subtitle = m_business != 0 ? u"İşletme net pozisyonu: "_s + formatMoneyDisplay(m_business)
                                             : u"İşletmenin alacak ve yükümlülükleri"_s;
    m_tile = hubCard(u"insights"_s, QColor(0x00897B), u"Eczane Durumu"_s, subtitle, m_content);
    m_tile->setObjectName(u"eczane-durumu"_s);
    m_tileSubtitle = m_tile->findChild<QLabel*>(u"kart-alt"_s);
    m_tile->setTrailing(MaterialIcons::label(u"chevron_right"_s, scaled(24), s.onSurfaceVariant));
    connect(m_tile, &ListCard::tapped, this,
            [this] { startDetached(openPharmacyPosition(), u"LifePositionScreen.openPharmacyPosition"_s); });
    col->addWidget(m_tile);

    auto* footnote = wrappedLabel(
        u"Bu tablo şahsi servetinizi gösterir. Eczanenin günlük alacak ve borçları buraya tek tek "
        "girmez; yalnız işletmenin net sonucu tek satır olarak yer alır. Kira, vergi ve sigorta gibi "
        "düzenli giderler birikmiş borç sayılmadığı için tabloda görünmez."_s,
        12, m_content, QFont::Normal, s.onSurfaceVariant);
    footnote->setObjectName(u"hayat-durumu-dipnot"_s);
    col->addWidget(footnote);

    // The finished content goes in at the top of the column, ahead of whatever the column already
    // holds, and only once all its parts are in place.
    m_column->insertWidget(0, m_content);
}

QCoro::Task<> LifePositionScreen::openInvestments()
{
    return openAndReload([] { return new InvestmentListScreen; });
}

QCoro::Task<> LifePositionScreen::openPharmacyPosition()
{
    // The page is requested by key, so no header of that screen is included here. The function
    // passed with the key builds a placeholder page under the same title.
    return openAndReload(pageByKey(PageKey::PharmacyPositionScreen, [] {
        auto* page = new QWidget;
        buildPlaceholderPage(page, u"Eczane Durumu"_s);
        return page;
    }));
}

// Both pages are opened this way because records changed there can alter the totals. The reload on
// return repeats the access check and, if its conditions hold, stores another snapshot.
QCoro::Task<> LifePositionScreen::openAndReload(std::function<QWidget*()> build)
{
    return AppShell::pushThen(this, std::move(build), [this] { reload(); });
}

} // namespace rudo
