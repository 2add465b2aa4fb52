#pragma once
// The card of a code-tree node, shown by the code item screen and as the body
// of an empty code menu. Not built yet: the node's code and name and
// "Henüz bir şey yok.".
#include "drugs/code_node_info.h"

#include <QWidget>

namespace rudo {

class CodeNodeCard : public QWidget {
    Q_OBJECT
public:
    explicit CodeNodeCard(CodeNodeInfo info, QWidget* parent = nullptr);

    const CodeNodeInfo& info() const { return m_info; }

private:
    CodeNodeInfo m_info;
};

} // namespace rudo
