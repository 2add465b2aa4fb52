#pragma once
// What a start shows when RUDO is already open on its data folder: that RUDO
// is open, what became of the request to bring the open window forward, and a
// Kapat button that ends this start. The host window becomes a small window
// above the others, centred where it would have opened.
#include <QWidget>

class QLabel;
class QMainWindow;
class QPushButton;

namespace rudo {

class AlreadyOpenScreen : public QWidget {
    Q_OBJECT
public:
    explicit AlreadyOpenScreen(QWidget* parent = nullptr);

    // Says whether the open window came forward; until then the request is
    // said to be under way.
    void setBroughtForward(bool broughtForward);

    QString heading() const;
    QString text() const;
    QPushButton* closeButton() const { return m_close; }

private:
    QLabel* m_heading;
    QLabel* m_text;
    QPushButton* m_close;
};

// The lines of the two outcomes.
QString alreadyOpenText(bool broughtForward);

// Puts the screen into `window`, made small and kept above the other windows.
AlreadyOpenScreen* showAlreadyOpen(QMainWindow& window);

} // namespace rudo
