/*
 * Shows the records of an adapter as a searchable list with row actions and an add button. The
 * model maps each shown row to an adapter item and builds the row data on demand; a reload or a
 * new query changes that mapping, so a row number is turned into an item before anything is
 * awaited. Clicks and keys lead to the scaffold's methods, which check what the adapter permits,
 * call it and then usually reload. After loading or filtering, updateBody() must run, as it
 * chooses between the list and a text and shows or hides the controls around them.
 */
#include "personal/ui/entity_list_scaffold.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/turkish_text.h"
#include "personal/record_box.h"
#include "personal/ui/record_row_delegate.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace rudo {
namespace {

const QString kNoMatch = QStringLiteral("Aramanıza uyan kayıt yok.");
constexpr int kFabSize = 56;
constexpr int kFabMargin = 16;
// Under the last row: the add button's height and margin, plus a little air.
constexpr int kSpaceForFab = kFabSize + kFabMargin + 8;

} // namespace

// ---- row menu

QMenu* EntityRowActions::createMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("satir-menusu"));
    // The callback is copied into the connection, so the menu keeps working after the
    // EntityRowActions it was built from is gone.
    const auto add = [menu](const QString& text, const std::function<void()>& run) {
        QAction* action = menu->addAction(text);
        QObject::connect(action, &QAction::triggered, menu, [run] {
            if (run)
                run();
        });
    };
    if (onEdit)
        add(QStringLiteral("Düzenle"), onEdit);
    for (const EntityRowAction& action : extra)
        add(action.label, action.onTap);
    if (onDelete)
        add(QStringLiteral("Sil"), onDelete);
    return menu;
}

// ---- model

struct EntityListModel::Cached {
    RecordRow row;
    // Kept with the row so that the adapter is not asked for its extra actions each time the row
    // is looked at.
    bool hasMenu = false;
    int height = -1; // measured at heightWidth and heightScale
    int heightWidth = 0;
    double heightScale = 0;
};

// The adapter is borrowed, not owned, and must outlive the model.
EntityListModel::EntityListModel(EntityListAdapter* adapter, QObject* parent)
    : QAbstractListModel(parent), m_adapter(adapter)
{}

// Defined here, where Cached is a complete type, because the unique_ptrs in m_cache need that to
// delete their entries.
EntityListModel::~EntityListModel() = default;

int EntityListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

EntityListModel::Cached& EntityListModel::cached(int row) const
{
    // The cache is indexed by item, not by row, so entries survive a change of the query. With
    // m_shown {1, 4}, row 1 is item 4 and uses m_cache[4]. The row is not checked here, so callers
    // must pass one below rowCount().
    const int item = m_shown[row];
    std::unique_ptr<Cached>& slot = m_cache[item];
    if (!slot) {
        slot = std::make_unique<Cached>();
        slot->row = m_adapter->row(item);
        // The extra actions are fetched only when neither editing nor deleting is possible, as
        // either of those already gives the row a menu.
        slot->hasMenu = m_adapter->canEdit() || m_adapter->canDelete() || !m_adapter->extraActions(item).empty();
    }
    return *slot;
}

const RecordRow& EntityListModel::row(int row) const { return cached(row).row; }

bool EntityListModel::hasMenu(int row) const { return cached(row).hasMenu; }

bool EntityListModel::canToggle() const { return m_adapter->canToggle(); }

int EntityListModel::keptHeight(int row, int width) const
{
    const Cached& c = cached(row);
    // A height counts only for the width and text scale it was measured at: one kept at width 400
    // gives -1 at width 380, which means it has to be measured again.
    return c.heightWidth == width && c.heightScale == TextScale::factor() ? c.height : -1;
}

void EntityListModel::keepHeight(int row, int width, int height) const
{
    Cached& c = cached(row);
    c.height = height;
    c.heightWidth = width;
    c.heightScale = TextScale::factor();
}

void EntityListModel::forgetHeights()
{
    // Drops the measurements but keeps the row data. Empty slots belong to rows that were not
    // built yet.
    for (std::unique_ptr<Cached>& c : m_cache) {
        if (c)
            c->height = -1;
    }
}

void EntityListModel::refreshItem(int item)
{
    if (item < 0 || item >= int(m_cache.size()))
        return;
    // The entry is dropped even when the query hides the item, so it is built afresh once it is
    // shown again. An item outside the cache was ignored above.
    m_cache[size_t(item)].reset();
    const auto shown = std::find(m_shown.begin(), m_shown.end(), item);
    if (shown == m_shown.end())
        return;
    // The view needs the row, not the item: with m_shown {2, 5, 7}, item 5 is row 1.
    const QModelIndex at = index(int(shown - m_shown.begin()));
    emit dataChanged(at, at);
}

QVariant EntityListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row(index.row()).title;
    case KeyRole:
        return row(index.row()).key;
    case Qt::AccessibleTextRole: {
        // Joins the title, the lines and the chip into one text, so a screen reader gets what the
        // row shows, for example "title, line, chip text".
        const RecordRow& r = row(index.row());
        QStringList parts{r.title};
        for (const RecordRowLine& line : r.lines)
            parts << line.text;
        if (r.chip)
            parts << r.chip->text;
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

void EntityListModel::reload()
{
    beginResetModel();
    // Everything is cleared before loading, so a load that throws leaves an empty but consistent
    // model rather than rows that point at items which may be gone.
    m_folded.clear();
    m_shown.clear();
    m_cache.clear();
    try {
        m_adapter->load();
    } catch (...) {
        // The reset was already begun and has to be ended on this path too, or the attached views
        // would stay in the middle of it. The exception then goes on to the caller.
        endResetModel();
        throw;
    }
    const int n = m_adapter->count();
    m_folded.reserve(n);
    for (int i = 0; i < n; ++i)
        m_folded.push_back(searchLower(m_adapter->searchText(i)));
    // Fills the cache with null entries, one per item; cached() builds each when it is first
    // needed. The current query is then applied to the new records, so a reload keeps the search.
    m_cache.resize(n);
    refilter();
    endResetModel();
}

void EntityListModel::setQuery(const QString& query)
{
    // The text as typed is stored even when the method returns early. Only a change of the
    // trimmed, folded form resets the model: going from "ev" to "ev " changes nothing in the rows.
    m_query = query;
    const QString folded = searchLower(query.trimmed());
    if (folded == m_foldedQuery)
        return;
    beginResetModel();
    m_foldedQuery = folded;
    refilter();
    endResetModel();
}

void EntityListModel::refilter()
{
    // Both callers run this inside a model reset, which is why it sends no signals itself. Rows
    // keep the adapter's order; without a query, three items give {0, 1, 2}.
    m_shown.clear();
    const int n = static_cast<int>(m_folded.size());
    if (m_foldedQuery.isEmpty()) {
        m_shown.resize(n);
        std::iota(m_shown.begin(), m_shown.end(), 0);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (m_folded[i].contains(m_foldedQuery))
            m_shown.push_back(i);
}

// ---- scaffold

EntityListScaffold::EntityListScaffold(EntityListTexts texts, std::unique_ptr<EntityListAdapter> adapter,
                                       QWidget* parent)
    : QWidget(parent), m_texts(std::move(texts)), m_adapter(std::move(adapter))
{
    setObjectName(QStringLiteral("entityListScaffold"));
    setWindowTitle(m_texts.title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(m_texts.title, this);
    root->addWidget(m_appBar);

    m_top = new QVBoxLayout;
    m_top->setContentsMargins(12, 12, 12, 4);
    m_top->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("liste-arama"));
    m_search->setPlaceholderText(m_texts.searchHint);
    m_search->setAccessibleName(m_texts.searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), AppTheme::current().scheme.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    TextScale::setFont(m_search, 14);
    // Hidden until updateBody() finds enough records to make searching worthwhile.
    m_search->hide();
    m_lockedNote = textLabel({}, 13, this, QStringLiteral("muted"));
    m_lockedNote->setObjectName(QStringLiteral("liste-kilitli"));
    m_lockedNote->hide();
    m_top->addWidget(m_lockedNote);
    m_top->addWidget(m_search);
    root->addLayout(m_top);

    m_body = new QStackedWidget(this);
    m_model = new EntityListModel(m_adapter.get(), this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("liste"));
    m_list->setModel(m_model);
    m_delegate = new RecordRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // A font size of its own, so that a new text scale reaches the view and
    // the rows are laid out again at their new heights (eventFilter).
    TextScale::setFont(m_list, 14);
    // The filter catches the view's font changes and its keys for opening a row or its menu.
    m_list->installEventFilter(this);
    m_body->addWidget(m_list);

    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("liste-bos"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setContentsMargins(32, 24, 32, 24);
    m_empty->setProperty("textRole", QStringLiteral("muted"));
    TextScale::setFont(m_empty, 14);
    m_body->addWidget(m_empty);
    root->addWidget(m_body, 1);

    // Belongs to no layout, so that it can float over the list; placeAddButton() positions it.
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("liste-ekle"));
    m_add->setToolTip(m_texts.addTooltip);
    m_add->setAccessibleName(m_texts.addTooltip);
    m_add->setFixedSize(kFabSize, kFabSize);
    m_add->setIconSize(QSize(24, 24));
    m_add->setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(m_add);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_add->setGraphicsEffect(shadow);
    styleAddButton();
    // With an add button the last row gets 56 + 16 + 8 = 80 pixels below it, so it can be scrolled
    // clear of the button.
    m_delegate->setBottomSpace(m_adapter->canAdd() ? kSpaceForFab : 8);

    connect(m_search, &QLineEdit::textChanged, this, &EntityListScaffold::setQuery);
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(add(), QStringLiteral("EntityListScaffold.add")); });
    connect(m_delegate, &RecordRowDelegate::tapped, this,
            [this](int row) { startDetached(tap(row), QStringLiteral("EntityListScaffold.tap")); });
    connect(m_delegate, &RecordRowDelegate::toggleRequested, this, &EntityListScaffold::toggle);
    connect(m_delegate, &RecordRowDelegate::menuRequested, this,
            [this](int row, const QPoint& pos) { openRowMenu(row, pos); });
    // Nothing is loaded yet; this gives the body and the controls a defined state until the first
    // show.
    updateBody();
}

EntityListScaffold::~EntityListScaffold()
{
    // The model reads the adapter: let it go first.
    m_list->setModel(nullptr);
    // Left to the QWidget destructor, the model would be deleted after m_adapter, because members
    // are destroyed before the base class deletes the child widgets and objects.
    delete m_model;
    m_model = nullptr;
}

void EntityListScaffold::setTitle(const QString& title)
{
    m_texts.title = title;
    m_appBar->setTitle(title);
    setWindowTitle(title);
}

void EntityListScaffold::addAppBarAction(QWidget* action) { m_appBar->addAction(action); }

void EntityListScaffold::setHeader(QWidget* header)
{
    // deleteLater() keeps the old header alive until control returns to the event loop, so it can
    // be replaced from within one of its own signals. Passing null just removes it.
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header)
        m_top->insertWidget(0, header);
}

void EntityListScaffold::reload()
{
    // Set before loading, so a failed load is not repeated by each showEvent(); a later reload()
    // call can still try again.
    m_loaded = true;
    try {
        m_model->reload();
    } catch (...) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(QStringLiteral("Kayıtlar okunamadı: ")
                              + maskHomeDir(exceptionText(std::current_exception())));
    }
    updateBody();
}

void EntityListScaffold::setQuery(const QString& query)
{
    // The nested call finds the text equal and goes straight on to the model. When this outer call
    // then passes the same query, the model sees no change and returns early.
    if (m_search->text() != query)
        m_search->setText(query); // comes back here through textChanged
    m_model->setQuery(query);
    updateBody();
}

void EntityListScaffold::setEmptyText(const QString& text)
{
    m_texts.emptyText = text;
    // The label is shared by three texts, so it is replaced at once only while it shows the empty
    // text, not the locked or the no-match text.
    if (m_body->currentWidget() == m_empty && !m_model->hasItems() && lockedText().isEmpty())
        m_empty->setText(text);
}

QString EntityListScaffold::lockedText() const { return lockedSectionText(m_adapter->boxes()); }

void EntityListScaffold::updateBody()
{
    // A locked box reads as empty and refuses every write: the list says why
    // it shows nothing and offers no record it could not keep.
    const QString locked = lockedText();
    m_add->setVisible(m_adapter->canAdd() && locked.isEmpty());
    m_lockedNote->setText(locked);
    // The note stands above the list only when there are records to show along with it; without
    // records the same text fills the body instead, so it does not appear twice.
    m_lockedNote->setVisible(!locked.isEmpty() && m_model->hasItems());
    // Judged by the total number of records, not by the matches, so the field does not vanish
    // while a query narrows the list. With a minimum of 5, four records show no search field.
    m_search->setVisible(m_model->hasItems() && m_adapter->count() >= m_texts.searchMinimum);
    if (m_model->rowCount() > 0) {
        m_body->setCurrentWidget(m_list);
        return;
    }
    const QString noMatch = m_texts.noMatchText.isEmpty() ? kNoMatch : m_texts.noMatchText;
    // The order decides which reason is given: a locked section without records comes first, then
    // a query that matches nothing, and last the plain empty text.
    if (!locked.isEmpty() && !m_model->hasItems())
        m_empty->setText(locked);
    else
        m_empty->setText(m_model->hasItems() && !m_model->query().trimmed().isEmpty() ? noMatch : m_texts.emptyText);
    m_body->setCurrentWidget(m_empty);
}

QString EntityListScaffold::shownEmptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QCoro::Task<> EntityListScaffold::add()
{
    // Checked here as well as in updateBody(), because add() can also be called without the
    // button.
    if (!m_adapter->canAdd() || !lockedText().isEmpty())
        co_return;
    QPointer<EntityListScaffold> self(this);
    co_await m_adapter->add();
    // Reloads whatever the adapter's form ended with, since no result is looked at here. The
    // scaffold may have been destroyed while the form was open, hence the check.
    if (self)
        self->reload();
}

QCoro::Task<> EntityListScaffold::edit(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_adapter->canEdit())
        co_return;
    QPointer<EntityListScaffold> self(this);
    // The row becomes an item before the adapter's task starts, so a new query during the editing
    // cannot redirect it to another record.
    co_await m_adapter->edit(m_model->itemAt(row));
    if (self)
        self->reload();
}

QCoro::Task<> EntityListScaffold::tap(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_adapter->canTap())
        co_return;
    QPointer<EntityListScaffold> self(this);
    co_await m_adapter->tap(m_model->itemAt(row));
    if (self)
        self->reload();
}

QCoro::Task<> EntityListScaffold::confirmDelete(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_adapter->canDelete())
        co_return;
    // Item, label and count are noted before the question is asked. If there were 5 records and 4
    // remain when the answer comes, or the item now has another label, nothing is deleted, because
    // the index may mean a different record.
    const int item = m_model->itemAt(row);
    const QString label = m_adapter->label(item);
    const std::optional<QString> note = m_adapter->deleteNote(item);
    const int count = m_adapter->count();
    const QString title = QStringLiteral("Silinsin mi?");
    QPointer<EntityListScaffold> self(this);
    const bool confirmed = co_await showDeleteConfirm(this, label, title, note);
    // The list must still be the one the question was about.
    if (!confirmed || !self || self->m_adapter->count() != count || self->m_adapter->label(item) != label)
        co_return;
    try {
        self->m_adapter->remove(item);
    } catch (...) {
        // After a failure the list is left as it is and the message names the record that could
        // not be deleted.
        if (SnackBarHost* host = SnackBarHost::of(self))
            host->showMessage(QStringLiteral("\"") + label + QStringLiteral("\" silinemedi: ")
                              + maskHomeDir(exceptionText(std::current_exception())));
        co_return;
    }
    self->reload();
}

void EntityListScaffold::runRowAction(const std::function<void()>& action)
{
    // The common path for the switch of a row and the adapter's extra actions.
    guardedWriteSync(this, action);
    reload(); // done or not, the list shows what the box holds
}

void EntityListScaffold::toggle(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_adapter->canToggle())
        return;
    const int item = m_model->itemAt(row);
    runRowAction([this, item] { m_adapter->toggle(item); });
}

EntityRowActions EntityListScaffold::rowActions(int row)
{
    EntityRowActions actions;
    // A row outside the list gives no actions at all, and openRowMenu() then opens no menu.
    if (row < 0 || row >= m_model->rowCount())
        return actions;
    QPointer<EntityListScaffold> self(this);
    // The callbacks can run after this method has returned, so they hold a guarded pointer. They
    // pass the row on, and edit() and confirmDelete() check it again when they run.
    if (m_adapter->canEdit())
        actions.onEdit = [self, row] {
            if (self)
                startDetached(self->edit(row), QStringLiteral("EntityListScaffold.edit"));
        };
    for (EntityRowAction& extra : m_adapter->extraActions(m_model->itemAt(row))) {
        // The adapter's callback is wrapped rather than passed on, so that it too runs through
        // runRowAction() and the list is reloaded afterwards.
        std::function<void()> run = std::move(extra.onTap);
        actions.extra.push_back({extra.label, [self, run] {
                                     if (self && run)
                                         self->runRowAction(run);
                                 }});
    }
    if (m_adapter->canDelete())
        actions.onDelete = [self, row] {
            if (self)
                startDetached(self->confirmDelete(row), QStringLiteral("EntityListScaffold.delete"));
        };
    return actions;
}

QMenu* EntityListScaffold::openRowMenu(int row, const QPoint& globalPos)
{
    const EntityRowActions actions = rowActions(row);
    if (actions.isEmpty())
        return nullptr;
    QMenu* menu = actions.createMenu(m_list);
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself when it
    // closes. The returned pointer is therefore valid only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return menu;
}

void EntityListScaffold::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show, so a scaffold that is created but not shown reads no
    // records. Showing it again does not reload.
    if (!m_loaded)
        reload();
    placeAddButton();
}

void EntityListScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void EntityListScaffold::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleAddButton();
}

bool EntityListScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FontChange) {
        // The kept heights were measured with the old font, so they have to go before the view
        // lays out its rows again. The event is not consumed, and the view still handles it
        // itself.
        m_model->forgetHeights();
        m_list->doItemsLayout();
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Return and Enter do what a tap on the current row does. Returning true keeps the key
            // from the view.
            startDetached(tap(current.row()), QStringLiteral("EntityListScaffold.tap"));
            return true;
        }
        if (current.isValid()
            && (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier))) {
            // The keyboard gives no pointer position, so the menu opens at the middle of the
            // current row.
            const QRect rect = m_list->visualRect(current);
            openRowMenu(current.row(), m_list->viewport()->mapToGlobal(rect.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntityListScaffold::placeAddButton()
{
    const QRect body = m_body->geometry();
    // right() and bottom() of a QRect name the last pixel inside it, hence the + 1. A body at (0,
    // 100) of 800 by 500 gives x = 799 + 1 - 72 = 728 and y = 599 + 1 - 72 = 528. raise() then
    // keeps the button above the list.
    m_add->move(body.right() + 1 - kFabMargin - kFabSize, body.bottom() + 1 - kFabMargin - kFabSize);
    m_add->raise();
}

void EntityListScaffold::styleAddButton()
{
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& s = theme.scheme;
    const QColor bg = theme.isDark() ? s.primaryContainer : s.primary;
    const QColor fg = theme.isDark() ? s.onPrimaryContainer : QColor(Qt::white);
    const QString css = QStringLiteral("QPushButton#liste-ekle { background: %1; border: none; border-radius: 16px; }"
                                       "QPushButton#liste-ekle:hover { background: %2; }")
                            .arg(rgb(bg), rgb(bg.lighter(112)));
    // Setting a style sheet makes Qt restyle the button, so an unchanged one is not set again.
    if (m_add->styleSheet() != css)
        m_add->setStyleSheet(css);
    // The icon is made in a fixed colour, so a change of theme needs a new one.
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), fg, 24));
}

} // namespace rudo
