#pragma once
// The page of the reference screens that are not built yet: the title in the
// app bar and a centred muted line ("Henüz bir şey yok." unless another is given).
#include <QString>

class QWidget;

namespace rudo {

void buildPlaceholderPage(QWidget* page, const QString& title, const QString& message = {});

} // namespace rudo
