/*
 * Reconciles the SGK records, picks one period by its key and draws it as a summary, invoice tiles
 * and unassigned payments. reload() reads and reconciles, then rebuild() draws from the stored
 * result alone, throwing away the previous body. A tile starts a coroutine that opens the Medula
 * form, and its button opens the invoice's document or starts one that attaches it. Both
 * coroutines come back to reload() when something was stored, so the figures are not patched in
 * place. Either may outlast the screen, so each checks a guarded pointer after waiting.
 */
#include "sgk/ui/sgk_period_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_document_actions.h"
#include "sgk/ui/sgk_medula_form_screen.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

// The long wording, used for the payments listed under the invoices; sgkPaymentKindShortText()
// serves the narrower places. "Diğer" also catches a kind added later without a case here.
QString sgkPaymentKindText(SgkPaymentKind kind)
{
    switch (kind) {
    case SgkPaymentKind::hizmetBedeli:
        return QStringLiteral("Eczane hizmet bedeli");
    case SgkPaymentKind::receteBedeli:
        return QStringLiteral("Reçete bedeli");
    case SgkPaymentKind::aySonuKatilimPayi:
        return QStringLiteral("Ay sonu katılım payı");
    case SgkPaymentKind::iadeRecete:
        return QStringLiteral("İade reçete ödemesi");
    case SgkPaymentKind::kesinOdeme:
        return QStringLiteral("Kesin ödeme");
    case SgkPaymentKind::diger:
        break;
    }
    return QStringLiteral("Diğer");
}

namespace {

// One summary line with the label taking the spare width and the amount kept on one line. The
// value labels share one object name, so a lookup has to go through the row or the card.
QWidget* amountRow(const QString& label, double amount, bool bold, const QColor& color = {})
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
    row->addWidget(sgkLabel(label, 14, weight, color), 1);
    auto* value = sgkLabel(formatMoneyDisplay(amount), 14, weight, color);
    value->setWordWrap(false);
    value->setObjectName(QStringLiteral("tutar"));
    row->addWidget(value);
    return w;
}

// The bare key of a period without records; a blank one says that the period is unknown.
QString titleOf(const QString& key) { return key.trimmed().isEmpty() ? sgkPeriodLabel(key) : key; }

} // namespace

// m_key is filled before the body runs, so the body must use it and not the parameter, which has
// been moved from.
SgkPeriodScreen::SgkPeriodScreen(QString periodKey, QWidget* parent) : QWidget(parent), m_key(std::move(periodKey))
{
    setObjectName(QStringLiteral("SgkPeriodScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A first title from the bare key; rebuild() puts the period's own label there once records
    // are found.
    m_appBar = new AppBar(titleOf(m_key));
    outer->addWidget(m_appBar);
    ColumnStyle style;
    style.margins = QMargins(16, 12, 16, 24);
    style.spacing = 10;
    style.stretch = 1;
    m_column = scrollColumn(this, 720, style);
    // Needs the bar and the column from above, since rebuild() writes to both.
    reload();
}

void SgkPeriodScreen::reload()
{
    SgkRepository repo;
    // The whole data set is reconciled and the one period picked afterwards, so the figures here
    // come from the same calculation as those on the receivables screen.
    const auto periods = reconcileSgk(repo.invoices(), repo.medulaDetails(), repo.payments());
    // Cleared first: if the last record of the period is gone, the screen must say so and not keep
    // the old figures.
    m_period.reset();
    for (const PeriodReconciliation& p : periods)
        if (p.period == m_key) {
            // A copy, because the list it comes from ends with this function.
            m_period = p;
            break;
        }
    rebuild();
}

// Builds the card from the totals to what is left of them. Rows for other payments and deductions
// appear just when they are above zero.
QWidget* SgkPeriodScreen::summary(const PeriodReconciliation& p)
{
    auto* card = sgkCard();
    card->setObjectName(QStringLiteral("sgk-donem-ozet"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(6);
    col->addWidget(amountRow(QStringLiteral("Fatura toplamı"), p.totalPayable(), true));
    col->addWidget(sgkDivider());
    col->addWidget(amountRow(QStringLiteral("Faturalara gelen havale"), p.invoicePayments(), false));
    if (p.poolTotal() > 0)
        col->addWidget(amountRow(QStringLiteral("Diğer ödemeler"), p.poolTotal(), false));
    // Deductions are stored as a positive sum and shown with a minus: 120 is drawn as -120.
    if (p.deductions() > 0)
        col->addWidget(amountRow(QStringLiteral("Kesintiler"), -p.deductions(), false, sgkError()));
    col->addWidget(sgkDivider());
    const double open = p.openAmount();
    // A rest up to the bound counts as settled, and so does a negative one. The last row then
    // shows what was received instead of what is open.
    if (open > kSgkReconciledBound)
        col->addWidget(amountRow(QStringLiteral("Bekleyen"), open, true, sgkPrimary()));
    else
        col->addWidget(amountRow(QStringLiteral("Tahsil edildi"), p.received(), true, sgkGreen()));
    const std::optional<QDate> due = sgkInvoiceDueDate(p.period);
    auto* dueLine = sgkLabel(QStringLiteral("Fatura son gönderim: ")
                                 + (due ? formatDateShort(due->startOfDay()) : QStringLiteral("dönem bilinmiyor")),
                             12, QFont::Normal, sgkMuted());
    dueLine->setObjectName(QStringLiteral("sgk-son-gonderim"));
    col->addWidget(dueLine);
    return card;
}

QWidget* SgkPeriodScreen::tile(const InvoiceReconciliation& r)
{
    // A copy for the two handlers below: they can run after reload() has replaced m_period, and a
    // reference into it would dangle by then.
    const SgkInvoice inv = r.invoice;
    auto* card = new TappableFrame(nullptr,
                                   [this, inv] { startDetached(openMedula(inv), QStringLiteral("sgk-donem")); });
    card->setFocusPolicy(Qt::NoFocus);
    card->setObjectName(QStringLiteral("sgk-fatura-") + inv.invoiceNo);
    // Selected by object name, because QLabel is a QFrame too: a bare QFrame rule would paint this
    // background behind each label in the tile.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(card->objectName(), rgb(AppTheme::current().scheme.surfaceContainerLow)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);

    QString state;
    QString icon;
    QColor color;
    const auto difference = r.difference();
    // The order decides. Without a payment there is nothing to compare, so the invoice is waiting.
    // A small difference settles it even if no Medula detail was entered. Just when that fails is
    // a missing detail asked for, and with the detail present the mismatch is reported as real.
    if (r.payments.empty()) {
        state = QStringLiteral("Ödeme bekliyor");
        icon = QStringLiteral("schedule");
        color = sgkMuted();
    } else if (difference && sgkBelow(*difference)) {
        state = QStringLiteral("Mutabık");
        icon = QStringLiteral("check_circle");
        color = sgkGreen();
    } else if (!r.medula) {
        state = QStringLiteral("Medula detayı gerekiyor");
        icon = QStringLiteral("help");
        color = sgkOrange();
    } else {
        state = QStringLiteral("Fark var");
        icon = QStringLiteral("error");
        color = sgkError();
    }
    row->addWidget(sgkIcon(icon, 26, color), 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->addWidget(sgkLabel(inv.groupLabel(), 14, QFont::Bold), 1);
    auto* count = sgkLabel(sgkPrescriptionCountText(inv.prescriptionCount), 12, QFont::Normal, sgkMuted());
    count->setObjectName(QStringLiteral("recete-sayisi"));
    count->setWordWrap(false);
    title->addWidget(count);
    col->addLayout(title);
    col->addWidget(sgkLabel(inv.invoiceNo, 12, QFont::Normal, sgkMuted()));
    auto* stateLabel = sgkLabel(state, 13, QFont::Medium, color);
    stateLabel->setObjectName(QStringLiteral("durum"));
    col->addWidget(stateLabel);
    // Independent of the state above, so the size of the gap is also seen while the Medula detail
    // is missing. The word carries the sign: a difference of -12.5 reads "Eksik" with 12.5.
    if (difference && !sgkBelow(*difference))
        col->addWidget(sgkLabel((*difference > 0 ? QStringLiteral("Fazla") : QStringLiteral("Eksik"))
                                    + QStringLiteral(": ") + formatMoneyDisplay(std::abs(*difference)),
                                12, QFont::Medium, sgkError()));
    if (r.deductions() > 0)
        col->addWidget(sgkLabel(QStringLiteral("Kesinti: ") + formatMoneyDisplay(r.deductions()), 12));
    row->addLayout(col, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* total = sgkLabel(formatMoneyDisplay(inv.totalPayable), 14, QFont::Bold);
    total->setWordWrap(false);
    right->addWidget(total, 0, Qt::AlignRight);
    if (!r.payments.empty()) {
        auto* received = sgkLabel(QStringLiteral("gelen ") + formatMoneyDisplay(r.received()), 12, QFont::Normal,
                                  sgkMuted());
        received->setWordWrap(false);
        right->addWidget(received, 0, Qt::AlignRight);
    }
    // Worked out once, so that icon, colour and click action agree. After a file is attached,
    // reload() builds a new tile with the new state.
    const bool attached = inv.attachmentFileId && !inv.attachmentFileId->isEmpty();
    auto* doc = sgkIconButton(attached ? QStringLiteral("description") : QStringLiteral("attach_file"),
                              attached ? sgkPrimary() : sgkMuted(),
                              inv.attachmentName.value_or(QStringLiteral("Belge ekle (PDF, Excel, görüntü)")),
                              QStringLiteral("sgk-ek-") + inv.invoiceNo);
    connect(doc, &QToolButton::clicked, this, [this, inv, attached] {
        if (attached)
            openSgkDocument(this, inv);
        else
            startDetached(attach(inv), QStringLiteral("sgk-donem"));
    });
    right->addWidget(doc, 0, Qt::AlignRight);
    row->addLayout(right);
    return card;
}

void SgkPeriodScreen::rebuild()
{
    if (m_body) {
        // Out of the column at once, so that nothing finds the old rows any more.
        m_body->hide();
        m_body->setParent(nullptr);
        // Deleted later and not at once, in case a handler of one of the old tiles is still
        // running.
        m_body->deleteLater();
    }
    // Everything below the bar lives in this one widget, so a redraw has one thing to swap and the
    // column itself stays.
    m_body = new QWidget;
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_column->addWidget(m_body);
    if (!m_period) {
        m_appBar->setTitle(titleOf(m_key));
        auto* none = sgkLabel(QStringLiteral("Bu döneme ait kayıt bulunamadı."), 14, QFont::Normal, sgkMuted());
        none->setObjectName(QStringLiteral("sgk-donem-bos"));
        none->setAlignment(Qt::AlignCenter);
        col->addSpacing(80);
        col->addWidget(none);
        return;
    }
    // The reference stays good while drawing, since just reload() changes m_period.
    const PeriodReconciliation& p = *m_period;
    m_appBar->setTitle(p.periodLabel());
    col->addWidget(summary(p));
    col->addWidget(sgkLabel(QStringLiteral("Faturalar"), 16, QFont::Bold));
    for (const InvoiceReconciliation& r : p.invoices)
        col->addWidget(tile(r));
    if (!p.poolPayments.empty()) {
        col->addWidget(sgkLabel(QStringLiteral("Faturaya bağlı olmayan ödemeler"), 16, QFont::Bold));
        for (const SgkPayment& pay : p.poolPayments) {
            auto* line = sgkCard();
            // Marks the cards of payments without an invoice, so they can be told from the summary
            // card.
            line->setProperty("sgkPool", true);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(14, 8, 14, 8);
            row->addWidget(sgkIcon(QStringLiteral("call_received"), 22, sgkGreen()));
            auto* text = new QVBoxLayout;
            text->setSpacing(0);
            text->addWidget(sgkLabel(sgkPaymentKindText(pay.kind), 14));
            text->addWidget(sgkLabel(formatDateShort(pay.date), 12, QFont::Normal, sgkMuted()));
            row->addLayout(text, 1);
            row->addWidget(sgkLabel(formatMoneyDisplay(pay.amount), 14, QFont::Bold));
            col->addWidget(line);
        }
    }
}

// Takes the invoice by value: a coroutine outlives the call that started it, and a reference could
// be gone at the first wait.
QCoro::Task<> SgkPeriodScreen::openMedula(SgkInvoice invoice)
{
    // The file number is what ties a Medula detail to its invoice, so without one the form is not
    // opened and the user is told why.
    if (!invoice.fileNo || invoice.fileNo->isEmpty()) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(QStringLiteral("Bu faturada dosya numarası yok; Medula detayı eşleştirilemez."));
        co_return;
    }
    QPointer<SgkPeriodScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Passes the detail the reconciliation already found for this invoice, so the form edits it.
    // It stays empty when there is none, and the form starts without stored values.
    std::optional<SgkMedulaDetail> detail;
    if (m_period)
        for (const InvoiceReconciliation& r : m_period->invoices)
            if (r.invoice.id == invoice.id)
                detail = r.medula;
    auto* form = new SgkMedulaFormScreen(invoice, detail);
    const QVariant result = co_await shell->push(form);
    // The pointer is tested first, because the screen may have been closed while the form was open
    // and reload() uses its members. Leaving the form without saving does not give true, so
    // nothing is read again.
    if (self && result.toBool())
        reload();
}

QCoro::Task<> SgkPeriodScreen::attach(SgkInvoice invoice)
{
    QPointer<SgkPeriodScreen> self(this);
    const std::optional<SgkAttachResult> done = co_await attachSgkDocument(this, invoice);
    // An empty result means that nothing was attached: no reload and no message.
    if (!self || !done)
        co_return;
    // Reconciles and redraws first, so the tile already shows the document when the message
    // appears.
    reload();
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(done->fileName + QStringLiteral(" eklendi."));
}

} // namespace rudo
