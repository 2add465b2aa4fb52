#pragma once
// Exporting an open menu with everything below it: a small sheet offers a PDF
// or an RTF document, which the user saves where they choose.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace rudo {

// The sheet: the branch's title line, its content count and the two formats.
// It closes with a choice, or without one when dismissed.
class BranchExportSheet : public QDialog {
    Q_OBJECT
public:
    enum class Format { pdf, rtf };

    BranchExportSheet(const QString& rootTitle, int contentCount, QWidget* parent);
    std::optional<Format> choice() const { return m_choice; }

protected:
    bool event(QEvent* event) override;

private:
    void choose(Format format);
    void fitHeight();

    std::optional<Format> m_choice;
};

// Flattens the branch; without contents shows "Bu dalda dışa aktarılacak
// içerik yok.", else opens the sheet and saves the chosen document through the
// save dialog, ending with "Kaydedildi: " and the path, or "Dışa aktarılamadı: "
// and the error.
QCoro::Task<> exportBranchFlow(QWidget* context, std::shared_ptr<const std::vector<ContentItem>> allItems,
                               bool includeUnpublished, std::shared_ptr<const std::vector<MenuNode>> allMenus,
                               QString rootId, QString rootTitle);

} // namespace rudo
