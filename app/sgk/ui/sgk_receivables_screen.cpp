/*
 * Runs the receivables screen: three tabs for periods, invoices and bank payments over one set of
 * reconciled data. reload() reads the repository and derives periods, cash flow windows and
 * invoice rows; rebuild() shows the current tab from these stored results, so changing tabs reads
 * nothing. The periods page is built anew each time, while the invoice and payment lists are
 * created on first use and then fed new data. Forms, imports and documents are opened by
 * coroutines started from buttons. They wait for the pushed screen, check that this one still
 * exists and reload if needed.
 */
#include "sgk/ui/sgk_receivables_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "personal/record_box.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/medula_import_screen.h"
#include "sgk/ui/sgk_cash_flow_card.h"
#include "sgk/ui/sgk_document_actions.h"
#include "sgk/ui/sgk_guide_card.h"
#include "sgk/ui/sgk_import_screen.h"
#include "sgk/ui/sgk_invoice_form_screen.h"
#include "sgk/ui/sgk_invoice_list_view.h"
#include "sgk/ui/sgk_payment_list_view.h"
#include "sgk/ui/sgk_period_screen.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/screen_layout.h"
#include "widgets/segment_selector.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

// One source shared by all instances of the screen. Being local to the function, it is created on
// first use and cannot be touched before it is constructed.
SgkReceivablesScreen::DueDocumentsSource& dueDocumentsSource()
{
    static SgkReceivablesScreen::DueDocumentsSource source;
    return source;
}

// A warning line of the summary card; the text takes the spare width so that it can wrap.
QWidget* flag(const QString& glyph, const QString& text, const QColor& color)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(sgkIcon(glyph, 18, color));
    row->addWidget(sgkLabel(text, 13, QFont::Medium, color), 1);
    return w;
}

// What the screen says while a box of its records is locked; empty while none is.
QString sgkLockedText() { return lockedSectionText({kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox}); }

// A filled button with an icon for the foot of the screen.
QPushButton* footButton(const QString& glyph, const QString& text, const QString& key, QWidget* parent)
{
    auto* b = themedFilledButton(text, parent);
    b->setObjectName(key);
    b->setIcon(MaterialIcons::icon(glyph, AppTheme::current().scheme.onPrimary));
    // Lets the two buttons shrink and share a row that is barely wide enough for them.
    b->setMinimumWidth(0);
    return b;
}

} // namespace

// Takes effect at the next reload(); a screen already open keeps its figures until then.
void SgkReceivablesScreen::setDueDocumentsSource(DueDocumentsSource source)
{
    dueDocumentsSource() = std::move(source);
}

// Builds the fixed frame: bar, tab selector, page stack and the foot with the add buttons. What
// they hold is filled by reload() at the end, which needs all four in place.
SgkReceivablesScreen::SgkReceivablesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SgkReceivablesScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("SGK Alacaklarım"));
    auto* medula = appBarGlyphButton(QStringLiteral("language"), QStringLiteral("Medula'dan al (kendi oturumunuzla)"),
                                     QStringLiteral("sgk-medula"), bar);
    connect(medula, &QToolButton::clicked, this, [this] { startDetached(openMedula(), QStringLiteral("sgk")); });
    bar->addAction(medula);
    auto* import = appBarGlyphButton(QStringLiteral("upload_file"),
                                     QStringLiteral("PDF'ten içe aktar (fatura veya banka ekstresi)"),
                                     QStringLiteral("sgk-ice-aktar"), bar);
    connect(import, &QToolButton::clicked, this, [this] { startDetached(openImport(), QStringLiteral("sgk")); });
    bar->addAction(import);
    // A locked box refuses every write: nothing is offered that could not be kept.
    const bool locked = !sgkLockedText().isEmpty();
    medula->setVisible(!locked);
    import->setVisible(!locked);
    outer->addWidget(bar);

    // The selector sits in a box of its own so that rebuild() can hide it together with its
    // margins, through parentWidget().
    auto* selectorBox = new QWidget;
    auto* selectorRow = new QHBoxLayout(selectorBox);
    selectorRow->setContentsMargins(16, 8, 16, 4);
    m_selector = new SegmentSelector(
        {{QStringLiteral("Dönemler")}, {QStringLiteral("Faturalar")}, {QStringLiteral("Banka")}}, 0,
        [this](int i) { setTab(i); });
    m_selector->setObjectName(QStringLiteral("sgk-sekme"));
    m_selector->setMaximumWidth(720);
    selectorRow->addWidget(m_selector);
    outer->addWidget(selectorBox);

    m_stack = new QStackedWidget;
    // The stretch gives the pages all spare height and keeps the foot at the lower edge.
    outer->addWidget(m_stack, 1);

    m_floating = new QWidget;
    m_floating->setObjectName(QStringLiteral("sgk-alt-dugmeler"));
    m_floatingRow = new QHBoxLayout(m_floating);
    m_floatingRow->setContentsMargins(16, 8, 16, 12);
    outer->addWidget(m_floating);
    reload();
}

// The single place where stored data enters the screen. The steps depend on each other: periods
// come from the three lists, then windows and rows come from the periods, and drawing is last.
void SgkReceivablesScreen::reload()
{
    SgkRepository repo;
    std::vector<SgkPayment> payments = repo.payments();
    const std::vector<SgkInvoice> invoices = repo.invoices();
    const std::vector<SgkMedulaDetail> details = repo.medulaDetails();
    std::vector<PeriodReconciliation> periods = reconcileSgk(invoices, details, payments);
    std::vector<SgkDueDocument> documents;
    // Tested first, as no source may have been set; the cash flow is then built without documents.
    // The first pair of parentheses fetches the source, the second calls it.
    if (dueDocumentsSource())
        documents = dueDocumentsSource()();
    m_windows = buildSgkCashFlow(documents, periods);
    m_rows = buildSgkInvoiceRows(periods);
    // Moved just now: the windows and rows above were built from this list, and the payments below
    // went into the reconciliation.
    m_periods = std::move(periods);
    m_payments = std::move(payments);
    rebuild();
}

// Adds up the open amounts as the periods report them, without leaving out small rests: 1000 and
// 0.01 give 1000.01.
double SgkReceivablesScreen::totalOutstanding() const
{
    double sum = 0;
    for (const PeriodReconciliation& p : m_periods)
        sum += p.openAmount();
    return sum;
}

// Redraws from the data in memory; the repository is not asked.
void SgkReceivablesScreen::setTab(int tab)
{
    m_tab = tab;
    rebuild();
}

// One period as a card that opens its own screen when tapped. Icon, status line and colour are
// derived from three facts: whether it is paid, whether any payment came, and whether an expected
// day is known.
QWidget* SgkReceivablesScreen::periodTile(const PeriodReconciliation& p)
{
    // A copy for the tap handler, since reload() replaces the list that p belongs to.
    const QString key = p.period;
    auto* tile = new TappableFrame(nullptr, [this, key] { startDetached(openPeriod(key), QStringLiteral("sgk")); });
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setObjectName(QStringLiteral("sgk-donem-") + key);
    // The rule names this one object. Labels are frames too and would take the background from a
    // rule for QFrame in general.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(tile->objectName(), rgb(AppTheme::current().scheme.surfaceContainerLow)));
    const bool paid = p.isFullyPaid();
    // A period that names no month has no expected day: never late, no date shown.
    const std::optional<QDate> expected = sgkExpectedPaymentDate(key);
    // Compared with the start of the expected day, so an unpaid period turns late during that day.
    // For the 15th, any moment after midnight on the 15th counts.
    const bool late = !paid && expected && TrClock::now() > expected->startOfDay();
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(paid ? sgkIcon(QStringLiteral("check_circle"), 26, sgkGreen())
                        : sgkIcon(QStringLiteral("schedule"), 26, late ? sgkError() : sgkPrimary()),
                   0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(sgkLabel(p.periodLabel(), 15, QFont::Bold));
    auto* counts = sgkLabel(p.countsText(), 12, QFont::Normal, sgkMuted());
    counts->setObjectName(QStringLiteral("sayilar"));
    col->addWidget(counts);
    // Paid comes first, so a settled period never shows as waiting. A period with no payment names
    // its estimated day, or says that there is none because the period is unknown. What remains
    // has some money in but not all of it.
    QString status;
    if (paid)
        status = QStringLiteral("Ödendi · ") + formatMoneyDisplay(p.received());
    else if (p.hasNoPayment() && expected)
        status = QStringLiteral("Ödeme bekliyor · tahmini ") + formatDateShort(expected->startOfDay());
    else if (p.hasNoPayment())
        status = QStringLiteral("Ödeme bekliyor · dönem bilinmediği için tarih yok");
    else
        status = QStringLiteral("Kısmen ödendi · ") + formatMoneyDisplay(p.received());
    auto* statusLabel = sgkLabel(status, 13, late ? QFont::Bold : QFont::Normal, late ? sgkError() : QColor());
    statusLabel->setObjectName(QStringLiteral("durum"));
    col->addWidget(statusLabel);
    // Just for periods without a month that do hold invoices: one made of payments alone has no
    // invoice the user could open to enter the period.
    if (!expected && p.invoiceCount() > 0) {
        auto* hint = sgkLabel(QStringLiteral("Dönemi girmek için faturayı Faturalar'da açın."), 12, QFont::Normal,
                              sgkMuted());
        hint->setObjectName(QStringLiteral("donem-ipucu"));
        col->addWidget(hint);
    }
    const int unbalanced = static_cast<int>(p.unbalanced().size());
    if (unbalanced > 0)
        col->addWidget(sgkLabel(QString::number(unbalanced) + QStringLiteral(" faturada fark var"), 12, QFont::Medium,
                                sgkError()));
    row->addLayout(col, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* total = sgkLabel(formatMoneyDisplay(p.totalPayable()), 14, QFont::Bold);
    total->setWordWrap(false);
    right->addWidget(total, 0, Qt::AlignRight);
    const double open = p.openAmount();
    // Rests up to the bound are left out, the same limit the period screen uses for its waiting
    // row, so the two screens agree.
    if (open > kSgkReconciledBound) {
        auto* waiting = sgkLabel(formatMoneyDisplay(open) + QStringLiteral(" bekliyor"), 12, QFont::Normal,
                                 sgkPrimary());
        waiting->setWordWrap(false);
        waiting->setObjectName(QStringLiteral("bekliyor"));
        right->addWidget(waiting, 0, Qt::AlignRight);
    }
    // Pushes the amounts up to the height of the title when the left side has more lines.
    right->addStretch(1);
    row->addLayout(right);
    return tile;
}

// Builds one of three pages: a lock and a note when records are locked and no period can be shown,
// an introduction when there is no data yet, and otherwise the full page. A partly locked set gets
// the full page with the note on top.
QWidget* SgkReceivablesScreen::periodsPage()
{
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ColumnStyle style;
    style.margins = QMargins(16, 8, 16, 16);
    style.spacing = 12;
    style.stretch = 1;
    QVBoxLayout* col = scrollColumn(page, 720, style);

    // Totals over all periods, used for both the guide card and the warnings in the summary.
    int invoiceCount = 0;
    int needing = 0;
    int unbalanced = 0;
    for (const PeriodReconciliation& p : m_periods) {
        invoiceCount += p.invoiceCount();
        needing += static_cast<int>(p.needingMedula().size());
        unbalanced += static_cast<int>(p.unbalanced().size());
    }
    const int paymentCount = static_cast<int>(m_payments.size());
    if (const QString locked = sgkLockedText(); !locked.isEmpty()) {
        auto* note = sgkLabel(locked, m_periods.empty() ? 15 : 13, QFont::Normal, sgkMuted());
        note->setObjectName(QStringLiteral("sgk-kilitli"));
        note->setAlignment(m_periods.empty() ? Qt::AlignCenter : Qt::AlignLeft);
        // Returns before the introduction below, which would claim that no invoice was ever
        // imported when the records may just be locked.
        if (m_periods.empty()) {
            col->addSpacing(24);
            col->addWidget(sgkIcon(QStringLiteral("lock"), 56, sgkMuted()), 0, Qt::AlignHCenter);
            col->addWidget(note);
            return page;
        }
        col->addWidget(note);
    }
    if (m_periods.empty()) {
        // Without periods the other counts are zero, but payments may have been imported already,
        // so their number is still passed on.
        col->addWidget(new SgkGuideCard(0, paymentCount, 0, 0));
        col->addSpacing(24);
        col->addWidget(sgkIcon(QStringLiteral("receipt_long"), 56, sgkMuted()), 0, Qt::AlignHCenter);
        auto* title = sgkLabel(QStringLiteral("Henüz SGK faturası aktarılmadı."), 16, QFont::Bold);
        title->setObjectName(QStringLiteral("sgk-bos"));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        auto* text = sgkLabel(QStringLiteral("e-Fatura portalından indirdiğiniz SGK fatura PDF'ini ve banka hesap "
                                             "ekstrenizi bilgisayara indirin; faturalar, ödemeler ve aradaki fark "
                                             "burada dönem dönem listelenir."),
                              13, QFont::Normal, sgkMuted());
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        return page;
    }
    col->addWidget(new SgkGuideCard(invoiceCount, paymentCount, needing, unbalanced));

    auto* summary = sgkCard();
    summary->setObjectName(QStringLiteral("sgk-ozet"));
    auto* sumCol = new QVBoxLayout(summary);
    sumCol->setContentsMargins(16, 12, 16, 12);
    sumCol->setSpacing(4);
    sumCol->addWidget(sgkLabel(QStringLiteral("Bekleyen Alacak"), 13, QFont::Normal, sgkMuted()));
    auto* amount = sgkLabel(formatMoneyDisplay(totalOutstanding()), 26, QFont::Black, sgkPrimary());
    amount->setObjectName(QStringLiteral("sgk-bekleyen"));
    sumCol->addWidget(amount);
    sumCol->addWidget(
        sgkLabel(QString::number(m_periods.size()) + QStringLiteral(" dönem"), 12, QFont::Normal, sgkMuted()));
    // The two warnings count different invoices: those whose amount does not match, and those that
    // cannot be judged before their Medula detail is entered. Each is left out at zero.
    if (unbalanced > 0)
        sumCol->addWidget(flag(QStringLiteral("error_outline"),
                               QString::number(unbalanced) + QStringLiteral(" faturada beklenen tutar gelmedi"),
                               sgkError()));
    if (needing > 0)
        sumCol->addWidget(flag(QStringLiteral("help_outline"),
                               QString::number(needing) + QStringLiteral(" fatura için Medula detayı gerekiyor"),
                               sgkOrange()));
    col->addWidget(summary);

    const double undated = sgkUndatedOpenAmount(m_periods);
    // Asked before the card is made, so that no empty card takes up room in the column.
    if (SgkCashFlowCard::hasContent(m_windows, undated))
        col->addWidget(new SgkCashFlowCard(m_windows, undated, [this] {
            startDetached(openDueDocuments(), QStringLiteral("SgkReceivablesScreen.openDueDocuments"));
        }));
    col->addWidget(sgkLabel(QStringLiteral("Dönemler"), 16, QFont::Bold));
    for (const PeriodReconciliation& p : m_periods)
        col->addWidget(periodTile(p));
    return page;
}

// Opens the financial documents page through the page registry, so this screen need not know its
// class. It does nothing when no builder is registered.
QCoro::Task<> SgkReceivablesScreen::openDueDocuments()
{
    const PageBuilder build = pageBuilder(PageKey::FinancialDocumentsScreen);
    AppShell* shell = AppShell::of(this);
    if (!build || !shell)
        co_return;
    QPointer<SgkReceivablesScreen> self(this);
    // Built after the checks above: without a shell to push it to, nobody would take the page
    // over.
    QWidget* page = build();
    co_await shell->push(page);
    // Cheques marked paid or added there change the cash flow.
    if (self)
        self->reload();
}

// Shows the current tab from the stored data. The periods page is a snapshot and is replaced,
// while the other two pages are kept and given new rows. The payment list thereby keeps its chosen
// kind when the user switches tabs.
void SgkReceivablesScreen::rebuild()
{
    // With no periods there is nothing to choose between, so the tabs are hidden, and tab 1 falls
    // through to the periods page with its introduction.
    m_selector->parentWidget()->setVisible(!m_periods.empty());
    m_selector->setSelected(m_tab);
    if (m_periodsPage) {
        // Taking a widget out of the stack does not delete it, so it is hidden and detached here
        // and then released. deleteLater() is needed because the tap on one of its tiles may still
        // be in progress.
        m_stack->removeWidget(m_periodsPage);
        m_periodsPage->hide();
        m_periodsPage->setParent(nullptr);
        m_periodsPage->deleteLater();
        // Reset because the other two tabs do not build a new page, and the next rebuild() would
        // otherwise release this one again.
        m_periodsPage = nullptr;
    }
    if (m_tab == 2) {
        if (!m_paymentList) {
            m_paymentList = new SgkPaymentListView(m_payments);
            // The stack page is this host, which adds the margins. Its layout makes it the parent
            // of the list, and that is why parentWidget() is what gets selected below.
            auto* host = new QWidget;
            auto* lay = new QVBoxLayout(host);
            lay->setContentsMargins(16, 8, 16, 8);
            lay->addWidget(m_paymentList);
            m_stack->addWidget(host);
        } else {
            m_paymentList->setPayments(m_payments);
        }
        m_stack->setCurrentWidget(m_paymentList->parentWidget());
    } else if (m_tab == 1 && !m_periods.empty()) {
        if (!m_invoiceList) {
            // The list knows nothing of forms or files: it reports the row through these two
            // callbacks, the first to edit the invoice and the second for its document.
            m_invoiceList = new SgkInvoiceListView(
                m_rows,
                [this](const SgkInvoiceRow& r) { startDetached(editInvoice(r.invoice()), QStringLiteral("sgk")); },
                [this](const SgkInvoiceRow& r) { startDetached(attachOrOpen(r.invoice()), QStringLiteral("sgk")); });
            auto* host = new QWidget;
            auto* lay = new QVBoxLayout(host);
            lay->setContentsMargins(16, 8, 16, 8);
            lay->addWidget(m_invoiceList);
            m_stack->addWidget(host);
        } else {
            m_invoiceList->setRows(m_rows);
        }
        m_stack->setCurrentWidget(m_invoiceList->parentWidget());
    } else {
        m_periodsPage = periodsPage();
        m_stack->addWidget(m_periodsPage);
        m_stack->setCurrentWidget(m_periodsPage);
    }
    // Lists kept while another view is shown follow the new data too.
    if (m_tab != 2 && m_paymentList)
        m_paymentList->setPayments(m_payments);
    // The tab being shown was already fed above; this covers the list behind it.
    if (m_tab != 1 && m_invoiceList)
        m_invoiceList->setRows(m_rows);
    rebuildFloating();
}

// Empties the foot and fills it for the current tab, lock state and width. It is called after
// every rebuild and when a resize crosses the width limit.
void SgkReceivablesScreen::rebuildFloating()
{
    while (QLayoutItem* item = m_floatingRow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, since deleteLater() leaves the old button alive until control is
            // back in the event loop and it would stand beside the new one. Items without a
            // widget, such as the stretch, are just deleted.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // No add buttons beside the bank payments, which are not entered by hand, nor while a box is
    // locked, as nothing could be stored.
    const bool shown = m_tab != 2 && sgkLockedText().isEmpty();
    m_floating->setVisible(shown);
    if (!shown)
        return;
    // Remembers which layout was built so that resizeEvent() can tell when it no longer fits. The
    // limit of 480 appears in both places and must stay the same.
    m_wide = width() >= 480;
    m_floatingRow->addStretch(1);
    if (m_wide) {
        auto* pdf = footButton(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF yükle"),
                               QStringLiteral("fatura-ice-aktar"), m_floating);
        connect(pdf, &QPushButton::clicked, this, [this] { startDetached(openImport(), QStringLiteral("sgk")); });
        auto* add = footButton(QStringLiteral("edit"), QStringLiteral("Elle ekle"), QStringLiteral("fatura-ekle"),
                               m_floating);
        connect(add, &QPushButton::clicked, this,
                [this] { startDetached(editInvoice(std::nullopt), QStringLiteral("sgk")); });
        m_floatingRow->addWidget(pdf, 1);
        m_floatingRow->addWidget(add, 1);
    } else {
        // Too narrow for two buttons: this one opens a menu offering the same two actions.
        auto* menu = footButton(QStringLiteral("add"), QStringLiteral("Fatura ekle"),
                                QStringLiteral("fatura-ekle-menu"), m_floating);
        connect(menu, &QPushButton::clicked, this, [this] { startDetached(showAddMenu(), QStringLiteral("sgk")); });
        m_floatingRow->addWidget(menu);
    }
}

void SgkReceivablesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds when the width crosses the limit, not at each step of a drag: 470 to 490 does, 490
    // to 900 does not.
    if ((width() >= 480) != m_wide)
        rebuildFloating();
}

// Reloads however the period screen was left, because details and documents can be saved while it
// is open and it reports no result here.
QCoro::Task<> SgkReceivablesScreen::openPeriod(QString period)
{
    QPointer<SgkReceivablesScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Created after the shell was found, as the shell is what takes it over.
    auto* page = new SgkPeriodScreen(period);
    co_await shell->push(page);
    if (self)
        reload();
}

// An empty invoice opens the form for a new one. The argument is held by value because the
// coroutine goes on after the button handler has returned.
QCoro::Task<> SgkReceivablesScreen::editInvoice(std::optional<SgkInvoice> invoice)
{
    QPointer<SgkReceivablesScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* page = new SgkInvoiceFormScreen(invoice);
    const QVariant result = co_await shell->push(page);
    // The screen may be gone by now, so the pointer is tested before any member is used. Leaving
    // without a true result saves a needless reload.
    if (self && result.toBool())
        reload();
}

// Reached from the bar, from the foot and from the add menu; the reload here therefore serves all
// three.
QCoro::Task<> SgkReceivablesScreen::openImport()
{
    QPointer<SgkReceivablesScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* page = new SgkImportScreen;
    const QVariant result = co_await shell->push(page);
    if (self && result.toBool())
        reload();
}

QCoro::Task<> SgkReceivablesScreen::openMedula()
{
    QPointer<SgkReceivablesScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* page = new MedulaImportScreen;
    // Waits until the import screen is closed; its result tells whether the stored records have to
    // be read again.
    const QVariant result = co_await shell->push(page);
    if (self && result.toBool())
        reload();
}

// The narrow screen's menu. The chosen entry leaves its word on the dialog, the dialog closes, and
// just then is the matching screen opened.
QCoro::Task<> SgkReceivablesScreen::showAddMenu()
{
    QPointer<SgkReceivablesScreen> self(this);
    QDialog* dialog = makeTitledDialog(this, QString());
    dialog->setObjectName(QStringLiteral("sgk-ekle-menu"));
    // The handle goes in at position 0 and the options are appended, so this relies on the dialog
    // having a vertical box layout.
    auto* lay = qobject_cast<QVBoxLayout*>(dialog->layout());
    auto* handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(rgb(AppTheme::current().scheme.outline)));
    lay->insertWidget(0, handle, 0, Qt::AlignHCenter);
    // The dialog was made without a title, so its empty heading would just take up space.
    if (auto* heading = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle")))
        heading->hide();
    const auto option = [dialog, lay](const QString& title, const QString& text, const QString& key,
                                      const QString& value) {
        auto* b = new QPushButton(title + QLatin1Char('\n') + text);
        b->setObjectName(key);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; }"));
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, value] {
            // The choice has to be set before accept(), which ends the wait below and lets it be
            // read.
            dialog->setProperty("choice", value);
            dialog->accept();
        });
        lay->addWidget(b);
    };
    option(QStringLiteral("PDF yükle"), QStringLiteral("Fatura PDF'inden alanlar kendiliğinden okunur."),
           QStringLiteral("fatura-ice-aktar"), QStringLiteral("pdf"));
    option(QStringLiteral("Elle ekle"), QStringLiteral("Fatura bilgilerini kendiniz girersiniz."),
           QStringLiteral("fatura-ekle"), QStringLiteral("elle"));
    const int code = co_await showDialog(dialog);
    // Read before the dialog is released. Dismissing the menu leaves the text empty, so neither
    // branch below runs.
    const QString picked = code == QDialog::Accepted ? dialog->property("choice").toString() : QString();
    dialog->deleteLater();
    if (!self)
        co_return;
    // Awaited and not detached, so this coroutine ends together with the screen it opened.
    if (picked == QLatin1String("pdf"))
        co_await openImport();
    else if (picked == QLatin1String("elle"))
        co_await editInvoice(std::nullopt);
}

// The row's document button: an invoice with a file opens it and needs no reload, as nothing
// changes. One without a file goes through attaching, and the list is refreshed afterwards.
QCoro::Task<> SgkReceivablesScreen::attachOrOpen(SgkInvoice invoice)
{
    if (invoice.attachmentFileId && !invoice.attachmentFileId->isEmpty()) {
        openSgkDocument(this, invoice);
        co_return;
    }
    QPointer<SgkReceivablesScreen> self(this);
    const std::optional<SgkAttachResult> done = co_await attachSgkDocument(this, invoice);
    // Stops if the screen was closed in the meantime or nothing was attached.
    if (!self || !done)
        co_return;
    reload();
    // The message names the invoice as well as the file, since the list shows many of them: "a.pdf
    // → X1" for file a.pdf on invoice X1.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(done->fileName + QStringLiteral(" → ") + done->invoice.invoiceNo);
}

} // namespace rudo
