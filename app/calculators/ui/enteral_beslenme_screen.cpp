/*
 * Checks the malnutrition criterion of a child or an adult and, when an energy need and a product
 * are given, plans the product's amounts. calculate() validates the fields in order, gathers its
 * results in locals and stores them at the end; redraw() then brings the controls, the estimates
 * and the result cards in line with the members. A change of mode, sex, date or product form
 * clears the results, and the first three also raise m_inputsVersion, by which a calculation
 * waiting for the WHO tables sees that its inputs are stale. Typing an age, height or weight
 * redraws just the adult estimates. The adult verdict reads the check boxes while it is drawn, so
 * a tick changes it without a new calculation.
 */
#include "calculators/ui/enteral_beslenme_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/calc_number.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "notes/ui/related_notes_button.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace rudo {
namespace enteral_detail {

// A button whose text wraps when the row is narrow: segments of a choice, the
// date buttons and the tappable estimate chip.
class TileButton : public QAbstractButton {
public:
    // The look decides the padding, the alignment of the text, the fill and outline, and whether a
    // press may change the checked state.
    enum class Look { segment, outlined, chip };

    // The text is drawn by a child label, because paintEvent() paints the shape alone; the
    // button's own text is kept in step with it. The restyle() at the end needs both labels to
    // exist.
    TileButton(const QString& key, const QString& icon, const QString& text, Look look, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_iconName(icon), m_look(look), m_icon(new QLabel(this)),
          m_label(calcText(text, 14, QFont::Medium, {}, this))
    {
        setObjectName(key);
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the button when the pointer enters or leaves, which paintEvent() needs
        // for its hover tint.
        setAttribute(Qt::WA_Hover);
        // Reached with Tab (and then drawn with a ring); a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The labels cover most of the button. Letting mouse events pass through them makes a
        // press on the text or icon reach the button itself.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        const bool chip = look == Look::chip;
        const int side = look == Look::segment ? 10 : 14;
        row->setContentsMargins(chip ? 10 : side, chip ? 6 : 9, chip ? 12 : side, chip ? 6 : 9);
        row->setSpacing(8);
        // Equal stretches before and after the content centre the icon and text of a segment as
        // one group. In the other looks the label takes the free width instead and the content
        // starts at the left.
        if (look == Look::segment)
            row->addStretch(1);
        // Without an icon name the label stays out of the row, so neither its width nor the
        // spacing of 8 beside it is reserved. sizeHint() counts the same way.
        if (icon.isEmpty())
            m_icon->hide();
        else
            row->addWidget(m_icon, 0, Qt::AlignVCenter);
        row->addWidget(m_label, look == Look::segment ? 0 : 1);
        if (look == Look::segment) {
            row->addStretch(1);
            m_label->setAlignment(Qt::AlignCenter);
        }
        restyle();
    }

    // Changes the three copies of the text together: the button's, the accessible name and the
    // visible label. sizeHint() measures the label, so a text set on the button alone would not
    // show or count.
    void setLabel(const QString& text)
    {
        setText(text);
        setAccessibleName(text);
        m_label->setText(text);
    }

    // As wide as the text on one line; the layout may give less, and the text wraps.
    QSize sizeHint() const override
    {
        const QMargins m = layout()->contentsMargins();
        const int icon = m_iconName.isEmpty() ? 0 : m_icon->width() + layout()->spacing();
        // The 2 extra pixels keep rounding from wrapping a text that just fits. A segment without
        // an icon and with a text 80 pixels wide asks for 10 + 10 + 80 + 2 = 102. The height is
        // then the one the layout needs at that width.
        const int width = m.left() + m.right() + icon + m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2;
        return {width, heightForWidth(width)};
    }

    // The segment's place in its choice: outer corners are rounded.
    void setEdges(bool first, bool last)
    {
        // Asks for no repaint, so the edges belong to the set-up of a row, as choiceRow() does it.
        m_first = first;
        m_last = last;
    }

    // Fixes the present theme colours and icon size in the pixmap and the style sheet. They do not
    // follow a later change by themselves, so this has to run again after a change of the checked
    // state or the appearance.
    void restyle()
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QColor fg = s.primary;
        if (m_look == Look::segment)
            fg = isChecked() ? s.onPrimaryContainer : s.onSurface;
        else if (m_look == Look::chip)
            fg = s.onPrimaryContainer;
        if (!m_iconName.isEmpty()) {
            // The pixmap is rendered for the screen's pixel ratio and the label is fixed at the
            // logical size, which sizeHint() reads back as the icon's width.
            const int px = calcIconSize(18);
            m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, px, m_look == Look::chip ? s.primary : fg,
                                                    m_icon->devicePixelRatioF()));
            m_icon->setFixedSize(px, px);
        }
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(fg.name()));
        update();
    }

protected:
    // Qt calls this from setChecked(), so the text and icon take the colour of the new state as
    // soon as redraw() sets it.
    void checkStateSet() override { restyle(); }
    // A click would otherwise flip a checkable button. setMode() and its like return early when
    // the value is unchanged, so a press on the chosen segment would uncheck it and no redraw
    // would check it again.
    void nextCheckState() override
    {
        // A chosen segment stays chosen; the screen sets the states.
        if (m_look != Look::segment)
            QAbstractButton::nextCheckState();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts a line of width 1 on whole pixels and keeps it inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        if (m_look == Look::segment) {
            // Half the height makes a pill, and 20 caps it when wrapped text makes the button
            // tall: a height of 36 gives 35 / 2 = 17.5, a height of 60 gives 20.
            const double radius = std::min(20.0, r.height() / 2);
            path = cornerPath(r, m_first ? radius : 0, m_last ? radius : 0);
        } else {
            path.addRoundedRect(r, m_look == Look::chip ? 8 : 12, m_look == Look::chip ? 8 : 12);
        }
        // Stays transparent for the date buttons and for segments that are not chosen, so the page
        // shows through them.
        QColor fill = Qt::transparent;
        if (m_look == Look::chip)
            fill = s.primaryContainer;
        else if (m_look == Look::segment && isChecked())
            fill = s.primaryContainer;
        p.fillPath(path, fill);
        // Laid over the fill, so a chosen and an unchosen segment both show hover and press; a
        // press is tinted twice as strongly as a hover.
        if (underMouse() || isDown()) {
            QColor overlay = s.primary;
            overlay.setAlphaF(isDown() ? 0.16 : 0.08);
            p.fillPath(path, overlay);
        }
        // Drawn before the chip's early return and before the clip below, so a chip gets its ring
        // too and a later segment keeps the ring's left side.
        if (hasFocus()) {
            p.setPen(QPen(s.primary, 2));
            p.drawPath(path);
        }
        if (m_look == Look::chip)
            return;
        // Neighbouring segments share one line: only the first draws its left edge.
        if (m_look == Look::segment && !m_first)
            p.setClipRect(QRectF(rect()).adjusted(1, 0, 0, 0));
        p.setPen(QPen(s.outline, 1));
        p.drawPath(path);
    }

private:
    // Walks the outline clockwise from the top left. arcTo() counts angles counter-clockwise from
    // three o'clock, so each corner sweeps −90: the top right one goes from 90 to 0. A radius of 0
    // skips the arc, and the straight lines then meet in a square corner.
    static QPainterPath cornerPath(const QRectF& r, double left, double right)
    {
        QPainterPath path;
        path.moveTo(r.left() + left, r.top());
        path.lineTo(r.right() - right, r.top());
        if (right > 0)
            path.arcTo(QRectF(r.right() - 2 * right, r.top(), 2 * right, 2 * right), 90, -90);
        path.lineTo(r.right(), r.bottom() - right);
        if (right > 0)
            path.arcTo(QRectF(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
        path.lineTo(r.left() + left, r.bottom());
        if (left > 0)
            path.arcTo(QRectF(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
        path.lineTo(r.left(), r.top() + left);
        if (left > 0)
            path.arcTo(QRectF(r.left(), r.top(), 2 * left, 2 * left), 180, -90);
        path.closeSubpath();
        return path;
    }

    QString m_iconName;
    Look m_look;
    QLabel* m_icon;
    QLabel* m_label;
    // With both set, a button outside a choice counts as the first and the last at once;
    // setEdges() narrows this for the segments of a row.
    bool m_first = true;
    bool m_last = true;
};

// A compact check box whose text wraps; a click on the text toggles it too.
class CheckRow : public QWidget {
public:
    CheckRow(const QString& key, const QString& text, std::function<void(bool)> onToggled)
        : m_box(new QCheckBox(this)), m_label(calcText(text, 13))
    {
        m_box->setObjectName(key);
        m_box->setAccessibleName(text);
        m_label->setParent(this);
        // A press on the text falls through to the row, whose mouse handlers toggle the box. The
        // box itself still handles its own presses.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        row->addWidget(m_box, 0, Qt::AlignTop);
        row->addWidget(m_label, 1);
        // Bound to the box's toggled signal and not to the mouse, so the callback runs the same
        // for a click on the box, a click on the text and the keyboard.
        connect(m_box, &QCheckBox::toggled, this, std::move(onToggled));
    }

    QCheckBox* box() const { return m_box; }
    QString text() const { return m_label->text(); }

protected:
    // The press is taken, so that the release comes here too.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row and released elsewhere changes nothing, as with an
        // ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
    QLabel* m_label;
};

} // namespace enteral_detail

namespace {

using enteral_detail::CheckRow;
using enteral_detail::TileButton;

// Limits of the entries. Both ends of the height and age ranges are accepted; weight, energy need
// and product energy must be above 0 and may equal their maximum. The estimates apply just the
// lower limits.
constexpr double kMinHeight = 30;
constexpr double kMaxHeight = 250;
constexpr double kMaxWeight = 400;
constexpr int kMinAdultAge = 18;
constexpr int kMaxAdultAge = 120;
constexpr double kMaxNeed = 10000;
constexpr double kMaxProductEnergy = 1000;
// planCard() compares with "greater than", so a plan of exactly 1200 kcal raises no warning.
constexpr double kDietLimitKcal = 1200;

// One pair of colours for the badges and for the frames of the two criterion cards, so that frame
// and badge agree.
const QColor kPass(0x38, 0x8E, 0x3C); // green 700
const QColor kFail(0xE6, 0x4A, 0x19); // deep orange 700

// A rounded information chip with a wrapping text.
class InfoChip : public QFrame {
public:
    // The text colour is taken once, here. The chip is not restyled later; redrawEstimates()
    // replaces it when the appearance changes.
    InfoChip(const QString& key, const QString& text) : m_label(calcText(text, 13, QFont::Medium, {}, this))
    {
        setObjectName(key);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 12, 7);
        row->addWidget(m_label);
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.onSurface.name()));
    }
    QString text() const { return m_label->text(); }

    // As wide as the text on one line; the flow may give less, and the text wraps.
    QSize sizeHint() const override
    {
        const QMargins m = layout()->contentsMargins();
        // The margins and the text on one line, with 2 pixels to spare against rounding; the
        // layout supplies the height for that width.
        const int width = m.left() + m.right() + m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2;
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, s.surfaceContainerLow);
        p.setPen(QPen(s.outlineVariant, 1));
        p.drawPath(path);
    }

private:
    QLabel* m_label;
};

// Holds the related-notes button and shortens its text with "…" when the
// column is narrower than the button (a large text scale in a narrow window),
// the full text then in its tooltip.
class NotesButtonSlot : public QWidget {
public:
    explicit NotesButtonSlot(RelatedNotesButton* notes) : m_notes(notes), m_full(notes->button()->text())
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(notes);
    }
    // A minimum width of 0 lets the column become narrower than the button. Otherwise the button's
    // own width would hold the column open and resizeEvent() would never see a narrow one.
    QSize minimumSizeHint() const override { return {0, m_notes->minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QAbstractButton* button = m_notes->button();
        const QFontMetrics metrics = button->fontMetrics();
        // What the button needs besides its text, such as padding and an icon. With a size hint of
        // 200 and a text of 150 this is 50, so a slot 160 wide leaves 110 for the text and it is
        // shortened.
        const int chrome = button->sizeHint().width() - metrics.horizontalAdvance(button->text());
        const int room = width() - chrome;
        const bool fits = metrics.horizontalAdvance(m_full) <= room;
        // Measured from the full text and not from the shown one, so the text grows back when the
        // window widens. The room is held at 0 or more, since a very narrow slot makes it
        // negative.
        const QString text = fits ? m_full : metrics.elidedText(m_full, Qt::ElideRight, std::max(room, 0));
        button->setToolTip(fits ? QString() : m_full);
        // An unchanged text is not set again, which spares the button a needless new layout pass
        // during resizing.
        if (text != button->text())
            button->setText(text);
    }

private:
    RelatedNotesButton* m_notes;
    QString m_full;
};

// Two or more buttons of which one is chosen; a press on another calls onChoose.
QWidget* choiceRow(const QList<TileButton*>& segments, const std::function<void(int)>& onChoose)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        TileButton* segment = segments[i];
        segment->setCheckable(true);
        // A list with a single segment would get both ends, and so be rounded on both sides.
        segment->setEdges(i == 0, i == segments.size() - 1);
        layout->addWidget(segment, 1);
        // clicked also comes for the segment already chosen, so a callback has to bear being
        // called with the present value. The lambda holds its own copy of onChoose, which outlives
        // this call.
        QObject::connect(segment, &QAbstractButton::clicked, row, [onChoose, i] { onChoose(i); });
    }
    return row;
}

// Returns a layout without a parent; the caller hands it to a column or a widget, which then owns
// it. Top alignment keeps two fields level when just one has a help line beneath.
QHBoxLayout* pairRow(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// Tells an optional field left blank, which calculate() accepts, from one whose text is no number,
// which it refuses.
bool isEmpty(const CalcNumberField* field) { return field->text().trimmed().isEmpty(); }

QLabel* heading(const QString& text) { return calcText(text, 16, QFont::DemiBold); }
QLabel* cardHeading(const QString& text) { return calcText(text, 14, QFont::Medium, QStringLiteral("primary")); }
QLabel* bold(const QString& text) { return calcText(text, 15, QFont::Bold); }
QLabel* large(const QString& text) { return calcText(text, 26, QFont::Bold); }
QLabel* plain(const QString& text) { return calcText(text, 14); }
QLabel* muted(const QString& text) { return calcText(text, 14, QFont::Normal, QStringLiteral("muted")); }
QLabel* smallMuted(const QString& text) { return calcText(text, 12, QFont::Normal, QStringLiteral("muted")); }

// A full-width bar with white bold text: a tick on green, a cross on deep orange.
CalcColorBox* badge(const QString& key, const QString& text, bool pass)
{
    auto* box = new CalcColorBox(text, {.background = pass ? kPass : kFail,
                                        .foreground = Qt::white,
                                        .icon = pass ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                        .weight = QFont::Bold});
    box->setObjectName(key);
    return box;
}

QString unitOf(ProductForm form) { return form == ProductForm::liquid ? QStringLiteral("mL") : QStringLiteral("g"); }

// The ESPEN works as the screen lists them: title, journal, year, volume,
// pages, then what each supports.
const QStringList& espenWorks()
{
    // The order matters: sources() joins entry i to authors[i], and both lists put kIntensiveCare
    // before entry 5. A work added or moved here needs the same change in the authors and in that
    // index. The list is built once and handed out by reference.
    static const QStringList works{
        QStringLiteral("ESPEN guideline on hospital nutrition. Clin Nutr 2021;40:5684-5709 — Öneri 15 (standart "
                       "diyet 25 kcal/kg, hastane diyeti 30 kcal/kg gerçek ağırlık/gün; protein en az 1,2 g/kg) ve "
                       "böl. 3.12 (obezde düzeltilmiş ağırlık = ideal + 0,33 × fazla; ideal = VKİ 25 ağırlığı). "
                       "Erişim: 2026-10-04."),
        QStringLiteral("Practical guideline on obesity care in patients with gastrointestinal and liver diseases – "
                       "Joint ESPEN/UEG guideline. Clin Nutr 2023;42:987-1024 — öneri 16 (R17) ve yorumu (indirekt "
                       "kalorimetri yoksa 25 kcal/kg, düzeltilmiş ağırlıkla), öneri 17 (R18; protein düzeltilmiş "
                       "ağırlık üzerinden). Erişim: 2026-10-04."),
        QStringLiteral("ESPEN practical guideline: Clinical Nutrition in cancer. Clin Nutr 2021;40:2898-2913 — "
                       "öneri 3 (B2-1: 25-30 kcal/kg/gün) ve öneri 4 (B2-2: protein 1 g/kg/gün üstü, mümkünse 1,5). "
                       "Erişim: 2026-10-04."),
        QStringLiteral("ESPEN practical guideline: Clinical nutrition and hydration in geriatrics. Clin Nutr "
                       "2022;41:958-989 — öneri 1 (yaşlıda kılavuz değer 30 kcal/kg/gün) ve öneri 2 (protein en az "
                       "1 g/kg/gün). Erişim: 2026-10-04."),
        QStringLiteral("ESPEN guideline on nutritional support for polymorbid medical inpatients. Clin Nutr "
                       "2023;42:1545-1568 — Öneri 9 (65 yaş ve üstü: yaklaşık 27 kcal/kg gerçek ağırlık/gün) ve "
                       "Öneri 12 (protein 1,2-1,5 g/kg/gün). Erişim: 2026-10-04."),
        QStringLiteral("ESPEN practical and partially revised guideline: Clinical nutrition in the intensive care "
                       "unit. Clin Nutr 2023;42:1671-1689 — öneri 52 (R52: obezde enerji düzeltilmiş ağırlıkla, "
                       "protein 1,3 g/kg düzeltilmiş ağırlık/gün; yorumda ideal ağırlık + fazlanın %20-25'i) ve öneri "
                       "21 yorumu (20-25 kcal/kg/gün). Erişim: 2026-10-04.")};
    return works;
}

const QString kIntensiveCare = QStringLiteral("YOĞUN BAKIM (bu hesapta UYGULANMAZ): ");

} // namespace

QString EnteralBeslenmeScreen::title() { return QStringLiteral("Enteral Beslenme - Tıbbi Mama Kalori Hesaplama"); }

QStringList EnteralBeslenmeScreen::sources()
{
    // One entry for each of the ESPEN works, in the same order. Each ends with a space because the
    // title is appended directly.
    static const QStringList authors{
        QStringLiteral("Thibault R, Abbasoglu O, Ioannou E, Meija L, Ottens-Oussoren K, Pichard C, et al. "),
        QStringLiteral("Bischoff SC, Ockenga J, Eshraghian A, Barazzoni R, Busetto L, Campmans-Kuijpers M, et al. "),
        QStringLiteral("Muscaritoli M, Arends J, Bachmann P, Baracos V, Barthelemy N, Bertz H, et al. "),
        QStringLiteral("Volkert D, Beck AM, Cederholm T, Cruz-Jentoft A, Hooper L, Kiesswetter E, et al. "),
        QStringLiteral("Gomes F, Baumgartner A, Bounoure L, Bally M, Deutz NE, Greenwald JL, et al. "),
        QStringLiteral("Singer P, Blaser AR, Berger MM, Calder PC, Casaer M, Hiesmayr M, et al. ")};
    QStringList list{QStringLiteral("SUT 4.2.8.A (enteral beslenme ürünleri)"),
                     QStringLiteral("DSÖ büyüme standartları")};
    // For i = 5 the entry reads as the intensive-care prefix, then the authors, then the work; the
    // other entries have no prefix.
    for (int i = 0; i < espenWorks().size(); ++i)
        list << (i == 5 ? kIntensiveCare : QString()) + authors[i] + espenWorks()[i];
    return list;
}

QString EnteralBeslenmeScreen::n(double x) { return fixedDecimals(x, 0); }

QString EnteralBeslenmeScreen::n1(double x) { return trimmedDecimals(x, 1); }

// The measurement starts at the present moment, time of day included, whereas a picked date is
// stored as midnight. A child born today therefore still has a birth that is not after the
// measurement.
EnteralBeslenmeScreen::EnteralBeslenmeScreen(QWidget* parent) : QWidget(parent), m_measurement(TrClock::now())
{
    setObjectName(QStringLiteral("enteralBeslenmeScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    using Look = TileButton::Look;
    // Index 0 is the child and index 1 the adult, both in the callback below and in redraw().
    m_modeChoice = {new TileButton(QStringLiteral("mod-cocuk"), QStringLiteral("child_care"),
                                   QStringLiteral("Çocuk (0-17 yaş)"), Look::segment),
                    new TileButton(QStringLiteral("mod-yetiskin"), QStringLiteral("person"),
                                   QStringLiteral("Yetişkin (≥18)"), Look::segment)};
    column->addWidget(choiceRow(m_modeChoice, [this](int i) { setMode(i == 0 ? Mode::child : Mode::adult); }));
    m_sexChoice = {new TileButton(QStringLiteral("cinsiyet-kadin"), QStringLiteral("girl"),
                                  QStringLiteral("Kadın / Kız"), Look::segment),
                   new TileButton(QStringLiteral("cinsiyet-erkek"), QStringLiteral("boy"), QStringLiteral("Erkek"),
                                  Look::segment)};
    column->addWidget(choiceRow(m_sexChoice, [this](int i) { setMale(i == 1); }));

    // Child mode: the two dates; adult mode: the age.
    m_childDates = new QWidget;
    m_birthButton = new TileButton(QStringLiteral("dogum-tarihi"), QStringLiteral("cake"), QString(), Look::outlined);
    m_measurementButton = new TileButton(QStringLiteral("olcum-tarihi"), QStringLiteral("calendar_today"), QString(),
                                         Look::outlined);
    auto* dates = pairRow(m_birthButton, m_measurementButton);
    // A layout set on a widget gets margins from the style, unlike one nested in another layout.
    // Setting them to 0 keeps the date buttons in line with the rows around them.
    dates->setContentsMargins(0, 0, 0, 0);
    m_childDates->setLayout(dates);
    // The picker is a coroutine, which a signal handler cannot await, so it is started detached
    // under a name.
    connect(m_birthButton, &QAbstractButton::clicked, this,
            [this] { startDetached(pickBirthDate(), QStringLiteral("EnteralBeslenmeScreen.pickBirthDate")); });
    connect(m_measurementButton, &QAbstractButton::clicked, this, [this] {
        startDetached(pickMeasurementDate(), QStringLiteral("EnteralBeslenmeScreen.pickMeasurementDate"));
    });
    column->addWidget(m_childDates);

    // Follows the text as it is typed, without waiting for a calculation, since the estimates need
    // just age, height and weight. Result cards already shown are left alone.
    const auto estimatesFollow = [this](CalcNumberField* field) {
        connect(field->lineEdit(), &QLineEdit::textChanged, this, [this] { redrawEstimates(); });
    };
    m_age = new CalcNumberField(QStringLiteral("Yaş (yıl)"), false,
                                {.hint = QStringLiteral("örn. 65"), .key = QStringLiteral("yas")});
    column->addWidget(m_age);
    m_height = new CalcNumberField(QStringLiteral("Boy (cm)"), true,
                                   {.hint = QStringLiteral("örn. 165"), .key = QStringLiteral("boy")});
    m_weight = new CalcNumberField(QStringLiteral("Ağırlık (kg)"), true,
                                   {.hint = QStringLiteral("örn. 52.5"), .key = QStringLiteral("kilo")});
    column->addLayout(pairRow(m_height, m_weight));
    for (CalcNumberField* field : {m_age, m_height, m_weight})
        estimatesFollow(field);

    // Adult mode: weight loss with its period and the four answers.
    m_adultInputs = new QWidget;
    auto* adult = new QVBoxLayout(m_adultInputs);
    adult->setContentsMargins(0, 0, 0, 0);
    adult->setSpacing(6);
    m_weightLoss = new CalcNumberField(QStringLiteral("İstemsiz kilo kaybı (%) — varsa"), true,
                                       {.hint = QStringLiteral("örn. 7"), .key = QStringLiteral("kilo-kaybi")});
    m_periodChoice = {new TileButton(QStringLiteral("sure-kisa"), QString(), QStringLiteral("≤ 6 ay"), Look::segment),
                      new TileButton(QStringLiteral("sure-uzun"), QString(), QStringLiteral("> 6 ay"), Look::segment)};
    auto* period = choiceRow(m_periodChoice, [this](int i) {
        m_longPeriod = i == 1;
        redraw();
    });
    auto* lossRow = new QHBoxLayout;
    lossRow->setSpacing(12);
    lossRow->addWidget(m_weightLoss, 1, Qt::AlignBottom);
    lossRow->addWidget(period, 1, Qt::AlignBottom);
    adult->addLayout(lossRow);
    adult->addSpacing(6);
    // Each row ties a box to the member it sets through a pointer to member, so that one loop can
    // make all four. A further question needs a bool member and an entry here.
    const struct {
        const char* key;
        const char* text;
        bool EnteralBeslenmeScreen::*flag;
    } checks[] = {
        {"eslik-eden-hastalik", "Malnütrisyona neden olan eşlik eden hastalık veya travma var",
         &EnteralBeslenmeScreen::m_comorbidity},
        {"alim-azalmasi",
         "Besin alımında azalma var (1 hafta enerji ihtiyacının %50'sinden az / 2 hafta herhangi bir azalma / emilim "
         "bozukluğu)",
         &EnteralBeslenmeScreen::m_reducedIntake},
        {"muaf-hasta", "Yatan hasta, kanser hastası veya tüple beslenen (malnütrisyon koşulu aranmaz)",
         &EnteralBeslenmeScreen::m_exempt},
        {"diyet-siniri", "Diyetetik tedavi / obezite cerrahisi sonucu kilo kaybı (günlük en fazla 1200 kcal)",
         &EnteralBeslenmeScreen::m_dietLimit},
    };
    for (const auto& check : checks) {
        // The member pointer is copied into the lambda, because the table it comes from is local
        // to the constructor and gone when a box is toggled. The results are kept: redraw() works
        // out the verdict again from the new answer.
        auto* row = new CheckRow(QString::fromUtf8(check.key), QString::fromUtf8(check.text),
                                 [this, flag = check.flag](bool on) {
                                     this->*flag = on;
                                     redraw();
                                 });
        m_checks << row;
        adult->addWidget(row);
    }
    column->addWidget(m_adultInputs);

    column->addWidget(heading(QStringLiteral("Rapordaki günlük enerji ihtiyacı")));
    auto* needBox = new QVBoxLayout;
    needBox->setSpacing(6);
    m_need = new CalcNumberField(QStringLiteral("Günlük enerji ihtiyacı (kcal/gün)"), true,
                                 {.hint = QStringLiteral("örn. 1500"), .key = QStringLiteral("enerji-ihtiyaci")});
    // Kept as a label of its own because redraw() changes its text with the mode. The inner box
    // places it closer to the field than the column's spacing would.
    m_needHelp = calcText(QString(), 12, QFont::Normal, QStringLiteral("muted"));
    m_needHelp->setObjectName(QStringLiteral("enerji-aciklama"));
    needBox->addWidget(m_need);
    needBox->addWidget(m_needHelp);
    column->addLayout(needBox);

    // A widget around the layout, so that redrawEstimates() can hide the whole block through
    // parentWidget().
    auto* estimates = new QWidget;
    m_estimates = new QVBoxLayout(estimates);
    m_estimates->setContentsMargins(0, 0, 0, 0);
    m_estimates->setSpacing(8);
    column->addWidget(estimates);

    column->addWidget(heading(QStringLiteral("Tıbbi mama ürünü")));
    m_formChoice = {
        new TileButton(QStringLiteral("form-sivi"), QString(), QStringLiteral("Sıvı (hazır)"), Look::segment),
        new TileButton(QStringLiteral("form-toz"), QString(), QStringLiteral("Toz"), Look::segment)};
    column->addWidget(
        choiceRow(m_formChoice, [this](int i) { setProductForm(i == 0 ? ProductForm::liquid : ProductForm::powder); }));
    m_productEnergy = new CalcNumberField(QStringLiteral("Enerji (kcal/100 mL)"), true,
                                          {.hint = QStringLiteral("örn. 100"), .key = QStringLiteral("urun-enerji")});
    m_package = new CalcNumberField(QStringLiteral("Ambalaj (mL)"), true,
                                    {.hint = QStringLiteral("örn. 500"), .key = QStringLiteral("ambalaj")});
    column->addLayout(pairRow(m_productEnergy, m_package));
    m_coverage = new CalcNumberField(
        QStringLiteral("Üründen karşılanacak (%)"), true,
        {.help = QStringLiteral("Tam beslenmede 100"), .key = QStringLiteral("karsilama")});
    // Full coverage is the starting value, so a plan needs no entry here unless other food
    // supplies part of the energy.
    m_coverage->setText(QStringLiteral("100"));
    m_count = new CalcNumberField(QStringLiteral("Reçetedeki ambalaj adedi"), false,
                                  {.hint = QStringLiteral("örn. 30"),
                                   .help = QStringLiteral("İsteğe bağlı: 30 gün kontrolü"),
                                   .key = QStringLiteral("ambalaj-adedi")});
    column->addLayout(pairRow(m_coverage, m_count));

    column->addWidget(new CalcSubmitButton(
        [this] { startDetached(calculate(), QStringLiteral("EnteralBeslenmeScreen.calculate")); }));

    m_output = calcOutputArea(column);

    auto* source = smallMuted(QStringLiteral(
        "Kaynak: SUT 4.2.8.A (enteral beslenme ürünleri) ve DSÖ büyüme standartları. Hesap sonuçları ön "
        "değerlendirmedir; rapor, ürün ve ödeme koşulları için güncel SUT metni ve hekim raporu esastır."));
    source->setObjectName(QStringLiteral("enteral-kaynak"));
    column->addWidget(source);
    // Built once, with the same works and the same mark before the intensive-care entry as in
    // sources(), but without the authors. redraw() shows it in adult mode alone.
    QStringList espen{QStringLiteral("Yetişkin enerji/protein hedefi kaynakları (ESPEN):")};
    for (int i = 0; i < espenWorks().size(); ++i)
        espen << QStringLiteral("• ") + (i == 5 ? kIntensiveCare : QString()) + espenWorks()[i];
    m_espenSources = smallMuted(espen.join(QLatin1Char('\n')));
    m_espenSources->setObjectName(QStringLiteral("espen-kaynaklar"));
    column->addWidget(m_espenSources);
    column->addStretch(1);

    m_appearance = calcAppearanceKey();
    // Last, because it touches the controls made above. It also gives the date buttons their first
    // text and hides the inputs of the other mode.
    redraw();
}

// Choosing the present mode again keeps the results. A real change drops them, since the child and
// adult criteria use different inputs.
void EnteralBeslenmeScreen::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Makes a calculate() that is still waiting for the WHO tables give up, so that it cannot put
    // a child's result on the adult form.
    ++m_inputsVersion;
    clearResults();
    redraw();
}

// Sex enters the child's WHO lookup and the adult's resting energy estimate. Clearing the results
// keeps a z-score of the other sex's table from staying on the screen.
void EnteralBeslenmeScreen::setMale(bool male)
{
    if (male == m_male)
        return;
    m_male = male;
    ++m_inputsVersion;
    clearResults();
    redraw();
}

// The version is not raised here: calculate() reads the form and the product fields after its
// wait, so a pending run already uses the new form. The old plan goes because its amounts are in
// the other unit.
void EnteralBeslenmeScreen::setProductForm(ProductForm form)
{
    if (form == m_form)
        return;
    m_form = form;
    clearResults();
    redraw();
}

QCoro::Task<> EnteralBeslenmeScreen::pickBirthDate() { return pickDate(true); }

QCoro::Task<> EnteralBeslenmeScreen::pickMeasurementDate() { return pickDate(false); }

QCoro::Task<> EnteralBeslenmeScreen::pickDate(bool birth)
{
    // The screen can be destroyed while the dialog is open. The pointer then turns null and the
    // coroutine can stop without touching a member.
    QPointer<EnteralBeslenmeScreen> self(this);
    const QDateTime now = TrClock::now();
    const QDate today = now.date();
    QDate initial;
    // Opens on the birth date already chosen, or two years back when there is none. A measurement
    // that lies after the present moment is replaced with today, the last day the picker offers.
    if (birth)
        initial = m_birth ? m_birth->date() : today.addYears(-2);
    else
        initial = m_measurement > now ? today : m_measurement.date();
    // Reaches back past the oldest child the mode is meant for: in any month of 2026 it is 1
    // January 2007, which covers age 17 with room to spare.
    const QDate first(today.year() - 19, 1, 1);
    const QString help = birth ? QStringLiteral("Doğum tarihi") : QStringLiteral("Ölçüm tarihi");
    const std::optional<QDate> picked = co_await rudo::pickDate(this, initial, first, today, help);
    // self is tested before any member is used. A cancelled dialog gives no date and leaves both
    // the old date and the results in place.
    if (!self || !picked)
        co_return;
    // Midnight makes the time of day irrelevant when both dates were picked, so birth and
    // measurement on the same day compare as equal.
    const QDateTime chosen(*picked, QTime(0, 0));
    if (birth)
        m_birth = chosen;
    else
        m_measurement = chosen;
    // Raised once a date has really been picked, so that opening and cancelling the dialog does
    // not stop a calculation that is waiting.
    ++m_inputsVersion;
    clearResults();
    redraw();
}

// Empties what decides which cards are drawn, and draws nothing itself; callers follow it with
// redraw(). m_needUsed, m_coverageUsed and m_productUsed may stay, because they are read just for
// a plan.
void EnteralBeslenmeScreen::clearResults()
{
    m_error.reset();
    m_child.reset();
    m_adult.reset();
    m_plan.reset();
}

// Results go before the message is set, so an error stands alone and never beside the cards of an
// earlier run.
void EnteralBeslenmeScreen::fail(const QString& message)
{
    clearResults();
    m_error = message;
    redraw();
}

// The first check that fails ends the run through fail(). The checks follow the form from height
// and weight over the criterion to the plan, so one message is shown at a time.
QCoro::Task<> EnteralBeslenmeScreen::calculate()
{
    // Needed for the wait in child mode, during which the screen may be destroyed.
    QPointer<EnteralBeslenmeScreen> self(this);
    dropFocusWithin(this);

    const std::optional<double> height = parseCalcNumber(m_height->text());
    if (!height || *height < kMinHeight || *height > kMaxHeight) {
        fail(QStringLiteral("Boy 30-250 cm arasında olmalıdır."));
        co_return;
    }
    const std::optional<double> weight = parseCalcNumber(m_weight->text());
    if (!weight || *weight <= 0 || *weight > kMaxWeight) {
        fail(QStringLiteral("Ağırlık 0-400 kg arasında olmalıdır."));
        co_return;
    }

    // At most one of the two is filled, by the mode. They are locals so that a later failure, for
    // instance in the product fields, leaves no half-updated result.
    std::optional<ChildCriterion> child;
    std::optional<AdultWeightCriterion> adult;
    if (m_mode == Mode::child) {
        if (!m_birth) {
            fail(QStringLiteral("Doğum tarihini seçin."));
            co_return;
        }
        // Birth and measurement on the same day pass and give an age of 0 days.
        if (*m_birth > m_measurement) {
            fail(QStringLiteral("Doğum tarihi ölçüm tarihinden sonra olamaz."));
            co_return;
        }
        // Taken before the wait and compared after it. Mode, sex and the two dates raise the
        // counter, so an equal value means that none of them has changed.
        const int version = m_inputsVersion;
        // BMI-for-age reads the WHO tables; the load completes at once when
        // they are in. A failed load is shown, and the next press tries again.
        QString loadError;
        // The handlers just keep the message. The screen may be gone when they run, so fail() has
        // to wait until self has been tested.
        try {
            co_await WhoLms::load();
        } catch (const AppError& e) {
            loadError = e.message();
        } catch (const std::exception& e) {
            loadError = QString::fromUtf8(e.what());
        }
        // Has to come before the version check, which already reads a member of the screen.
        if (!self)
            co_return;
        // A change of mode, sex or date while waiting has cleared the results
        // and made this calculation's inputs stale.
        if (version != m_inputsVersion)
            co_return;
        // isNull() and not isEmpty(): fromUtf8() of an empty text gives an empty string that is
        // not null, so an exception without words still counts as a failure.
        if (!loadError.isNull()) {
            fail(QStringLiteral("DSÖ büyüme tabloları yüklenemedi: ") + maskHomeDir(loadError));
            co_return;
        }
        // The age goes to the criterion in days and not in whole months or years.
        const qint64 days = daysBetween(*m_birth, m_measurement);
        try {
            child = childSutCriterion(m_male ? WhoSex::boy : WhoSex::girl, double(days), *height, *weight);
        } catch (const RangeError& e) {
            // An age outside the table gets an explanation of its own before the message; the
            // other errors are shown as they come.
            fail(QStringLiteral("DSÖ tablosu bu yaş için değer vermiyor: ") + e.message());
            co_return;
        } catch (const AppError& e) {
            fail(e.message());
            co_return;
        }
    } else {
        const std::optional<int> age = parseWholeNumber(m_age->text());
        if (!age || *age < kMinAdultAge || *age > kMaxAdultAge) {
            fail(QStringLiteral("Yetişkin yaşı 18-120 arasında olmalıdır."));
            co_return;
        }
        std::optional<double> loss;
        // Weight loss is optional. A blank field passes on no value, whereas text that is no
        // number or lies outside 0 to 100 is refused; 0 itself is accepted.
        if (!isEmpty(m_weightLoss)) {
            loss = parseCalcNumber(m_weightLoss->text());
            if (!loss || *loss < 0 || *loss > 100) {
                fail(QStringLiteral("Kilo kaybı yüzdesi 0-100 arasında olmalıdır."));
                co_return;
            }
        }
        adult = adultWeightCriterion(*age, m_longPeriod, loss, *height, *weight);
    }

    std::optional<EnteralPlan> plan;
    std::optional<double> needUsed;
    std::optional<double> coverageUsed;
    std::optional<EnteralProduct> productUsed;
    const std::optional<double> need = parseCalcNumber(m_need->text());
    const std::optional<double> energy = parseCalcNumber(m_productEnergy->text());
    // The plan is optional. If neither field yields a number, just the criterion is shown; one of
    // them alone starts the plan, and the check of the other then names what is still needed.
    if (need || energy) {
        if (!need || *need <= 0 || *need > kMaxNeed) {
            fail(QStringLiteral("Günlük enerji ihtiyacı 0-10000 kcal arasında olmalıdır (raporda yazan değer)."));
            co_return;
        }
        if (!energy || *energy <= 0 || *energy > kMaxProductEnergy) {
            fail(QStringLiteral("Ürünün enerji değeri (")
                 + (m_form == ProductForm::liquid ? QStringLiteral("kcal/100 mL") : QStringLiteral("kcal/100 g"))
                 + QStringLiteral(") girilmelidir."));
            co_return;
        }
        // Required once a plan is wanted. The field starts at 100, so this fails after it was
        // emptied or changed to 0, to more than 100 or to something that is no number.
        const std::optional<double> coverage = parseCalcNumber(m_coverage->text());
        if (!coverage || *coverage <= 0 || *coverage > 100) {
            fail(QStringLiteral("Karşılama yüzdesi 0-100 arasında olmalıdır."));
            co_return;
        }
        std::optional<double> content;
        // Without a package size the plan still goes ahead, with content left empty.
        if (!isEmpty(m_package)) {
            content = parseCalcNumber(m_package->text());
            if (!content || *content <= 0) {
                fail(QStringLiteral("Ambalaj içeriği 0'dan büyük olmalıdır."));
                co_return;
            }
        }
        std::optional<int> count;
        if (!isEmpty(m_count)) {
            count = parseWholeNumber(m_count->text());
            if (!count || *count < 1) {
                fail(QStringLiteral("Reçetedeki ambalaj adedi pozitif bir tam sayı olmalıdır."));
                co_return;
            }
            // A number of packages says nothing about days of supply unless the content of one is
            // known, so a count without a size is refused.
            if (!content) {
                fail(QStringLiteral("Reçete kontrolü için ambalaj içeriğini de girin."));
                co_return;
            }
        }
        const EnteralProduct product{m_form, *energy, content};
        try {
            plan = planEnteral(*need, *coverage, product, count);
        } catch (const AppError& e) {
            fail(e.message());
            co_return;
        }
        needUsed = *need;
        coverageUsed = *coverage;
        productUsed = product;
    }

    // There is no wait between here and redraw(), so old and new results cannot be shown mixed. An
    // empty plan is assigned as well, which removes the plan of an earlier run.
    m_error.reset();
    m_child = child;
    m_adult = adult;
    m_plan = plan;
    // The figures behind the plan are kept with it, because the fields can be edited afterwards
    // and planCard() has to name the values the amounts came from.
    if (plan) {
        m_needUsed = needUsed;
        m_coverageUsed = coverageUsed;
        m_productUsed = productUsed;
    }
    redraw();
}

// Carries the members to the controls, never the other way, and may be called at any time after
// construction. setChecked() emits no clicked signal, so setting the segments here does not call
// their callbacks again.
void EnteralBeslenmeScreen::redraw()
{
    const bool child = m_mode == Mode::child;
    m_modeChoice[0]->setChecked(child);
    m_modeChoice[1]->setChecked(!child);
    m_sexChoice[0]->setChecked(!m_male);
    m_sexChoice[1]->setChecked(m_male);
    m_periodChoice[0]->setChecked(!m_longPeriod);
    m_periodChoice[1]->setChecked(m_longPeriod);
    m_formChoice[0]->setChecked(m_form == ProductForm::liquid);
    m_formChoice[1]->setChecked(m_form == ProductForm::powder);
    m_birthButton->setLabel(m_birth ? QStringLiteral("Doğum: ") + formatDateShort(*m_birth)
                                    : QStringLiteral("Doğum tarihi seç"));
    m_measurementButton->setLabel(QStringLiteral("Ölçüm: ") + formatDateShort(m_measurement));
    // The inputs of the other mode are hidden, not emptied, so their values come back when the
    // mode is switched back.
    m_childDates->setVisible(child);
    m_age->setVisible(!child);
    m_adultInputs->setVisible(!child);
    m_espenSources->setVisible(!child);
    m_needHelp->setText(child ? QStringLiteral("Çocuklarda enerji ihtiyacını hekim belirler; raporda yazan değeri "
                                               "girin.")
                              : QStringLiteral("Raporda yazan değeri girin."));
    const bool liquid = m_form == ProductForm::liquid;
    m_productEnergy->setLabel(liquid ? QStringLiteral("Enerji (kcal/100 mL)") : QStringLiteral("Enerji (kcal/100 g)"));
    m_package->setLabel(liquid ? QStringLiteral("Ambalaj (mL)") : QStringLiteral("Ambalaj (g)"));
    // Icon pixmaps and text colours are fixed when restyle() runs, so they are renewed here; this
    // is how an appearance change reaches the buttons.
    for (auto* list : {&m_modeChoice, &m_sexChoice, &m_periodChoice, &m_formChoice})
        for (TileButton* b : *list)
            b->restyle();
    m_birthButton->restyle();
    m_measurementButton->restyle();
    redrawEstimates();
    redrawOutput();
}

void EnteralBeslenmeScreen::redrawEstimates()
{
    // Runs on each keystroke in age, height or weight, so the old chips and texts are taken out
    // before anything is decided.
    clearLayout(m_estimates);
    const std::optional<double> h = parseCalcNumber(m_height->text());
    const std::optional<double> w = parseCalcNumber(m_weight->text());
    const std::optional<int> a = parseWholeNumber(m_age->text());
    // Nothing is shown for a child or until the three fields hold usable numbers. A half-typed
    // height such as 16 is below 30 and just hides the block, with no error.
    const bool shown = m_mode == Mode::adult && h && *h >= kMinHeight && w && *w > 0 && a && *a >= kMinAdultAge;
    m_estimates->parentWidget()->setVisible(shown);
    if (!shown)
        return;

    // Decides which weight the per-kilogram figures below use and whether it is an adjusted one.
    // Its note, if there is one, is shown under the chips.
    const EspenWeightBasis basis = espenWeightBasis(*w, *h);
    const double b = basis.weightKg;
    // Uses the typed weight, not the adjusted one. For a woman of 65 with 165 cm and 52.5 kg: 525
    // + 1031.25 − 325 − 161 = 1070.25, shown as 1070 kcal.
    const double ree = 10 * *w + 6.25 * *h - 5 * *a + (m_male ? 5 : -161);
    // An adjusted weight lowers the bottom of the range to 20 kcal per kg; the top stays at 30. A
    // basis of 60 kg gives 1500 to 1800, an adjusted 80 kg gives 1600 to 2400.
    const double low = (basis.isAdjusted ? 20 : 25) * b;
    const double high = 30 * b;
    // The protein range is 1 to 1.5 g per kg of the same basis, so 60 kg gives 60 to 90 g.
    const double proteinLow = b;
    const double proteinHigh = 1.5 * b;

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    flow->addWidget(new InfoChip(QStringLiteral("ree-chip"), QStringLiteral("Mifflin-St Jeor (DİNLENME/REE): ") + n(ree)
                                                                 + QStringLiteral(" kcal")));
    const QString espenText = (basis.isAdjusted ? QStringLiteral("Obez: 20-30 kcal/kg (ESPEN düzeltilmiş ağırlık): ")
                                                : QStringLiteral("ESPEN 25-30 kcal/kg: "))
                              + n(low) + QLatin1Char('-') + n(high) + QStringLiteral(" kcal");
    auto* espen = new TileButton(QStringLiteral("espen-chip"), QStringLiteral("auto_fix_high"), espenText,
                                 TileButton::Look::chip);
    espen->setToolTip(QStringLiteral("Enerji kutusuna yaz"));
    // The middle of the range, rounded to whole kcal: 1500 to 1800 gives 1650. It is formatted now
    // and copied into the handler, so a press writes the value belonging to the range on the chip.
    const QString middle = n((low + high) / 2);
    // Changes of the need field do not rebuild the estimates, so the chip is not removed in the
    // middle of its own click.
    connect(espen, &QAbstractButton::clicked, this, [this, middle] { m_need->setText(middle); });
    flow->addWidget(espen);
    flow->addWidget(new InfoChip(QStringLiteral("espen-protein-chip"),
                                 QStringLiteral("ESPEN protein 1-1,5 g/kg")
                                     + (basis.isAdjusted ? QStringLiteral(" (düzeltilmiş ağırlık)") : QString())
                                     + QStringLiteral(": ") + n(proteinLow) + QLatin1Char('-') + n(proteinHigh)
                                     + QStringLiteral(" g/gün")));
    m_estimates->addWidget(chips);

    const QColor mutedColour = AppTheme::current().scheme.onSurfaceVariant;
    if (!basis.note.isEmpty()) {
        auto* note = smallMuted(basis.note);
        note->setObjectName(QStringLiteral("espen-agirlik-notu"));
        m_estimates->addWidget(calcIconRow(QStringLiteral("info_outline"), mutedColour, note));
    }
    auto* explanation = smallMuted(QStringList{
        QStringLiteral("Bilgilendirme amaçlı tahminlerdir; rapor yerine geçmez."),
        QStringLiteral("Mifflin-St Jeor DİNLENME enerjisidir: günlük toplam ihtiyaç için aktivite/stres katsayısıyla "
                       "(genellikle 1,2-1,5) çarpılması gerekir, bu yüzden kutuya doğrudan yazılmaz. ESPEN enerji "
                       "hedefi ise zaten toplam hedeftir; dokununca kutuya yazılır."),
        QStringLiteral("ESPEN değerleri YOĞUN BAKIM DIŞI hasta içindir: obez olmayanda 25-30 kcal/kg gerçek ağırlık; "
                       "VKİ ≥ 30 ise 20-30 kcal/kg düzeltilmiş ağırlık (VKİ 25 ağırlığı + fazlanın %33'ü; ESPEN bu "
                       "hasta için aralık vermez — yorumda 25, yoğun bakımda 20-25 geçer; 20-30 aralığı uygulamanın "
                       "tercihidir); protein 1-1,5 g/kg/gün (hastalık veya malnütrisyonda 1,2-1,5). Böbrek "
                       "hastalığında protein hedefini hekim belirler. Yoğun bakımda ESPEN farklıdır (20-25 kcal/kg, "
                       "obezde düzeltilmiş ağırlık; protein 1,3 g/kg) ve burada uygulanmaz."),
        QStringLiteral("SUT enerji veya protein katsayısı vermez; ödemede rapordaki değer esastır. Bu ekran eskiden "
                       "obez hastada 25-30 kcal/kg (Devine ideal ağırlığı + 0,4 × fazla) gösteriyordu; ESPEN'e göre "
                       "düzeltildi.")}
                                       .join(QLatin1Char('\n')));
    explanation->setObjectName(QStringLiteral("espen-aciklama"));
    m_estimates->addWidget(explanation);
}

bool EnteralBeslenmeScreen::adultCriterionMet() const
{
    // The exemption replaces the three conditions altogether, so the answer is yes even before an
    // adult criterion was calculated.
    if (m_exempt)
        return true;
    // The weight condition is met by a low BMI or by the weight loss, but the other two must hold
    // as well: a low BMI with a comorbidity and no reduced intake is not enough.
    return m_adult && (m_adult->lowBmi || m_adult->weightLossMet) && m_comorbidity && m_reducedIntake;
}

void EnteralBeslenmeScreen::redrawOutput()
{
    // Builds the cards anew from the stored results, so a changed check box or theme shows without
    // a calculation. After fail() the error box is the only thing added.
    clearLayout(m_output);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error));
    if (m_child)
        m_output->addWidget(childCard());
    if (m_adult)
        m_output->addWidget(adultCard());
    if (m_plan)
        m_output->addWidget(planCard());
    if (m_child || m_adult || m_plan)
        m_output->addWidget(new NotesButtonSlot(calcRelatedNotes(QStringLiteral("enteral beslenme"))));
    // An empty output hides its surrounding widget, which would otherwise leave a blank area above
    // the sources.
    m_output->parentWidget()->setVisible(m_output->count() > 0);
}

QWidget* EnteralBeslenmeScreen::childCard() const
{
    // Needs m_child to be set; redrawOutput() tests it before the call.
    const ChildCriterion& c = *m_child;
    // The basis of the criterion chooses the wording and the unit: weight for age speaks in kg,
    // BMI for age in kg/m². The median and the −2 SD limit below follow the same choice.
    const bool wfa = c.basis == ChildBasis::weightForAge;
    auto* card = new CalcResultCard({}, c.meets ? kPass : kFail, 2.5, 16);
    card->setObjectName(QStringLiteral("cocuk-karti"));
    card->addChild(cardHeading(QStringLiteral("SUT malnütrisyon ölçütü (çocuk)")));
    card->addChild(
        bold(wfa ? QStringLiteral("Yaşa göre ağırlık (5 yaş altı)") : QStringLiteral("Yaşa göre VKİ (5 yaş ve üstü)")));
    card->addChild(large(fixedDecimals(c.zScore, 2) + QStringLiteral(" SD")));
    QString percentile = QStringLiteral("Yüzdelik dilim: %") + fixedDecimals(c.percentile, 1);
    // A BMI is added just when it is what was judged and a value is present; with weight for age
    // it could be mistaken for the criterion.
    if (!wfa && c.bmi)
        percentile += QStringLiteral("  ·  VKİ: ") + fixedDecimals(*c.bmi, 1) + QStringLiteral(" kg/m²");
    card->addChild(muted(percentile));
    card->addChild(
        badge(QStringLiteral("cocuk-rozet"),
              c.meets ? QStringLiteral("Ölçüt sağlanıyor (< -2 SD)") : QStringLiteral("Ölçüt sağlanmıyor (≥ -2 SD)"),
              c.meets));
    card->addChild(
        plain(wfa ? QStringLiteral("Bu yaş/cinsiyette DSÖ medyan ağırlığı ") + fixedDecimals(c.median, 1)
                        + QStringLiteral(" kg, -2 SD ağırlığı ") + fixedDecimals(c.cutoff, 1) + QStringLiteral(" kg.")
                  : QStringLiteral("Bu yaş/cinsiyette DSÖ medyan VKİ ") + fixedDecimals(c.median, 1)
                        + QStringLiteral(", -2 SD VKİ ") + fixedDecimals(c.cutoff, 1) + QStringLiteral(" kg/m².")));
    card->addChild(smallMuted(QStringLiteral(
        "Raporda beslenme ürününün adı, günlük kalori ihtiyacı, ağırlık, boy ve SD/VKİ değerleri ile günlük kullanım "
        "miktarı belirtilmeli; en fazla 30 günlük doz reçete edilmelidir (SUT 4.2.8.A).")));
    return card;
}

QWidget* EnteralBeslenmeScreen::adultCard() const
{
    const AdultWeightCriterion& a = *m_adult;
    // Worked out once, so that the frame and the badge cannot disagree. Like the lines on
    // comorbidity and intake, it reads the check boxes as they are now.
    const bool met = adultCriterionMet();
    auto* card = new CalcResultCard({}, met ? kPass : kFail, 2.5, 16);
    card->setObjectName(QStringLiteral("yetiskin-karti"));
    card->addChild(cardHeading(QStringLiteral("SUT malnütrisyon ölçütü (yetişkin)")));
    card->addChild(bold(QStringLiteral("VKİ: ") + fixedDecimals(a.bmi, 1) + QStringLiteral(" kg/m²  (eşik: < ")
                        + n(a.bmiThreshold) + QLatin1Char(')')));
    card->addChild(plain(QStringLiteral("• Düşük VKİ: ") + (a.lowBmi ? QStringLiteral("var") : QStringLiteral("yok"))));
    // A weight loss left blank counts as not met, which is why the negative answer reads "none /
    // not entered" and not a plain no.
    card->addChild(plain(QStringLiteral("• İstemsiz kilo kaybı ölçütü (")
                         + (m_longPeriod ? QStringLiteral("> %10, 6 aydan uzun") : QStringLiteral("> %5, ≤ 6 ay"))
                         + QStringLiteral("): ")
                         + (a.weightLossMet ? QStringLiteral("var") : QStringLiteral("yok / girilmedi"))));
    card->addChild(plain(QStringLiteral("• Eşlik eden hastalık/travma: ")
                         + (m_comorbidity ? QStringLiteral("var") : QStringLiteral("işaretlenmedi"))));
    card->addChild(plain(QStringLiteral("• Besin alımında azalma: ")
                         + (m_reducedIntake ? QStringLiteral("var") : QStringLiteral("işaretlenmedi"))));
    QString verdict;
    // Comes before the test of met, because an exempt patient is met too and the text would
    // otherwise claim that the conditions themselves are fulfilled.
    if (m_exempt) {
        verdict = QStringLiteral("Malnütrisyon koşulu aranmaz (yatan/kanser/tüple beslenen)");
    } else if (met) {
        verdict = QStringLiteral("Ölçütlerin tamamı sağlanıyor");
    } else {
        // Reached just when one or more of the three conditions fail, so the list is never empty.
        // Low BMI and weight loss share one entry, since either of them would do.
        QStringList missing;
        if (!a.lowBmi && !a.weightLossMet)
            missing << QStringLiteral("kilo/VKİ ölçütü");
        if (!m_comorbidity)
            missing << QStringLiteral("eşlik eden hastalık/travma");
        if (!m_reducedIntake)
            missing << QStringLiteral("besin alımında azalma");
        verdict = QStringLiteral("Eksik: ") + missing.join(QStringLiteral(", "));
    }
    card->addChild(badge(QStringLiteral("yetiskin-rozet"), verdict, met));
    card->addChild(smallMuted(QStringLiteral(
        "SUT: kilo kaybı veya düşük VKİ, eşlik eden hastalık/travma ve azalmış alımın üçü birlikte aranır. Yatan "
        "hasta, kanser ve tüple beslenenlerde bu koşullar aranmaz (yatan hasta dışında 6 ay süreli sağlık kurulu "
        "raporu).")));
    return card;
}

QWidget* EnteralBeslenmeScreen::planCard() const
{
    const EnteralPlan& p = *m_plan;
    // calculate() stores the product together with the plan, so the fallback serves just to avoid
    // reading an empty optional. Unit and package size come from here and not from the fields.
    const EnteralProduct product = m_productUsed.value_or(EnteralProduct{});
    const QString unit = unitOf(product.form);
    auto* card = new CalcResultCard({}, AppTheme::current().scheme.outlineVariant, 1, 16);
    card->setObjectName(QStringLiteral("plan-karti"));
    card->addChild(cardHeading(QStringLiteral("Ürün planı")));
    card->addChild(muted(QStringLiteral("Günlük ürün miktarı")));
    auto* daily = large(n1(p.dailyAmount) + QLatin1Char(' ') + unit + QStringLiteral(" / gün"));
    daily->setObjectName(QStringLiteral("plan-gunluk"));
    card->addChild(daily);
    // The percentage goes through withNumberSuffix() because a Turkish suffix changes with the
    // number it follows, so it cannot be part of the fixed text.
    auto* energy = plain(QStringLiteral("Üründen karşılanan enerji: ") + n(p.dailyKcal)
                         + QStringLiteral(" kcal/gün (ihtiyacın ")
                         + withNumberSuffix(QLatin1Char('%') + n1(m_coverageUsed.value_or(0)), NumberSuffix::possessive)
                         + QStringLiteral("; toplam ihtiyaç ") + n(m_needUsed.value_or(0)) + QStringLiteral(" kcal)."));
    energy->setObjectName(QStringLiteral("plan-enerji"));
    card->addChild(energy);
    // Without a package count in the plan the line ends after the amount, and no number of
    // packages is claimed.
    QString monthly = QStringLiteral("30 günlük miktar: ") + n(p.monthlyAmount) + QLatin1Char(' ') + unit;
    if (p.packages)
        monthly += QStringLiteral("  →  en az ") + fixedDecimals(*p.packages, 0) + QStringLiteral(" ambalaj (")
                   + n(product.packageContent.value_or(0)) + QLatin1Char(' ') + unit + QLatin1Char(')');
    auto* monthlyLabel = plain(monthly);
    monthlyLabel->setObjectName(QStringLiteral("plan-30-gun"));
    card->addChild(monthlyLabel);
    // The badge appears just for a plan with prescription days. A missing answer about the 30-day
    // limit is read as not exceeded, and the badge turns green when the limit is kept.
    if (p.prescriptionDays) {
        const bool over = p.exceeds30Days.value_or(false);
        const QString days = QStringLiteral("Reçete ") + n1(*p.prescriptionDays) + QStringLiteral(" günlük: ");
        card->addChild(badge(QStringLiteral("recete-rozet"),
                             days
                                 + (over ? QStringLiteral("30 günden fazla (SUT: en fazla 30 günlük doz)")
                                         : QStringLiteral("30 günü aşmıyor")),
                             !over));
    }
    // Judges the energy from the product, not the whole need: a need of 2000 kcal covered at 50 %
    // stays under the limit. The box is read while drawing, so ticking it adds the badge to a plan
    // already shown.
    if (m_mode == Mode::adult && m_dietLimit && p.dailyKcal > kDietLimitKcal)
        card->addChild(badge(QStringLiteral("diyet-rozet"),
                             QStringLiteral("Diyetetik tedavi/obezite cerrahisi: günlük en fazla 1200 kcal (")
                                 + n(p.dailyKcal) + QStringLiteral(" kcal)"),
                             false));
    return card;
}

void EnteralBeslenmeScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Goes through the full redraw(), not just the output, because buttons, estimates and cards
    // hold colours and sizes of the old appearance. Entries and results are untouched.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { redraw(); });
}

} // namespace rudo
