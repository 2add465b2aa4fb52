#pragma once
// An on/off switch in the theme's colours (52 × 32), the look of every setting
// and record switch.
#include <QAbstractButton>

namespace rudo {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace rudo
