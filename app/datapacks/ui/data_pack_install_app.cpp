#include "datapacks/ui/data_pack_install_app.h"

#include <QTimer>

namespace rudo {

DataPackInstallApp::DataPackInstallApp(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone))
{
    QTimer::singleShot(0, this, [this] {
        if (m_onDone)
            m_onDone();
    });
}

} // namespace rudo
