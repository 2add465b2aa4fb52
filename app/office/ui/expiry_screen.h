#pragma once
// "SKT / Stok Takibi": the stock-expiry register. Three tiles count the active
// records that are expired or near their expiry (a tap filters by them), the
// rows list the active records with the days left (or, with the history switch,
// those taken out of stock), searched by name, lot, barcode and shelf. A row
// opens the form; its menu takes the stock out with a reason or deletes it.
// The register is kept between rebuilds (ExpiryListCache) and read again only
// when the box or the day changed: a typed character filters what is kept.
#include "office/expiry_list.h"
#include "widgets/kept_row_heights.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace rudo {

class SwitchTile;

// The shown rows; the keys of a row and of its menu button are roles.
class ExpiryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // "exp-" + id
        MenuKeyRole,                // "exp-menu-" + id; empty in history mode (no menu)
        IdRole,
        SubtitleRole, // the parts of the second line joined with " · "
        IconRole,     // glyph name
        ColorRole,    // the level's colour (QColor)
        HasMenuRole,  // bool
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows the records at the places `rows` of the register's side (resolved
    // with history on, else active). The same rows of the same register again
    // change nothing.
    void setRows(std::shared_ptr<const ExpiryRegister> data, std::vector<int> rows, bool history, const QDateTime& now);
    const ExpiryItem& itemAt(int row) const { return m_data->items(m_history)[size_t(m_rows[size_t(row)])]; }
    bool history() const { return m_history; }
    // The row of a record's id, or -1.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The second line of a row.
    static QString subtitleOf(const ExpiryItem& item, bool history, const QDateTime& now);

    // A row's height laid out `width` wide, kept per record while the register,
    // the side, the width and the text scale stay; -1 when not kept. A typed
    // character then lays out thousands of rows without measuring their texts.
    int keptHeight(int row, int width) const;
    void keepHeight(int row, int width, int height) const;
    void forgetHeights() const;

private:
    std::shared_ptr<const ExpiryRegister> m_data = std::make_shared<const ExpiryRegister>();
    std::vector<int> m_rows; // places in m_data->items(m_history)
    bool m_history = false;
    QDateTime m_now;
    mutable KeptRowHeights m_heights; // per record of the side
};

// The list: a tap on a row's menu area asks for the menu, elsewhere for the row.
class ExpiryRowView : public QListView {
    Q_OBJECT
public:
    explicit ExpiryRowView(QWidget* parent = nullptr);
    // The menu button's area of a row, in viewport coordinates.
    QRect menuRectOf(int row) const;
    // Room kept under the last row (for the floating button).
    void setBottomRoom(int pixels);

signals:
    void rowTapped(int row);
    void menuTapped(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPersistentModelIndex m_pressed;
};

// The level colours of the register: red 700, deep orange 600, amber 800, green 700.
QColor expiryLevelColor(ExpiryLevel level);

class ExpiryStatTile;

class ExpiryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpiryScreen(QWidget* parent = nullptr);

    ExpiryFilter filter() const { return m_filter; }
    bool history() const { return m_history; }
    QLineEdit* searchField() const { return m_search; }
    ExpiryRowView* listView() const { return m_list; }
    ExpiryListModel* listModel() const { return m_model; }
    // The centred empty text while it shows, else empty.
    QString emptyText() const;
    // The row menu that is open, if any.
    QMenu* rowMenu() const { return m_menu; }

    // Shows the register for the filter, switch and search, read again first
    // when the box or the day changed since the last rebuild.
    void rebuild();
    // A tile's tap: history off, then its filter or, when already selected, all.
    void tapTile(ExpiryFilter filter);
    void setHistory(bool on);
    // Writes the summary of the active records to the clipboard.
    void copyList();
    // Opens the menu of a shown row (active mode only).
    void openRowMenu(int row);
    // Runs a menu value on a record: a reason key, or "sil".
    void runMenuValue(const QString& id, const QString& value);
    // Opens the form for a record (nothing: a new one); rebuilds after a save.
    QCoro::Task<> edit(std::optional<ExpiryItem> item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> resolveRecord(ExpiryItem item, QString reason);
    void deleteRecord(const QString& id);
    void placeAddButton();

    ExpiryListCache m_cache;
    ExpiryFilter m_filter = ExpiryFilter::all;
    bool m_history = false;
    ExpiryStatTile* m_tiles[3] = {};
    QLabel* m_total;
    QLineEdit* m_search;
    SwitchTile* m_historySwitch;
    QStackedWidget* m_body;
    ExpiryRowView* m_list;
    ExpiryListModel* m_model;
    QLabel* m_empty;
    QPushButton* m_add;
    QPointer<QMenu> m_menu;
};

} // namespace rudo
