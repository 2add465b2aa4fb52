#pragma once
// The menu screen: without a menu id the home screen, with one the list screen
// of a menu of the reference tree: its content items, then its published child
// menus, the app-wide search field and, on a wide window, the chosen note in a
// pane beside the list. Laid out with canEdit false: nothing is added, renamed
// or reordered from here.
#include "core/completer.h"
#include "drugs/code_node_info.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace rudo {

class AppBar;
class HomeHeader;
class MenuActions;
class MenuListView;
class MenuSearchController;

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoPaneMinWidth = 1000;
    static constexpr int kListColumnWidth = 420;
    static constexpr int kRefreshNoticeMs = 1000;

    // What fills the screen below the search entry.
    enum class Body { searchResults, home, extraPackHint, empty, list };

    explicit MenuScreen(std::optional<QString> menuId = std::nullopt, QString title = QStringLiteral("RUDO"),
                        QWidget* parent = nullptr);
    ~MenuScreen() override;

    const std::optional<QString>& menuId() const { return m_menuId; }
    const QString& title() const { return m_title; }
    bool isHome() const { return !m_menuId.has_value(); }
    // "m:" and the menu id; nothing on the home screen.
    std::optional<QString> deepLinkRef() const;
    // The editing flag: the publisher right, which nobody has here.
    bool canEdit() const;

    Body body() const { return m_body; }
    // A menu screen in a window at least 1000 logical pixels wide.
    bool isWide() const;
    // Wide, no search active and at least one content item: list and pane side by side.
    bool isTwoPane() const { return m_twoPane; }
    const std::optional<ContentItem>& paneItem() const { return m_paneItem; }
    // The viewer shown in the pane (object name "pane-" and the item id), or null.
    QWidget* paneViewer() const { return m_paneViewer; }
    // All child menus (published or not) and the items, as last read.
    const std::vector<MenuNode>& children() const { return m_children; }
    const std::vector<ContentItem>& items() const { return m_items; }

    MenuSearchController* searchController() const { return m_search; }
    QLineEdit* searchField() const { return m_searchField; }
    QAction* clearAction() const { return m_clearAction; }
    MenuListView* listView() const { return m_list; }
    AppBar* appBar() const { return m_appBar; }
    // The home screen's header band; null on a menu screen.
    HomeHeader* homeHeader() const { return m_header; }
    MenuActions& actions();

    // Opens an item: a plain note in the pane of a two-pane screen, anything
    // else through openContentItem; reloads afterwards.
    QCoro::Task<> openItem(ContentItem item, bool forceEdit = false, QStringList highlight = {});
    // Records the visit and pushes the menu's screen (the tree view for the
    // code-list roots); reloads when it returns.
    QCoro::Task<> openMenuNode(MenuNode node);
    // Reads the child menus and items again and rebuilds; the pane item stays.
    void reload();
    // The refresh action: reload, then "Veriler yenilendi." for a second.
    void refresh();
    // The help action: the published frequently-asked-questions root menu, else
    // the terms of use.
    QCoro::Task<> openHelp();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildAppBar(QLayout* root);
    void buildSearchEntry(QLayout* root);
    void restyle();
    void rebuild();
    void showDynamicPage(QWidget* page);
    QWidget* buildSearchResults();
    QWidget* buildHomeBody();
    QWidget* buildEmptyBody();
    QWidget* buildExtraPackHint();
    void updatePane();
    std::vector<MenuNode> publishedChildren() const;
    const CodeNodeInfo* codeNodeInfo();
    QCoro::Task<> waitForSearchIndexes(Completer<> running);
    QCoro::Task<> openAncestor(MenuNode node);
    void popToHome();
    QCoro::Task<> openSubmissions();
    QCoro::Task<> pushPage(QWidget* page);
    void onRowTapped(int row);
    void onRowInfoTapped(int row);

    std::optional<QString> m_menuId;
    QString m_title;
    std::vector<MenuNode> m_children;
    std::vector<ContentItem> m_items;
    std::optional<ContentItem> m_paneItem;
    std::unique_ptr<MenuActions> m_actions;
    MenuSearchController* m_search;

    // The code-node information of the shown menu, computed once per reload.
    std::optional<CodeNodeInfo> m_codeInfo;
    bool m_codeInfoComputed = false;
    bool m_codeInfoWaiting = false;

    AppBar* m_appBar = nullptr;
    HomeHeader* m_header = nullptr;
    QToolButton* m_libraryButton = nullptr;
    QLineEdit* m_searchField = nullptr;
    QAction* m_searchIcon = nullptr;
    QAction* m_clearAction = nullptr;
    QStackedWidget* m_bodyStack = nullptr;
    MenuListView* m_list = nullptr;
    QPointer<QWidget> m_dynamicPage;
    QFrame* m_divider = nullptr;
    QWidget* m_paneHost = nullptr;
    QPointer<QWidget> m_paneViewer;
    QPointer<QWidget> m_panePlaceholder;
    Body m_body = Body::list;
    bool m_twoPane = false;
    bool m_wideBefore = false;
    QString m_styledFor;
};

} // namespace rudo
