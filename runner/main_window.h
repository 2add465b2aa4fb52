#pragma once
#include <QMainWindow>

// The host's main window. It keeps its frame between runs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
};
