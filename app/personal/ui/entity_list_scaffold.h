#pragma once
// The generic record list of the personal and office modules: an app bar with
// the title and the module's actions, an optional header, a search field
// ("liste-arama", shown while there are records), the rows in one QListView
// over an EntityListModel painted by RecordRowDelegate (never a widget per
// row), the empty text, and the floating add button ("liste-ekle").
//
// A module describes its records with an EntityListSpec<T> (a typed adapter:
// Q_OBJECT classes cannot be templates):
//
//   EntityListSpec<Vehicle> spec;
//   spec.load = [] { return VehicleRepository().all(); };
//   spec.row = [](const Vehicle& v) { RecordRow r; r.key = u"kayit-"_s + v.id; ...; return r; };
//   spec.searchText = [](const Vehicle& v) { return v.plate + u' ' + v.brand; };
//   spec.label = [](const Vehicle& v) { return v.plate; };
//   spec.onAdd = [this] { return openForm(std::nullopt); };     // a member coroutine
//   spec.onEdit = [this](Vehicle v) { return openForm(std::move(v)); };
//   spec.onTap = spec.onEdit;
//   spec.onDelete = [](const Vehicle& v) { VehicleRepository().remove(v.id); };
//   auto* screen = new EntityListScaffold(texts, std::move(spec));
//
// Never give a capturing lambda that is itself a coroutine (GCC 12 frees its
// captures too early): let the lambda return a member's or free function's task.
//
// Behaviour: the records are read through `load` when the screen is first
// shown and after every add, edit, delete, toggle and extra action (the query
// stays); the search folds each record's search text once per reload with
// searchLower and keeps the records whose text contains the folded query;
// "Aramanıza uyan kayıt yok." when nothing matches, the empty text when there
// are no records. While one of the list's boxes (EntityListSpec::boxes) stands
// locked in this session the list says so (lockedSectionText) in place of its
// empty text, or above the rows of its other boxes, and offers no add button.
// A delete asks showDeleteConfirm with the label (and the delete note) and
// shows «"<label>" silinemedi: <error>» when it fails, the row staying. Toggles and extra actions are writes: a failure
// shows "Kaydedilemedi: <error>" and the list reloads from the box.
#include "personal/deadline_status.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace rudo {

class AppBar;
class RecordRowDelegate;

// An extra entry of a row's menu.
struct EntityRowAction {
    QString label;
    std::function<void()> onTap;
};

// The menu of one row: "Düzenle" (with onEdit), one entry per extra action,
// "Sil" (with onDelete), in that order. Without any of them a row has no menu.
struct EntityRowActions {
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::vector<EntityRowAction> extra;

    bool isEmpty() const { return !onEdit && !onDelete && extra.empty(); }
    // A menu with those entries, each calling its callback when chosen.
    QMenu* createMenu(QWidget* parent) const;
};

// One subtitle line of a row.
struct RecordRowLine {
    QString text;
    QColor color; // invalid: the theme's muted text colour
    bool bold = false;
    bool wrap = false; // wrapped onto as many lines as it needs instead of elided
};

// A chip at a row's end: bold text in its colour on a pill of that colour at
// 15 % (the deadline chip's look).
struct RecordRowChip {
    QString text;
    QColor color;

    RecordRowChip() = default;
    RecordRowChip(QString t, QColor c) : text(std::move(t)), color(std::move(c)) {}
    RecordRowChip(const DeadlineStatus& status) : text(status.text), color(status.color) {} // NOLINT(implicit)
};

// A labelled deadline of a card (a vehicle's inspection, insurance, kasko):
// a small rounded box holding the label above its chip.
struct RecordRowDeadline {
    QString label;
    RecordRowChip chip;
};

// What one row shows; RecordRowDelegate paints it as a card in the look of
// ListCardDelegate. Modules that need more (a stripe, a badge, a struck title)
// extend this description and the delegate, not write delegates of their own.
struct RecordRow {
    QString key;                       // "kayit-" + the record's id: EntityListModel::KeyRole
    QString glyph;                     // the avatar's Material glyph
    QColor color;                      // the avatar's colour; invalid: the theme's primary colour
    QColor avatarFill;                 // valid: a solid disc of this colour, the glyph white (done, urgent, left)
    QString title;                     // one line, elided
    std::vector<RecordRowLine> lines;  // up to three subtitle lines, each elided unless it wraps
    double opacity = 1.0;              // of the card's content (e.g. 0.55 for a finished record)
    QColor background;                 // invalid: the alternating card tones
    std::optional<RecordRowChip> chip; // before the row's buttons
    QString toggleGlyph;               // a tappable glyph before the menu (needs onToggle); empty: none
    QColor toggleColor;                // invalid: the theme's primary colour
    QString toggleTooltip;
    QString trailingGlyph;                    // a plain glyph at the very end (the chevron of pick lists)
    std::optional<bool> leadingCheck;         // a check box (ticked or not) in the avatar's place; a tap on it toggles
    bool struckTitle = false;                 // the title struck through (a paid installment)
    bool stackedButtons = false;              // the toggle above the menu instead of beside it
    std::vector<RecordRowDeadline> deadlines; // boxes wrapped side by side under the header line
    QColor stripe;                            // valid: a 6 px bar of this colour down the card's left edge
    QString titleLead;                        // heavy text in the primary colour before the title (a record's kind)
    QString titleBadge;                       // a small, heaviest red word after the title ("GECİKTİ")
};

// What the scaffold asks of the owning module, by index into the module's
// current list. entityListAdapter(EntityListSpec<T>) makes one.
class EntityListAdapter {
public:
    virtual ~EntityListAdapter() = default;

    // Reads the records again (may throw: the list then shows none).
    virtual void load() = 0;
    virtual int count() const = 0;
    virtual QString searchText(int item) const = 0;
    virtual QString label(int item) const = 0;
    virtual RecordRow row(int item) const = 0;
    virtual std::optional<QString> deleteNote(int item) const = 0;
    virtual std::vector<EntityRowAction> extraActions(int item) const = 0;

    // The boxes the records are read from and saved to.
    virtual QStringList boxes() const { return {}; }

    virtual bool canAdd() const = 0;
    virtual bool canEdit() const = 0;
    virtual bool canTap() const = 0;
    virtual bool canDelete() const = 0;
    virtual bool canToggle() const = 0;
    // Each works on a copy of the item taken when it is called.
    virtual QCoro::Task<> add() = 0;
    virtual QCoro::Task<> edit(int item) = 0;
    virtual QCoro::Task<> tap(int item) = 0;
    virtual void remove(int item) = 0;
    virtual void toggle(int item) = 0;
};

// The module's side of a list, typed. Required: load, row, searchText, label.
// Every other callback is optional: without onAdd there is no add button,
// without onEdit no "Düzenle", without onDelete no "Sil", without onTap a tap
// does nothing, without onToggle the row's toggle glyph is not drawn.
template <typename T>
struct EntityListSpec {
    QStringList boxes;                                          // the boxes the records are read from and saved to
    std::function<std::vector<T>()> load;                       // the records, in their order
    std::function<RecordRow(const T&)> row;                     // what a row shows
    std::function<QString(const T&)> searchText;                // what the search matches
    std::function<QString(const T&)> label;                     // the name in the delete texts
    std::function<QCoro::Task<>()> onAdd;                       // opens the form for a new record
    std::function<QCoro::Task<>(T)> onEdit;                     // opens the form for the record
    std::function<QCoro::Task<>(T)> onTap;                      // a tap on the row
    std::function<void(const T&)> onDelete;                     // deletes (a box write)
    std::function<std::optional<QString>(const T&)> deleteNote; // an extra sentence for the delete dialog
    std::function<std::vector<EntityRowAction>(const T&)> extraActions;
    std::function<void(const T&)> onToggle; // the toggle glyph's write
};

template <typename T>
class TypedEntityListAdapter final : public EntityListAdapter {
public:
    explicit TypedEntityListAdapter(EntityListSpec<T> spec) : m_spec(std::move(spec)) {}

    void load() override
    {
        m_items.clear();
        m_items = m_spec.load();
    }
    int count() const override { return static_cast<int>(m_items.size()); }
    QString searchText(int i) const override { return m_spec.searchText(m_items[i]); }
    QString label(int i) const override { return m_spec.label(m_items[i]); }
    RecordRow row(int i) const override { return m_spec.row(m_items[i]); }
    std::optional<QString> deleteNote(int i) const override
    {
        return m_spec.deleteNote ? m_spec.deleteNote(m_items[i]) : std::nullopt;
    }
    std::vector<EntityRowAction> extraActions(int i) const override
    {
        return m_spec.extraActions ? m_spec.extraActions(m_items[i]) : std::vector<EntityRowAction>{};
    }
    QStringList boxes() const override { return m_spec.boxes; }
    bool canAdd() const override { return bool(m_spec.onAdd); }
    bool canEdit() const override { return bool(m_spec.onEdit); }
    bool canTap() const override { return bool(m_spec.onTap); }
    bool canDelete() const override { return bool(m_spec.onDelete); }
    bool canToggle() const override { return bool(m_spec.onToggle); }
    QCoro::Task<> add() override { return m_spec.onAdd(); }
    QCoro::Task<> edit(int i) override { return m_spec.onEdit(T(m_items[i])); }
    QCoro::Task<> tap(int i) override { return m_spec.onTap(T(m_items[i])); }
    void remove(int i) override
    {
        const T item = m_items[i];
        m_spec.onDelete(item);
    }
    void toggle(int i) override
    {
        const T item = m_items[i];
        m_spec.onToggle(item);
    }

    const std::vector<T>& items() const { return m_items; }

private:
    EntityListSpec<T> m_spec;
    std::vector<T> m_items;
};

template <typename T>
std::unique_ptr<EntityListAdapter> entityListAdapter(EntityListSpec<T> spec)
{
    return std::make_unique<TypedEntityListAdapter<T>>(std::move(spec));
}

// The shown rows: every record while the trimmed query is empty, otherwise the
// records whose search text, folded by searchLower, contains the query folded
// the same way, in the records' order. The search texts are folded once per
// reload; each row's description is built once per reload, when first drawn.
class EntityListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit EntityListModel(EntityListAdapter* adapter, QObject* parent = nullptr);
    ~EntityListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads the records again through the adapter; rethrows its failure with
    // the list emptied.
    void reload();
    void setQuery(const QString& query);
    QString query() const { return m_query; }

    bool hasItems() const { return !m_folded.empty(); }
    // The adapter's index of a shown row.
    int itemAt(int row) const { return m_shown[row]; }
    // The description of a shown row.
    const RecordRow& row(int row) const;
    // Whether a shown row has a menu.
    bool hasMenu(int row) const;
    // Whether rows may show their toggle glyph (the module gave onToggle).
    bool canToggle() const;

    // The height the delegate measured for a shown row laid out `width` wide
    // (without the room under the last row), kept with the row's description
    // until the next reload; -1 when not measured at that width and text
    // scale. A typed character then lays out thousands of rows unmeasured.
    int keptHeight(int row, int width) const;
    void keepHeight(int row, int width, int height) const;
    // Forgets every measured height (after a change of the fonts).
    void forgetHeights();
    // Describes an item's row afresh at its next drawing (its description may
    // depend on more than the record, such as the query).
    void refreshItem(int item);

private:
    struct Cached;
    Cached& cached(int row) const; // m_cache is the model's memo, filled while it is read
    void refilter();

    EntityListAdapter* m_adapter;
    std::vector<QString> m_folded;                        // per item
    std::vector<int> m_shown;                             // item indexes
    mutable std::vector<std::unique_ptr<Cached>> m_cache; // per item
    QString m_query;                                      // as given
    QString m_foldedQuery;
};

// The texts of a list.
struct EntityListTexts {
    QString title;         // the app bar's title
    QString emptyText;     // shown centred when there are no records
    QString addTooltip;    // the add button's tooltip
    QString searchHint;    // the search field's hint
    QString noMatchText{}; // when a search matches nothing; empty: "Aramanıza uyan kayıt yok."
    int searchMinimum = 1; // the search field shows from this many records on
};

class EntityListScaffold : public QWidget {
    Q_OBJECT
public:
    EntityListScaffold(EntityListTexts texts, std::unique_ptr<EntityListAdapter> adapter, QWidget* parent = nullptr);
    template <typename T>
    EntityListScaffold(EntityListTexts texts, EntityListSpec<T> spec, QWidget* parent = nullptr)
        : EntityListScaffold(std::move(texts), entityListAdapter<T>(std::move(spec)), parent)
    {}
    ~EntityListScaffold() override;

    void setTitle(const QString& title);
    // The centred text shown when there are no records (a module may change it on each load).
    void setEmptyText(const QString& text);
    // An app-bar action at the right (appBarGlyphButton); the bar takes it.
    void addAppBarAction(QWidget* action);
    // Shown above the search field; the scaffold takes it.
    void setHeader(QWidget* header);

    // Reads the records again and shows them; the query stays. Done when the
    // screen is first shown and after every change made through the list.
    void reload();
    // What typing in the search field does.
    void setQuery(const QString& query);

    // What the list's controls do, for a shown row.
    QCoro::Task<> add();
    QCoro::Task<> edit(int row);
    QCoro::Task<> tap(int row);
    // Asks the delete confirmation, then deletes and reloads.
    QCoro::Task<> confirmDelete(int row);
    void toggle(int row);
    // The row's menu entries (calling them starts the same steps as the menu).
    EntityRowActions rowActions(int row);
    // Opens the row's menu at the position; nullptr when the row has none.
    QMenu* openRowMenu(int row, const QPoint& globalPos);

    AppBar* appBar() const { return m_appBar; }
    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    EntityListModel* listModel() const { return m_model; }
    RecordRowDelegate* rowDelegate() const { return m_delegate; }
    QPushButton* addButton() const { return m_add; }
    // The centred text shown instead of the list; empty while rows are shown.
    QString shownEmptyText() const;
    // What the list says while one of its boxes is locked in this session;
    // empty while none is.
    QString lockedText() const;
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateBody();
    void placeAddButton();
    void styleAddButton();
    void runRowAction(const std::function<void()>& action);

    EntityListTexts m_texts;
    std::unique_ptr<EntityListAdapter> m_adapter;
    AppBar* m_appBar;
    QVBoxLayout* m_top;
    QWidget* m_header = nullptr;
    QLineEdit* m_search;
    QStackedWidget* m_body;
    QListView* m_list;
    EntityListModel* m_model;
    RecordRowDelegate* m_delegate;
    QLabel* m_empty;
    QLabel* m_lockedNote; // the locked text above the rows of a partly locked list
    QPushButton* m_add;
    bool m_loaded = false;
};

} // namespace rudo
