#pragma once
// The first-run installer of the built-in data pack, shown in place of the
// application while start-up waits for it. No data pack is built in yet, so
// the install has nothing to do and reports done at once.
#include <QWidget>

#include <functional>

namespace rudo {

class DataPackInstallApp : public QWidget {
    Q_OBJECT
public:
    explicit DataPackInstallApp(std::function<void()> onDone, QWidget* parent = nullptr);

private:
    std::function<void()> m_onDone;
};

} // namespace rudo
