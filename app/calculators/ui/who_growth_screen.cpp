/*
 * Assesses a child's height, weight or both against the WHO references for age and sex, and shows
 * one card per indicator. The gate calls buildForm, which creates the widgets and sets m_output;
 * before that, render and calculate return at once. Each choice updates a member, drops the old
 * result and calls render, which brings the whole form into line with the members. calculate runs
 * check, which validates the input, collects warnings and fills m_result, and renderResult then
 * turns that into cards inside a WhoGrowthResultPanel. An error replaces the result, while a
 * warning is shown above it.
 */
#include "calculators/ui/who_growth_screen.h"

#include "calculators/clinical_age.h"
#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/growth_ui_parts.h"
#include "calculators/ui/who_tables_gate.h"
#include "core/app_errors.h"
#include "core/calc_number.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/segment_selector.h"

#include <QButtonGroup>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// 19 years of 12 months. The value itself is accepted, and the limit applies to ages typed in
// months and to those worked out from dates.
constexpr int kLastMonth = 228;
// Two years of 365.25 days. A child of 730 days is measured lying by default and one of 731 days
// standing.
constexpr double kTwoYearsDays = 730.5;
// Hard limits in cm and kg: check refuses a value outside them, while the limits themselves pass.
// The error messages spell out the same numbers, so the two must be changed together.
constexpr double kGrowthMinHeight = 30;
constexpr double kGrowthMaxHeight = 250;
constexpr double kGrowthMinWeight = 0.5;
constexpr double kGrowthMaxWeight = 300;
// Soft limits in kg/m²: a BMI outside them adds a warning but the result is still shown.
constexpr double kMinUsualBmi = 5;
constexpr double kMaxUsualBmi = 60;
// The column is wide enough for the cards to stand in a row on a wide window.
constexpr int kColumnWidth = 1100;

const QString kAgeRange = QStringLiteral("Bu araç 0-19 yaş (0-228 ay) arası içindir.");

QDate growthToday() { return TrClock::now().date(); }

// The formatter is handed a date with a time, so the start of the day stands for the date.
QString shortDate(const QDate& date) { return formatDateShort(date.startOfDay()); }

// The months field as a whole number; none when it is not one.
std::optional<qint64> wholeMonths(const QString& text)
{
    // The conversion fails on empty text and on fractions, so " 18 " gives 18 while "12.5" gives
    // none. Negative numbers do convert; callers have to refuse them.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Attached to the two badges above +1 SD for weight, since a high weight alone can simply belong
// to a tall child.
const QString kWeightNote = QStringLiteral(
    "DSÖ'ye göre yaşa göre ağırlık fazla kilo/obezite tanısı için uygun bir gösterge değildir; bu "
    "değerlendirme için boyu da girip yaşa göre VKİ'ye bakın.");

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kGreen(0x38, 0x8E, 0x3C);
// A light colour: the badges that use it also set the dark text flag, because white would be hard
// to read on it.
const QColor kYellow(0xFB, 0xC0, 0x2D);
const QString kDown = QStringLiteral("trending_down");
const QString kUp = QStringLiteral("trending_up");
const QString kCheck = QStringLiteral("check_circle");

// One indicator's card: title and value, z-score, percentile, badge, note and
// the WHO reference values of the age and sex.
struct CardSpec {
    // Becomes the card's object name and the prefix of its parts, such as "-z" or "-badge", so two
    // cards in one panel need different keys.
    QString key;
    QString title;
    QString value;
    IndicatorResult indicator;
    WhoBadge badge;
    // A remark about this measurement, separate from the badge's own note about the category. Left
    // empty, it adds no line.
    QString note;
    QString unit;
    // The z-scores listed in the reference block, in this order. The median is added in front of
    // them and does not belong in the list.
    QList<int> referenceZ;
};

// The title takes all the spare width and the value keeps to one line at the right, so in a narrow
// card the number and its unit are not split.
QWidget* titleRow(const QString& title, const QString& value, const QString& key)
{
    auto* row = new QWidget;
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(calcText(title, 16, QFont::Bold), 1);
    auto* valueLabel = calcText(value, 16, QFont::Bold, QStringLiteral("primary"));
    valueLabel->setWordWrap(false);
    valueLabel->setObjectName(key + QStringLiteral("-value"));
    layout->addWidget(valueLabel, 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

// Builds a card from the spec alone, so the three indicators share one layout. The badge colour is
// also passed to the card itself, which ties the card to its category at a glance.
CalcResultCard* indicatorCard(const CardSpec& spec)
{
    auto* card = new CalcResultCard({}, spec.badge.colour, 1.5, 16);
    card->setObjectName(spec.key);
    card->addChild(titleRow(spec.title, spec.value, spec.key));
    card->addChild(calcText(QStringLiteral("Z-skoru (SD değeri)"), 13, QFont::Normal, QStringLiteral("muted")));
    auto* z = calcText(WhoGrowthScreen::zText(spec.indicator.zScore), 26, QFont::Bold);
    z->setObjectName(spec.key + QStringLiteral("-z"));
    card->addChild(z);
    auto* percentile = calcText(QStringLiteral("Yüzdelik dilim: ")
                                    + WhoGrowthScreen::percentileText(spec.indicator.percentile)
                                    + QStringLiteral(". persentil"),
                                14);
    percentile->setObjectName(spec.key + QStringLiteral("-percentile"));
    card->addChild(percentile);
    auto* badge = new CalcColorBox(spec.badge.label,
                                   {.background = spec.badge.colour,
                                    .foreground = spec.badge.darkText ? QColor(0, 0, 0, 222) : QColor(Qt::white),
                                    .icon = spec.badge.icon,
                                    .weight = QFont::Bold});
    badge->setObjectName(spec.key + QStringLiteral("-badge"));
    card->addChild(badge);
    if (!spec.badge.note.isEmpty())
        card->addChild(calcText(spec.badge.note, 12, QFont::Normal, QStringLiteral("muted")));
    if (!spec.note.isEmpty()) {
        auto* note = calcText(spec.note, 13);
        note->setObjectName(spec.key + QStringLiteral("-note"));
        card->addChild(note);
    }
    card->addChild(calcDivider());
    card->addChild(calcText(QStringLiteral("Bu yaş ve cinsiyet için DSÖ referansı (") + spec.unit + QLatin1Char(')'),
                            13, QFont::DemiBold));
    const Lms& lms = spec.indicator.lms;
    // In the LMS method the M value is the median, so the 0 SD line needs no calculation.
    QStringList lines{QStringLiteral("Medyan (0 SD): ") + fixedDecimals(lms.m, 1)};
    // Each line turns a z-score back into a measurement with the same LMS values that gave the
    // child's own score, so the list matches the card. Only positive scores need a sign added: 2
    // becomes "+2 SD", while -3 brings its own.
    for (int z : spec.referenceZ)
        lines << (z >= 1 ? QStringLiteral("+") : QString()) + fixedDecimals(z, 0) + QStringLiteral(" SD: ")
                     + fixedDecimals(lmsValueAtZ(lms, z), 1);
    auto* reference = calcText(lines.join(QLatin1Char('\n')), 13);
    reference->setObjectName(spec.key + QStringLiteral("-reference"));
    card->addChild(reference);
    return card;
}

// Stands in for the weight card beyond 120 months, where the WHO gives no weight-for-age.
CalcResultCard* weightInfoCard()
{
    // The colours are read when the card is made, so a change of theme shows only after the card
    // is built again, which changeEvent arranges.
    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new CalcResultCard({}, s.outline, 1.5, 16);
    card->setObjectName(QStringLiteral("who-card-weight-info"));
    auto* heading = calcText(QStringLiteral("Yaşa Göre Ağırlık"), 16, QFont::Bold);
    card->addChild(calcIconRow(QStringLiteral("info_outline"), s.primary, heading));
    card->addChild(calcText(QStringLiteral("DSÖ referansında yaşa göre ağırlık 10 yaşa (120 ay) kadar tanımlıdır. Bu "
                                           "yaşta ağırlık için yaşa göre VKİ ve yaşa göre boy kartlarına bakın."),
                            14));
    return card;
}

// No note is passed, because the remark on high weight already comes with the badge.
CardSpec weightSpec(double weight, const IndicatorResult& indicator, WfaCategory category)
{
    return {QStringLiteral("who-card-weight"),
            QStringLiteral("Yaşa Göre Ağırlık"),
            WhoGrowthScreen::weightText(weight),
            indicator,
            WhoGrowthScreen::weightBadge(category),
            {},
            QStringLiteral("kg"),
            {-3, -2, 1, 2}};
}

// The card shows the height that was assessed, not the one typed. When they differ the note
// explains it: 95.0 cm measured lying at 3 years gives "95.0 cm − 0.7 cm → 94.3 cm". The 0.7 is
// fixed text and only its sign follows the correction, so it has to agree with the amount
// positionCorrection uses.
CardSpec heightSpec(double entered, double used, double correction, const IndicatorResult& indicator,
                    HeightCategory category)
{
    QString note;
    if (correction != 0)
        note = QStringLiteral("Ölçüm düzeltmesi: ") + fixedDecimals(entered, 1) + QStringLiteral(" cm ")
               + (correction > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QStringLiteral(" 0.7 cm → ")
               + fixedDecimals(used, 1) + QStringLiteral(" cm kullanıldı.");
    return {QStringLiteral("who-card-height"),
            QStringLiteral("Yaşa Göre Boy"),
            fixedDecimals(used, 1) + QStringLiteral(" cm"),
            indicator,
            WhoGrowthScreen::heightBadge(category),
            note,
            QStringLiteral("cm"),
            {-3, -2, 2, 3}};
}

// The badge and the note both take their criteria from bmiAgeGroup, so the limits in the label
// always fit the age range named below it.
CardSpec bmiSpec(const GrowthAssessment& a)
{
    return {QStringLiteral("who-card-bmi"),
            QStringLiteral("Yaşa Göre VKİ"),
            fixedDecimals(a.bmi, 2) + QStringLiteral(" kg/m²"),
            a.bmiForAge,
            WhoGrowthScreen::bmiBadge(a.bmiCategory, a.bmiAgeGroup),
            a.bmiAgeGroup == BmiAgeGroup::under5 ? QStringLiteral("DSÖ sınıflaması: 0-5 yaş kriterleri")
                                                 : QStringLiteral("DSÖ sınıflaması: 5-19 yaş kriterleri"),
            QStringLiteral("kg/m²"),
            {-3, -2, 1, 2, 3}};
}

QLabel* sectionLabel(const QString& text) { return calcText(text, 14, QFont::DemiBold); }

} // namespace

// ------------------------------------------------------------ result panel

WhoGrowthResultPanel::WhoGrowthResultPanel(const QList<QWidget*>& cards, const QString& footnote, QWidget* parent)
    : QWidget(parent), m_cardList(cards)
{
    setObjectName(QStringLiteral("who-result"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Starts as a column; arrange turns it into a row once the panel knows its width.
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(12);
    // Equal stretch gives the cards the same width in a row, and the top alignment lets each keep
    // its own height.
    for (QWidget* card : cards)
        m_cards->addWidget(card, 1, Qt::AlignTop);
    column->addLayout(m_cards);
    column->addWidget(calcNote(footnote, QStringLiteral("who-result-footnote")));
}

bool WhoGrowthResultPanel::inRow() const { return m_cards->direction() == QBoxLayout::LeftToRight; }

void WhoGrowthResultPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

// A single card stays in the column layout even on a wide window. This runs on each resize, so the
// direction is set only when it really changes.
void WhoGrowthResultPanel::arrange(int width)
{
    const auto direction = width >= kRowWidth && m_cardList.size() > 1 ? QBoxLayout::LeftToRight
                                                                       : QBoxLayout::TopToBottom;
    if (m_cards->direction() != direction)
        m_cards->setDirection(direction);
}

// ------------------------------------------------------------ the screen

QString WhoGrowthScreen::title() { return QStringLiteral("Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)"); }

QStringList WhoGrowthScreen::sources()
{
    return {QStringLiteral("DSÖ Çocuk Büyüme Standartları (0-5 yaş, 2006)"),
            QStringLiteral("DSÖ 2007 Büyüme Referansı (5-19 yaş)")};
}

// The last category leaves the switch and is returned below it, which gives the function a result
// on every path. Yellow is the one colour here with dark text.
WhoBadge WhoGrowthScreen::weightBadge(WfaCategory category)
{
    switch (category) {
    case WfaCategory::severelyUnderweight:
        return {QStringLiteral("Şiddetli Düşük Kilolu (< -3 SD)"), kRed, kDown};
    case WfaCategory::underweight:
        return {QStringLiteral("Düşük Kilolu (-3 SD ile -2 SD arası)"), kOrange, kDown};
    case WfaCategory::normal:
        return {QStringLiteral("Normal (-2 SD ile +1 SD arası)"), kGreen, kCheck};
    case WfaCategory::aboveOne:
        return {QStringLiteral("Ortalamanın Üzerinde (+1 SD ile +2 SD arası)"), kYellow, kUp, kWeightNote, true};
    case WfaCategory::aboveTwo:
        break;
    }
    return {QStringLiteral("Yüksek (> +2 SD)"), QColor(0x7B, 0x1F, 0xA2), kUp, kWeightNote};
}

// Very tall is the only height category with a note, and it uses the return after the switch.
WhoBadge WhoGrowthScreen::heightBadge(HeightCategory category)
{
    switch (category) {
    case HeightCategory::severeStunting:
        return {QStringLiteral("Şiddetli Bodur / Şiddetli Boy Kısalığı (< -3 SD)"), kRed, kDown};
    case HeightCategory::stunting:
        return {QStringLiteral("Bodur / Boy Kısalığı (-3 SD ile -2 SD arası)"), kOrange, kDown};
    case HeightCategory::normal:
        return {QStringLiteral("Normal (-2 SD ile +2 SD arası)"), kGreen, kCheck};
    case HeightCategory::tall:
        return {QStringLiteral("Uzun Boy (> +2 SD)"), QColor(0x19, 0x76, 0xD2), QStringLiteral("height")};
    case HeightCategory::veryTall:
        break;
    }
    return {QStringLiteral("Çok Uzun Boy (> +3 SD)"), QColor(0x0D, 0x47, 0xA1), QStringLiteral("height"),
            QStringLiteral("Tıbbi değerlendirme önerilir: aşırı uzun boy, endokrin veya genetik nedenler açısından "
                           "hekim tarafından değerlendirilmelidir.")};
}

// The same category stands for different limits in the two age groups: overweight means above +2
// SD up to 5 years but above +1 SD later, and obese above +3 SD against +2 SD. The label must
// therefore be chosen with the group and not from the category alone.
WhoBadge WhoGrowthScreen::bmiBadge(BmiCategory category, BmiAgeGroup group)
{
    const bool under5 = group == BmiAgeGroup::under5;
    switch (category) {
    case BmiCategory::severeThinness:
        return {QStringLiteral("Şiddetli Zayıf (< -3 SD)"), kRed, kDown};
    case BmiCategory::thinness:
        return {under5 ? QStringLiteral("Zayıf — Wasted (< -2 SD)") : QStringLiteral("Zayıf (< -2 SD)"), kOrange,
                kDown};
    case BmiCategory::normal:
        return {QStringLiteral("Normal (-2 SD ile +1 SD arası)"), kGreen, kCheck};
    case BmiCategory::possibleRisk:
        // The empty braces skip the note so that the dark text flag can be set for yellow.
        return {QStringLiteral("Olası Fazla Kilolu Riski (> +1 SD)"), kYellow, kUp, {}, true};
    case BmiCategory::overweight:
        return {under5 ? QStringLiteral("Fazla Kilolu (> +2 SD)") : QStringLiteral("Fazla Kilolu (> +1 SD)"),
                QColor(0xE5, 0x39, 0x35), kUp};
    case BmiCategory::obese:
        break;
    }
    return {under5 ? QStringLiteral("Obez (> +3 SD)") : QStringLiteral("Obez (> +2 SD)"), QColor(0xB7, 0x1C, 0x1C),
            kUp};
}

// Adds a plus only above zero, as negative numbers carry their own sign: 1.234 becomes "+1.23 SD".
QString WhoGrowthScreen::zText(double z)
{
    return (z > 0 ? QStringLiteral("+") : QString()) + fixedDecimals(z, 2) + QStringLiteral(" SD");
}

QString WhoGrowthScreen::percentileText(double percentile)
{
    if (percentile < 0.1)
        return QStringLiteral("< 0.1");
    if (percentile > 99.9)
        return QStringLiteral("> 99.9");
    return fixedDecimals(percentile, 1);
}

QString WhoGrowthScreen::weightText(double kg) { return trimmedDecimals(kg, 2) + QStringLiteral(" kg"); }

// The measurement date starts as today, so in date mode the birth date is the only one that has to
// be picked.
WhoGrowthScreen::WhoGrowthScreen(QWidget* parent) : QWidget(parent), m_measurement(growthToday())
{
    setObjectName(QStringLiteral("whoGrowthScreen"));
    setWindowTitle(title());
    QVBoxLayout* root = calcScreenFrame(this, title());
    // Nothing of the form exists until the gate calls back, so its member pointers are null before
    // that. The gate must be stored in m_gate before start() is called on it.
    m_gate = new WhoTablesGate([this](QWidget* page) { buildForm(page); }, this);
    root->addWidget(m_gate, 1);
    m_appearance = calcAppearanceKey();
    m_gate->start();
}

bool WhoGrowthScreen::tablesLoaded() const { return m_gate->loaded(); }

void WhoGrowthScreen::buildForm(QWidget* page)
{
    QVBoxLayout* column = calcPageColumn(page, kColumnWidth);
    // Shared by the button and by the three number fields, so Enter in a field calculates too.
    const auto submit = [this] { calculate(); };

    column->addWidget(sectionLabel(QStringLiteral("Cinsiyet")));
    m_sexSelector = new SegmentSelector(
        {{QStringLiteral("Kız"), QStringLiteral("girl")}, {QStringLiteral("Erkek"), QStringLiteral("boy")}}, int(m_sex),
        [this](int index) { chooseSex(WhoSex(index)); });
    m_sexSelector->setObjectName(QStringLiteral("who-sex"));
    column->addWidget(m_sexSelector);

    column->addWidget(sectionLabel(QStringLiteral("Yaş")));
    m_modeSelector = new SegmentSelector({{QStringLiteral("Ay olarak")}, {QStringLiteral("Doğum tarihi")}}, int(m_mode),
                                         [this](int index) { chooseAgeMode(AgeMode(index)); });
    m_modeSelector->setObjectName(QStringLiteral("who-age-mode"));
    column->addWidget(m_modeSelector);
    m_months = new CalcNumberField(QStringLiteral("Yaş (ay, 0-228)"), false,
                                   {.onSubmit = submit, .key = QStringLiteral("who-months")});
    column->addWidget(m_months);
    // Both date buttons and the age line sit in one widget, so render can swap them for the months
    // field in a single step.
    m_dates = new QWidget;
    auto* dates = new QVBoxLayout(m_dates);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setSpacing(8);
    auto* buttons = new AdaptiveRow;
    // Made without text, since render writes the chosen date or the prompt into it.
    m_birthButton = new OutlinedIconButton(QStringLiteral("cake"), QString());
    m_birthButton->setObjectName(QStringLiteral("who-birth-pick"));
    m_measurementButton = new OutlinedIconButton(QStringLiteral("calendar_today"), QString());
    m_measurementButton->setObjectName(QStringLiteral("who-measure-pick"));
    buttons->addWidget(m_birthButton);
    buttons->addWidget(m_measurementButton);
    dates->addWidget(buttons);
    m_ageLine = calcText(QString(), 14, QFont::Bold);
    m_ageLine->setObjectName(QStringLiteral("who-age-line"));
    dates->addWidget(m_ageLine);
    column->addWidget(m_dates);
    // The click handler does not wait for the picker: the coroutine is suspended while the dialog
    // is open and stores the date itself afterwards.
    connect(m_birthButton, &QPushButton::clicked, this, [this] { pickBirth(); });
    connect(m_measurementButton, &QPushButton::clicked, this, [this] { pickMeasurement(); });

    column->addWidget(sectionLabel(QStringLiteral("Ölçüm şekli")));
    m_lying = new RadioOption(QStringLiteral("Yatarak (uzunluk)"), QStringLiteral("Bu yaş için varsayılan"));
    m_lying->setObjectName(QStringLiteral("who-lying"));
    m_standing = new RadioOption(QStringLiteral("Ayakta (boy)"), QStringLiteral("Bu yaş için varsayılan"));
    m_standing->setObjectName(QStringLiteral("who-standing"));
    // The group makes the two radio buttons exclusive although they sit in separate widgets. The
    // button ids are the MeasureMode values, which is what allows the handler to cast the id
    // straight back.
    auto* positions = new QButtonGroup(page);
    positions->addButton(m_lying->radio(), int(MeasureMode::lying));
    positions->addButton(m_standing->radio(), int(MeasureMode::standing));
    // idClicked reports clicks by the user and not setChecked, so when render marks the default
    // position it does not become a choice in m_chosen.
    connect(positions, &QButtonGroup::idClicked, this, [this](int id) { choosePosition(MeasureMode(id)); });
    auto* options = new QWidget;
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(4);
    optionColumn->addWidget(m_lying);
    optionColumn->addWidget(m_standing);
    column->addWidget(options);
    auto* correction = new QWidget;
    m_correction = new QVBoxLayout(correction);
    m_correction->setContentsMargins(0, 0, 0, 0);
    column->addWidget(correction);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    m_height = new CalcNumberField(
        QStringLiteral("Boy (cm)"), true,
        {.hint = QStringLiteral("örn. 85.5"), .onSubmit = submit, .key = QStringLiteral("who-height")});
    m_weight = new CalcNumberField(
        QStringLiteral("Ağırlık (kg)"), true,
        {.hint = QStringLiteral("örn. 16.4"), .onSubmit = submit, .key = QStringLiteral("who-weight")});
    fields->addWidget(m_height, 1, Qt::AlignTop);
    fields->addWidget(m_weight, 1, Qt::AlignTop);
    column->addLayout(fields);
    column->addWidget(calcText(QStringLiteral("En az birini girin; ikisi de girilirse VKİ de hesaplanır."), 12,
                               QFont::Normal, QStringLiteral("muted")));
    column->addWidget(new CalcSubmitButton(submit));

    // A set m_output is the sign that the form exists, so it is assigned after the widgets that
    // render touches.
    m_output = calcOutputArea(column);

    column->addWidget(calcNote(
        QStringLiteral("Kaynak: DSÖ Çocuk Büyüme Standartları (0-5 yaş, 2006: 0-2 yaş uzunluk, 2-5 yaş boy; yaşa göre "
                       "ağırlık 10 yaşa/120 aya kadar tanımlı) ve DSÖ 2007 Büyüme Referansı (5-19 yaş). Sonuç tek "
                       "başına tanı koydurmaz; klinik değerlendirme ve büyüme eğrisi izlemiyle birlikte "
                       "yorumlanmalıdır. Term doğan çocuklar için geçerlidir; prematüre bebeklerde düzeltilmiş yaş "
                       "kullanılmalıdır."),
        QStringLiteral("who-footnote")));
    column->addStretch(1);
    // Fills in the button texts, the visibility and the default position, all of which were left
    // open above.
    render();
}

// Gives none whenever the age cannot be used: form not built, text that is not a whole number,
// months outside 0-228, no birth date, or a birth after the measurement. It reports no reason;
// check repeats the tests with a message for each. In date mode there is no upper limit here, and
// check applies it.
std::optional<double> WhoGrowthScreen::ageInDays() const
{
    if (m_mode == AgeMode::months) {
        if (!m_months)
            return std::nullopt;
        const std::optional<qint64> n = wholeMonths(m_months->text());
        if (!n || *n < 0 || *n > kLastMonth)
            return std::nullopt;
        return double(*n) * kDaysPerMonth;
    }
    if (!m_birth)
        return std::nullopt;
    // Both dates are taken at the start of their day, so the difference counts calendar days; the
    // same date twice gives 0, which is valid.
    const qint64 days = daysBetween(m_birth->startOfDay(), m_measurement.startOfDay());
    if (days < 0)
        return std::nullopt;
    return double(days);
}

// Stays empty while the age is unknown, so render marks neither option as the default.
// effectivePosition has to answer in any case and falls back to standing.
std::optional<MeasureMode> WhoGrowthScreen::defaultPosition() const
{
    const std::optional<double> days = ageInDays();
    if (!days)
        return std::nullopt;
    return *days < kTwoYearsDays ? MeasureMode::lying : MeasureMode::standing;
}

MeasureMode WhoGrowthScreen::effectivePosition() const
{
    // The user's choice wins over the age. It is kept when the age or a date changes, and that is
    // how a position that does not suit the age, and so a correction, can arise.
    if (m_chosen)
        return *m_chosen;
    const std::optional<double> days = ageInDays();
    return days && *days < kTwoYearsDays ? MeasureMode::lying : MeasureMode::standing;
}

// Without an age there is nothing to correct, so the answer is 0 and render shows no notice. A
// child under 24 months measured standing gets a positive shift, an older one measured lying a
// negative one.
double WhoGrowthScreen::correction() const
{
    const std::optional<double> days = ageInDays();
    if (!days)
        return 0;
    return positionCorrection(effectivePosition(), *days);
}

// The scores depend on sex, so a shown result would no longer hold and is dropped. An error
// message stays.
void WhoGrowthScreen::chooseSex(WhoSex sex)
{
    m_sex = sex;
    m_result.reset();
    render();
}

// Also clears the error, since it may speak of the age input that is about to be hidden.
void WhoGrowthScreen::chooseAgeMode(AgeMode mode)
{
    m_mode = mode;
    m_result.reset();
    m_error.reset();
    render();
}

// Records an explicit choice, which from now on overrides the default for the age. The result is
// dropped because the height correction depends on it.
void WhoGrowthScreen::choosePosition(MeasureMode mode)
{
    m_chosen = mode;
    m_result.reset();
    render();
}

void WhoGrowthScreen::setBirthDate(const QDate& date)
{
    m_birth = date;
    m_result.reset();
    m_error.reset();
    render();
}

void WhoGrowthScreen::setMeasurementDate(const QDate& date)
{
    m_measurement = date;
    m_result.reset();
    m_error.reset();
    render();
}

QCoro::Task<void> WhoGrowthScreen::pickBirth()
{
    // The screen may be destroyed while the dialog is open. The guarded pointer turns null in that
    // case, so it must be tested after co_await before any member is used.
    QPointer<WhoGrowthScreen> self(this);
    const QDate now = growthToday();
    // Opens at the stored date, or else two years before today. The clamping helper is needed
    // because 29 February has no counterpart two years earlier.
    QDate initial = m_birth.value_or(clampedMonthDay(now.year() - 2, now.month(), now.day()).date());
    if (initial > now)
        initial = now;
    // The picker goes back 25 years, further than the 19 the tables cover, so an older child can
    // be picked and then gets the age range message from check. A cancelled dialog changes
    // nothing.
    const std::optional<QDate> picked = co_await pickDate(this, initial, QDate(now.year() - 25, 1, 1), now,
                                                          QStringLiteral("Doğum tarihi"));
    if (self && picked)
        setBirthDate(*picked);
}

QCoro::Task<void> WhoGrowthScreen::pickMeasurement()
{
    QPointer<WhoGrowthScreen> self(this);
    const QDate now = growthToday();
    // The starting date is held to today, the last day the picker offers.
    const QDate initial = m_measurement > now ? now : m_measurement;
    const std::optional<QDate> picked = co_await pickDate(this, initial, QDate(now.year() - 25, 1, 1), now,
                                                          QStringLiteral("Ölçüm tarihi"));
    if (self && picked)
        setMeasurementDate(*picked);
}

void WhoGrowthScreen::calculate()
{
    if (!m_output)
        return;
    dropFocusWithin(this);
    // check appends to the warnings, so those of the previous run have to go first.
    m_warnings.clear();
    m_result.reset();
    m_error = check();
    if (m_error) {
        m_result.reset();
        m_warnings.clear();
    }
    render();
}

// Returns the message for the first problem found, or nothing after storing m_result. The order is
// age, then presence of a measurement, then each value, and only then the tables, so the compute
// functions see nothing but checked numbers.
std::optional<QString> WhoGrowthScreen::check()
{
    double days = 0;
    QString ageText;
    if (m_mode == AgeMode::months) {
        const std::optional<qint64> n = wholeMonths(m_months->text());
        // Unreadable or negative months and months above 228 are told apart, so the second case
        // can name the age range.
        if (!n || *n < 0)
            return QStringLiteral("Yaş, 0 veya daha büyük bir tam sayı (ay) olmalıdır.");
        if (*n > kLastMonth)
            return kAgeRange;
        days = double(*n) * kDaysPerMonth;
        ageText = QString::number(*n) + QStringLiteral(" ay");
    } else {
        const QDate now = growthToday();
        if (!m_birth)
            return QStringLiteral("Doğum tarihini seçin.");
        if (*m_birth > now)
            return QStringLiteral("Doğum tarihi gelecekte olamaz.");
        if (m_measurement > now)
            return QStringLiteral("Ölçüm tarihi gelecekte olamaz.");
        if (*m_birth > m_measurement)
            return QStringLiteral("Doğum tarihi ölçüm tarihinden sonra olamaz.");
        days = double(daysBetween(m_birth->startOfDay(), m_measurement.startOfDay()));
        // Counts completed months, so a child stays in range until the 229th month is complete:
        // 228.9 rounds down to 228 and passes.
        if (std::floor(days / kDaysPerMonth) > kLastMonth)
            return kAgeRange;
        const ClinicalAge age = calculateClinicalAge(*m_birth, m_measurement);
        ageText = QString::number(age.years) + QStringLiteral(" yıl ") + QString::number(age.months)
                  + QStringLiteral(" ay ") + QString::number(age.days) + QStringLiteral(" gün");
    }

    const QString heightText = m_height->text().trimmed();
    const QString weightText = m_weight->text().trimmed();
    if (heightText.isEmpty() && weightText.isEmpty())
        return QStringLiteral("Boy ve/veya ağırlık girin (en az biri gerekir).");
    // An empty optional means that the field was left blank, which is allowed as long as the other
    // one is filled. Text that is present but unreadable is an error.
    std::optional<double> height;
    if (!heightText.isEmpty()) {
        height = parseCalcNumber(heightText);
        if (!height || *height <= 0)
            return QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 85.5).");
        // A height of 1.2 is a valid number above 0 but below 30, so it gets this second message,
        // which quotes the value and points to the unit. That is the usual sign of metres typed as
        // centimetres.
        if (*height < kGrowthMinHeight || *height > kGrowthMaxHeight)
            return QStringLiteral("Boy 30-250 cm arasında olmalıdır. Girilen ") + shortestDecimal(*height)
                   + QStringLiteral(" cm olası değil; birimi (cm) kontrol edin.");
    }
    std::optional<double> weight;
    if (!weightText.isEmpty()) {
        weight = parseCalcNumber(weightText);
        if (!weight || *weight <= 0)
            return QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 16.4).");
        // Grams typed as kilograms end up here: 3500 is above 300 and the message asks for the
        // unit to be checked.
        if (*weight < kGrowthMinWeight || *weight > kGrowthMaxWeight)
            return QStringLiteral("Ağırlık 0.5-300 kg arasında olmalıdır. Girilen ") + shortestDecimal(*weight)
                   + QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");
    }

    // Filled locally and stored only at the end, so an early return or an exception leaves
    // m_result empty.
    Result result;
    result.sex = m_sex;
    result.ageText = ageText;
    const MeasureMode mode = effectivePosition();
    try {
        if (weight && !height) {
            // No position is passed, as it affects only the height. The result is empty beyond 120
            // months, and with weight alone there is then nothing to show, so this is an error;
            // with both values the other cards remain and an info card takes its place.
            result.weight = computeWeightForAgeAssessment(m_sex, days, *weight);
            if (!result.weight)
                return QStringLiteral("Yaşa göre ağırlık, DSÖ referansında 10 yaşa (120 ay) kadar tanımlıdır. Bu "
                                      "yaşta ağırlık değerlendirmesi için boyu da girin (yaşa göre VKİ hesaplanır).");
            // An implausible score is still shown, only with a warning above it.
            if (result.weight->weightForAge.implausible)
                m_warnings << QStringLiteral("Bu sonuç biyolojik olarak olası görünmüyor (DSÖ sınırları dışında). Yaş "
                                             "ve ağırlık girişini kontrol edin.");
        } else if (height && !weight) {
            result.height = computeHeightForAge(mode, m_sex, days, *height);
            if (result.height->heightForAge.implausible)
                m_warnings << QStringLiteral("Bu sonuç biyolojik olarak olası görünmüyor (DSÖ: yaşa göre boy Z < -6 "
                                             "veya Z > +6). Yaş ve boy girişini kontrol edin.");
        } else {
            // At least one value is present and the branches above took the cases with just one,
            // so both can be dereferenced here.
            result.both = computeGrowthAssessment(mode, m_sex, days, *height, *weight);
            const GrowthAssessment& a = *result.both;
            // For example, a height of 100 cm with 70 kg gives 70 / (1.0 × 1.0) = 70, above 60, so
            // the result comes with this warning.
            if (a.bmi < kMinUsualBmi || a.bmi > kMaxUsualBmi)
                m_warnings << QStringLiteral("Hesaplanan VKİ (") + fixedDecimals(a.bmi, 1)
                                  + QStringLiteral(" kg/m²) olağan dışı; boy ve kilo girişini kontrol edin.");
            // The weight score is absent beyond 120 months, so it is tested before it is read. One
            // warning covers all three scores.
            if (a.heightForAge.implausible || a.bmiForAge.implausible
                || (a.weightForAge && a.weightForAge->implausible))
                m_warnings << QStringLiteral("Bir veya daha fazla sonuç biyolojik olarak olası görünmüyor (DSÖ "
                                             "sınırları dışında). Yaş, boy ve ağırlık girişini kontrol edin.");
        }
    } catch (const AppError& e) {
        return e.message();
    }
    m_result = std::move(result);
    return std::nullopt;
}

// Can be called at any time and as often as needed: it sets every changing part from the members
// and stores no choice itself.
void WhoGrowthScreen::render()
{
    if (!m_output)
        return;
    const bool months = m_mode == AgeMode::months;
    m_months->setVisible(months);
    m_dates->setVisible(!months);
    m_birthButton->setText(m_birth ? QStringLiteral("Doğum: ") + shortDate(*m_birth)
                                   : QStringLiteral("Doğum tarihi seç"));
    m_measurementButton->setText(QStringLiteral("Ölçüm: ") + shortDate(m_measurement));
    const std::optional<double> days = ageInDays();
    // The age line needs a birth date that is not after the measurement. Otherwise days is empty
    // and the line is hidden, not left with an old age.
    if (!months && m_birth && days) {
        m_ageLine->setText(QStringLiteral("Yaş: ") + calculateClinicalAge(*m_birth, m_measurement).text());
        m_ageLine->setVisible(true);
    } else {
        m_ageLine->clear();
        m_ageLine->setVisible(false);
    }

    const std::optional<MeasureMode> fallback = defaultPosition();
    // An empty default equals neither position, so with no known age both hints are hidden.
    m_lying->setSubtitleShown(fallback == MeasureMode::lying);
    m_standing->setSubtitleShown(fallback == MeasureMode::standing);
    // Marks the position the calculation will use, whether it was chosen or follows from the age.
    const MeasureMode effective = effectivePosition();
    (effective == MeasureMode::lying ? m_lying : m_standing)->radio()->setChecked(true);

    clearLayout(m_correction);
    const double shift = correction();
    // Announces the correction before the calculation. The sign selects the text: positive for a
    // young child measured standing, negative for an older one measured lying.
    if (shift != 0) {
        const ColorScheme& s = AppTheme::current().scheme;
        QColor tint = s.primary;
        tint.setAlphaF(0.12);
        auto* box = new CalcColorBox(
            shift > 0 ? QStringLiteral("Ölçüm şekli yaşa uygun değil (24 ay altı, ayakta): boya +0.7 cm eklenerek "
                                       "hesaplanacak.")
                      : QStringLiteral("Ölçüm şekli yaşa uygun değil (24 ay ve üzeri, yatarak): boydan 0.7 cm "
                                       "çıkarılarak hesaplanacak."),
            {.background = tint,
             .foreground = s.onSurface,
             .icon = QStringLiteral("straighten"),
             .iconColor = s.primary});
        box->setObjectName(QStringLiteral("who-correction"));
        m_correction->addWidget(box);
    }
    m_correction->parentWidget()->setVisible(shift != 0);
    renderResult();
}

void WhoGrowthScreen::renderResult()
{
    clearLayout(m_output);
    if (m_error) {
        auto* box = new CalcErrorBox(*m_error);
        box->setObjectName(QStringLiteral("who-error"));
        m_output->addWidget(box);
    }
    if (m_result) {
        // Warnings are drawn only along with a result, above its cards, so they are read before
        // the scores.
        for (const QString& warning : m_warnings)
            m_output->addWidget(new CalcWarningLine(warning));
        const Result& r = *m_result;
        // The cards have no parent yet; the panel's layout takes them over when the panel is built
        // below.
        QList<QWidget*> cards;
        // check fills exactly one of the three parts, so the order of these tests does not matter.
        if (r.weight) {
            cards << indicatorCard(weightSpec(r.weight->weight, r.weight->weightForAge, r.weight->category));
        } else if (r.height) {
            const HeightAssessment& h = *r.height;
            cards << indicatorCard(heightSpec(h.entered, h.used, h.correction, h.heightForAge, h.category));
        } else if (r.both) {
            const GrowthAssessment& a = *r.both;
            // weightCategory is read on the strength of weightForAge alone, so the two have to be
            // set together.
            if (a.weightForAge)
                cards << indicatorCard(weightSpec(a.weight, *a.weightForAge, *a.weightCategory));
            else
                cards << weightInfoCard();
            cards << indicatorCard(heightSpec(a.entered, a.used, a.correction, a.heightForAge, a.heightCategory));
            cards << indicatorCard(bmiSpec(a));
        }
        const QString sex = r.sex == WhoSex::girl ? QStringLiteral("Kız") : QStringLiteral("Erkek");
        m_output->addWidget(new WhoGrowthResultPanel(cards, sex + QStringLiteral(" · ") + r.ageText));
        m_output->addWidget(calcRelatedNotes(QStringLiteral("büyüme")));
    }
    m_output->parentWidget()->setVisible(m_output->count() > 0);
}

// Looks the panel up among the widgets on each call instead of keeping a pointer, as every render
// replaces it. Gives null before the form is built or when no result is shown.
WhoGrowthResultPanel* WhoGrowthScreen::resultPanel() const
{
    return m_output ? m_output->parentWidget()->findChild<WhoGrowthResultPanel*>() : nullptr;
}

void WhoGrowthScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Redraws the whole form, because the correction box takes its colours from the theme as well
    // as the cards. No test of m_output is needed here, since render makes it.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
