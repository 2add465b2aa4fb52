/*
 * Edits one invoice, or enters a new one, and stores it through SgkRepository. Text, amounts and
 * the group live in their widgets, while the period and the two dates live in m_period,
 * m_invoiceDate and m_receivedAt, because their rows only display a value; refresh() carries it to
 * the screen after a change. save() checks the input, gathers it with record(), asks before
 * another invoice of the same number is replaced, and closes the page with true. The dialogs are
 * awaited, so the coroutines test a QPointer to the screen before they go on using it.
 */
#include "sgk/ui/sgk_invoice_form_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_form_parts.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/delete_confirm.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

namespace {

// The month is padded to two digits, so March 2026 gives "2026-03" and not "2026-3". pickPeriod()
// writes keys of the same form.
QString currentPeriodKey()
{
    const QDate d = TrClock::now().date();
    return QString::number(d.year()) + QLatin1Char('-')
           + QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
}

// Optional text is stored trimmed, and a field holding only spaces counts as not given rather than
// as an empty string.
std::optional<QString> blankToNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The typed prescription count: a whole number of digits alone; none for any
// other text (a blank field is an unknown count, anything else is refused).
std::optional<int> typedPrescriptionCount(const QString& text)
{
    const QString t = text.trimmed();
    // The empty test is needed because all_of is true for an empty range. Checking digits first
    // also refuses "+5" and "-5", which toInt would accept.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    // Digits alone may still not fit an int: "99999999999" fails in toInt and gives none, which
    // save() reports as a bad count.
    return ok ? std::optional<int>(n) : std::nullopt;
}

QLineEdit* textField(const QString& key, const QString& text)
{
    auto* f = new QLineEdit(text);
    if (!key.isEmpty())
        f->setObjectName(key);
    return f;
}

// Two fields side by side, each at its own height (a date field keeps the
// height of the other date fields beside a taller captioned text field), their
// bottom edges in line.
QWidget* pair(QWidget* a, QWidget* b)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(a, 1, Qt::AlignBottom);
    row->addWidget(b, 1, Qt::AlignBottom);
    return w;
}

} // namespace

// Turns a stored period into a day on which the picker can open, whatever the key looks like.
// "2026-03" gives 1 March 2026, "2026-13" gives 1 January 2026, and an empty key gives 1 January
// of the current year.
QDate SgkInvoiceFormScreen::periodPickerStart(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    bool ok = false;
    // value(0) returns an empty string for a missing part, so the year needs no size test; the
    // text then fails to convert and the current year is used.
    int year = parts.value(0).toInt(&ok);
    if (!ok)
        year = TrClock::now().date().year();
    int month = 1;
    if (parts.size() >= 2) {
        const int m = parts[1].toInt(&ok);
        // Here ok belongs to the month conversion. A month that is no number or lies outside 1 to
        // 12 becomes January, so the QDate does not become invalid through its month.
        month = ok && m >= 1 && m <= 12 ? m : 1;
    }
    return QDate(year, month, 1);
}

// Builds the form once for both uses; the presence of an invoice decides the title, the delete
// button and the starting values. Widgets whose signals lead to refresh() are filled before they
// are connected, because refresh() touches rows that are created further down.
SgkInvoiceFormScreen::SgkInvoiceFormScreen(std::optional<SgkInvoice> invoice, QWidget* parent)
    : QWidget(parent), m_original(std::move(invoice))
{
    setObjectName(QStringLiteral("SgkInvoiceFormScreen"));
    // Points into m_original, not into the parameter, which has been moved from by now.
    const SgkInvoice* inv = m_original ? &*m_original : nullptr;
    m_period = inv ? inv->period : currentPeriodKey();
    // Only a new invoice starts with today's date. A stored one without a date keeps none, so
    // opening and saving it does not invent one.
    m_invoiceDate = inv ? inv->invoiceDate : std::optional<QDateTime>(TrClock::now());
    m_receivedAt = inv ? inv->receivedAt : std::nullopt;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(inv ? QStringLiteral("Faturayı Düzenle") : QStringLiteral("Yeni SGK Faturası"));
    outer->addWidget(bar);
    // A new invoice has nothing to delete, so m_delete stays unset and setSaving() has to test it.
    if (inv) {
        m_delete = appBarGlyphButton(QStringLiteral("delete_outline"), QStringLiteral("Faturayı sil"),
                                     QStringLiteral("fatura-sil"), bar);
        connect(m_delete, &QToolButton::clicked, this,
                [this] { startDetached(confirmDelete(), QStringLiteral("sgk-form")); });
        bar->addAction(m_delete);
    }
    ColumnStyle style;
    style.margins = QMargins(16, 8, 16, 24);
    style.spacing = 10;
    style.stretch = 1;
    QVBoxLayout* col = scrollColumn(this, 720, style, &m_scroll);

    col->addWidget(sgkSectionHeading(QStringLiteral("Künye")));
    m_no = textField(QStringLiteral("fatura-no"), inv ? inv->invoiceNo : QString());
    m_no->setPlaceholderText(QStringLiteral("SGK2026000000051"));
    m_no->setInputMethodHints(Qt::ImhUppercaseOnly);
    col->addWidget(sgkCaptioned(QStringLiteral("Fatura No *"), m_no));
    m_noError = sgkLabel(QString(), 12, QFont::Normal, sgkError());
    m_noError->setObjectName(QStringLiteral("fatura-no-hata"));
    m_noError->setVisible(false);
    col->addWidget(m_noError);
    m_fileNo = textField(QStringLiteral("dokum-no"), inv ? inv->fileNo.value_or(QString()) : QString());
    col->addWidget(sgkCaptioned(QStringLiteral("Döküm No (Medula dosya numarası)"), m_fileNo,
                                QStringLiteral("Medula detayı faturaya bu numarayla bağlanır.")));
    m_fileWarning = sgkNote(
        QStringLiteral("Döküm No boşsa Medula detayı eşleştirilemez ve faturanın mutabakatı yapılamaz."),
        SgkNoteKind::warning);
    m_fileWarning->setObjectName(QStringLiteral("dokum-uyari"));
    col->addWidget(m_fileWarning);
    // The warning about the empty number follows each keystroke.
    connect(m_fileNo, &QLineEdit::textChanged, this, [this] { refresh(); });

    m_periodRow = new SgkPickerRow(QStringLiteral("Dönem"),
                                   [this] { startDetached(pickPeriod(), QStringLiteral("sgk-form")); });
    m_periodRow->setObjectName(QStringLiteral("donem"));
    m_dateRow = new SgkPickerRow(QStringLiteral("Fatura tarihi"),
                                 [this] { startDetached(pickDate(false), QStringLiteral("sgk-form")); });
    m_dateRow->setObjectName(QStringLiteral("fatura-tarihi"));
    col->addWidget(pair(m_periodRow, m_dateRow));
    m_periodError = sgkLabel(QString(), 12, QFont::Normal, sgkError());
    m_periodError->setObjectName(QStringLiteral("donem-hata"));
    m_periodError->setVisible(false);
    col->addWidget(m_periodError);

    m_group = new QComboBox;
    m_group->setObjectName(QStringLiteral("fatura-grup"));
    for (SgkInvoiceGroup g : kSgkInvoiceGroups)
        m_group->addItem(label(g), int(g));
    // Each item carries its enum value as data and is found by it, so the order of the list can
    // change without harm. Every group an invoice may hold must be in kSgkInvoiceGroups, since
    // findData() gives -1 for a missing one and nothing would be selected.
    m_group->setCurrentIndex(m_group->findData(int(inv ? inv->group : SgkInvoiceGroup::aGrubu)));
    // Sizes the box by the minimum length set below instead of by its longest label, so a long
    // group name does not force the form wider.
    m_group->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_group->setMinimumContentsLength(8);
    styleFilledComboBox(m_group);
    // Connected only after the index is set: refresh() uses m_countryBox and m_receivedRow, which
    // do not exist yet at this point.
    connect(m_group, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    col->addWidget(sgkCaptioned(QStringLiteral("Fatura grubu"), m_group));
    m_country = textField(QStringLiteral("ulke"), inv ? inv->countryLabel.value_or(QString()) : QString());
    m_countryBox = sgkCaptioned(QStringLiteral("Ülke"), m_country, QStringLiteral("Fatura metninde yazmaz."));
    col->addWidget(m_countryBox);

    m_receivedRow = new SgkPickerRow(QStringLiteral("SGK'ya ulaşma"),
                                     [this] { startDetached(pickDate(true), QStringLiteral("sgk-form")); });
    m_receivedRow->setObjectName(QStringLiteral("sgk-ulasma"));
    // A count the invoice does not give opens empty, and an empty field saves none.
    m_count = textField(QStringLiteral("recete-sayisi"),
                        inv && inv->prescriptionCount ? QString::number(*inv->prescriptionCount) : QString());
    m_count->setInputMethodHints(Qt::ImhDigitsOnly);
    col->addWidget(pair(m_receivedRow, sgkCaptioned(QStringLiteral("Reçete sayısı"), m_count)));
    m_countError = sgkLabel(QString(), 12, QFont::Normal, sgkError());
    m_countError->setObjectName(QStringLiteral("recete-sayisi-hata"));
    m_countError->setVisible(false);
    col->addWidget(m_countError);

    // The pointer to member lets one line create and fill an amount field, with 0 for a new
    // invoice. An amount added here also needs its line in record(), or what the user types is not
    // saved.
    const auto money = [inv](const QString& key, double SgkInvoice::*field) {
        return sgkMoneyField(key, inv ? inv->*field : 0);
    };
    col->addWidget(sgkSectionHeading(QStringLiteral("Tutarlar")));
    m_total = money(QStringLiteral("toplam-odenecek"), &SgkInvoice::totalPayable);
    col->addWidget(sgkCaptioned(QStringLiteral("Toplam Ödenecek Tutar *"), m_total));
    col->addWidget(sgkNote(QStringLiteral("Mutabakatın temel aldığı tutar budur; faturanın en altındaki \"Toplam "
                                          "Ödenecek\" satırıdır."),
                           SgkNoteKind::info));
    m_prescription = money(QStringLiteral("recete-bedeli"), &SgkInvoice::prescriptionAmount);
    col->addWidget(sgkCaptioned(QStringLiteral("Reçete bedeli"), m_prescription));
    m_prescriptionVat = money(QStringLiteral("recete-kdvli"), &SgkInvoice::prescriptionTotalWithVat);
    col->addWidget(sgkCaptioned(QStringLiteral("Reçete toplamı (KDV dahil)"), m_prescriptionVat));
    m_serviceFee = money(QStringLiteral("hizmet-bedeli"), &SgkInvoice::serviceFee);
    col->addWidget(sgkCaptioned(QStringLiteral("Eczane hizmet bedeli (KDV dahil)"), m_serviceFee));
    m_publicPrice = money(QStringLiteral("kamu-fiyati"), &SgkInvoice::publicPriceTotal);
    col->addWidget(sgkCaptioned(QStringLiteral("Kamu fiyatı toplamı"), m_publicPrice));
    m_discount = money(QStringLiteral("iskonto"), &SgkInvoice::discount);
    col->addWidget(sgkCaptioned(QStringLiteral("Eczane iskontosu"), m_discount));
    m_patientShare = money(QStringLiteral("katilim-payi"), &SgkInvoice::patientShare);
    col->addWidget(sgkCaptioned(QStringLiteral("Hasta katılım payı"), m_patientShare));

    col->addWidget(sgkSectionHeading(QStringLiteral("Katılım payı satırları")));
    col->addWidget(sgkNote(QStringLiteral("Faturadaki \"Elden\" satırı aslında elden + aylıktan TOPLAMIDIR; ayrımı "
                                          "yalnız Medula verir. Buraya faturada yazan tutarı girin."),
                           SgkNoteKind::info));
    m_examShare = money(QStringLiteral("muayene-katilim"), &SgkInvoice::examinationShareTotal);
    col->addWidget(sgkCaptioned(QStringLiteral("Muayene katılım payı"), m_examShare));
    m_presShare = money(QStringLiteral("recete-katilim"), &SgkInvoice::prescriptionShareTotal);
    col->addWidget(sgkCaptioned(QStringLiteral("Reçete katılım payı"), m_presShare));

    col->addWidget(sgkSectionHeading(QStringLiteral("Diğer")));
    m_ettn = textField(QStringLiteral("ettn"), inv ? inv->ettn.value_or(QString()) : QString());
    col->addWidget(sgkCaptioned(QStringLiteral("ETTN (e-fatura numarası)"), m_ettn,
                                QStringLiteral("Toplu aktarımda tekilleştirme için kullanılır.")));
    m_note = new QPlainTextEdit(inv ? inv->note.value_or(QString()) : QString());
    m_note->setObjectName(QStringLiteral("not"));
    // Room for three lines of text plus 16 pixels for frame and margins: with a line spacing of 18
    // the height is 18 * 3 + 16 = 70.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    col->addWidget(sgkCaptioned(QStringLiteral("Not"), m_note));

    m_save = themedFilledButton(QStringLiteral("Kaydet"), this);
    m_save->setObjectName(QStringLiteral("fatura-kaydet"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), AppTheme::current().scheme.onPrimary));
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(save(), QStringLiteral("sgk-form")); });
    col->addSpacing(12);
    col->addWidget(m_save);
    // Needs all the widgets above; it sets the first texts of the picker rows and hides the parts
    // that do not apply.
    refresh();
}

// Brings the picker rows, the file number warning and the country field in line with the current
// values. It changes no data and can be called at any time after construction. Code that sets
// m_period, m_invoiceDate or m_receivedAt must call it, because the rows do not watch these
// members.
void SgkInvoiceFormScreen::refresh()
{
    m_fileWarning->setVisible(m_fileNo->text().trimmed().isEmpty());
    // Hiding keeps the typed country, so it is still there if the user switches the group away and
    // back. record() leaves it out for the other groups.
    m_countryBox->setVisible(SgkInvoiceGroup(m_group->currentData().toInt()) == SgkInvoiceGroup::yurtdisi);
    // A stored invoice read without its period shows the empty field ("Seçiniz").
    m_periodRow->setValueText(m_period.trimmed().isEmpty() ? QString() : sgkPeriodLabel(m_period));
    // So does one without its invoice date, until a day is picked.
    m_dateRow->setValueText(m_invoiceDate ? formatDateShort(*m_invoiceDate) : QString());
    m_receivedRow->setValueText(m_receivedAt ? formatDateShort(*m_receivedAt) : QStringLiteral("seçilmedi"));
    // The clear action exists only while there is a date to clear. Neither the period nor the
    // invoice date gets one.
    if (m_receivedAt)
        m_receivedRow->setClearAction([this] {
            m_receivedAt.reset();
            refresh();
        });
    else
        m_receivedRow->setClearAction({});
}

// Locks saving and deleting together, so neither can start while the other invoice question is
// open. Every failed or declined save has to switch it off again, or the form could no longer be
// saved.
void SgkInvoiceFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Kaydediliyor…") : QStringLiteral("Kaydet"));
    if (m_delete)
        m_delete->setEnabled(!saving);
}

// Builds the invoice from the form without checking it; save() refuses bad input beforehand.
SgkInvoice SgkInvoiceFormScreen::record() const
{
    SgkInvoice i;
    if (m_original) {
        // Starting from the stored record keeps its id, its creation time and whatever else the
        // form does not show. A fresh object would lose these on each edit.
        i = *m_original;
    } else {
        // Each call for a new invoice makes another id, so save() calls record() once and uses
        // that result for both the comparison and the write.
        i.id = SgkRepository::newId();
        i.createdAt = TrClock::now();
    }
    i.invoiceNo = m_no->text().trimmed();
    i.fileNo = blankToNone(m_fileNo->text());
    i.period = m_period;
    i.invoiceDate = m_invoiceDate;
    i.group = SgkInvoiceGroup(m_group->currentData().toInt());
    // A country typed before the group was changed is dropped here, so only a yurtdisi invoice
    // stores one.
    i.countryLabel = i.group == SgkInvoiceGroup::yurtdisi ? blankToNone(m_country->text()) : std::nullopt;
    i.receivedAt = m_receivedAt;
    // Text that is no count was refused in save(), so none here means that the field was left
    // blank.
    i.prescriptionCount = typedPrescriptionCount(m_count->text());
    i.totalPayable = sgkMoneyValue(m_total);
    i.prescriptionAmount = sgkMoneyValue(m_prescription);
    i.prescriptionTotalWithVat = sgkMoneyValue(m_prescriptionVat);
    i.serviceFee = sgkMoneyValue(m_serviceFee);
    i.publicPriceTotal = sgkMoneyValue(m_publicPrice);
    i.discount = sgkMoneyValue(m_discount);
    i.patientShare = sgkMoneyValue(m_patientShare);
    i.examinationShareTotal = sgkMoneyValue(m_examShare);
    i.prescriptionShareTotal = sgkMoneyValue(m_presShare);
    i.ettn = blankToNone(m_ettn->text());
    i.note = blankToNone(m_note->toPlainText());
    return i;
}

// Checks all fields, looks for another invoice with the same number, asks if there is one, then
// writes. The form is left open with its input intact whenever a check, the question or the
// repository stops it.
QCoro::Task<> SgkInvoiceFormScreen::save()
{
    // A second click, or a call from elsewhere, does nothing while a save is waiting for the
    // user's answer.
    if (m_saving)
        co_return;
    QPointer<SgkInvoiceFormScreen> self(this);
    const bool blank = m_no->text().trimmed().isEmpty();
    // The three checks all run each time and pass an empty text when the field is in order, so
    // messages of an earlier try disappear and several problems show at once.
    showFieldMessage(m_no, m_noError, blank ? QStringLiteral("Fatura numarası gerekli.") : QString());
    // The due and expected payment dates come from the period: none is saved without one.
    const bool noPeriod = !sgkPeriodMonth(m_period);
    showFieldMessage(m_periodRow, m_periodError, noPeriod ? QStringLiteral("Faturanın dönemini seçin.") : QString());
    // A typed count that is no whole number is neither a count nor an unknown one.
    const bool badCount = !m_count->text().trimmed().isEmpty() && !typedPrescriptionCount(m_count->text());
    showFieldMessage(m_count, m_countError,
                     badCount ? QStringLiteral("Reçete sayısı bir tam sayı olmalı; bilinmiyorsa boş bırakın.")
                              : QString());
    // The order of the choice below follows the form from top to bottom: invoice number, period,
    // count. If the period and the count are both wrong, the period gets the focus.
    if (blank || noPeriod || badCount) {
        // The form may be scrolled down to "Kaydet": the first message is brought into view.
        QWidget* first = blank ? static_cast<QWidget*>(m_no) : noPeriod ? static_cast<QWidget*>(m_periodRow) : m_count;
        m_scroll->ensureWidgetVisible(first);
        first->setFocus();
        co_return;
    }
    // Switched on before the lookup and the question, and only after the checks, whose early exit
    // therefore has nothing to undo.
    setSaving(true);
    SgkRepository repo;
    const SgkInvoice invoice = record();
    std::optional<SgkInvoice> replaced;
    try {
        // Looked up by the trimmed number that will be stored, so spaces around the typed number
        // do not hide a match.
        replaced = repo.invoiceByNo(invoice.invoiceNo);
    } catch (...) {
        showSaveError(this, maskHomeDir(exceptionText(std::current_exception())));
        setSaving(false);
        co_return;
    }
    // When an invoice is edited and its number kept, the lookup finds that same invoice; the equal
    // id shows that nothing else would be replaced. A new invoice has a new id, so any match leads
    // to the question.
    if (replaced && replaced->id != invoice.id) {
        // Replacing another stored invoice is asked first.
        const QString item = replaced->invoiceNo + QStringLiteral(" · ") + replaced->periodLabel();
        const QString title = QStringLiteral("Aynı numaralı fatura var");
        const std::optional<QString> extra = QStringLiteral("Kaydettiğiniz fatura onun yerine geçer.");
        // The form can be destroyed while the question is open, so self is tested before the
        // answer is used. The record to be saved is a local and was read from the fields before
        // the wait.
        const bool yes = co_await showDeleteConfirm(this, item, title, extra);
        if (!self)
            co_return;
        // Declining changes nothing; the user can correct the number and save again.
        if (!yes) {
            setSaving(false);
            co_return;
        }
    } else {
        replaced.reset();
    }
    try {
        repo.saveInvoice(invoice);
    } catch (...) {
        showSaveError(this, maskHomeDir(exceptionText(std::current_exception())));
        setSaving(false);
        co_return;
    }
    // The form stays in its saving state while it closes, so a further click does not store the
    // invoice twice.
    AppShell::popPageOf(this, true);
}

// Asks, deletes and closes the page with true. A declined question or a failed delete leaves the
// form open with its contents.
QCoro::Task<> SgkInvoiceFormScreen::confirmDelete()
{
    if (!m_original || m_saving)
        co_return;
    QPointer<SgkInvoiceFormScreen> self(this);
    const QString item = m_original->invoiceNo;
    const QString title = QStringLiteral("Silinsin mi?");
    const std::optional<QString> extra = QStringLiteral(
        "Bu faturaya bağlanan banka hareketleri silinmez, yalnız eşleşmesiz kalır.");
    const bool yes = co_await showDeleteConfirm(this, item, title, extra);
    // The pointer is tested first: if the form has gone, the answer no longer matters and no
    // member may be read.
    if (!self || !yes)
        co_return;
    // The write works on a local copy and captures that alone, so it does not depend on the
    // members of the form.
    const SgkInvoice original = *m_original;
    const bool done = guardedWriteSync(
        this, [&original] { SgkRepository().deleteInvoice(original.id); }, QStringLiteral("Silinemedi"));
    // A failed delete ends here. The page must not close with true, which would tell the caller
    // that something changed.
    if (!done)
        co_return;
    AppShell::popPageOf(this, true);
}

// Uses a day picker to choose a month: the day is thrown away, so picking 17 March 2026 stores
// "2026-03".
QCoro::Task<> SgkInvoiceFormScreen::pickPeriod()
{
    QPointer<SgkInvoiceFormScreen> self(this);
    const int thisYear = TrClock::now().date().year();
    const QDate initial = periodPickerStart(m_period);
    const QDate first(2015, 1, 1);
    // The first of December is enough to make the last month selectable. In 2026 the range ends on
    // 1 December 2027.
    const QDate last(thisYear + 1, 12, 1);
    const QString help = QStringLiteral("Reçete dönemi (ay seçin)");
    // The rudo:: prefix is needed, because inside the class the plain name finds the member
    // pickDate(bool) and hides the free function.
    const std::optional<QDate> picked = co_await rudo::pickDate(this, initial, first, last, help);
    if (!self || !picked)
        co_return;
    m_period = QString::number(picked->year()) + QLatin1Char('-')
               + QString::number(picked->month()).rightJustified(2, QLatin1Char('0'));
    // Removes the message of an earlier save attempt at once instead of at the next one.
    showFieldMessage(m_periodRow, m_periodError, QString());
    refresh();
}

// Serves both date rows: true stands for the day the invoice reached SGK, false for the invoice
// date. Cancelling keeps the earlier value.
QCoro::Task<> SgkInvoiceFormScreen::pickDate(bool received)
{
    QPointer<SgkInvoiceFormScreen> self(this);
    const QDate today = TrClock::now().date();
    // This reference into the form is read only before the wait. After it the members are named
    // directly, once self has been tested.
    const std::optional<QDateTime>& value = received ? m_receivedAt : m_invoiceDate;
    const QDate initial = value ? value->date() : today;
    const QDate first(2015, 1, 1);
    // The first of January two years ahead, so the whole of next year can be picked: in 2026 the
    // range ends on 1 January 2028.
    const QDate last(today.year() + 2, 1, 1);
    const QString help = received ? QStringLiteral("SGK'ya ulaşma") : QStringLiteral("Fatura tarihi");
    const std::optional<QDate> picked = co_await rudo::pickDate(this, initial, first, last, help);
    if (!self || !picked)
        co_return;
    // A picked date is stored as the start of that day, whereas the default date of a new invoice
    // carries the time at which the form was opened.
    if (received)
        m_receivedAt = picked->startOfDay();
    else
        m_invoiceDate = picked->startOfDay();
    refresh();
}

} // namespace rudo
