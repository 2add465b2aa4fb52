/*
 * Flattens content items and menus into one table of rows and paints it through a delegate that
 * asks the model for each role. setContents builds the table; later lookups go from a row number
 * through it to an index into one of the two vectors. The view turns a left press and release on
 * the same card, or a key on the current card, into a signal carrying the row number, which itemAt
 * or menuAt can resolve. Parsed court cases are cached by item id as they are asked for, and
 * setContents empties that cache.
 */
#include "reference/ui/menu_list_view.h"

#include "reference/ui/menu_node_visual.h"
#include "widgets/app_theme.h"
#include "widgets/list_card_delegate.h"
#include "widgets/menu_visual.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace rudo {
namespace {

// Only a note whose text begins with this marker is handed to the court case parser.
const QString kListLabMarker = QStringLiteral("§§LAB§§");

QString contentIcon(ContentType type)
{
    switch (type) {
    case ContentType::link:
        return QStringLiteral("link");
    case ContentType::document:
        return QStringLiteral("description");
    case ContentType::note:
        break;
    }
    return QStringLiteral("notes");
}

} // namespace

void MenuListModel::setContents(std::vector<ContentItem> items, std::vector<MenuNode> menus, bool headings)
{
    // The cache is keyed by id alone, so it is dropped before new items come in; an item that
    // keeps its id but has other text is then parsed afresh.
    m_cases.clear();
    // An equal call keeps the rows and the persistent indexes into them, m_pressed of the view
    // included, which a reset would invalidate. An empty table never leaves here, so an empty list
    // is reset each time.
    if (!m_rows.empty() && items == m_items && menus == m_menus && headings == m_headings)
        return;
    beginResetModel();
    m_items = std::move(items);
    m_menus = std::move(menus);
    m_headings = headings;
    // Icon and colour are worked out once per menu here instead of at each draw. m_looks runs
    // parallel to m_menus and is read with the same index, so the two must change together.
    m_looks.clear();
    m_looks.reserve(m_menus.size());
    for (const MenuNode& node : m_menus)
        m_looks.push_back({visualForMenuTitle(node.title).icon, colorForNode(node)});
    m_rows.clear();
    // Room for the rows and at most two headings. With 3 items, 2 menus and headings on, row 0 is
    // a heading, 1 to 3 are items, 4 is a heading, 5 and 6 are menus; with headings off, items
    // take 0 to 2 and menus 3 and 4. The index stored for a heading is not read.
    m_rows.reserve(m_items.size() + m_menus.size() + 2);
    if (!m_items.empty() && m_headings)
        m_rows.push_back({Kind::contentsHeading, 0});
    for (int i = 0; i < int(m_items.size()); ++i)
        m_rows.push_back({Kind::item, i});
    if (!m_menus.empty() && m_headings)
        m_rows.push_back({Kind::menusHeading, 0});
    for (int i = 0; i < int(m_menus.size()); ++i)
        m_rows.push_back({Kind::menu, i});
    endResetModel();
}

void MenuListModel::clearLegalCases() { m_cases.clear(); }

// A list has no child rows, so a valid parent gets zero.
int MenuListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Headings get no flags, and isCard in the view relies on this to tell a card from a heading.
Qt::ItemFlags MenuListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    const Kind kind = m_rows[size_t(index.row())].kind;
    return kind == Kind::item || kind == Kind::menu ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// The pointer leads into m_items and holds only until setContents replaces the items.
const ContentItem* MenuListModel::itemAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].kind != Kind::item)
        return nullptr;
    return &m_items[size_t(m_rows[size_t(row)].index)];
}

const MenuNode* MenuListModel::menuAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].kind != Kind::menu)
        return nullptr;
    return &m_menus[size_t(m_rows[size_t(row)].index)];
}

// A linear scan in which headings and menus drop out because itemAt gives null for them. With
// duplicate ids the first row wins.
int MenuListModel::rowOfItem(const QString& id) const
{
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (const ContentItem* item = itemAt(row); item && item->id == id)
            return row;
    return -1;
}

int MenuListModel::rowOfMenu(const QString& id) const
{
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (const MenuNode* menu = menuAt(row); menu && menu->id == id)
            return row;
    return -1;
}

std::optional<LegalCase> MenuListModel::legalCase(const ContentItem& item) const
{
    if (item.type != ContentType::note || !item.noteText || !item.noteText->startsWith(kListLabMarker))
        return std::nullopt;
    // A failed parse is stored too, as an empty value, so a marked note that cannot be parsed is
    // not tried again at each draw.
    const auto cached = m_cases.constFind(item.id);
    if (cached != m_cases.constEnd())
        return *cached;
    std::optional<LegalCase> parsed = LegalCase::tryParse(*item.noteText, item.title);
    m_cases.insert(item.id, parsed);
    return parsed;
}

QVariant MenuListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (row.kind) {
    case Kind::contentsHeading:
    case Kind::menusHeading:
        if (role == Qt::DisplayRole)
            return row.kind == Kind::contentsHeading ? QStringLiteral("İçerikler") : QStringLiteral("Menüler");
        if (role == ListCardRole::Kind)
            return int(ListRowKind::header);
        return {};
    case Kind::item: {
        const ContentItem& item = m_items[size_t(row.index)];
        switch (role) {
        case Qt::DisplayRole:
            return item.title;
        case ListCardRole::Kind:
            return int(ListRowKind::card);
        case ListCardRole::Icon:
            return contentIcon(item.type);
        case ListCardRole::Color:
            return AppTheme::current().scheme.tertiary;
        case ListCardRole::Subtitle:
            return item.type == ContentType::link ? item.linkUrl.value_or(QString()) : QString();
        // The icon, the tap flag and the tooltip all ask legalCase: whichever role comes first
        // parses the note and the others read the cache.
        case ListCardRole::Trailing:
            return legalCase(item) ? QStringLiteral("info_outline") : QString();
        case ListCardRole::TrailingTappable:
            return legalCase(item).has_value();
        case Qt::ToolTipRole:
            return legalCase(item) ? QVariant(QStringLiteral("Ön bilgi (konu ve karar)")) : QVariant();
        // The position counts within the section, not the whole list: with 3 items, 2 menus and
        // headings, row 5 is the first menu and gives 0.
        case ListCardRole::RowPosition:
            return row.index;
        default:
            return {};
        }
    }
    case Kind::menu: {
        const MenuNode& node = m_menus[size_t(row.index)];
        switch (role) {
        case Qt::DisplayRole:
            return node.title;
        case ListCardRole::Kind:
            return int(ListRowKind::card);
        case ListCardRole::Icon:
            return m_looks[size_t(row.index)].icon;
        case ListCardRole::Color:
            // The fallback is taken from the current theme at each draw, not stored in m_looks, so
            // it follows a change of theme.
            return m_looks[size_t(row.index)].color.value_or(AppTheme::current().scheme.primary);
        case ListCardRole::Trailing:
            return QStringLiteral("chevron_right");
        case ListCardRole::RowPosition:
            return row.index;
        default:
            return {};
        }
    }
    }
    return {};
}

// ---------------------------------------------------------------------------

MenuListView::MenuListView(QWidget* parent) : QListView(parent), m_model(new MenuListModel(this))
{
    setObjectName(QStringLiteral("menuList"));
    setModel(m_model);
    setItemDelegate(new ListCardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Nothing is ever selected, yet the current index still moves with the arrow keys, and
    // keyPressEvent acts on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSpacing(0);
}

QRect MenuListView::cardRectOf(int row) const { return ListCardDelegate::cardRect(visualRect(m_model->index(row))); }

QRect MenuListView::trailingRectOf(int row) const
{
    return ListCardDelegate::trailingRect(visualRect(m_model->index(row)));
}

bool MenuListView::isCard(const QModelIndex& index) const
{
    return index.isValid() && (m_model->flags(index) & Qt::ItemIsEnabled);
}

void MenuListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The index is persistent, so a model reset between press and release makes it invalid and the
    // release no longer counts as a tap. Another button or a heading clears it.
    m_pressed = event->button() == Qt::LeftButton && isCard(index) ? QPersistentModelIndex(index)
                                                                   : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void MenuListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Worked out before m_pressed is cleared on the next line; the signals go out last, when the
    // base class has finished with the event.
    const bool tap = event->button() == Qt::LeftButton && m_pressed.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    // A release in the row but outside the card's rectangle is no tap.
    if (!tap || !ListCardDelegate::cardRect(visualRect(index)).contains(pos))
        return;
    // Menu rows return nothing for TrailingTappable, so a tap on their chevron counts as a tap on
    // the card.
    const bool onTrailing = index.data(ListCardRole::TrailingTappable).toBool()
                            && ListCardDelegate::trailingRect(visualRect(index)).contains(pos);
    if (onTrailing)
        emit trailingTapped(index.row());
    else
        emit tapped(index.row());
}

void MenuListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // False for a heading or when there is no current row; the key then goes on to QListView.
        if (isCard(currentIndex())) {
            emit tapped(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

bool MenuListView::event(QEvent* event)
{
    // The rows' heights follow the text scale.
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
        scheduleDelayedItemsLayout();
    return QListView::event(event);
}

} // namespace rudo
