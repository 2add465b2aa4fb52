/*
 * Turns the stored note versions into a list of day headings and change cards, cut down by a range
 * box. A refresh groups the changes into m_days, and the model then flattens them into rows that
 * point back into that vector, so the model has to be filled again whenever m_days changes. The
 * delegate measures and paints those rows straight from the model, and a click or activation on a
 * card leads to openRow, which pushes the versions page. With no days left, the stack shows an
 * explanatory text in place of the list.
 */
#include "notes/ui/recent_changes_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "notes/ui/note_versions_screen.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

namespace rudo {

namespace {

// Starts above Qt::UserRole so that it cannot collide with the roles Qt itself asks for.
enum Role { kIsHeader = Qt::UserRole + 1 };

const QColor kDeepOrange(0xE6, 0x4A, 0x19);
const QColor kGreen(0x2E, 0x7D, 0x32);

constexpr int kMaxWidth = 900;
constexpr int kHMargin = 4;
constexpr int kVMargin = 3;
constexpr int kPadding = 12;
constexpr int kIconSize = 28;
constexpr int kChevronSize = 24;
constexpr int kHeaderTop = 14;
constexpr int kHeaderBottom = 6;

QFont headerFont() { return TextScale::font(15, QFont::ExtraBold); }
QFont titleFont() { return TextScale::font(15, QFont::DemiBold); }
QFont subtitleFont() { return TextScale::font(12); }

// The text in at most two lines of that width, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    // Lets QTextLayout find where the first line breaks, then treats everything after that break
    // as the second line and elides it. A remainder that fits the width stays whole; a longer one
    // ends in an ellipsis however many lines it would have filled.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // The wrapped line still carries the space it broke at; trimming drops it.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line comes back, so a card without a title keeps the height of one title line.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

// The rows of the list: a heading per day, then that day's changes.
class RecentChangesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    struct Row {
        QDateTime day;
        const NoteChange* change = nullptr; // null: the day's heading
    };

    // Flattens the days into rows: two days with 3 and 1 changes give 6 rows, namely a heading, 3
    // changes, a heading and 1 change. The rows keep pointers to the changes and copy none, so the
    // vector must outlive them and stay unmodified until the next call.
    void setDays(const std::vector<ChangeDay>* days)
    {
        beginResetModel();
        m_rows.clear();
        for (const ChangeDay& day : *days) {
            m_rows.push_back({day.day, nullptr});
            for (const NoteChange& c : day.changes)
                m_rows.push_back({day.day, &c});
        }
        endResetModel();
    }

    const Row& row(int index) const { return m_rows[std::size_t(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // Headings answer with the formatted day and changes with their title, so the list has a text
    // for both kinds of row. Only changes have a tooltip, which gives the full title where the
    // card may have shortened it.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const Row& r = m_rows[std::size_t(index.row())];
        if (role == kIsHeader)
            return r.change == nullptr;
        if (role == Qt::DisplayRole)
            return r.change ? r.change->item.title : formatDateLong(r.day);
        if (role == Qt::ToolTipRole && r.change)
            return r.change->item.title;
        return {};
    }

    // A heading stays enabled but cannot be selected; openRow also ignores it.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (index.isValid() && m_rows[std::size_t(index.row())].change)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return Qt::ItemIsEnabled;
    }

private:
    std::vector<Row> m_rows;
};

namespace {

// Draws both kinds of row. It looks rows up by number in the model instead of asking the index for
// data, so the view must show that model directly, without a sorting or filtering proxy between
// them.
class ChangeDelegate : public QStyledItemDelegate {
public:
    ChangeDelegate(const RecentChangesModel* model, QListView* view)
        : QStyledItemDelegate(view), m_model(model), m_view(view)
    {}

    // The height depends on how the title wraps and therefore on the viewport's width, so a size
    // holds only for the width it was measured at. With a title font 20 high and a subtitle font
    // 16 high, a two-line title needs 40 + 4 + 32 = 76, and the row 76 + 24 + 6 = 106. The icon's
    // 28 is the lower limit for the content.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        const RecentChangesModel::Row& r = m_model->row(index.row());
        if (!r.change)
            return {width, kHeaderTop + QFontMetrics(headerFont()).height() + kHeaderBottom};
        const int titleLines = int(twoLines(r.change->item.title, titleFont(), textWidth(width)).size());
        const int text = titleLines * QFontMetrics(titleFont()).height() + 4
                         + 2 * QFontMetrics(subtitleFont()).height();
        return {width, std::max(text, kIconSize) + 2 * kPadding + 2 * kVMargin};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const RecentChangesModel::Row& r = m_model->row(index.row());
        // The view paints its rows with one painter, so the font, pen and brush set here must not
        // leak into the next row. Both ways out of the method restore it.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        if (!r.change) {
            // Takes off the same top and bottom space that sizeHint added, which leaves exactly
            // the height of the heading font.
            const QRect area = option.rect.adjusted(kHMargin + 4, kHeaderTop, -kHMargin, -kHeaderBottom);
            p->setFont(headerFont());
            p->setPen(s.primary);
            p->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetrics(headerFont()).elidedText(formatDateLong(r.day), Qt::ElideRight, area.width()));
            p->restore();
            return;
        }
        const NoteChange& c = *r.change;
        const QRect card = option.rect.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
        p->setPen(Qt::NoPen);
        p->setBrush(s.surfaceContainerLow);
        p->drawRoundedRect(card, 12, 12);
        // Hover and keyboard focus lay a 6 % tint of the text colour over the card, which is
        // already filled, so its own colour still shows through.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor ink = s.onSurface;
            ink.setAlphaF(0.06);
            p->setBrush(ink);
            p->drawRoundedRect(card, 12, 12);
        }

        // The same test as in changeIcon, so the colour and the icon agree. Equal lengths count as
        // not removed and give green.
        const bool removed = c.currentLength - c.previousLength < 0;
        const QRect icon(card.left() + kPadding, card.center().y() - kIconSize / 2, kIconSize, kIconSize);
        p->setFont(MaterialIcons::font(kIconSize));
        p->setPen(removed ? kDeepOrange : kGreen);
        p->drawText(icon, Qt::AlignCenter, MaterialIcons::resolve(RecentChangesScreen::changeIcon(c)));
        const QRect chevron(card.right() - kPadding - kChevronSize, card.center().y() - kChevronSize / 2, kChevronSize,
                            kChevronSize);
        p->setFont(MaterialIcons::font(kChevronSize));
        p->setPen(s.outline);
        p->drawText(chevron, Qt::AlignCenter, MaterialIcons::resolve(QStringLiteral("chevron_right")));

        // QRect::right() is the last column inside the rectangle, so 1 is added before the
        // padding.
        const int left = icon.right() + 1 + kPadding;
        const int width = textWidth(option.rect.width());
        int y = card.top() + kPadding;
        const QFontMetrics titleMetrics(titleFont());
        p->setFont(titleFont());
        p->setPen(s.onSurface);
        // Wraps with the same font and width rule as sizeHint. If the two differed, the title
        // could take more lines than the row has room for.
        for (const QString& line : twoLines(c.item.title, titleFont(), width)) {
            p->drawText(left, y + titleMetrics.ascent(), line);
            y += titleMetrics.height();
        }
        y += 4;
        const QFontMetrics subMetrics(subtitleFont());
        p->setFont(subtitleFont());
        p->setPen(s.onSurfaceVariant);
        p->drawText(left, y + subMetrics.ascent(), subMetrics.elidedText(c.breadcrumb, Qt::ElideRight, width));
        y += subMetrics.height();
        p->drawText(left, y + subMetrics.ascent(),
                    subMetrics.elidedText(RecentChangesScreen::changeLine(c), Qt::ElideRight, width));
        p->restore();
    }

private:
    // The room for text between the icon and the chevron: a row 900 wide leaves 900 - 8 - 36 - 28
    // - 24 - 8 = 796. Below a row width of 144 the result stays at 40, so it never becomes zero or
    // negative.
    static int textWidth(int rowWidth)
    {
        return std::max(40, rowWidth - 2 * kHMargin - 3 * kPadding - kIconSize - kChevronSize - 8);
    }

    const RecentChangesModel* m_model;
    QListView* m_view;
};

struct RangeChoice {
    const char* label;
    int days;
};
// The box starts on its first entry while the first refresh uses m_rangeDays, so the first entry
// has to match that field's initial 7.
const RangeChoice kRanges[] = {{"Son 7 gün", 7}, {"Son 30 gün", 30}, {"Son 90 gün", 90}, {"Tümü", 0}};

} // namespace

RecentChangesScreen::RecentChangesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recentChangesScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Ne Değişti"), this));

    // A column of at most kMaxWidth, centred.
    auto* band = new QWidget(this);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 12, 12, 0);
    auto* column = new QWidget(band);
    column->setMaximumWidth(kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The column has the only stretch factor and takes the width first; the spacers on both sides
    // share what is left once it has reached its maximum.
    bandRow->addStretch(0);
    bandRow->addWidget(column, 1);
    bandRow->addStretch(0);
    root->addWidget(band, 1);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    m_summary = textLabel({}, 14, column);
    m_summary->setObjectName(QStringLiteral("changesSummary"));
    TextScale::setFont(m_summary, 14, QFont::Bold);
    header->addWidget(m_summary, 1);
    m_range = new QComboBox(column);
    m_range->setObjectName(QStringLiteral("changesRange"));
    for (const RangeChoice& r : kRanges)
        m_range->addItem(QString::fromUtf8(r.label), r.days);
    TextScale::setFont(m_range, 14);
    m_range->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    styleFilledComboBox(m_range);
    header->addWidget(m_range, 0, Qt::AlignVCenter);
    v->addLayout(header);

    m_stack = new QStackedWidget(column);
    m_list = cardListView(m_stack, QStringLiteral("changesList"));
    m_model = new RecentChangesModel(m_list);
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate; this one is freed with the list because the
    // list is its parent.
    m_list->setItemDelegate(new ChangeDelegate(m_model, m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    m_stack->addWidget(m_list);

    auto* emptyPage = new QWidget(m_stack);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    m_empty = textLabel(
        QStringLiteral(
            "Henüz kayıtlı bir içerik değişikliği yok.\n\nBir SUT maddesi ya da mevzuat notu güncellendiğinde "
            "eski metin saklanır ve burada \"neyin değiştiği\" listelenir. İlk kayıtlar, bir sonraki içerik "
            "güncellemesinde oluşur."),
        14, emptyPage, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("changesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMaximumWidth(560);
    // The free height is split 1 to 2, so the text sits above the middle: of 300 spare pixels, 100
    // go above it and 200 below.
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    m_stack->addWidget(emptyPage);
    v->addWidget(m_stack, 1);

    // Connected only after the box is filled, because adding the first entry to an empty box
    // already changes its current index. The refresh that follows needs the model, the summary and
    // the stack to exist.
    connect(m_range, &QComboBox::currentIndexChanged, this,
            [this](int index) { setRangeDays(m_range->itemData(index).toInt()); });
    refresh();
}

// Takes ranges that the box does not offer as well: 14 filters by 14 days while the box keeps its
// current entry. When the box does move, the nested call finds the index already current and does
// not set it again.
void RecentChangesScreen::setRangeDays(int days)
{
    m_rangeDays = days;
    const int index = m_range->findData(days);
    if (index >= 0 && index != m_range->currentIndex())
        m_range->setCurrentIndex(index); // comes back here through the signal
    refresh();
}

void RecentChangesScreen::refresh()
{
    // Emptied before reading, and assigned only when the whole chain of calls has succeeded, so a
    // failure cannot leave the previous range's changes on screen.
    m_days.clear();
    try {
        // Keyed by id for the lookup of menus; if an id occurs twice, the later node wins.
        QHash<QString, MenuNode> menus;
        for (const MenuNode& node : MenuRepository::all())
            menus.insert(node.id, node);
        m_days = groupChangesByDay(buildRecentChanges(ContentRepository::all(), false, menus,
                                                      NoteVersions::allStamps(NoteVersions::openBox()), m_rangeDays));
    } catch (...) {
        // The reference cannot be read (its boxes are closed): an empty list,
        // and the error recorded.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("RecentChangesScreen.refresh"));
    }
    // Needed after a failure too, since the model's old rows pointed into the days that were just
    // dropped.
    m_model->setDays(&m_days);
    m_summary->setText(summaryText());
    // The page numbers follow the order in which the constructor added them: 0 is the list, 1 the
    // empty text.
    m_stack->setCurrentIndex(m_days.empty() ? 1 : 0);
}

// Counts the changes over all days: 3 on one day and 2 on another read "5 değişiklik · 2 gün".
QString RecentChangesScreen::summaryText() const
{
    if (m_days.empty())
        return QStringLiteral("Bu aralıkta değişiklik yok");
    std::size_t changes = 0;
    for (const ChangeDay& d : m_days)
        changes += d.changes.size();
    return QStringLiteral("%1 değişiklik · %2 gün").arg(changes).arg(m_days.size());
}

QString RecentChangesScreen::changeLine(const NoteChange& c)
{
    // The sign is written separately and the number as its absolute value, so that a loss shows
    // the true minus sign: from 1000 to 950 characters gives "−50 karakter". Equal lengths give
    // "+0 karakter".
    const int difference = c.currentLength - c.previousLength;
    return formatTime(c.at) + QStringLiteral(" · ") + (difference < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
           + QString::number(std::abs(difference)) + QStringLiteral(" karakter");
}

QString RecentChangesScreen::changeIcon(const NoteChange& c)
{
    return c.currentLength - c.previousLength < 0 ? QStringLiteral("remove_circle") : QStringLiteral("add_circle");
}

void RecentChangesScreen::openRow(int row)
{
    // Rows outside the model are ignored here because the model's row() does not check its index.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const NoteChange* change = m_model->row(row).change;
    if (!change)
        return;
    if (AppShell* shell = AppShell::of(this))
        startDetached(shell->push(new NoteVersionsScreen(change->item)), QStringLiteral("RecentChangesScreen.open"));
}

} // namespace rudo
