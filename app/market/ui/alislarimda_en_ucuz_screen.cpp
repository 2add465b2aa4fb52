/*
 * Shows, for each product bought in a chosen period, its cheapest and its latest purchase as a
 * scrolling list of cards that open to a block per depot. Data runs one way: reload() reads all
 * purchase rows, rebuild() groups those of the period and prepares two orders, and redraw()
 * filters one order by the search text and hands the places to the list model. The delegate paints
 * closed cards, while an opened card is a real widget laid over its row. State holds the set of
 * opened card keys that the model, the delegate and the screen share, so cards can be opened again
 * after each model reset.
 */
#include "market/ui/alislarimda_en_ucuz_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "market/ui/market_list.h"
#include "market/ui/market_ui_parts.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_format.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/kept_row_heights.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

namespace rudo {

namespace {

// A difference below this is rounding, not a dearer purchase.
constexpr double kDearerFrom = 0.0005;
// The id of the "Tümü" chip; the others carry their months.
constexpr int kAllPeriods = 0;

QString priceCheckIcon() { return marketIconOr(QStringLiteral("price_check"), QStringLiteral("local_offer")); }
QString uploadIcon() { return marketIconOr(QStringLiteral("upload"), QStringLiteral("file_upload")); }

// The delegate measures and paints with these three fonts and the opened card uses them too. They
// are built at each call, so measuring and painting must keep asking for the same one, or wrapped
// text would be cut.
QFont nameFont() { return TextScale::font(16, QFont::Bold); }
QFont bestFont() { return TextScale::font(14, QFont::DemiBold); }
QFont lastFont() { return TextScale::font(13); }

// The products on show and which of them are opened.
// The shown products: places in the products of the period, which the model
// shares with the screen. Each closed card's height is kept per product while
// the products, the width and the text scale stay, so that a typed character
// lays out thousands of cards without measuring their texts.
class PurchaseListModel : public QAbstractListModel {
public:
    // The set belongs to the screen's State and is read afresh at each ExpandedRole query. A
    // change to it therefore needs touch() to make the view ask again.
    PurchaseListModel(const QSet<QString>* expanded, QObject* parent) : QAbstractListModel(parent), m_expanded(expanded)
    {}

    // Each entry of rows must be a valid place in products, since at() checks the row but not the
    // place. The reset also makes the view drop its index widgets, so the caller has to set the
    // opened cards again.
    void setRows(std::shared_ptr<const std::vector<ProductPurchases>> products, std::vector<int> rows)
    {
        beginResetModel();
        // Compares the pointers, not the contents. A search or a new order passes the same vector
        // and keeps the heights; a rebuild makes a new vector and drops them, because a place may
        // then mean another product.
        if (products != m_products)
            m_heights.clear();
        // Both members change inside the reset, so no reader pairs old places with new products.
        m_products = std::move(products);
        m_rows = std::move(rows);
        endResetModel();
    }
    // With places {4, 0}, row 0 gives product 4 and row 2 gives null. The pointer is good while
    // the model holds this product vector, so it must not be kept across a rebuild.
    const ProductPurchases* at(int row) const
    {
        return row >= 0 && row < rowCount() ? &(*m_products)[size_t(m_rows[size_t(row)])] : nullptr;
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // Looked up by the product's place instead of the row, so a height stays right when a search
    // moves the card to another row. A negative result means that none is kept. The row is not
    // checked here.
    int keptHeight(int row, int width) const { return m_heights.at(size_t(m_rows[size_t(row)]), width); }
    // Const because the delegate reaches the model through a const index; that is also why the
    // heights are mutable.
    void keepHeight(int row, int width, int height) const
    {
        m_heights.keep(size_t(m_rows[size_t(row)]), m_products->size(), width, height);
    }

    // Names no roles, which tells the view that all of them may have changed, ExpandedRole among
    // them.
    void touch(int row) { emit dataChanged(index(row), index(row)); }

    // The lines are put together at each request by the screen's static functions, so the closed
    // card and the opened card show the same wording. An invalid index has row -1 and gives an
    // empty value.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const ProductPurchases* p = at(index.row());
        if (!p)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return p->name;
        case AlislarimdaEnUcuzScreen::BestLineRole:
            return AlislarimdaEnUcuzScreen::bestLine(*p);
        case Qt::AccessibleDescriptionRole:
        case AlislarimdaEnUcuzScreen::LastLineRole:
            return AlislarimdaEnUcuzScreen::lastLine(*p);
        case AlislarimdaEnUcuzScreen::DearerRole:
            return AlislarimdaEnUcuzScreen::isDearer(*p);
        case AlislarimdaEnUcuzScreen::KeyRole:
            return AlislarimdaEnUcuzScreen::cardKey(*p);
        case AlislarimdaEnUcuzScreen::ExpandedRole:
            return m_expanded->contains(AlislarimdaEnUcuzScreen::cardKey(*p));
        default:
            return {};
        }
    }

private:
    const QSet<QString>* m_expanded;
    std::shared_ptr<const std::vector<ProductPurchases>> m_products =
        std::make_shared<const std::vector<ProductPurchases>>();
    std::vector<int> m_rows;
    mutable KeptRowHeights m_heights; // per product
};

// A label that reports a click (the head of an opened card closes it).
class ClickArea : public QWidget {
public:
    explicit ClickArea(std::function<void()> onClick, QWidget* parent = nullptr)
        : QWidget(parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A press can be called off by letting go outside the area. The callback must not delete this
    // widget directly, as the event is still being handled here when it returns.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QLabel* cardText(const QString& text, const QFont& font, const QColor& colour, const QString& key, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    // Product and depot names come from imported data; as plain text, a name holding an angle
    // bracket is shown as written and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // A style sheet: the application's one would win over a palette.
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    return label;
}

// An opened product card: the head as when closed (a click on it closes the
// card), the barcode as selectable text, and one block per depot.
class ExpandedCard : public QWidget {
public:
    // The texts are copied into labels and no reference to p is kept, so the card does not depend
    // on the product vector after construction.
    ExpandedCard(const ProductPurchases& p, std::function<void()> onClose, QWidget* parent) : QWidget(parent)
    {
        setObjectName(AlislarimdaEnUcuzScreen::cardKey(p));
        setAttribute(Qt::WA_StyledBackground, false);
        // Wrapped labels grow taller as the card gets narrower, so the policy has to announce that
        // height depends on width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* column = new QVBoxLayout(this);
        // Matches the closed card: 12 of padding and 4 of gap put the name 16 below the top of the
        // row in both, and the side margin is 16 in both. The texts then stay in place when a card
        // opens.
        column->setContentsMargins(16, 12 + kGap, 16, 14 + kGap);
        column->setSpacing(4);

        auto* head = new ClickArea(std::move(onClose), this);
        head->setObjectName(QStringLiteral("purchase-best-head"));
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(8);
        auto* headTexts = new QVBoxLayout;
        headTexts->setSpacing(4);
        headTexts->addWidget(cardText(p.name, nameFont(), s.onSurface, QStringLiteral("purchase-best-name"), head));
        headTexts->addWidget(cardText(AlislarimdaEnUcuzScreen::bestLine(p), bestFont(), marketGreen(),
                                      QStringLiteral("purchase-best-best"), head));
        headTexts->addWidget(cardText(AlislarimdaEnUcuzScreen::lastLine(p), lastFont(),
                                      AlislarimdaEnUcuzScreen::isDearer(p) ? s.error : s.onSurfaceVariant,
                                      QStringLiteral("purchase-best-last"), head));
        headRow->addLayout(headTexts, 1);
        headRow->addWidget(MaterialIcons::label(QStringLiteral("expand_less"), scaled(24), s.onSurfaceVariant, head), 0,
                           Qt::AlignVCenter);
        // The labels cover most of the head and would otherwise be the target of the mouse.
        // Passing events through lets ClickArea receive the release, and lets its hand cursor show
        // over the text.
        for (QLabel* label : head->findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(head);

        auto* rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:%1;").arg(rgb(s.outlineVariant)));
        column->addSpacing(6);
        column->addWidget(rule);
        column->addSpacing(4);

        // Products without a barcode get no barcode row at all, instead of a caption with nothing
        // after it.
        if (!p.barcode.isEmpty()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(cardText(QStringLiteral("Barkod: "), lastFont(), s.onSurfaceVariant, QString(), this));
            QLabel* barcode = cardText(p.barcode, lastFont(), s.onSurface, QStringLiteral("purchase-best-barcode"),
                                       this);
            barcode->setWordWrap(false);
            barcode->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            barcode->setCursor(Qt::IBeamCursor);
            row->addWidget(barcode);
            row->addStretch(1);
            column->addLayout(row);
        }
        QFont depotFont = lastFont();
        depotFont.setBold(true);
        // Keeps the order of p.depots without sorting it, and gives the first one the green of the
        // best line. The place goes into the object names: depot 0 has "purchase-best-depot-0",
        // then the same with "-newest" and "-cheapest".
        for (std::size_t i = 0; i < p.depots.size(); ++i) {
            const DepotPurchase& depot = p.depots[i];
            const QString key = QStringLiteral("purchase-best-depot-") + QString::number(i);
            column->addSpacing(6);
            column->addWidget(
                cardText(depot.depot + QStringLiteral(" (") + QString::number(depot.count) + QStringLiteral(" alış)"),
                         depotFont, i == 0 ? marketGreen() : s.onSurface, key, this));
            column->addWidget(cardText(QStringLiteral("Son alış: ") + describePurchase(depot.newest), lastFont(),
                                       s.onSurface, key + QStringLiteral("-newest"), this));
            // When the latest purchase from this depot is also its cheapest, a second line would
            // repeat the first, so it is left out.
            if (!(depot.cheapest == depot.newest))
                column->addWidget(cardText(QStringLiteral("En iyi: ") + describePurchase(depot.cheapest), lastFont(),
                                           s.onSurface, key + QStringLiteral("-cheapest"), this));
        }
    }

    // Shared with the delegate, so that opened and closed cards are inset equally within their
    // rows.
    static constexpr int kGap = 4;

    bool hasHeightForWidth() const override { return true; }
    // The delegate's sizeHint() asks for this to set the row height. The layout's total includes
    // the margins, and with them the gap around the painted card.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintMarketCard(&p, rect(), kGap);
    }
};

// A closed product card, painted: the bold name, the green best purchase, the
// last purchase (red while dearer) and an arrow to open it. An opened card is
// its own widget over the row; the row then takes that widget's height.
class PurchaseCardDelegate : public QStyledItemDelegate {
public:
    // The view is kept as well as being the parent: sizeHint() needs its viewport width and its
    // index widgets, and paint() its pixel ratio.
    explicit PurchaseCardDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The opened card's widget lies over this row and paints itself; painting here too would
        // show the closed texts behind it.
        if (index.data(AlislarimdaEnUcuzScreen::ExpandedRole).toBool())
            return;
        const ColorScheme& s = AppTheme::current().scheme;
        // The texts are measured again with the width of the row being painted. sizeHint() goes
        // through the same function, which keeps the painted lines within the height the row was
        // given.
        const Layout l = layout(index, option.rect.width());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        paintMarketCard(p, option.rect, kGapY, option.state);

        const int left = option.rect.left() + kPadX;
        int y = option.rect.top() + kGapY + kPadY;
        p->setPen(s.onSurface);
        p->setFont(nameFont());
        p->drawText(QRect(left, y, l.textWidth, l.nameHeight), Qt::TextWordWrap, l.name);
        y += l.nameHeight + kLineGap;
        p->setPen(marketGreen());
        p->setFont(bestFont());
        p->drawText(QRect(left, y, l.textWidth, l.bestHeight), Qt::TextWordWrap, l.best);
        y += l.bestHeight + kLineGap;
        p->setPen(l.dearer ? s.error : s.onSurfaceVariant);
        p->setFont(lastFont());
        p->drawText(QRect(left, y, l.textWidth, l.lastHeight), Qt::TextWordWrap, l.last);
        const int arrow = scaled(24);
        // QRect::right() is the last pixel inside, hence the + 1. In a row 400 wide starting at 0
        // with a 24 pixel arrow, 399 - 16 - 24 + 1 = 360, so the arrow covers 360 to 383 and
        // leaves 16 free.
        p->drawPixmap(option.rect.right() - kPadX - arrow + 1, option.rect.center().y() - arrow / 2,
                      MaterialIcons::pixmap(QStringLiteral("expand_more"), arrow, s.onSurfaceVariant,
                                            m_view->devicePixelRatioF()));
        p->restore();
    }

    // Tries an opened card first, then a kept height, and measures the texts last. The opened
    // height is not kept, since the kept one must still be right for the closed card once the
    // widget is gone.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        if (QWidget* card = m_view->indexWidget(index))
            return {width, card->heightForWidth(width)};
        // The cast is unchecked: the list must have PurchaseListModel set on it directly, and a
        // proxy model in between would break this.
        const auto* model = static_cast<const PurchaseListModel*>(index.model());
        const int kept = model->keptHeight(index.row(), width);
        if (kept >= 0)
            return {width, kept};
        const Layout l = layout(index, width);
        const int texts = l.nameHeight + l.bestHeight + l.lastHeight + 2 * kLineGap;
        // The arrow sets a least height for the content. With texts of 20, 18 and 16 and two line
        // gaps of 4, the content is 62, and the padding of 24 and the gaps of 8 make the row 94
        // high.
        const int height = std::max(texts, scaled(24)) + 2 * kPadY + 2 * kGapY;
        model->keepHeight(index.row(), width, height);
        return {width, height};
    }

private:
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 12;
    static constexpr int kGapY = ExpandedCard::kGap;
    static constexpr int kLineGap = 4;

    struct Layout {
        QString name;
        QString best;
        QString last;
        bool dearer = false;
        int textWidth = 0;
        int nameHeight = 0;
        int bestHeight = 0;
        int lastHeight = 0;
    };

    // The one place where a closed card is measured, used for both its size and its painting. A
    // change to margins or fonts has to be made here and in paint() together.
    static Layout layout(const QModelIndex& index, int rowWidth)
    {
        Layout l;
        l.name = index.data(Qt::DisplayRole).toString();
        l.best = index.data(AlislarimdaEnUcuzScreen::BestLineRole).toString();
        l.last = index.data(AlislarimdaEnUcuzScreen::LastLineRole).toString();
        l.dearer = index.data(AlislarimdaEnUcuzScreen::DearerRole).toBool();
        // Takes off both paddings, the arrow and 8 between text and arrow: a row of 400 with a 24
        // pixel arrow leaves 400 - 32 - 24 - 8 = 336. The floor of 40 keeps the wrapping width
        // positive in a very narrow view.
        l.textWidth = std::max(40, rowWidth - 2 * kPadX - scaled(24) - 8);
        l.nameHeight = marketWrappedHeight(nameFont(), l.textWidth, l.name);
        l.bestHeight = marketWrappedHeight(bestFont(), l.textWidth, l.best);
        l.lastHeight = marketWrappedHeight(lastFont(), l.textWidth, l.last);
        return l;
    }

    QListView* m_view;
};

// The list of cards, scrolling by itself: rows are measured again when the
// width changes, since their texts wrap.
class PurchaseListView : public QListView {
public:
    using QListView::QListView;
    // Opens a protected call of the base class to the screen. The layout is done later from the
    // event loop, so several requests in a row end in one pass.
    void relayout() { scheduleDelayedItemsLayout(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        // Wrapping depends on the width alone, so a change of height needs no new measuring.
        if (event->size().width() != event->oldSize().width())
            relayout();
    }
};

} // namespace

// What the screen knows and the widgets it must reach again later. The orders hold places in
// products, so products, byName and byDifference must be replaced together, as rebuild() does.
struct AlislarimdaEnUcuzScreen::State {
    // All purchases read, not just those of the period, so another period can be chosen without
    // reading the repository again.
    std::vector<PurchaseRow> rows;
    // Of the period, by folded name; and their places, the largest difference first.
    std::shared_ptr<const std::vector<ProductPurchases>> products =
        std::make_shared<const std::vector<ProductPurchases>>();
    std::vector<int> byName;
    std::vector<int> byDifference;
    // In months; no value stands for all purchases.
    std::optional<int> period = 12;
    bool largestFirst = true;
    // A key stays here while its product is filtered out, so the card is open again when the
    // search brings the product back.
    QSet<QString> expanded; // card keys
    // Set while the import page is awaited, so that a second click does not push a second page.
    bool opening = false;

    QToolButton* upload = nullptr;
    QWidget* notice = nullptr;
    QLabel* noticeIcon = nullptr;
    QPushButton* noticeButton = nullptr;
    QWidget* body = nullptr;
    QLineEdit* search = nullptr;
    QAction* magnifier = nullptr;
    QButtonGroup* periods = nullptr;
    QPushButton* sort = nullptr;
    QLabel* count = nullptr;
    QLabel* empty = nullptr;
    PurchaseListView* list = nullptr;
    PurchaseListModel* model = nullptr;
    QString appearance;
};

// Identifies a product by barcode and name across rebuilds, when its place may change. It is also
// the opened card's object name. Barcode "123" and name "X" give "purchase-best-123-X"; an empty
// barcode leaves two hyphens together.
QString AlislarimdaEnUcuzScreen::cardKey(const ProductPurchases& product)
{
    return QStringLiteral("purchase-best-") + product.barcode + QLatin1Char('-') + product.name;
}

// A purchase without a depot name shows kUnknownDepot, so the line keeps its three parts.
QString AlislarimdaEnUcuzScreen::bestLine(const ProductPurchases& product)
{
    const PurchaseRow& best = product.cheapest;
    return QStringLiteral("En iyi: ") + formatMoneyDisplay(best.amount) + QStringLiteral(" · ")
           + (best.depot.isEmpty() ? kUnknownDepot : best.depot) + QStringLiteral(" · ")
           + formatDateShort(best.invoiceDate);
}

QString AlislarimdaEnUcuzScreen::lastLine(const ProductPurchases& product)
{
    QString line = QStringLiteral("Son alış: ") + formatMoneyDisplay(product.newest.amount) + QStringLiteral(" · ")
                   + formatDateShort(product.newest.invoiceDate);
    // The percentage appears under the same test that turns the line red, so colour and text
    // agree.
    if (isDearer(product))
        line += QStringLiteral(" · en iyiden ") + pct(product.ratio()) + QStringLiteral(" pahalı");
    return line + QStringLiteral(" · ") + QString::number(product.depots.size()) + QStringLiteral(" depo");
}

// The comparison is strict: a ratio of exactly 0.0005 does not yet count as dearer.
bool AlislarimdaEnUcuzScreen::isDearer(const ProductPurchases& product) { return product.ratio() > kDearerFrom; }

// Builds the notice and the body side by side; rebuild() later shows one of them. The chips get
// their first state before the signals are connected, so setting them starts no redraw, and
// reload() comes last because it uses every widget made here.
AlislarimdaEnUcuzScreen::AlislarimdaEnUcuzScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("alislarimdaEnUcuzScreen"));
    setWindowTitle(title());
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(title(), this);
    d->upload = appBarGlyphButton(uploadIcon(), QStringLiteral("Veri yükle"), QStringLiteral("purchase-best-upload"),
                                  bar);
    connect(d->upload, &QToolButton::clicked, this,
            [this] { startDetached(openImport(), QStringLiteral("AlislarimdaEnUcuzScreen.import")); });
    bar->addAction(d->upload);
    root->addWidget(bar);

    // Without purchase lines: the way to import them.
    d->notice = new QWidget(this);
    d->notice->setObjectName(QStringLiteral("purchase-best-notice"));
    auto* noticeFrame = new QVBoxLayout(d->notice);
    noticeFrame->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* noticeColumn = centredColumn(d->notice, 520);
    noticeColumn->setSpacing(12);
    d->noticeIcon = MaterialIcons::label(priceCheckIcon(), scaled(64), s.onSurfaceVariant);
    d->noticeIcon->setAlignment(Qt::AlignCenter);
    noticeColumn->addWidget(d->noticeIcon, 0, Qt::AlignHCenter);
    QLabel* noticeTitle = textLabel(QStringLiteral("Alım verisi yüklenmemiş"), 18, nullptr);
    TextScale::setFont(noticeTitle, 18, QFont::Bold);
    noticeTitle->setAlignment(Qt::AlignCenter);
    noticeColumn->addWidget(noticeTitle);
    QLabel* noticeText = textLabel(
        QStringLiteral("Bu ekran, eczane programınızdan yüklediğiniz giriş faturası satırlarını kullanır. "
                       "Yüklemek için: Dodoz Odiroze → Eczane Analizi → Veri yükle."),
        14, nullptr, QStringLiteral("muted"));
    noticeText->setAlignment(Qt::AlignCenter);
    noticeColumn->addWidget(noticeText);
    d->noticeButton = themedFilledButton(QStringLiteral("Veri yükle"), nullptr);
    // Keeps the object name that the application style sheet gives the filled look.
    d->noticeButton->setIcon(MaterialIcons::icon(uploadIcon(), s.onPrimary, scaled(20)));
    d->noticeButton->setIconSize(QSize(scaled(20), scaled(20)));
    connect(d->noticeButton, &QPushButton::clicked, this,
            [this] { startDetached(openImport(), QStringLiteral("AlislarimdaEnUcuzScreen.import")); });
    noticeColumn->addSpacing(4);
    noticeColumn->addWidget(d->noticeButton, 0, Qt::AlignHCenter);
    root->addWidget(d->notice, 1);

    // With purchase lines: search, period, order, count and the cards.
    auto* frame = new QWidget(this);
    auto* centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    d->body = new QWidget(frame);
    d->body->setObjectName(QStringLiteral("purchase-best-body"));
    d->body->setMaximumWidth(900);
    centre->addWidget(d->body);
    root->addWidget(frame, 1);
    auto* column = new QVBoxLayout(d->body);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(10);

    d->search = marketSearchField(QStringLiteral("Ürün adı ya da barkod"), QStringLiteral("purchase-best-search"),
                                  d->body, d->magnifier);
    column->addWidget(d->search);

    const MarketChipRow strip = marketChipRow(QStringLiteral("purchase-best-chips"), d->body);
    d->periods = new QButtonGroup(this);
    // The button's id carries the period back to choosePeriod(): 3, 6 or 12 months, and 0 for no
    // limit. A real period of 0 months could therefore not be told from "all".
    const auto addPeriod = [&](const QString& label, std::optional<int> months) {
        QPushButton* b = marketChip(label, strip.row);
        b->setObjectName(QStringLiteral("purchase-best-period-")
                         + (months ? QString::number(*months) : QStringLiteral("all")));
        b->setChecked(months == d->period);
        d->periods->addButton(b, months.value_or(kAllPeriods));
        strip.chips->addWidget(b);
    };
    addPeriod(QStringLiteral("Son 3 ay"), 3);
    addPeriod(QStringLiteral("Son 6 ay"), 6);
    addPeriod(QStringLiteral("Son 12 ay"), 12);
    addPeriod(QStringLiteral("Tümü"), std::nullopt);
    strip.chips->addSpacing(8);
    d->sort = marketChip(QStringLiteral("Farkı büyük olan başta"), strip.row);
    d->sort->setObjectName(QStringLiteral("purchase-best-sort"));
    d->sort->setChecked(d->largestFirst);
    strip.chips->addWidget(d->sort);
    strip.chips->addStretch(1);
    strip.strip->setWidget(strip.row);
    column->addWidget(strip.strip);

    d->count = textLabel(QString(), 12, d->body, QStringLiteral("muted"));
    d->count->setObjectName(QStringLiteral("purchase-best-count"));
    column->addWidget(d->count);

    d->empty = textLabel(QStringLiteral("Bu aramaya ve döneme uyan alış yok."), 14, d->body, QStringLiteral("muted"));
    d->empty->setObjectName(QStringLiteral("purchase-best-empty"));
    d->empty->setAlignment(Qt::AlignCenter);
    d->empty->setContentsMargins(16, 32, 16, 32);
    column->addWidget(d->empty);

    d->model = new PurchaseListModel(&d->expanded, this);
    d->list = new PurchaseListView(d->body);
    setUpMarketCardList(d->list, QStringLiteral("purchase-best-list"));
    d->list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    d->list->setModel(d->model);
    d->list->setItemDelegate(new PurchaseCardDelegate(d->list));
    column->addWidget(d->list, 1);
    column->addStretch(0);

    connect(d->search, &QLineEdit::textChanged, this, [this] { redraw(); });
    // idClicked reports clicks by the user and not setChecked(), so choosePeriod() can check a
    // chip without being called again.
    connect(d->periods, &QButtonGroup::idClicked, this,
            [this](int id) { choosePeriod(id == kAllPeriods ? std::nullopt : std::optional<int>(id)); });
    connect(d->sort, &QPushButton::toggled, this, [this](bool on) { setLargestDifferenceFirst(on); });
    connect(d->list, &QListView::clicked, this, [this](const QModelIndex& index) { toggleExpanded(index.row()); });
    // Activation, such as the Enter key, may open a card but not close one. Where a single click
    // also activates, clicked has already opened the row, and toggling again would close it at
    // once.
    connect(d->list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (!d->list->indexWidget(index))
            toggleExpanded(index.row());
    });

    d->appearance = calcAppearanceKey();
    d->magnifier->setIcon(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant));
    reload();
}

AlislarimdaEnUcuzScreen::~AlislarimdaEnUcuzScreen() = default;

// An unavailable repository is treated like one without purchases: the rows become empty and the
// notice shows.
void AlislarimdaEnUcuzScreen::reload()
{
    const PharmacyDataRepository repository;
    d->rows = repository.available() ? repository.purchases() : std::vector<PurchaseRow>{};
    rebuild();
}

// Needed whenever the rows or the period change. The fresh vector also tells the model to forget
// its kept heights.
void AlislarimdaEnUcuzScreen::rebuild()
{
    d->products = std::make_shared<const std::vector<ProductPurchases>>(
        bestPurchases(d->rows, purchasePeriodStart(d->rows, d->period)));
    const std::vector<ProductPurchases>& products = *d->products;
    d->byName.resize(products.size());
    std::iota(d->byName.begin(), d->byName.end(), 0);
    d->byDifference = d->byName;
    // Being stable, the sort leaves products with equal ratios in name order. Ratios of 0.1, 0.3
    // and 0.1 at places 0, 1 and 2 give the order 1, 0, 2.
    std::stable_sort(d->byDifference.begin(), d->byDifference.end(),
                     [&products](int a, int b) { return products[size_t(a)].ratio() > products[size_t(b)].ratio(); });
    // Looks at all rows, not at those of the period: a period without purchases still shows the
    // body, with its chips, so that another one can be chosen.
    const bool none = d->rows.empty();
    d->notice->setVisible(none);
    d->body->parentWidget()->setVisible(!none);
    d->upload->setVisible(!none);
    redraw();
}

void AlislarimdaEnUcuzScreen::redraw()
{
    // The search keeps the order it is given: no sorting on a typed character.
    std::vector<int> visible = searchPurchasePlaces(*d->products, d->largestFirst ? d->byDifference : d->byName,
                                                    d->search->text());
    // Taken before the places are moved into the model, as the moved vector no longer has a size
    // to rely on.
    const int shown = int(visible.size());
    d->model->setRows(d->products, std::move(visible));
    // Opened cards stay open while their product is on show.
    for (int row = 0; row < shown && !d->expanded.isEmpty(); ++row) {
        const ProductPurchases& p = *d->model->at(row);
        const QString key = cardKey(p);
        if (d->expanded.contains(key))
            d->list->setIndexWidget(d->model->index(row), openedCard(p));
    }
    d->count->setText(QString::number(shown)
                      + QStringLiteral(" ürün · Maliyet, gelen kutu başına gerçek alıştır (iskonto ve mal fazlası "
                                       "düşülmüş, KDV dahil). Dönem, verideki en yeni alıştan geriye sayılır; zamlı "
                                       "ürünlerde eski alışlar ucuz görünür, «etiketin %’si» zamdan etkilenmez."));
    d->empty->setVisible(shown == 0);
    d->list->setVisible(shown > 0);
    // Rows with a card widget need that widget's height, and the widgets were set after the reset.
    d->list->relayout();
}

// Also works for a period without a chip, such as 9 months: the list follows it and the checked
// chip stays as it was.
void AlislarimdaEnUcuzScreen::choosePeriod(std::optional<int> months)
{
    d->period = months;
    if (QAbstractButton* b = periodChip(months))
        b->setChecked(true);
    rebuild();
}

void AlislarimdaEnUcuzScreen::setLargestDifferenceFirst(bool on)
{
    // Brings the chip into line first. For a call that turns the order off, setChecked(false)
    // emits toggled, which calls this method again; there chip and argument agree, the order
    // changes and redraw() runs once. The outer call then has nothing left to do.
    if (d->sort->isChecked() != on) {
        d->sort->setChecked(on); // comes back through toggled
        return;
    }
    if (d->largestFirst == on)
        return;
    d->largestFirst = on;
    redraw();
}

// The set and the index widget must change together, since the delegate skips painting by the set
// and takes the height from the widget. A row out of range is ignored.
void AlislarimdaEnUcuzScreen::toggleExpanded(int row)
{
    const ProductPurchases* p = d->model->at(row);
    if (!p)
        return;
    const QString key = cardKey(*p);
    const QModelIndex index = d->model->index(row);
    // remove() tells whether the key was there, so one call both tests for an opened card and
    // closes it.
    if (d->expanded.remove(key)) {
        d->list->setIndexWidget(index, nullptr);
    } else {
        d->expanded.insert(key);
        d->list->setIndexWidget(index, openedCard(*p));
    }
    d->model->touch(row);
    d->list->relayout();
}

// The caller must pass the result to setIndexWidget(), which takes it over. The close callback
// remembers the key and not the row, because a search or another order may have moved the product
// by the time it runs.
QWidget* AlislarimdaEnUcuzScreen::openedCard(const ProductPurchases& product)
{
    // The card is closed from the event loop: closing deletes the card whose
    // click asked for it.
    QPointer<AlislarimdaEnUcuzScreen> self(this);
    const QString key = cardKey(product);
    const auto close = [self, key] {
        QMetaObject::invokeMethod(
            self.data(),
            [self, key] {
                if (!self)
                    return;
                const PurchaseListModel* model = self->d->model;
                // A product no longer on show is not found and nothing happens. Asking the set as
                // well keeps a second queued click from opening the card that the first one has
                // just closed.
                for (int row = 0; row < model->rowCount(); ++row)
                    if (cardKey(*model->at(row)) == key && self->d->expanded.contains(key))
                        self->toggleExpanded(row);
            },
            Qt::QueuedConnection);
    };
    return new ExpandedCard(product, close, d->list->viewport());
}

// Pushes the import page and reads the purchases again once the wait is over, whether or not
// anything was imported. Without a shell around the screen, or while a page is already open, it
// does nothing.
QCoro::Task<> AlislarimdaEnUcuzScreen::openImport()
{
    AppShell* shell = AppShell::of(this);
    if (!shell || d->opening)
        co_return;
    QPointer<AlislarimdaEnUcuzScreen> self(this);
    d->opening = true;
    auto* page = new PharmacyDataImportScreen;
    co_await shell->push(page);
    // The screen may have been destroyed during the wait, so its members must not be touched
    // before this check.
    if (!self)
        co_return;
    self->d->opening = false;
    self->reload();
}

// The base class handles the event first and its result is returned unchanged. The restyling is
// handed to calcRebuildLater() instead of being run inside the event.
bool AlislarimdaEnUcuzScreen::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (marketAppearanceChanged(event, d->appearance))
        calcRebuildLater(this, [this] { restyle(); });
    return result;
}

// A change of theme or text scale: chips, icons and opened cards take the new
// colours, and the cards are measured again.
void AlislarimdaEnUcuzScreen::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The cast holds because addPeriod() puts nothing but QPushButtons into the group.
    for (QAbstractButton* b : d->periods->buttons())
        restyleMarketChip(static_cast<QPushButton*>(b));
    restyleMarketChip(d->sort);
    d->magnifier->setIcon(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant));
    showIcon(d->noticeIcon, priceCheckIcon(), scaled(64), s.onSurfaceVariant);
    d->noticeButton->setIcon(MaterialIcons::icon(uploadIcon(), s.onPrimary, scaled(20)));
    // Opened cards take their colours and fonts when they are built, so they are replaced by new
    // ones here.
    redraw();
}

// The reference stays valid for the life of the screen, but reload() replaces the contents.
const std::vector<PurchaseRow>& AlislarimdaEnUcuzScreen::rows() const { return d->rows; }

std::optional<int> AlislarimdaEnUcuzScreen::period() const { return d->period; }

bool AlislarimdaEnUcuzScreen::largestDifferenceFirst() const { return d->largestFirst; }

// The same test by which rebuild() chooses between notice and body.
bool AlislarimdaEnUcuzScreen::showsNotice() const { return d->rows.empty(); }

QLineEdit* AlislarimdaEnUcuzScreen::searchField() const { return d->search; }

QListView* AlislarimdaEnUcuzScreen::listView() const { return d->list; }

QAbstractItemModel* AlislarimdaEnUcuzScreen::model() const { return d->model; }

// Null when no chip stands for the given number of months.
QAbstractButton* AlislarimdaEnUcuzScreen::periodChip(std::optional<int> months) const
{
    return d->periods->button(months.value_or(kAllPeriods));
}

QAbstractButton* AlislarimdaEnUcuzScreen::sortChip() const { return d->sort; }

QAbstractButton* AlislarimdaEnUcuzScreen::uploadAction() const { return d->upload; }

QAbstractButton* AlislarimdaEnUcuzScreen::noticeButton() const { return d->noticeButton; }

QLabel* AlislarimdaEnUcuzScreen::countLabel() const { return d->count; }

QLabel* AlislarimdaEnUcuzScreen::emptyLabel() const { return d->empty; }

// Null for a closed card and for a row out of range. The card belongs to the view and is replaced
// at the next redraw(), so the pointer should not be kept.
QWidget* AlislarimdaEnUcuzScreen::expandedCard(int row) const { return d->list->indexWidget(d->model->index(row)); }

} // namespace rudo
