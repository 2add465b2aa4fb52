#pragma once
// What the system knows about one entry of a code list (its place in the code
// tree, the drugs of its group, the notes that mention it). Not built yet: the
// entry's title and "Henüz bir şey yok.".
#include "reference/content_item.h"

#include <QWidget>

namespace rudo {

class CodeItemScreen : public QWidget {
    Q_OBJECT
public:
    explicit CodeItemScreen(ContentItem item, QWidget* parent = nullptr);

    const ContentItem& item() const { return m_item; }

private:
    ContentItem m_item;
};

} // namespace rudo
