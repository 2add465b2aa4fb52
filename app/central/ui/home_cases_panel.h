#pragma once
// The home screen's panel of the case archive: how many case records each
// case-type folder under HUKUK / ECZACI DAVALARI holds, a warning about
// records that look unrelated, and the way to the new candidate decisions.
// It keeps no state: it is built anew with the home screen.
#include "reference/menu_node.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace rudo {

struct CaseCategoryCount {
    MenuNode node;
    int total = 0;     // content items in the folder
    int unrelated = 0; // of them, case notes whose relevance reads unrelated
};

// The case-type folders of the archive in menu order (folders with other
// titles left out); none without HUKUK / ECZACI DAVALARI.
std::vector<CaseCategoryCount> readCaseCategories();

class HomeCasesPanel : public QWidget {
    Q_OBJECT
public:
    // Opens a folder's menu screen (the home screen hands it in: the menu
    // screen lives in an area above this one).
    using OpenFolder = std::function<void(const MenuNode& folder)>;

    explicit HomeCasesPanel(OpenFolder openFolder = {}, QWidget* parent = nullptr);
    // Nothing to show: hidden, taking no room.
    bool isEmpty() const { return m_empty; }

private:
    OpenFolder m_openFolder;
    bool m_empty = true;
};

} // namespace rudo
