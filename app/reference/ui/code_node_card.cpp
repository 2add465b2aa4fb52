#include "reference/ui/code_node_card.h"

#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

CodeNodeCard::CodeNodeCard(CodeNodeInfo info, QWidget* parent) : QWidget(parent), m_info(std::move(info))
{
    setObjectName(QStringLiteral("code-node-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    auto* name = textLabel(m_info.code + QStringLiteral(" - ") + m_info.title, 17, this);
    name->setObjectName(QStringLiteral("code-node-name"));
    QFont f = name->font();
    f.setWeight(QFont::Bold);
    name->setFont(f);
    layout->addWidget(name);
    layout->addWidget(textLabel(QStringLiteral("Henüz bir şey yok."), 14, this, QStringLiteral("muted")));
    layout->addStretch(1);
}

} // namespace rudo
