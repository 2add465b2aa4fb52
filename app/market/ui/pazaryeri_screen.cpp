/*
 * Lets the user search and page through marketplace products and open one. Typing, the category
 * chips and the "more" button all end in load(), a coroutine that asks the registry for a page,
 * drops the answer if a newer request has started, fills the model and calls render(), which sets
 * what is visible. The rows are painted by a delegate in a list that grows to its full height
 * inside a scrolling page, so one measuring function serves both the painting and the list's
 * height. What has to last between calls, such as the request counter and the last page, sits in
 * State.
 */
#include "market/ui/pazaryeri_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/background_tasks.h"
#include "market/market_registry.h"
#include "market/ui/market_list.h"
#include "market/ui/market_sample_views.h"
#include "market/ui/market_ui_parts.h"
#include "market/ui/pazaryeri_urun_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {

namespace {

// The id of the "Tümü" chip; the categories' chips carry the category's value.
constexpr int kAllCategories = 99;

// A category with the value 2 gets id 2, and no category gets 99. This holds only while no
// category has the value 99 itself.
int chipId(std::optional<MarketCategory> category) { return category ? int(*category) : kAllCategories; }

// The listed products.
class ProductListModel : public MarketItemModel<MarketProduct> {
public:
    using MarketItemModel::MarketItemModel;

    // Adds a further page behind the rows already listed, without a model reset. Duplicates are
    // not looked for here; load() has removed them before.
    void append(std::vector<MarketProduct> more)
    {
        // Without rows the range below would end before it starts, which beginInsertRows() does
        // not accept.
        if (more.empty())
            return;
        // Both ends are inclusive: with 20 rows listed and 5 more coming, the range is 20 to 24.
        beginInsertRows({}, rowCount(), rowCount() + int(more.size()) - 1);
        for (MarketProduct& p : more)
            m_items.push_back(std::move(p));
        endInsertRows();
    }

    // Serves the delegate's texts through the roles, so painting and measuring never touch
    // MarketProduct directly. Subtitle and accessible description share one text.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const MarketProduct* p = at(index.row());
        if (!p)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return p->name;
        case Qt::AccessibleDescriptionRole:
        case PazaryeriScreen::SubtitleRole:
            return marketProductSubtitle(*p);
        case PazaryeriScreen::PriceRole:
            return marketProductPriceText(*p);
        case PazaryeriScreen::SampleRole:
            return p->isSample;
        case PazaryeriScreen::KeyRole:
            return QStringLiteral("market-product-") + p->barcode;
        default:
            return {};
        }
    }
};

// A product tile, drawn as a card: the bold name, the brand, pack and
// category, then the starting price in the primary colour and the sample tag,
// and a chevron at the right. Texts wrap to the card's width.
class ProductTileDelegate : public QStyledItemDelegate {
public:
    // The view is also the parent and so owns the delegate, which setItemDelegate() would not
    // arrange.
    explicit ProductTileDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Paints from the same Layout that height() measures with. A change to the paddings, gaps or
    // fonts has to reach both, or texts are cut off or leave holes.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const Layout l = layout(index, option.rect.width());
        // The view uses one painter for its rows, so pen, font and render hint are put back at the
        // end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        paintMarketCard(p, option.rect, kGapY, option.state);

        const int left = option.rect.left() + kPadX;
        int y = option.rect.top() + kGapY + kPadY;
        p->setPen(s.onSurface);
        p->setFont(nameFont());
        p->drawText(QRect(left, y, l.textWidth, l.nameHeight), Qt::TextWordWrap, l.name);
        y += l.nameHeight + kLineGap;
        p->setPen(s.onSurfaceVariant);
        p->setFont(subFont());
        p->drawText(QRect(left, y, l.textWidth, l.subHeight), Qt::TextWordWrap, l.subtitle);
        y += l.subHeight;
        // A product with neither price nor sample tag has no third line, and its gap is left out
        // too, as in height().
        if (l.lastHeight > 0) {
            y += kLineGap;
            int x = left;
            if (!l.price.isEmpty()) {
                p->setPen(s.primary);
                p->setFont(priceFont());
                const int w = QFontMetrics(priceFont()).horizontalAdvance(l.price);
                p->drawText(QRect(x, y, w + 2, l.lastHeight), Qt::AlignLeft | Qt::AlignVCenter, l.price);
                // The tag follows the price at a distance of 8 pixels: a price 60 wide puts it 68
                // right of the text edge. Without a price it starts at the edge.
                x += w + 8;
            }
            if (l.sample)
                drawTag(p, QPoint(x, y + (l.lastHeight - tagSize().height()) / 2));
        }
        const int chevron = scaled(24);
        // QRect::right() is the last pixel inside, hence the + 1. In a row 400 wide starting at 0,
        // with a 24 pixel icon, that is 399 - 16 - 24 + 1 = 360, leaving 16 pixels free at the
        // right.
        p->drawPixmap(option.rect.right() - kPadX - chevron + 1, option.rect.center().y() - chevron / 2,
                      MaterialIcons::pixmap(QStringLiteral("chevron_right"), chevron, s.onSurfaceVariant,
                                            m_view->devicePixelRatioF()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Uses the viewport's width, as FitListView::fit() does, so the rows laid out and the
        // height set for the list come from the same measurement.
        const int width = m_view->viewport()->width();
        return {width, height(index, width)};
    }

    int height(const QModelIndex& index, int width) const
    {
        const Layout l = layout(index, width);
        const int texts = l.nameHeight + kLineGap + l.subHeight + (l.lastHeight > 0 ? kLineGap + l.lastHeight : 0);
        // The chevron sets the least height for the content. Padding and card gap add 2 * 12 + 2 *
        // 4 = 32 pixels, half of which paint() skips before the first line.
        return std::max(texts, scaled(24)) + 2 * kPadY + 2 * kGapY;
    }

private:
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 12;
    static constexpr int kGapY = 4;
    static constexpr int kLineGap = 4;

    // The texts and measured sizes of one row at one width. It is worked out anew for each paint
    // and each measurement, so nothing needs invalidating when theme, scale or width change.
    struct Layout {
        QString name;
        QString subtitle;
        QString price;
        bool sample = false;
        int textWidth = 0;
        int nameHeight = 0;
        int subHeight = 0;
        int lastHeight = 0;
    };

    static QFont nameFont() { return TextScale::font(16, QFont::Bold); }
    static QFont subFont() { return TextScale::font(13); }
    static QFont priceFont() { return TextScale::font(14, QFont::Bold); }
    static QFont tagFont()
    {
        QFont f = TextScale::font(10, QFont::Black);
        // The advance measured in tagSize() includes this spacing, because it takes the same font.
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        return f;
    }
    static QString tagText() { return QStringLiteral("ÖRNEK"); }
    static QSize tagSize()
    {
        const QFontMetrics fm(tagFont());
        // Leaves 6 pixels on the left and right of the text and 1 above and below.
        return {fm.horizontalAdvance(tagText()) + 12, fm.height() + 2};
    }
    static void drawTag(QPainter* p, QPoint at)
    {
        const QRect r(at, tagSize());
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 4, 4);
        p->fillPath(path, calcTertiaryContainer());
        p->setPen(calcOnTertiaryContainer());
        p->setFont(tagFont());
        p->drawText(r, Qt::AlignCenter, tagText());
    }

    static Layout layout(const QModelIndex& index, int rowWidth)
    {
        Layout l;
        l.name = index.data(Qt::DisplayRole).toString();
        l.subtitle = index.data(PazaryeriScreen::SubtitleRole).toString();
        l.price = index.data(PazaryeriScreen::PriceRole).toString();
        l.sample = index.data(PazaryeriScreen::SampleRole).toBool();
        // Takes off both paddings, the chevron and 8 pixels between text and chevron: a row of 400
        // with a 24 pixel icon leaves 400 - 32 - 24 - 8 = 336. The floor of 40 keeps the width
        // positive in a very narrow view, or before the first layout.
        l.textWidth = std::max(40, rowWidth - 2 * kPadX - scaled(24) - 8);
        l.nameHeight = marketWrappedHeight(nameFont(), l.textWidth, l.name);
        l.subHeight = marketWrappedHeight(subFont(), l.textWidth, l.subtitle);
        if (!l.price.isEmpty())
            l.lastHeight = QFontMetrics(priceFont()).height();
        // Price and tag share the last line, so the taller one sets its height. It stays 0 when
        // both are missing, which paint() and height() take as no line.
        if (l.sample)
            l.lastHeight = std::max(l.lastHeight, tagSize().height());
        return l;
    }

    QListView* m_view;
};

// A list view as tall as its rows: the page around it scrolls, and its tiles
// are drawn by the delegate instead of being a widget each.
class FitListView : public QListView {
public:
    explicit FitListView(QWidget* parent = nullptr) : QListView(parent) {}

    // Keeps the delegate under its own type as well, since fit() calls height(), which the base
    // class lacks. It has to be set before the model has rows; with an empty model fit() never
    // reaches it.
    void setTileDelegate(ProductTileDelegate* delegate)
    {
        m_delegate = delegate;
        setItemDelegate(delegate);
    }

    // The tiles measured again (another text scale).
    void relayout()
    {
        scheduleDelayedItemsLayout();
        fit();
    }

    // Sums the row heights at the current width and fixes the list to that, so it never scrolls by
    // itself. Without a model or rows the height becomes 0. Every row is measured, so the cost
    // grows with the pages loaded.
    void fit()
    {
        int total = 0;
        const int width = viewport()->width();
        for (int row = 0; model() && row < model()->rowCount(); ++row)
            total += m_delegate->height(model()->index(row, 0), width);
        if (total != height())
            setFixedHeight(total);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        // Texts wrap by width, so only a new width calls for measuring. Ignoring height changes
        // also keeps the setFixedHeight() in fit() from leading back here in a loop.
        if (event->size().width() != event->oldSize().width()) {
            scheduleDelayedItemsLayout();
            fit();
        }
    }

private:
    ProductTileDelegate* m_delegate = nullptr;
};

} // namespace

// The widgets, the model and the timer belong to their Qt parents; the pointers here only refer to
// them.
struct PazaryeriScreen::State {
    MarketRegistry* registry = nullptr;
    std::optional<MarketCategory> category;
    // The page of the last accepted answer. A dropped answer leaves it alone, so no page is
    // skipped.
    int lastPage = 0;
    bool hasMore = false;
    // True from the start, so the first render() shows the progress bar and not the "nothing
    // found" text.
    bool loading = true;
    // Counts the loads started; its value also serves as the number by which load() recognises the
    // newest one.
    int requests = 0;
    // Set while a product page is open, to keep a second one from being pushed.
    bool opening = false;

    QTimer* timer = nullptr;
    QLineEdit* search = nullptr;
    QAction* magnifier = nullptr;
    QButtonGroup* chips = nullptr;
    QLabel* note = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* empty = nullptr;
    FitListView* list = nullptr;
    ProductListModel* model = nullptr;
    QPushButton* more = nullptr;
    QString appearance;
};

QString PazaryeriScreen::title() { return QStringLiteral("Eczacı Pazaryeri"); }

PazaryeriScreen::PazaryeriScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("pazaryeriScreen"));
    setWindowTitle(title());
    d->registry = &MarketRegistry::instance();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title(), this));
    QVBoxLayout* column = scrollColumn(this, 900, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 12, 1});
    QWidget* page = column->parentWidget();

    if (d->registry->onlySample())
        column->addWidget(new MarketSampleBanner(page));

    // The call also hands back the magnifier's action in d->magnifier, which is given its icon
    // further down and again in restyle().
    d->search = marketSearchField(QStringLiteral("Ürün adı, marka ya da barkod"), QStringLiteral("market-search"), page,
                                  d->magnifier);
    d->search->setInputMethodHints(Qt::ImhNoPredictiveText);
    column->addWidget(d->search);

    const MarketChipRow strip = marketChipRow(QStringLiteral("market-chips"), page);
    d->chips = new QButtonGroup(this);
    const auto addChip = [&](const QString& label, const QString& key, int id) {
        QPushButton* b = marketChip(label, strip.row);
        b->setObjectName(QStringLiteral("market-cat-") + key);
        b->setChecked(id == kAllCategories);
        // The id is what idClicked reports and what chipId() looks up. The group is exclusive by
        // default, so checking one chip unchecks the previous one.
        d->chips->addButton(b, id);
        strip.chips->addWidget(b);
    };
    addChip(QStringLiteral("Tümü"), QStringLiteral("all"), kAllCategories);
    for (const MarketCategory c : allMarketCategories())
        addChip(marketCategoryLabel(c), marketCategoryName(c), int(c));
    strip.chips->addStretch(1);
    strip.strip->setWidget(strip.row);
    column->addWidget(strip.strip);

    d->note = textLabel(QStringLiteral("Yalnız ilaç dışı ürünler. RUDO satıcı değildir: teklifi gösterir, sipariş için "
                                       "firmaya yönlendirir."),
                        12, page, QStringLiteral("muted"));
    d->note->setObjectName(QStringLiteral("market-note"));
    column->addWidget(d->note);

    d->progress = new QProgressBar(page);
    d->progress->setObjectName(QStringLiteral("market-progress"));
    // An empty range makes the bar a busy indicator, as the length of a request is not known.
    d->progress->setRange(0, 0);
    d->progress->setTextVisible(false);
    d->progress->setFixedWidth(160);
    column->addSpacing(8);
    column->addWidget(d->progress, 0, Qt::AlignHCenter);

    d->empty = textLabel(QStringLiteral("Bu aramaya uyan ürün bulunamadı."), 14, page, QStringLiteral("muted"));
    d->empty->setObjectName(QStringLiteral("market-empty"));
    d->empty->setAlignment(Qt::AlignCenter);
    d->empty->setContentsMargins(16, 24, 16, 24);
    column->addWidget(d->empty);

    d->model = new ProductListModel(this);
    d->list = new FitListView(page);
    setUpMarketCardList(d->list, QStringLiteral("market-products"));
    // The model is still empty here, so attaching it before the delegate is harmless to fit().
    d->list->setModel(d->model);
    d->list->setTileDelegate(new ProductTileDelegate(d->list));
    // The page does the scrolling. A bar of the list's own would also narrow the viewport and so
    // change how the texts wrap.
    d->list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->list->setCursor(Qt::PointingHandCursor);
    d->list->setAutoFillBackground(false);
    column->addWidget(d->list);

    d->more = marketOutlinedButton(QStringLiteral("Daha fazla göster"), page);
    d->more->setObjectName(QStringLiteral("market-more"));
    column->addWidget(d->more, 0, Qt::AlignHCenter);
    column->addStretch(1);

    d->timer = new QTimer(this);
    d->timer->setSingleShot(true);
    d->timer->setTimerType(Qt::PreciseTimer);
    d->timer->setInterval(kSearchDelayMs);
    connect(d->timer, &QTimer::timeout, this,
            [this] { startDetached(load(true), QStringLiteral("PazaryeriScreen.load")); });
    // Each change restarts the single-shot timer, so typing several letters quickly leads to one
    // search, kSearchDelayMs after the last of them.
    connect(d->search, &QLineEdit::textChanged, this, [this] { d->timer->start(); });
    connect(d->search, &QLineEdit::returnPressed, this, &PazaryeriScreen::searchNow);
    // Sent for clicks only, so the setChecked() in chooseCategory() does not come back here.
    connect(d->chips, &QButtonGroup::idClicked, this, [this](int id) {
        chooseCategory(id == kAllCategories ? std::nullopt : std::optional<MarketCategory>(MarketCategory(id)));
    });
    connect(d->more, &QPushButton::clicked, this, &PazaryeriScreen::loadMore);
    connect(d->list, &QListView::clicked, this, [this](const QModelIndex& index) {
        startDetached(openProduct(index.row()), QStringLiteral("PazaryeriScreen.open"));
    });
    // Enter activates a row, and some platforms also activate on a click, so one click can arrive
    // through both signals; the opening flag in openProduct() lets just one through.
    connect(d->list, &QListView::activated, this, [this](const QModelIndex& index) {
        startDetached(openProduct(index.row()), QStringLiteral("PazaryeriScreen.open"));
    });
    d->appearance = calcAppearanceKey();
    d->magnifier->setIcon(MaterialIcons::icon(QStringLiteral("search"), AppTheme::current().scheme.onSurfaceVariant));

    render();
    startDetached(load(true), QStringLiteral("PazaryeriScreen.load"));
}

// Closing the screen stops the pending search (the timer goes with it), and
// answers still under way find the screen gone.
PazaryeriScreen::~PazaryeriScreen() { d->timer->stop(); }

bool PazaryeriScreen::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (marketAppearanceChanged(event, d->appearance))
        restyle();
    return result;
}

// A change of theme or text scale: the chips, the button and the icon take the
// new colours, and the tiles are measured again.
void PazaryeriScreen::restyle()
{
    // The cast relies on addChip() being the only place that fills this group, and it adds
    // QPushButtons.
    for (QAbstractButton* b : d->chips->buttons())
        restyleMarketChip(static_cast<QPushButton*>(b));
    restyleMarketOutlinedButton(d->more);
    d->magnifier->setIcon(MaterialIcons::icon(QStringLiteral("search"), AppTheme::current().scheme.onSurfaceVariant));
    // A new text scale changes the wrapping and the row heights; the repaint after it is for a
    // change of colours alone, where the sizes stay.
    d->list->relayout();
    d->list->viewport()->update();
}

void PazaryeriScreen::searchNow()
{
    // Without this the waiting timer would fire later and send the same search again.
    d->timer->stop();
    startDetached(load(true), QStringLiteral("PazaryeriScreen.load"));
}

void PazaryeriScreen::chooseCategory(std::optional<MarketCategory> category)
{
    // The load below reads the search field itself, so text still waiting for the timer is
    // included and needs no request of its own.
    d->timer->stop();
    d->category = category;
    // For calls that do not come from a click; after a click the chip is checked already.
    if (QAbstractButton* b = d->chips->button(chipId(category)))
        b->setChecked(true);
    startDetached(load(true), QStringLiteral("PazaryeriScreen.load"));
}

void PazaryeriScreen::loadMore() { startDetached(load(false), QStringLiteral("PazaryeriScreen.more")); }

// Fetches page 0 and replaces the list when fresh, otherwise fetches the next page and adds it.
// Several loads may be waiting at once; only the one started last may touch the model and the
// state.
QCoro::Task<> PazaryeriScreen::load(bool fresh)
{
    // The screen can be deleted during the wait, so after it the members are reached through this
    // pointer only.
    QPointer<PazaryeriScreen> self(this);
    // If load 3 is waiting when load 4 starts, the counter stands at 4 and the answer to 3 is
    // dropped, whichever arrives first. Load 4 then clears the loading flag.
    const int number = ++d->requests;
    const int page = fresh ? 0 : d->lastPage + 1;
    d->loading = true;
    // Disables the "more" button and, if nothing is listed, shows the progress bar before the wait
    // begins. Rows already listed stay on show.
    render();
    MarketRegistry* registry = d->registry;
    const std::optional<MarketCategory> category = d->category;
    // The search terms are taken before the wait, so later typing or another chip does not alter
    // this request.
    const QString query = d->search->text();
    QCoro::Task<MarketPage> call = registry->search(category, page, query);
    MarketPage answer = co_await std::move(call);
    // A newer load is under way, or the screen is gone: this answer is stale.
    if (!self || self->d->requests != number)
        co_return;
    State& s = *self->d;
    QSet<QString> listed;
    std::vector<MarketProduct> added;
    // When adding a page, the barcodes already listed count as seen, so a product that turns up on
    // two pages keeps its first place.
    if (!fresh)
        for (const MarketProduct& p : s.model->products())
            listed.insert(p.barcode);
    for (MarketProduct& p : answer.products)
        if (!listed.contains(p.barcode)) {
            // Also catches repeats within one answer: with A listed, an answer of A, B, B adds B
            // once. The barcode is noted before the product is moved away.
            listed.insert(p.barcode);
            added.push_back(std::move(p));
        }
    if (fresh)
        s.model->setProducts(std::move(added));
    else
        s.model->append(std::move(added));
    s.lastPage = page;
    s.hasMore = answer.hasMore;
    s.loading = false;
    self->render();
}

// Derives the visibility of all parts from the row count, loading and hasMore, so it can be called
// at any point and has to follow each change of these.
void PazaryeriScreen::render()
{
    const bool none = d->model->rowCount() == 0;
    d->progress->setVisible(d->loading && none);
    d->empty->setVisible(!d->loading && none);
    d->list->setVisible(!none);
    // The row count may have changed while the width did not, and in that case no resize event
    // would adjust the height.
    d->list->fit();
    d->more->setVisible(!none && d->hasMore);
    // Stays visible but disabled during a load, so a second click cannot ask for the same page
    // again.
    d->more->setEnabled(!d->loading);
}

// Opens the page of a row and waits until it is closed. A row that no longer exists, a screen
// outside a shell or a page already open ends it without effect.
QCoro::Task<> PazaryeriScreen::openProduct(int row)
{
    const MarketProduct* product = d->model->at(row);
    AppShell* shell = AppShell::of(this);
    if (!product || !shell || d->opening)
        co_return;
    QPointer<PazaryeriScreen> self(this);
    // Set before the wait, so a second signal from the same click already finds it.
    d->opening = true;
    auto* page = new PazaryeriUrunScreen(*product, *d->registry);
    co_await shell->push(page);
    // The screen itself may have been closed in the meantime, and its state with it.
    if (self)
        self->d->opening = false;
}

const std::vector<MarketProduct>& PazaryeriScreen::products() const { return d->model->products(); }

std::optional<MarketCategory> PazaryeriScreen::category() const { return d->category; }

bool PazaryeriScreen::isLoading() const { return d->loading; }

bool PazaryeriScreen::hasMore() const { return d->hasMore; }

// Includes the loads whose answers were dropped as stale.
int PazaryeriScreen::requestCount() const { return d->requests; }

// True between a change of the text and the search it leads to; once the request is sent,
// isLoading() takes over.
bool PazaryeriScreen::searchPending() const { return d->timer->isActive(); }

QLineEdit* PazaryeriScreen::searchField() const { return d->search; }

QListView* PazaryeriScreen::listView() const { return d->list; }

QAbstractItemModel* PazaryeriScreen::model() const { return d->model; }

QAbstractButton* PazaryeriScreen::chip(std::optional<MarketCategory> category) const
{
    return d->chips->button(chipId(category));
}

QAbstractButton* PazaryeriScreen::moreButton() const { return d->more; }

QLabel* PazaryeriScreen::emptyLabel() const { return d->empty; }

QProgressBar* PazaryeriScreen::progress() const { return d->progress; }

} // namespace rudo
