#include "widgets/style_helpers.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QTabBar>

#include <cmath>

namespace rudo {

QString rgb(const QColor& c) { return c.name(QColor::HexRgb); }

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

int scaled(double size) { return int(std::lround(size * TextScale::factor())); }

namespace {

// The Material drop-down arrow at the end of a styled drop-down (a style sheet
// that shapes the box leaves no arrow of the style's own); it lets clicks
// through and keeps its place when the box is resized.
class DropDownArrow : public QObject {
public:
    explicit DropDownArrow(QComboBox* box)
        : QObject(box), m_box(box), m_arrow(MaterialIcons::label(QStringLiteral("arrow_drop_down"), 24,
                                                                 AppTheme::current().scheme.onSurfaceVariant, box))
    {
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    void place()
    {
        const QSize size = m_arrow->sizeHint();
        m_arrow->setGeometry(m_box->width() - size.width() - 8, (m_box->height() - size.height()) / 2, size.width(),
                             size.height());
    }

    QComboBox* m_box;
    QLabel* m_arrow;
};

} // namespace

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

void styleUnderlinedTabs(QTabBar* bar)
{
    const ColorScheme& s = AppTheme::current().scheme;
    bar->setDrawBase(false);
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; border: none;"
                                      " border-bottom: 1px solid %2; padding: 12px 16px 11px 16px; font-weight: 500; }"
                                      "QTabBar::tab:selected { color: %3; border-bottom: 3px solid %3;"
                                      " padding-bottom: 9px; }"
                                      "QTabBar::tab:hover:!selected { background: %4; }")
                           .arg(rgb(s.onSurfaceVariant), rgb(s.outlineVariant), rgb(s.primary), rgba(s.primary, 0.08)));
}

void styleFilledComboBox(QComboBox* box)
{
    const ColorScheme& s = AppTheme::current().scheme;
    box->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 2px solid transparent;"
                       " border-radius: 12px; padding: 10px 36px 10px 12px; }"
                       "QComboBox:focus { border: 2px solid %3; }"
                       "QComboBox:disabled { color: %4; }"
                       "QComboBox::drop-down { border: none; width: 36px; }"
                       "QComboBox::down-arrow { image: none; }")
            .arg(rgb(s.surfaceContainerHighest), rgb(s.onSurface), rgb(s.primary), rgba(s.onSurface, 0.38)));
    new DropDownArrow(box);
}

} // namespace rudo
