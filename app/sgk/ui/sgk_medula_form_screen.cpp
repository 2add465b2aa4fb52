/*
 * Edits the Medula figures that belong to one invoice and stores them. The constructor fills the
 * fields from the stored detail, or leaves them empty for a new one, and refresh then compares the
 * typed shares with the invoice's totals each time one of the four share fields changes. save has
 * detail() turn the fields back into a record, hands it to the repository and pops the page with
 * true. The comparison only shows warnings and does not hold up saving.
 */
#include "sgk/ui/sgk_medula_form_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "personal/ui/date_fields.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_form_parts.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

namespace {

QLineEdit* money(const QString& key, std::optional<double> value)
{
    // A stored amount shown to the kuruş; none or 0 as an empty field.
    auto* f = sgkMoneyField(key, 0);
    // Rounding matters because the product can fall just short of a whole number: 19.99 * 100
    // comes out slightly below 1999, and cutting it off would show 19.98.
    if (value && *value != 0)
        f->setText(formatMoneyFromCents(std::llround(*value * 100)));
    return f;
}

// Hands back two things: the whole line, which refresh shows or hides, and through the pointer its
// label, whose text refresh replaces. The pointer is written without a check and must not be null.
QWidget* warningLine(QLabel** text)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(sgkIcon(QStringLiteral("info_outline"), 16, sgkOrange()), 0, Qt::AlignTop);
    *text = sgkLabel(QString(), 12, QFont::Normal, sgkOrange());
    row->addWidget(*text, 1);
    return w;
}

} // namespace

// Returns the warning, or nothing when there is no reason for one. A sum of 0 counts as not filled
// in yet, so an untouched form stays quiet.
std::optional<QString> SgkMedulaFormScreen::checkTotal(const QString& label, double sum, double invoiceAmount)
{
    // One kuruş of difference is accepted and two are not. The 1e-9 is there for binary rounding:
    // 100.02 - 100.00 comes out a little under 0.02 and would otherwise pass.
    if (sum == 0 || std::abs(sum - invoiceAmount) < 0.02 - 1e-9)
        return std::nullopt;
    return label + QStringLiteral(": elden + aylıktan = ") + formatMoneyDisplay(sum) + QStringLiteral(", faturada ")
           + formatMoneyDisplay(invoiceAmount) + QStringLiteral(" yazıyor.");
}

SgkMedulaFormScreen::SgkMedulaFormScreen(SgkInvoice invoice, std::optional<SgkMedulaDetail> detail, QWidget* parent)
    : QWidget(parent), m_invoice(std::move(invoice)), m_detail(std::move(detail))
{
    setObjectName(QStringLiteral("SgkMedulaFormScreen"));
    // Points into the member, not the parameter, which has been moved from by now; null means
    // there is no stored detail.
    const SgkMedulaDetail* d = m_detail ? &*m_detail : nullptr;
    // Takes a pointer to a field, so one helper serves all amounts; without a stored detail it
    // yields nothing and money leaves the field empty.
    const auto value = [d](double SgkMedulaDetail::*field) -> std::optional<double> {
        return d ? std::optional<double>(d->*field) : std::nullopt;
    };
    // The form has fields for one accounting deduction and shows the first; detail() keeps the
    // others as they are.
    const SgkDeduction* firstDeduction = d && !d->deductions.empty() ? &d->deductions.front() : nullptr;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("Medula Detayı")));
    ColumnStyle style;
    style.margins = QMargins(16, 12, 16, 24);
    style.spacing = 10;
    style.stretch = 1;
    QVBoxLayout* col = scrollColumn(this, 720, style);

    auto* card = sgkCard();
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 12, 16, 12);
    cardCol->addWidget(
        sgkLabel(m_invoice.groupLabel() + QStringLiteral(" · ") + sgkPeriodLabel(m_invoice.period), 15, QFont::Bold));
    cardCol->addWidget(
        sgkLabel(m_invoice.invoiceNo + QStringLiteral("  ·  Dosya/Döküm No: ")
                     + (m_invoice.fileNo && !m_invoice.fileNo->isEmpty() ? *m_invoice.fileNo : QStringLiteral("—")),
                 13));
    cardCol->addWidget(sgkLabel(QStringLiteral("Medula'da bu dosya numarasını açıp \"Fatura Bazlı Detay\" ekranındaki "
                                               "değerleri girin. Faturadaki tek satır, Medula'daki elden + aylıktan "
                                               "toplamıdır; bankaya yatan tutardan yalnız ELDEN kısım düşülür."),
                                12, QFont::Normal, sgkMuted()));
    col->addWidget(card);

    // Equal stretch gives the two fields the same width.
    const auto pairRow = [](QWidget* a, QWidget* b) {
        auto* w = new QWidget;
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        return w;
    };

    col->addWidget(sgkLabel(QStringLiteral("Muayene katılım payı  (faturada ")
                                + formatMoneyDisplay(m_invoice.examinationShareTotal) + QStringLiteral(")"),
                            14, QFont::Bold));
    m_muaElden = money(QStringLiteral("medula-mua-elden"), value(&SgkMedulaDetail::examinationShareCash));
    m_muaAylik = money(QStringLiteral("medula-mua-aylik"), value(&SgkMedulaDetail::examinationShareSalary));
    col->addWidget(pairRow(sgkCaptioned(QStringLiteral("Elden"), m_muaElden),
                           sgkCaptioned(QStringLiteral("Aylıktan"), m_muaAylik)));
    // Whether the line is visible is decided by the refresh at the end of the constructor.
    m_muaWarning = warningLine(&m_muaWarningText);
    m_muaWarning->setObjectName(QStringLiteral("medula-mua-uyari"));
    col->addWidget(m_muaWarning);

    col->addWidget(sgkLabel(QStringLiteral("Reçete katılım payı  (faturada ")
                                + formatMoneyDisplay(m_invoice.prescriptionShareTotal) + QStringLiteral(")"),
                            14, QFont::Bold));
    m_recElden = money(QStringLiteral("medula-rec-elden"), value(&SgkMedulaDetail::prescriptionShareCash));
    m_recAylik = money(QStringLiteral("medula-rec-aylik"), value(&SgkMedulaDetail::prescriptionShareSalary));
    col->addWidget(pairRow(sgkCaptioned(QStringLiteral("Elden"), m_recElden),
                           sgkCaptioned(QStringLiteral("Aylıktan"), m_recAylik)));
    m_recWarning = warningLine(&m_recWarningText);
    m_recWarning->setObjectName(QStringLiteral("medula-rec-uyari"));
    col->addWidget(m_recWarning);

    col->addWidget(sgkLabel(QStringLiteral("Son Ödenecek Tutar"), 14, QFont::Bold));
    col->addWidget(
        sgkLabel(QStringLiteral("Medula ekranındaki \"Son Ödenecek Tutar\". Reçete kesintileri ve iadeler bu "
                                "tutara zaten dahildir; bankaya yatan tutar bundan yalnız muhasebe "
                                "kesintileri düşülerek bulunur."),
                 12, QFont::Normal, sgkMuted()));
    m_sonOdenecek = money(QStringLiteral("medula-son-odenecek"), value(&SgkMedulaDetail::finalPayable));
    col->addWidget(sgkCaptioned(QStringLiteral("Son Ödenecek Tutar"), m_sonOdenecek));

    col->addWidget(sgkLabel(QStringLiteral("Reçete kesintileri ve iade"), 14, QFont::Bold));
    m_receteKesinti = money(QStringLiteral("medula-recete-kesinti"), value(&SgkMedulaDetail::prescriptionDeduction));
    col->addWidget(sgkCaptioned(QStringLiteral("Reçete kesinti tutarı"), m_receteKesinti));
    m_orantiKesinti = money(QStringLiteral("medula-oranti"), value(&SgkMedulaDetail::proportionalDeduction));
    col->addWidget(sgkCaptioned(QStringLiteral("Orantı sonrası kesinti (örnekleme)"), m_orantiKesinti));
    m_iade = money(QStringLiteral("medula-iade"), value(&SgkMedulaDetail::returnAmount));
    col->addWidget(sgkCaptioned(QStringLiteral("Reçete iade tutarı"), m_iade));
    col->addWidget(sgkLabel(QStringLiteral("İade edilen tutar kayıp değildir: iade tamamlanınca ayrıca ödenir."), 12,
                            QFont::Normal, sgkMuted()));

    col->addWidget(sgkLabel(QStringLiteral("Muhasebe kesintisi  (vergi borcu vb.)"), 14, QFont::Bold));
    m_kesintiTutar = money(QStringLiteral("medula-kesinti"),
                           firstDeduction ? std::optional<double>(firstDeduction->amount) : std::nullopt);
    col->addWidget(sgkCaptioned(QStringLiteral("Kesinti tutarı"), m_kesintiTutar));
    m_kesintiAciklama = new QLineEdit(firstDeduction ? firstDeduction->description : QString());
    m_kesintiAciklama->setObjectName(QStringLiteral("medula-kesinti-aciklama"));
    m_kesintiAciklama->setPlaceholderText(QStringLiteral("Vergi Borcu, Vergi Dairesi: …"));
    col->addWidget(sgkCaptioned(QStringLiteral("Açıklama"), m_kesintiAciklama));
    std::optional<QDate> date;
    // Only the day is taken over into the field; detail() turns it back into the start of that
    // day.
    if (firstDeduction && firstDeduction->date)
        date = firstDeduction->date->date();
    m_kesintiTarihi = new DateField(QStringLiteral("Kesinti tarihi"), date);
    m_kesintiTarihi->setObjectName(QStringLiteral("medula-kesinti-tarihi"));
    col->addWidget(m_kesintiTarihi);

    m_save = themedFilledButton(QStringLiteral("Kaydet"), this);
    m_save->setObjectName(QStringLiteral("medula-kaydet"));
    // A click handler cannot await, so the task is started detached; save guards itself against a
    // second start.
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(save(), QStringLiteral("sgk-medula")); });
    col->addSpacing(12);
    col->addWidget(m_save);

    // Only these four fields feed the comparison. They are connected after being filled, so the
    // call below is needed to check the stored values once.
    for (QLineEdit* f : {m_muaElden, m_muaAylik, m_recElden, m_recAylik})
        connect(f, &QLineEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

// Handles the two kinds of share separately, each against its own invoice total. With 150.00 on
// the invoice and 100 and 40 typed, the sum of 140 is off by 10 and the line appears; correcting
// 40 to 50 hides it again.
void SgkMedulaFormScreen::refresh()
{
    const auto mua = checkTotal(QStringLiteral("Muayene"), sgkMoneyValue(m_muaElden) + sgkMoneyValue(m_muaAylik),
                                m_invoice.examinationShareTotal);
    m_muaWarningText->setText(mua.value_or(QString()));
    m_muaWarning->setVisible(mua.has_value());
    const auto rec = checkTotal(QStringLiteral("Reçete"), sgkMoneyValue(m_recElden) + sgkMoneyValue(m_recAylik),
                                m_invoice.prescriptionShareTotal);
    m_recWarningText->setText(rec.value_or(QString()));
    m_recWarning->setVisible(rec.has_value());
}

// Builds the record to store without changing the form or m_detail, so a failed save can simply be
// repeated.
SgkMedulaDetail SgkMedulaFormScreen::detail() const
{
    SgkMedulaDetail d;
    if (m_detail) {
        // What the form does not show stays as stored.
        d = *m_detail;
    } else {
        // A first entry needs its own id and creation time; an existing one keeps both through the
        // copy above, so saving it again refers to the same record.
        d.id = SgkRepository::newId();
        d.createdAt = TrClock::now();
        // The form has no field for this count, so a new detail starts from the invoice's number
        // of prescriptions.
        d.paidPrescriptionCount = m_invoice.prescriptionCount;
    }
    // Taken from the invoice on every save, so a stored detail follows a changed file number; a
    // missing one becomes an empty string.
    d.fileNo = m_invoice.fileNo.value_or(QString());
    d.examinationShareCash = sgkMoneyValue(m_muaElden);
    d.examinationShareSalary = sgkMoneyValue(m_muaAylik);
    d.prescriptionShareCash = sgkMoneyValue(m_recElden);
    d.prescriptionShareSalary = sgkMoneyValue(m_recAylik);
    d.finalPayable = sgkMoneyValue(m_sonOdenecek);
    d.prescriptionDeduction = sgkMoneyValue(m_receteKesinti);
    d.proportionalDeduction = sgkMoneyValue(m_orantiKesinti);
    d.returnAmount = sgkMoneyValue(m_iade);
    const double amount = sgkMoneyValue(m_kesintiTutar);
    std::optional<QDateTime> date;
    if (m_kesintiTarihi->value())
        date = m_kesintiTarihi->value()->startOfDay();
    // The amount decides whether the deduction exists. With 0, the description and date are not
    // stored either.
    if (amount > 0) {
        SgkDeduction first{date, m_kesintiAciklama->text().trimmed(), amount, 0};
        if (!d.deductions.empty()) {
            // Interest is not on the form, so it is carried over before the stored entry is
            // replaced; otherwise an edit would reset it to 0.
            first.interest = d.deductions.front().interest;
            d.deductions.front() = first;
        } else {
            d.deductions.push_back(first);
        }
    } else if (!d.deductions.empty()) {
        // Clearing the amount removes just the entry the form showed; a second stored one moves to
        // the front and is shown the next time the form opens.
        d.deductions.erase(d.deductions.begin());
    }
    return d;
}

// Runs at most once at a time: the flag stops a second call and the disabled button shows it.
// Building the record is inside the try as well, so an exception from either step ends in the same
// message.
QCoro::Task<> SgkMedulaFormScreen::save()
{
    if (m_saving)
        co_return;
    m_saving = true;
    m_save->setEnabled(false);
    try {
        SgkRepository().saveMedula(detail());
    } catch (...) {
        // The exception can only be read inside the handler. Its text is masked before display,
        // since error messages may contain paths in the user's home directory.
        showSaveError(this, maskHomeDir(exceptionText(std::current_exception())));
        // Undone only on failure, so the user can try again with the typed values still in place.
        // After a success the flag stays set, and further clicks do nothing while the page goes
        // away.
        m_saving = false;
        m_save->setEnabled(true);
        co_return;
    }
    AppShell::popPageOf(this, true);
}

} // namespace rudo
