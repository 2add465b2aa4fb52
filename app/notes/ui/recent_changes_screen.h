#pragma once
// The recent changes ("Ne Değişti"): the notes updated lately and what changed in each. Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class RecentChangesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RecentChangesScreen(QWidget* parent = nullptr);
};

} // namespace rudo
