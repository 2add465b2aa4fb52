/*
 * Shows a branch of menus and content items as a flat list in which a depth number, not model
 * parents, makes the tree. The model reads the repositories and keeps the visible rows plus a set
 * of expanded menu ids, so opening or closing a menu inserts or removes only the rows below it.
 * The delegate measures and paints rows from the model's roles. A click reaches tapRow, which
 * toggles a menu through the model or opens an item. The model's constructor loads nothing, so
 * rebuild must run before rows can appear.
 */
#include "reference/ui/tree_menu_screen.h"

#include "core/code_title.h"
#include "notes/ui/favorite_button.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/ui/content_opener.h"
#include "system/nav_history.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

constexpr double kTitleSize = 13.5;
constexpr int kSlotWidth = 22;
constexpr int kArrowSize = 20;
constexpr int kVerticalPadding = 10;
constexpr int kRightPadding = 12;
constexpr int kCodeGap = 6;

// The fonts of the rows at the current text scale, made once per scale.
struct RowFonts {
    QFont text;
    QFont code;
    QFontMetrics textMetrics{QFont()};
    QFontMetrics codeMetrics{QFont()};
    // Starts below any real scale, so the first call to current() fills the fonts and metrics.
    double factor = -1;

    static const RowFonts& current()
    {
        static RowFonts fonts;
        // The product is the cache key: a change of scale or of base point size builds new fonts
        // and metrics together, so measuring and painting keep using matching ones.
        const double factor = TextScale::factor() * TextScale::basePointSize();
        if (fonts.factor != factor) {
            fonts.text = TextScale::font(kTitleSize);
            fonts.code = TextScale::font(kTitleSize, QFont::ExtraBold);
            fonts.textMetrics = QFontMetrics(fonts.text);
            fonts.codeMetrics = QFontMetrics(fonts.code);
            fonts.factor = factor;
        }
        return fonts;
    }
};

// Paints the rows: indentation, the arrow slot, the code in bold in the primary
// colour and the rest of the title; a title too long for one line wraps.
class TreeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const RowFonts& f = RowFonts::current();
        // The 400 stands in while the view has no width yet; wrapped heights depend on the width
        // used here.
        const int width = option.rect.width() > 0 ? option.rect.width() : 400;
        // At width 400 a row of depth 1 has its text at 22 + 12 + 22 = 56, leaving 400 - 56 - 12 =
        // 332 pixels. The floor of 40 keeps deep rows usable: at depth 15 only 24 would remain.
        const int textWidth = std::max(40, width - textLeft(index) - kRightPadding);
        const QString code = index.data(TreeMenuModel::CodeRole).toString();
        const QString text = index.data(TreeMenuModel::TextRole).toString();
        int height = std::max(f.textMetrics.height(), kArrowSize);
        // Laying out a text document is costly, so it is kept for titles that do not fit on one
        // line.
        if (singleLineWidth(f, code, text) > textWidth) {
            QTextDocument doc;
            fill(doc, code, text, textWidth, AppTheme::current().scheme);
            height = std::max(height, int(std::ceil(doc.size().height())));
        }
        // The height is at least the 20 pixel arrow plus 10 above and below, so no row is lower
        // than 40.
        return {width, height + 2 * kVerticalPadding};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const RowFonts& f = RowFonts::current();
        // The view paints its rows with one painter; without the save and restore, the pen, font
        // and translation set here would carry over to the next row.
        p->save();
        QColor background = index.row() % 2 == 1 ? s.surfaceContainerLow : s.surface;
        if (option.state & QStyle::State_MouseOver)
            background = s.surfaceContainerHigh;
        p->fillRect(option.rect, background);

        const QRect r = option.rect;
        const int left = r.left() + indentOf(index);
        // The arrow marks menus that can open. Other rows leave the slot blank, so titles of one
        // depth start at the same x.
        if (index.data(TreeMenuModel::IsMenuRole).toBool() && index.data(TreeMenuModel::HasChildrenRole).toBool()) {
            const bool open = index.data(TreeMenuModel::ExpandedRole).toBool();
            // The pixmap is requested at the device's pixel ratio to stay sharp on high-density
            // screens.
            const QPixmap arrow = MaterialIcons::pixmap(open ? QStringLiteral("keyboard_arrow_down")
                                                             : QStringLiteral("chevron_right"),
                                                        kArrowSize, s.outline, p->device()->devicePixelRatioF());
            const int top = r.top() + kVerticalPadding;
            p->drawPixmap(QRect(left + (kSlotWidth - kArrowSize) / 2, top, kArrowSize, kArrowSize), arrow);
        }

        const int x = left + kSlotWidth;
        const int textWidth = std::max(40, r.right() - kRightPadding - x);
        const QString code = index.data(TreeMenuModel::CodeRole).toString();
        const QString text = index.data(TreeMenuModel::TextRole).toString();
        if (singleLineWidth(f, code, text) <= textWidth) {
            const int lineHeight = std::max(f.textMetrics.height(), kArrowSize);
            // Centres the text on the arrow when the font is lower than 20 pixels: a height of 16
            // moves it down by 2. drawText takes a baseline, hence the ascent.
            const int baseline = r.top() + kVerticalPadding + (lineHeight - f.textMetrics.height()) / 2
                                 + f.textMetrics.ascent();
            int at = x;
            if (!code.isEmpty()) {
                p->setFont(f.code);
                p->setPen(s.primary);
                p->drawText(at, baseline, code);
                at += f.codeMetrics.horizontalAdvance(code) + kCodeGap;
            }
            p->setFont(f.text);
            p->setPen(s.onSurface);
            p->drawText(at, baseline, text);
        } else {
            QTextDocument doc;
            fill(doc, code, text, textWidth, s);
            // drawContents draws from the document's own origin, so the painter is moved to the
            // text position first.
            p->translate(x, r.top() + kVerticalPadding);
            doc.drawContents(p);
        }
        p->restore();
    }

private:
    static int indentOf(const QModelIndex& index)
    {
        return TreeMenuScreen::kIndentPerLevel * index.data(TreeMenuModel::DepthRole).toInt()
               + TreeMenuScreen::kIndentBase;
    }
    static int textLeft(const QModelIndex& index) { return indentOf(index) + kSlotWidth; }

    static int singleLineWidth(const RowFonts& f, const QString& code, const QString& text)
    {
        int w = f.textMetrics.horizontalAdvance(text);
        if (!code.isEmpty())
            w += f.codeMetrics.horizontalAdvance(code) + kCodeGap;
        return w;
    }

    static void fill(QTextDocument& doc, const QString& code, const QString& text, int width, const ColorScheme& s)
    {
        // The default margin would add space around the text and make wrapped rows taller than the
        // padding allows for.
        doc.setDocumentMargin(0);
        doc.setDefaultFont(RowFonts::current().text);
        doc.setTextWidth(width);
        QString html = QStringLiteral("<span style=\"color:%1\">").arg(s.onSurface.name());
        // Code and title are escaped, so a "<" in them shows as text instead of starting a tag.
        // Both values go into one arg call, so a "%1" inside a code is not taken for a
        // placeholder.
        if (!code.isEmpty())
            html += QStringLiteral("<span style=\"font-weight:800; color:%1\">%2</span>&nbsp; ")
                        .arg(s.primary.name(), code.toHtmlEscaped());
        html += text.toHtmlEscaped() + QStringLiteral("</span>");
        doc.setHtml(html);
    }
};

} // namespace

// --- model ---

namespace {

// Splits the title once, when the row is made.
TreeRow& withTitleParts(TreeRow& row)
{
    // Changes the row in place and returns the same object, which lets callers move it straight
    // into their vector. A title that does not split keeps an empty code and is shown whole.
    if (const std::optional<CodeAndText> split = splitCodeTitle(row.title())) {
        row.code = split->code;
        row.text = split->text;
    } else {
        row.text = row.title();
    }
    return row;
}

} // namespace

TreeMenuModel::TreeMenuModel(QString rootId, QObject* parent) : QAbstractListModel(parent), m_rootId(std::move(rootId))
{}

int TreeMenuModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children below its rows; answering 0 for a valid parent keeps views from
    // looking for nested ones.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TreeMenuModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which rowAt gives null and the answer is an empty value.
    const TreeRow* row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->title();
    case Qt::AccessibleTextRole:
        return row->title();
    case DepthRole:
        return row->depth;
    case IsMenuRole:
        return row->isMenu;
    case HasChildrenRole:
        return row->hasChildren;
    case ExpandedRole:
        // Looked up in the set at each request rather than stored in the row, so toggling a menu
        // needs no change to its TreeRow.
        return row->isMenu && m_expanded.contains(row->menu.id);
    case IdRole:
        return row->id();
    case CodeRole:
        return row->code;
    case TextRole:
        return row->text;
    default:
        return {};
    }
}

const TreeRow* TreeMenuModel::rowAt(int row) const
{
    // The pointer goes into m_rows and holds only until rows are inserted, removed or rebuilt.
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

void TreeMenuModel::appendBranch(const QString& menuId, int depth, std::vector<TreeRow>& out) const
{
    // walk and appendBranch call each other, going down only through expanded menus. With A open,
    // holding sub-menu B and item x, the rows are A at depth 0, then B and x at depth 1; opening B
    // puts its rows at depth 2 between B and x.
    walk(menuId, depth, out);
    for (const ContentItem& item : ContentRepository::itemsOf(menuId)) {
        TreeRow row;
        row.depth = depth;
        row.item = std::make_shared<const ContentItem>(item);
        out.push_back(std::move(withTitleParts(row)));
    }
}

void TreeMenuModel::walk(const QString& parentId, int depth, std::vector<TreeRow>& out) const
{
    for (const MenuNode& child : MenuRepository::childrenOf(parentId)) {
        // Skipping an unpublished menu hides its whole branch, even if its id is in the expanded
        // set.
        if (!child.isPublished)
            continue;
        // Unpublished menus and code-list entries count as children too.
        const bool hasChildren = !MenuRepository::childrenOf(child.id).empty()
                                 || !ContentRepository::itemsOf(child.id).empty();
        TreeRow row;
        row.depth = depth;
        row.isMenu = true;
        row.hasChildren = hasChildren;
        row.menu = child;
        out.push_back(std::move(withTitleParts(row)));
        if (hasChildren && m_expanded.contains(child.id))
            appendBranch(child.id, depth + 1, out);
    }
}

void TreeMenuModel::rebuild()
{
    // Rows are collected apart and swapped in at the end: if a repository throws, the old rows
    // stay and no model reset is left half done. m_expanded is not cleared, so open branches come
    // back open.
    std::vector<TreeRow> rows;
    walk(m_rootId, 0, rows);
    for (const ContentItem& item : ContentRepository::itemsOf(m_rootId)) {
        TreeRow row;
        row.item = std::make_shared<const ContentItem>(item);
        rows.push_back(std::move(withTitleParts(row)));
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TreeMenuModel::toggleRow(int row)
{
    const TreeRow* menuRow = rowAt(row);
    if (!menuRow || !menuRow->isMenu)
        return;
    // Copied out because menuRow points into m_rows, which is about to change.
    const QString id = menuRow->menu.id;
    const int depth = menuRow->depth;
    const auto at = m_rows.begin() + row + 1;
    if (m_expanded.contains(id)) {
        m_expanded.remove(id);
        // The open state of the menus below stays for the next opening.
        auto end = at;
        // The branch is the run of deeper rows that follows. For depths 0, 1, 2, 1, 0, closing row
        // 0 stops at the last one and removes rows 1 to 3.
        while (end != m_rows.end() && end->depth > depth)
            ++end;
        if (end != at) {
            beginRemoveRows({}, row + 1, row + static_cast<int>(end - at));
            m_rows.erase(at, end);
            endRemoveRows();
        }
    } else {
        m_expanded.insert(id);
        std::vector<TreeRow> branch;
        // The branch goes into its own vector, so the position in m_rows stays valid while the
        // repositories are read.
        appendBranch(id, depth + 1, branch);
        // A menu whose children are all unpublished menus yields no rows, and beginInsertRows must
        // not be given a last row before the first.
        if (!branch.empty()) {
            beginInsertRows({}, row + 1, row + static_cast<int>(branch.size()));
            m_rows.insert(at, std::make_move_iterator(branch.begin()), std::make_move_iterator(branch.end()));
            endInsertRows();
        }
    }
    // The toggled row keeps its index, as changes happen below it; this makes the view repaint its
    // arrow.
    emit dataChanged(index(row), index(row), {ExpandedRole});
}

void TreeMenuModel::toggle(const QString& menuId)
{
    // Finds only menus that are rows now; an id inside a closed branch changes nothing.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].isMenu && m_rows[r].menu.id == menuId) {
            toggleRow(static_cast<int>(r));
            return;
        }
    }
}

// --- screen ---

TreeMenuScreen::TreeMenuScreen(QString menuId, QString title, QWidget* parent)
    : QWidget(parent), m_menuId(std::move(menuId)), m_title(std::move(title)),
      m_model(new TreeMenuModel(m_menuId, this))
{
    setObjectName(QStringLiteral("treeMenuScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Uses the members, since the parameters were moved from in the initializer list.
    m_appBar = new AppBar(m_title, this);
    m_appBar->addAction(new FavoriteButton(NavRef::menu(m_menuId), m_appBar));
    root->addWidget(m_appBar);

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("treeList"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the parent deletes it.
    m_list->setItemDelegate(new TreeRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again after a resize, since a new width can change how titles wrap and so
    // their heights.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    m_stack->addWidget(m_list);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("emptyBody"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    auto* text = textLabel(QStringLiteral("Henüz bir şey yok."), 14, m_empty, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(text);
    m_stack->addWidget(m_empty);
    root->addWidget(m_stack, 1);

    try {
        m_model->rebuild();
    } catch (const std::exception&) {
        // The reference caches cannot be read: nothing to show.
    }
    showRowsOrEmpty();
}

bool TreeMenuScreen::isEmptyShown() const { return m_stack->currentWidget() == m_empty; }

// The stack does not follow the model by itself: code that calls rebuild on the model directly
// leaves the current page as it is.
void TreeMenuScreen::showRowsOrEmpty() { m_stack->setCurrentWidget(m_model->rowCount() == 0 ? m_empty : m_list); }

void TreeMenuScreen::tapRow(int row)
{
    const TreeRow* tapped = m_model->rowAt(row);
    if (!tapped)
        return;
    if (tapped->isMenu) {
        // A menu without children has no arrow, and a tap on it does nothing.
        if (!tapped->hasChildren)
            return;
        try {
            m_model->toggleRow(row);
        } catch (const std::exception&) {
            // Unreadable caches leave the rows as they were.
        }
        showRowsOrEmpty();
        return;
    }
    openContentItem(this, *tapped->item);
}

} // namespace rudo
