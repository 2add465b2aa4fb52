#include "widgets/style_helpers.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <cmath>

namespace rudo {

QString rgb(const QColor& c) { return c.name(QColor::HexRgb); }

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

int scaled(double size) { return int(std::lround(size * TextScale::factor())); }

QLabel* plainLabel(const QString& text, double size, QWidget* parent, QFont::Weight weight)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, size, weight);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void showIcon(QLabel* label, const QString& name, int size, const QColor& color)
{
    const int px = scaled(size);
    label->setPixmap(MaterialIcons::pixmap(name, px, color, label->devicePixelRatioF()));
    label->setFixedSize(px, px);
    label->setAccessibleName(MaterialIcons::resolve(name));
}

} // namespace rudo
