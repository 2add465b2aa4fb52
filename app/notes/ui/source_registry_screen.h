#pragma once
// The source registry ("Kaynak Kayıt Defteri"): the sources, dates and currency warnings of the contents. Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class SourceRegistryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SourceRegistryScreen(QWidget* parent = nullptr);
};

} // namespace rudo
