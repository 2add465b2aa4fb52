#pragma once
// The day/night button of the home header: a sun that switches to light while
// the view is dark, else a moon that switches to dark; it follows the theme
// mode. A failed save shows "Kaydedilemedi: …"; the new mode stays in force.
#include <QWidget>

namespace rudo {

class HeaderIconBox;

class ThemeModeButton : public QWidget {
    Q_OBJECT
public:
    explicit ThemeModeButton(QWidget* parent = nullptr);

    HeaderIconBox* box() const { return m_box; }
    // Whether the sun is shown (the view counts as dark).
    bool showsSun() const { return m_sun; }

private:
    void refresh();
    void toggle();

    HeaderIconBox* m_box;
    bool m_sun = false;
};

} // namespace rudo
