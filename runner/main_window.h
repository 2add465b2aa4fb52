#pragma once
#include <QMainWindow>

// The host's main window. It keeps its frame between runs and always opens
// wholly on the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_placed = false;
};
