#pragma once
// "Görünüm": the theme mode, the text scale and the life-day banner switch,
// with a sample card that shows the choice. Each change is applied at once
// and stored; a failed save shows "Kaydedilemedi: …" and the new value stays
// in force for this session.
#include <QSlider>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace rudo {

class SwitchTile;

class AppearanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceScreen(QWidget* parent = nullptr);

    // The text scale at a slider position (0 … 13) and the position of a scale.
    static double scaleAt(int position);
    static int positionOf(double scale);
    // "%" and the scale in whole percent, e.g. "%115".
    static QString percentText(double scale);

    QPushButton* themeSegment(int mode) const;
    QSlider* slider() const { return m_slider; }
    // The slider's value label (also its tooltip).
    QString sliderLabel() const { return m_slider->toolTip(); }
    QLabel* percentLabel() const { return m_percent; }
    QPushButton* defaultButton() const { return m_default; }
    SwitchTile* bannerTile() const { return m_banner; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showThemeMode();
    void showTextScale();
    void showBanner();
    void refreshIcons();

    QButtonGroup* m_themes;
    QSlider* m_slider;
    QLabel* m_percent;
    QPushButton* m_default;
    SwitchTile* m_banner;
};

} // namespace rudo
