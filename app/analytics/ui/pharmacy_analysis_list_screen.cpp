/*
 * Shows ranked analysis rows on one page with tabs, a search field and sort chips. The screen
 * moves each sort's rows into a model of its own, and showCurrent picks the model for the current
 * tab and sort, applies the shared folded query and hands it to the view. The view asks the
 * delegate for row heights at a width, caches the resulting row tops and uses them for its own
 * height and to find the rows to paint. Measuring and painting both go through RowLayout, so a
 * change to one has to be matched in the other. The screen owns the models and the view only
 * borrows one.
 */
#include "analytics/ui/pharmacy_analysis_list_screen.h"

#include "core/turkish_text.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

const ColorScheme& scheme() { return AppTheme::current().scheme; }

// The geometry of a row at a width, shared by painting and measuring.
struct RowLayout {
    QFont position;
    QFont title;
    QFont subtitle;
    QFont value;
    int padX;
    int padY;
    int gap;
    // Room for four digits in the position font, so titles start at the same x whatever number a
    // row carries.
    int positionWidth;

    // Members are initialised in declaration order: position has to stay declared before
    // positionWidth, which is measured with that font.
    RowLayout()
        : position(TextScale::font(12)), title(TextScale::font(14, QFont::DemiBold)), subtitle(TextScale::font(12)),
          value(TextScale::font(14, QFont::Bold)), padX(scaled(16)), padY(scaled(8)), gap(scaled(10)),
          positionWidth(QFontMetrics(position).horizontalAdvance(QStringLiteral("0000")))
    {}

    // Keeps one layout and builds it anew when the text scale has changed. The rebuild destroys
    // the old object, so callers fetch the reference on each use and don't store it.
    static const RowLayout& current()
    {
        static double factor = -1;
        static std::unique_ptr<RowLayout> layout;
        if (!layout || factor != TextScale::factor()) {
            layout = std::make_unique<RowLayout>();
            factor = TextScale::factor();
        }
        return *layout;
    }

    // Left edge and width of the title column, and the value's width.
    struct Columns {
        int titleLeft;
        int titleWidth;
        int valueWidth;
    };
    // Splits a row into position, title and value from the outside in. Taking scaled() as 1:1,
    // left 0, width 400, a position column of 28 and a value 60 wide give titleLeft 16 + 28 + 10 =
    // 54 and titleWidth 400 - 16 - 60 - 10 - 54 = 260.
    Columns columns(int left, int width, const QString& value) const
    {
        const int valueWidth = QFontMetrics(this->value).horizontalAdvance(value);
        const int titleLeft = left + padX + positionWidth + gap;
        // The floor of scaled(40) keeps a positive width for wrapping when a long value or a
        // narrow window leaves almost nothing, or even a negative number.
        const int titleWidth = std::max(scaled(40), left + width - padX - valueWidth - gap - titleLeft);
        return {titleLeft, titleWidth, valueWidth};
    }

    int textHeight(const QFont& font, int width, const QString& text) const
    {
        // The height of 1 << 20 is just a bound too large to matter, so the text wraps by width
        // alone and the result is its full height.
        return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
    }

    int barHeight() const { return scaled(4); }
    int barGap() const { return scaled(6); }
};

} // namespace

// ---- model ----

AnalysisRowsModel::AnalysisRowsModel(std::vector<AnalysisRow> rows, QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows))
{
    // m_folded runs parallel to m_rows: entry i is the search text of row i. The space between
    // title and subtitle keeps them apart, so "abc" and "def" are not found by "cd".
    m_folded.reserve(qsizetype(m_rows.size()));
    m_shown.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_folded << foldSearch(m_rows[i].title + QLatin1Char(' ') + m_rows[i].subtitle);
        // m_shown holds indexes into m_rows. With no query yet it lists each row in its given
        // order.
        m_shown.push_back(int(i));
    }
}

// A valid parent has no children because the list is flat.
int AnalysisRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant AnalysisRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const AnalysisRow& row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case ValueRole:
        return row.value;
    case BarRole:
        // A missing bar becomes an invalid QVariant, which tells the delegate to reserve no height
        // and draw nothing. A bar of 0 is still valid and gets an empty track.
        return row.bar ? QVariant(*row.bar) : QVariant();
    case WarnRole:
        return row.warn;
    case PositionRole:
        // Counts within the filtered rows, so the first match shows 1 even if it stood at 57
        // before the search.
        return index.row() + 1;
    default:
        return {};
    }
}

// The query must already have gone through foldSearch, as the row texts have, because contains()
// compares the two as they are. An empty query brings back every row in the original order.
void AnalysisRowsModel::setQuery(const QString& foldedQuery)
{
    if (foldedQuery == m_query)
        return;
    // The reset signals have to enclose the change to m_shown: modelReset is what makes an
    // attached view drop its cached row tops.
    beginResetModel();
    m_query = foldedQuery;
    m_shown.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_query.isEmpty() || m_folded[i].contains(m_query))
            m_shown.push_back(i);
    }
    endResetModel();
}

// ---- delegate ----

QSize AnalysisRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Adds up the same blocks that paint() steps through. With scaled() as 1:1, a title 36 high, a
    // subtitle of 15 and a bar give 8 + 36 + 2 + 15 + 6 + 4 + 8 = 79.
    const RowLayout& l = RowLayout::current();
    const auto c = l.columns(0, option.rect.width(), index.data(AnalysisRowsModel::ValueRole).toString());
    int height = l.padY
                 + std::max(l.textHeight(l.title, c.titleWidth, index.data(Qt::DisplayRole).toString()),
                            QFontMetrics(l.value).height());
    const QString subtitle = index.data(AnalysisRowsModel::SubtitleRole).toString();
    if (!subtitle.isEmpty())
        height += scaled(2) + l.textHeight(l.subtitle, c.titleWidth, subtitle);
    if (index.data(AnalysisRowsModel::BarRole).isValid())
        height += l.barGap() + l.barHeight();
    return QSize(option.rect.width(), height + l.padY);
}

void AnalysisRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowLayout& l = RowLayout::current();
    const ColorScheme& s = scheme();
    const QRect r = option.rect;
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(AnalysisRowsModel::SubtitleRole).toString();
    const QString value = index.data(AnalysisRowsModel::ValueRole).toString();
    const QVariant bar = index.data(AnalysisRowsModel::BarRole);
    const bool warn = index.data(AnalysisRowsModel::WarnRole).toBool();
    const auto c = l.columns(r.left(), r.width(), value);

    // One painter serves all rows of a paint event, so the font, pen, brush and antialiasing set
    // here are undone by restore() before the next row.
    painter->save();
    int y = r.top() + l.padY;
    const int titleHeight = l.textHeight(l.title, c.titleWidth, title);
    // Position and value are centred in the height of one value line, which keeps them level with
    // the top of a title that wraps to several lines.
    const int firstLine = QFontMetrics(l.value).height();

    painter->setFont(l.position);
    painter->setPen(s.onSurfaceVariant);
    painter->drawText(QRect(r.left() + l.padX, y, l.positionWidth, firstLine), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::number(index.data(AnalysisRowsModel::PositionRole).toInt()));

    painter->setFont(l.title);
    painter->setPen(s.onSurface);
    painter->drawText(QRect(c.titleLeft, y, c.titleWidth, titleHeight), Qt::TextWordWrap, title);

    painter->setFont(l.value);
    painter->setPen(warn ? s.error : s.onSurface);
    // QRect::right() is left + width - 1, hence the + 1. For a row 0 to 399 with padding 16 and a
    // value 60 wide, the rectangle starts at 324 and its last pixel is 383.
    painter->drawText(QRect(r.right() - l.padX - c.valueWidth + 1, y, c.valueWidth, firstLine),
                      Qt::AlignRight | Qt::AlignVCenter, value);

    // Moves on by the taller of the two, as sizeHint does, since a short title can be lower than
    // the value beside it.
    y += std::max(titleHeight, firstLine);
    if (!subtitle.isEmpty()) {
        y += scaled(2);
        const int h = l.textHeight(l.subtitle, c.titleWidth, subtitle);
        painter->setFont(l.subtitle);
        painter->setPen(s.onSurfaceVariant);
        painter->drawText(QRect(c.titleLeft, y, c.titleWidth, h), Qt::TextWordWrap, subtitle);
        y += h;
    }
    if (bar.isValid()) {
        y += l.barGap();
        // The track runs from the title's left edge to the right padding, below the value as well:
        // 399 - 16 - 54 + 1 = 330 in the example of columns().
        const int width = r.right() - l.padX - c.titleLeft + 1;
        const double fill = std::clamp(bar.toDouble(), 0.0, 1.0);
        const qreal radius = l.barHeight() / 2.0;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.surfaceContainerHighest);
        painter->drawRoundedRect(QRectF(c.titleLeft, y, width, l.barHeight()), radius, radius);
        if (fill > 0) {
            painter->setBrush(warn ? s.error : s.primary);
            // A small share is widened to the bar's height so that its rounded ends still fit:
            // 0.005 of 330 would be 1.65, and 4 is drawn.
            painter->drawRoundedRect(
                QRectF(c.titleLeft, y, std::max<qreal>(width * fill, l.barHeight()), l.barHeight()), radius, radius);
        }
    }
    painter->restore();
}

// ---- rows view ----

AnalysisRowsView::AnalysisRowsView(QWidget* parent) : QWidget(parent), m_delegate(new AnalysisRowDelegate(this))
{
    setObjectName(QStringLiteral("analysis-rows"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Titles wrap, so the height depends on the width, and this flag tells a layout to ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Borrows the model without owning it; the caller passes null before destroying it. The old model
// is disconnected first, so a later reset of it no longer touches this view.
void AnalysisRowsView::setModel(AnalysisRowsModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &QAbstractItemModel::modelReset, this, &AnalysisRowsView::relayout);
    relayout();
}

void AnalysisRowsView::relayout()
{
    // No real width equals -1, so the next call to offsets() measures again. This comes before
    // updateGeometry(), which leads the layout to ask for the height.
    m_offsetsWidth = -1;
    updateGeometry();
    update();
}

// Returns the top of each row plus the end of the last: heights 40 and 60 give {0, 40, 100}, and
// no model gives {0}, so back() is valid in both cases. One width is cached at a time, and a call
// with another width overwrites the vector behind the returned reference.
const std::vector<int>& AnalysisRowsView::offsets(int width) const
{
    if (m_offsetsWidth != width) {
        m_offsets.clear();
        const int rows = m_model ? m_model->rowCount() : 0;
        m_offsets.reserve(size_t(rows) + 1);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 0);
        int y = 0;
        for (int i = 0; i < rows; ++i) {
            m_offsets.push_back(y);
            y += m_delegate->sizeHint(option, m_model->index(i)).height();
        }
        m_offsets.push_back(y);
        m_offsetsWidth = width;
    }
    return m_offsets;
}

int AnalysisRowsView::heightForWidth(int width) const { return offsets(width).back(); }

QSize AnalysisRowsView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : scaled(360);
    return QSize(scaled(360), heightForWidth(width));
}

QRect AnalysisRowsView::rowRect(int row) const
{
    const std::vector<int>& top = offsets(width());
    // Row i needs entry i + 1 for its height, so the last entry is not a row. With {0, 40, 100},
    // row 1 is 60 high and row 2 yields an empty rectangle.
    if (row < 0 || row + 1 >= int(top.size()))
        return {};
    return QRect(0, top[size_t(row)], width(), top[size_t(row) + 1] - top[size_t(row)]);
}

void AnalysisRowsView::paintEvent(QPaintEvent* event)
{
    if (!m_model)
        return;
    const std::vector<int>& top = offsets(width());
    const QRect exposed = event->rect();
    // The first row reaching into the exposed area.
    auto first = std::upper_bound(top.begin(), top.end() - 1, exposed.top());
    // upper_bound finds the first row starting below the exposed top, and the row before it
    // reaches into the area. With tops {0, 40, 100} and an exposed top of 50 it finds index 2, so
    // painting starts at row 1. The max covers an empty list.
    int row = std::max(0, int(first - top.begin()) - 1);
    QPainter painter(this);
    QStyleOptionViewItem option;
    option.initFrom(this);
    const int rows = m_model->rowCount();
    for (; row < rows && top[size_t(row)] <= exposed.bottom(); ++row) {
        option.rect = QRect(0, top[size_t(row)], width(), top[size_t(row) + 1] - top[size_t(row)]);
        m_delegate->paint(&painter, option, m_model->index(row));
    }
}

void AnalysisRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // If the layout has already measured this width, the cached tops still fit and are kept.
    if (m_offsetsWidth != width()) {
        m_offsetsWidth = -1;
        updateGeometry();
    }
}

void AnalysisRowsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font or style can change row heights at an unchanged width, which the width check in
    // offsets() would not notice.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}

// ---- the page ----

PharmacyAnalysisListScreen::PharmacyAnalysisListScreen(const QString& title, std::vector<AnalysisTab> tabs,
                                                       QWidget* parent)
    : QWidget(parent), m_tabs(std::move(tabs))
{
    setObjectName(QStringLiteral("pharmacy-analysis-list"));
    const ColorScheme& s = scheme();
    for (AnalysisTab& tab : m_tabs) {
        std::vector<std::unique_ptr<AnalysisRowsModel>> models;
        // Builds m_models[tab][sort] with the same indexes as m_tabs. The rows are moved out, so
        // afterwards m_tabs serves for titles, notes and sort labels, and rows are read through
        // the models.
        for (AnalysisSort& sort : tab.sorts)
            models.push_back(std::make_unique<AnalysisRowsModel>(std::move(sort.rows)));
        m_models.push_back(std::move(models));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(title, this);
    layout->addWidget(m_bar);

    // A single tab gets no strip and m_tabBar stays null, so code using it has to check.
    if (m_tabs.size() >= 2) {
        m_tabBar = new QTabBar(this);
        m_tabBar->setObjectName(QStringLiteral("analysis-tabs"));
        m_tabBar->setExpanding(false);
        m_tabBar->setUsesScrollButtons(true);
        m_tabBar->setDrawBase(false);
        m_tabBar->setElideMode(Qt::ElideNone);
        TextScale::setFont(m_tabBar, 14, QFont::DemiBold);
        for (const AnalysisTab& tab : m_tabs)
            m_tabBar->addTab(tab.title);
        auto* strip = new QHBoxLayout;
        strip->setContentsMargins(scaled(8), 0, scaled(8), 0);
        strip->addWidget(m_tabBar, 1, Qt::AlignLeft);
        layout->addLayout(strip);
        // Connected after the tabs are added, so filling the strip does not call showTab. Qt
        // reports -1 when no tab is current.
        connect(m_tabBar, &QTabBar::currentChanged, this, [this](int i) {
            if (i >= 0)
                showTab(i);
        });
    }

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("analysis-search"));
    m_search->setPlaceholderText(QStringLiteral("Ürün adı, barkod ya da firma ara"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    TextScale::setFont(m_search, 14);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(scaled(16), scaled(8), scaled(16), scaled(8));
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Folds the text the way the models folded their rows, and trims it so a trailing space
        // does not hide matches. The query is kept here because it applies to every tab.
        m_query = foldSearch(text.trimmed());
        showCurrent();
    });

    QVBoxLayout* column = scrollColumn(this, 900, ColumnStyle{QMargins(0, 0, 0, 0), Qt::AlignTop, true, 6, 1}, &m_area);
    m_note = textLabel(QString(), 12, nullptr, QStringLiteral("muted"));
    m_note->setObjectName(QStringLiteral("analysis-note"));
    m_note->setContentsMargins(scaled(16), 0, scaled(16), 0);
    column->addWidget(m_note);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("analysis-sorts"));
    m_chips->setContentsMargins(scaled(16), 0, scaled(16), 0);
    auto* chips = new FlowLayout(m_chips, scaled(8));
    chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);
    m_count = textLabel(QString(), 12, nullptr, QStringLiteral("muted"));
    m_count->setObjectName(QStringLiteral("analysis-count"));
    m_count->setContentsMargins(scaled(16), 0, scaled(16), 0);
    column->addWidget(m_count);
    m_rows = new AnalysisRowsView;
    column->addWidget(m_rows);
    m_empty = textLabel(QStringLiteral("Gösterilecek satır yok."), 14, nullptr, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("analysis-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(scaled(16), scaled(24), scaled(16), scaled(24));
    column->addWidget(m_empty);
    column->addSpacing(scaled(24));

    // Runs last because it uses the note, chips, count, rows and empty label created above.
    showCurrent();
}

// Members such as m_models are destroyed before the QWidget base deletes its child widgets, so the
// view outlives the models for a moment.
PharmacyAnalysisListScreen::~PharmacyAnalysisListScreen()
{
    // The view must let go of the models before they are destroyed.
    m_rows->setModel(nullptr);
}

// The remembered sort of the current tab, or 0 if none was chosen, held within the tab's range. A
// tab without sorts gives last = -1, and the inner max turns that into 0.
int PharmacyAnalysisListScreen::shownSort() const
{
    if (m_tabs.empty())
        return 0;
    const int last = int(m_tabs[size_t(m_tab)].sorts.size()) - 1;
    return std::clamp(m_sortOf.value(m_tab, 0), 0, std::max(0, last));
}

void PharmacyAnalysisListScreen::showTab(int tab)
{
    if (tab < 0 || tab >= int(m_tabs.size()) || tab == m_tab)
        return;
    // Set before the strip is moved: setCurrentIndex emits currentChanged, which calls showTab
    // again, and that call ends at the tab == m_tab check.
    m_tab = tab;
    if (m_tabBar && m_tabBar->currentIndex() != tab)
        m_tabBar->setCurrentIndex(tab);
    showCurrent();
}

void PharmacyAnalysisListScreen::chooseSort(int sort)
{
    if (m_tabs.empty() || sort < 0 || sort >= int(m_tabs[size_t(m_tab)].sorts.size()))
        return;
    // Remembered per tab, so coming back to a tab restores its sort.
    m_sortOf[m_tab] = sort;
    showCurrent();
}

// Brings the whole page in line with m_tab, m_sortOf and m_query. Changes to any of the three are
// followed by a call to it.
void PharmacyAnalysisListScreen::showCurrent()
{
    const ColorScheme& s = scheme();
    if (m_tabs.empty() || m_tabs[size_t(m_tab)].sorts.empty()) {
        m_note->hide();
        m_chips->hide();
        m_rows->setModel(nullptr);
        m_count->setText(QStringLiteral("0 satır"));
        m_empty->show();
        return;
    }
    const AnalysisTab& tab = m_tabs[size_t(m_tab)];
    const int sort = shownSort();

    m_note->setText(tab.note.value_or(QString()));
    m_note->setVisible(tab.note.has_value() && !tab.note->isEmpty());

    QLayout* chips = m_chips->layout();
    while (QLayoutItem* item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With one sort there is nothing to choose, so no chips are made and the row is hidden.
    if (tab.sorts.size() >= 2) {
        for (int i = 0; i < int(tab.sorts.size()); ++i) {
            auto* chip = new QPushButton(tab.sorts[size_t(i)].label, m_chips);
            chip->setObjectName(QStringLiteral("analysis-sort-%1").arg(i));
            chip->setCheckable(true);
            chip->setChecked(i == sort);
            chip->setCursor(Qt::PointingHandCursor);
            TextScale::setFont(chip, 13, i == sort ? QFont::DemiBold : QFont::Normal);
            chip->setStyleSheet(
                QStringLiteral("QPushButton { border: 1px solid %1; border-radius: %2px; padding: %3px %4px; "
                               "background: %5; color: %6; }")
                    .arg(rgb(i == sort ? s.primary : s.outline))
                    .arg(scaled(8))
                    .arg(scaled(4))
                    .arg(scaled(12))
                    .arg(rgb(i == sort ? s.primaryContainer : s.surface))
                    .arg(rgb(i == sort ? s.onPrimaryContainer : s.onSurfaceVariant)));
            connect(chip, &QPushButton::clicked, this, [this, i] { chooseSort(i); });
            chips->addWidget(chip);
        }
    }
    m_chips->setVisible(tab.sorts.size() >= 2);

    AnalysisRowsModel* model = m_models[size_t(m_tab)][size_t(sort)].get();
    // The query goes only to the model about to be shown, so the others may still hold an older
    // one until they are picked. Setting it before setModel means a newly picked model is filtered
    // before the view measures it.
    model->setQuery(m_query);
    m_rows->setModel(model);
    updateCount();
}

// Reads the counts from the view's model, so it has to follow setModel. With a query it shows
// matches and total, such as "12 / 340 satır", otherwise just the total. Either the rows or the
// empty text is visible, never both.
void PharmacyAnalysisListScreen::updateCount()
{
    AnalysisRowsModel* model = m_rows->model();
    const int shown = model ? model->rowCount() : 0;
    const int total = model ? model->total() : 0;
    m_count->setText(m_query.isEmpty() ? QString::number(total) + QStringLiteral(" satır")
                                       : QString::number(shown) + QStringLiteral(" / ") + QString::number(total)
                                             + QStringLiteral(" satır"));
    m_rows->setVisible(shown > 0);
    m_empty->setVisible(shown == 0);
}

} // namespace rudo
