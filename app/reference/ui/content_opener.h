#pragma once
// Opening a content item wherever it is tapped: the opening is recorded (badge
// action, visit), then by type a link goes to the browser, a document to the
// desktop's default application, and a note to its viewer: the drug list for a
// drug-database link, the field-note viewer, the code item screen for a
// code-list entry, or the note viewer.
#include "drugs/code_node_info.h"
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace rudo {

// Completes when the opened page is closed (note, code entry, drug list), when
// the browser or application was asked (link, document), or at once after a
// notice. A failure to open is shown on the context's snack bar and recorded;
// nothing reaches the caller.
QCoro::Task<> openContentItem(QWidget* context, ContentItem item, bool forceEdit = false, QStringList highlight = {});

// The code tree of a code-list entry: a note without text whose title is a code
// title, whose id the code-list store knows, and whose menu or an ancestor (at
// most 64 titles up) is titled "ICD-10", "ICD-11" or "ATC". Nothing otherwise.
std::optional<CodeTree> codeTreeOfItem(const ContentItem& item);

// Puts the reference at the front of the recents; a failing write is recorded,
// never thrown.
void recordNavVisit(const QString& reference);

} // namespace rudo
