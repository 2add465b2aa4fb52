#pragma once
// The card of a code-tree node, shown by the code item screen and as the body
// of an empty code menu: the code, its tree, name and path (with the WHO
// address of an ICD-11 code when known), the paid drugs of an ATC group and the
// notes that mention the code, or a line saying there is nothing more.
#include "drugs/code_node_info.h"

#include <QScrollArea>

namespace rudo {

class CodeNodeCard : public QScrollArea {
    Q_OBJECT
public:
    explicit CodeNodeCard(CodeNodeInfo info, QWidget* parent = nullptr);

    const CodeNodeInfo& info() const { return m_info; }

private:
    void openDrug(const PaidDrug& drug);
    void openNote(const ContentItem& note);

    CodeNodeInfo m_info;
};

// "ATC", "ICD-11" or "ICD-10".
QString codeTreeName(CodeTree tree);

} // namespace rudo
