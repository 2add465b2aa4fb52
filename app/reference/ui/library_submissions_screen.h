#pragma once
// The user's library submissions ("Gönderilerim"). Not built yet: the title and
// "Henüz bir şey yok.".
#include <QWidget>

namespace rudo {

class LibrarySubmissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit LibrarySubmissionsScreen(QWidget* parent = nullptr);
};

} // namespace rudo
