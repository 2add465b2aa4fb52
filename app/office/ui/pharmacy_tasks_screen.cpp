/*
 * Lists the chores of one day with their marks, or the definitions of all chores while m_all is
 * set. reload is the centre: it reads tasks and marks, resets the model and then refreshes the
 * visible page, the header and the progress. A click passes from the delegate to the model's
 * setData or to editRequested; the screen does the writing and hands the new marks back through
 * setDone. Marks that can't be read are kept apart from a day without marks, through
 * m_doneReadable in the model.
 */
#include "office/ui/pharmacy_tasks_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"
#include "office/pharmacy_task_repository.h"
#include "office/ui/pharmacy_task_form_screen.h"
#include "personal/record_box.h"
#include "personal/ui/record_row_delegate.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/list_card_delegate.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAbstractItemView>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace rudo {

// ---- PharmacyTaskRowsModel

void PharmacyTaskRowsModel::showDay(const std::vector<PharmacyTask>& tasks, const std::optional<QStringList>& done)
{
    // Goes through the tasks once per part of the day, so tasks keep their given order within a
    // part and a header comes before the first of them. With tasks 0 and 2 in one part and 1 in a
    // later one, the rows are header, 0, 2, header, 1. A part without tasks gets no header.
    beginResetModel();
    m_tasks = tasks;
    m_done = done.value_or(QStringList());
    // Unreadable marks and a day without marks both leave m_done empty; this flag alone tells them
    // apart.
    m_doneReadable = done.has_value();
    m_rows.clear();
    for (const TaskTime time : kTaskTimes) {
        bool header = false;
        for (int i = 0; i < int(m_tasks.size()); ++i) {
            if (m_tasks[i].time != time)
                continue;
            if (!header) {
                // The -1 says that the row has no task; task() turns it into nullptr.
                m_rows.push_back({Kind::header, time, -1});
                header = true;
            }
            m_rows.push_back({Kind::dayTask, time, i});
        }
    }
    endResetModel();
}

// One row for each task and no headers, so here a row number equals the task's index. The marks
// are left as they were, since isDone looks at day rows only.
void PharmacyTaskRowsModel::showAll(const std::vector<PharmacyTask>& tasks)
{
    beginResetModel();
    m_tasks = tasks;
    m_rows.clear();
    for (int i = 0; i < int(m_tasks.size()); ++i)
        m_rows.push_back({Kind::definition, m_tasks[i].time, i});
    endResetModel();
}

// Takes the complete list of marks for the day. The rows stay the same, so a change signal is
// enough, and the view keeps its scroll position and selection, which a reset would lose. Without
// rows the last index would be -1, hence the test.
void PharmacyTaskRowsModel::setDone(const QStringList& done)
{
    m_done = done;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole, DoneRole});
}

int PharmacyTaskRowsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Gives nullptr for a header and for a row out of range. The pointer leads into m_tasks, so it is
// good until the next showDay or showAll; copy the task to keep it longer.
const PharmacyTask* PharmacyTaskRowsModel::task(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[row].task < 0)
        return nullptr;
    return &m_tasks[m_rows[row].task];
}

// False also covers headers, definition rows and unreadable marks, so a caller that must tell "not
// done" from "not known" has to ask for the readable flag as well.
bool PharmacyTaskRowsModel::isDone(int row) const
{
    const PharmacyTask* t = task(row);
    return t && m_rows[row].kind == Kind::dayTask && m_doneReadable && m_done.contains(t->id);
}

// Headers have no task and are passed over; -1 means that the task has no row at present.
int PharmacyTaskRowsModel::rowOf(const QString& taskId) const
{
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (const PharmacyTask* t = task(row); t && t->id == taskId)
            return row;
    return -1;
}

QVariant PharmacyTaskRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[index.row()];
    const PharmacyTask* t = task(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return t ? t->title : taskTimeLabel(row.time);
    case Qt::AccessibleTextRole:
        return t ? t->title : taskTimeLabel(row.time);
    case Qt::CheckStateRole:
        // An empty value means no check state at all, which differs from Unchecked: nothing is
        // claimed about marks that couldn't be read.
        if (row.kind != Kind::dayTask || !m_doneReadable)
            return {};
        return isDone(index.row()) ? Qt::Checked : Qt::Unchecked;
    case KeyRole:
        if (!t)
            return {};
        // The prefix keeps the keys of the two views apart: a task with the id 42 is "is-42" in
        // the day list and "tanim-42" among the definitions.
        return (row.kind == Kind::dayTask ? QStringLiteral("is-") : QStringLiteral("tanim-")) + t->id;
    case KindRole:
        return int(row.kind);
    case SubtitleRole:
        if (!t)
            return {};
        if (row.kind == Kind::dayTask)
            return t->note.trimmed().isEmpty() ? QString() : t->note;
        // Reads as part of the day, then recurrence, and ends in "kapalı" for a task that is
        // switched off.
        return taskTimeLabel(t->time) + QStringLiteral(" · ") + t->repeatLabel()
               + (t->active ? QString() : QStringLiteral(" · kapalı"));
    case DoneRole:
        return isDone(index.row());
    case InactiveRole:
        return t && !t->active;
    case DoneUnreadableRole:
        return row.kind == Kind::dayTask && !m_doneReadable;
    default:
        return {};
    }
}

// Headers can't be selected. A day row loses its checkable flag while the marks are unreadable,
// matching the refusal in setData.
Qt::ItemFlags PharmacyTaskRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (m_rows[index.row()].kind) {
    case Kind::header:
        return Qt::ItemIsEnabled;
    case Kind::dayTask:
        if (!m_doneReadable)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case Kind::definition:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::NoItemFlags;
}

// Acts as a request and stores nothing itself. The passed value is ignored because the screen
// toggles the mark, and false is returned because no data has changed yet; the new state arrives
// later through setDone.
bool PharmacyTaskRowsModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    // Unread marks are never written over: a tick would store the day's list as just this task.
    if (role != Qt::CheckStateRole || !index.isValid() || m_rows[index.row()].kind != Kind::dayTask || !m_doneReadable)
        return false;
    emit toggleRequested(index.row());
    return false;
}

// ---- PharmacyTaskRowDelegate

namespace {

constexpr int kHMargin = ListCardDelegate::kHMargin;
constexpr int kVMargin = 4;
// Width of both the check column and the trailing column, and the least content height of a card.
constexpr int kButton = 40;
constexpr int kCheckGlyph = 24;
constexpr int kHeaderTop = 16;
constexpr int kHeaderBottom = 6;

PharmacyTaskRowsModel::Kind rowKind(const QModelIndex& index)
{
    return PharmacyTaskRowsModel::Kind(index.data(PharmacyTaskRowsModel::KindRole).toInt());
}

// Used for measuring in sizeHint and for drawing in paint; a font changed in just one of them
// would clip the header or leave a gap.
QFont headerFont()
{
    QFont f = TextScale::font(12, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

QFont titleFont(bool struck)
{
    QFont f = ListCardDelegate::titleFont();
    f.setWeight(QFont::DemiBold);
    f.setStrikeOut(struck);
    return f;
}

QFont smallFont() { return ListCardDelegate::subtitleFont(); }

// Where a card's parts go: the check box (day rows), the texts, the trailing button or chevron.
struct CardLayout {
    // The check rectangle stays null on definition rows, and subtitleHeight stays 0 when there is
    // no second text.
    QRect card, check, text, trailing;
    int titleHeight = 0;
    int subtitleHeight = 0;
};

// Used by sizeHint, paint and editRect, so measured, drawn and clickable places agree. For a day
// card with left 10 and width 300, the check column starts at 18, the text at 18 + 40 + 8 = 66 and
// the trailing column at 309 + 1 - 4 - 40 = 266, which leaves 266 - 8 - 66 = 192 px for the text.
CardLayout layoutCard(const QRect& card, const QModelIndex& index)
{
    CardLayout l;
    l.card = card;
    const bool day = rowKind(index) == PharmacyTaskRowsModel::Kind::dayTask;
    int left = card.left() + (day ? 8 : ListCardDelegate::kLeftPadding);
    if (day) {
        l.check = QRect(left, card.top(), kButton, card.height());
        left += kButton + 8;
    }
    // QRect::right() is left + width - 1, so the 1 is added back to get the true edge.
    const int right = card.right() + 1 - 4 - kButton;
    l.trailing = QRect(right, card.top(), kButton, card.height());
    // A very narrow card would give a negative width; 0 is the floor.
    const int width = std::max(0, right - 8 - left);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(PharmacyTaskRowsModel::SubtitleRole).toString();
    // The huge height leaves wrapping limited by the width alone. Measured without the strike-out
    // whatever the mark is, so ticking a task doesn't change its height.
    l.titleHeight =
        QFontMetrics(titleFont(false)).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title).height();
    if (!subtitle.isEmpty())
        l.subtitleHeight =
            QFontMetrics(smallFont()).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, subtitle).height();
    const int block = l.titleHeight + (l.subtitleHeight ? ListCardDelegate::kTextSpacing + l.subtitleHeight : 0);
    // Title and subtitle are centred in the card as one block; the spacing counts only when there
    // is a subtitle.
    l.text = QRect(left, card.center().y() - block / 2 + 1, width, block);
    return l;
}

bool isLastRow(const QModelIndex& index) { return index.model() && index.row() == index.model()->rowCount() - 1; }

} // namespace

// The last row is taller by m_bottomSpace, and that strip is cut off before the margins so that
// the card doesn't stretch into it. A header gives a null rectangle, which contains no point, so
// clicks on it find no card.
QRect PharmacyTaskRowDelegate::cardRect(const QRect& rowRect, const QModelIndex& index) const
{
    if (rowKind(index) == PharmacyTaskRowsModel::Kind::header)
        return {};
    QRect area = rowRect;
    if (isLastRow(index))
        area.setBottom(area.bottom() - m_bottomSpace);
    return area.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
}

// A square of 40 px, centred in height within the trailing column. Painting, clicks and the
// tooltip all take it from here; definition rows have none, as their whole card opens the form.
QRect PharmacyTaskRowDelegate::editRect(const QRect& rowRect, const QModelIndex& index) const
{
    if (rowKind(index) != PharmacyTaskRowsModel::Kind::dayTask)
        return {};
    const CardLayout l = layoutCard(cardRect(rowRect, index), index);
    return QRect(l.trailing.left(), l.trailing.center().y() - kButton / 2, kButton, kButton);
}

QSize PharmacyTaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int viewWidth = RecordRowDelegate::viewWidth(option);
    // 400 is the fallback while no view width is known; the width matters because it decides how
    // the texts wrap.
    const int width = viewWidth > 0 ? viewWidth : 400;
    int height = 0;
    if (rowKind(index) == PharmacyTaskRowsModel::Kind::header) {
        height = kHeaderTop + QFontMetrics(headerFont()).height() + kHeaderBottom;
    } else {
        // The height of 200 is a placeholder: only the text block's height is read from this
        // layout, and that depends on the width. Content below 40 px is raised to 40 so that the
        // buttons fit.
        const CardLayout l = layoutCard(QRect(kHMargin, 0, width - 2 * kHMargin, 200), index);
        const int content = std::max({kButton, l.text.height()});
        height = content + 2 * ListCardDelegate::kVPadding + 2 * kVMargin;
    }
    if (isLastRow(index))
        height += m_bottomSpace;
    return {width, height};
}

// Draws either a header or a card with its check glyph, texts and trailing glyph. The painter's
// state is saved first, so each way out has to restore it.
void PharmacyTaskRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& s = AppTheme::current().scheme;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    if (rowKind(index) == PharmacyTaskRowsModel::Kind::header) {
        const QFont font = headerFont();
        p->setFont(font);
        p->setPen(s.primary);
        const QRect r = option.rect.adjusted(kHMargin + 8, kHeaderTop, -kHMargin, -kHeaderBottom);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
        return;
    }
    const QRect card = cardRect(option.rect, index);
    ListCardDelegate::paintCardBackground(p, card, ListCardDelegate::cardFill(index.row()), option.state);
    const CardLayout l = layoutCard(card, index);
    const bool day = rowKind(index) == PharmacyTaskRowsModel::Kind::dayTask;
    const bool done = index.data(PharmacyTaskRowsModel::DoneRole).toBool();
    const bool inactive = index.data(PharmacyTaskRowsModel::InactiveRole).toBool();
    // A lock replaces the box when the marks are unreadable, because an empty box would claim that
    // the task is not done.
    if (day && index.data(PharmacyTaskRowsModel::DoneUnreadableRole).toBool())
        ListCardDelegate::paintGlyph(p, l.check, QStringLiteral("lock"), kCheckGlyph, s.outline);
    else if (day)
        ListCardDelegate::paintGlyph(p, l.check,
                                     done ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                                     kCheckGlyph, done ? s.primary : s.onSurfaceVariant);
    // Only a done day row is struck through; the dimmed colour on the next line also serves
    // definitions that are switched off.
    p->setFont(titleFont(day && done));
    p->setPen(done || inactive ? s.outline : s.onSurface);
    p->drawText(QRect(l.text.left(), l.text.top(), l.text.width(), l.titleHeight), Qt::TextWordWrap,
                index.data(Qt::DisplayRole).toString());
    if (l.subtitleHeight) {
        p->setFont(smallFont());
        p->setPen(s.outline);
        p->drawText(QRect(l.text.left(), l.text.top() + l.titleHeight + ListCardDelegate::kTextSpacing, l.text.width(),
                          l.subtitleHeight),
                    Qt::TextWordWrap, index.data(PharmacyTaskRowsModel::SubtitleRole).toString());
    }
    // Day rows show a pencil because a click elsewhere on the card ticks the task. On definition
    // rows the chevron is mere decoration, the whole card being the button.
    if (day)
        ListCardDelegate::paintGlyph(p, editRect(option.rect, index), QStringLiteral("edit"), 22, s.onSurfaceVariant);
    else
        ListCardDelegate::paintGlyph(p, l.trailing, QStringLiteral("chevron_right"), 24, s.outline);
    p->restore();
}

bool PharmacyTaskRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    // Acts on the release of the left button inside the card. Other events go to the base class,
    // where the space key on a checkable row ends in setData as well.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !cardRect(option.rect, index).contains(pos))
        return false;
    switch (rowKind(index)) {
    case PharmacyTaskRowsModel::Kind::dayTask:
        if (editRect(option.rect, index).contains(pos))
            emit editRequested(index.row());
        else
            model->setData(index, QVariant(), Qt::CheckStateRole);
        return true;
    case PharmacyTaskRowsModel::Kind::definition:
        emit editRequested(index.row());
        return true;
    case PharmacyTaskRowsModel::Kind::header:
        break;
    }
    return false;
}

bool PharmacyTaskRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // Only the pencil has a tooltip. Its rectangle is null on headers and definitions, so those
    // fall through and any tooltip still showing is hidden.
    if (event->type() == QEvent::ToolTip && editRect(option.rect, index).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Düzenle"), view);
        return true;
    }
    QToolTip::hideText();
    return event->type() == QEvent::ToolTip;
}

// ---- PharmacyTasksScreen

namespace {

constexpr int kFabMargin = 16;
constexpr int kFabHeight = 56;
// 56 + 2 * 16 = 88 px. The list and the empty page keep this much free at the bottom, so the
// floating button doesn't cover the last row's card.
constexpr int kSpaceForFab = kFabHeight + 2 * kFabMargin;
constexpr int kTasksMaxWidth = 760;

QToolButton* dayButton(const QString& glyph, const QString& tooltip, const QString& key, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolTip(tooltip);
    // The button shows just an icon, so the tooltip text also serves as its name for screen
    // readers.
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(44, 44);
    b->setIcon(MaterialIcons::icon(glyph, AppTheme::current().scheme.onSurface, 28));
    return b;
}

} // namespace

// Builds the day row, the progress, the stacked body and the floating button, connects them and
// ends with reload, which needs all of them. m_day starts at the current moment, and changeDay
// moves it to the start of a day.
PharmacyTasksScreen::PharmacyTasksScreen(QWidget* parent) : QWidget(parent), m_day(TrClock::now())
{
    setObjectName(QStringLiteral("pharmacyTasks"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Günlük İş Listesi"), this);
    m_viewButton = appBarGlyphButton(QStringLiteral("edit_note"), QStringLiteral("Bütün işleri düzenle"),
                                     QStringLiteral("is-tumu"), m_appBar);
    m_appBar->addAction(m_viewButton);
    connect(m_viewButton, &QToolButton::clicked, this, [this] { setShowAll(!m_all); });
    root->addWidget(m_appBar);

    // The day row: previous day, the day's title, next day.
    m_dayRow = new QWidget(this);
    auto* dayLayout = new QHBoxLayout(m_dayRow);
    dayLayout->setContentsMargins(8, 8, 8, 0);
    m_previous = dayButton(QStringLiteral("chevron_left"), QStringLiteral("Önceki gün"),
                           QStringLiteral("is-onceki-gun"), m_dayRow);
    m_next = dayButton(QStringLiteral("chevron_right"), QStringLiteral("Sonraki gün"), QStringLiteral("is-sonraki-gun"),
                       m_dayRow);
    m_dayTitle = textLabel(QString(), 16, m_dayRow);
    m_dayTitle->setObjectName(QStringLiteral("is-gun-basligi"));
    m_dayTitle->setAlignment(Qt::AlignCenter);
    TextScale::setFont(m_dayTitle, 16, QFont::ExtraBold);
    dayLayout->addWidget(m_previous, 0, Qt::AlignVCenter);
    dayLayout->addWidget(m_dayTitle, 1);
    dayLayout->addWidget(m_next, 0, Qt::AlignVCenter);
    root->addWidget(m_dayRow);
    connect(m_previous, &QToolButton::clicked, this, [this] { changeDay(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { changeDay(1); });

    // The progress of the day.
    m_progressBox = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(m_progressBox);
    progressLayout->setContentsMargins(16, 8, 16, 4);
    progressLayout->setSpacing(6);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setObjectName(QStringLiteral("is-ilerleme"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progressText = textLabel(QString(), 12, m_progressBox, QStringLiteral("muted"));
    m_progressText->setObjectName(QStringLiteral("is-ilerleme-metni"));
    progressLayout->addWidget(m_progress);
    progressLayout->addWidget(m_progressText);
    root->addWidget(m_progressBox);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    // Nothing to list: the text and the suggestions button.
    auto* empty = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 24, 24, kSpaceForFab);
    emptyLayout->addStretch(1);
    m_emptyText = textLabel(QString(), 15, empty, QStringLiteral("muted"));
    m_emptyText->setObjectName(QStringLiteral("is-bos"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addSpacing(12);
    m_suggestions = new QPushButton(QStringLiteral("Önerilen eczane işlerini ekle"), empty);
    m_suggestions->setObjectName(QStringLiteral("is-onerileri"));
    m_suggestions->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_suggestions, 14, QFont::Medium);
    emptyLayout->addWidget(m_suggestions, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // Added first, so it is page 0 and the list becomes page 1; reload selects the pages by these
    // numbers.
    m_body->addWidget(empty);
    connect(m_suggestions, &QPushButton::clicked, this, &PharmacyTasksScreen::addSuggested);

    m_list = cardListView(m_body, QStringLiteral("is-listesi"));
    // Qt's largest widget size, which lifts any width limit on the list.
    m_list->setMaximumWidth(16777215);
    m_model = new PharmacyTaskRowsModel(m_list);
    m_delegate = new PharmacyTaskRowDelegate(m_list);
    m_delegate->setBottomSpace(kSpaceForFab);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setMouseTracking(true);
    m_body->addWidget(m_list);
    connect(m_model, &PharmacyTaskRowsModel::toggleRequested, this, [this](int row) {
        // The row is looked up again here, and one without a task is ignored.
        if (const PharmacyTask* t = m_model->task(row))
            toggleTask(t->id);
    });
    connect(m_delegate, &PharmacyTaskRowDelegate::editRequested, this, [this](int row) {
        // The task is copied into the coroutine's parameter, since the model's pointer wouldn't
        // survive a reload while the form is open.
        if (const PharmacyTask* t = m_model->task(row))
            startDetached(editTask(*t), QStringLiteral("GunlukIs.duzenle"));
    });

    // The extended floating button.
    m_add = new QPushButton(QStringLiteral("İş ekle"), this);
    m_add->setObjectName(QStringLiteral("is-ekle"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedHeight(kFabHeight);
    m_add->setIconSize(QSize(24, 24));
    TextScale::setFont(m_add, 15, QFont::DemiBold);
    auto* shadow = new QGraphicsDropShadowEffect(m_add);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_add->setGraphicsEffect(shadow);
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(editTask(std::nullopt), QStringLiteral("GunlukIs.ekle")); });
    // Colours every button and the bar at once, so it comes after they have been created.
    styleButtons();
    Q_UNUSED(s);

    reload();
}

// Has to follow each change of m_day, m_all or the stored tasks. A mark alone takes the lighter
// way through setDone in toggleTask.
void PharmacyTasksScreen::reload()
{
    const PharmacyTaskRepository repository;
    std::vector<PharmacyTask> tasks;
    // Stays empty when the marks can't be read, which showDay takes as unreadable; an empty list
    // would mean that nothing is done.
    std::optional<QStringList> done;
    try {
        tasks = m_all ? repository.all() : repository.forDay(m_day);
        // A locked marks box reads as none marked: no mark is known.
        if (!isLockedRecordBox(kPharmacyTaskDoneBox))
            done = repository.doneOn(m_day);
    } catch (const std::exception&) {
        tasks.clear(); // a box that is not open lists nothing
    }
    if (m_all)
        m_model->showAll(tasks);
    else
        m_model->showDay(tasks, done);
    const bool empty = tasks.empty();
    // A locked task box reads as empty: say why and offer no task that could not be kept.
    const QString locked = lockedSectionText({kPharmacyTasksBox});
    m_add->setVisible(locked.isEmpty());
    m_suggestions->setVisible(locked.isEmpty());
    m_emptyText->setText(!locked.isEmpty() ? locked
                         : m_all           ? QStringLiteral("Henüz iş tanımlamadınız.")
                                           : QStringLiteral("Bu güne düşen iş yok."));
    // Page 0 is the text with the suggestions button, page 1 the list.
    m_body->setCurrentIndex(empty ? 0 : 1);
    updateHeader();
    // Counts the model's rows, so it has to run after showDay or showAll.
    updateProgress();
}

void PharmacyTasksScreen::updateHeader()
{
    m_dayRow->setVisible(!m_all);
    // Compares dates only, because m_day may carry a time of day.
    const bool today = m_day.date() == TrClock::now().date();
    m_dayTitle->setText((today ? QStringLiteral("Bugün · ") : QString()) + formatDateLong(m_day) + QStringLiteral(" · ")
                        + trWeekdayName(m_day));
    const ColorScheme& s = AppTheme::current().scheme;
    // Icon and tooltip name the view a click leads to, not the one being shown.
    m_viewButton->setIcon(
        MaterialIcons::icon(m_all ? QStringLiteral("today") : QStringLiteral("edit_note"), s.onSurface, 24));
    const QString tip = m_all ? QStringLiteral("Günün listesine dön") : QStringLiteral("Bütün işleri düzenle");
    m_viewButton->setToolTip(tip);
    m_viewButton->setAccessibleName(tip);
}

void PharmacyTasksScreen::updateProgress()
{
    int total = 0;
    int done = 0;
    // Headers and definitions are skipped, so the total is the number of the day's tasks.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->kind(row) != PharmacyTaskRowsModel::Kind::dayTask)
            continue;
        ++total;
        if (m_model->isDone(row))
            ++done;
    }
    m_progressBox->setVisible(!m_all && total > 0);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    // Without the marks no count of done tasks is true: the line says why.
    const bool readable = m_model->isDoneReadable();
    m_progress->setVisible(readable);
    // The total goes in first: with 5 tasks and 2 marks the line reads "5 işin 2 tanesi tamam".
    m_progressText->setText(readable
                                ? QStringLiteral("%1 işin %2 tanesi tamam").arg(total).arg(done)
                                : lockedRecordsText({kPharmacyTaskDoneBox}, QStringLiteral("Tamamlanan iş kayıtları"))
                                      + QStringLiteral(" Kayıtlar geri gelene kadar işler tamamlandı olarak "
                                                       "işaretlenemez."));
}

void PharmacyTasksScreen::changeDay(int days)
{
    // Counts in calendar days, so one step on from 31 January is 1 February, and the result is the
    // start of that day.
    m_day = office::dayStart(m_day.date().addDays(days));
    reload();
}

// Stores the mark first and shows it afterwards. toggle returns the marks of the day, which
// replace those in the model without a reload, so the list keeps its place.
void PharmacyTasksScreen::toggleTask(const QString& taskId)
{
    QStringList done;
    const QDateTime day = m_day;
    const bool stored = guardedWriteSync(this, [&] { done = PharmacyTaskRepository().toggle(taskId, day); });
    if (!stored)
        return; // the mark stays as it was
    m_model->setDone(done);
    updateProgress();
}

QCoro::Task<> PharmacyTasksScreen::editTask(std::optional<PharmacyTask> task)
{
    // The screen can be destroyed while the form is open, so it is checked before the reload
    // below.
    QPointer<PharmacyTasksScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Created after the shell test, so no form is left without an owner when there is no shell.
    QWidget* form = new PharmacyTaskFormScreen(std::move(task));
    const QVariant result = co_await shell->push(form);
    // The form closes with true after a save or a delete; for any other result the list stays as
    // it is.
    if (self && result == QVariant(true))
        self->reload();
}

void PharmacyTasksScreen::addSuggested()
{
    int added = 0;
    const bool stored = guardedWriteSync(this, [&] { added = PharmacyTaskRepository().seedSuggested(); });
    reload(); // rows added before a failure are listed too
    if (!stored)
        return;
    // Zero added rows gets its own text instead of "0 iş eklendi". Without a host there is no
    // message, but the list has been reloaded by then.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(added == 0 ? QStringLiteral("Önerilen işlerin hepsi zaten listenizde.")
                                     : QStringLiteral("%1 iş eklendi. İstemediklerinizi silebilirsiniz.").arg(added));
}

void PharmacyTasksScreen::setShowAll(bool all)
{
    // m_day is left alone, so leaving the definitions leads back to the day shown before.
    m_all = all;
    reload();
}

// The button lies outside the layout and is placed by hand in the bottom right corner of the body.
// A size hint of 90 gives max(106, 120) = 120 px; in a body at 0, 0 of 800 by 600 the button goes
// to x = 800 - 16 - 120 = 664 and y = 600 - 16 - 56 = 528. raise keeps it above the list.
void PharmacyTasksScreen::placeAddButton()
{
    const QSize size = m_add->sizeHint();
    const int width = std::max(size.width() + 16, 120);
    m_add->resize(width, kFabHeight);
    const QRect body = m_body->geometry();
    m_add->move(body.right() + 1 - kFabMargin - width, body.bottom() + 1 - kFabMargin - kFabHeight);
    m_add->raise();
}

// Style sheets and icons hold fixed colours, so they are made anew from the current theme on each
// call.
void PharmacyTasksScreen::styleButtons()
{
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& s = theme.scheme;
    const QColor bg = theme.isDark() ? s.primaryContainer : s.primary;
    const QColor fg = theme.isDark() ? s.onPrimaryContainer : QColor(Qt::white);
    m_add->setStyleSheet(QStringLiteral("QPushButton#is-ekle { background: %1; color: %2; border: none;"
                                        " border-radius: 16px; padding: 0 20px 0 16px; }")
                             .arg(rgb(bg), rgb(fg)));
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), fg, 24));
    m_suggestions->setStyleSheet(QStringLiteral("QPushButton#is-onerileri { color: %1; background: transparent;"
                                                " border: 1px solid %2; border-radius: 20px; padding: 10px 20px; }")
                                     .arg(rgb(s.primary), rgb(s.outline)));
    m_suggestions->setIcon(MaterialIcons::icon(QStringLiteral("playlist_add"), s.primary, 20));
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar#is-ilerleme { background: %1; border: none; border-radius: 3px; }"
                       " QProgressBar#is-ilerleme::chunk { background: %2; border-radius: 3px; }")
            .arg(rgb(s.surfaceContainerHighest), rgb(s.primary)));
    for (QToolButton* b : {m_previous, m_next})
        b->setIcon(MaterialIcons::icon(
            b == m_previous ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), s.onSurface, 28));
}

void PharmacyTasksScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body has a new size, and no layout moves the button along with it.
    placeAddButton();
}

void PharmacyTasksScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateHeader(); // "Bugün" follows the clock
    placeAddButton();
}

void PharmacyTasksScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Rebuilds the fixed colours when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        styleButtons();
}

} // namespace rudo
