#include "widgets/style_helpers.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/tap_field_frame.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <functional>

#include <cmath>

namespace rudo {

QString rgb(const QColor& c) { return c.name(QColor::HexRgb); }

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

int scaled(double size) { return int(std::lround(size * TextScale::factor())); }

namespace {

constexpr const char* kFieldError = "fieldError";
constexpr const char* kPlaceholderShown = "placeholderShown";

// The colour of the text fields' placeholders: Qt draws them in the text
// colour their style sheet gives at half opacity.
QString hintColour(const QColor& text)
{
    return QStringLiteral("rgba(%1, %2, %3, 128)").arg(text.red()).arg(text.green()).arg(text.blue());
}

QString filledComboBoxSheet()
{
    const ColorScheme& s = AppTheme::current().scheme;
    // A box showing its placeholder takes the hint colour of the text fields;
    // one marked with an error, the error colour on its frame.
    return QStringLiteral("QComboBox { background: %1; color: %2; border: 2px solid transparent;"
                          " border-radius: 12px; padding: 10px 36px 10px 12px; }"
                          "QComboBox[placeholderShown=\"true\"] { color: %8; }"
                          "QComboBox:focus, QComboBox:on { border: 2px solid %3; }"
                          "QComboBox[fieldError=\"true\"] { border-color: %9; }"
                          "QComboBox:disabled { color: %4; }"
                          "QComboBox::drop-down { border: none; width: 36px; }"
                          "QComboBox::down-arrow { image: none; }"
                          "QComboBox QAbstractItemView { background: %5; color: %2;"
                          " selection-background-color: %6; selection-color: %7; }")
        .arg(rgb(s.surfaceContainerHighest), rgb(s.onSurface), rgb(s.primary), rgba(s.onSurface, 0.38),
             rgb(s.surfaceContainer), rgb(s.primaryContainer), rgb(s.onPrimaryContainer), hintColour(s.onSurface),
             rgb(s.error));
}

QString underlinedTabsSheet(TabFit fit)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const int side = fit == TabFit::shared ? 4 : 16;
    return QStringLiteral("QTabBar::tab { background: transparent; color: %1; border: none;"
                          " border-bottom: 1px solid %2; padding: 12px %5px 11px %5px; font-weight: 500; }"
                          "QTabBar::tab:selected { color: %3; border-bottom: 3px solid %3;"
                          " padding-bottom: 9px; }"
                          "QTabBar::tab:hover:!selected { background: %4; }")
        .arg(rgb(s.onSurfaceVariant), rgb(s.outlineVariant), rgb(s.primary), rgba(s.primary, 0.08))
        .arg(side);
}

// Keeps a widget's style sheet in the theme in force: applied at once and
// again when the palette or the application's style sheet changes (a switch
// to dark mode), if it differs.
class ThemedSheet : public QObject {
public:
    ThemedSheet(QWidget* widget, std::function<QString()> sheet, std::function<void()> after = {})
        : QObject(widget), m_widget(widget), m_sheet(std::move(sheet)), m_after(std::move(after))
    {
        widget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_widget
            && (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange
                || type == QEvent::StyleChange))
            apply();
        return false;
    }

private:
    void apply()
    {
        const QString css = m_sheet();
        // Setting a sheet changes the palette again: only a new look is applied.
        if (m_widget->styleSheet() != css)
            m_widget->setStyleSheet(css);
        if (m_after)
            m_after();
    }

    QWidget* m_widget;
    std::function<QString()> m_sheet;
    std::function<void()> m_after;
};

// The Material drop-down arrow at the end of a styled drop-down (a style sheet
// that shapes the box leaves no arrow of the style's own); it lets clicks
// through and keeps its place when the box is resized.
class DropDownArrow : public QObject {
public:
    explicit DropDownArrow(QComboBox* box)
        : QObject(box), m_box(box), m_arrow(MaterialIcons::label(kGlyph, kSize, arrowColor(), box))
    {
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->installEventFilter(this);
        place();
    }

    // Draws the arrow in the theme in force.
    void repaint()
    {
        m_arrow->setPixmap(MaterialIcons::pixmap(kGlyph, kSize, arrowColor(), m_arrow->devicePixelRatioF()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    static constexpr int kSize = 24;
    inline static const QString kGlyph = QStringLiteral("arrow_drop_down");
    static QColor arrowColor() { return AppTheme::current().scheme.onSurfaceVariant; }

    void place()
    {
        const QSize size = m_arrow->sizeHint();
        m_arrow->setGeometry(m_box->width() - size.width() - 8, (m_box->height() - size.height()) / 2, size.width(),
                             size.height());
    }

    QComboBox* m_box;
    QLabel* m_arrow;
};

// Marks a drop-down while it shows its placeholder (no choice, a placeholder
// text), for the hint colour of its style sheet: a style sheet draws the
// placeholder in the value's colour by itself.
class PlaceholderMark : public QObject {
public:
    explicit PlaceholderMark(QComboBox* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
        connect(box, &QComboBox::currentIndexChanged, this, &PlaceholderMark::update);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Also before each paint: the index may change unannounced (under a
        // signal blocker), and the placeholder text without any signal.
        if (watched == m_box && event->type() == QEvent::Paint)
            update();
        return false;
    }

private:
    void update()
    {
        const bool shown = m_box->currentIndex() < 0 && !m_box->placeholderText().isEmpty();
        if (m_box->property(kPlaceholderShown).toBool() == shown)
            return;
        m_box->setProperty(kPlaceholderShown, shown);
        repolish(m_box);
    }

    QComboBox* m_box;
};

// The controls whose shared look draws an error frame.
bool showsFieldError(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const TapFieldFrame*>(w);
}

void markFieldError(QWidget* w, bool error)
{
    if (!showsFieldError(w) || w->property(kFieldError).toBool() == error)
        return;
    w->setProperty(kFieldError, error);
    repolish(w);
}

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

void styleUnderlinedTabs(QTabBar* bar, TabFit fit)
{
    bar->setDrawBase(false);
    new ThemedSheet(bar, [fit] { return underlinedTabsSheet(fit); });
}

void styleFilledComboBox(QComboBox* box)
{
    auto* arrow = new DropDownArrow(box);
    new ThemedSheet(box, filledComboBoxSheet, [arrow] { arrow->repaint(); });
    new PlaceholderMark(box);
}

void setFieldError(QWidget* field, bool error)
{
    if (!field)
        return;
    markFieldError(field, error);
    for (QWidget* control : field->findChildren<QWidget*>())
        markFieldError(control, error);
}

bool hasFieldError(const QWidget* field)
{
    if (!field)
        return false;
    if (field->property(kFieldError).toBool())
        return true;
    const QList<QWidget*> controls = field->findChildren<QWidget*>();
    return std::any_of(controls.begin(), controls.end(),
                       [](const QWidget* w) { return w->property(kFieldError).toBool(); });
}

void showFieldMessage(QWidget* field, QLabel* message, const QString& text)
{
    message->setText(text);
    message->setVisible(!text.isEmpty());
    setFieldError(field, !text.isEmpty());
}

void repolish(QWidget* widget)
{
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace rudo
