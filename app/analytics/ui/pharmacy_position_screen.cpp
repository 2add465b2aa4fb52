/*
 * Shows the pharmacy's net position as one scrolling page, redrawn whole on each reload. Control
 * runs one way: reload reads the repositories, derives the position and the SGK cash flow, stores
 * them in members, then rebuild makes new widgets from those members alone. The constructor, the
 * refresh button and the return from a pushed screen all go through reloadReported, so a thrown
 * read error ends there. Taps on a section start a coroutine that pushes another screen and
 * reloads once that screen closes.
 */
#include "analytics/ui/pharmacy_position_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/turkish_text.h"
#include "finance/credit_card_repository.h"
#include "finance/financial_document_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance/loan_repository.h"
#include "finance/ui/financial_documents_screen.h"
#include "office/staff_repository.h"
#include "personal/record_box.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_cash_flow_card.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/summary_panels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Marks the favourable side: the receivables total, a net of zero or more, and coverage up to 100
// percent. The scheme's error colour marks the opposite.
const QColor kGreen(0x43, 0xA0, 0x47);

// Which sections' records the position lacks because their box is locked;
// empty while none is.
QString positionMissingText() { return lockedSourcesText(pharmacyPositionBoxes()); }

// A header with the title and total in the section's colour, an optional
// subtitle, then per line its label, its note under it and its amount.
QFrame* section(QWidget* parent, const QString& key, const QString& title, double total, const QColor& color,
                const std::vector<PositionLine>& lines, const QString& subtitle = {}, std::function<void()> onTap = {})
{
    const ColorScheme& s = AppTheme::current().scheme;
    QVBoxLayout* col = nullptr;
    // sectionPanel hands its inner layout back through col, so the subtitle and the rows below are
    // appended under the header it made.
    QFrame* frame = sectionPanel(parent, key, title, total, color, std::move(onTap), &col);
    if (!subtitle.isEmpty())
        col->addWidget(wrappedLabel(subtitle, 12, frame, QFont::Normal, s.onSurfaceVariant));
    for (const PositionLine& line : lines) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(wrappedLabel(line.label, 14, frame));
        if (line.note)
            texts->addWidget(wrappedLabel(*line.note, 12, frame, QFont::Normal, s.onSurfaceVariant));
        // Stretch 1 gives the texts all the width the amount leaves over. The amount has wrapping
        // turned off, so a long label wraps instead of the figure breaking.
        row->addLayout(texts, 1);
        auto* amount = wrappedLabel(formatMoneyDisplay(line.amount), 14, frame, QFont::DemiBold);
        amount->setWordWrap(false);
        row->addWidget(amount, 0, Qt::AlignTop);
        col->addLayout(row);
    }
    return frame;
}

// Reduces each document to the four fields the cash flow takes. Paid documents are passed on too,
// with their flag, so the list is as long as the input.
std::vector<SgkDueDocument> dueDocuments(const std::vector<FinancialDocument>& documents)
{
    std::vector<SgkDueDocument> due;
    due.reserve(documents.size());
    for (const FinancialDocument& d : documents)
        due.push_back({d.id, d.dueDate, d.amount, d.isPaid});
    return due;
}

} // namespace

// m_root has to exist before the first load, because rebuild adds the page to it. The load goes
// through reloadReported so that a failing read does not throw out of the constructor; the screen
// then opens with only its app bar, and the refresh button can try again.
PharmacyPositionScreen::PharmacyPositionScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pharmacyPosition"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Eczane Durumu"), this);
    m_refresh = appBarGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"),
                                  QStringLiteral("eczane-durumu-yenile"), this);
    m_appBar->addAction(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] { reloadReported(); });
    m_root->addWidget(m_appBar);
    reloadReported();
}

void PharmacyPositionScreen::reloadReported()
{
    // A failing read keeps the last position shown and goes to the handler of uncaught errors.
    try {
        reload();
    } catch (...) {
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("PharmacyPositionScreen.reload"));
    }
}

void PharmacyPositionScreen::reload()
{
    // Every repository read comes before the first member is assigned, so a read that throws
    // leaves the old figures and the old page together. The periods and the documents are each
    // read once and shared, which keeps the position and the cash flow on the same records.
    const SgkRepository sgk;
    const std::vector<PeriodReconciliation> periods = reconcileSgk(sgk.invoices(), sgk.medulaDetails(), sgk.payments());
    const std::vector<FinancialDocument> documents = FinancialDocumentRepository().all();
    PharmacyPosition position = buildPharmacyPosition(CreditCardRepository().all(), documents,
                                                      LeaseContractRepository().all(), LoanRepository().all(), periods,
                                                      StaffRepository::all());
    m_windows = buildSgkCashFlow(dueDocuments(documents), periods);
    m_undatedSgk = sgkUndatedOpenAmount(periods);
    m_position = std::move(position);
    rebuild();
}

// The ratio is a percentage of liabilities to receivables: 125.4 gives "%25 aşıyor" from
// llround(25.4), while 80 takes the second wording with "%80". Exactly 100 also takes the second.
// No ratio, or liabilities that are not above zero, gives an empty text, which callers read as
// "show nothing".
QString PharmacyPositionScreen::coverageSentence(const PharmacyPosition& p)
{
    const std::optional<double> ratio = p.coverageRatio();
    if (!ratio || !(p.totalLiabilities() > 0))
        return {};
    // In "%%1" only the "%1" is replaced by arg; the first percent sign stays and stands before
    // the number, as Turkish writes it.
    if (*ratio > 100)
        return QStringLiteral("Yükümlülükleriniz alacaklarınızı %%1 aşıyor.").arg(std::llround(*ratio - 100));
    return QStringLiteral("Yükümlülükleriniz alacaklarınızın ")
           + withNumberSuffix(QLatin1Char('%') + QString::number(std::llround(*ratio)), NumberSuffix::possessive)
           + QStringLiteral(" kadar.");
}

QWidget* PharmacyPositionScreen::netCard(QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QFrame* card = roundedPanel(parent, QStringLiteral("isletme-net-kart"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(6);
    col->addWidget(
        wrappedLabel(QStringLiteral("İşletme Net Pozisyonu"), 14, card, QFont::DemiBold, s.onSurfaceVariant));
    const double net = m_position.net();
    auto* value = wrappedLabel(formatMoneyDisplay(net), 28, card, QFont::Bold, net >= 0 ? kGreen : s.error);
    value->setObjectName(QStringLiteral("isletme-net"));
    col->addWidget(value);
    col->addWidget(wrappedLabel(QStringLiteral("Alacaklar ") + formatMoneyDisplay(m_position.totalReceivables())
                                    + QStringLiteral(" \u2212 yükümlülükler ")
                                    + formatMoneyDisplay(m_position.totalLiabilities()),
                                13, card, QFont::Normal, s.onSurfaceVariant));
    // Locked boxes leave records out of the sums above, so the card names them right under the
    // figures they affect.
    if (const QString missing = positionMissingText(); !missing.isEmpty()) {
        auto* line = wrappedLabel(missing, 13, card, QFont::Normal, s.onSurfaceVariant);
        line->setObjectName(QStringLiteral("isletme-eksik"));
        col->addWidget(line);
    }
    const QString sentence = coverageSentence(m_position);
    if (!sentence.isEmpty()) {
        // The ratio can be dereferenced without a check because a non-empty sentence proves it has
        // a value. The limit of 100 must match the one in coverageSentence, or colour and wording
        // would disagree.
        const bool over = *m_position.coverageRatio() > 100;
        auto* line = wrappedLabel(sentence, 13, card, QFont::DemiBold, over ? s.error : kGreen);
        line->setObjectName(QStringLiteral("isletme-kapsama"));
        col->addWidget(line);
    }
    return card;
}

void PharmacyPositionScreen::rebuild()
{
    // The old page leaves the layout along with its parent, but is destroyed only when control
    // returns to the event loop. Until then m_content still points at it, so both paths below must
    // assign a new page.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr); // out of the screen's children at once
        m_content->deleteLater();
    }
    const ColorScheme& s = AppTheme::current().scheme;
    if (m_position.isEmpty()) {
        // A locked box takes precedence over the "no data yet" text; otherwise an owner whose
        // records are merely locked would be told there are none.
        const QString missing = positionMissingText();
        auto* empty = new QLabel(
            !missing.isEmpty()
                ? missing
                : QStringLiteral("Henüz veri yok.\n\nSGK faturaları, çek/senet kayıtları ve işletme olarak "
                                 "işaretlenmiş kart/krediler biriktikçe işletmenizin net durumu burada görünür."),
            this);
        empty->setObjectName(QStringLiteral("eczane-durumu-bos"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(24, 24, 24, 24);
        TextScale::setFont(empty, 14);
        m_content = empty;
        m_root->addWidget(empty, 1);
        return;
    }
    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(holder, 760, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 12, 1});
    // The sections take the widget that carries the column as their parent, not the screen, so
    // they are deleted with the page at the next rebuild.
    QWidget* host = column->parentWidget();
    column->addWidget(netCard(host));
    // The tap handlers hold a guarded pointer and do nothing once the screen is gone.
    QPointer<PharmacyPositionScreen> self(this);
    if (!m_position.receivables.empty())
        column->addWidget(section(host, QStringLiteral("eczane-alacaklar"), QStringLiteral("Alacaklar"),
                                  m_position.totalReceivables(), kGreen, m_position.receivables, {}, [self] {
                                      // The handler cannot await, so the coroutine runs detached;
                                      // the name passed along identifies it.
                                      if (self)
                                          startDetached(self->openReceivables(),
                                                        QStringLiteral("PharmacyPositionScreen.openReceivables"));
                                  }));
    if (!m_position.liabilities.empty())
        column->addWidget(section(host, QStringLiteral("eczane-yukumlulukler"), QStringLiteral("Yükümlülükler"),
                                  m_position.totalLiabilities(), s.error, m_position.liabilities));
    // These costs have their own total and stay out of the net figure, which the subtitle tells
    // the reader.
    if (!m_position.monthlyFixed.empty())
        column->addWidget(section(host, QStringLiteral("eczane-sabit-giderler"), QStringLiteral("Aylık sabit giderler"),
                                  m_position.monthlyFixedTotal(), s.onSurfaceVariant, m_position.monthlyFixed,
                                  QStringLiteral("Her ay tekrar eder; yükümlülük toplamına dahil değildir.")));
    // hasContent is asked first so that no empty card is added. The undated amount is passed
    // separately because it belongs to none of the windows.
    if (SgkCashFlowCard::hasContent(m_windows, m_undatedSgk))
        column->addWidget(new SgkCashFlowCard(
            m_windows, m_undatedSgk,
            [self] {
                if (self)
                    startDetached(self->openDocuments(), QStringLiteral("PharmacyPositionScreen.openDocuments"));
            },
            host));
    column->addWidget(
        wrappedLabel(QStringLiteral("Bu tablo işletmenin akut durumunu gösterir. Taşınmaz, mevduat ve şahsi "
                                    "krediler buraya girmez; onlar Hayat Durumu tablosunda yer alır."),
                     12, host, QFont::Normal, s.onSurfaceVariant));
    m_content = holder;
    m_root->addWidget(holder, 1);
}

// Runs until the pushed screen closes. The new screen is created only after a shell is found, so
// none is left without an owner when there is no shell.
QCoro::Task<> PharmacyPositionScreen::openReceivables()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QPointer<PharmacyPositionScreen> self(this);
    auto* screen = new SgkReceivablesScreen;
    co_await shell->push(screen);
    // This screen may have been destroyed during the wait, so after the await only the guarded
    // pointer is used. Reloading picks up whatever was changed on the other screen.
    if (self)
        self->reloadReported();
}

QCoro::Task<> PharmacyPositionScreen::openDocuments()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Same pattern as openReceivables: the pointer is taken before the await and tested after it,
    // and a read error in the reload is reported instead of leaving the coroutine.
    QPointer<PharmacyPositionScreen> self(this);
    auto* screen = new FinancialDocumentsScreen;
    co_await shell->push(screen);
    if (self)
        self->reloadReported();
}

} // namespace rudo
