/*
 * Shows one of two lists of expected files, reads the files the user picks and saves the
 * recognised ones through m_repository. The page is drawn from m_backup, m_picked, m_datasets,
 * m_message, m_busy and the period, so a method changes these first and calls redraw() last.
 * pick() fills m_picked, and apply() saves its entries and empties it. redraw() sees the stored
 * data only through the copy in m_datasets, so refreshDatasets() must come before it once the
 * store has changed. The screen's coroutines test a QPointer after resuming, because the page can
 * be destroyed while they wait.
 */
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"

#include "core/mask_home_dir.h"
#include "core/run_heavy.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_report_reader.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/segment_selector.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QCoro/QCoroTimer>
#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <numeric>

namespace rudo {

namespace {

using K = PharmacyDataKind;

// Looked up at each use, so a rebuild after a theme change takes the new colours.
const ColorScheme& scheme() { return AppTheme::current().scheme; }
const QColor kStoredGreen(0x38, 0x8E, 0x3C);

// What reading one picked file gave.
struct PickOutcome {
    // Set only for a recognised file with at least one row; otherwise error holds the text for the
    // user.
    std::optional<ParsedPharmacyFile> parsed;
    QString error;
};

// Reads and recognises one file; runs on a worker thread.
PickOutcome readPicked(PickedFile file)
{
    PickOutcome out;
    // The handlers run from the most derived type to the most general. An import error already
    // carries a message for the user and is shown as it stands; the others get a Turkish prefix
    // and have the home directory masked.
    try {
        const QByteArray bytes = file.readAll();
        ParsedPharmacyFile parsed = readPharmacyFile(bytes, file.name);
        // A file with a known header but no rows becomes an error here, so readyCount() does not
        // count it and apply() does not save it.
        if (parsed.rowCount() == 0)
            out.error = QStringLiteral("Dosya tanındı (") + kindLabel(parsed.kind)
                        + QStringLiteral(") ama içinde satır yok.");
        else
            out.parsed = std::move(parsed);
    } catch (const PharmacyImportException& e) {
        out.error = e.message();
    } catch (const AppError& e) {
        out.error = QStringLiteral("Dosya okunamadı: ") + maskHomeDir(e.message());
    } catch (const std::exception& e) {
        out.error = QStringLiteral("Dosya okunamadı: ") + maskHomeDir(QString::fromUtf8(e.what()));
    }
    return out;
}

QLabel* label(const QString& text, double size, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    auto* l = new QLabel(text, parent);
    // File names and error messages are shown through this label, so characters such as "<" or "&"
    // must not be taken for markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    TextScale::setFont(l, size, weight);
    return l;
}

QLabel* coloured(QLabel* l, const QColor& colour)
{
    // Replaces the label's whole style sheet; the same label is returned so that the call can wrap
    // label().
    l->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(colour)));
    return l;
}

QToolButton* deleteButton(QWidget* parent)
{
    // The button does nothing by itself; the row that holds it connects clicked to the deletion.
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("delete-button"));
    b->setToolTip(QStringLiteral("Sil"));
    b->setAccessibleName(QStringLiteral("Sil"));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    const int px = scaled(22);
    b->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), scheme().onSurfaceVariant, px));
    b->setIconSize(QSize(px, px));
    return b;
}

// A push button whose label wraps onto more lines where the width runs out
// (long labels at a large text scale in a narrow window).
class WrappingButton : public QPushButton {
public:
    WrappingButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        // Preferred lets a layout make the button narrower than its one-line width, down to
        // minimumSizeHint(), while the vertical Minimum keeps the hinted height as the lower
        // limit.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize minimumSizeHint() const override
    {
        // Caps the minimum width at the padding plus twelve average characters. With a padding of
        // 30 and characters of 8 the cap is 126: a label needing 300 may shrink to 126 and wrap,
        // and one needing 90 keeps 90.
        const QSize natural = QPushButton::minimumSizeHint();
        return {std::min(natural.width(), padding().width() + fontMetrics().averageCharWidth() * 12), natural.height()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize pad = padding();
        // Kept at 1 or more, so that a width smaller than the padding still gives a valid
        // rectangle to measure in.
        const int textWidth = std::max(1, width - pad.width());
        // The rectangle is far taller than a label needs, so only its width limits the text and
        // the result's height is that of the wrapped lines.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text());
        // Not lower than the ordinary one-line button. With lines of 20 and a padding of 16, two
        // lines give 56, while one line gives 36.
        return std::max(QPushButton::sizeHint().height(), r.height() + pad.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The text is taken out of the option before the style draws the button; otherwise the
        // style would paint its own single line under the wrapped text.
        const QString label = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
        // The text is painted by hand, so the disabled look has to be chosen here as well.
        p.setPen(opt.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, label);
    }

private:
    // The room the button's frame and padding take around its text.
    QSize padding() const
    {
        // Found as the difference between the style's size hint and the label measured on one
        // line: a hint of 80 x 24 around a text of 60 x 16 leaves 20 x 8. minimumSizeHint() and
        // heightForWidth() both build on it.
        const QSize natural = QPushButton::sizeHint();
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, QPushButton::text());
        return {std::max(0, natural.width() - text.width()), std::max(0, natural.height() - text.height())};
    }
};

QPushButton* filledButton(const QString& text, QWidget* parent)
{
    auto* b = new WrappingButton(text, parent);
    // The object name is taken up by the button's kind, so the screen tells its buttons apart by
    // their accessible names.
    b->setObjectName(QStringLiteral("filledButton"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent)
{
    auto* b = new WrappingButton(text, parent);
    b->setObjectName(QStringLiteral("outlinedButton"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString joinTitles(const std::vector<PharmacyDataNeed>& needs)
{
    QStringList titles;
    for (const auto& n : needs)
        titles << n.title;
    return titles.join(QStringLiteral(", "));
}

// The "Veri silinsin mi?" dialog: true for "Sil".
QCoro::Task<bool> confirmDelete(QWidget* context, QString labelText)
{
    // A QPointer, because the dialog belongs to a parent that may be destroyed, and the dialog
    // with it, while the coroutine waits. labelText is taken by value for the same wait: the
    // coroutine needs its own copy.
    QPointer<QDialog> d = new QDialog(dialogParent(context));
    d->setWindowTitle(QStringLiteral("Veri silinsin mi?"));
    d->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* title = label(QStringLiteral("Veri silinsin mi?"), 20, d, QFont::DemiBold);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto* content = label(
        labelText + QStringLiteral(" verisi silinecek. Dosyayı yeniden yükleyerek geri getirebilirsiniz."), 14, d);
    content->setObjectName(QStringLiteral("dialogContent"));
    layout->addWidget(content);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* remove = makeFilledButton(QStringLiteral("Sil"), d);
    row->addWidget(cancel);
    row->addWidget(remove);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, d, &QDialog::accept);
    const int code = co_await showDialog(d);
    if (d)
        d->deleteLater();
    // Any result other than Accepted counts as a refusal, so only the "Sil" button leads to a
    // deletion.
    co_return code == QDialog::Accepted;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is the order of the rows on the page, and a kind may stand in it only
// once, since rows, picks and stored data are matched by kind. The closing flag marks the needs
// that missing() reports.
const std::vector<PharmacyDataNeed>& pharmacyBackupNeeds()
{
    static const std::vector<PharmacyDataNeed> needs{
        {K::products, QStringLiteral("Ürünler ve stok"), QStringLiteral("urunler.csv"),
         QStringLiteral("Stok değeri, ürün adları, türe göre dağılım"), true},
        {K::salesMonthly, QStringLiteral("Aylık satış"), QStringLiteral("satis_aylik.csv"),
         QStringLiteral("Satış, kârlılık, yıl ve ay karşılaştırma, hareketsiz ve fazla stok"), true},
        {K::purchases, QStringLiteral("Alım faturaları"), QStringLiteral("alim.csv"),
         QStringLiteral("Alım, depo payları, yaklaşan ödemeler, alım–satım dengesi"), true},
        {K::salesDaily, QStringLiteral("Günlük satış ve ödeme"), QStringLiteral("satis_gunluk.csv"),
         QStringLiteral("Nakit ve kart, haftanın günü, işlem sayısı"), false},
        {K::salesHourly, QStringLiteral("Saat yoğunluğu"), QStringLiteral("satis_saat.csv"),
         QStringLiteral("Gün içi yoğun saatler"), false},
        {K::transfers, QStringLiteral("Takas"), QStringLiteral("takas.csv"),
         QStringLiteral("Eczanelerle alınan ve verilen takas"), false},
        {K::outInvoices, QStringLiteral("Çıkış faturaları"), QStringLiteral("cikis_fatura.csv"),
         QStringLiteral("Depo ve firmalara kesilen faturalar, takas/geçiş malları"), false},
        {K::inventory, QStringLiteral("Sayımlar"), QStringLiteral("envanter.csv"),
         QStringLiteral("Dönem başı stok ve stok mutabakatı"), false},
        {K::expiry, QStringLiteral("Miad"), QStringLiteral("miad.csv"), QStringLiteral("Miadı yaklaşan kutular"),
         false},
        {K::credit, QStringLiteral("Veresiye ve tahsilat"), QStringLiteral("veresiye.csv"),
         QStringLiteral("Aylık verilen veresiye ve tahsilat"), false},
    };
    return needs;
}

// Products and purchases stand in the backup list too. Because rows are matched by kind alone,
// such data stored by one route also fills the row of the other; products are required there but
// optional here.
const std::vector<PharmacyDataNeed>& pharmacyExcelNeeds()
{
    static const std::vector<PharmacyDataNeed> needs{
        {K::stock, QStringLiteral("Stok listesi"), QStringLiteral("Stoklu ürünler listesi"),
         QStringLiteral("Stok değeri ve türe göre dağılım"), true},
        {K::salesAll, QStringLiteral("Satış toplamı"), QStringLiteral("Ürün giriş çıkış analizi"),
         QStringLiteral("Satış, kârlılık, hareketsiz ve fazla stok"), true},
        {K::purchases, QStringLiteral("Alım satırları"), QStringLiteral("Giriş faturası ürün ayrıntılı"),
         QStringLiteral("Alım, depo payları, yaklaşan ödemeler, denge"), true},
        {K::salesRx, QStringLiteral("Reçeteli satış"), QStringLiteral("Ürün satış toplamları (reçeteli)"),
         QStringLiteral("Reçeteli satışta en çok satanlar"), false},
        {K::salesRetail, QStringLiteral("Perakende satış"), QStringLiteral("Ürün satış toplamları (perakende)"),
         QStringLiteral("Perakendede en çok satanlar"), false},
        {K::products, QStringLiteral("Ürün kartları"), QStringLiteral("Tüm ürünler listesi"),
         QStringLiteral("Alım satırlarında firma ve ürün tipi"), false},
        {K::invoices, QStringLiteral("Fatura listesi"), QStringLiteral("Fatura listesi"),
         QStringLiteral("Fatura başlıkları"), false},
        {K::depotMonthly, QStringLiteral("Depo aylık alım"), QStringLiteral("Fatura vade tarihi toplamı"),
         QStringLiteral("Yıllara göre alım geçmişi"), false},
    };
    return needs;
}

// The row count covers the whole list, while the period and the import day come from the first
// entry, so the list must start with the newest. Two datasets of 100 and 50 rows begin with
// "yüklü: 150 satır". An empty list gives "yüklü: 0 satır" with no dates.
QString pharmacyLoadedText(const std::vector<PharmacyDataset>& datasets)
{
    const int rows = std::accumulate(datasets.begin(), datasets.end(), 0,
                                     [](int sum, const PharmacyDataset& d) { return sum + d.rowCount; });
    QStringList parts{QStringLiteral("yüklü: ") + QString::number(rows) + QStringLiteral(" satır")};
    if (!datasets.empty()) {
        const PharmacyDataset& newest = datasets.front();
        // A stock list shows no period, only its import day; other kinds show one when both ends
        // are known.
        if (newest.from && newest.to && newest.kind != K::stock)
            parts << formatDateShort(*newest.from) + QStringLiteral(" – ") + formatDateShort(*newest.to);
        parts << formatDateShort(newest.importedAt);
    }
    return parts.join(QStringLiteral(" · "));
}

PharmacyDataImportScreen::PharmacyDataImportScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pharmacyDataImportScreen"));
    const QDate today = TrClock::now().date();
    // The period offered for Excel sales reports runs from 1 January of the current year to today,
    // until the user changes it.
    m_from = QDate(today.year(), 1, 1).startOfDay();
    m_to = dateOnly(TrClock::now());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title(), this));
    // m_column, m_scroll and m_content are set here and stay for the page's life; redraw() uses
    // all three, so it can't be called earlier.
    m_column = scrollColumn(this, 760, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 16, 1}, &m_scroll);
    m_content = m_column->parentWidget();

    refreshDatasets();
    // The route: backup when nothing or any backup file is stored; else Excel
    // when an Excel sales report is stored.
    bool anyFact = false;
    bool anyExcelSales = false;
    for (const PharmacyDataset& d : m_datasets) {
        anyFact = anyFact || isFactKind(d.kind);
        anyExcelSales = anyExcelSales || isExcelSalesKind(d.kind);
    }
    // Excel is the starting route only when an Excel sales report is stored and no backup kind is.
    // Stored data of neither sort, on its own, still opens the backup route.
    m_backup = m_datasets.empty() || anyFact || !anyExcelSales;
    redraw();
}

PharmacyDataImportScreen::~PharmacyDataImportScreen() = default;

const std::vector<PharmacyDataNeed>& PharmacyDataImportScreen::needs() const
{
    return m_backup ? pharmacyBackupNeeds() : pharmacyExcelNeeds();
}

// Changes the list and drops the picks and the last result with it; stored data stays as it is,
// and files picked but not imported have to be picked again.
void PharmacyDataImportScreen::chooseRoute(bool backup)
{
    m_backup = backup;
    m_picked.clear();
    m_message.reset();
    refreshDatasets();
    redraw();
}

// Takes the dates unchecked; apply() refuses an end before the start when a sales report is
// picked.
void PharmacyDataImportScreen::setPeriod(const QDateTime& from, const QDateTime& to)
{
    m_from = from;
    m_to = to;
    redraw();
}

int PharmacyDataImportScreen::readyCount() const
{
    return int(std::count_if(m_picked.begin(), m_picked.end(), [](const Picked& p) { return p.parsed.has_value(); }));
}

// Returns a copy, parsed rows included, so the result stays valid when m_picked changes. If two
// picked files have the same kind, the first one is given.
std::optional<PharmacyDataImportScreen::Picked> PharmacyDataImportScreen::pickedFor(PharmacyDataKind kind) const
{
    for (const Picked& p : m_picked) {
        if (p.parsed && p.parsed->kind == kind)
            return p;
    }
    return std::nullopt;
}

// Decides whether step 3 asks for a period and whether apply() checks it.
bool PharmacyDataImportScreen::hasSales() const
{
    return std::any_of(m_picked.begin(), m_picked.end(),
                       [](const Picked& p) { return p.parsed && isExcelSalesKind(p.parsed->kind); });
}

// A required kind counts as present when it is stored or merely picked. With an empty store and
// only the products file picked on the backup route, monthly sales and purchases are left.
std::vector<PharmacyDataNeed> PharmacyDataImportScreen::missing() const
{
    std::vector<PharmacyDataNeed> out;
    for (const PharmacyDataNeed& n : needs()) {
        if (!n.required)
            continue;
        const bool stored = std::any_of(m_datasets.begin(), m_datasets.end(),
                                        [&](const PharmacyDataset& d) { return d.kind == n.kind; });
        if (!stored && !pickedFor(n.kind))
            out.push_back(n);
    }
    return out;
}

void PharmacyDataImportScreen::refreshDatasets() { m_datasets = m_repository.datasets(); }

// With a need given, the new files are merged into the current picks; without one they replace
// them. The argument is only a wish for the dialog's title: a file is filed under the kind its
// header shows, whichever row was tapped.
QCoro::Task<> PharmacyDataImportScreen::pick(std::optional<PharmacyDataNeed> only)
{
    QPointer<PharmacyDataImportScreen> self(this);
    // Set before the first wait, so the redraw disables the buttons and a queued row tap finds the
    // page busy.
    m_busy = true;
    m_message.reset();
    redraw();

    PickFileRequest request;
    request.allowedExtensions = {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")};
    request.dialogTitle = only ? only->source + QStringLiteral(" dosyasını seçin")
                               : QStringLiteral("Listedeki dosyaların hepsini birlikte seçin");
    std::vector<PickedFile> files;
    try {
        auto picking = pickFiles(request);
        files = co_await std::move(picking);
    } catch (...) {
        // A dialog that fails is handled like a cancelled one: no files, and the earlier picks
        // stay.
        files.clear();
    }
    // Must come before any member is touched, as the page may have been closed while the dialog
    // was open.
    if (!self)
        co_return;

    std::vector<Picked> entries;
    for (const PickedFile& file : files) {
        const qint64 size = QFileInfo(file.path).size();
        // Checked before reading, so an oversized file is not loaded into memory. A file of
        // exactly 134217728 bytes still passes. The refusal is an entry like any other, shown in
        // the list with its message.
        if (size > kMaxPharmacyFileBytes) {
            entries.push_back({file.name, std::nullopt, pharmacyFileTooLargeMessage()});
            continue;
        }
        // Always on a worker: a small file can still be costly to read (a
        // compressed sheet), and the window must stay responsive meanwhile.
        PickedFile toRead = file;
        auto reading = runHeavy(&readPicked, std::move(toRead), true);
        // The files are read one after the other, since the loop waits here for each. The results
        // gather in a local list, so m_picked stays unchanged until all of them are read.
        PickOutcome outcome = co_await std::move(reading);
        if (!self)
            co_return;
        entries.push_back({file.name, std::move(outcome.parsed), outcome.error});
    }
    m_busy = false;
    // A cancelled dialog gives no entries and leaves the earlier picks alone.
    if (!entries.empty()) {
        if (!only) {
            m_picked = std::move(entries);
        } else {
            // Merging after a row tap: earlier picks of a kind that was read again give way, other
            // recognised ones stay, and earlier failures go. With products and purchases picked, a
            // new purchases file leaves the old products and the new purchases.
            QSet<int> recognised;
            for (const Picked& e : entries) {
                if (e.parsed)
                    recognised.insert(kindIndex(e.parsed->kind));
            }
            std::vector<Picked> kept;
            for (Picked& p : m_picked) {
                if (p.parsed && !recognised.contains(kindIndex(p.parsed->kind)))
                    kept.push_back(std::move(p));
            }
            // The new entries are added whole, failed ones too, so their messages appear on the
            // page.
            for (Picked& e : entries)
                kept.push_back(std::move(e));
            m_picked = std::move(kept);
        }
    }
    refreshDatasets();
    redraw();
}

QCoro::Task<> PharmacyDataImportScreen::apply()
{
    // The apply button is disabled under the same conditions, but a direct call has to be stopped
    // here as well.
    if (m_busy || readyCount() == 0)
        co_return;
    // The period matters only for Excel sales reports, which carry no dates of their own. Equal
    // dates pass, as a period of one day.
    if (hasSales() && m_to < m_from) {
        if (auto* host = SnackBarHost::of(this))
            host->showMessage(QStringLiteral("Dönem bitişi başlangıçtan önce olamaz."),
                              SnackBarHost::kDefaultDurationMs);
        co_return;
    }
    QPointer<PharmacyDataImportScreen> self(this);
    // Set before the first co_await, so that a second click can't start another run over the same
    // picks.
    m_busy = true;
    redraw();
    int count = 0;
    // Walked by index, because the loop suspends between files and an iterator would not survive a
    // change of m_picked meanwhile.
    for (size_t i = 0; i < m_picked.size(); ++i) {
        if (!m_picked[i].parsed)
            continue;
        // Lets the progress bar show between the files.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
        // m_picked may have shrunk during the wait, as chooseRoute() empties it; the index would
        // then point past the end.
        if (i >= m_picked.size())
            break;
        // This reference must not be held across a co_await, for the same reason; save() below
        // runs without one.
        const Picked& p = m_picked[i];
        const bool sales = isExcelSalesKind(p.parsed->kind);
        try {
            // Only Excel sales reports are saved with the period from the page; other kinds are
            // passed none.
            m_repository.save(*p.parsed, p.name, sales ? std::optional(m_from) : std::nullopt,
                              sales ? std::optional(m_to) : std::nullopt);
        } catch (const AppError& e) {
            // The first failure ends the run. Files saved before it stay stored, so the datasets
            // are read again, and m_picked is left whole, so the next press starts from the first
            // file. The page is made usable before the error is shown.
            m_busy = false;
            refreshDatasets();
            redraw();
            showSaveError(this, maskHomeDir(e.message()));
            co_return;
        } catch (const std::exception& e) {
            m_busy = false;
            refreshDatasets();
            redraw();
            showSaveError(this, maskHomeDir(QString::fromUtf8(e.what())));
            co_return;
        }
        ++count;
    }
    m_busy = false;
    // Clears the entries that could not be read too, so their error rows go once an import
    // succeeds.
    m_picked.clear();
    // Kept until the next pick or change of route; redraw() completes the sentence with what is
    // still missing.
    m_message = QString::number(count) + QStringLiteral(" dosya aktarıldı.");
    refreshDatasets();
    redraw();
}

// Both arguments are taken by value, because the row whose button started this can be rebuilt
// while the confirmation is open.
QCoro::Task<> PharmacyDataImportScreen::deleteDatasets(std::vector<PharmacyDataset> datasets, QString labelText)
{
    QPointer<PharmacyDataImportScreen> self(this);
    const bool yes = co_await confirmDelete(this, labelText);
    if (!self || !yes)
        co_return;
    // Stops at the first key that can't be removed, leaving the rest stored. The refresh below
    // runs in either case, so a partly finished deletion is shown as it is.
    for (const PharmacyDataset& d : datasets) {
        const QString key = d.key;
        if (!guardedWriteSync(
                this, [this, key] { m_repository.remove(key); }, QStringLiteral("Silinemedi")))
            break;
    }
    refreshDatasets();
    redraw();
}

QCoro::Task<> PharmacyDataImportScreen::pickPeriodDate(bool end)
{
    QPointer<PharmacyDataImportScreen> self(this);
    const QDate initial = (end ? m_to : m_from).date();
    const QDate first(2010, 1, 1);
    // The choice reaches to the end of next year: in 2025 the last day is 31 December 2026. The
    // first day is fixed at 1 January 2010.
    const QDate last(TrClock::now().date().year() + 1, 12, 31);
    const QString help = end ? QStringLiteral("Dönem bitişi") : QStringLiteral("Dönem başlangıcı");
    const std::optional<QDate> chosen = co_await pickDate(this, initial, first, last, help);
    if (!self || !chosen)
        co_return;
    (end ? m_to : m_from) = chosen->startOfDay();
    // The two dates are not compared here, so either may be changed first; the order is checked in
    // apply().
    redraw();
}

void PharmacyDataImportScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours and scaled sizes are fixed in the widgets when they are built, so a new palette or
    // font needs a rebuild. The flag turns several such events into one rebuild, and the timer
    // moves it out of the event's delivery, during which the child widgets should not be replaced.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) && !m_redrawQueued) {
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redrawQueued = false;
            redraw();
        });
    }
}

// Returns a card with its heading in place. The card's layout must stay a QVBoxLayout, because
// redraw() casts it to one in order to add the step's content.
QWidget* PharmacyDataImportScreen::stepCard(int number, const QString& titleText, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("step-%1").arg(number));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    const int d = scaled(28);
    auto* circle = new QLabel(QString::number(number), card);
    circle->setObjectName(QStringLiteral("step-number"));
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(d, d);
    TextScale::setFont(circle, 14, QFont::Bold);
    // Half the side as the radius makes the square label round: a side of 28 gives a radius of 14.
    circle->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                              .arg(rgb(scheme().primary), rgb(scheme().onPrimary), QString::number(d / 2)));
    head->addWidget(circle, 0, Qt::AlignTop);
    auto* heading = label(titleText, 17, card, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("step-title"));
    head->addWidget(heading, 1);
    col->addLayout(head);
    return card;
}

// Draws one expected file with a single status, chosen in this order: picked now, stored, missing
// but required, missing and optional. A picked file thus hides the details of the stored one it
// would replace.
QWidget* PharmacyDataImportScreen::needRow(const PharmacyDataNeed& need, const std::vector<PharmacyDataset>& stored,
                                           QWidget* parent)
{
    QPointer<PharmacyDataImportScreen> self(this);
    const PharmacyDataNeed tapped = need;
    // The pick runs after the tap's event is done: it opens a file dialog and rebuilds the rows.
    auto* row = new TappableFrame(parent, [self, tapped] {
        // m_busy is tested when the timer fires, not at the tap: of two quick taps, the first
        // starts pick(), which sets the flag at once, and the second then does nothing.
        QTimer::singleShot(0, self, [self, tapped] {
            if (self && !self->m_busy)
                self->pick(tapped);
        });
    });
    row->setFocusPolicy(Qt::TabFocus);
    row->setAttribute(Qt::WA_Hover);
    row->setObjectName(QStringLiteral("need-") + kindName(need.kind));
    row->setProperty("listTile", true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 4, 8);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);

    auto* heading = new QLabel(row);
    heading->setObjectName(QStringLiteral("need-title"));
    // The only rich-text label of the row, as it sets two styles on one wrapping line; title and
    // source are therefore escaped before they go into the markup.
    heading->setTextFormat(Qt::RichText);
    heading->setWordWrap(true);
    TextScale::setFont(heading, 15);
    heading->setText(
        QStringLiteral("<span style=\"font-weight:600\">%1</span>&nbsp;&nbsp;<span style=\"font-size:small;"
                       " color:%3\">%2</span>")
            .arg(need.title.toHtmlEscaped(), need.source.toHtmlEscaped(), rgb(scheme().onSurfaceVariant)));
    texts->addWidget(heading);
    auto* feeds = label(need.feeds, 13, row);
    feeds->setProperty("textRole", QStringLiteral("muted"));
    texts->addWidget(feeds);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(6);
    QString status;
    QColor colour;
    const auto picked = pickedFor(need.kind);
    if (picked) {
        status = QStringLiteral("seçildi: ") + picked->name + QStringLiteral(" · ")
                 + QString::number(picked->parsed->rowCount()) + QStringLiteral(" satır");
        if (!stored.empty())
            status += QStringLiteral(" · eskisinin yerine geçecek");
        colour = scheme().primary;
    } else if (!stored.empty()) {
        status = pharmacyLoadedText(stored);
        colour = scheme().onSurface;
        statusLine->addWidget(MaterialIcons::label(QStringLiteral("check_circle"), scaled(16), kStoredGreen, row), 0,
                              Qt::AlignTop);
    } else if (need.required) {
        status = QStringLiteral("eksik · gerekli");
        colour = scheme().error;
    } else {
        status = QStringLiteral("eksik · isteğe bağlı");
        colour = scheme().outline;
    }
    auto* statusLabel = coloured(label(status, 13, row), colour);
    statusLabel->setObjectName(QStringLiteral("need-status"));
    statusLine->addWidget(statusLabel, 1);
    texts->addLayout(statusLine);
    line->addLayout(texts, 1);

    // Offered whenever something is stored, even while a new pick is waiting. It deletes all
    // stored datasets of the kind, not just the newest.
    if (!stored.empty()) {
        auto* remove = deleteButton(row);
        const std::vector<PharmacyDataset> list = stored;
        const QString title = need.title;
        // The lambda holds copies, since the list passed in is a local of redraw() and is gone by
        // the time of the click.
        connect(remove, &QToolButton::clicked, this, [this, list, title] { deleteDatasets(list, title); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return row;
}

// Unlike needRow(), a row here stands for a single dataset, so its button removes that one alone,
// and two datasets of the same kind get two rows.
QWidget* PharmacyDataImportScreen::otherRow(const PharmacyDataset& dataset, QWidget* parent)
{
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("other-") + dataset.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 4, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(kindLabel(dataset.kind), 15, row, QFont::DemiBold));
    auto* loaded = label(pharmacyLoadedText({dataset}), 13, row);
    loaded->setProperty("textRole", QStringLiteral("muted"));
    texts->addWidget(loaded);
    line->addLayout(texts, 1);
    auto* remove = deleteButton(row);
    const std::vector<PharmacyDataset> list{dataset};
    const QString title = kindLabel(dataset.kind);
    connect(remove, &QToolButton::clicked, this, [this, list, title] { deleteDatasets(list, title); });
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

void PharmacyDataImportScreen::redraw()
{
    // Read before the page is emptied, since the scroll range shrinks with the content.
    const int scroll = m_scroll->verticalScrollBar()->value();
    // Rebuilt as a whole: a few cards of at most a few dozen rows.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once (a button of it may still be emitting).
            w->hide();
            w->setParent(nullptr);
            // Deleted later, not now: redraw() can run inside a click handler of one of these
            // widgets, which must outlive its own signal.
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget. The closing stretch has an item but no widget.
        delete item;
    }

    const auto& routeNeeds = needs();
    QSet<int> needKinds;
    for (const auto& n : routeNeeds)
        needKinds.insert(kindIndex(n.kind));
    int loaded = 0;
    for (const auto& n : routeNeeds) {
        // Counts kinds, not datasets: three stored purchase files add one to the "yüklü" figure in
        // the heading of step 2.
        if (std::any_of(m_datasets.begin(), m_datasets.end(),
                        [&](const PharmacyDataset& d) { return d.kind == n.kind; }))
            ++loaded;
    }
    const auto missingNeeds = missing();
    const int ready = readyCount();

    // 1. The route.
    QWidget* one = stepCard(1, QStringLiteral("Veri kaynağını seçin"), m_content);
    // The cast holds because stepCard() gives its card this very layout.
    auto* oneCol = static_cast<QVBoxLayout*>(one->layout());
    auto* route = new SegmentSelector(
        {{QStringLiteral("Program yedeği")}, {QStringLiteral("Excel raporları")}}, m_backup ? 0 : 1,
        [this](int index) { chooseRoute(index == 0); }, one);
    route->setObjectName(QStringLiteral("route-selector"));
    // Locked while busy, because changing the route empties m_picked, which a running apply() is
    // walking through.
    route->setEnabled(!m_busy);
    oneCol->addWidget(route);
    auto* routeText = label(
        m_backup
            ? QStringLiteral("Önerilen yol. Eczane programının yedeğinden (.bak) üretilen on dosya İndirilenler › "
                             "RUDO-eczane-verisi klasöründe durur. Bütün analizler bu dosyalardan çıkar; yıllar, "
                             "nakit/kart, takas, miad ve stok mutabakatı yalnız bu yolda vardır. Dosyalarda hasta ve "
                             "doktor bilgisi yoktur.")
            : QStringLiteral("Eczane programında raporu açıp Excel'e aktarın. Bu yol yalnız tek bir dönemin "
                             "toplamlarını verir; yıl karşılaştırma, nakit/kart, takas ve miad çıkmaz. Yedek dosyaları "
                             "yüklüyse Excel satış raporları kullanılmaz."),
        14, one);
    routeText->setObjectName(QStringLiteral("route-text"));
    routeText->setProperty("textRole", QStringLiteral("muted"));
    oneCol->addWidget(routeText);
    m_column->addWidget(one);

    // 2. The files.
    QWidget* two = stepCard(2,
                            QStringLiteral("Dosyaları seçin  ·  ") + QString::number(loaded) + QStringLiteral(" / ")
                                + QString::number(routeNeeds.size()) + QStringLiteral(" yüklü"),
                            m_content);
    auto* twoCol = static_cast<QVBoxLayout*>(two->layout());
    auto* hint = label(m_backup
                           ? QStringLiteral("\"Hepsini seç\" ile klasördeki on dosyayı birlikte işaretleyin. Tek bir "
                                            "dosyayı yenilemek için satırına dokunun.")
                           : QStringLiteral("Elinizdeki raporları birlikte seçin ya da satıra dokunarak tek tek "
                                            "ekleyin. Dosya adı önemli değil; rapor başlığından tanınır."),
                       14, two);
    hint->setProperty("textRole", QStringLiteral("muted"));
    twoCol->addWidget(hint);
    for (const auto& n : routeNeeds) {
        std::vector<PharmacyDataset> stored;
        // Keeps the order of m_datasets, on which pharmacyLoadedText() relies for the newest
        // entry.
        for (const auto& d : m_datasets) {
            if (d.kind == n.kind)
                stored.push_back(d);
        }
        twoCol->addWidget(needRow(n, stored, two));
    }
    auto* pickButton = filledButton(
        m_backup ? QStringLiteral("Hepsini seç (RUDO-eczane-verisi klasörü)") : QStringLiteral("Dosyaları seç"), two);
    pickButton->setAccessibleName(QStringLiteral("pick-button"));
    pickButton->setEnabled(!m_busy);
    // The returned task is dropped, and the coroutine carries on without it; its QPointer check
    // covers the page closing meanwhile.
    connect(pickButton, &QPushButton::clicked, this, [this] { pick(); });
    twoCol->addWidget(pickButton);
    if (m_busy) {
        auto* bar = new QProgressBar(two);
        bar->setObjectName(QStringLiteral("busy-bar"));
        // An empty range makes Qt show a moving bar without a percentage, as no progress figure is
        // kept here.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(scaled(6));
        twoCol->addWidget(bar);
    }
    // Failed files come first, under the pick button, each with its own message; the list rows
    // above can't show them because they have no kind.
    for (const Picked& p : m_picked) {
        if (p.parsed)
            continue;
        auto* row = new QWidget(two);
        row->setObjectName(QStringLiteral("error-row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(8);
        line->addWidget(MaterialIcons::label(QStringLiteral("error_outline"), scaled(20), scheme().error, row), 0,
                        Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(p.name, 14, row, QFont::DemiBold));
        auto* error = coloured(label(p.error, 13, row), scheme().error);
        error->setObjectName(QStringLiteral("error-text"));
        texts->addWidget(error);
        line->addLayout(texts, 1);
        twoCol->addWidget(row);
    }
    // Recognised files whose kind the chosen route does not list, such as an expiry file picked on
    // the Excel route. They have no row above, yet apply() saves them, since it goes by what was
    // parsed and not by the route.
    for (const Picked& p : m_picked) {
        if (!p.parsed || needKinds.contains(kindIndex(p.parsed->kind)))
            continue;
        auto* row = new QWidget(two);
        row->setObjectName(QStringLiteral("extra-row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(8);
        line->addWidget(MaterialIcons::label(QStringLiteral("add_circle_outline"), scaled(20), scheme().primary, row),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(p.name, 14, row, QFont::DemiBold));
        auto* extra = label(kindLabel(p.parsed->kind) + QStringLiteral(" · ") + QString::number(p.parsed->rowCount())
                                + QStringLiteral(" satır · bu listenin dışında, yine de aktarılır"),
                            13, row);
        extra->setObjectName(QStringLiteral("extra-text"));
        extra->setProperty("textRole", QStringLiteral("muted"));
        texts->addWidget(extra);
        line->addLayout(texts, 1);
        twoCol->addWidget(row);
    }
    m_column->addWidget(two);

    // 3. The import.
    QWidget* three = stepCard(3, QStringLiteral("Aktarın"), m_content);
    auto* threeCol = static_cast<QVBoxLayout*>(three->layout());
    // Left out when no Excel sales report is picked, as the period would then not be used.
    if (hasSales()) {
        threeCol->addWidget(label(QStringLiteral("Satış raporları hangi döneme ait?"), 14, three, QFont::Bold));
        auto* periodHint = label(
            QStringLiteral("Raporun içinde tarih yok; eczane programında raporu alırken seçtiğiniz "
                           "aralığı girin."),
            13, three);
        periodHint->setProperty("textRole", QStringLiteral("muted"));
        threeCol->addWidget(periodHint);
        auto* datesHolder = new QWidget(three);
        auto* dates = new FlowLayout(datesHolder, 8);
        auto* fromButton = outlinedButton(QStringLiteral("Başlangıç: ") + formatDateShort(m_from), three);
        fromButton->setAccessibleName(QStringLiteral("from-button"));
        auto* toButton = outlinedButton(QStringLiteral("Bitiş: ") + formatDateShort(m_to), three);
        toButton->setAccessibleName(QStringLiteral("to-button"));
        fromButton->setEnabled(!m_busy);
        toButton->setEnabled(!m_busy);
        connect(fromButton, &QPushButton::clicked, this, [this] { pickPeriodDate(false); });
        connect(toButton, &QPushButton::clicked, this, [this] { pickPeriodDate(true); });
        dates->addWidget(fromButton);
        dates->addWidget(toButton);
        threeCol->addWidget(datesHolder);
    }
    // The result of the last import comes first, then the warnings about missing data, then the
    // note that nothing is missing. With files ready and nothing missing the text stays empty and
    // no status row is added; the apply button speaks for itself.
    QString statusText;
    QColor statusColour = scheme().onSurface;
    bool check = false;
    if (m_message) {
        check = true;
        statusText = *m_message
                     + (missingNeeds.empty()
                            ? QStringLiteral(" Gerekli veriler tamam; analize dönebilirsiniz.")
                            : QStringLiteral(" Hâlâ eksik: ") + joinTitles(missingNeeds) + QLatin1Char('.'));
    } else if (ready > 0 && !missingNeeds.empty()) {
        statusText = QStringLiteral("Seçmediğiniz gerekli veriler: ") + joinTitles(missingNeeds)
                     + QStringLiteral(". Aktarabilirsiniz; ilgili tablolar eksik kalır.");
        // Shown in the error colour, although it does not block the import: the button below
        // depends only on m_busy and the number of ready files.
        statusColour = scheme().error;
    } else if (ready == 0 && !missingNeeds.empty()) {
        statusText = QStringLiteral("Önce 2. adımda dosya seçin. Gerekli olup eksik kalanlar: ")
                     + joinTitles(missingNeeds) + QLatin1Char('.');
    } else if (ready == 0) {
        statusText = QStringLiteral("Gerekli veriler yüklü. Yenilemek istediğiniz dosyaları 2. adımda seçin.");
    }
    if (!statusText.isEmpty()) {
        auto* statusRow = new QHBoxLayout;
        statusRow->setSpacing(8);
        if (check)
            statusRow->addWidget(MaterialIcons::label(QStringLiteral("check_circle"), scaled(20), kStoredGreen, three),
                                 0, Qt::AlignTop);
        auto* status = coloured(label(statusText, 14, three), statusColour);
        status->setObjectName(QStringLiteral("status-line"));
        statusRow->addWidget(status, 1);
        threeCol->addLayout(statusRow);
    }
    auto* buttonsHolder = new QWidget(three);
    auto* buttons = new FlowLayout(buttonsHolder, 8);
    auto* applyButton = filledButton(ready > 0 ? QString::number(ready) + QStringLiteral(" dosyayı aktar")
                                               : QStringLiteral("Aktarılacak dosya yok"),
                                     three);
    applyButton->setAccessibleName(QStringLiteral("apply-button"));
    // Mirrors the first test in apply(), so the button is not offered when a click would do
    // nothing.
    applyButton->setEnabled(!m_busy && ready > 0);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    buttons->addWidget(applyButton);
    // The way back is offered only after a finished import, as that is when m_message is set.
    if (m_message) {
        auto* back = outlinedButton(QStringLiteral("Analize dön"), three);
        back->setAccessibleName(QStringLiteral("back-button"));
        connect(back, &QPushButton::clicked, this, [this] { AppShell::popPageOf(this, true); });
        buttons->addWidget(back);
    }
    threeCol->addWidget(buttonsHolder);
    m_column->addWidget(three);

    // The stored data of kinds the route does not list.
    std::vector<PharmacyDataset> others;
    // Depends on the chosen route: stored monthly sales appear here while the Excel list is open.
    // Without this card such data could not be deleted until the route was changed.
    for (const auto& d : m_datasets) {
        if (!needKinds.contains(kindIndex(d.kind)))
            others.push_back(d);
    }
    if (!others.empty()) {
        auto* card = new QFrame(m_content);
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("other-data"));
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(6);
        col->addWidget(label(QStringLiteral("Bu listenin dışında yüklü veriler"), 17, card, QFont::DemiBold));
        for (const auto& d : others)
            col->addWidget(otherRow(d, card));
        m_column->addWidget(card);
    }
    // Takes up the spare height, so the cards keep their own height at the top of a tall window.
    m_column->addStretch(1);

    QPointer<QScrollBar> bar = m_scroll->verticalScrollBar();
    // The new content has no final height until it has been laid out, and a value set now would be
    // cut to the old scroll range, so the position is restored on the next turn of the event loop.
    QTimer::singleShot(0, this, [bar, scroll] {
        if (bar)
            bar->setValue(scroll);
    });
    // Emitted when the new widgets are in place but before the scroll position is restored.
    emit redrawn();
}

} // namespace rudo
