// A bare Qt Widgets window of RUDO's default size with one label: what any Qt
// Widgets program pays to show its first screen. scripts/startup_cost.sh times
// it against RUDO through the start-up probe.
#include "startup_probe.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    rudo::startup_probe::install([] { return true; });
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Qt"));
    auto* label = new QLabel(QStringLiteral("Boş pencere"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
