#include "reference/ui/branch_export_sheet.h"

namespace rudo {

QCoro::Task<> exportBranchFlow(QWidget*, std::shared_ptr<const std::vector<ContentItem>>, bool,
                               std::shared_ptr<const std::vector<MenuNode>>, QString, QString)
{
    co_return;
}

} // namespace rudo
