#pragma once
// The list of a menu screen: the heading "İçerikler" with one content tile per
// item, then "Menüler" with one menu tile per published child menu (the home
// screen: the root menus' tiles alone). A model and one view with a delegate,
// so that menus of thousands of items open and scroll at once.
#include "central/legal_case.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QListView>

#include <optional>
#include <vector>

namespace rudo {

class MenuListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows (a model reset) unless they are the same as shown. The
    // menus given are those to list (the published ones); headings: whether the
    // two sections get their headings.
    void setContents(std::vector<ContentItem> items, std::vector<MenuNode> menus, bool headings);
    // Forgets the parsed court cases (they are parsed again when next drawn).
    void clearLegalCases();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<ContentItem>& items() const { return m_items; }
    const std::vector<MenuNode>& menus() const { return m_menus; }
    // The item or menu of a row, or null (headings).
    const ContentItem* itemAt(int row) const;
    const MenuNode* menuAt(int row) const;
    // The row of an item or menu by id, or -1.
    int rowOfItem(const QString& id) const;
    int rowOfMenu(const QString& id) const;
    // The court case of a note item: parsed once per item until the cases are
    // cleared; nothing for any other item.
    std::optional<LegalCase> legalCase(const ContentItem& item) const;

private:
    enum class Kind { contentsHeading, menusHeading, item, menu };
    struct Row {
        Kind kind;
        int index; // into m_items or m_menus
    };
    struct MenuLook {
        QString icon;
        std::optional<QColor> color;
    };

    std::vector<ContentItem> m_items;
    std::vector<MenuNode> m_menus;
    std::vector<MenuLook> m_looks;
    std::vector<Row> m_rows;
    bool m_headings = false;
    mutable QHash<QString, std::optional<LegalCase>> m_cases;
};

class MenuListView : public QListView {
    Q_OBJECT
public:
    explicit MenuListView(QWidget* parent = nullptr);

    MenuListModel* menuModel() const { return m_model; }
    // The rectangle of a row's card and of its trailing button, in viewport coordinates.
    QRect cardRectOf(int row) const;
    QRect trailingRectOf(int row) const;

signals:
    // A card was tapped (mouse release on the pressed card, or Enter / Space).
    void tapped(int row);
    // The trailing button of a card was tapped.
    void trailingTapped(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool isCard(const QModelIndex& index) const;

    MenuListModel* m_model;
    QPersistentModelIndex m_pressed;
};

} // namespace rudo
