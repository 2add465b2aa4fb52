/*
 * Builds and paints the widgets of the calculator screens. The constructors lay out their
 * children, then register with followAppearance, which calls back when the key built from theme
 * and text scale has changed. For the views with a restyle method that call writes fresh colours
 * and icons; CalcResultCard only repaints. The error box and the two cards draw their background
 * in paintEvent through paintCard, reading the scheme at that moment. User input leaves through
 * the callbacks handed to the constructors, and the unit button waits for setSi before it shows
 * the other unit.
 */
#include "widgets/calc_views.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// Corner radius of the painted cards only. The style sheets of the field and the submit button
// spell out their own 12px, so a change here does not reach them.
constexpr double kCardRadius = 12.0;

// Looked up on each call and not kept, so that restyle and paintEvent see the theme in force at
// that moment.
const ColorScheme& scheme() { return AppTheme::current().scheme; }

// An icon size that grows with the text scale.

void setStyleTextColor(QWidget* widget, const QColor& color)
{
    // Replaces the whole style sheet of the widget, so a label coloured this way cannot carry
    // other rules of its own.
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(color)));
}

// Runs restyle again when the theme or the text scale in force changes after
// the view was built (both reach every widget as application-wide events).
class AppearanceWatcher : public QObject {
public:
    // A child of the widget it watches, so it goes away with that widget and the captured this in
    // restyle does not outlive it. The key is taken here, so the first event with an unchanged
    // appearance does nothing.
    AppearanceWatcher(QWidget* widget, std::function<void()> restyle)
        : QObject(widget), m_restyle(std::move(restyle)), m_key(currentKey())
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // One change can send several of these events to the same widget. They serve only as a
        // signal to compare keys; the event itself says nothing about what changed.
        const auto type = event->type();
        if (type == QEvent::ApplicationPaletteChange || type == QEvent::ApplicationFontChange
            || type == QEvent::PaletteChange) {
            const QString key = currentKey();
            if (key != m_key) {
                // Stored before restyle runs: setting a style sheet can send a palette change to
                // this same widget, and with the old key still in place the filter would call
                // restyle again from within itself.
                m_key = key;
                m_restyle();
            }
        }
        // The widget must still handle the event itself, so it is never swallowed.
        return false;
    }

private:
    static QString currentKey()
    {
        const ColorScheme& s = scheme();
        // Three colours stand for the whole scheme, joined with the text scale. A change that
        // leaves all four alike does not trigger a restyle.
        return rgb(s.primary) + rgb(s.surface) + rgb(s.error) + QString::number(TextScale::factor());
    }

    std::function<void()> m_restyle;
    QString m_key;
};

void followAppearance(QWidget* widget, std::function<void()> restyle)
{
    // The pointer is not kept because the widget owns the watcher as its parent.
    new AppearanceWatcher(widget, std::move(restyle));
}

void paintCard(QWidget* widget, const QColor& fill, const QColor& border = {}, double borderWidth = 0)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the path moves in by half the width. A border of 1.5
    // gives an inset of 0.75 and the stroke ends at the widget's edge; without the inset its outer
    // half would be cut off.
    const double inset = border.isValid() ? borderWidth / 2 : 0;
    const QRectF r = QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(r, kCardRadius, kCardRadius);
    p.fillPath(path, fill);
    // A default QColor is invalid and means no border. The stroke comes after the fill so that the
    // fill does not cover its inner half.
    if (border.isValid() && borderWidth > 0) {
        p.setPen(QPen(border, borderWidth));
        p.drawPath(path);
    }
}

} // namespace

// ---------------------------------------------------------------- LabUnitButton

LabUnitButton::LabUnitButton(LabAnalyte analyte, bool si, std::function<void(bool)> onChanged, QWidget* parent)
    : QToolButton(parent), m_analyte(analyte), m_si(si), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("lab-unit"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    TextScale::setFont(this, 14, QFont::DemiBold);
    setSi(si);
    restyle();
    followAppearance(this, [this] { restyle(); });
    // The button leaves m_si alone. Until the screen calls setSi, a second press hands over the
    // same flag again.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(!m_si);
    });
}

void LabUnitButton::setSi(bool si)
{
    m_si = si;
    setText(labUnit(m_analyte, m_si));
    setToolTip(QStringLiteral("Birimi değiştir: ") + labUnit(m_analyte, !m_si));
}

QSize LabUnitButton::sizeHint() const
{
    // As wide as the wider unit, so that switching does not move the suffix.
    QSize hint = QToolButton::sizeHint();
    // Repeats the measuring of the tool button for both units with the button's real style option,
    // so the padding of the style sheet is counted.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    for (const QString& unit : {labConventionalUnit(m_analyte), labSiUnit(m_analyte)}) {
        option.text = unit;
        QSize content = fontMetrics().size(Qt::TextShowMnemonic, unit);
        // Qt's own tool button adds two space widths to its text in the same way; leaving them out
        // would make the wider unit come out too narrow.
        content.rwidth() += fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2;
        // Takes the larger value in each direction. The result therefore does not depend on which
        // unit is shown, and placeSuffix relies on that.
        hint = hint.expandedTo(style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, this));
    }
    return hint;
}

void LabUnitButton::restyle()
{
    const ColorScheme& s = scheme();
    setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                 " border-radius: 8px; padding: 4px 8px; }"
                                 "QToolButton:hover { background: %2; }"
                                 "QToolButton:pressed { background: %3; }")
                      .arg(rgb(s.primary), rgba(s.primary, 0.08), rgba(s.primary, 0.16)));
}

// -------------------------------------------------------------- CalcNumberField

CalcNumberField::CalcNumberField(const QString& label, bool decimal, CalcFieldOptions options, QWidget* parent)
    : QWidget(parent)
{
    if (!options.key.isEmpty())
        setObjectName(options.key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label = plainLabel(label, 13, this, QFont::Medium);
    column->addWidget(m_label);

    m_edit = new QLineEdit(this);
    TextScale::setFont(m_edit, 16);
    m_edit->setPlaceholderText(options.hint);
    // Only a hint for an on-screen keyboard; typing is never filtered.
    m_edit->setInputMethodHints((decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly) | Qt::ImhNoPredictiveText);
    m_edit->setAccessibleName(label);
    column->addWidget(m_edit);
    // Giving focus to the whole field puts the cursor in the line edit.
    setFocusProxy(m_edit);
    m_label->setBuddy(m_edit);

    // The suffix sits inside the field's right end.
    auto* suffixRow = new QHBoxLayout(m_edit);
    // The 6 px at the right are counted again in placeSuffix; change both together.
    suffixRow->setContentsMargins(0, 0, 6, 0);
    suffixRow->setSpacing(0);
    // The stretch comes first, so a button appended later by setUnitButton is pushed to the right
    // end.
    suffixRow->addStretch(1);

    if (!options.help.isEmpty()) {
        m_help = plainLabel(options.help, 12, this);
        column->addWidget(m_help);
    }
    // An empty std::function must not be connected: calling it when Enter is pressed would throw.
    if (options.onSubmit)
        connect(m_edit, &QLineEdit::returnPressed, this, options.onSubmit);
    // textEdited reports typing but not setText, so a screen may write into the field without
    // triggering its own onChanged.
    if (options.onChanged)
        connect(m_edit, &QLineEdit::textEdited, this, options.onChanged);
    // Needs the suffix row above, because the button is added to the layout of m_edit.
    setUnitButton(options.unitButton);
    restyle();
    followAppearance(this, [this] { restyle(); });
}

QString CalcNumberField::text() const { return m_edit->text(); }
void CalcNumberField::setText(const QString& text) { m_edit->setText(text); }
QString CalcNumberField::label() const { return m_label->text(); }
void CalcNumberField::setLabel(const QString& label)
{
    // The visible label and the accessible name both come from the same text, so they change
    // together.
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}
QString CalcNumberField::hint() const { return m_edit->placeholderText(); }
void CalcNumberField::setHint(const QString& hint) { m_edit->setPlaceholderText(hint); }

void CalcNumberField::setUnitButton(LabUnitButton* button)
{
    // Without this check, passing the present button again would delete it and then add the dead
    // pointer.
    if (m_unit == button)
        return;
    // The old button is destroyed at once, so this must not be called from that button's own
    // change action. Deleting a null pointer does nothing.
    delete m_unit;
    m_unit = button;
    // Adding it to the layout makes the line edit its parent, which is how the field comes to own
    // it.
    if (m_unit)
        m_edit->layout()->addWidget(m_unit);
    placeSuffix();
}

void CalcNumberField::placeSuffix()
{
    // Keeps typed text clear of the button: a hint 60 px wide gives a text margin of 66. As the
    // hint covers both units, setSi needs no new call here.
    const int right = m_unit ? m_unit->sizeHint().width() + 6 : 0;
    m_edit->setTextMargins(0, 0, right, 0);
}

void CalcNumberField::restyle()
{
    const ColorScheme& s = scheme();
    setStyleTextColor(m_label, s.onSurfaceVariant);
    if (m_help)
        setStyleTextColor(m_help, s.onSurfaceVariant);
    // On focus the border grows by 1 px and the padding shrinks by 1 px, 1 + 11 = 2 + 10
    // vertically and 1 + 12 = 2 + 11 at the sides, so the text does not jump.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; border: 1px solid %2; border-radius: 12px;"
                       " padding: 11px 12px; selection-background-color: %3; selection-color: %4; }"
                       "QLineEdit:focus { border: 2px solid %3; padding: 10px 11px; }")
            .arg(rgb(s.onSurface), rgb(s.outline), rgb(s.primary), rgb(s.onPrimary)));
    // The width of the button depends on its font, so a new text scale needs a new margin.
    placeSuffix();
}

// ------------------------------------------------------------- CalcSubmitButton

CalcSubmitButton::CalcSubmitButton(std::function<void()> onPressed, QWidget* parent)
    : QPushButton(QStringLiteral("Hesapla"), parent)
{
    setObjectName(QStringLiteral("calc-submit"));
    setCursor(Qt::PointingHandCursor);
    // In a dialog, an auto-default button would be pressed by Enter from other fields too.
    setAutoDefault(false);
    TextScale::setFont(this, 14, QFont::DemiBold);
    if (onPressed)
        connect(this, &QPushButton::clicked, this, std::move(onPressed));
    restyle();
    followAppearance(this, [this] { restyle(); });
}

void CalcSubmitButton::restyle()
{
    const ColorScheme& s = scheme();
    const int icon = scaled(20);
    // The icon is made for one colour and one size, so it has to be made again on each change,
    // unlike the text, which the style sheet colours.
    setIcon(MaterialIcons::icon(QStringLiteral("calculate"), s.onPrimary, icon));
    setIconSize(QSize(icon, icon));
    setMinimumHeight(scaled(48));
    // The hover shade is 8% brighter in a dark theme and 15% in a light one; the pressed shade is
    // darker in both.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                 " padding: 10px 24px; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton:pressed { background: %4; }")
                      .arg(rgb(s.primary), rgb(s.onPrimary),
                           rgb(s.primary.lighter(AppTheme::current().isDark() ? 108 : 115)),
                           rgb(s.primary.darker(110))));
}

// ----------------------------------------------------------------- CalcErrorBox

CalcErrorBox::CalcErrorBox(const QString& message, bool emphasised, QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)),
      m_text(plainLabel(message, 14, this, emphasised ? QFont::DemiBold : QFont::Normal))
{
    setObjectName(QStringLiteral("calc-error"));
    // The expanding policy is also what makes addChild of CalcResultCard give the box the full
    // width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    restyle();
    followAppearance(this, [this] { restyle(); });
}

QString CalcErrorBox::message() const { return m_text->text(); }

void CalcErrorBox::restyle()
{
    const ColorScheme& s = scheme();
    showIcon(m_icon, QStringLiteral("error_outline"), 22, s.error);
    setStyleTextColor(m_text, s.onErrorContainer);
    // The style sheets above touch only the labels. The box paints its own background, so it has
    // to ask for a repaint.
    update();
}

void CalcErrorBox::paintEvent(QPaintEvent*) { paintCard(this, scheme().errorContainer); }

// -------------------------------------------------------------- CalcWarningLine

CalcWarningLine::CalcWarningLine(const QString& message, QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(plainLabel(message, 14, this))
{
    setObjectName(QStringLiteral("calc-warning"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    restyle();
    followAppearance(this, [this] { restyle(); });
}

QString CalcWarningLine::message() const { return m_text->text(); }

void CalcWarningLine::restyle()
{
    const ColorScheme& s = scheme();
    showIcon(m_icon, QStringLiteral("warning_amber_rounded"), 20, s.error);
    setStyleTextColor(m_text, s.error);
}

// --------------------------------------------------------------- CalcResultCard

CalcResultCard::CalcResultCard(const QList<QWidget*>& children, const QColor& accent, double borderWidth,
                               double padding, QWidget* parent)
    : QFrame(parent), m_accent(accent), m_borderWidth(borderWidth)
{
    setObjectName(QStringLiteral("calc-result"));
    auto* column = new QVBoxLayout(this);
    // The layout knows nothing of the painted border, so half its width is added to the padding:
    // 16 + 1.5 / 2 = 16.75, rounded to 17.
    const int margin = int(std::lround(padding + borderWidth / 2));
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(6);
    for (QWidget* child : children)
        addChild(child);
    // A repaint is enough, since accent() and the fill are looked up while painting.
    followAppearance(this, [this] { update(); });
}

void CalcResultCard::addChild(QWidget* child)
{
    // Holds because the constructor installs a QVBoxLayout before it adds the first child; the
    // layout must not be replaced by another kind.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // A wrapping text or a widget that wants the width takes the full width
    // (its content starts at the left); anything else keeps its own width.
    auto* label = qobject_cast<QLabel*>(child);
    const bool fills = (label && label->wordWrap())
                       || (child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
    // An empty alignment lets the child fill the row, while AlignLeft holds it at its own width.
    column->addWidget(child, 0, fills ? Qt::Alignment() : Qt::AlignLeft);
}

// A missing accent is resolved at each call and so follows the theme; a given accent stays as it
// is.
QColor CalcResultCard::accent() const { return m_accent.isValid() ? m_accent : scheme().primary; }

void CalcResultCard::paintEvent(QPaintEvent*)
{
    paintCard(this, scheme().surfaceContainerLow, accent(), m_borderWidth);
}

// -------------------------------------------------------------- CalcSourcesCard

CalcSourcesCard::CalcSourcesCard(const QStringList& sources, QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)),
      m_heading(plainLabel(QStringLiteral("Kaynaklar"), 14, this, QFont::Bold))
{
    setObjectName(QStringLiteral("calc-sources"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(m_icon, 0, Qt::AlignVCenter);
    heading->addWidget(m_heading, 1);
    column->addLayout(heading);
    for (const QString& source : sources) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* bullet = plainLabel(QStringLiteral("•  "), 12, this);
        // The row has no spacing, so the two spaces after the bullet make the gap, and it grows
        // with the font.
        bullet->setWordWrap(false);
        auto* text = plainLabel(source, 12, this);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setCursor(Qt::IBeamCursor);
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addLayout(row);
        // Both lists exist for restyle, and sourceLabels hands out m_rows, so only source texts
        // may go in there.
        m_bullets << bullet;
        m_rows << text;
    }
    restyle();
    followAppearance(this, [this] { restyle(); });
}

void CalcSourcesCard::restyle()
{
    const ColorScheme& s = scheme();
    showIcon(m_icon, QStringLiteral("menu_book"), 20, s.onSurface);
    setStyleTextColor(m_heading, s.onSurface);
    for (QLabel* bullet : m_bullets)
        setStyleTextColor(bullet, s.onSurfaceVariant);
    for (QLabel* row : m_rows)
        setStyleTextColor(row, s.onSurfaceVariant);
    update();
}

void CalcSourcesCard::paintEvent(QPaintEvent*) { paintCard(this, scheme().surfaceContainerLow); }

} // namespace rudo
