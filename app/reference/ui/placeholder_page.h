#pragma once
// The page of the reference screens that are not built yet: the title in the
// app bar and the centred "Henüz bir şey yok.".
#include <QString>

class QWidget;

namespace rudo {

void buildPlaceholderPage(QWidget* page, const QString& title);

} // namespace rudo
