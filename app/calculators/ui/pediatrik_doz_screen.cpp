/*
 * Takes a child's weight, a dose per kg, the number of doses a day, the drug form and an optional
 * daily limit, and shows the single and daily amounts in mg, for a liquid also in mL. The number
 * fields and the submit button share one callback to calculate(), where check() turns the inputs
 * into either an error text or m_result, and render() rebuilds the output from those two members.
 * The dose itself comes from computePediatricDose(). Changing the dose type, frequency or form
 * discards the result, while typing in a number field leaves it until the next calculation. A
 * capped result gets a pulsing CapWarning above its card.
 */
#include "calculators/ui/pediatrik_doz_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/calc_number.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/material_icons.h"
#include "widgets/segment_selector.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace rudo {
namespace {

// Limits for check(); a value equal to a limit is accepted. The error texts there spell the same
// numbers out, so a change here has to be made in those strings too.
constexpr double kMinWeight = 0.3;
constexpr double kDoseMaxWeight = 150;
constexpr double kMaxDose = 1000;
constexpr double kMaxConcMg = 100000;
constexpr double kMaxConcMl = 1000;

const QColor kCappedAccent(0xD3, 0x2F, 0x2F);
// The two ends of the warning's pulse: CapWarning::background() blends from the dark one at phase
// 0 to the bright one at phase 1.
const QColor kPulseDark(0xB7, 0x1C, 0x1C);
const QColor kPulseBright(0xFF, 0x17, 0x44);

// A typed value that is a number greater than 0, or none.
std::optional<double> positiveNumber(const QString& text)
{
    const std::optional<double> value = parseCalcNumber(text);
    // Written as a negated "greater than" so that NaN, for which every comparison is false, is
    // refused together with zero and negative numbers.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

QLabel* caption(const QString& text) { return calcText(text, 13, QFont::Medium, QStringLiteral("muted")); }

// The amount in mg, and for a liquid its volume in the accent colour after two spaces.
QLabel* amountLine(const QString& mg, const std::optional<QString>& ml, const QColor& accent, double size,
                   const QString& key)
{
    // The label renders rich text, so both amounts are escaped before they go into the markup. The
    // gap uses non-breaking spaces because HTML would collapse ordinary ones into a single space.
    QString html = mg.toHtmlEscaped();
    if (ml)
        html +=
            QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">(%2)</span>").arg(accent.name(), ml->toHtmlEscaped());
    auto* label = calcText(QString(), size, QFont::Bold);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setObjectName(key);
    return label;
}

// Builds the card for one finished result. For a liquid it dereferences perDoseMl and dailyMl
// without a test, so both must be set whenever form is liquid; check() lets a liquid through only
// with both concentration values present.
CalcResultCard* doseCard(const PediatricDoseResult& r)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // A capped result swaps the theme's primary colour for red, both in the card's accent and in
    // the volumes in mL.
    const QColor accent = r.capped ? kCappedAccent : s.primary;
    const bool liquid = r.form == DrugForm::liquid;
    auto* card = new CalcResultCard({}, accent, 1.5, 16);
    card->setObjectName(QStringLiteral("dose-card"));
    card->addChild(caption(QStringLiteral("Tek seferde verilecek doz")));
    card->addChild(amountLine(formatMg(r.perDoseMg), liquid ? std::optional(formatMl(*r.perDoseMl)) : std::nullopt,
                              accent, 28, QStringLiteral("dose-single")));
    card->addChild(caption(QStringLiteral("Günlük toplam doz")));
    card->addChild(amountLine(formatMg(r.dailyMg), liquid ? std::optional(formatMl(*r.dailyMl)) : std::nullopt, accent,
                              22, QStringLiteral("dose-daily")));
    card->addChild(calcDivider());
    card->addChild(caption(QStringLiteral("Reçete özeti")));
    const QString amount = liquid ? formatMl(*r.perDoseMl) : formatMg(r.perDoseMg);
    auto* summary = calcText(QStringLiteral("Günde ") + QString::number(r.timesPerDay)
                                 + QStringLiteral(" defa, her seferinde ") + amount + QStringLiteral(" verilecektir."),
                             15, QFont::DemiBold);
    summary->setObjectName(QStringLiteral("dose-summary"));
    card->addChild(summary);
    // The calculation line shows the figure before any limit. Per dose it multiplies the inputs
    // again, since perDoseMg may have been lowered: 12.5 kg × 15 mg/kg/doz gives 187.5 mg for a
    // single dose. Per day it takes uncappedDailyMg.
    const bool perDose = r.doseType == DoseType::perDose;
    auto* calc = calcNote(QStringLiteral("Hesap: ") + formatDoseNumber(r.weightKg) + QStringLiteral(" kg × ")
                              + formatDoseNumber(r.doseMgPerKg)
                              + (perDose ? QStringLiteral(" mg/kg/doz = ") : QStringLiteral(" mg/kg/gün = "))
                              + formatMg(perDose ? r.weightKg * r.doseMgPerKg : r.uncappedDailyMg)
                              + (perDose ? QStringLiteral(" (tek doz)") : QStringLiteral(" (günlük)")),
                          QStringLiteral("dose-calc"));
    card->addChild(calc);
    if (r.capped) {
        auto* before = calcText(QStringLiteral("Sınırlandırılmadan önceki günlük doz: ") + formatMg(r.uncappedDailyMg),
                                12, QFont::Bold, QStringLiteral("error"));
        before->setObjectName(QStringLiteral("dose-uncapped"));
        card->addChild(before);
    }
    return card;
}

} // namespace

// A rounded banner saying that the dose was lowered to the given daily limit. The text is fixed at
// construction; the background is painted by paintEvent() from m_phase, which the animation
// started in showEvent() moves between 0 and 1.
CapWarning::CapWarning(double maxDailyMg, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("dose-cap-warning"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(MaterialIcons::label(QStringLiteral("warning"), calcIconSize(24), Qt::white), 0, Qt::AlignTop);
    m_text = calcText(QStringLiteral("DİKKAT: Hesaplanan doz maksimum günlük dozu aşmaktadır. Doz, güvenlik sınırına (")
                          + formatMg(maxDailyMg) + QStringLiteral(") düşürülmüştür!"),
                      14, QFont::Bold);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    // A widget's own style sheet wins over one inherited from a parent or the application, so the
    // text stays white on red even if such a sheet sets another label colour.
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_text, 1);
}

// Stops the pulse while m_phase and the rest of this object still exist. As a child object the
// animation would otherwise be destroyed only in the base class destructor, after them. It is null
// if the banner was never shown.
CapWarning::~CapWarning()
{
    if (m_animation)
        m_animation->stop();
}

QString CapWarning::text() const { return m_text->text(); }

// Blends each channel linearly by m_phase. At 0.5 red lies halfway between 183 and 255, at 219,
// and blue halfway between 28 and 68, at 48.
QColor CapWarning::background() const
{
    const double t = m_phase;
    return QColor::fromRgbF(kPulseDark.redF() + (kPulseBright.redF() - kPulseDark.redF()) * t,
                            kPulseDark.greenF() + (kPulseBright.greenF() - kPulseDark.greenF()) * t,
                            kPulseDark.blueF() + (kPulseBright.blueF() - kPulseDark.blueF()) * t);
}

// Creates the animation on the first show only; a later show finds it in place and returns, so the
// signals are never connected twice.
void CapWarning::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_animation)
        return;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(700);
    // This curve stays within 0 and 1, so the colour does not run past either end. One sweep takes
    // 700 ms, and a full pulse there and back 1400 ms.
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toDouble();
        update();
    });
    // Towards the bright colour, then back, without end.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The direction is turned before start(), which begins at the end that the current
        // direction sets off from. The phase therefore runs from 1 back to 0, and then up again,
        // without a jump.
        m_animation->setDirection(m_animation->direction() == QAbstractAnimation::Forward
                                      ? QAbstractAnimation::Backward
                                      : QAbstractAnimation::Forward);
        m_animation->start();
    });
    m_animation->start();
}

// Paints the whole banner itself and does not call QFrame's painting, so no frame style shows.
void CapWarning::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = borderWidth();
    // A pen is centred on the outline, so the rectangle is drawn in by half the border width;
    // otherwise the outer half of the border would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(Qt::white, w));
    p.setBrush(background());
    p.drawRoundedRect(r, 12, 12);
}

QString PediatrikDozScreen::title() { return QStringLiteral("Pediatrik Doz Hesaplayıcı"); }

QString PediatrikDozScreen::frequencyLabel(int timesPerDay)
{
    return QStringLiteral("Günde ") + QString::number(timesPerDay) + QStringLiteral(" defa");
}

// Builds the form from top to bottom, then brings the note and the output area in line with the
// empty inputs. choiceChanged() uses m_form, m_concentration and m_output, so it must not run
// before all three exist.
PediatrikDozScreen::PediatrikDozScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pediatrikDozScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    const auto submit = [this] { calculate(); };
    m_weight = new CalcNumberField(
        QStringLiteral("Çocuğun kilosu (kg)"), true,
        {.hint = QStringLiteral("örn. 12.5"), .onSubmit = submit, .key = QStringLiteral("kilo")});
    column->addWidget(m_weight);
    m_dose = new CalcNumberField(QStringLiteral("Dozaj ihtiyacı (mg/kg)"), true,
                                 {.hint = QStringLiteral("örn. 15"), .onSubmit = submit, .key = QStringLiteral("doz")});
    column->addWidget(m_dose);

    column->addWidget(caption(QStringLiteral("Doz tipi")));
    // The position is the meaning: check() reads index 1 as a dose per day and index 0 as per
    // single dose, so the order of the segments must not change on its own.
    m_doseType = new SegmentSelector({{QStringLiteral("mg/kg/Doz")}, {QStringLiteral("mg/kg/Gün")}}, 0,
                                     [this](int) { choiceChanged(); });
    m_doseType->setObjectName(QStringLiteral("dose-type"));
    column->addWidget(m_doseType);

    column->addWidget(caption(QStringLiteral("Kullanım sıklığı")));
    m_frequency = new CalcChoiceBox;
    m_frequency->setObjectName(QStringLiteral("dose-frequency"));
    m_frequency->setAccessibleName(QStringLiteral("Kullanım sıklığı"));
    styleCalcChoice(m_frequency);
    // Each entry carries its number as item data, and check() reads that rather than the label, so
    // the wording can change freely.
    for (int n : kPediatricFrequencies)
        m_frequency->addItem(frequencyLabel(n), n);
    // Selects three times a day by value, not by position. It comes before the connect below
    // because the signal would otherwise call choiceChanged() while the form selector and the
    // concentration fields are not yet built.
    m_frequency->setCurrentIndex(m_frequency->findData(3));
    TextScale::setFont(m_frequency, 16);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, [this] { choiceChanged(); });
    column->addWidget(m_frequency);

    column->addWidget(caption(QStringLiteral("İlaç formu")));
    // Index 1 means liquid for both choiceChanged() and check().
    m_form = new SegmentSelector({{QStringLiteral("Tablet / Kapsül")}, {QStringLiteral("Sıvı (Şurup/Süspansiyon)")}}, 0,
                                 [this](int) { choiceChanged(); });
    m_form->setObjectName(QStringLiteral("dose-form"));
    column->addWidget(m_form);

    m_concentration = new QWidget;
    m_concentration->setObjectName(QStringLiteral("dose-concentration"));
    auto* conc = new QVBoxLayout(m_concentration);
    conc->setContentsMargins(0, 0, 0, 0);
    conc->setSpacing(8);
    conc->addWidget(caption(QStringLiteral("Sıvı konsantrasyonu")));
    auto* concRow = new QHBoxLayout;
    concRow->setSpacing(10);
    m_concMg = new CalcNumberField(
        QStringLiteral("mg"), true,
        {.hint = QStringLiteral("250"), .onSubmit = submit, .key = QStringLiteral("kons-mg")});
    m_concMl = new CalcNumberField(QStringLiteral("mL"), true,
                                   {.hint = QStringLiteral("5"), .onSubmit = submit, .key = QStringLiteral("kons-ml")});
    auto* slash = calcText(QStringLiteral("/"), 28, QFont::Normal);
    slash->setWordWrap(false);
    concRow->addWidget(m_concMg, 1);
    concRow->addWidget(slash, 0, Qt::AlignBottom);
    concRow->addWidget(m_concMl, 1);
    conc->addLayout(concRow);
    // Matches the form selector, which starts at index 0, the tablet; choiceChanged() switches it
    // from then on.
    m_concentration->setVisible(false);
    column->addWidget(m_concentration);

    m_max = new CalcNumberField(QStringLiteral("Maksimum günlük doz sınırı (mg) — opsiyonel"), true,
                                {.hint = QStringLiteral("örn. 2400"),
                                 .onSubmit = submit,
                                 .onChanged = [this](const QString&) { updateMaxNote(); },
                                 .key = QStringLiteral("maks")});
    column->addWidget(m_max);
    m_maxNote = calcText(QStringLiteral("Tavan girilmezse hesap, yetişkin maksimum dozunu aşan bir sonucu da uyarmadan "
                                        "gösterir (ör. 40 kg × 15 mg/kg × 4 doz = 2.400 mg). Prospektüsteki günlük üst "
                                        "sınırı yazın."),
                         12, QFont::Normal, QStringLiteral("error"));
    m_maxNote->setObjectName(QStringLiteral("dose-max-note"));
    column->addWidget(m_maxNote);
    column->addWidget(new CalcSubmitButton(submit));

    m_output = calcOutputArea(column);

    column->addWidget(calcNote(
        QStringLiteral("Bu araç hesaplama yardımcısıdır; ilacın güncel prospektüsündeki doz aralığı, endikasyon ve "
                       "yaş/kilo sınırları esastır. Tabletler yalnızca bölünebilir olduklarında bölünmelidir. Sıvı "
                       "dozlarda uygun ölçü kaşığı/enjektör kullanılmalıdır; hacimler ölçek hassasiyetine göre uygun "
                       "şekilde ölçülür."),
        QStringLiteral("dose-footnote")));
    column->addStretch(1);
    m_appearance = calcAppearanceKey();
    // Both calls need the widgets above. The first shows the note, as the limit is still blank,
    // and the second hides the output area, as there is neither error nor result.
    updateMaxNote();
    render();
}

// Shows the note while no limit is entered. check() uses the same trimmed test, so a field holding
// only spaces counts as "no limit" in both places; keep the two alike.
void PediatrikDozScreen::updateMaxNote() { m_maxNote->setVisible(m_max->text().trimmed().isEmpty()); }

// The old result was computed for the previous choices, so it is dropped rather than shown beside
// the new ones. Concentrations already typed stay in their hidden fields, and check() ignores them
// for a tablet.
void PediatrikDozScreen::choiceChanged()
{
    m_concentration->setVisible(m_form->selected() == 1);
    m_result.reset();
    render();
}

// Tests weight, dose, concentration and limit in that order and returns the text for the first
// that fails, leaving m_result untouched. If all pass it stores the computed result in m_result
// and returns nothing.
std::optional<QString> PediatrikDozScreen::check()
{
    const std::optional<double> weight = positiveNumber(m_weight->text());
    if (!weight)
        return QStringLiteral(
            "Kilo, 0'dan büyük bir sayı olmalıdır (kg, örn. 12.5). Sıfır veya negatif kilo girilemez.");
    // Catches a wrong unit: 12.5 kg typed in grams as 12500 is above 150, and the message repeats
    // the typed value.
    if (*weight < kMinWeight || *weight > kDoseMaxWeight)
        return QStringLiteral("Kilo 0.3-150 kg arasında olmalıdır. Girilen ") + shortestDecimal(*weight)
               + QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");

    const std::optional<double> dose = positiveNumber(m_dose->text());
    if (!dose)
        return QStringLiteral("Doz (mg/kg), 0'dan büyük bir sayı olmalıdır (örn. 15).");
    if (*dose > kMaxDose)
        return QStringLiteral("Doz 1000 mg/kg'ı aşamaz. Girilen ") + shortestDecimal(*dose)
               + QStringLiteral(" mg/kg olası değil; birimi kontrol edin.");

    const DrugForm form = m_form->selected() == 1 ? DrugForm::liquid : DrugForm::solid;
    // Both stay empty for a solid form, so leftover text in the concentration fields can neither
    // cause an error nor reach the calculation.
    std::optional<double> concMg;
    std::optional<double> concMl;
    if (form == DrugForm::liquid) {
        concMg = positiveNumber(m_concMg->text());
        concMl = positiveNumber(m_concMl->text());
        if (!concMg || !concMl)
            return QStringLiteral(
                "Sıvı konsantrasyonunda mg ve mL değerleri 0'dan büyük olmalıdır (örn. 250 mg / 5 mL).");
        if (*concMg > kMaxConcMg || *concMl > kMaxConcMl)
            return QStringLiteral("Konsantrasyon değerleri olası değil (mg ≤ 100000, mL ≤ 1000). Girişi kontrol edin.");
    }

    std::optional<double> maxDaily;
    // A blank limit passes on as an empty optional. A typed 0 is not blank and gives an error
    // instead of being taken as "no limit".
    if (!m_max->text().trimmed().isEmpty()) {
        maxDaily = positiveNumber(m_max->text());
        if (!maxDaily)
            return QStringLiteral("Maksimum günlük doz, 0'dan büyük bir sayı olmalıdır (mg) veya boş bırakılmalıdır.");
    }

    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new input has to be placed accordingly.
    m_result = computePediatricDose({.weightKg = *weight,
                                     .doseMgPerKg = *dose,
                                     .doseType = m_doseType->selected() == 1 ? DoseType::perDay : DoseType::perDose,
                                     .timesPerDay = m_frequency->currentData().toInt(),
                                     .form = form,
                                     .concentrationMg = concMg,
                                     .concentrationMl = concMl,
                                     .maxDailyMg = maxDaily});
    return std::nullopt;
}

void PediatrikDozScreen::calculate()
{
    dropFocusWithin(this);
    // Cleared before the check, so that a failed one cannot leave the previous dose standing
    // beside the error.
    m_result.reset();
    m_error = check();
    if (m_error)
        m_result.reset();
    render();
}

// Rebuilds the output from m_error and m_result alone, reading no input field, so it can be called
// at any time after construction.
void PediatrikDozScreen::render()
{
    clearLayout(m_output);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error, true));
    if (m_result) {
        // Dereferences the limit without a test, so a result may be marked as capped only when it
        // carries maxDailyMg.
        if (m_result->capped)
            m_output->addWidget(new CapWarning(*m_result->maxDailyMg));
        m_output->addWidget(doseCard(*m_result));
        m_output->addWidget(calcRelatedNotes(QStringLiteral("pediatrik doz")));
    }
    // Hides the area while it is empty, so that it takes up no room between the button and the
    // footnote.
    m_output->parentWidget()->setVisible(m_output->count() > 0);
}

// The dose card takes its colours from the theme when it is built, even inside its rich text, so a
// change of appearance needs new widgets. They are made from the stored result, without
// calculating again.
void PediatrikDozScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (calcAppearanceChanged(event, m_appearance)) {
        styleCalcChoice(m_frequency);
        calcRebuildLater(this, [this] { render(); });
    }
}

} // namespace rudo
