/*
 * Reads the stored investments, cards, loans and vehicles into members, works out the net worth
 * from them, and builds a card and a list of tiles from those members. The first show triggers the
 * read, and a saved form, a confirmed delete or a finished price refresh repeats it; a theme
 * change only rebuilds from what is in memory. The tile order equals the order of m_investments,
 * so the row numbers sent by the list's delegate index that vector directly. The longer actions
 * are coroutines started detached, and those that touch the screen after a wait check through a
 * QPointer that it still exists.
 */
#include "finance/ui/investment_list_screen.h"

#include "core/background_tasks.h"
#include "core/calc_number.h"
#include "core/mask_home_dir.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "finance/credit_card_repository.h"
#include "finance/finance_boxes.h"
#include "finance/investment_repository.h"
#include "finance/loan_repository.h"
#include "finance/ui/investment_analysis_screen.h"
#include "finance/ui/investment_form_screen.h"
#include "finance/ui/investment_rows.h"
#include "office/vehicle.h"
#include "personal/record_box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

constexpr int kInvestmentMaxWidth = 760;
// Margin and height are used both for placing the add button and for the column's bottom margin,
// so changing them here keeps the two in step.
constexpr int kFabMargin = 16;
constexpr int kFabHeight = 56;
const QString kRefreshGlyph = QStringLiteral("refresh");
const QString kNoInvestmentsText = QStringLiteral("Henüz varlık eklenmedi.\n\nTaşınmazlarınızı, mevduatınızı ve diğer "
                                                  "varlıklarınızı ekledikçe yukarıdaki tablo borçlarınızla birlikte "
                                                  "net değerinizi gösterir.");

// A small turning arc, shown over the refresh action while prices are fetched.
class BusyCircle : public QWidget {
public:
    explicit BusyCircle(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("fiyat-yenileniyor"));
        // The circle lies over the refresh button as its child, so without this it would take the
        // mouse events meant for the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(30);
        // 12 degrees every 30 ms makes 30 steps, about 0.9 seconds, for a full turn. The modulo
        // keeps the angle within 0 to 359.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
        hide();
    }
    // The timer runs only while the circle is visible, so an idle screen is not repainted for
    // nothing.
    void setRunning(bool running)
    {
        setVisible(running);
        if (running)
            m_timer.start();
        else
            m_timer.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The app bar's text colour, as the theme's style sheet sets it.
        const AppTheme& theme = AppTheme::current();
        QPen pen(theme.isDark() ? theme.scheme.onSurface : QColor(Qt::white), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const double d = 20;
        const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
        // QPainter counts in sixteenths of a degree and counter-clockwise, so the negative start
        // angle turns the arc clockwise. The span of 270 degrees leaves a quarter open, which
        // makes the turning visible.
        p.drawArc(circle, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

QString moneyText(double lira) { return formatMoneyDisplay(lira); }

QString lineAmount(double lira)
{
    // Rounds to whole cents before formatting, since a double rarely holds them exactly: 1234.56
    // times 100 becomes 123456 even if the product comes out a hair below. Halves round away from
    // zero.
    return formatMoneyFromCents(static_cast<qint64>(std::llround(lira * 100.0))) + QStringLiteral(" TL");
}

// A bold title with its total on the right, wrapping under each other when
// space is short, then one indented smaller line per entry.
QWidget* section(const QString& title, const QColor& colour, double total, const std::vector<NetWorthLine>& lines,
                 const QString& key, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(key);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout;
    QLabel* name = plainLabel(title, 15, box, QFont::Bold);
    setTextColor(name, colour);
    QLabel* sum = plainLabel(moneyText(total), 15, box, QFont::Bold);
    setTextColor(sum, colour);
    sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The title takes the spare width and the sum keeps its own, which pushes the sum to the right
    // edge. The entry rows below use the same split.
    head->addWidget(name, 1);
    head->addWidget(sum, 0);
    layout->addLayout(head);
    for (const NetWorthLine& line : lines) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 0, 0, 0);
        QLabel* label = plainLabel(line.label, 13, box);
        QLabel* amount = plainLabel(lineAmount(line.amount), 13, box);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label, 1);
        row->addWidget(amount, 0);
        layout->addLayout(row);
    }
    return box;
}

// Turns one record into the texts and colours the row delegate paints. Optional facts that are
// absent add no line or part, so the tile's height depends on the record.
InvestmentRowData tileOf(const Investment& i, const QDateTime& now)
{
    const ColorScheme& s = AppTheme::current().scheme;
    InvestmentRowData row;
    row.key = QStringLiteral("kayit-") + i.id;
    row.title = i.title;
    if (!i.includeInNetWorth) {
        row.titleGlyph = QStringLiteral("visibility_off");
        row.titleGlyphTooltip = QStringLiteral("Net değere dahil değil");
    }
    // Collects the optional facts first so the separator appears only between existing parts. A
    // record with just a location reads "kind · location", and one with none of them shows the
    // kind alone.
    QStringList parts;
    if (i.location && !i.location->isEmpty())
        parts << *i.location;
    // An income of zero is treated like a missing one and is not mentioned.
    if (i.monthlyIncome && *i.monthlyIncome > 0)
        parts << QStringLiteral("aylık ") + moneyText(*i.monthlyIncome) + QStringLiteral(" gelir");
    if (i.valuedAt)
        parts << formatDateShort(*i.valuedAt) + QStringLiteral(" değeri");
    QString first = investmentKindLabel(i.kind);
    if (!parts.isEmpty())
        first += QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));
    row.lines.push_back({first, QColor()});
    // Without a gain figure the tile has no gain line at all. A gain of exactly zero counts as up
    // and gets the plus sign and the green colour.
    if (const std::optional<double> gain = i.gain()) {
        const bool up = *gain >= 0;
        // The sign is written by hand and both figures go in as absolute values, so a loss shows
        // one minus at the front and none inside the brackets. U+2212 is the true minus sign, not
        // the hyphen.
        QString text = (up ? QStringLiteral("+") : QStringLiteral("\u2212")) + moneyText(std::abs(*gain));
        if (const std::optional<double> pct = i.gainPercent())
            text += QStringLiteral(" (%") + fixedDecimals(std::abs(*pct), 1) + QLatin1Char(')');
        row.lines.push_back({text, up ? kGainGreen : kLossOrange});
    }
    if (i.valuationIsStale(now))
        row.lines.push_back({QStringLiteral("Değer bir yıldan eski — güncellemek ister misiniz?"), s.error});
    // The colour is left invalid on purpose: the delegate then paints the value in the theme's
    // normal text colour. The last field makes it bold.
    row.values.push_back({moneyText(i.value()), QColor(), true});
    row.deletable = true;
    return row;
}

} // namespace

// The failures are taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the dialog is awaited. The context is used only before that wait.
QCoro::Task<> showPriceFailures(QWidget* context, QStringList failures)
{
    // The dialog can be destroyed while it is awaited, for example together with its parent, so it
    // is held by a QPointer and tested before deleteLater.
    QPointer<QDialog> d = makeTitledDialog(context, QStringLiteral("Alınamayan fiyatlar"));
    d->setObjectName(QStringLiteral("alinamayan-fiyatlar"));
    d->setMinimumWidth(360);
    // The cast is unchecked: it relies on makeTitledDialog giving the dialog a QVBoxLayout. A
    // change of layout there must be followed here.
    auto* layout = static_cast<QVBoxLayout*>(d->layout());
    auto* text = new QPlainTextEdit(d);
    text->setObjectName(QStringLiteral("alinamayan-fiyat-metni"));
    text->setReadOnly(true);
    text->setPlainText(failures.join(QStringLiteral("\n\n")));
    TextScale::setFont(text, 14);
    text->setMinimumHeight(160);
    layout->addWidget(text, 1);
    QHBoxLayout* row = dialogButtonRow(d);
    auto* close = makeTextButton(QStringLiteral("Kapat"), d);
    row->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::accept);
    d->resize(480, 320);
    co_await showDialog(d);
    if (d)
        d->deleteLater();
}

// Builds the fixed widgets and wires the signals but reads no records. The card is missing until
// the first reload, and the empty text, heading and tiles stay hidden until rebuildTiles decides
// which of them to show.
InvestmentListScreen::InvestmentListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("investmentList"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Yatırımlarım"), this);
    m_analysis = appBarGlyphButton(QStringLiteral("pie_chart"), QStringLiteral("Analiz: dağılım ve getiri"),
                                   QStringLiteral("analiz"), m_appBar);
    m_refresh = appBarGlyphButton(kRefreshGlyph, QStringLiteral("Güncel fiyatları çek (döviz, altın, hisse)"),
                                  QStringLiteral("fiyat-yenile"), m_appBar);
    m_spinner = new BusyCircle(m_refresh);
    m_appBar->addAction(m_analysis);
    m_appBar->addAction(m_refresh);
    root->addWidget(m_appBar);

    ColumnStyle style;
    // The bottom margin is 56 + 2 * 16 = 88 pixels, the button's height with a margin above and
    // below it, so the last tile can be scrolled clear of the floating button.
    style.margins = QMargins(12, 12, 12, kFabHeight + 2 * kFabMargin);
    style.spacing = 10;
    style.stretch = 1;
    m_column = scrollColumn(this, kInvestmentMaxWidth, style);
    QWidget* host = m_column->parentWidget();
    m_empty = textLabel(kNoInvestmentsText, 14, host, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("varlik-yok"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(16, 24, 16, 0);
    m_empty->hide();
    m_column->addWidget(m_empty);
    m_heading = plainLabel(QString(), 15, host, QFont::Bold);
    m_heading->setObjectName(QStringLiteral("varliklar-basligi"));
    m_heading->setContentsMargins(4, 8, 4, 0);
    m_heading->hide();
    m_column->addWidget(m_heading);
    auto* model = new InvestmentRowModel(this);
    m_tiles = new FittedRowsView(model, QStringLiteral("varliklar"), host);
    m_tiles->hide();
    m_column->addWidget(m_tiles);
    // The stretch takes the leftover height, which keeps a short list at the top instead of
    // spreading it out.
    m_column->addStretch(1);

    // The button is a child of the screen and not of the column, so it stays in place while the
    // tiles scroll. No layout manages it; placeAddButton sets its size and position.
    m_add = new QPushButton(QStringLiteral("Varlık Ekle"), this);
    m_add->setObjectName(QStringLiteral("varlik-ekle"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setIconSize(QSize(22, 22));
    TextScale::setFont(m_add, 15, QFont::DemiBold);
    auto* shadow = new QGraphicsDropShadowEffect(m_add);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_add->setGraphicsEffect(shadow);
    styleAddButton();

    connect(m_analysis, &QToolButton::clicked, this,
            [this] { startDetached(openAnalysis(), QStringLiteral("InvestmentListScreen.analysis")); });
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { startDetached(refreshPrices(), QStringLiteral("InvestmentListScreen.refresh")); });
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(openForm(std::nullopt), QStringLiteral("InvestmentListScreen.add")); });
    // The row comes from the view, so it is checked against the records before use. openForm
    // receives a copy of the record, which a later reload cannot change.
    connect(m_tiles->rowDelegate(), &InvestmentRowDelegate::tapped, this, [this](int row) {
        if (row >= 0 && row < int(m_investments.size()))
            startDetached(openForm(m_investments[size_t(row)]), QStringLiteral("InvestmentListScreen.edit"));
    });
    connect(m_tiles->rowDelegate(), &InvestmentRowDelegate::deleteRequested, this,
            [this](int row) { startDetached(deleteInvestment(row), QStringLiteral("InvestmentListScreen.delete")); });
}

// The first show loads the records; later shows do not read again, because reload has set
// m_loaded.
void InvestmentListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded)
        reload();
    // The notice host is looked up here and not in the constructor, where the screen may not yet
    // sit in its window. Each show tries again until one is found, and the filter is then
    // installed just once.
    if (!m_snackBars) {
        // The add button moves up while a notice covers its place.
        m_snackBars = SnackBarHost::of(this);
        if (m_snackBars)
            m_snackBars->installEventFilter(this);
    }
    placeAddButton();
}

bool InvestmentListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_snackBars.data()) {
        const QEvent::Type type = event->type();
        // Each of these events can change which part of the screen the notice covers, so the
        // button is placed anew. The event itself goes on to the base class and is not swallowed.
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
            placeAddButton();
    }
    return QWidget::eventFilter(watched, event);
}

void InvestmentListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void InvestmentListScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Before the first load there is no card or tile to recolour. The queued flag folds several
    // palette changes arriving together into one rebuild.
    if (event->type() != QEvent::PaletteChange || !m_loaded || m_restyleQueued)
        return;
    m_restyleQueued = true;
    // Waits until control is back in the event loop, so widgets are not replaced in the middle of
    // the change event. With this as context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_restyleQueued = false;
        styleAddButton();
        rebuildCard();
        rebuildTiles();
    });
}

// Puts the button in the lower right corner, or above a visible notice that would cover it. It
// runs on show, on resize and whenever the notice host moves, so it must work from the current
// sizes alone.
void InvestmentListScreen::placeAddButton()
{
    m_add->adjustSize();
    const int width = std::max(m_add->sizeHint().width() + 24, 140);
    m_add->setFixedSize(width, kFabHeight);
    const int left = this->width() - kFabMargin - width;
    int bottom = height() - kFabMargin;
    if (m_snackBars && m_snackBars->isVisible()) {
        // The host has its own coordinate system, so its corner is taken through global
        // coordinates into this screen's before the two are compared.
        const QRect notice(mapFromGlobal(m_snackBars->mapToGlobal(QPoint(0, 0))), m_snackBars->size());
        // Only a notice that reaches the button's columns and starts above its lower edge moves
        // it. In a screen 600 high the lower edge is at 584; a notice starting at 540 lifts it to
        // 532, so the button's top goes from 528 to 476.
        if (notice.right() >= left && notice.top() < bottom)
            bottom = std::min(bottom, notice.top() - 8);
    }
    m_add->move(left, bottom - kFabHeight);
    // The button overlaps the scrolling column, so it has to stay above its siblings to be seen
    // and clicked.
    m_add->raise();
}

void InvestmentListScreen::styleAddButton()
{
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& s = theme.scheme;
    const QColor bg = theme.isDark() ? s.primaryContainer : s.primary;
    const QColor fg = theme.isDark() ? s.onPrimaryContainer : QColor(Qt::white);
    m_add->setStyleSheet(QStringLiteral("QPushButton#varlik-ekle { background: %1; color: %2; border: none; "
                                        "border-radius: 16px; padding: 0 20px; }"
                                        "QPushButton#varlik-ekle:hover { background: %3; }")
                             .arg(rgb(bg), rgb(fg), rgb(bg.lighter(112))));
    // The style sheet's colour applies to the text and not to the icon, so the icon is made in the
    // same foreground colour here and must be renewed with each restyle.
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), fg, 22));
}

// Sets the members before it rebuilds, since rebuildCard reads m_netWorth and rebuildTiles reads
// m_investments. Calling it again is harmless; it replaces the old contents.
void InvestmentListScreen::reload()
{
    // Set before the reads, so a box that fails does not make every later show try again.
    m_loaded = true;
    // Cleared first so that a failed read leaves an empty list and not the records of the previous
    // load.
    m_investments.clear();
    std::vector<CreditCard> cards;
    std::vector<Loan> loans;
    std::vector<Vehicle> vehicles;
    // A box that cannot be read gives nothing; the rest still shows.
    try {
        // Each box has its own try block; with a shared one, a failure here would also skip the
        // cards, loans and vehicles.
        m_investments = InvestmentRepository().all();
    } catch (...) {
    }
    try {
        cards = CreditCardRepository().all();
    } catch (...) {
    }
    try {
        loans = LoanRepository().all();
    } catch (...) {
    }
    try {
        vehicles = VehicleRepository().all();
    } catch (...) {
    }
    m_netWorth = computeNetWorth(cards, m_investments, loans, vehicles);
    rebuildCard();
    rebuildTiles();
}

// Builds a complete new card from m_netWorth and then puts it in the old one's place, which spares
// updating single labels whose number varies with the data. It reads no investments, so it also
// serves a mere theme change.
void InvestmentListScreen::rebuildCard()
{
    const ColorScheme& s = AppTheme::current().scheme;
    QWidget* host = m_column->parentWidget();
    auto* card = new QFrame(host);
    card->setObjectName(QStringLiteral("net-deger-karti"));
    card->setStyleSheet(QStringLiteral("QFrame#net-deger-karti { background: %1; border-radius: 14px; }")
                            .arg(rgb(s.surfaceContainerLow)));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(plainLabel(QStringLiteral("Net Değer"), 15, card, QFont::DemiBold));
    const double net = m_netWorth.totalAssets - m_netWorth.totalDebts;
    QLabel* value = plainLabel(moneyText(net), 26, card, QFont::Bold);
    value->setObjectName(QStringLiteral("net-deger"));
    // A net worth of exactly zero takes the normal colour; only a negative one is shown as an
    // error.
    setTextColor(value, net >= 0 ? s.primary : s.error);
    layout->addWidget(value);
    auto muted = [&](const QString& text, const QString& key) {
        QLabel* label = plainLabel(text, 12, card);
        label->setObjectName(key);
        setTextColor(label, s.onSurfaceVariant);
        layout->addWidget(label);
    };
    // Records of a locked box read as none: the table says which it lacks
    // (this screen's own records say so in place of the list).
    QStringList sources = netWorthBoxes();
    sources.removeOne(kInvestmentsBox);
    // The note about locked boxes goes before the hint for an empty table, because a locked box
    // also looks empty and the hint would then mislead.
    if (const QString missing = lockedSourcesText(sources); !missing.isEmpty())
        muted(missing, QStringLiteral("net-deger-eksik"));
    else if (m_netWorth.isEmpty())
        muted(QStringLiteral("Varlık ekledikçe ve kredi/kart kayıtlarınız biriktikçe bu tablo dolar."),
              QStringLiteral("net-deger-ipucu"));
    layout->addWidget(section(QStringLiteral("Varlıklar"), kGainGreen, m_netWorth.totalAssets, m_netWorth.assets,
                              QStringLiteral("varliklar-bolumu"), card));
    // The assets section appears even without entries, but the debts section only when it has at
    // least one.
    if (!m_netWorth.debts.empty())
        layout->addWidget(section(QStringLiteral("Borçlar"), kLossOrange, m_netWorth.totalDebts, m_netWorth.debts,
                                  QStringLiteral("borclar-bolumu"), card));
    // The ratio is printed as it stands after the percent sign, so it is already in percent: 25.0
    // gives "%25" plus the suffix. Without debts the sentence is left out.
    if (const std::optional<double> ratio = m_netWorth.debtRatio(); ratio && m_netWorth.totalDebts > 0)
        muted(QStringLiteral("Borçlarınız varlıklarınızın ")
                  + withNumberSuffix(QLatin1Char('%') + fixedDecimals(*ratio, 0), NumberSuffix::possessive)
                  + QStringLiteral(" kadar."),
              QStringLiteral("borc-orani"));
    muted(QStringLiteral("Borç tarafında kredilerin kalan anaparası, dahil edilen kart ekstreleri ve ödenmemiş "
                         "çek/senetler sayılır. Kira, vergi ve sigorta gibi düzenli giderler net değere değil aylık "
                         "ödeme özetine girer."),
          QStringLiteral("net-deger-notu"));
    if (m_card) {
        // replaceWidget hands back the old layout item, which now belongs to the caller, hence the
        // delete. It does not delete the old card itself; that is hidden at once, so it does not
        // linger over the new one, and removed later by the event loop.
        delete m_column->replaceWidget(m_card, card);
        m_card->hide();
        m_card->deleteLater();
    } else {
        // The first card goes to index 0, above the empty text, heading and tiles that the
        // constructor has already added.
        m_column->insertWidget(0, card);
    }
    m_card = card;
}

void InvestmentListScreen::rebuildTiles()
{
    // One moment is taken for the whole list, so all rows are judged old or not against the same
    // time.
    const QDateTime now = TrClock::now();
    std::vector<InvestmentRowData> rows;
    rows.reserve(m_investments.size());
    for (const Investment& i : m_investments)
        rows.push_back(tileOf(i, now));
    // The rows must keep the order of m_investments, because taps and deletes come back as plain
    // row numbers.
    m_tiles->rowModel()->setRows(std::move(rows));
    const bool none = m_investments.empty();
    // A locked box also gives an empty list. The text then says so instead of inviting the user to
    // add a first asset, and the add button disappears.
    const QString locked = lockedSectionText({kInvestmentsBox});
    m_empty->setText(locked.isEmpty() ? kNoInvestmentsText : locked);
    m_add->setVisible(locked.isEmpty());
    m_empty->setVisible(none);
    m_heading->setVisible(!none);
    m_heading->setText(QStringLiteral("Varlıklar (") + QString::number(m_investments.size()) + QLatin1Char(')'));
    m_tiles->setVisible(!none);
}

void InvestmentListScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_refresh->setEnabled(!busy);
    // The glyph is the button's text, so it is emptied while the circle turns in its place and
    // restored afterwards.
    m_refresh->setText(busy ? QString() : MaterialIcons::resolve(kRefreshGlyph));
    // The circle is in no layout, so it takes the button's present size each time before it is
    // shown or hidden.
    m_spinner->setGeometry(m_refresh->rect());
    static_cast<BusyCircle*>(m_spinner)->setRunning(busy);
}

QCoro::Task<> InvestmentListScreen::refreshPrices()
{
    // Disabling the button stops clicks only; this check also covers direct calls, so two walks
    // never run at once from this screen.
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<InvestmentListScreen> self(this);
    // The walk gets its own copy, since a delete or a saved form can reload m_investments while
    // the prices are being fetched.
    std::vector<Investment> walk = m_investments;
    QCoro::Task<PriceRefreshResult> task = refreshInvestmentPrices(std::move(walk));
    const PriceRefreshResult result = co_await std::move(task);
    if (!self)
        co_return;
    self->setBusy(false);
    // The new values are read back from storage rather than taken from the result, which serves
    // only for the message.
    self->reload();
    SnackBarHost* host = SnackBarHost::of(self);
    if (!host)
        co_return;
    const QString text = priceRefreshMessage(result);
    if (result.failures.isEmpty()) {
        host->showMessage(text);
        co_return;
    }
    const QStringList failures = result.failures;
    QPointer<QWidget> context(self.data());
    QPointer<SnackBarHost> hostPtr(host);
    // The notice stays until dismissed and can outlive both this coroutine and the screen. The
    // action therefore owns a copy of the failures and opens the dialog on the screen if it still
    // exists, otherwise on the notice host, and does nothing if both are gone.
    SnackBarHost::Action details{QStringLiteral("Ayrıntı"), [context, hostPtr, failures] {
                                     QWidget* at = context ? context.data() : static_cast<QWidget*>(hostPtr.data());
                                     if (at)
                                         startDetached(showPriceFailures(at, failures),
                                                       QStringLiteral("InvestmentListScreen.failures"));
                                 }};
    host->showMessage(text, SnackBarHost::kUntilDismissed, details);
}

QCoro::Task<> InvestmentListScreen::openAnalysis()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* screen = new InvestmentAnalysisScreen;
    co_await shell->push(screen);
}

QCoro::Task<> InvestmentListScreen::openForm(std::optional<Investment> investment)
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QPointer<InvestmentListScreen> self(this);
    auto* form = new InvestmentFormScreen(std::move(investment));
    // The wait lasts until the shell delivers the form's result. A result that does not read as
    // true, such as an empty one after leaving without saving, causes no reload.
    const QVariant result = co_await shell->push(form);
    if (self && result.toBool())
        self->reload();
}

QCoro::Task<> InvestmentListScreen::deleteInvestment(int row)
{
    if (row < 0 || row >= int(m_investments.size()))
        co_return;
    // The record is copied before the question is asked. A reload during the wait could shift the
    // rows, so the delete afterwards goes by the id and not by the row number.
    const Investment target = m_investments[size_t(row)];
    QPointer<InvestmentListScreen> self(this);
    const QString title = target.title;
    QCoro::Task<bool> ask = showDeleteConfirm(this, title);
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed)
        co_return;
    try {
        InvestmentRepository().remove(target.id);
    } catch (...) {
        // On failure the message is shown with the home directory masked, and the list stays as it
        // is because nothing is reloaded.
        showSaveError(self, maskHomeDir(exceptionText(std::current_exception())));
        co_return;
    }
    self->reload();
}

} // namespace rudo
