#pragma once
// The path of a menu screen: "Ana sayfa", then the menu's ancestors from the
// root down, each a tappable step, and the menu itself as the current step. One
// row on the lower surface tone that scrolls sideways and starts at its end.
#include "reference/menu_node.h"

#include <QHash>
#include <QScrollArea>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

class MenuBreadcrumb : public QScrollArea {
    Q_OBJECT
public:
    // Over the menu tree of MenuRepository.
    explicit MenuBreadcrumb(const std::optional<QString>& menuId, QWidget* parent = nullptr);
    MenuBreadcrumb(const std::optional<QString>& menuId, const QHash<QString, MenuNode>& byId,
                   QWidget* parent = nullptr);

    // The menus shown after "Ana sayfa"; empty when the breadcrumb shows nothing.
    const std::vector<MenuNode>& path() const { return m_path; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void homeTapped();
    void ancestorTapped(const rudo::MenuNode& node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    std::vector<MenuNode> m_path;
    QWidget* m_row = nullptr;
};

} // namespace rudo
