/*
 * Shows agency announcements as painted cards, one list per tab, and opens a card's link when the
 * user picks it. Each list puts the stored copy into m_result, starts a load, and lets showResult
 * derive the widgets' state from m_result and the number of running loads. The items then go to
 * the model. The delegate measures and paints them from the same wrapped lines, so sizeHint and
 * paint have to agree on fonts, gaps and width. The load is a coroutine that can outlast its
 * widget, so it checks a guarded pointer after waiting.
 */
#include "central/ui/announcements_screen.h"

#include "central/announcement_service.h"
#include "central/ui/feed_widgets.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/titck_site.h"
#include "core/tr_date.h"
#include "core/url_launcher.h"
#include "drugs/recall_watcher.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo {

namespace {

constexpr int kMaxWidth = 900;
// The margins lie outside the card's border, the padding inside it. Measuring and painting both
// count with these values, so a change here moves both together.
constexpr int kHMargin = 4;
constexpr int kVMargin = 4;
constexpr int kPadding = 12;
constexpr int kGap = 4;
constexpr int kSummaryLines = 3;

// Fixed rather than taken from the scheme. The badge text over it is fixed white, so the pair
// keeps its contrast in every theme.
const QColor kRecallRed(0xC6, 0x28, 0x28);
const QString kRecallLabel = QStringLiteral("GERİ ÇEKME / BLOKAJ");

enum Role { kDateRole = Qt::UserRole + 1, kRecallRole, kSummaryRole, kTagsRole };

QFont dateFont() { return TextScale::font(12, QFont::Bold); }
QFont badgeFont() { return TextScale::font(11, QFont::ExtraBold); }
QFont titleFont() { return TextScale::font(15, QFont::Bold); }
QFont summaryFont() { return TextScale::font(13); }
QFont tagsFont() { return TextScale::font(12); }

QString dateText(const Announcement& a) { return a.date ? formatDateShort(*a.date) : QString(); }
QString tagsText(const Announcement& a) { return a.tags.join(QStringLiteral(" · ")); }

// The width left for text in a row, but at least 60 pixels so that wrapping still has room in a
// very narrow view. A 600 pixel row leaves 600 - 8 - 24 = 568; an 80 pixel row would leave 48 and
// gets 60.
int textWidth(int rowWidth) { return std::max(60, rowWidth - 2 * kHMargin - 2 * kPadding); }

// The laid-out text blocks of one card at a row width.
struct CardLines {
    QStringList title;
    QStringList summary;
    QStringList tags;
};

// Breaks the card's texts into lines for one row width. Both sizeHint and paint come through here,
// which keeps the measured height in step with the drawn lines. An empty summary or tag list
// leaves its block empty, and both sides then drop the gap before it.
CardLines layoutCard(const Announcement& a, int rowWidth)
{
    const int width = textWidth(rowWidth);
    CardLines lines;
    lines.title = wrappedLines(a.title, titleFont(), width);
    if (!a.summary.isEmpty())
        lines.summary = wrappedLines(a.summary, summaryFont(), width, kSummaryLines);
    if (!a.tags.isEmpty())
        lines.tags = wrappedLines(tagsText(a), tagsFont(), width);
    return lines;
}

// Adds up the same steps that paint walks down, so a change to one needs the same change in the
// other or text runs out of its card. With a date height of 16 and a badge height of 14 the first
// line is max(16, 14 + 4) = 18; two title lines of 20 and no other text give 12 + 18 + 4 + 40 + 12
// = 86.
int cardHeight(const CardLines& lines)
{
    int h = kPadding + std::max(QFontMetrics(dateFont()).height(), QFontMetrics(badgeFont()).height() + 4) + kGap;
    h += int(lines.title.size()) * QFontMetrics(titleFont()).height();
    if (!lines.summary.isEmpty())
        h += kGap + int(lines.summary.size()) * QFontMetrics(summaryFont()).height();
    if (!lines.tags.isEmpty())
        h += kGap + int(lines.tags.size()) * QFontMetrics(tagsFont()).height();
    return h + kPadding;
}

} // namespace

class AnnouncementListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the whole list. The reset makes the view drop its current row and selection, and
    // references handed out by at() end here.
    void setItems(QList<Announcement> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    // Does not check the row; the caller has to pass one below rowCount().
    const Announcement& at(int row) const { return m_items[row]; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // isValid() already rules out negative rows, so only the upper end needs a test.
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const Announcement& a = m_items[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return a.title;
        case kDateRole:
            return dateText(a);
        case kRecallRole:
            return a.isRecall();
        case kSummaryRole:
            return a.summary;
        case kTagsRole:
            return tagsText(a);
        default:
            return {};
        }
    }

private:
    QList<Announcement> m_items;
};

namespace {

class AnnouncementDelegate : public QStyledItemDelegate {
public:
    AnnouncementDelegate(const AnnouncementListModel* model, QListView* view)
        : QStyledItemDelegate(view), m_model(model), m_view(view)
    {}

    // The height depends on how the text wraps, so it holds only for the viewport width it was
    // measured at. paint wraps at its row's width, and the two have to be equal for the text to
    // fit.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        return {width, cardHeight(layoutCard(m_model->at(index.row()), width)) + 2 * kVMargin};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const Announcement& a = m_model->at(index.row());
        const CardLines lines = layoutCard(a, option.rect.width());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        const QRect card = option.rect.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
        p->setPen(QPen(s.outlineVariant, 1));
        p->setBrush(s.surfaceContainerLow);
        // The half pixel inset puts the one pixel border on pixel centres, so its straight edges
        // stay sharp under antialiasing.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Hover and keyboard focus get the same faint ink over the finished card, before any text
        // is drawn, so the text keeps its full colour.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor ink = s.onSurface;
            ink.setAlphaF(0.06);
            p->setPen(Qt::NoPen);
            p->setBrush(ink);
            p->drawRoundedRect(card, 12, 12);
        }

        // Outside text throughout, drawn as plain text.
        const int left = card.left() + kPadding;
        // Takes the row's width, not the card's, because textWidth subtracts the margins itself.
        const int width = textWidth(option.rect.width());
        int y = card.top() + kPadding;
        const QFontMetrics dateMetrics(dateFont());
        const QFontMetrics badgeMetrics(badgeFont());
        const int firstLine = std::max(dateMetrics.height(), badgeMetrics.height() + 4);
        // Moves right past the date, so the badge follows it, or starts at the left edge when
        // there is no date.
        int x = left;
        const QString date = dateText(a);
        if (!date.isEmpty()) {
            p->setFont(dateFont());
            p->setPen(s.primary);
            p->drawText(QRect(x, y, width, firstLine), Qt::AlignLeft | Qt::AlignVCenter, date);
            x += dateMetrics.horizontalAdvance(date) + 8;
        }
        if (a.isRecall()) {
            // The 12 extra pixels leave 6 on each side of the centred label.
            const QRect badge(x, y, badgeMetrics.horizontalAdvance(kRecallLabel) + 12, firstLine);
            p->setPen(Qt::NoPen);
            p->setBrush(kRecallRed);
            p->drawRoundedRect(badge, 4, 4);
            p->setFont(badgeFont());
            p->setPen(Qt::white);
            p->drawText(badge, Qt::AlignCenter, kRecallLabel);
        }
        y += firstLine + kGap;

        // Draws lines that are already broken and moves the shared y down past them. drawText
        // takes a baseline here, hence the ascent.
        auto drawBlock = [&](const QStringList& block, const QFont& font, const QColor& colour) {
            const QFontMetrics metrics(font);
            p->setFont(font);
            p->setPen(colour);
            for (const QString& line : block) {
                p->drawText(left, y + metrics.ascent(), line);
                y += metrics.height();
            }
        };
        drawBlock(lines.title, titleFont(), s.onSurface);
        if (!lines.summary.isEmpty()) {
            y += kGap;
            drawBlock(lines.summary, summaryFont(), s.onSurfaceVariant);
        }
        if (!lines.tags.isEmpty()) {
            y += kGap;
            drawBlock(lines.tags, tagsFont(), s.onSurfaceVariant);
        }
        p->restore();
    }

private:
    const AnnouncementListModel* m_model;
    QListView* m_view;
};

} // namespace

AnnouncementList::AnnouncementList(AnnouncementKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("duyuru-") + announcementKindName(kind));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    outer->addWidget(column, 1);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_source = textLabel({}, 12, column, QStringLiteral("muted"));
    m_source->setObjectName(QStringLiteral("duyuru-kaynak"));
    m_source->setTextFormat(Qt::PlainText);
    m_source->setWordWrap(false);
    top->addWidget(m_source, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_refresh = feedGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("duyuru-yenile"),
                                22, column);
    connect(m_refresh, &QToolButton::clicked, this, &AnnouncementList::startLoad);
    top->addWidget(m_refresh);
    v->addLayout(top);

    m_progress = thinProgressBar(column);
    m_progress->setObjectName(QStringLiteral("duyuru-yukleniyor"));
    v->addWidget(m_progress);
    m_band = feedErrorBand({}, QStringLiteral("duyuru-bant"), column);
    v->addWidget(m_band);

    m_empty = textLabel(QStringLiteral("Duyuru bulunamadı."), 14, column, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("duyuru-yok"));
    m_empty->setAlignment(Qt::AlignCenter);
    v->addWidget(m_empty, 1);

    m_list = cardListView(column, QStringLiteral("duyuru-liste"));
    m_model = new AnnouncementListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AnnouncementDelegate(m_model, m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    v->addWidget(m_list, 1);
    // Takes the room left when neither the list nor the empty note shows (a
    // failure without a stored copy), so the band stays at the top.
    v->addStretch(0);

    // Has to come before startLoad(), whose first showResult() then already has the stored items
    // to show while the load runs.
    if (auto cached = AnnouncementService::instance().cached(kind))
        m_result = std::move(*cached);
    // Depends on the list being built, not on its tab being open: AnnouncementsScreen builds its
    // lists together, so opening the screen is enough to mark recalls read.
    if (kind == AnnouncementKind::recall)
        startDetached(RecallWatcher::instance().markRead(), QStringLiteral("AnnouncementList.markRead"));
    // Stays last, because runLoad() runs up to its first wait at once and its showResult() touches
    // the widgets and the model made above.
    startLoad();
}

// Without a stored copy and its time there is no date to name, so the error text itself is shown.
// With them, a page that had no cards reads as unreadable and other failures as no connection.
QString AnnouncementList::bandText(const AnnouncementResult& result)
{
    if (!result.error)
        return {};
    if (result.fromCache && result.at) {
        const QString date = formatDateShort(*result.at);
        return result.failure == AnnouncementFailure::pageWithoutCards
                   ? QStringLiteral("Duyurular okunamadı; ") + date + QStringLiteral(" tarihli kayıt gösteriliyor.")
                   : QStringLiteral("İnternete bağlanılamadı; ") + date
                         + QStringLiteral(" tarihli kayıt gösteriliyor.");
    }
    return QStringLiteral("Duyurular alınamadı: ") + *result.error;
}

void AnnouncementList::startLoad() { startDetached(runLoad(), QStringLiteral("AnnouncementList.load")); }

QCoro::Task<> AnnouncementList::runLoad()
{
    QPointer<AnnouncementList> self(this);
    const AnnouncementKind kind = m_kind;
    // A count rather than a flag: the refresh button stays usable during a load, so loads can
    // overlap, and the progress bar hides only after the last one ends.
    ++m_loading;
    showResult();
    std::optional<AnnouncementResult> result;
    try {
        auto loading = AnnouncementService::instance().load(kind);
        result = co_await std::move(loading);
    } catch (...) {
        // load never throws; should it, the list still leaves its loading state.
    }
    // The widget may have been destroyed during the wait, so no member is touched before this
    // test.
    if (!self)
        co_return;
    // With overlapping loads the one that ends last is shown. Without a result the earlier one
    // stays.
    if (result)
        self->m_result = std::move(*result);
    --self->m_loading;
    self->showResult();
}

void AnnouncementList::showResult()
{
    m_progress->setVisible(isLoading());
    const QString band = bandText(m_result);
    m_band->setText(band);
    m_band->setVisible(!band.isEmpty());
    // The source line counts freshly loaded items only; a result with an error has the band
    // instead.
    const bool hasSource = !m_result.error && m_result.at;
    m_source->setText(hasSource
                          ? QStringLiteral("Kaynak: %1 · %2 duyuru").arg(TitckSite::host()).arg(m_result.items.size())
                          : QString());
    m_source->setVisible(hasSource);
    // "Nothing found" is claimed only after a load has ended without an error. During a first load
    // with no stored copy neither this note nor the list shows.
    m_empty->setVisible(!isLoading() && m_result.items.isEmpty() && !m_result.error);
    m_list->setVisible(!m_result.items.isEmpty());
    m_model->setItems(m_result.items);
}

// Opens only an address that passes safeHttpLink. Failures are told in the snack bar, or pass
// silently when the widget has no host for one.
void AnnouncementList::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const std::optional<QString> link = safeHttpLink(m_model->at(row).url);
    SnackBarHost* bar = SnackBarHost::of(this);
    if (!link) {
        if (bar)
            bar->showMessage(QStringLiteral("Bağlantı geçerli bir http(s) adresi değil."), 4000);
        return;
    }
    // The link is read as already percent-encoded text.
    if (!UrlLauncher::open(QUrl::fromEncoded(link->toUtf8())) && bar)
        bar->showMessage(QStringLiteral("Bağlantı açılamadı."), 4000);
}

AnnouncementsScreen::AnnouncementsScreen(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("announcementsScreen"));
    // The agenda's own tab look, centred under its tabs, on no frame.
    styleUnderlinedTabs(tabBar());
    setStyleSheet(QStringLiteral("QTabWidget::tab-bar { alignment: center; } QTabWidget::pane { border: none; }"));
    // The lists are all built up front, so each starts its own load now and the tabs follow the
    // order of kAnnouncementKinds.
    for (AnnouncementKind kind : kAnnouncementKinds)
        addTab(new AnnouncementList(kind, this), announcementKindLabel(kind));
}

// Searches by kind instead of tab index, so it does not depend on the tab order; null when no tab
// has that kind.
AnnouncementList* AnnouncementsScreen::listOf(AnnouncementKind kind) const
{
    for (int i = 0; i < count(); ++i)
        if (auto* list = qobject_cast<AnnouncementList*>(widget(i)); list && list->kind() == kind)
            return list;
    return nullptr;
}

} // namespace rudo
