/*
 * Reads a picked PDF, CSV or XLSX file, or takes invoices handed over ready, and shows what
 * storing them would change before anything is written. The input becomes m_parsed, buildPreview()
 * compares that with the stored records into m_preview, and apply() writes the preview and closes
 * the page. Drawing is one way: rebuild() makes the lower part of the page anew from the member
 * state, so a method sets its members first and then calls setBusy() or rebuild(). m_busy keeps
 * the file step and the apply step from overlapping. Failures end as text in m_error, with the
 * screen still open.
 */
#include "sgk/ui/sgk_import_screen.h"

#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/money_format.h"
#include "core/run_heavy.h"
#include "core/tr_date.h"
#include "core/xlsx_book.h"
#include "pdf/pdf_text.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_form_parts.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace rudo {

namespace {

// Skip leaves the switch and shares the last return. With no default branch, a compiler that
// checks enum switches can point out an action added later; until it gets its own case it would
// read "aynı".
QString badgeText(SgkImportAction a)
{
    switch (a) {
    case SgkImportAction::add:
        return QStringLiteral("yeni");
    case SgkImportAction::update:
        return QStringLiteral("güncellenecek");
    case SgkImportAction::skip:
        break;
    }
    return QStringLiteral("aynı");
}

// Follows the colours of the summary lines, so a green badge belongs to the green "Yeni fatura"
// count and an orange one to "Güncellenecek fatura". Change both places together.
QColor badgeColor(SgkImportAction a)
{
    switch (a) {
    case SgkImportAction::add:
        return sgkGreen();
    case SgkImportAction::update:
        return sgkOrange();
    case SgkImportAction::skip:
        break;
    }
    return sgkMuted();
}

// The pill is tinted from its own text colour: 12 % opacity for the fill and 45 % for the border.
// A new action therefore needs one colour only.
QLabel* badge(const QString& text, const QColor& color)
{
    auto* l = sgkLabel(text, 11, QFont::Bold, color);
    // The badge stays on one line, so it cannot be squeezed into a tall, narrow pill beside a long
    // invoice number.
    l->setWordWrap(false);
    l->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 1px 6px; }")
            .arg(rgba(color, 0.12), rgba(color, 0.45)));
    return l;
}

// The label takes all the spare width, which pushes the count to the right edge, so the counts of
// several lines stand under each other. The widget has no parent until the caller adds it to a
// layout.
QWidget* summaryLine(const QString& label, int count, const QColor& color)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sgkLabel(label, 14, QFont::Normal, color), 1);
    row->addWidget(sgkLabel(QString::number(count), 14, QFont::Bold, color));
    return w;
}

} // namespace

// The mode depends on whether a list was given, not on its length: an empty vector still means
// confirm mode, with no file button. It is fixed here in the initialiser list, before the body
// moves the invoices out of the argument.
SgkImportScreen::SgkImportScreen(std::optional<std::vector<ParsedInvoice>> presetInvoices, QString sourceLabel,
                                 QWidget* parent)
    : QWidget(parent), m_confirmMode(presetInvoices.has_value())
{
    setObjectName(QStringLiteral("SgkImportScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new AppBar(m_confirmMode ? QStringLiteral("Aktarımı Onayla") : QStringLiteral("PDF'ten İçe Aktar"));
    outer->addWidget(m_appBar);
    ColumnStyle style;
    style.margins = QMargins(16, 12, 16, 24);
    style.spacing = 12;
    style.stretch = 1;
    m_column = scrollColumn(this, 720, style);

    // Confirm mode fills the same members that a file read would fill, so rebuild() and apply()
    // work alike in both modes. m_pick stays null here, and rebuild() tests for that.
    if (m_confirmMode) {
        m_fileName = sourceLabel;
        m_parsed.invoices = std::move(*presetInvoices);
        buildPreview();
    } else {
        auto* card = sgkCard();
        auto* cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(16, 14, 16, 14);
        auto* head = new QHBoxLayout;
        head->addWidget(sgkIcon(QStringLiteral("picture_as_pdf"), 24, sgkPrimary()));
        head->addWidget(sgkLabel(QStringLiteral("Hangi dosyalar?"), 16, QFont::Bold), 1);
        cardCol->addLayout(head);
        cardCol->addWidget(sgkLabel(
            QStringLiteral("• SGK fatura PDF'i — dönemin bütün faturaları tek dosyada olabilir.\n"
                           "• Banka ekstresi PDF'i — SGK'dan gelen havaleler alınır, ötekilere dokunulmaz.\n"
                           "• Fatura listesi (Excel .xlsx ya da CSV) — e-fatura portalından indirdiğiniz dosyayı "
                           "doğrudan seçebilirsiniz. Eski biçim .xls için Excel'de \"CSV olarak kaydet\" gerekir.\n"
                           "\n"
                           "Dosya okunduktan sonra ne yapılacağı gösterilir; siz onaylamadan hiçbir şey kaydedilmez."),
            13, QFont::Normal, sgkMuted()));
        m_column->addWidget(card);
        m_pick = themedFilledButton(QStringLiteral("Dosya seç (PDF, Excel veya CSV)"), this);
        m_pick->setObjectName(QStringLiteral("pdf-sec"));
        m_pick->setIcon(MaterialIcons::icon(QStringLiteral("folder_open"), AppTheme::current().scheme.onPrimary));
        // The click handler cannot wait for a coroutine, so the task is started detached and
        // reports its outcome through the members of the screen.
        connect(m_pick, &QPushButton::clicked, this,
                [this] { startDetached(pickAndParse(), QStringLiteral("sgk-import")); });
        m_column->addWidget(m_pick);
    }
    // Must come last: it adds to m_column, below the card and the button, and reads m_pick,
    // m_fileName and m_preview.
    rebuild();
}

// Compares m_parsed with what is stored at this moment, so it can be called again after a partial
// write. The assignment is the last step: if a read throws, m_preview still holds its earlier
// value, which is why pickAndParse() and apply() reset it in their handlers.
void SgkImportScreen::buildPreview()
{
    SgkRepository repo;
    std::vector<SgkPayment> storedPayments;
    // Stored payments are read only when the file brought payments; an invoice list is compared
    // without that query.
    if (!m_parsed.payments.empty())
        storedPayments = repo.payments();
    m_preview = buildSgkImportPreview(repo.invoices(), m_parsed.invoices, m_parsed.payments, storedPayments);
}

// Redraws the whole body, not just the buttons. Set m_error, m_preview and m_fileName before
// calling it, or the change stays unseen until the next rebuild.
void SgkImportScreen::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

// Chooses the parser by the file name's ending, in any letter case: "LISTE.CSV" is read as CSV,
// and a name that ends in neither .csv nor .xlsx is read as a PDF. It is static and uses only its
// argument, so it can run as a job without the screen. Parser exceptions pass through to
// pickAndParse().
SgkImportScreen::Parsed SgkImportScreen::parseFile(const PickedFile& file)
{
    const QString name = file.name.toLower();
    const QByteArray bytes = file.readAll();
    Parsed parsed;
    if (name.endsWith(QLatin1String(".csv"))) {
        parsed.invoices = parseSgkCsv(QString::fromUtf8(bytes));
    } else if (name.endsWith(QLatin1String(".xlsx"))) {
        parsed.invoices = parseSgkXlsx(bytes);
    } else {
        // The page text is extracted once and given to both parsers, because the name does not
        // tell an invoice PDF from a bank statement. The caller treats the file as unusable only
        // if both lists come back empty.
        const QStringList pages = extractPdfPages(bytes);
        parsed.invoices = parseSgkInvoicePages(pages);
        parsed.payments = parseSgkStatement(pages);
    }
    return parsed;
}

// The file step: pick, check the size, parse as a heavy job, then build the preview. It is
// suspended twice, in the file dialog and in the parse, and the screen may be destroyed during
// either. After each wait self is tested before any member is touched. Each way out with a live
// screen ends in setBusy(false); without that both buttons would stay disabled.
QCoro::Task<> SgkImportScreen::pickAndParse()
{
    if (m_busy || m_confirmMode)
        co_return;
    QPointer<SgkImportScreen> self(this);
    // Cleared before setBusy(true), whose rebuild then removes the old error box while the new
    // file is being chosen.
    m_error.reset();
    setBusy(true);
    PickFileRequest request;
    request.allowedExtensions = QStringList{QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("xlsx")};
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    if (!self)
        co_return;
    // A cancelled dialog leaves m_fileName and the earlier preview as they were; only the old
    // error is gone.
    if (!picked) {
        setBusy(false);
        co_return;
    }
    // The name line names the file just picked, also when it cannot be read;
    // an earlier preview stays, captioned with its own file.
    m_fileName = picked->name;
    // Checked before parseFile() loads the whole file into memory. The limit is 50 * 1024 * 1024 =
    // 52428800 bytes, and a file of exactly that size still passes.
    if (QFileInfo(picked->path).size() > kMaxFileBytes) {
        m_error = QStringLiteral("Dosya çok büyük; en fazla 50 MB okunabilir.");
        setBusy(false);
        co_return;
    }
    const QString lower = picked->name.toLower();
    // Stays empty if the job throws. The handlers only note the message, and the common exit below
    // ends the busy state once for all of them.
    std::optional<Parsed> parsed;
    try {
        const PickedFile file = *picked;
        // The job is a plain function pointer with the file as its argument. It captures no this,
        // so closing the screen does not leave the job with a dangling pointer.
        Parsed (*const job)(const PickedFile&) = &SgkImportScreen::parseFile;
        Parsed result = co_await runHeavy(job, file, true);
        parsed = std::move(result);
    } catch (const PdfTextException& e) {
        // The exception can arrive after the screen has gone, so even storing the message needs
        // the test.
        if (self)
            m_error = e.message();
    } catch (const XlsxException& e) {
        if (self)
            m_error = e.message();
    } catch (...) {
        if (self)
            m_error = QStringLiteral("Dosya okunamadı: ") + maskHomeDir(exceptionText(std::current_exception()));
    }
    if (!self)
        co_return;
    // The read failed and m_error says why. m_parsed and m_preview are untouched, so an earlier
    // preview can still be applied.
    if (!parsed) {
        setBusy(false);
        co_return;
    }
    // The file was readable but held nothing to import. Unlike after a failed read, the earlier
    // preview is dropped, so the apply button disappears with it.
    if (parsed->invoices.empty() && parsed->payments.empty()) {
        m_preview.reset();
        m_parsed = {};
        // Tests the same endings as parseFile(), so the hint fits the parser that ran: missing
        // columns for a list, the wrong kind of file for a PDF.
        if (lower.endsWith(QLatin1String(".csv")) || lower.endsWith(QLatin1String(".xlsx")))
            m_error = (lower.endsWith(QLatin1String(".csv")) ? QStringLiteral("CSV") : QStringLiteral("Excel dosyası"))
                      + QStringLiteral(" okunamadı. Başlık satırında en azından \"Fatura No\" ve \"Toplam Ödenecek "
                                       "Tutar\" sütunları bulunmalı.");
        else
            m_error = QStringLiteral("Bu dosyada SGK faturası ya da SGK havalesi bulunamadı. Fatura PDF'i veya banka "
                                     "ekstresi seçtiğinizden emin olun.");
        setBusy(false);
        co_return;
    }
    // Kept after the preview is built, because apply() needs the parsed records again if saving
    // fails halfway.
    m_parsed = std::move(*parsed);
    m_previewFileName = picked->name;
    try {
        buildPreview();
    } catch (...) {
        // Without the reset, the preview of the previous file would remain under the new file's
        // name and could be applied.
        m_preview.reset();
        m_error = QStringLiteral("Dosya okunamadı: ") + maskHomeDir(exceptionText(std::current_exception()));
    }
    setBusy(false);
}

// Writes the current preview and closes the page with true. Nothing in it suspends, so it runs
// from start to end in one go and needs no QPointer like the one in pickAndParse().
QCoro::Task<> SgkImportScreen::apply()
{
    // The button is disabled in these cases too, but the method is public and can be called
    // without it.
    if (!m_preview || m_busy || m_preview->changeCount() == 0)
        co_return;
    setBusy(true);
    // Passed in to be filled rather than returned, so the counts can still be read after
    // applySgkImport() has thrown.
    SgkImportCounts saved;
    try {
        applySgkImport(*m_preview, saved);
    } catch (...) {
        // Tells the user how much was stored before the failure: 3 invoices and 2 payments give "5
        // kayıt kaydedildi".
        m_error = QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception()))
                  + QStringLiteral(" (%1 kayıt kaydedildi)").arg(saved.invoices + saved.payments);
        // Some records may be stored by now, so the comparison is made again for the next try. If
        // that fails too, no preview is shown rather than an outdated one, and m_error keeps the
        // first cause.
        try {
            buildPreview();
        } catch (...) {
            m_preview.reset();
        }
        setBusy(false);
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(
            QStringLiteral("%1 fatura, %2 banka hareketi aktarıldı.").arg(saved.invoices).arg(saved.payments));
    // Set directly instead of through setBusy(), which would rebuild a body that is about to leave
    // with its page.
    m_busy = false;
    AppShell::popPageOf(this, true);
}

// Draws everything below the card and the file button from the member state, replacing the
// previous body as a whole. From top to bottom: file name, error, caption of an earlier preview,
// summary, invoices, payments, apply button. Pointers into the old body are invalid afterwards.
void SgkImportScreen::rebuild()
{
    if (m_body) {
        // Out of the column at once, so that nothing finds the old rows any more.
        m_body->hide();
        m_body->setParent(nullptr);
        // Deletion waits for the event loop, because apply() can get here from the clicked signal
        // of the button inside this very body.
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_column->addWidget(m_body);
    // The old button went with the old body. The pointer stays null when there is no preview to
    // apply.
    m_apply = nullptr;

    if (m_pick) {
        m_pick->setEnabled(!m_busy);
        // "Okunuyor…" appears only while there is no preview. Reading a second file or applying
        // disables the button but leaves its text.
        m_pick->setText(m_busy && !m_preview ? QStringLiteral("Okunuyor…")
                                             : QStringLiteral("Dosya seç (PDF, Excel veya CSV)"));
    }
    if (m_fileName) {
        auto* name = sgkLabel((m_confirmMode ? QStringLiteral("Kaynak: ") : QString()) + *m_fileName, 12, QFont::Normal,
                              sgkMuted());
        name->setObjectName(QStringLiteral("sgk-kaynak"));
        col->addWidget(name);
    }
    if (m_error) {
        const ColorScheme& s = AppTheme::current().scheme;
        auto* box = new QLabel(*m_error);
        box->setObjectName(QStringLiteral("sgk-hata"));
        box->setWordWrap(true);
        TextScale::setFont(box, 13);
        box->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px; }")
                               .arg(rgb(s.errorContainer), rgb(s.onErrorContainer)));
        col->addWidget(box);
    }
    // Without a preview the body ends after the name and the error, and no apply button exists.
    if (!m_preview)
        return;
    // For example, liste.csv has been previewed and then a PDF over the size limit is picked: the
    // top line names the PDF, and this one says that the rows below come from liste.csv.
    if (m_previewFileName && m_previewFileName != m_fileName) {
        auto* earlier = sgkLabel(QStringLiteral("Önceki dosyanın önizlemesi: ") + *m_previewFileName, 12, QFont::Normal,
                                 sgkMuted());
        earlier->setObjectName(QStringLiteral("sgk-onizleme-kaynak"));
        col->addWidget(earlier);
    }

    const SgkImportPreview& p = *m_preview;
    auto* summary = sgkCard();
    auto* sumCol = new QVBoxLayout(summary);
    sumCol->setContentsMargins(16, 10, 16, 10);
    if (p.invoicesToAdd() > 0)
        sumCol->addWidget(summaryLine(QStringLiteral("Yeni fatura"), p.invoicesToAdd(), sgkGreen()));
    if (p.invoicesToUpdate() > 0)
        sumCol->addWidget(summaryLine(QStringLiteral("Güncellenecek fatura"), p.invoicesToUpdate(), sgkOrange()));
    if (p.paymentsToAdd() > 0)
        sumCol->addWidget(summaryLine(QStringLiteral("Yeni banka hareketi"), p.paymentsToAdd(), sgkGreen()));
    if (p.paymentsSkipped() > 0)
        sumCol->addWidget(summaryLine(QStringLiteral("Zaten var, atlanacak"), p.paymentsSkipped(), sgkMuted()));
    // Counts of zero add no line, so the card can end up empty. It has no parent at this point, so
    // it must be deleted by hand.
    if (sumCol->count() > 0)
        col->addWidget(summary);
    else
        delete summary;
    if (const int undated = p.invoicesWithoutPeriod(); undated > 0) {
        auto* note = sgkNote(QString::number(undated)
                                 + QStringLiteral(" faturada dönem okunamadı. Aktarılır, ama dönemi girilene kadar "
                                                  "ödeme tarihi hesaplanmaz; dönemi Faturalar'da faturayı açıp "
                                                  "girin."),
                             SgkNoteKind::warning);
        note->setObjectName(QStringLiteral("sgk-donemsiz"));
        col->addWidget(note);
    }

    if (!p.invoices.empty()) {
        col->addWidget(sgkLabel(QStringLiteral("Faturalar"), 16, QFont::Bold));
        for (const SgkInvoiceImportRow& r : p.invoices) {
            auto* line = sgkCard();
            // Carries the invoice number on the card itself, so a row can be found by its invoice
            // and not only by its position.
            line->setProperty("invoiceNo", r.parsed.invoiceNo);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(14, 8, 14, 8);
            auto* left = new QVBoxLayout;
            left->addWidget(sgkLabel(r.parsed.invoiceNo, 14, QFont::Medium));
            const QString period = r.period();
            // A file without a group column leaves the group out, not an empty part.
            QStringList parts{period.trimmed().isEmpty() ? sgkPeriodLabel(period) : period};
            if (!r.parsed.groupText.trimmed().isEmpty())
                parts << r.parsed.groupText;
            parts << sgkPrescriptionCountText(r.prescriptionCount());
            left->addWidget(sgkLabel(parts.join(QStringLiteral(" · ")), 12, QFont::Normal, sgkMuted()));
            row->addLayout(left, 1);
            auto* right = new QVBoxLayout;
            right->addWidget(sgkLabel(formatMoneyDisplay(r.parsed.totalPayable), 14, QFont::Bold), 0, Qt::AlignRight);
            auto* b = badge(badgeText(r.action), badgeColor(r.action));
            b->setObjectName(QStringLiteral("sgk-rozet"));
            right->addWidget(b, 0, Qt::AlignRight);
            row->addLayout(right);
            col->addWidget(line);
        }
    }
    if (!p.payments.empty()) {
        col->addWidget(sgkLabel(QStringLiteral("Banka hareketleri"), 16, QFont::Bold));
        // Limits the drawing only; apply() works on the whole preview. With 55 payments, 40 rows
        // are drawn and the line below reads "… ve 15 hareket daha".
        const int shown = std::min<int>(kShownPayments, static_cast<int>(p.payments.size()));
        for (int i = 0; i < shown; ++i) {
            const SgkPaymentImportRow& r = p.payments[i];
            const bool skipped = r.action == SgkImportAction::skip;
            const QColor color = skipped ? sgkMuted() : QColor();
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("sgk-hareket"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(4, 2, 4, 2);
            QString text = formatDateShort(r.parsed.date.startOfDay()) + QStringLiteral(" · ")
                           + r.parsed.invoiceNo.value_or(QStringLiteral("fatura no yok"));
            if (r.parsed.receiptNo)
                text += QStringLiteral(" · dekont ") + *r.parsed.receiptNo;
            row->addWidget(sgkLabel(text, 13, QFont::Normal, color), 1);
            row->addWidget(
                sgkLabel(formatMoneyDisplay(r.parsed.amount) + (skipped ? QStringLiteral(" zaten var") : QString()), 13,
                         QFont::Medium, color));
            col->addWidget(line);
        }
        // The comparison also protects the subtraction: the size is unsigned, and with fewer than
        // 40 payments the difference would wrap to a huge number.
        if (p.payments.size() > std::size_t(kShownPayments))
            col->addWidget(sgkLabel(QStringLiteral("… ve %1 hareket daha").arg(p.payments.size() - kShownPayments), 12,
                                    QFont::Normal, sgkMuted()));
    }
    // With nothing to add or update the button is still shown, disabled, and its text gives the
    // reason.
    const int changes = p.changeCount();
    m_apply = themedFilledButton(changes > 0 ? QStringLiteral("%1 kaydı aktar").arg(changes)
                                             : QStringLiteral("Aktarılacak yeni kayıt yok"),
                                 m_body);
    m_apply->setObjectName(QStringLiteral("aktar"));
    m_apply->setEnabled(!m_busy && changes > 0);
    connect(m_apply, &QPushButton::clicked, this, [this] { startDetached(apply(), QStringLiteral("sgk-import")); });
    col->addWidget(m_apply);
}

} // namespace rudo
