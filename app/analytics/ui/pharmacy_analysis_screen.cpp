/*
 * Loads the stored pharmacy data for a sales period, has it analysed, and shows key figures,
 * findings and one tile per topic that has data. Opening the page, choosing a period, returning
 * from the import page and saving thresholds all lead to load(), which ends in redraw(), and that
 * replaces the whole content widget. The analysis is shared by pointer with the topics' builders,
 * which make their tables only when a tile is opened. The coroutines check a QPointer to the page
 * after waiting, because it can be closed meanwhile, and a generation counter lets only the newest
 * load publish its result.
 */
#include "analytics/ui/pharmacy_analysis_screen.h"

#include "analytics/pharmacy_analysis.h"
#include "analytics/pharmacy_findings.h"
#include "analytics/pharmacy_report_pdf.h"
#include "analytics/pharmacy_trends.h"
#include "analytics/product_tables.h"
#include "analytics/profit_cash_tables.h"
#include "analytics/trend_tables.h"
#include "analytics/ui/pharmacy_analysis_list_screen.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/run_heavy.h"
#include "core/tr_date.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "pdf/ui/pdf_print.h"
#include "personal/record_box.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_format.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "system/personal_boxes.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {

namespace {

const ColorScheme& analysisScheme() { return AppTheme::current().scheme; }

// With more rows than this, load() passes heavy = true to runHeavy.
constexpr int kHeavyRows = 50000;
// Space between cards. heightForWidth() and place() both use it and have to agree.
constexpr int kGap = 8;

// The name doubles as the stylesheet selector, so the background applies to this frame and is not
// inherited by the labels inside it. It therefore has to be usable as a "#name" selector.
void styleCard(QFrame* card, const QString& name)
{
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(name, rgb(analysisScheme().surfaceContainerLow)));
}

QLabel* icon(const QString& glyph, int size, const QColor& color)
{
    auto* label = MaterialIcons::label(glyph, size, color);
    // A fixed size keeps layouts from stretching the glyph's label next to wrapping text.
    label->setFixedSize(size, size);
    return label;
}

QLabel* wrapped(const QString& text, double size, QFont::Weight weight = QFont::Normal, const QString& role = {})
{
    auto* label = textLabel(text, size, nullptr, role);
    TextScale::setFont(label, size, weight);
    return label;
}

// Adds the rows of the fixed lists and of each kind in facts, as a cheap measure of how much work
// the analysis will be.
std::size_t rowCount(const PharmacyData& data)
{
    std::size_t n = data.products.size() + data.stock.size() + data.salesAll.size() + data.salesRx.size()
                    + data.salesRetail.size() + data.purchases.size() + data.invoices.size() + data.depotMonths.size();
    for (const auto& [kind, rows] : data.facts)
        n += rows.size();
    return n;
}

// Bundles what the analysis needs into one value, which load() can move into the job.
struct AnalysisInput {
    PharmacyData data;
    PharmacySettings settings;
};

// Takes its input by value and touches nothing of the page, so it doesn't matter whether the page
// still exists while it runs.
PharmacyAnalysis analyse(AnalysisInput input) { return PharmacyAnalysis(std::move(input.data), input.settings); }

bool hasFacts(const PharmacyData& data, PharmacyDataKind kind) { return !data.fact(kind).empty(); }

template <typename F>
double sumOf(const PharmacyAnalysis& a, F field)
{
    // field is called once per product and returns the number to add. Without products the sum is
    // 0.
    double sum = 0;
    for (const ProductStat& p : a.stats())
        sum += field(p);
    return sum;
}

QString ratioNote(double profit, double net)
{
    // Net sales of 0 give an empty note rather than a division by zero, and the figure grid then
    // leaves the note label out. Profit 25 on net 100 passes 0.25 to pct().
    return net == 0 ? QString() : QStringLiteral("Kâr oranı ") + pct(profit / net);
}

// The shortest decimal text that reads back as the value, with a comma.
QString decimalText(double value, bool keepDecimal)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number has no point in its shortest form: 3 becomes "3,0" with keepDecimal and "3"
    // without, while 2.5 is "2,5" either way.
    if (keepDecimal && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// One row of the thresholds dialog. The key links the field, the text from thresholdTexts() and
// the entry given to PharmacySettings::fromMap, so its spelling has to match in all three.
struct ThresholdField {
    const char* key;
    const char* label;
    const char* help;
};

// The order here is the order in the dialog. thresholdsFromTexts() walks the same list, so a
// setting missing here is neither shown nor read back.
const std::vector<ThresholdField>& thresholdFields()
{
    static const std::vector<ThresholdField> fields = {
        {"overStockMonths", "Fazla stok (ay)", "Stok bu kadar aylık satıştan fazlaysa fazla stok sayılır."},
        {"expiryMonths", "Miad uyarısı (ay)", "Miadı bu kadar ay içinde dolan kutular uyarıya girer."},
        {"reconcileGapPct", "Mutabakat farkı (%)", "Fark, eldeki stoğun bu yüzdesini aşarsa uyarılır."},
        {"dueSpikeFactor", "Vade yığılması (kat)",
         "Bir ayın vadesi gelen alımı, aylık ortalamanın bu katını aşarsa uyarılır."},
        {"abcA", "A sınıfı sınırı (%)", "Cironun ilk bu kadarını getiren ürünler A sınıfıdır."},
        {"abcB", "B sınıfı sınırı (%)", "A'dan sonra bu yüzdeye kadar olanlar B, kalanı C."},
        {"dataReminderDays", "Veri hatırlatması (gün)",
         "Son veri yüklemesi bu kadar günden eskiyse eczane programının yeni yedeği hatırlatılır. 0 yazarsanız "
         "kapanır."},
    };
    return fields;
}

// "Uyarı eşikleri": a scrolling column of labelled fields with their help
// lines, "Vazgeç" and "Kaydet".
class ThresholdsDialog : public QDialog {
public:
    // Builds one labelled field per entry of thresholdFields(), filled from texts by key. A key
    // absent from texts gives an empty field.
    ThresholdsDialog(const QMap<QString, QString>& texts, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("uyari-esikleri"));
        setWindowTitle(QStringLiteral("Uyarı eşikleri"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(scaled(20), scaled(16), scaled(20), scaled(12));
        outer->setSpacing(scaled(8));
        auto* heading = wrapped(QStringLiteral("Uyarı eşikleri"), 20, QFont::Bold);
        outer->addWidget(heading);
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("esik-kaydirma"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        // The column has a fixed width and horizontal scrolling is off, so the area's minimum
        // width below adds the vertical scroll bar to it; otherwise the bar would cover part of
        // the fields.
        content->setFixedWidth(scaled(420));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(scaled(12));
        for (const ThresholdField& f : thresholdFields()) {
            const QString key = QString::fromLatin1(f.key);
            auto* box = new QVBoxLayout;
            box->setSpacing(scaled(2));
            auto* label = wrapped(QString::fromUtf8(f.label), 12, QFont::Medium, QStringLiteral("muted"));
            box->addWidget(label);
            auto* edit = new QLineEdit(texts.value(key));
            edit->setObjectName(QStringLiteral("esik-") + key);
            edit->setAccessibleName(label->text());
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            TextScale::setFont(edit, 14);
            label->setBuddy(edit);
            box->addWidget(edit);
            auto* help = wrapped(QString::fromUtf8(f.help), 12, QFont::Normal, QStringLiteral("muted"));
            box->addWidget(help);
            column->addLayout(box);
            m_edits.insert(key, edit);
        }
        area->setWidget(content);
        area->setMinimumWidth(scaled(420) + area->verticalScrollBar()->sizeHint().width());
        outer->addWidget(area, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Vazgeç"));
        cancel->setObjectName(QStringLiteral("esik-vazgec"));
        auto* save = new QPushButton(QStringLiteral("Kaydet"));
        save->setObjectName(QStringLiteral("esik-kaydet"));
        // Pressing Enter in a field triggers this button.
        save->setDefault(true);
        for (QPushButton* b : {cancel, save}) {
            TextScale::setFont(b, 14, QFont::Medium);
            b->setFlat(true);
            b->setCursor(Qt::PointingHandCursor);
            buttons->addWidget(b);
        }
        outer->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Saving only closes the dialog with Accepted. The texts are read and parsed afterwards by
        // editSettings().
        connect(save, &QPushButton::clicked, this, &QDialog::accept);
        // Opens higher than the hint to show more of the scrolling column, up to scaled(620). With
        // scaled() as 1:1, a hint of 150 opens at 550 and a hint of 300 at 620.
        resize(sizeHint().width(), std::min(scaled(620), sizeHint().height() + scaled(400)));
    }

    // Returns the texts exactly as typed, by key. Trimming and number parsing happen in
    // thresholdsFromTexts().
    QMap<QString, QString> texts() const
    {
        QMap<QString, QString> out;
        for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
            out.insert(it.key(), it.value()->text());
        return out;
    }

private:
    // Refers to the fields for reading; the dialog owns them as child widgets.
    QMap<QString, QLineEdit*> m_edits;
};

} // namespace

// ---- key figures grid ----

AnalysisFigureGrid::AnalysisFigureGrid(const std::vector<AnalysisFigure>& figures, QWidget* parent) : QWidget(parent)
{
    // The cards are plain children without a layout around them: place() sets their positions and
    // heightForWidth() reports the room they take.
    setObjectName(QStringLiteral("analiz-ozet"));
    int i = 0;
    for (const AnalysisFigure& f : figures) {
        auto* card = new QFrame(this);
        // The running number gives each card its own object name, which styleCard() also uses as
        // its selector.
        styleCard(card, QStringLiteral("ozet-") + QString::number(i++));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(scaled(14), scaled(10), scaled(14), scaled(10));
        column->setSpacing(scaled(2));
        auto* label = wrapped(f.label, 12, QFont::Normal, QStringLiteral("muted"));
        label->setObjectName(QStringLiteral("etiket"));
        column->addWidget(label);
        auto* value = wrapped(f.value, 20, QFont::Bold);
        value->setObjectName(QStringLiteral("deger"));
        column->addWidget(value);
        if (!f.note.isEmpty()) {
            auto* note = wrapped(f.note, 12, QFont::Normal, QStringLiteral("muted"));
            note->setObjectName(QStringLiteral("not"));
            column->addWidget(note);
        }
        // Cards in one row share the tallest height, and the stretch keeps the text of the shorter
        // ones at the top.
        column->addStretch(1);
        m_cards.push_back(card);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Three cards side by side from 720 on, two from 420 to 719, one below that.
int AnalysisFigureGrid::perRow(int width) { return width >= 720 ? 3 : width >= 420 ? 2 : 1; }

// Repeats the calculation of place() without moving anything, so a change to columns, gaps or card
// heights belongs in both.
int AnalysisFigureGrid::heightForWidth(int width) const
{
    const int per = perRow(width);
    // The gaps come off first and the rest is divided, rounding down: at 720 it is (720 - 16) / 3
    // = 234, at 420 it is (420 - 8) / 2 = 206. The max keeps the width positive in a very narrow
    // window.
    const int cardWidth = std::max(1, (width - kGap * (per - 1)) / per);
    int height = 0;
    for (std::size_t start = 0; start < m_cards.size(); start += std::size_t(per)) {
        int rowHeight = 0;
        // heightForWidth() is not positive for a card whose height doesn't depend on its width,
        // and then the size hint counts.
        for (std::size_t i = start; i < m_cards.size() && i < start + std::size_t(per); ++i)
            rowHeight = std::max(rowHeight, m_cards[i]->heightForWidth(cardWidth) > 0
                                                ? m_cards[i]->heightForWidth(cardWidth)
                                                : m_cards[i]->sizeHint().height());
        // The gap is added before each row but the first, so rows of 70 and 90 make 70 + 8 + 90 =
        // 168.
        height += rowHeight + (start > 0 ? kGap : 0);
    }
    return height;
}

QSize AnalysisFigureGrid::sizeHint() const { return {720, heightForWidth(720)}; }

// Lets the surrounding layout shrink the grid below its hint, so perRow() can drop to fewer
// columns.
QSize AnalysisFigureGrid::minimumSizeHint() const { return {0, 0}; }

void AnalysisFigureGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

// Works row by row in two passes: the first finds the tallest card, the second gives that height
// to each card of the row. At width 720 the third card starts at 2 * (234 + 8) = 484.
void AnalysisFigureGrid::place(int width)
{
    const int per = perRow(width);
    const int cardWidth = std::max(1, (width - kGap * (per - 1)) / per);
    int y = 0;
    for (std::size_t start = 0; start < m_cards.size(); start += std::size_t(per)) {
        const std::size_t end = std::min(m_cards.size(), start + std::size_t(per));
        int rowHeight = 0;
        for (std::size_t i = start; i < end; ++i) {
            const int h = m_cards[i]->heightForWidth(cardWidth);
            rowHeight = std::max(rowHeight, h > 0 ? h : m_cards[i]->sizeHint().height());
        }
        for (std::size_t i = start; i < end; ++i)
            m_cards[i]->setGeometry(int(i - start) * (cardWidth + kGap), y, cardWidth, rowHeight);
        y += rowHeight + kGap;
    }
    // Asks the layout for a new height only if the current one doesn't fit this width. Without the
    // comparison each resize would request another layout round.
    if (heightForWidth(width) != height())
        updateGeometry();
}

// ---- texts ----

QString PharmacyAnalysisScreen::periodLabel(const DateSpan& period)
{
    // Picks one of three forms. A span within one year that starts on 1 January is led by the
    // year, one that starts later in that year shows just its dates, and one that ends in another
    // year is led by "Son 12 ay".
    const QString from = formatDateShort(period.from);
    const QString to = formatDateShort(period.to);
    const QDate start = period.from.date();
    if (start.year() == period.to.date().year()) {
        if (start.month() == 1 && start.day() == 1)
            return QString::number(start.year()) + QStringLiteral("  (") + from + QStringLiteral(" – ") + to
                   + QLatin1Char(')');
        return from + QStringLiteral(" – ") + to;
    }
    return QStringLiteral("Son 12 ay  (") + from + QStringLiteral(" – ") + to + QLatin1Char(')');
}

// Adds figures only for data that is loaded, so the list can be shorter or even empty, and its
// order is the order of the cards.
std::vector<AnalysisFigure> PharmacyAnalysisScreen::summary(const PharmacyAnalysis& a)
{
    std::vector<AnalysisFigure> out;
    const PharmacyData& data = a.data();
    if (data.hasSales()) {
        out.push_back(
            {QStringLiteral("Net satış"), tl(sumOf(a, [](const ProductStat& p) { return p.netSales; })),
             formatUnits(sumOf(a, [](const ProductStat& p) { return p.soldUnits; })) + QStringLiteral(" kutu")});
        out.push_back({QStringLiteral("Brüt kâr"), tl(sumOf(a, [](const ProductStat& p) { return p.profit; })),
                       QStringLiteral("Kâr oranı ") + pct(a.margin())});
    }
    // Prescription and retail figures have a condition of their own. Each note takes the profit
    // and net sales of its own channel, so the ratios differ from the overall margin.
    if (a.hasChannels()) {
        const double rxNet = sumOf(a, [](const ProductStat& p) { return p.rxNet; });
        const double retailNet = sumOf(a, [](const ProductStat& p) { return p.retailNet; });
        out.push_back({QStringLiteral("Reçeteli satış"), tl(rxNet),
                       ratioNote(sumOf(a, [](const ProductStat& p) { return p.rxProfit; }), rxNet)});
        out.push_back({QStringLiteral("Perakende satış"), tl(retailNet),
                       ratioNote(sumOf(a, [](const ProductStat& p) { return p.retailProfit; }), retailNet)});
    }
    // The note has room for one message: if pass-through goods have a value, it says they are left
    // out of the total; otherwise it gives the units bought and the free ones.
    if (!data.purchases.empty())
        out.push_back({QStringLiteral("Alım"), tl(a.purchaseTotal()),
                       a.passThroughValue() > 0
                           ? QStringLiteral("takas/geçiş malı ") + tl(a.passThroughValue()) + QStringLiteral(" hariç")
                           : formatUnits(a.purchaseUnits()) + QStringLiteral(" kutu, ")
                                 + formatUnits(a.purchaseMfUnits()) + QStringLiteral(" mal fazlası")});
    // With purchases or sales loaded, the note adds the value at label prices as a second amount.
    // With the stock list alone it only says that the figure itself is at label prices.
    if (!data.stock.empty())
        out.push_back({QStringLiteral("Stok değeri"), tl(a.stockValue()),
                       !data.purchases.empty() || data.hasSales()
                           ? QStringLiteral("Etiket fiyatıyla ") + tl(a.stockLabelValue())
                           : QStringLiteral("Etiket fiyatıyla")});
    return out;
}

// Joins up to three sentences: the stock date, products valued without a known cost, and reports
// not loaded. The first two end in a space so the next can follow. The result is empty if none
// applies, and body() then hides the label.
QString PharmacyAnalysisScreen::missingLine(const PharmacyAnalysis& a)
{
    const PharmacyData& data = a.data();
    QString out;
    if (data.stockDate)
        out += QStringLiteral("Stok ") + formatDateShort(*data.stockDate) + QStringLiteral(" tarihli. ");
    if (!data.stock.empty()) {
        if (const int n = a.stockWithoutCost(); n >= 1)
            out += QStringLiteral("Stoktaki ") + QString::number(n)
                   + QStringLiteral(" ürünün alış fiyatı bilinmediği için bu ürünler etiket fiyatıyla değerlendi. ");
    }
    QStringList missing;
    if (data.stock.empty())
        missing << QStringLiteral("stok listesi");
    if (!data.hasSales())
        missing << QStringLiteral("satış toplamları");
    if (data.purchases.empty())
        missing << QStringLiteral("giriş faturası ürün ayrıntıları");
    if (!missing.isEmpty())
        out += QStringLiteral("Yüklenmemiş raporlar: ") + missing.join(QStringLiteral(", "))
               + QStringLiteral("; ilgili tablolar bunlar gelince açılır.");
    return out;
}

// Lists the topics whose data is present, in the order of the tiles. No table is built here: each
// topic carries a function that openTopic() runs later. The local references a, t and data serve
// only for the checks during this call, so the builders capture the shared pointers instead.
std::vector<AnalysisTopic> PharmacyAnalysisScreen::topicsOf(std::shared_ptr<const PharmacyAnalysis> analysis,
                                                            std::shared_ptr<const PharmacyTrends> trends,
                                                            std::function<NetProfit()> profit, const QDateTime& now)
{
    using K = PharmacyDataKind;
    const PharmacyAnalysis& a = *analysis;
    const PharmacyTrends& t = *trends;
    const PharmacyData& data = a.data();
    const bool sales = data.hasSales();
    const bool stock = !data.stock.empty();
    const bool purchases = !data.purchases.empty();
    std::vector<AnalysisTopic> out;
    // The texts are UTF-8 literals and the glyph is an ASCII icon name, hence the different
    // conversions.
    const auto add = [&](const char* title, const char* subtitle, const char* glyph,
                         std::function<std::vector<AnalysisTab>()> tabs) {
        out.push_back(
            {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromLatin1(glyph), std::move(tabs)});
    };
    // Every builder keeps the analysis and the trends alive until it runs.
    if (hasFacts(data, K::salesMonthly))
        add("Yıllar ve aylar", "Yıl karşılaştırma, aylık eğilim, gün ve saat yoğunluğu", "show_chart",
            [analysis, trends] { return salesTrendTabs(*analysis, *trends); });
    // profit is called when the topic is opened, so expenses and receivables are read at that time
    // and not when the page was drawn.
    if (sales)
        add("Net kâr ve başabaş", "Brüt kâr − giderler, başabaş ciro, SGK'dan bekleyen alacak",
            "account_balance_wallet", [analysis, profit] { return profitTabs(profit()); });
    if (t.hasMonthly())
        add("Ürün eğilimi ve sınıflama", "ABC sınıfları, yükselen ve düşen, mevsimlik, nadir satan ürünler", "category",
            [analysis, trends] { return productClassTabs(*analysis, *trends); });
    // Either kind of data is enough for the tile.
    if (t.hasDaily() || t.hasCredit())
        add("Nakit, kart ve veresiye", "Perakende tahsilatın dağılımı; verilen veresiye ve tahsilat", "payments",
            [analysis, trends] {
                // The builder checks each kind again and appends the credit tabs after the cash
                // tabs, so the topic opens with whichever part has rows.
                std::vector<AnalysisTab> tabs;
                if (hasFacts(analysis->data(), K::salesDaily))
                    tabs = cashTabs(*trends);
                if (hasFacts(analysis->data(), K::credit)) {
                    std::vector<AnalysisTab> credit = creditTabs(*trends);
                    std::move(credit.begin(), credit.end(), std::back_inserter(tabs));
                }
                return tabs;
            });
    if (stock)
        add("Stok", "Türe göre dağılım ve en çok para bağlayan ürünler", "inventory_2",
            [analysis] { return stockTabs(*analysis); });
    if (sales)
        add("Satışlar", "En çok satanlar: tümü, reçeteli, perakende", "point_of_sale",
            [analysis] { return salesTabs(*analysis); });
    if (purchases)
        add("Alımlar", "En çok alınan ürünler ve mal fazlası", "local_shipping",
            [analysis] { return purchaseTabs(*analysis); });
    // Rows by depot and month are enough without purchase details. The builder copies now, so its
    // dates are counted from the same moment as the findings drawn on the page.
    if (purchases || !data.depotMonths.empty())
        add("Depolar ve vade", "Depo payları, aylık alım, yaklaşan ödemeler", "warehouse",
            [analysis, now] { return depotTabs(*analysis, now); });
    // Comparing bought with sold needs both sides, so one of them alone gives no tile. The idle
    // stock topic below likewise needs both sales and stock.
    if (sales && purchases)
        add("Alım–satım dengesi", "Satıştan fazla alınan ve stoktan eriyen ürünler", "balance",
            [analysis] { return balanceTabs(*analysis); });
    if (sales && stock)
        add("Hareketsiz ve fazla stok", "Satılmayan ve gereğinden çok tutulan ürünler", "hourglass_empty",
            [analysis] { return idleTabs(*analysis); });
    if (t.hasTransfers())
        add("Takas ve çıkış faturaları", "Eczanelerle takas, depo ve firmalara kesilen faturalar", "swap_horiz",
            [analysis, trends] { return transferTabs(*analysis, *trends); });
    if (hasFacts(data, K::expiry))
        add("Miad", "Miadı yaklaşan kutular ve değeri", "event_busy",
            [analysis, trends, now] { return expiryTabs(*analysis, *trends, now); });
    // Depends on the calculated result rather than on loaded rows: if the trends hold no
    // reconciliation there is nothing to show.
    if (!t.reconciliation().empty())
        add("Stok mutabakatı", "Dönem başı stok + girişler − çıkışlar, eldeki stokla karşılaştırma", "fact_check",
            [analysis, trends] { return reconciliationTabs(*trends); });
    // One kind of problem is enough for the tile.
    if (!a.negativeStock().empty() || !a.lossMakers().empty() || !a.zeroCostSales().empty())
        add("Kayıt sorunları", "Negatif stok, zararına satış, maliyeti girilmemiş ürünler", "rule",
            [analysis] { return issueTabs(*analysis); });
    return out;
}

// The reverse of thresholdsFromTexts(), keyed like thresholdFields(). The spike factor keeps a
// decimal, so 3 is shown as "3,0", while the other decimal values drop it.
QMap<QString, QString> PharmacyAnalysisScreen::thresholdTexts(const PharmacySettings& s)
{
    return {
        {QStringLiteral("overStockMonths"), decimalText(s.overStockMonths, false)},
        {QStringLiteral("expiryMonths"), QString::number(s.expiryMonths)},
        {QStringLiteral("reconcileGapPct"), decimalText(s.reconcileGapPct, false)},
        {QStringLiteral("dueSpikeFactor"), decimalText(s.dueSpikeFactor, true)},
        {QStringLiteral("abcA"), decimalText(s.abcA, false)},
        {QStringLiteral("abcB"), decimalText(s.abcB, false)},
        {QStringLiteral("dataReminderDays"), QString::number(s.dataReminderDays)},
    };
}

// Parses what the dialog returned into a map for PharmacySettings::fromMap. A text that is no
// number leaves its key out of the map, so fromMap decides what that setting becomes.
PharmacySettings PharmacyAnalysisScreen::thresholdsFromTexts(const QMap<QString, QString>& texts)
{
    Record map = Record::object();
    for (const ThresholdField& f : thresholdFields()) {
        const QString key = QString::fromLatin1(f.key);
        bool ok = false;
        // Accepts a comma or a point as decimal sign: " 2,5 " is read as 2.5. A thousands
        // separator doesn't work, since "1.000,5" turns into "1.000.5" and fails to parse.
        const double value = texts.value(key).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && std::isfinite(value))
            map[f.key] = value;
    }
    return PharmacySettings::fromMap(map);
}

// ---- net-profit inputs ----

std::vector<ExpenseEntry> PharmacyAnalysisScreen::expenseEntries()
{
    std::vector<ExpenseEntry> out;
    try {
        // A box that is not open gives an empty list, not an error, so the profit is then worked
        // out without expenses.
        if (!RecordBox(kExpensesBox).isOpen())
            return out;
        const RecordBox categories(kExpenseCategoriesBox);
        const bool categoriesOpen = categories.isOpen();
        // Remembers the result per category id, including a failed lookup, so many expenses of one
        // category read its record once.
        QHash<QString, std::optional<QString>> names;
        for (const Expense& e : ExpenseRepository().all()) {
            // The name stored with the expense stands unless the category record yields one below.
            QString category = e.categoryNameFallback;
            if (categoriesOpen && e.categoryId) {
                auto it = names.find(*e.categoryId);
                if (it == names.end()) {
                    std::optional<QString> name;
                    try {
                        if (const std::optional<Record> map = categories.get(*e.categoryId))
                            name = ExpenseCategory::fromMap(*map).name;
                    } catch (const std::exception&) {
                        name.reset(); // an unreadable category counts as none
                    }
                    it = names.insert(*e.categoryId, name);
                }
                if (*it)
                    category = **it;
            }
            out.push_back({e.amount, category, e.date});
        }
    } catch (const std::exception& e) {
        // The failure is recorded and the entries collected before it are still returned, so the
        // caller gets a list in every case.
        UsageService::instance().recordError(QString::fromUtf8(e.what()), std::nullopt,
                                             QStringLiteral("analiz-giderler"));
    }
    return out;
}

// No value means the receivable is unknown, which differs from 0, meaning nothing is open.
std::optional<double> PharmacyAnalysisScreen::sgkReceivable()
{
    try {
        // The sum needs invoices, payments and Medula details together; with one of the boxes
        // closed it would be misleading, so there is no result.
        for (const QString& box : {kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox}) {
            if (!RecordBox(box).isOpen())
                return std::nullopt;
        }
        const SgkRepository repo;
        const std::vector<SgkInvoice> invoices = repo.invoices();
        if (invoices.empty())
            return std::nullopt;
        double open = 0;
        // Adds the open amount of each reconciled period: 100 and 50 give 150.
        for (const PeriodReconciliation& p : reconcileSgk(invoices, repo.medulaDetails(), repo.payments()))
            open += p.openAmount();
        return open;
    } catch (...) {
        return std::nullopt;
    }
}

// Used for the printed report. It reads expenses and receivables anew on each call, and gives an
// empty NetProfit while nothing has been loaded.
NetProfit PharmacyAnalysisScreen::profit() const
{
    if (!m_analysis)
        return {};
    return computeNetProfit(*m_analysis, expenseEntries(), sgkReceivable());
}

// ---- the screen ----

PharmacyAnalysisScreen::PharmacyAnalysisScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PharmacyAnalysisScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(title(), this);
    m_pdf = appBarGlyphButton(QStringLiteral("picture_as_pdf"), QStringLiteral("Yönetim raporu (PDF)"),
                              QStringLiteral("analiz-rapor"), bar);
    connect(m_pdf, &QToolButton::clicked, this, [this] { startDetached(printReport(), QStringLiteral("analiz")); });
    bar->addAction(m_pdf);
    m_tune = appBarGlyphButton(QStringLiteral("tune"), QStringLiteral("Uyarı eşikleri"),
                               QStringLiteral("analiz-esikler"), bar);
    connect(m_tune, &QToolButton::clicked, this, [this] { startDetached(editSettings(), QStringLiteral("analiz")); });
    bar->addAction(m_tune);
    m_upload = appBarGlyphButton(QStringLiteral("upload"), QStringLiteral("Veri yükle"), QStringLiteral("analiz-yukle"),
                                 bar);
    connect(m_upload, &QToolButton::clicked, this, [this] { startDetached(openImport(), QStringLiteral("analiz")); });
    bar->addAction(m_upload);
    // The report and the thresholds make sense only with data, so both buttons stay hidden until
    // redraw() finds some. Uploading is offered from the start.
    m_pdf->hide();
    m_tune->hide();
    outer->addWidget(bar);
    // Holds the single content widget that redraw() swaps, while the bar above it stays.
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_contentLayout, 1);
    // Started last: a task runs at once up to its first wait, and redraw() relies on the buttons
    // and the content layout.
    startDetached(load(), QStringLiteral("analiz"));
}

PharmacyAnalysisScreen::~PharmacyAnalysisScreen() = default;

QCoro::Task<> PharmacyAnalysisScreen::load()
{
    QPointer<PharmacyAnalysisScreen> self(this);
    // Marks this run as the newest. If run 1 is still waiting when the user picks another period,
    // run 2 raises the counter to 2, and run 1 stops on return because 1 != 2.
    const int generation = ++m_generation;
    const PharmacyDataRepository repo;
    PharmacySettings settings = repo.settings();
    std::vector<DateSpan> periods = repo.salesPeriods();
    // A chosen period can be gone after an import, so it is checked against the stored periods and
    // dropped if missing. Working on a copy leaves m_selected alone until the result is in.
    std::optional<DateSpan> selected = m_selected;
    if (selected && std::find(periods.begin(), periods.end(), *selected) == periods.end())
        selected.reset();
    AnalysisInput input{repo.load(selected), settings};
    // Counted before input is moved into the job.
    const bool heavy = rowCount(input.data) > std::size_t(kHeavyRows);
    const auto job = &analyse;
    PharmacyAnalysis analysis = co_await runHeavy(job, std::move(input), heavy);
    // self has to be tested first, because m_generation is a member of a page that may no longer
    // exist.
    if (!self || generation != m_generation)
        co_return;
    // The members change together and only after the wait, so until then the page on screen keeps
    // matching its settings, periods and analysis.
    m_settings = settings;
    m_periods = std::move(periods);
    m_selected = selected;
    // Shared and const: topic builders and a running report keep the old analysis when a later
    // load replaces this pointer.
    m_analysis = std::make_shared<const PharmacyAnalysis>(std::move(analysis));
    redraw();
}

// Shows the import page and reloads once the wait on it ends, whether or not something was
// imported, since push() is not asked for a result here.
QCoro::Task<> PharmacyAnalysisScreen::openImport()
{
    QPointer<PharmacyAnalysisScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* page = new PharmacyDataImportScreen;
    co_await shell->push(page);
    // load() uses the page's members, so it must not start if the page was closed in the meantime.
    if (!self)
        co_return;
    co_await load();
}

// The index refers to m_periods, in the order in which periodRow() filled the combo box. The
// choice is stored first because load() reads it from m_selected.
void PharmacyAnalysisScreen::choosePeriod(int index)
{
    if (index < 0 || index >= int(m_periods.size()))
        return;
    m_selected = m_periods[std::size_t(index)];
    startDetached(load(), QStringLiteral("analiz"));
}

void PharmacyAnalysisScreen::reportFailure(const QString& prefix, const QString& error)
{
    // The home directory is masked once, before the text goes to both the error record and the
    // message on screen.
    const QString masked = maskHomeDir(error);
    UsageService::instance().recordError(prefix + masked, std::nullopt, QStringLiteral("PharmacyAnalysisScreen"));
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(prefix + masked);
}

QCoro::Task<> PharmacyAnalysisScreen::printReport()
{
    if (!m_analysis)
        co_return;
    QPointer<PharmacyAnalysisScreen> self(this);
    // Keeps this analysis alive while the PDF is built, even if a load replaces m_analysis during
    // the wait.
    const std::shared_ptr<const PharmacyAnalysis> analysis = m_analysis;
    QString error;
    try {
        const QDateTime now = TrClock::now();
        const PharmacyTrends trends(*analysis);
        // profit() reads m_analysis, which is still the object held above because nothing has been
        // awaited in between. A wait placed before this line could mix two analyses in one report.
        const NetProfit netProfit = profit();
        QByteArray bytes = co_await buildPharmacyReportPdf(*analysis, trends, netProfit, now);
        if (!self)
            co_return;
        const QString job = QStringLiteral("Eczane Yönetim Raporu.pdf");
        co_await printPdfBytes(this, std::move(bytes), job);
    } catch (...) {
        // Only the text is kept here, and it is reported below once it is known that the page
        // still exists.
        error = exceptionText(std::current_exception());
    }
    if (self && !error.isEmpty())
        reportFailure(QStringLiteral("Rapor hazırlanamadı: "), error);
}

QCoro::Task<> PharmacyAnalysisScreen::editSettings()
{
    QPointer<PharmacyAnalysisScreen> self(this);
    // The dialog has a parent that may destroy it during the wait, so it is held by a QPointer and
    // checked before use.
    QPointer<ThresholdsDialog> dialog = new ThresholdsDialog(thresholdTexts(m_settings), dialogParent(this));
    const int result = co_await showDialog(dialog.data());
    if (!dialog)
        co_return;
    // The texts are copied before the dialog is scheduled for deletion, and that happens before
    // the result is checked, so a cancelled dialog is freed too.
    const QMap<QString, QString> texts = dialog->texts();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    const PharmacySettings settings = thresholdsFromTexts(texts);
    QString error;
    // Saving doesn't depend on the page, so accepted values are stored even if it was closed
    // meanwhile. Only the message and the reload need it.
    try {
        PharmacyDataRepository().saveSettings(settings);
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    // On failure m_settings keeps its old value, so the dialog opens with the old thresholds next
    // time.
    if (!error.isEmpty()) {
        reportFailure(QStringLiteral("Kaydedilemedi: "), error);
        co_return;
    }
    m_settings = settings;
    // The thresholds are an input of the analysis, so it has to be calculated again and not just
    // redrawn.
    co_await load();
}

// ---- drawing ----

void PharmacyAnalysisScreen::redraw()
{
    // deleteLater() leaves the old widgets alive until control is back in the event loop, so a
    // handler of theirs that led here can finish. Hiding them at once keeps the old and new
    // content from showing together.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_topics.clear();
    // Covers both no analysis yet and an analysis without data. body() dereferences m_analysis and
    // may be called only in the other case.
    const bool empty = !m_analysis || m_analysis->data().isEmpty();
    m_pdf->setVisible(!empty);
    m_tune->setVisible(!empty);
    m_content = empty ? emptyPage() : body();
    m_contentLayout->addWidget(m_content);
    m_content->show();
    // Emitted once the new content is in place, so a receiver can look up its widgets.
    emit redrawn();
}

QWidget* PharmacyAnalysisScreen::emptyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("analiz-bos"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(page, 460);
    column->setSpacing(scaled(12));
    // A locked box reads as empty and keeps nothing: say why, offer no upload.
    const QString locked = lockedSectionText({kPharmacyDataBox});
    // Set in both directions, so the button returns when the empty page is drawn again after
    // unlocking.
    m_upload->setVisible(locked.isEmpty());
    if (!locked.isEmpty()) {
        column->addWidget(icon(QStringLiteral("lock"), 64, analysisScheme().onSurfaceVariant), 0, Qt::AlignHCenter);
        auto* text = wrapped(locked, 15, QFont::Normal, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("analiz-bos-metin"));
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        return page;
    }
    column->addWidget(icon(QStringLiteral("insights"), 64, analysisScheme().primary), 0, Qt::AlignHCenter);
    auto* heading = wrapped(QStringLiteral("Henüz veri yüklenmedi"), 20, QFont::Bold);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    // The clause is inserted before the full stop, so its text has to read on from the sentence.
    auto* text = wrapped(
        QStringLiteral("Eczane programınızdan aldığınız stok, satış ve giriş faturası raporlarını Excel "
                       "olarak yükleyin; stok, satış, alım ve denge tabloları buradan çıkar. Veri "
                       "yalnız bu cihazda, şifreli olarak saklanır")
            + unencryptedClause() + QStringLiteral("."),
        14, QFont::Normal, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("analiz-bos-metin"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto* button = themedFilledButton(QStringLiteral("Veri yükle"), nullptr);
    button->setObjectName(QStringLiteral("analiz-bos-yukle"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("upload"), analysisScheme().onPrimary));
    connect(button, &QPushButton::clicked, this, [this] { startDetached(openImport(), QStringLiteral("analiz")); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return page;
}

// Needs a loaded analysis with periodFrom set, which body() checks before calling.
QWidget* PharmacyAnalysisScreen::periodRow()
{
    const PharmacyData& data = m_analysis->data();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("analiz-donem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(10));
    layout->addWidget(icon(QStringLiteral("calendar_month"), 22, analysisScheme().onSurfaceVariant));
    // With at most one period there is no choice, so plain text takes the place of the combo box.
    // The end date may be missing and is then left blank.
    if (m_periods.size() <= 1) {
        auto* text = wrapped(QStringLiteral("Satış dönemi: ") + formatDateShort(*data.periodFrom)
                                 + QStringLiteral(" – ")
                                 + (data.periodTo ? formatDateShort(*data.periodTo) : QString()),
                             14, QFont::Medium);
        text->setObjectName(QStringLiteral("analiz-donem-metni"));
        layout->addWidget(text, 1);
        return row;
    }
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("analiz-donem-secimi"));
    combo->setAccessibleName(QStringLiteral("Satış dönemi"));
    TextScale::setFont(combo, 14);
    // Without a chosen period the first entry is shown as current.
    int current = 0;
    for (std::size_t i = 0; i < m_periods.size(); ++i) {
        combo->addItem(periodLabel(m_periods[i]));
        if (m_selected && m_periods[i] == *m_selected)
            current = int(i);
    }
    combo->setCurrentIndex(current);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    styleFilledComboBox(combo);
    // activated is emitted when the user picks an entry and not by setCurrentIndex(), so filling
    // the box doesn't start another load.
    connect(combo, &QComboBox::activated, this, [this](int index) { choosePeriod(index); });
    layout->addWidget(combo, 1);
    return row;
}

// Expects at least one finding; with an empty list it would draw a card with just its heading, so
// body() skips it then.
QWidget* PharmacyAnalysisScreen::findingsCard(const QStringList& findings)
{
    auto* card = new QFrame;
    styleCard(card, QStringLiteral("analiz-dikkat"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaled(14), scaled(12), scaled(14), scaled(12));
    column->setSpacing(scaled(8));
    column->addWidget(wrapped(QStringLiteral("Dikkat isteyenler"), 15, QFont::Bold));
    for (const QString& finding : findings) {
        auto* line = new QHBoxLayout;
        line->setSpacing(scaled(8));
        line->addWidget(icon(QStringLiteral("error_outline"), 20, analysisScheme().error), 0, Qt::AlignTop);
        auto* text = wrapped(finding, 14);
        text->setObjectName(QStringLiteral("bulgu"));
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    return card;
}

QWidget* PharmacyAnalysisScreen::topicTile(const AnalysisTopic& topic)
{
    // The handler holds its own copy of the topic, so the tile doesn't depend on m_topics, which
    // redraw() clears while the old tiles still exist.
    auto* tile = new TappableFrame(nullptr, [this, topic] { openTopic(topic); });
    tile->setFocusPolicy(Qt::NoFocus);
    styleCard(tile, QStringLiteral("konu"));
    tile->setAccessibleName(topic.title);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(scaled(14), scaled(12), scaled(10), scaled(12));
    row->setSpacing(scaled(12));
    row->addWidget(icon(topic.icon, 28, analysisScheme().primary));
    auto* column = new QVBoxLayout;
    column->setSpacing(scaled(2));
    auto* title = wrapped(topic.title, 15, QFont::Bold);
    title->setObjectName(QStringLiteral("konu-basligi"));
    column->addWidget(title);
    column->addWidget(wrapped(topic.subtitle, 12, QFont::Normal, QStringLiteral("muted")));
    row->addLayout(column, 1);
    row->addWidget(icon(QStringLiteral("chevron_right"), 24, analysisScheme().onSurfaceVariant));
    return tile;
}

// Builds the topic's tables at this point, before a page is created. If a builder throws, the user
// stays here and sees a message instead of an empty list page.
void PharmacyAnalysisScreen::openTopic(const AnalysisTopic& topic)
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        return;
    std::vector<AnalysisTab> tabs;
    try {
        tabs = topic.tabs();
    } catch (...) {
        reportFailure(QStringLiteral("Tablolar hazırlanamadı: "), exceptionText(std::current_exception()));
        return;
    }
    // The tabs are moved, since a list can hold a row for every product.
    startDetached(shell->push(new PharmacyAnalysisListScreen(topic.title, std::move(tabs))), QStringLiteral("analiz"));
}

QWidget* PharmacyAnalysisScreen::body()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("analiz-govde"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(
        page, 960,
        ColumnStyle{QMargins(scaled(16), scaled(12), scaled(16), scaled(24)), Qt::AlignTop, true, scaled(12), 1});
    const std::shared_ptr<const PharmacyAnalysis> analysis = m_analysis;
    // Calculated once per drawing and shared by the findings and the topics' builders, which keep
    // it alive after this function returns.
    const auto trends = std::make_shared<const PharmacyTrends>(*analysis);
    // One moment for findings and topics, so due dates and expiry are judged alike in both.
    const QDateTime now = TrClock::now();
    const QStringList findings = pharmacyFindings(*analysis, *trends, now);

    // The card gets a function returning the import task, so the page opens only when the card
    // calls it.
    column->addWidget(new PharmacyDataReminderCard([this] { return openImport(); }));
    if (analysis->data().periodFrom)
        column->addWidget(periodRow());
    column->addWidget(new AnalysisFigureGrid(summary(*analysis)));
    if (!findings.isEmpty())
        column->addWidget(findingsCard(findings));
    // The profit function captures the analysis and not the page, so a tile calculates with the
    // data it was drawn from.
    m_topics = topicsOf(
        analysis, trends, [analysis] { return computeNetProfit(*analysis, expenseEntries(), sgkReceivable()); }, now);
    for (const AnalysisTopic& topic : m_topics)
        column->addWidget(topicTile(topic));
    auto* missing = wrapped(missingLine(*analysis), 12, QFont::Normal, QStringLiteral("muted"));
    missing->setObjectName(QStringLiteral("analiz-eksik"));
    // The label is added in either case and hidden when there is nothing to report.
    missing->setVisible(!missing->text().isEmpty());
    column->addWidget(missing);
    // A text button whose text wraps in a narrow window.
    auto* list = new TappableFrame(nullptr, [this] { startDetached(openImport(), QStringLiteral("analiz")); });
    list->setObjectName(QStringLiteral("analiz-yukleme-listesi"));
    list->setAccessibleName(QStringLiteral("Yükleme listesi: hangi veri yüklü, hangisi eksik"));
    auto* listRow = new QHBoxLayout(list);
    listRow->setContentsMargins(scaled(8), scaled(6), scaled(8), scaled(6));
    listRow->setSpacing(scaled(8));
    listRow->addWidget(icon(QStringLiteral("checklist"), 20, analysisScheme().primary), 0, Qt::AlignTop);
    // Reuses the accessible name, so the visible text and the one read aloud cannot drift apart.
    auto* listText = wrapped(list->accessibleName(), 14, QFont::Medium);
    setTextColor(listText, analysisScheme().primary);
    listRow->addWidget(listText, 1);
    column->addWidget(list);
    return page;
}

} // namespace rudo
