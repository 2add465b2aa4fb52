/*
 * Builds a read-only page of investment figures from three stores that are read once and kept in
 * members. The first show event runs load() and then rebuild(), which discards the old body widget
 * and lays out new cards, charts and lists from the kept data. The figures come from free
 * functions of the finance code, while the code here chooses texts, colours and layout. A palette
 * change queues another rebuild() without another load(). The chart and list pointers refer to
 * children of the body, so rebuild() clears them before it fills a new one.
 */
#include "finance/ui/investment_analysis_screen.h"

#include "core/calc_number.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "finance/investment_analysis.h"
#include "finance/investment_repository.h"
#include "finance/net_worth_history_repository.h"
#include "finance/ui/investment_rows.h"
#include "personal/record_box.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/section_header.h"
#include "widgets/style_helpers.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace rudo {

// Ring and legend both pick their colour with i % 8, so the two agree and a ninth slice (i = 8)
// starts again at the first colour. A change in the number of colours must change both of those
// expressions and the declared size.
const QColor InvestmentAnalysisScreen::kPalette[8] = {
    QColor(0x15, 0x65, 0xC0), QColor(0x00, 0x89, 0x7B), QColor(0xF9, 0xA8, 0x25), QColor(0x6A, 0x1B, 0x9A),
    QColor(0xD8, 0x43, 0x15), QColor(0x2E, 0x7D, 0x32), QColor(0x54, 0x6E, 0x7A), QColor(0xAD, 0x14, 0x57)};

namespace {

constexpr int kAnalysisMaxWidth = 760;
constexpr int kTrendHeight = 150;
constexpr int kRingHeight = 200;
// The smallest share that gets a label on the ring: 0.07 is labelled, 0.069 is not and can be read
// in the legend alone.
constexpr double kLabelShare = 0.07;
// Taken off twice from the height of the trend chart: 150 - 2 * 4 leaves 142 pixels for the plot.
constexpr int kChartMargin = 4;
// Sets the marker size and also the room added to the axes, so a larger dot gets more padding
// without another edit.
constexpr double kDot = 8; // the trend's dots, in pixels

QString oneDecimal(double x) { return fixedDecimals(x, 1); }

// The style selector names this one frame, which keeps the background and the rounded corners from
// spreading to the labels and frames inside it. The name becomes the object name too, so it has to
// be usable as a style sheet id.
QFrame* card(QWidget* parent, const QString& name)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }").arg(name, rgb(s.surfaceContainerLow)));
    return frame;
}

QLabel* colouredLabel(const QString& text, double size, const QColor& color, QWidget* parent,
                      QFont::Weight weight = QFont::Normal)
{
    QLabel* label = plainLabel(text, size, parent, weight);
    setTextColor(label, color);
    return label;
}

// A heading with an icon in front.
QWidget* iconHeading(const QString& glyph, const QString& text, const QColor& color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    showIcon(icon, glyph, 22, color);
    layout->addWidget(icon);
    QLabel* title = plainLabel(text, 16, row, QFont::Bold);
    layout->addWidget(title, 1);
    return row;
}

// A label (with a muted sub-label below it) on the left, the amount on the right.
QWidget* amountRow(const QString& label, const QString& sub, double amount, bool bold, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainLabel(label, 14, row, bold ? QFont::Bold : QFont::Normal));
    if (!sub.isEmpty())
        texts->addWidget(colouredLabel(sub, 12, s.onSurfaceVariant, row));
    layout->addLayout(texts, 1);
    QLabel* value = plainLabel(formatMoneyDisplay(amount), 14, row, bold ? QFont::Bold : QFont::DemiBold);
    // The amount stays on one line; the texts on the left have the stretch and take the width that
    // remains.
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return row;
}

// Strips the chart of background, legend, margins and animation so the card or page behind it
// shows through, then puts it in a view of fixed height that grows in width only. The view takes
// ownership of the chart, and the parent owns the view. Margins are zeroed here, so a caller that
// wants some must set them after this call, as trendCard() does.
QChartView* chartView(QChart* chart, int height, const QString& name, QWidget* parent)
{
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFixedHeight(height);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return view;
}

} // namespace

// Only the app bar is made here. The body waits for the first show event, so the chart and list
// getters give nullptr until then.
InvestmentAnalysisScreen::InvestmentAnalysisScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("investmentAnalysis"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Yatırım Analizi"), this);
    m_root->addWidget(m_appBar);
}

// Show events come each time the screen is shown again, and m_loaded limits the reading and
// building to the first one. Records changed while this screen exists therefore do not appear in
// it.
void InvestmentAnalysisScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    // load() must come first, as rebuild() works only on the members it fills.
    load();
    rebuild();
}

// Before the first load there is nothing to recolour, because the first rebuild() takes the theme
// as it is then. Afterwards m_rebuildQueued folds several palette events that arrive together into
// one rebuild.
void InvestmentAnalysisScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || !m_loaded || m_rebuildQueued)
        return;
    // Colours are taken from the theme when the parts are built: build again.
    m_rebuildQueued = true;
    // The zero timer delays the work until control is back in the event loop, so the children are
    // not replaced while the palette change is still being delivered. With this as its context,
    // the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

// Reads the three sources separately, so a failure in one leaves the other two usable. Each falls
// back to an empty or zero value, and no exception leaves this method.
void InvestmentAnalysisScreen::load()
{
    // Set before the reads: even when they fail the screen counts as loaded, so the next show
    // event does not try again and theme changes can rebuild the page.
    m_loaded = true;
    try {
        m_investments = InvestmentRepository().all();
    } catch (...) {
        m_investments.clear(); // a box that is not open: nothing to analyse
    }
    m_monthlyExpense = 0;
    // An expense box that is not open leaves the average at 0, the same value as after a failed
    // read. The number alone cannot tell the reason, so liquidityCard() asks lockedSourcesText()
    // for it.
    if (RecordBox(kExpensesBox).isOpen()) {
        try {
            m_monthlyExpense = averageMonthlyExpense(ExpenseRepository().all());
        } catch (...) {
            m_monthlyExpense = 0;
        }
    }
    m_series.clear();
    // A closed box leaves the series empty. rebuild() then skips the trend card and shows a line
    // in its place if the box is reported as locked.
    if (RecordBox(kNetWorthBox).isOpen()) {
        try {
            m_series = NetWorthHistoryRepository().all();
        } catch (...) {
            m_series.clear();
        }
    }
}

// Makes the page anew from the loaded data, either as a single centred message or as a scrolling
// column of parts. It can run any number of times, since it reads the members and does not use
// them up.
void InvestmentAnalysisScreen::rebuild()
{
    if (m_body) {
        // Taken out of the layout and hidden at once, so the old page does not share the space
        // with the new one until it is deleted.
        m_root->removeWidget(m_body);
        m_body->hide();
        // Deletion waits for the event loop, which lets events still pending for the old widgets
        // finish first.
        m_body->deleteLater();
    }
    // These pointed into the old body. A part that is left out this time must read as nullptr, not
    // as a widget about to be deleted.
    m_trendChart = nullptr;
    m_allocationChart = nullptr;
    m_returns = nullptr;
    m_stale = nullptr;
    m_body = new QWidget(this);
    m_root->addWidget(m_body, 1);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    // No allocation means no asset with a value to show, so the page ends with the message. This
    // also guarantees addAllocation() at least one slice.
    if (investmentAllocation(m_investments).empty()) {
        QVBoxLayout* column = centredColumn(m_body, kAnalysisMaxWidth);
        // A locked box reads as no assets: say so, not that none was entered.
        const QString locked = lockedSourcesText({kInvestmentsBox}, QStringLiteral("analiz yapılamıyor"));
        QLabel* empty = textLabel(
            locked.isEmpty() ? QStringLiteral("Analiz için değeri girilmiş en az bir varlık gerekiyor.") : locked, 15,
            m_body, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("analiz-bos"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        // A child created while its parent is already visible starts hidden, which is the case on
        // a rebuild after a theme change, so the body is shown explicitly here and at the end.
        m_body->show();
        return;
    }

    ColumnStyle style;
    style.margins = QMargins(12, 12, 12, 24);
    style.spacing = 12;
    QVBoxLayout* column = scrollColumn(m_body, kAnalysisMaxWidth, style);
    // The widget that carries the scrolled column. It is the parent of the parts below, so they
    // scroll with it and go away with the body.
    QWidget* host = column->parentWidget();
    column->addWidget(liquidityCard(host));
    // A course needs two points. This check is also what allows trendCard() to use the result of
    // overallChange() without testing it.
    if (m_series.size() >= 2) {
        column->addWidget(trendCard(host));
    } else if (const QString missing = lockedSourcesText({kNetWorthBox},
                                                         QStringLiteral("net değer seyri bu analizde yok"));
               !missing.isEmpty()) {
        // The saved month totals read as none while their box is locked.
        QLabel* line = textLabel(missing, 13, host, QStringLiteral("muted"));
        line->setObjectName(QStringLiteral("seyir-eksik"));
        column->addWidget(line);
    }
    // The allocation is always added at this point, while the two calls after it add nothing when
    // their lists are empty.
    addAllocation(column, host);
    addReturns(column, host);
    addStale(column, host);
    m_body->show();
}

// Shows how many months of expenses the quickly sold assets would cover, with the two amounts
// behind that figure and their sum. Icon and sentence share one colour, and the card is still
// built when the months are unknown.
QWidget* InvestmentAnalysisScreen::liquidityCard(QWidget* parent) const
{
    const ColorScheme& s = AppTheme::current().scheme;
    const LiquidityCushion cushion = computeLiquidityCushion(m_investments, m_monthlyExpense);
    // Three cases: no month count gives the muted colour, a count equal to or above kThinMonths
    // gives green, and a lower one gives orange. The empty case is tested first because the second
    // test dereferences the count.
    const QColor colour = !cushion.months                                    ? s.onSurfaceVariant
                          : *cushion.months >= LiquidityCushion::kThinMonths ? kGainGreen
                                                                             : kLossOrange;
    QFrame* frame = card(parent, QStringLiteral("likidite-karti"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(iconHeading(QStringLiteral("water_drop"), QStringLiteral("Likidite yastığı"), colour, frame));
    // A locked expense box reads as no expense: say so, not that none was entered.
    const QString expensesLocked = lockedSourcesText({kExpensesBox}, QStringLiteral("\"kaç ay\" hesaplanamıyor"));
    // A known month count wins over everything else. Without one, the text about a locked box
    // comes before the request to enter expenses, which would mislead a user whose expenses exist
    // but cannot be read.
    const QString sentence =
        cushion.months ? QStringLiteral("Hızlı nakde çevrilebilir varlığınız ") + oneDecimal(*cushion.months)
                             + QStringLiteral(" aylık gideri karşılar.")
        : !expensesLocked.isEmpty()
            ? expensesLocked
            : QStringLiteral(
                "Aylık gideriniz bilinmediği için \"kaç ay\" hesaplanamıyor. Giderler bölümüne kayıt girince "
                "burada görünür.");
    QLabel* line = colouredLabel(sentence, 15, colour, frame, QFont::DemiBold);
    line->setObjectName(QStringLiteral("likidite-cumlesi"));
    layout->addWidget(line);
    layout->addWidget(amountRow(QStringLiteral("Gün içinde nakde çevrilebilir"),
                                QStringLiteral("Mevduat, döviz, altın"), cushion.immediateAmount, false, frame));
    layout->addWidget(amountRow(QStringLiteral("Birkaç iş gününde"), QStringLiteral("Hisse, fon"),
                                cushion.shortTermAmount, false, frame));
    auto* divider = new QFrame(frame);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(s.outlineVariant)));
    layout->addWidget(divider);
    layout->addWidget(
        amountRow(QStringLiteral("Toplam"), {}, cushion.immediateAmount + cushion.shortTermAmount, true, frame));
    QString foot = QStringLiteral("Taşınmaz ve araç bu toplama GİRMEZ: satışı aylar sürer, acil nakit sayılmaz.");
    // The advice is added only for a thin cushion. The limit is printed from the constant, so text
    // and rule stay in step; int() drops the decimals.
    if (cushion.isThin)
        foot += QStringLiteral(" Yaygın öneri en az ") + QString::number(int(LiquidityCushion::kThinMonths))
                + QStringLiteral(" aylık giderdir.");
    QLabel* note = colouredLabel(foot, 12, s.onSurfaceVariant, frame);
    note->setObjectName(QStringLiteral("likidite-notu"));
    layout->addWidget(note);
    return frame;
}

// Needs at least two snapshots in m_series. It is not const, unlike liquidityCard(), because it
// stores the chart and its value range in members for the getters.
QWidget* InvestmentAnalysisScreen::trendCard(QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // Dereferenced without a test: rebuild() calls this method only for a series of two or more.
    const NetWorthChange change = *overallChange(m_series);
    // No change at all counts as rising, so a difference of 0 is shown in green with the upward
    // icon and a plus sign.
    const bool rising = change.change >= 0;
    const QColor colour = rising ? kGainGreen : s.error;
    QFrame* frame = card(parent, QStringLiteral("seyir-karti"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(iconHeading(rising ? QStringLiteral("trending_up") : QStringLiteral("trending_down"),
                                  QStringLiteral("Net değer seyri"), colour, frame));
    // Only the plus is added by hand, and it goes before both the amount and the percentage.
    const QString sign = rising ? QStringLiteral("+") : QString();
    QString text = monthKey(change.fromMonth.date()) + QStringLiteral(" → ") + monthKey(change.toMonth.date())
                   + QStringLiteral(": ") + sign + formatMoneyDisplay(change.change);
    if (change.percent)
        text += QStringLiteral(" (") + sign + QLatin1Char('%') + oneDecimal(*change.percent) + QLatin1Char(')');
    QLabel* line = colouredLabel(text, 15, colour, frame, QFont::DemiBold);
    line->setObjectName(QStringLiteral("seyir-satiri"));
    layout->addWidget(line);
    // The percentage is optional while the amount is not, so the line above stays useful without
    // it and this note explains the gap.
    if (!change.percent) {
        QLabel* note = colouredLabel(
            QStringLiteral("Başlangıç net değeri sıfır ya da eksi olduğu için yüzde verilmiyor."), 12,
            s.onSurfaceVariant, frame);
        note->setObjectName(QStringLiteral("seyir-yuzde-notu"));
        layout->addWidget(note);
    }

    auto* series = new QLineSeries;
    // Both extremes start from a real value, not from 0. A series between 900 and 1000 thus fills
    // the chart instead of being pressed against its top.
    double low = m_series.front().net();
    double high = low;
    for (size_t i = 0; i < m_series.size(); ++i) {
        const double y = m_series[i].net();
        // The x value is the position in the series, so the points are evenly spaced even if a
        // month is absent between two snapshots.
        series->append(double(i), y);
        low = std::min(low, y);
        high = std::max(high, y);
    }
    // A flat series has no height, which would make the padding 0 and leave the axis without a
    // range. With all values at 5000 the range becomes 4999 to 5001 and the line runs through the
    // middle.
    if (low == high) {
        low -= 1;
        high += 1;
    }
    m_trendRange = {low, high};
    QPen pen(colour);
    pen.setWidthF(2.5);
    series->setPen(pen);
    series->setBrush(colour);
    series->setPointsVisible(true);
    series->setMarkerSize(kDot);
    auto* chart = new QChart;
    chart->addSeries(series);
    // The plot area clips what is drawn: pad the axes by a dot's radius so the
    // dots at the ends and at the extremes show whole.
    const double plotHeight = kTrendHeight - 2 * kChartMargin;
    const double room = kDot / 2.0 + 4; // the dot's radius, its outline and some air
    // Turns the room from pixels into money. With a plot of 142 pixels and a room of 8, the values
    // get 142 - 16 = 126 pixels; for a span of 126 the pad is 126 * 8 / 126 = 8, so the axis
    // covers 142 units and one unit is one pixel.
    const double yPad = (high - low) * room / (plotHeight - 2 * room);
    const double last = double(m_series.size() - 1);
    // Two percent of the length on each side: with 13 snapshots last is 12 and the axis runs from
    // -0.24 to 12.24.
    const double xPad = last * 0.02;
    auto* x = new QValueAxis;
    x->setRange(-xPad, last + xPad);
    auto* y = new QValueAxis;
    y->setRange(low - yPad, high + yPad);
    // The axes serve only to fix the range, so everything they would draw is turned off.
    for (QValueAxis* axis : {x, y}) {
        axis->setGridLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
        axis->setTitleVisible(false);
    }
    // Series and axes must both belong to the chart before attachAxis() can link them. Without the
    // link the padded ranges would not apply to the line. The chart takes ownership of all three.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    x->setVisible(false);
    y->setVisible(false);
    m_trendChart = chartView(chart, kTrendHeight, QStringLiteral("seyir-grafigi"), frame);
    // Must follow chartView(), which sets the margins to zero. The same constant went into
    // plotHeight above, so the padding is right only if these margins are in place.
    chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    layout->addWidget(m_trendChart);
    QLabel* foot = colouredLabel(
        QString::number(m_series.size())
            + QStringLiteral(" aylık kayıt. Anlık görüntü ayda bir alınır; geçmiş geriye dönük "
                             "hesaplanamaz, o yüzden seri ancak bundan sonra uzar."),
        12, s.onSurfaceVariant, frame);
    foot->setObjectName(QStringLiteral("seyir-notu"));
    layout->addWidget(foot);
    return frame;
}

// Draws the ring and, below it, a legend with a row for each slice. Both loops go through the same
// vector in the same order, which is what matches a row to its colour. The caller has already made
// sure that there are slices.
void InvestmentAnalysisScreen::addAllocation(QVBoxLayout* column, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const std::vector<AllocationSlice> slices = investmentAllocation(m_investments);
    auto* heading = new SectionHeader(QStringLiteral("Varlık dağılımı"), parent);
    heading->setContentsMargins(4, 8, 4, 0);
    column->addWidget(heading);

    auto* series = new QPieSeries;
    series->setHoleSize(0.5);
    series->setPieSize(0.95);
    QFont labelFont = TextScale::font(12, QFont::Bold);
    for (size_t i = 0; i < slices.size(); ++i) {
        const AllocationSlice& slice = slices[i];
        const QColor colour = kPalette[i % 8];
        // The ring is sized by value and labelled by share without decimals: a share of 0.25 reads
        // %25 here, while the legend gives the same share with one decimal.
        auto* section = series->append(QLatin1Char('%') + fixedDecimals(slice.share * 100, 0), slice.value);
        section->setBrush(colour);
        // A border in the surface colour looks like a gap between neighbouring slices.
        section->setPen(QPen(s.surface, 2));
        // A narrow slice has no room for text inside it, so its label is hidden; the legend still
        // lists its share and amount.
        section->setLabelVisible(slice.share >= kLabelShare);
        section->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        section->setLabelColor(Qt::white);
        section->setLabelFont(labelFont);
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    m_allocationChart = chartView(chart, kRingHeight, QStringLiteral("dagilim-grafigi"), parent);
    column->addWidget(m_allocationChart);

    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("dagilim-aciklamasi"));
    auto* rows = new QVBoxLayout(legend);
    rows->setContentsMargins(4, 0, 4, 0);
    rows->setSpacing(4);
    for (size_t i = 0; i < slices.size(); ++i) {
        const AllocationSlice& slice = slices[i];
        auto* row = new QWidget(legend);
        // Named after the kind and not the position, so a row keeps its name when the order of the
        // slices changes.
        row->setObjectName(QStringLiteral("dagilim-") + investmentKindName(slice.kind));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        auto* square = new QFrame(row);
        square->setFixedSize(12, 12);
        square->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(rgb(kPalette[i % 8])));
        layout->addWidget(square, 0, Qt::AlignVCenter);
        layout->addWidget(plainLabel(investmentKindLabel(slice.kind) + QStringLiteral("  (")
                                         + QString::number(slice.count) + QLatin1Char(')'),
                                     14, row),
                          1);
        QLabel* share = colouredLabel(QLatin1Char('%') + oneDecimal(slice.share * 100), 13, s.onSurfaceVariant, row);
        share->setWordWrap(false);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Reserves the width of the widest share, so the percentages line up in a column whatever
        // their number of digits.
        share->setMinimumWidth(share->fontMetrics().horizontalAdvance(QStringLiteral("%100.0")));
        layout->addWidget(share);
        QLabel* value = plainLabel(formatMoneyDisplay(slice.value), 14, row, QFont::Bold);
        value->setWordWrap(false);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(value);
        rows->addWidget(row);
    }
    column->addWidget(legend);
}

// Adds the summary box and a row for each asset with a known return. When there is none, the
// heading is left out too.
void InvestmentAnalysisScreen::addReturns(QVBoxLayout* column, QWidget* parent)
{
    const std::vector<InvestmentReturn> returns = investmentReturns(m_investments);
    if (returns.empty())
        return;
    const ColorScheme& s = AppTheme::current().scheme;
    // The total is computed from the full list of investments, not from the vector above, which
    // supplies the count and the rows.
    const PortfolioReturn total = portfolioReturn(m_investments);
    // A gain of exactly 0 counts as up, and the rows below follow the same rule.
    const bool up = total.gain() >= 0;
    const QColor colour = up ? kGainGreen : s.error;
    auto* heading = new SectionHeader(QStringLiteral("Getiri"), parent);
    heading->setContentsMargins(4, 8, 4, 0);
    column->addWidget(heading);

    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("getiri-ozeti"));
    box->setStyleSheet(QStringLiteral("QFrame#getiri-ozeti { background: %1; border-left: 4px solid %2; "
                                      "border-radius: 6px; }")
                           .arg(rgb(s.surfaceContainerLow), rgb(colour)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(QStringLiteral("Alış ") + formatMoneyDisplay(total.totalCost)
                                     + QStringLiteral(" → bugün ") + formatMoneyDisplay(total.totalValue),
                                 14, box));
    QString gain = (up ? QStringLiteral("+") : QString()) + formatMoneyDisplay(total.gain());
    if (total.percent)
        gain += QStringLiteral("  (%") + oneDecimal(*total.percent) + QLatin1Char(')');
    QLabel* gainLine = colouredLabel(gain, 17, colour, box, QFont::Bold);
    gainLine->setObjectName(QStringLiteral("getiri-toplam"));
    layout->addWidget(gainLine);
    // States how many assets the total rests on, so that it is not taken for the return of the
    // whole portfolio.
    QLabel* count = colouredLabel(QStringLiteral("Yalnız alış tutarı girilmiş ") + QString::number(returns.size())
                                      + QStringLiteral(" varlık sayıldı."),
                                  12, s.onSurfaceVariant, box);
    count->setObjectName(QStringLiteral("getiri-sayisi"));
    layout->addWidget(count);
    column->addWidget(box);

    std::vector<InvestmentRowData> rows;
    rows.reserve(returns.size());
    // Each row takes its colour from its own gain, so a losing asset shows in the error colour
    // even under a green total.
    for (const InvestmentReturn& r : returns) {
        const bool gained = r.gain() >= 0;
        const QColor c = gained ? kGainGreen : s.error;
        InvestmentRowData row;
        row.key = QStringLiteral("kayit-") + r.investment.id;
        row.title = r.investment.title;
        row.lines.push_back({investmentKindLabel(r.investment.kind), QColor()});
        row.values.push_back({(gained ? QStringLiteral("+") : QString()) + formatMoneyDisplay(r.gain()), c, true});
        // A return without a percentage simply has one value fewer in its row.
        if (const std::optional<double> p = r.percent())
            row.values.push_back({QLatin1Char('%') + oneDecimal(*p), c});
        rows.push_back(std::move(row));
    }
    // The parent owns the model, so the model goes when the body is deleted and is made again on
    // the next rebuild.
    auto* model = new InvestmentRowModel(parent);
    model->setRows(std::move(rows));
    m_returns = new FittedRowsView(model, QStringLiteral("getiri-listesi"), parent);
    column->addWidget(m_returns);
}

// Lists the assets whose valuation is too old, measured against the current time at each rebuild
// and not at the time of loading. Like addReturns(), it adds nothing for an empty list and leaves
// m_stale at nullptr.
void InvestmentAnalysisScreen::addStale(QVBoxLayout* column, QWidget* parent)
{
    const std::vector<Investment> stale = staleValuations(m_investments, TrClock::now());
    if (stale.empty())
        return;
    const ColorScheme& s = AppTheme::current().scheme;
    auto* heading = new SectionHeader(QStringLiteral("Fiyatı eskimiş"), parent);
    heading->setContentsMargins(4, 8, 4, 0);
    column->addWidget(heading);
    QLabel* text = colouredLabel(QStringLiteral("Bu varlıkların değeri piyasadan çekilebilir ama bir haftadan eski. "
                                                "Yatırımlarım ekranındaki yenile düğmesiyle güncelleyin."),
                                 13, s.onSurfaceVariant, parent);
    text->setContentsMargins(4, 0, 4, 0);
    column->addWidget(text);
    std::vector<InvestmentRowData> rows;
    rows.reserve(stale.size());
    for (const Investment& i : stale) {
        InvestmentRowData row;
        row.key = QStringLiteral("kayit-") + i.id;
        row.leadingGlyph = QStringLiteral("schedule");
        row.leadingColor = kStaleOrange;
        row.title = i.title;
        // An asset without a valuation date can be in the list too and shows "hiç" in place of the
        // date.
        row.values.push_back({i.valuedAt ? formatDateShort(*i.valuedAt) : QStringLiteral("hiç"), s.onSurfaceVariant});
        rows.push_back(std::move(row));
    }
    auto* model = new InvestmentRowModel(parent);
    model->setRows(std::move(rows));
    m_stale = new FittedRowsView(model, QStringLiteral("eskimis-listesi"), parent);
    column->addWidget(m_stale);
}

} // namespace rudo
