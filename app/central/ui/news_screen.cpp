/*
 * Draws stored news items as cards in a list and lets the reader narrow them to one source or open
 * one of them. NewsScreen asks NewsService for data, NewsListModel holds the filtered copy, and
 * NewsDelegate measures and paints each row straight from that model. Refreshes, chip taps and the
 * service's changed signal all end in rebuild(), which derives the whole page from the service,
 * m_selected, m_errors and m_loading. A change of state therefore sets the member first and calls
 * rebuild() afterwards.
 */
#include "central/ui/news_screen.h"

#include "central/ui/feed_widgets.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/choice_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

// The margins lie outside the painted card and the padding inside it. sizeHint() and paint() both
// work from these values, so a change here moves the measured height and the drawing together.
constexpr int kNewsMaxWidth = 900;
constexpr int kNewsHMargin = 4;
constexpr int kNewsVMargin = 3;
constexpr int kNewsPadding = 12;
constexpr int kIconSize = 22;
constexpr int kTitleLines = 4;

QFont newsTitleFont() { return TextScale::font(15, QFont::Bold); }
QFont subtitleFont() { return TextScale::font(12); }

// Shared by the painted second line and the accessible description, so both give the same source
// and age.
QString subtitleOf(const NewsItem& item)
{
    return item.source + QStringLiteral(" · ") + forumAgo(item.referenceTime());
}

// Subtracts both outer margins, the icon and three paddings: left of the text, between text and
// icon, and right of the icon. That is 66 pixels in all, so a 400 pixel row leaves 334 for text; a
// 100 pixel row would leave 34 and gets the floor of 40, which keeps wrapping possible before the
// view has a real width.
int newsTextWidth(int rowWidth) { return std::max(40, rowWidth - 2 * kNewsHMargin - 3 * kNewsPadding - kIconSize); }

} // namespace

class NewsListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset pair makes the view drop its indexes and ask for sizes again. The delegate indexes
    // items() by row without a bounds check, so swapping the list outside the pair could leave it
    // painting rows that no longer exist.
    void setItems(QList<NewsItem> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    const QList<NewsItem>& items() const { return m_items; }

    // A valid parent is a row, and rows of this flat list have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const NewsItem& item = m_items[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        // The full title, since the card cuts it after kTitleLines lines.
        case Qt::ToolTipRole:
            return item.title;
        case Qt::AccessibleDescriptionRole:
            return subtitleOf(item);
        // A key made from the current position, "news-item-0" for the first row; the same item
        // gets another key when the filter or the order changes.
        case Qt::UserRole:
            return QStringLiteral("news-item-%1").arg(index.row());
        default:
            return {};
        }
    }

private:
    QList<NewsItem> m_items;
};

namespace {

class NewsDelegate : public QStyledItemDelegate {
public:
    NewsDelegate(const NewsListModel* model, QListView* view) : QStyledItemDelegate(view), m_model(model), m_view(view)
    {}

    // Must wrap with the same font, text width and line limit as paint(), or the text would not
    // fit its card. With a two-line title, 20 pixel title lines and a 16 pixel subtitle, the text
    // takes 40 + 4 + 16 = 60 and the row 60 + 24 + 6 = 90 pixels.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        const NewsItem& item = m_model->items()[index.row()];
        const int lines = int(wrappedLines(item.title, newsTitleFont(), newsTextWidth(width), kTitleLines).size());
        const int text = lines * QFontMetrics(newsTitleFont()).height() + 4 + QFontMetrics(subtitleFont()).height();
        return {width, std::max(text, kIconSize) + 2 * kNewsPadding + 2 * kNewsVMargin};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const NewsItem& item = m_model->items()[index.row()];
        // The painter is shared with the other rows, so its pen, brush, font and hints are put
        // back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        const QRect card = option.rect.adjusted(kNewsHMargin, kNewsVMargin, -kNewsHMargin, -kNewsVMargin);
        p->setPen(Qt::NoPen);
        p->setBrush(s.surfaceContainerLow);
        p->drawRoundedRect(card, 12, 12);
        // A 6 % layer of the text colour over the same rounded shape marks the row under the
        // pointer or with the keyboard focus.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor ink = s.onSurface;
            ink.setAlphaF(0.06);
            p->setBrush(ink);
            p->drawRoundedRect(card, 12, 12);
        }
        const QRect icon(card.right() - kNewsPadding - kIconSize, card.center().y() - kIconSize / 2, kIconSize,
                         kIconSize);
        p->setFont(MaterialIcons::font(kIconSize));
        p->setPen(s.onSurfaceVariant);
        p->drawText(icon, Qt::AlignCenter, MaterialIcons::resolve(QStringLiteral("open_in_new")));

        // Outside text, drawn as plain text.
        const int left = card.left() + kNewsPadding;
        const int width = newsTextWidth(option.rect.width());
        int y = card.top() + kNewsPadding;
        const QFontMetrics titleMetrics(newsTitleFont());
        p->setFont(newsTitleFont());
        p->setPen(s.onSurface);
        for (const QString& line : wrappedLines(item.title, newsTitleFont(), width, kTitleLines)) {
            // drawText() takes the baseline, hence the ascent added to the top of the line.
            p->drawText(left, y + titleMetrics.ascent(), line);
            y += titleMetrics.height();
        }
        y += 4;
        const QFontMetrics subMetrics(subtitleFont());
        p->setFont(subtitleFont());
        p->setPen(s.onSurfaceVariant);
        p->drawText(left, y + subMetrics.ascent(), subMetrics.elidedText(subtitleOf(item), Qt::ElideRight, width));
        p->restore();
    }

private:
    const NewsListModel* m_model;
    QListView* m_view;
};

} // namespace

NewsScreen::NewsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("newsScreen"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kNewsMaxWidth);
    // The column takes the width up to kNewsMaxWidth; beyond that the two stretches share the
    // rest, which centres it.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_refresh = feedGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("news-refresh"), 22,
                                column);
    connect(m_refresh, &QToolButton::clicked, this, &NewsScreen::startRefresh);
    top->addWidget(m_refresh);
    v->addLayout(top);

    m_progress = thinProgressBar(column);
    m_progress->setObjectName(QStringLiteral("news-progress"));
    m_progress->hide();
    v->addWidget(m_progress);

    m_errorHost = new QWidget(column);
    m_errorColumn = new QVBoxLayout(m_errorHost);
    m_errorColumn->setContentsMargins(0, 0, 0, 0);
    m_errorColumn->setSpacing(6);
    v->addWidget(m_errorHost);

    m_chipHost = new QWidget(column);
    m_chips = new FlowLayout(m_chipHost, 8, 6);
    v->addWidget(m_chipHost);

    m_updated = textLabel({}, 12, column, QStringLiteral("muted"));
    m_updated->setObjectName(QStringLiteral("news-updated"));
    m_updated->setTextFormat(Qt::PlainText);
    v->addWidget(m_updated);

    m_empty = textLabel(QStringLiteral("Gösterilecek haber yok. Yenilemeyi deneyin."), 14, column,
                        QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("news-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // Takes the list's room while the list is hidden.
    v->addWidget(m_empty, 1);

    m_list = cardListView(column, QStringLiteral("news-list"));
    // The view takes no ownership of a model or delegate, so both are given the list as parent and
    // go away with it.
    m_model = new NewsListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NewsDelegate(m_model, m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    v->addWidget(m_list, 1);

    auto* note = textLabel(
        QStringLiteral("Haberler ilgili yayın organlarına aittir; burada yalnızca başlık ve bağlantı "
                       "gösterilir, haber kaynağın sitesinde açılır. Nöbetçi eczane listeleri ayrı "
                       "modülde yer alır."),
        11, column, QStringLiteral("muted"));
    note->setObjectName(QStringLiteral("news-note"));
    v->addWidget(note);

    connect(&NewsService::instance(), &NewsService::changed, this, &NewsScreen::rebuild);
    // Comes after all widgets and the model are created, because rebuild() uses them without null
    // checks. The stale check follows it, so stored items are on the page before a refresh begins.
    rebuild();
    if (NewsService::instance().isStale())
        startRefresh();
}

const QList<NewsItem>& NewsScreen::shownItems() const { return m_model->items(); }

void NewsScreen::startRefresh() { startDetached(runRefresh(), QStringLiteral("NewsScreen.refresh")); }

// m_loading is a counter, not a flag: startRefresh() can be called while another refresh runs, and
// the page stays in its loading state until the last one has ended.
QCoro::Task<> NewsScreen::runRefresh()
{
    // The page may be destroyed while the refresh is awaited, so after the co_await members are
    // reached through this pointer alone.
    QPointer<NewsScreen> self(this);
    ++m_loading;
    rebuild();
    std::exception_ptr failure;
    NewsRefreshResult result;
    try {
        auto refreshing = NewsService::instance().refresh();
        result = co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // A refresh that threw has no result to show, so the bands of the previous one stay.
        if (!failure)
            self->m_errors = result.errors;
        --self->m_loading;
        self->rebuild();
    }
    // A failed store goes on to the error record.
    if (failure)
        std::rethrow_exception(failure);
}

void NewsScreen::tapSource(const std::optional<QString>& id)
{
    // With "a" selected, tapping "a" clears the filter and tapping "b" moves it to "b"; an empty
    // id clears it too.
    m_selected = id && id != m_selected ? id : std::nullopt;
    rebuild();
}

void NewsScreen::openRow(int row)
{
    // The row comes from outside, so a negative one, or one past the end of the current list, is
    // ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    openWebLink(this, m_model->items()[row].link);
}

void NewsScreen::rebuild()
{
    NewsService& service = NewsService::instance();
    m_refresh->setEnabled(!isLoading());
    m_progress->setVisible(isLoading());

    // takeAt() hands over the layout item, and deleting that does not delete its widget, so both
    // are deleted.
    while (QLayoutItem* item = m_errorColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [name, message] : m_errors)
        m_errorColumn->addWidget(feedErrorBand(name + QStringLiteral(" alınamadı: ") + message,
                                               QStringLiteral("news-error-") + name, m_errorHost));
    m_errorHost->setVisible(!m_errors.isEmpty());

    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* all = choiceChip(QStringLiteral("Tümü"), !m_selected, QStringLiteral("news-src-all"), m_chipHost);
    // Queued, because tapSource() leads to rebuild(), which deletes the chips at once. A direct
    // call would destroy the button while its own clicked signal is still being delivered.
    connect(
        all, &QToolButton::clicked, this, [this] { tapSource(std::nullopt); }, Qt::QueuedConnection);
    m_chips->addWidget(all);
    for (const NewsSource& source : service.sources()) {
        if (!source.enabled)
            continue;
        auto* chip = choiceChip(source.name, m_selected == source.id, QStringLiteral("news-src-") + source.id,
                                m_chipHost);
        // The handler runs after this loop is over, so it keeps its own copy of the id.
        const QString id = source.id;
        connect(
            chip, &QToolButton::clicked, this, [this, id] { tapSource(id); }, Qt::QueuedConnection);
        m_chips->addWidget(chip);
    }

    const std::optional<QDateTime> last = service.lastRefresh();
    m_updated->setText(last ? QStringLiteral("Son güncelleme: ") + forumAgo(*last)
                            : QStringLiteral("Henüz güncellenmedi."));

    QList<NewsItem> shown;
    for (NewsItem& item : service.items())
        if (!m_selected || item.sourceId == *m_selected)
            shown.append(std::move(item));
    // With no items during a refresh both the list and this text are hidden, so the page does not
    // claim there is no news before the answer is in.
    m_empty->setVisible(shown.isEmpty() && !isLoading());
    m_list->setVisible(!shown.isEmpty());
    m_model->setItems(std::move(shown));
}

} // namespace rudo
