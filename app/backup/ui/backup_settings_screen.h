#pragma once
// The backup settings ("Yedekleme"): manual backup, restore, backup password
// and destinations. Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class BackupSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupSettingsScreen(QWidget* parent = nullptr);
};

} // namespace rudo
