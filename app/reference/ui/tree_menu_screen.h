#pragma once
// A whole branch of the reference tree as one collapsible, indented list; the
// menu screens open it for the roots of the code lists. Sub-menus come before
// the items of their menu; collapsing a menu keeps the open state of the menus
// below it. The rows are a model shown by a list view, so code lists of
// thousands of entries stay fast.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QListView;
class QStackedWidget;

namespace rudo {

class AppBar;

// One row of the tree: a menu (with whether it has children) or an item.
struct TreeRow {
    int depth = 0;
    bool isMenu = false;
    bool hasChildren = false;
    MenuNode menu;                           // menu rows
    std::shared_ptr<const ContentItem> item; // item rows
    QString code;                            // the title's code, or empty
    QString text;                            // the title without its code

    const QString& id() const { return isMenu ? menu.id : item->id; }
    const QString& title() const { return isMenu ? menu.title : item->title; }
};

class TreeMenuModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DepthRole = Qt::UserRole + 1, IsMenuRole, HasChildrenRole, ExpandedRole, IdRole, CodeRole, TextRole };

    explicit TreeMenuModel(QString rootId, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const TreeRow* rowAt(int row) const;
    const std::vector<TreeRow>& rows() const { return m_rows; }
    bool isExpanded(const QString& menuId) const { return m_expanded.contains(menuId); }
    // Opens or closes the menu of a row: its branch (sub-menus with their open
    // branches, then its items) is read and put below it, or taken away.
    void toggleRow(int row);
    void toggle(const QString& menuId);
    // Reads the whole branch again from the repositories.
    void rebuild();

private:
    void walk(const QString& parentId, int depth, std::vector<TreeRow>& out) const;
    // The rows below an open menu: its sub-menus (walked), then its items.
    void appendBranch(const QString& menuId, int depth, std::vector<TreeRow>& out) const;

    QString m_rootId;
    QSet<QString> m_expanded;
    std::vector<TreeRow> m_rows;
};

class TreeMenuScreen : public QWidget {
    Q_OBJECT
public:
    // Indentation of a row: 22 logical pixels per level plus 12.
    static constexpr int kIndentPerLevel = 22;
    static constexpr int kIndentBase = 12;

    TreeMenuScreen(QString menuId, QString title, QWidget* parent = nullptr);

    const QString& menuId() const { return m_menuId; }
    const QString& title() const { return m_title; }
    TreeMenuModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    // Whether "Henüz bir şey yok." is shown in place of the list.
    bool isEmptyShown() const;

    // A tap on a row: a menu with children opens or closes, an item opens.
    void tapRow(int row);

private:
    void showRowsOrEmpty();

    QString m_menuId;
    QString m_title;
    TreeMenuModel* m_model;
    AppBar* m_appBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace rudo
