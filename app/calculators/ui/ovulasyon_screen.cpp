/*
 * Takes the first day of the last period, a cycle length and a luteal phase length, and shows the
 * estimated ovulation, fertile window, next period and due date. calculate() has check() read and
 * validate the inputs; on success check() stores the cycles and their length in members, on
 * failure calculate() keeps the message and empties the cycles. render() then rebuilds the output
 * area from those members, so it can run again after a change of appearance without reading the
 * form. The dates come from ovulationCycles(); the helper functions only lay them out.
 */
#include "calculators/ui/ovulasyon_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/calc_number.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kSquare = 26;
const QColor kHeartGreen(0x38, 0x8E, 0x3C);

// The same clock that check() hands to the validation, so the strip, the picker and the validation
// agree on what today is.
QDate today() { return TrClock::now().date(); }

QString dayMonth(const QDate& date) { return formatDayMonth(QDateTime(date, QTime(0, 0))); }

// An icon, a small muted caption and the value in bold.
QWidget* resultRow(const QString& icon, const QColor& colour, const QString& caption, const QString& value,
                   const QString& key)
{
    auto* row = new QWidget;
    // The card gives the row its full width, so that the value wraps.
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Aligned to the top so that the icon stays beside the caption when a long value wraps.
    layout->addWidget(MaterialIcons::label(icon, calcIconSize(24), colour), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(calcText(caption, 12, QFont::Normal, QStringLiteral("muted")));
    auto* valueLabel = calcText(value, 15, QFont::Bold);
    valueLabel->setObjectName(key);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    return row;
}

// No date is calculated here. The peak days end together with the fertile window, which is why
// their range runs from peakStart to fertileEnd, and the pregnancy-test row reuses nextPeriod as
// the first day the period is late.
CalcResultCard* resultCard(const OvulationCycle& c)
{
    const QColor accent = AppTheme::current().scheme.primary;
    auto* card = new CalcResultCard({}, {}, 1.5, 16);
    card->setObjectName(QStringLiteral("ovu-result"));
    card->addChild(resultRow(QStringLiteral("egg"), accent, QStringLiteral("Tahmini ovulasyon günü"),
                             dayLong(c.ovulation) + QStringLiteral(" (döngünün ") + QString::number(c.ovulationCycleDay)
                                 + QStringLiteral(". günü)"),
                             QStringLiteral("ovu-ovulation")));
    card->addChild(resultRow(QStringLiteral("favorite"), kHeartGreen, QStringLiteral("Verimli pencere (6 gün)"),
                             dayRange(c.fertileStart, c.fertileEnd) + QStringLiteral(" · en verimli: ")
                                 + dayRange(c.peakStart, c.fertileEnd),
                             QStringLiteral("ovu-fertile")));
    card->addChild(resultRow(QStringLiteral("calendar_today"), accent, QStringLiteral("Bir sonraki adet (beklenen)"),
                             dayLong(c.nextPeriod), QStringLiteral("ovu-next")));
    card->addChild(resultRow(QStringLiteral("science"), accent, QStringLiteral("Gebelik testi için"),
                             QStringLiteral("adet gecikmesinin ilk günü (") + dayMonth(c.nextPeriod)
                                 + QStringLiteral(") ve sonrası"),
                             QStringLiteral("ovu-test")));
    card->addChild(resultRow(QStringLiteral("child_care"), accent,
                             QStringLiteral("Bu döngüde gebelik olursa tahmini doğum"), dayLong(c.dueDate),
                             QStringLiteral("ovu-due")));
    return card;
}

// Adding the square to the layout makes the entry its owner. The label does not wrap, so the flow
// layout moves a whole entry to the next line instead of breaking its text.
QWidget* legendEntry(CycleDaySquare* square, const QString& text)
{
    auto* entry = new QWidget;
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(6);
    layout->addWidget(square);
    auto* label = calcText(text, 12);
    label->setWordWrap(false);
    layout->addWidget(label);
    return entry;
}

// The first cycle day by day, with its legend.
QWidget* cycleStrip(const OvulationCycle& c, int cycleLength, const QDate& now)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("ovu-strip"));
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        calcText(QStringLiteral("Döngü şeridi (1–") + QString::number(cycleLength) + QStringLiteral(". gün)"), 13,
                 QFont::Medium));
    const int o = c.ovulationCycleDay;
    // The day of the cycle that now falls on, counted from 1: the start day itself gives 0 + 1 =
    // 1, a period that began ten days ago gives 11. When the period lies further back than one
    // cycle, t exceeds cycleLength and no square is marked.
    const qint64 t = daysBetween(QDateTime(c.periodStart, QTime(0, 0)), QDateTime(now, QTime(0, 0))) + 1;
    auto* days = new QWidget;
    auto* flow = new FlowLayout(days, 4, 4);
    for (int d = 1; d <= cycleLength; ++d) {
        QColor fill = s.surfaceContainerHighest;
        QColor text = s.onSurface;
        // With ovulation on day 15, day 15 takes the primary colour, 13 and 14 the peak colour and
        // 10 to 12 the fertile colour, six days together. The loop starts at 1, so a window
        // reaching further back is cut there. The offsets are written out and not derived from
        // fertileStart or peakStart, so a change to the window has to be made here as well.
        if (d == o) {
            fill = s.primary;
            text = Qt::white;
        } else if (d >= o - 2 && d < o) {
            fill = OvulasyonScreen::peakColour();
            text = Qt::white;
        } else if (d >= o - 5 && d < o - 2) {
            fill = OvulasyonScreen::fertileColour();
        }
        flow->addWidget(new CycleDaySquare(d, fill, text, d == t));
    }
    column->addWidget(days);
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("ovu-legend"));
    auto* legendFlow = new FlowLayout(legend, 4, 6);
    // Day 0 makes a legend square: smaller, without a number and without an object name. The fills
    // must match those chosen in the loop above.
    legendFlow->addWidget(legendEntry(new CycleDaySquare(0, s.primary, Qt::white, false), QStringLiteral("Ovulasyon")));
    legendFlow->addWidget(legendEntry(new CycleDaySquare(0, OvulasyonScreen::peakColour(), Qt::white, false),
                                      QStringLiteral("En verimli")));
    legendFlow->addWidget(legendEntry(new CycleDaySquare(0, OvulasyonScreen::fertileColour(), s.onSurface, false),
                                      QStringLiteral("Verimli")));
    // Present only if a square was outlined. With t = 40 in a 28-day cycle none is, and the entry
    // would explain a mark that is not there.
    if (t >= 1 && t <= cycleLength)
        legendFlow->addWidget(
            legendEntry(new CycleDaySquare(0, Qt::transparent, s.onSurface, true), QStringLiteral("Bugün")));
    column->addWidget(legend);
    return strip;
}

// Each line is numbered from 1 in its text and its object name alike, so the cycle at index 0 is
// found as ovu-cycle-1.
QWidget* nextCycles(const QList<OvulationCycle>& cycles)
{
    auto* card = new CalcResultCard({}, AppTheme::current().scheme.outlineVariant, 1, 16);
    card->setObjectName(QStringLiteral("ovu-next-cycles"));
    card->addChild(calcText(QStringLiteral("Sonraki döngüler"), 15, QFont::Bold));
    for (int i = 0; i < cycles.size(); ++i) {
        const OvulationCycle& c = cycles[i];
        auto* line = calcText(QString::number(i + 1) + QStringLiteral(". döngü · adet ") + dayMonth(c.periodStart)
                                  + QStringLiteral(" · ovulasyon ") + dayMonth(c.ovulation)
                                  + QStringLiteral(" · verimli ") + dayRange(c.fertileStart, c.fertileEnd),
                              13);
        line->setObjectName(QStringLiteral("ovu-cycle-") + QString::number(i + 1));
        card->addChild(line);
    }
    return card;
}

} // namespace

// The size is fixed once, from sizeHint(), which needs m_day to be set already. A later change of
// text scale does not resize a square; render() builds new ones instead.
CycleDaySquare::CycleDaySquare(int day, const QColor& fill, const QColor& textColour, bool today, QWidget* parent)
    : QWidget(parent), m_day(day), m_fill(fill), m_textColour(textColour), m_today(today)
{
    if (day > 0)
        setObjectName(QStringLiteral("day-") + QString::number(day));
    setFixedSize(sizeHint());
}

QSize CycleDaySquare::sizeHint() const
{
    // At a scale factor of 1.5 a day square has sides of 39 pixels and a legend square of 21.
    const int side = m_day > 0 ? qRound(kSquare * TextScale::factor()) : qRound(14 * TextScale::factor());
    return {side, side};
}

void CycleDaySquare::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 2-pixel outline falls outside the rectangle it is drawn on, so the inset of 1
    // keeps the mark for today inside the widget instead of clipping it.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_today ? QPen(AppTheme::current().scheme.error, 2) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(r, 4, 4);
    if (m_day > 0) {
        // The pen still holds the outline or no pen at all, and with the latter the number would
        // not be drawn, so it is set anew for the text.
        p.setPen(m_textColour);
        p.setFont(TextScale::font(11, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_day));
    }
}

// A button made of child labels instead of its own text. setValue() changes only what the row
// displays; the date itself is held by the screen, which sets both in setLastPeriod().
PeriodDateRow::PeriodDateRow(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ovu-date"));
    // Not the least width of a button: the row takes the column's width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(MaterialIcons::label(QStringLiteral("calendar_month"), calcIconSize(24), s.primary));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(calcText(QStringLiteral("Son adetin ilk günü"), 12, QFont::Normal, QStringLiteral("muted")));
    m_value = calcText(QStringLiteral("Tarih seçin"), 15, QFont::DemiBold);
    m_value->setObjectName(QStringLiteral("ovu-date-value"));
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    row->addWidget(MaterialIcons::label(QStringLiteral("edit_calendar"), calcIconSize(22), s.onSurfaceVariant));
}

void PeriodDateRow::setValue(const QString& value) { m_value->setText(value); }
QString PeriodDateRow::value() const { return m_value->text(); }
// Both hints come from the layout made in the constructor, so the row's size follows its labels.
// Without that layout, layout() would be null here.
QSize PeriodDateRow::sizeHint() const { return layout()->sizeHint(); }
QSize PeriodDateRow::minimumSizeHint() const { return layout()->minimumSize(); }

// QAbstractButton leaves painting to its subclass, so the frame and background are drawn here and
// the child labels paint themselves on top. Keyboard focus shows as a thicker line in the primary
// colour, a press as a different fill.
void PeriodDateRow::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? s.primary : s.outline, hasFocus() ? 2 : 1));
    p.setBrush(isDown() ? s.surfaceContainerHigh : s.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

QString OvulasyonScreen::title() { return QStringLiteral("Ovulasyon Hesaplama"); }

QStringList OvulasyonScreen::sources()
{
    return {
        QStringLiteral("Wilcox AJ, Weinberg CR, Baird DD. Timing of sexual intercourse in relation to ovulation. "
                       "N Engl J Med 1995;333:1517-1521."),
        QStringLiteral("Wilcox AJ, Dunson D, Baird DD. The timing of the \"fertile window\" in the menstrual cycle: "
                       "day specific estimates from a prospective study. BMJ 2000;321:1259-1262."),
        QStringLiteral("Lenton EA, Landgren BM, Sexton L. Normal variation in the length of the luteal phase of the "
                       "menstrual cycle: identification of the short luteal phase. Br J Obstet Gynaecol "
                       "1984;91:685-689."),
        QStringLiteral("ACOG Committee Opinion No. 700: Methods for Estimating the Due Date. Obstet Gynecol "
                       "2017;129:e150-e154 (Naegele kuralı, 280 gün).")};
}

// One year back, allowing for the one day that may not exist there: from 29 February 2024 the same
// day in 2023 is invalid, so the result is 1 March 2023.
QDate OvulasyonScreen::pickerFirstDay(const QDate& today)
{
    const QDate sameDay(today.year() - 1, today.month(), today.day());
    return sameDay.isValid() ? sameDay : QDate(today.year() - 1, 3, 1);
}

// Both greens are fixed, not themed, and the strip and its legend take them from here, so the two
// cannot drift apart.
QColor OvulasyonScreen::peakColour() { return {0x43, 0xA0, 0x47}; }
QColor OvulasyonScreen::fertileColour() { return {0xA5, 0xD6, 0xA7}; }

OvulasyonScreen::OvulasyonScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ovulasyonScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    m_dateRow = new PeriodDateRow;
    connect(m_dateRow, &QAbstractButton::clicked, this, [this] { pickLastPeriod(); });
    column->addWidget(m_dateRow);

    // Shared by both number fields and the button, so submitting from any of them does the same.
    const auto submit = [this] { calculate(); };
    m_cycle = new CalcNumberField(QStringLiteral("Ortalama döngü uzunluğu (gün)"), false,
                                  {.help = QStringLiteral("Bir adetin ilk gününden sonrakinin ilk gününe; 21–45 gün, "
                                                          "çoğunlukla 28."),
                                   .onSubmit = submit,
                                   .key = QStringLiteral("dongu")});
    m_cycle->setText(QString::number(kOvulationDefaultCycle));
    column->addWidget(m_cycle);

    m_advancedToggle = new QToolButton;
    m_advancedToggle->setObjectName(QStringLiteral("ovu-advanced"));
    m_advancedToggle->setText(QStringLiteral("Gelişmiş: luteal faz uzunluğu"));
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setAutoRaise(true);
    TextScale::setFont(m_advancedToggle, 14, QFont::Medium);
    column->addWidget(m_advancedToggle, 0, Qt::AlignLeft);
    m_advanced = new QWidget;
    m_advanced->setObjectName(QStringLiteral("ovu-advanced-section"));
    auto* advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    m_luteal = new CalcNumberField(
        QStringLiteral("Luteal faz (gün)"), false,
        {.help = QStringLiteral("Ovulasyondan adete kadar geçen süre; çoğu kadında 12–14 gün. "
                                "Varsayılan 14."),
         .onSubmit = submit,
         .key = QStringLiteral("luteal")});
    m_luteal->setText(QString::number(kOvulationDefaultLuteal));
    advanced->addWidget(m_luteal);
    // Hidden, not absent: check() reads m_luteal whether the section is open or closed, so closing
    // it keeps a changed value in force.
    m_advanced->setVisible(false);
    column->addWidget(m_advanced);
    connect(m_advancedToggle, &QToolButton::toggled, this, [this](bool open) {
        m_advanced->setVisible(open);
        styleAdvancedToggle();
    });
    styleAdvancedToggle();

    column->addWidget(new CalcSubmitButton(submit));

    m_output = calcOutputArea(column);

    column->addWidget(calcNote(
        QStringLiteral("Bu bir tahmindir. Ovulasyon; düzensiz döngü, emzirme, hormonal yöntem, PKOS, stres ve "
                       "hastalıktan etkilenir ve doğum kontrol yöntemi olarak KULLANILAMAZ. Kesinlik için ovulasyon "
                       "testi (LH) veya bazal vücut sıcaklığı izlemi kullanılabilir. Adetin ilk günü döngünün 1. günü "
                       "sayılır; 28 günlük döngüde ovulasyon adetten yaklaşık 14 gün sonra (döngünün 15. günü) "
                       "beklenir. Verimli pencere, spermin 5 güne kadar canlı kalması nedeniyle ovulasyon günü dahil "
                       "önceki 6 gündür."),
        QStringLiteral("ovu-footnote")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    m_appearance = calcAppearanceKey();
    // Nothing has been calculated yet, so this first call leaves the output area empty and hides
    // it.
    render();
}

// The arrow follows isChecked(), so the toggled handler calls this. The primary colour is written
// into the icon and the stylesheet, so changeEvent() has to call it again when the theme changes.
void OvulasyonScreen::styleAdvancedToggle()
{
    const QColor primary = AppTheme::current().scheme.primary;
    m_advancedToggle->setIcon(MaterialIcons::icon(
        m_advancedToggle->isChecked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), primary));
    // A section header, not a pressed button, when open.
    m_advancedToggle->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 4px 0; }")
            .arg(primary.name()));
}

// Keeps the date and its display in step. It does not calculate: a result on show stays until
// calculate() runs.
void OvulasyonScreen::setLastPeriod(const QDate& date)
{
    m_lastPeriod = date;
    m_dateRow->setValue(dayLong(date));
}

QCoro::Task<void> OvulasyonScreen::pickLastPeriod()
{
    QPointer<OvulasyonScreen> self(this);
    // Taken once, so the opening date and both limits rest on the same day even if midnight passes
    // in between. The picker opens on the date already chosen, or on today, which is also the
    // latest day offered.
    const QDate now = today();
    const std::optional<QDate> picked = co_await pickDate(this, m_lastPeriod.value_or(now), pickerFirstDay(now), now,
                                                          QStringLiteral("Son adetin ilk günü"));
    // The screen may have been destroyed while the picker was open, so self is tested before use.
    // A picker that yields no date leaves the earlier choice in place.
    if (self && picked)
        self->setLastPeriod(*picked);
}

// Yields the message for the first problem found, or none on success. The date and both numbers
// have to be present before validateOvulationInput() can judge them together, hence the order of
// the tests.
std::optional<QString> OvulasyonScreen::check()
{
    if (!m_lastPeriod)
        return QStringLiteral("Son adetin ilk gününü seçin.");
    const std::optional<int> cycle = parseWholeNumber(m_cycle->text());
    if (!cycle)
        return QStringLiteral("Döngü uzunluğunu gün olarak, tam sayı girin (örn. 28).");
    const std::optional<int> luteal = parseWholeNumber(m_luteal->text());
    if (!luteal)
        return QStringLiteral("Luteal faz uzunluğunu gün olarak, tam sayı girin (varsayılan 14).");
    if (std::optional<QString> message = validateOvulationInput(*cycle, *m_lastPeriod, *luteal, TrClock::now()))
        return message;
    // Reached only with input that passed. The length is kept with the cycles because render()
    // must show the length the result was computed with, not what the field holds by then.
    m_cycleLength = *cycle;
    m_cycles = ovulationCycles(*cycle, *m_lastPeriod, *luteal);
    return std::nullopt;
}

void OvulasyonScreen::calculate()
{
    dropFocusWithin(this);
    // On success this also removes the message of an earlier attempt. On failure check() has left
    // the previous cycles alone, and clearing them keeps an old result from standing under the new
    // error.
    m_error = check();
    if (m_error)
        m_cycles.clear();
    render();
}

void OvulasyonScreen::render()
{
    clearLayout(m_output);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error));
    if (!m_cycles.isEmpty()) {
        m_output->addWidget(resultCard(m_cycles.first()));
        // Both ends belong to the typical range: 24 and 35 give no note, 23 and 36 do. The
        // estimate is shown either way.
        if (m_cycleLength < 24 || m_cycleLength > 35) {
            auto* note = calcText(QStringLiteral("Döngü uzunluğunuz tipik aralığın (24–35 gün) dışında; tahminin "
                                                 "güvenilirliği düşer. Düzensiz veya çok kısa/uzun döngülerde bir "
                                                 "hekime danışın."),
                                  12, QFont::Normal, QStringLiteral("error"));
            note->setObjectName(QStringLiteral("ovu-irregular"));
            m_output->addWidget(note);
        }
        // today() is read at each rebuild and not stored with the result, so a strip redrawn after
        // midnight marks the new day.
        m_output->addWidget(cycleStrip(m_cycles.first(), m_cycleLength, today()));
        m_output->addWidget(nextCycles(m_cycles));
    }
    // m_output is a layout and cannot be hidden itself, so the widget around it is; this way an
    // empty area takes no room in the column.
    m_output->parentWidget()->setVisible(m_output->count() > 0);
}

void OvulasyonScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The toggle is a lasting widget and is restyled in place, while the result widgets had their
    // colours set when they were built and are made anew by render(). The form fields are not
    // rebuilt, so their contents stay.
    if (calcAppearanceChanged(event, m_appearance)) {
        styleAdvancedToggle();
        calcRebuildLater(this, [this] { render(); });
    }
}

} // namespace rudo
