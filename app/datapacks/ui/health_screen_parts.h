#pragma once
// Pieces the two health pages ("Veri Sağlığı", "Servis Durumu") share: their
// status colours and icons, the rounded cards and the busy indicator of their
// buttons.
#include "datapacks/data_health.h"
#include "widgets/app_theme.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>

#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace rudo {

inline const QColor kHealthGreen(0x38, 0x8E, 0x3C);
inline const QColor kHealthOrange(0xEF, 0x6C, 0x00);

struct HealthLook {
    QString icon;
    QColor color;
};

// A green tick, an orange warning, a red error or an empty circle.
HealthLook healthLook(HealthLevel level);

// A rounded frame filled with one colour: a colour of the theme read when it
// paints, or one set with setFill (a colour of the theme, or a tint).
class RoundedPanel : public QFrame {
public:
    RoundedPanel(double radius, QWidget* parent);
    RoundedPanel(QColor ColorScheme::*fill, double radius, QWidget* parent);
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor ColorScheme::*m_themeFill = nullptr;
    double m_radius;
    QColor m_fill;
};

// The inside of a card on frame: the status icon at the top left and beside it
// a column of texts, rows textSpacing apart, headed by the title (bold, 15, rich
// text: the name with the status after it).
struct HealthCardParts {
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QVBoxLayout* texts = nullptr;
};
HealthCardParts fillHealthCard(RoundedPanel* frame, int textSpacing);

// The status after a card's name: in colour at 12 points, its spaces
// non-breaking, so that it flows onto the next line as a whole.
QString statusSpan(const QString& status, const QColor& color);

// A busy button's icon: three quarters of a circle turned by angle degrees, in
// the disabled text colour, for both pixel ratios.
QIcon spinnerIcon(int px, int angle);
// A Material glyph as a button icon, for both pixel ratios.
QIcon glyphIcon(const QString& name, int px, const QColor& color);
// The busy indicator's clock (stopped): every 80 ms it turns *angle by 30
// degrees and calls step.
QTimer* spinnerClock(QObject* owner, int* angle, std::function<void()> step);

} // namespace rudo
