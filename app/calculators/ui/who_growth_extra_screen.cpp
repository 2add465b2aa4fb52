/*
 * Turns a child's typed measurements into a WHO z-score for one chosen indicator, with a
 * percentile and a screening label. The gate is given buildForm as a callback; until that has run
 * m_output is null, so calculate does nothing and the choose methods only update members. Typed
 * texts live in members too, which lets buildFields throw the fields away and make new ones when
 * the indicator or position changes. calculate runs check, which returns an error text or fills
 * m_result, and renderResult draws whichever of the two is set.
 */
#include "calculators/ui/who_growth_extra_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/who_tables_gate.h"
#include "core/app_errors.h"
#include "core/calc_number.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/segment_selector.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Five years in months, the upper age for both circumference indicators; exactly 60 is still
// accepted.
constexpr double kMaxMonths = 60;
constexpr double kExtraMaxWeight = 60;
// Plausibility limits in cm for head and arm, both ends included: a head of 20 or 70 passes. A
// head typed in millimetres, such as 450, falls outside and gets the message about the unit.
constexpr double kMinHead = 20;
constexpr double kMaxHead = 70;
constexpr double kMinArm = 5;
constexpr double kMaxArm = 30;
// Compared with the age after its conversion to days, so the typed months are never tested against
// 3 directly.
constexpr double kFirstArmDay = 91;
// Arm limits in cm. The same numbers are written out in the labels, the on-screen note and
// sources(), so a change here has to be made there as well.
constexpr double kSevereMuac = 11.5;
constexpr double kModerateMuac = 12.5;

// The typed number: trimmed, every "," read as a point; none when empty or unreadable.
std::optional<double> number(const QString& text) { return parseCalcNumber(text); }

QString implausible(double value, const QString& unit)
{
    return QStringLiteral("Girilen ") + shortestDecimal(value) + QLatin1Char(' ') + unit
           + QStringLiteral(" olası değil; birimi (") + unit + QStringLiteral(") kontrol edin.");
}

} // namespace

QString WhoGrowthExtraScreen::title() { return QStringLiteral("Baş/Kol Çevresi ve Boya Göre Ağırlık"); }

QStringList WhoGrowthExtraScreen::sources()
{
    return {QStringLiteral("DSÖ Çocuk Büyüme Standartları (2006) — yaşa göre baş çevresi (hcfa), yaşa göre kol çevresi "
                           "(acfa), boya göre ağırlık (wfl/wfh) genişletilmiş z-skor tabloları. "
                           "https://www.who.int/tools/child-growth-standards"),
            QStringLiteral("DSÖ/UNICEF akut malnütrisyon saha eşikleri (MUAC < 11,5 cm ağır, 11,5-12,5 cm orta; "
                           "6-59 ay).")};
}

// A z-score exactly on a limit goes to the milder band on both sides: -3 is moderate, -2 and +1
// are normal, +2 is only a risk and +3 is overweight. The tests run from low to high, so each one
// relies on the earlier ones having failed.
QString WhoGrowthExtraScreen::weightForLengthLabel(double z)
{
    if (z < -3)
        return QStringLiteral("Ağır zayıflık (< \u22123 SD)");
    if (z < -2)
        return QStringLiteral("Orta derece zayıflık (\u22123 ile \u22122 SD)");
    if (z <= 1)
        return QStringLiteral("Normal (\u22122 ile +1 SD)");
    if (z <= 2)
        return QStringLiteral("Kilo fazlası riski (+1 ile +2 SD)");
    if (z <= 3)
        return QStringLiteral("Kilo fazlası (+2 ile +3 SD)");
    return QStringLiteral("Obezite (> +3 SD)");
}

// Both limits belong to the reference range, so -2 and +2 get the normal text.
QString WhoGrowthExtraScreen::headCircumferenceLabel(double z)
{
    if (z < -2)
        return QStringLiteral("Referansın altında (< \u22122 SD) — hekim değerlendirmesi gerekir.");
    if (z > 2)
        return QStringLiteral("Referansın üstünde (> +2 SD) — hekim değerlendirmesi gerekir.");
    return QStringLiteral("Referans aralığında (\u22122 ile +2 SD).");
}

// Classifies the measured centimetres, not the z-score. A value on a limit goes to the milder
// band: 11.5 is moderate and 12.5 is normal.
QString WhoGrowthExtraScreen::armCircumferenceLabel(double cm)
{
    if (cm < kSevereMuac)
        return QStringLiteral("Ağır akut malnütrisyon (< 11,5 cm) — acil sevk");
    if (cm < kModerateMuac)
        return QStringLiteral("Orta akut malnütrisyon (11,5-12,5 cm)");
    return QStringLiteral("Normal (≥ 12,5 cm)");
}

WhoGrowthExtraScreen::WhoGrowthExtraScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("whoGrowthExtraScreen"));
    setWindowTitle(title());
    QVBoxLayout* root = calcScreenFrame(this, title());
    // The form is built through this callback, so m_fields, m_positionSelector and m_output stay
    // null until the gate calls it. Methods that can run earlier test those pointers first.
    m_gate = new WhoTablesGate([this](QWidget* page) { buildForm(page); }, this);
    root->addWidget(m_gate, 1);
    m_appearance = calcAppearanceKey();
    m_gate->start();
}

bool WhoGrowthExtraScreen::tablesLoaded() const { return m_gate->loaded(); }

// Selectors start from the members rather than from fixed defaults, so a choice made before the
// form existed is shown correctly. buildFields needs m_fields and m_positionSelector, and
// renderResult needs m_output, so both calls come last.
void WhoGrowthExtraScreen::buildForm(QWidget* page)
{
    QVBoxLayout* column = calcPageColumn(page);
    auto* indicators = new SegmentSelector(
        {{QStringLiteral("Baş çevresi")}, {QStringLiteral("Kol (MUAC)")}, {QStringLiteral("Boya göre ağırlık")}},
        int(m_indicator), [this](int index) { chooseIndicator(ExtraGrowthIndicator(index)); });
    indicators->setObjectName(QStringLiteral("gosterge-sec"));
    column->addWidget(indicators);
    auto* sexes = new SegmentSelector({{QStringLiteral("Kız")}, {QStringLiteral("Erkek")}}, int(m_sex),
                                      [this](int index) { chooseSex(WhoSex(index)); });
    sexes->setObjectName(QStringLiteral("cinsiyet"));
    column->addWidget(sexes);
    m_positionSelector = new SegmentSelector(
        {{QStringLiteral("Yatarak (0-2 yaş)")}, {QStringLiteral("Ayakta (2-5 yaş)")}}, m_lying ? 0 : 1,
        [this](int index) { choosePosition(index == 0); });
    m_positionSelector->setObjectName(QStringLiteral("olcum-sekli"));
    column->addWidget(m_positionSelector);
    auto* fields = new QWidget;
    m_fields = new QVBoxLayout(fields);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(12);
    column->addWidget(fields);
    auto* submit = new CalcSubmitButton([this] { calculate(); });
    submit->setObjectName(QStringLiteral("hesapla"));
    column->addWidget(submit);
    m_output = calcOutputArea(column);
    column->addWidget(calcNote(
        QStringLiteral("Bu ekran bir tarama aracıdır; tanı koymaz. MUAC sınıflaması saha eşiklerine (11,5 / 12,5 cm) "
                       "göredir ve 6-59 ay için geçerlidir. Sonuçlar hekim değerlendirmesinin yerine geçmez."),
        QStringLiteral("extra-disclaimer")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    buildFields();
    renderResult();
}

// The fields of the indicator, carrying the typed texts over; no field
// calculates on Enter.
void WhoGrowthExtraScreen::buildFields()
{
    clearLayout(m_fields);
    // Makes one field tied to a member string: the stored text is put in first, then every edit is
    // written back. The inner lambda keeps the pointer, which must therefore point to a member of
    // the screen and not to a local.
    const auto field = [this](const QString& label, const QString& help, const QString& key, QString* text) {
        auto* f = new CalcNumberField(label, true, {.help = help, .key = key});
        f->setText(*text);
        QObject::connect(f->lineEdit(), &QLineEdit::textChanged, this, [text](const QString& t) { *text = t; });
        m_fields->addWidget(f);
    };
    // Only weight-for-length depends on how the child was measured, so the position selector is
    // hidden for the other indicators. The length label and its range hint follow m_lying, which
    // is why choosePosition rebuilds the fields.
    const bool weightForLength = m_indicator == ExtraGrowthIndicator::weightForLength;
    m_positionSelector->setVisible(weightForLength);
    if (weightForLength) {
        field(m_lying ? QStringLiteral("Yatarak uzunluk (cm)") : QStringLiteral("Ayakta boy (cm)"),
              m_lying ? QStringLiteral("45-110 cm") : QStringLiteral("65-120 cm"), QStringLiteral("boy"),
              &m_lengthText);
        field(QStringLiteral("Ağırlık (kg)"), {}, QStringLiteral("kilo"), &m_weightText);
        return;
    }
    const bool arm = m_indicator == ExtraGrowthIndicator::armCircumference;
    field(QStringLiteral("Yaş (ay)"), arm ? QStringLiteral("3-60 ay") : QStringLiteral("0-60 ay"), QStringLiteral("ay"),
          &m_monthsText);
    field(extraGrowthLabel(m_indicator) + QStringLiteral(" (cm)"), {}, QStringLiteral("olcum"), &m_circumferenceText);
}

// The old result belongs to another indicator and its card title is taken from m_indicator, so
// both result and error are dropped before anything is redrawn.
void WhoGrowthExtraScreen::chooseIndicator(ExtraGrowthIndicator indicator)
{
    m_indicator = indicator;
    m_result.reset();
    m_error.reset();
    if (!m_output)
        return;
    buildFields();
    renderResult();
}

void WhoGrowthExtraScreen::chooseSex(WhoSex sex) { m_sex = sex; }

void WhoGrowthExtraScreen::choosePosition(bool lying)
{
    m_lying = lying;
    if (m_fields)
        buildFields();
}

void WhoGrowthExtraScreen::calculate()
{
    if (!m_output)
        return;
    dropFocusWithin(this);
    m_error.reset();
    m_result.reset();
    m_error = check();
    if (m_error)
        m_result.reset();
    renderResult();
}

// Returns the text to show, or nothing after filling m_result. Each branch tests for missing
// numbers first, because the later lines dereference the optionals.
std::optional<QString> WhoGrowthExtraScreen::check()
{
    try {
        if (m_indicator == ExtraGrowthIndicator::weightForLength) {
            const std::optional<double> length = number(m_lengthText);
            const std::optional<double> weight = number(m_weightText);
            if (!length || !weight)
                return QStringLiteral("Boy ve ağırlık girin.");
            if (*weight <= 0 || *weight > kExtraMaxWeight)
                return implausible(*weight, QStringLiteral("kg"));
            // The permitted lengths depend on the position, so the same child can be inside the
            // range lying and outside it standing. Both ends are accepted, and the message quotes
            // the limits that were really used.
            const LengthRange range = weightForLengthRange(m_lying);
            if (*length < range.low || *length > range.high)
                return QStringLiteral("DSÖ boya göre ağırlık tablosu ")
                       + (m_lying ? QStringLiteral("yatarak uzunluk") : QStringLiteral("ayakta boy"))
                       + QStringLiteral(" için ") + fixedDecimals(range.low, 0) + QLatin1Char('-')
                       + fixedDecimals(range.high, 0) + QStringLiteral(" cm arasını kapsar.");
            const double z = whoWeightForLengthZ(m_lying, m_sex, *length, *weight);
            m_result = Result{weightForLengthLabel(z), std::nullopt, z};
            return std::nullopt;
        }
        const std::optional<double> months = number(m_monthsText);
        const std::optional<double> cm = number(m_circumferenceText);
        if (!months || !cm)
            return QStringLiteral("Yaş (ay) ve ölçümü girin.");
        if (*months < 0 || *months > kMaxMonths)
            return QStringLiteral("Bu gösterge DSÖ tarafından 0-60 ay (5 yaş) için yayımlanır.");
        const double days = *months * kDaysPerMonth;
        if (m_indicator == ExtraGrowthIndicator::headCircumference) {
            if (*cm < kMinHead || *cm > kMaxHead)
                return implausible(*cm, QStringLiteral("cm"));
            const double z = headCircumferenceZ(m_sex, days, *cm);
            m_result = Result{headCircumferenceLabel(z), std::nullopt, z};
            return std::nullopt;
        }
        // The size is tested before the minimum age, so an arm of 40 cm at 1 month reports the
        // implausible size and not the age.
        if (*cm < kMinArm || *cm > kMaxArm)
            return implausible(*cm, QStringLiteral("cm"));
        if (days < kFirstArmDay)
            return QStringLiteral("DSÖ kol çevresi referansı 3 aydan (91 gün) küçük bebekler için yayımlanmaz.");
        const double z = armCircumferenceZ(m_sex, days, *cm);
        // The label comes from the centimetres and the z-score goes into the detail line. An arm
        // of 12.0 cm is not below 11.5 but is below 12.5, so it reads as moderate whatever its
        // z-score.
        m_result = Result{armCircumferenceLabel(*cm),
                          QStringLiteral("Z-skoru: ") + fixedDecimals(z, 2) + QStringLiteral(" SD"), z};
        return std::nullopt;
    } catch (const AppError& e) {
        return e.message();
    }
}

void WhoGrowthExtraScreen::renderResult()
{
    clearLayout(m_output);
    if (m_error) {
        auto* box = new CalcErrorBox(*m_error);
        box->setObjectName(QStringLiteral("hata"));
        m_output->addWidget(box);
    }
    if (m_result) {
        auto* card = new CalcResultCard({}, {}, 1.5, 16);
        card->setObjectName(QStringLiteral("sonuc"));
        card->addChild(calcText(extraGrowthResultTitle(m_indicator), 13, QFont::Normal, QStringLiteral("muted")));
        auto* z = calcText(fixedDecimals(m_result->z, 2) + QStringLiteral(" SD"), 28, QFont::Bold);
        z->setObjectName(QStringLiteral("sonuc-z"));
        card->addChild(z);
        // The percentile is the share of the normal distribution below the z-score: 0 gives 50
        // percent and +1 about 84.1.
        auto* percentile = calcText(
            QStringLiteral("Yüzdelik dilim: %") + fixedDecimals(normalCdf(m_result->z) * 100, 1), 14);
        percentile->setObjectName(QStringLiteral("sonuc-yuzdelik"));
        card->addChild(percentile);
        auto* label = calcText(m_result->label, 15, QFont::Bold);
        label->setObjectName(QStringLiteral("sonuc-etiket"));
        card->addChild(label);
        if (m_result->detail) {
            auto* detail = calcNote(*m_result->detail, QStringLiteral("sonuc-ayrinti"));
            card->addChild(detail);
        }
        m_output->addWidget(card);
    }
    // The widget around the layout is hidden while empty, so it takes no room in the column before
    // the first calculation.
    m_output->parentWidget()->setVisible(m_output->count() > 0);
}

void WhoGrowthExtraScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive before the form exists, as setWindowTitle in the constructor
    // already causes one, hence the test of m_output.
    if (m_output && calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { renderResult(); });
}

} // namespace rudo
