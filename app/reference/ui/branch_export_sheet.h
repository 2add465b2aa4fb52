#pragma once
// Exporting a menu branch as PDF or RTF. Not built yet: the flow does nothing.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace rudo {

QCoro::Task<> exportBranchFlow(QWidget* context, std::shared_ptr<const std::vector<ContentItem>> allItems,
                               bool includeUnpublished, std::shared_ptr<const std::vector<MenuNode>> allMenus,
                               QString rootId, QString rootTitle);

} // namespace rudo
