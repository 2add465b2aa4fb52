/*
 * Shows the user's annotations as a filterable list of cards and opens the annotated item when a
 * card is tapped or Enter is pressed. The screen loads the annotations into the model, which keeps
 * them all and exposes the rows that pass the filter through an index list. The delegate measures
 * and paints each card, storing measured heights in the model so that filtering needn't wrap the
 * texts again. After each load or filter change the screen switches between the list and a centred
 * message. Opening an item waits for the viewer to close and then loads the list again.
 */
#include "notes/ui/annotations_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "notes/ui/note_view_screen.h"
#include "personal/annotation_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"
#include "reference/content_repository.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/wrapped_text_height.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <optional>

namespace rudo {
namespace {

const QColor kAmber(0xFF, 0x8F, 0x00);

constexpr int kRowHMargin = 12; // around each card inside its row
constexpr int kRowVMargin = 5;
constexpr int kPadH = 14; // inside the card
constexpr int kPadV = 12;
constexpr int kHeaderGap = 8; // between the header and the text
constexpr int kStripeWidth = 3;
constexpr int kStripeHeight = 30;
constexpr int kStripeGap = 10;
constexpr int kDateGap = 12;

const QString kNoMatch = QStringLiteral("Aramanıza uyan şerh yok.");
const QString kNoAnnotations = QStringLiteral(
    "Henüz şerh yazmadınız.\n\nBir SUT maddesini ya da notu açıp sağ üstteki not simgesine dokunarak kendi "
    "şerhinizi ekleyebilirsiniz. Şerhleriniz yalnızca size aittir ve içerik güncellenince silinmez.");
const QString kItemGone = QStringLiteral("Bu şerhin bağlı olduğu içerik artık yok; şerh metni burada duruyor.");

// A card of the list: the title in the primary colour and the long date on one
// line, then a short amber stripe beside the wrapped text.
class AnnotationListDelegate : public QStyledItemDelegate {
public:
    explicit AnnotationListDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Fonts and sizes for one row width, worked out in one place so that sizeHint and paint agree
    // on where the text wraps.
    struct Metrics;
    Metrics metrics(int rowWidth) const;
    QListView* m_view;
    // Measures wrapped text in one fixed font, so it is built on first use and again when the text
    // scale differs from m_textsScale. Mutable because sizeHint is const.
    mutable std::optional<WrappedTextHeight> m_texts;
    mutable double m_textsScale = 0;
};

} // namespace

// ---- model

void AnnotationListModel::setAnnotations(std::vector<Annotation> all)
{
    // The whole exchange sits inside one model reset, because the rows, the folded copies and the
    // kept heights all refer to positions in m_all and must change together.
    beginResetModel();
    m_all = std::move(all);
    m_foldedTexts.clear();
    m_foldedTitles.clear();
    m_foldedTexts.reserve(m_all.size());
    m_foldedTitles.reserve(m_all.size());
    // The folded lists run parallel to m_all: entry i of each belongs to annotation i, which
    // refilter relies on.
    for (const Annotation& a : m_all) {
        m_foldedTexts.push_back(searchLower(a.text));
        m_foldedTitles.push_back(searchLower(a.contentTitle));
    }
    // Heights are stored by position in m_all, and after the exchange a position may hold another
    // text.
    m_heights.clear();
    refilter();
    endResetModel();
}

int AnnotationListModel::keptHeight(int row, int width) const
{
    // Goes from the shown row to the annotation's position, so a height outlives a change of
    // filter. With m_shown {0, 3, 7}, row 1 reads the height of annotation 3.
    return m_heights.at(size_t(m_shown[size_t(row)]), width);
}

void AnnotationListModel::keepHeight(int row, int width, int height) const
{
    // Stores under the same position that keptHeight reads. The size passed along is that of the
    // full list, not of the shown rows, since positions run up to it.
    m_heights.keep(size_t(m_shown[size_t(row)]), m_all.size(), width, height);
}

void AnnotationListModel::setFilter(const QString& filter)
{
    // Trimmed and folded before the comparison, so typing a trailing blank or changing only the
    // case leaves the model alone and the view isn't reset.
    const QString folded = searchLower(filter.trimmed());
    if (folded == m_filter)
        return;
    beginResetModel();
    m_filter = folded;
    refilter();
    endResetModel();
}

// Rebuilds the list of shown positions from m_all and m_filter, keeping their order. It emits no
// signals itself, so it has to be called between beginResetModel and endResetModel, as both
// callers do.
void AnnotationListModel::refilter()
{
    m_shown.clear();
    for (int i = 0; i < int(m_all.size()); ++i) {
        // An empty filter lets everything through; otherwise a hit in either the text or the
        // stored title is enough. The placeholder for an untitled item isn't searched, because the
        // folded titles come from the stored ones.
        if (m_filter.isEmpty() || m_foldedTexts[size_t(i)].contains(m_filter)
            || m_foldedTitles[size_t(i)].contains(m_filter))
            m_shown.push_back(i);
    }
}

int AnnotationListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QString AnnotationListModel::shownTitle(const Annotation& a)
{
    return a.contentTitle.isEmpty() ? QStringLiteral("(başlıksız içerik)") : a.contentTitle;
}

QVariant AnnotationListModel::data(const QModelIndex& index, int role) const
{
    // Checked before shownAt, which indexes both vectors without a range check.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Annotation& a = shownAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return shownTitle(a);
    case DateRole:
        return formatDateLong(a.updatedAt);
    case TextRole:
        return a.text;
    case Qt::AccessibleTextRole:
        // Joins what the card paints in three places into one string, since the delegate draws the
        // card itself and there are no child widgets to read out.
        return shownTitle(a) + QStringLiteral(", ") + formatDateLong(a.updatedAt) + QStringLiteral(": ") + a.text;
    default:
        return {};
    }
}

// ---- delegate

struct AnnotationListDelegate::Metrics {
    QFont title;
    QFont date;
    QFont text;
    int headerHeight = 0;
    int textWidth = 0;
};

AnnotationListDelegate::AnnotationListDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

AnnotationListDelegate::Metrics AnnotationListDelegate::metrics(int rowWidth) const
{
    Metrics m;
    m.title = TextScale::font(13, QFont::Bold);
    m.date = TextScale::font(11);
    m.text = TextScale::font(13);
    // Title and date share one line, so the taller font decides its height.
    m.headerHeight = std::max(QFontMetrics(m.title).height(), QFontMetrics(m.date).height());
    // Takes away everything beside the text: a row 400 wide leaves 400 - 24 - 28 - 3 - 10 = 335.
    // The floor of 40 keeps the wrap width positive while the view is still very narrow.
    m.textWidth = std::max(40, rowWidth - 2 * kRowHMargin - 2 * kPadH - kStripeWidth - kStripeGap);
    return m;
}

// Returns the kept height if there is one for this width, and otherwise measures the text and
// keeps the result. The sum must follow the same vertical steps as paint, or the text is cut off
// or leaves a gap.
QSize AnnotationListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The viewport's width is used and not the option's, so the height belongs to the width the
    // rows really get.
    const int width = m_view->viewport()->width();
    const auto* model = qobject_cast<const AnnotationListModel*>(index.model());
    // The cast gives null for another kind of model; the height is then measured at every call and
    // not kept.
    if (model) {
        const int kept = model->keptHeight(index.row(), width);
        if (kept >= 0)
            return {width, kept};
    }
    const Metrics m = metrics(width);
    const QString text = index.data(AnnotationListModel::TextRole).toString();
    // The measuring object holds the font it was built with, so a new text scale needs a new one.
    if (!m_texts || m_textsScale != TextScale::factor()) {
        m_texts.emplace(m.text);
        m_textsScale = TextScale::factor();
    }
    const int textHeight = m_texts->of(text, m.textWidth);
    // With a header of 18 and a text of 50 this gives 10 + 24 + 18 + 8 + 50 = 110. A text of 17
    // counts as 30, because the stripe beside it has a fixed height and must fit into the card.
    const int height = 2 * kRowVMargin + 2 * kPadV + m.headerHeight + kHeaderGap + std::max(kStripeHeight, textHeight);
    if (model)
        model->keepHeight(index.row(), width, height);
    return {width, height};
}

void AnnotationListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const ColorScheme& s = AppTheme::current().scheme;
    const Metrics m = metrics(option.rect.width());
    // The painter is shared with the other rows, so pen, brush, font and render hint are put back
    // by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect card = option.rect.adjusted(kRowHMargin, kRowVMargin, -kRowHMargin, -kRowVMargin);
    QColor background = s.surfaceContainerLow;
    if (option.state & QStyle::State_MouseOver)
        background = s.surfaceContainerHigh;
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(QRectF(card), 12, 12);
    // The ring needs keyboard focus on the view as well as on the row. Its outline is moved
    // inwards by 0.75, half the pen width, so the stroke stays within the card.
    if ((option.state & QStyle::State_HasFocus) && m_view->hasFocus()) {
        painter->setPen(QPen(s.primary, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }

    const QRect inner = card.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    // Header: the date at the right, the title elided in what is left.
    const QString date = index.data(AnnotationListModel::DateRole).toString();
    const QFontMetrics dateMetrics(m.date);
    // The date is measured first because it is never shortened; the title gets the rest. In a card
    // with 348 inside and a date 90 wide, the title has 348 - 90 - 12 = 246 before it is elided.
    const int dateWidth = dateMetrics.horizontalAdvance(date);
    const QRect header(inner.left(), inner.top(), inner.width(), m.headerHeight);
    painter->setFont(m.date);
    painter->setPen(s.onSurfaceVariant);
    painter->drawText(header, Qt::AlignRight | Qt::AlignVCenter, date);
    const QFontMetrics titleMetrics(m.title);
    const int titleWidth = std::max(0, inner.width() - dateWidth - kDateGap);
    painter->setFont(m.title);
    painter->setPen(s.primary);
    painter->drawText(
        QRect(header.left(), header.top(), titleWidth, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(AnnotationListModel::TitleRole).toString(), Qt::ElideRight, titleWidth));

    // The stripe beside the text.
    const int top = header.bottom() + 1 + kHeaderGap;
    painter->setPen(Qt::NoPen);
    painter->setBrush(kAmber);
    painter->drawRoundedRect(QRectF(inner.left(), top, kStripeWidth, kStripeHeight), 1, 1);
    painter->setFont(m.text);
    painter->setPen(s.onSurface);
    // Uses the textWidth that sizeHint measured with, so the lines break at the same words and
    // fill the height reserved for them.
    painter->drawText(QRect(inner.left() + kStripeWidth + kStripeGap, top, m.textWidth, inner.bottom() + 1 - top),
                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                      index.data(AnnotationListModel::TextRole).toString());
    painter->restore();
}

// ---- screen

AnnotationsScreen::AnnotationsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("annotationsScreen"));
    setWindowTitle(QStringLiteral("Şerhlerim"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Şerhlerim"), this));

    const ColorScheme& s = AppTheme::current().scheme;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("serh-arama"));
    m_search->setPlaceholderText(QStringLiteral("Şerhlerde ara"));
    m_search->setAccessibleName(QStringLiteral("Şerhlerde ara"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: 1px solid %1;"
                                           " border-radius: 4px; padding: 6px 8px; }"
                                           "QLineEdit:focus { border: 2px solid %2; }")
                                .arg(s.outline.name(), s.primary.name()));
    TextScale::setFont(m_search, 14);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 6);
    searchRow->addWidget(m_search);
    root->addLayout(searchRow);

    // A stack of two pages, the list and the centred text; updateBody picks the one to show.
    m_body = new QStackedWidget(this);
    m_model = new AnnotationListModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("serh-listesi"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AnnotationListDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lays the rows out again when the view is resized, instead of leaving them as first placed.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are opened and not selected; the current index still moves with the keys, and Enter
    // uses it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse tracking and the hover attribute let the delegate see State_MouseOver while no button
    // is pressed.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // Wrapped texts take other heights at another width (the view itself lays
    // out again only when its height changes).
    m_list->viewport()->installEventFilter(this);
    m_body->addWidget(m_list);

    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("serh-bos"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // Plain text, so nothing in the message is taken for markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setContentsMargins(32, 24, 32, 24);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    TextScale::setFont(m_empty, 14);
    m_body->addWidget(m_empty);
    root->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setFilter(text);
        updateBody();
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // Key presses go to the list itself and resizes to its viewport, so the filter is installed on
    // both.
    m_list->installEventFilter(this);
    // Comes last, because it fills the model and then sets the page and the text of widgets made
    // above.
    reload();
}

bool AnnotationsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only a change of width matters, as the wrapping doesn't depend on the height. The flag folds
    // several resizes into one layout, and queueing runs that layout after the current resize has
    // been dealt with. With this as the context object, a queued call is dropped if the screen is
    // destroyed first.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width()
        && !m_relayoutPending) {
        m_relayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the layout, so a width change caused by the layout itself, such
                // as a scroll bar appearing, can queue another one.
                m_relayoutPending = false;
                m_list->doItemsLayout();
            },
            Qt::QueuedConnection);
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            openRow(m_list->currentIndex().row());
            // Consumes the key, so the view doesn't act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString AnnotationsScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void AnnotationsScreen::reload()
{
    // The model applies its current filter to the new annotations, so the search field and the
    // rows stay in step.
    m_model->setAnnotations(AnnotationRepository().all());
    updateBody();
}

void AnnotationsScreen::updateBody()
{
    if (m_model->rowCount() > 0) {
        m_body->setCurrentWidget(m_list);
        return;
    }
    // There are annotations but none is shown, so the filter is the reason and not an empty
    // collection.
    if (m_model->hasAnnotations()) {
        m_empty->setText(kNoMatch);
    } else {
        // A locked box reads as empty: say why rather than that none was written.
        const QString locked = lockedSectionText({kAnnotationsBox});
        m_empty->setText(locked.isEmpty() ? kNoAnnotations : locked);
    }
    m_body->setCurrentWidget(m_empty);
}

void AnnotationsScreen::openRow(int row)
{
    // The row may come from outside the view, and shownAt has no range check of its own.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The annotation is copied into the coroutine, whose work can outlast the model's present
    // list. A reload in the meantime would leave a reference dangling.
    startDetached(open(m_model->shownAt(row)), QStringLiteral("AnnotationsScreen.open"));
}

// Looks the item up by id, shows it and reloads the list once the viewer has closed. If the item
// is gone, a notice appears and the annotation stays in the list.
QCoro::Task<> AnnotationsScreen::open(Annotation annotation)
{
    // The screen can be destroyed while the viewer is open; the guarded pointer then turns null,
    // and no member may be touched after the wait without checking it.
    QPointer<AnnotationsScreen> self(this);
    std::optional<ContentItem> item;
    try {
        for (const ContentItem& c : ContentRepository::all()) {
            if (c.id == annotation.contentId) {
                item = c;
                break;
            }
        }
    } catch (const std::exception&) {
        item.reset(); // the contents cannot be read: the item counts as gone
    }
    if (!item) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(kItemGone);
        co_return;
    }
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Suspends until the pushed screen is left. The viewer gets the item by move, as it isn't
    // needed here again.
    co_await shell->push(new NoteViewScreen(std::move(*item)));
    if (!self)
        co_return;
    // The annotation may have been edited or removed in the viewer, so texts, dates and kept
    // heights are all read anew.
    self->reload();
}

} // namespace rudo
