#pragma once
// The user's annotations on contents ("Şerhlerim"). Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class AnnotationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationsScreen(QWidget* parent = nullptr);
};

} // namespace rudo
