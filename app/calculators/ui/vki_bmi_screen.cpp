/*
 * Turns a typed age, height and weight into a body mass index card. The submit button and the
 * fields' submit hook all run calculate(), which has check() validate the input and store either
 * an error or a result, and then has render() rebuild the output area. render() works from the
 * stored values and not from the fields, so it can run again after an appearance change without
 * altering what was calculated. Under 18 the score is shown without the adult category, weight
 * range or advice.
 */
#include "calculators/ui/vki_bmi_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/calc_number.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Decides both which lower limits check() applies and which kind of card render() builds.
constexpr double kAdultAge = 18;
// The messages in check() spell out 120, 250 and 400 as text, so a changed limit has to be changed
// there too.
constexpr double kMaxAge = 120;
constexpr double kBmiMaxHeight = 250;
constexpr double kBmiMaxWeight = 400;

// One decimal, a trailing ".0" dropped: 175, 78.5, 76.3.
QString kgCmText(double value)
{
    QString text = fixedDecimals(value, 1);
    // Runs after the rounding, so 174.96 becomes "175.0" and then "175", while 78.5 keeps its
    // decimal.
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

} // namespace

QString VkiBmiScreen::title() { return QStringLiteral("VKİ / BMI Hesabı"); }

// The limits here are only label text; the category itself comes from computeAdultBmi(), so the
// two must be kept in step.
QString VkiBmiScreen::categoryLabel(AdultBmiCategory category)
{
    switch (category) {
    case AdultBmiCategory::underweight:
        return QStringLiteral("Zayıf (< 18.5)");
    case AdultBmiCategory::normal:
        return QStringLiteral("Normal Kilolu (18.5 – 24.9)");
    case AdultBmiCategory::overweight:
        return QStringLiteral("Fazla Kilolu (25.0 – 29.9)");
    case AdultBmiCategory::obese1:
        return QStringLiteral("1. Derece Obezite (30.0 – 34.9)");
    case AdultBmiCategory::obese2:
        return QStringLiteral("2. Derece Obezite (35.0 – 39.9)");
    // Leaves the switch for the final return, which gives every path a value. With no default
    // label, compilers can warn when a new category is not handled.
    case AdultBmiCategory::obese3:
        break;
    }
    return QStringLiteral("3. Derece (Morbid) Obezite (≥ 40)");
}

QColor VkiBmiScreen::bandColour(AdultBmiCategory category)
{
    switch (category) {
    case AdultBmiCategory::underweight:
        return QColor(0x19, 0x76, 0xD2);
    case AdultBmiCategory::normal:
        return QColor(0x38, 0x8E, 0x3C);
    case AdultBmiCategory::overweight:
        return QColor(0xFB, 0xC0, 0x2D);
    case AdultBmiCategory::obese1:
        return QColor(0xF5, 0x7C, 0x00);
    case AdultBmiCategory::obese2:
        return QColor(0xE5, 0x39, 0x35);
    case AdultBmiCategory::obese3:
        break;
    }
    return QColor(0xB7, 0x1C, 0x1C);
}

QColor VkiBmiScreen::bandTextColour(AdultBmiCategory category)
{
    // Near-black (87 % black) on the yellow band, white on the others.
    return category == AdultBmiCategory::overweight ? QColor(0, 0, 0, 222) : QColor(Qt::white);
}

VkiBmiScreen::VkiBmiScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vkiBmiScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    // One handler for the three fields and the button, so each way of submitting takes the same
    // path.
    const auto submit = [this] { calculate(); };
    m_age = new CalcNumberField(QStringLiteral("Yaş (yıl)"), true,
                                {.hint = QStringLiteral("örn. 42"), .onSubmit = submit, .key = QStringLiteral("yas")});
    column->addWidget(m_age);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_height = new CalcNumberField(
        QStringLiteral("Boy (cm)"), true,
        {.hint = QStringLiteral("örn. 175"), .onSubmit = submit, .key = QStringLiteral("boy")});
    m_weight = new CalcNumberField(
        QStringLiteral("Ağırlık (kg)"), true,
        {.hint = QStringLiteral("örn. 78.5"), .onSubmit = submit, .key = QStringLiteral("kilo")});
    row->addWidget(m_height, 1);
    row->addWidget(m_weight, 1);
    column->addLayout(row);
    column->addWidget(new CalcSubmitButton(submit));

    // Created between the button and the footnote, which fixes where errors and results appear.
    m_output = calcOutputArea(column);

    column->addWidget(calcNote(
        QStringLiteral("Kaynak: DSÖ yetişkin VKİ sınıflaması (18 yaş ve üzeri). VKİ bireysel değerlendirmenin yalnızca "
                       "bir parçasıdır; kas kütlesi, yaş, gebelik ve etnik köken gibi etkenleri göstermez."),
        QStringLiteral("bmi-footnote")));
    column->addStretch(1);
    // Remembers the look the output is built for; changeEvent() hands it to the comparison that
    // decides on a rebuild.
    m_appearance = calcAppearanceKey();
    // With neither an error nor a result yet, this just hides the output area.
    render();
}

// Returns the message of the first field that fails, or nothing on success. Age comes first
// because it selects the limits for height and weight. The result members are written only after
// all three fields pass, so a failure leaves them as they were.
std::optional<QString> VkiBmiScreen::check()
{
    const std::optional<double> age = parseCalcNumber(m_age->text());
    // Unlike height and weight, 0 is allowed here, for a child before the first birthday.
    if (!age || *age < 0)
        return QStringLiteral("Yaş, 0 veya daha büyük bir sayı olmalıdır (yıl).");
    if (*age > kMaxAge)
        return QStringLiteral("Yaş 120'den büyük olamaz. Girilen ") + shortestDecimal(*age)
               + QStringLiteral(" yaş olası değil.");
    // Parts of a year count: 17.9 is a child, 18 an adult.
    const bool child = *age < kAdultAge;

    const std::optional<double> height = parseCalcNumber(m_height->text());
    if (!height || *height <= 0)
        return QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 175).");
    // A height of 90 cm passes at age 5 but is refused at 18. A height typed in metres, such as
    // 1.75, falls below both limits and gets the message that points to the unit.
    const double minHeight = child ? 30 : 100;
    if (*height < minHeight || *height > kBmiMaxHeight)
        return QStringLiteral("Boy ") + fixedDecimals(minHeight, 0)
               + QStringLiteral("-250 cm arasında olmalıdır. Girilen ") + shortestDecimal(*height)
               + QStringLiteral(" cm olası değil; birimi (cm) kontrol edin.");

    const std::optional<double> weight = parseCalcNumber(m_weight->text());
    if (!weight || *weight <= 0)
        return QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 78.5).");
    // Zero and negative weights were refused above with their own message; this range catches
    // positive but implausible ones, such as 15 kg for an adult.
    const double minWeight = child ? 1 : 20;
    if (*weight < minWeight || *weight > kBmiMaxWeight)
        return QStringLiteral("Ağırlık ") + fixedDecimals(minWeight, 0)
               + QStringLiteral("-400 kg arasında olmalıdır. Girilen ") + shortestDecimal(*weight)
               + QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");

    // The inputs are kept with the result so that the card's header shows the numbers it was
    // calculated from, even if the fields are edited later.
    m_underEighteen = child;
    m_resultHeight = *height;
    m_resultWeight = *weight;
    // Computed for children too, since the score is shown at any age; render() leaves the category
    // unused for them.
    m_result = computeAdultBmi(*height, *weight);
    return std::nullopt;
}

void VkiBmiScreen::calculate()
{
    dropFocusWithin(this);
    m_error = check();
    // check() does not clear an earlier result when it fails, so without this the old card would
    // appear below the new error.
    if (m_error)
        m_result.reset();
    render();
}

void VkiBmiScreen::render()
{
    clearLayout(m_output);
    // The whole container is hidden when there is nothing to show, not just left empty.
    m_output->parentWidget()->setVisible(m_error || m_result);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error));
    if (!m_result)
        return;
    const AdultBmiResult& r = *m_result;
    const ColorScheme& s = AppTheme::current().scheme;
    // A child's card gets the neutral outline colour, because a band colour would suggest an adult
    // category.
    auto* card = new CalcResultCard({}, m_underEighteen ? s.outline : bandColour(r.category), 1.5, 16);
    card->setObjectName(QStringLiteral("bmi-result"));
    auto* header = calcText(kgCmText(m_resultHeight) + QStringLiteral(" cm · ") + kgCmText(m_resultWeight)
                                + QStringLiteral(" kg"),
                            13, QFont::Normal, QStringLiteral("muted"));
    header->setObjectName(QStringLiteral("bmi-header"));
    card->addChild(header);
    addCalcHeadline(card, QStringLiteral("VKİ skoru"), fixedDecimals(r.bmi, 1) + QStringLiteral(" kg/m²"),
                    QStringLiteral("bmi-value"));
    if (m_underEighteen) {
        // Works on a copy, so the theme's primary colour stays opaque for the icon below.
        QColor tint = s.primary;
        tint.setAlphaF(0.12);
        auto* info = new CalcColorBox(
            QStringLiteral("18 yaş altı için pediatrik büyüme eğrileri (Z-skoru) kullanılmalıdır. Yetişkin "
                           "sınıflaması bu yaşta geçerli değildir; \"Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)\" aracını "
                           "kullanın."),
            {.background = tint,
             .foreground = s.onSurface,
             .icon = QStringLiteral("info_outline"),
             .iconColor = s.primary});
        info->setObjectName(QStringLiteral("bmi-child-info"));
        card->addChild(info);
    } else {
        auto* band = new CalcColorBox(
            categoryLabel(r.category),
            {.background = bandColour(r.category), .foreground = bandTextColour(r.category), .weight = QFont::Bold});
        band->setObjectName(QStringLiteral("bmi-category"));
        card->addChild(band);
        auto* range = calcText(QStringLiteral("Boyunuza göre sağlıklı kilo aralığınız ") + kgCmText(r.healthyMinKg)
                                   + QStringLiteral(" kg ile ") + kgCmText(r.healthyMaxKg)
                                   + QStringLiteral(" kg arasındadır."),
                               14, QFont::DemiBold);
        range->setObjectName(QStringLiteral("bmi-range"));
        card->addChild(range);
        QString advice;
        // At most one line of advice is shown: a positive amount to lose is tested first, then one
        // to gain, and if neither is positive the weight counts as within range.
        if (r.kgToLose > 0)
            advice = QStringLiteral("Normal aralığa inmek için en az ") + kgCmText(r.kgToLose)
                     + QStringLiteral(" kg vermelisiniz.");
        else if (r.kgToGain > 0)
            advice = QStringLiteral("Normal aralığa ulaşmak için en az ") + kgCmText(r.kgToGain)
                     + QStringLiteral(" kg almalısınız.");
        else
            advice = QStringLiteral("Kilonuz sağlıklı aralıkta; mevcut kilonuzu korumanız yeterlidir.");
        auto* adviceLabel = calcText(advice, 14);
        adviceLabel->setObjectName(QStringLiteral("bmi-advice"));
        card->addChild(adviceLabel);
    }
    m_output->addWidget(card);
    // Reached only with a result, for children as well as adults; an error alone returns earlier.
    m_output->addWidget(calcRelatedNotes(QStringLiteral("obezite")));
}

void VkiBmiScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The card's colours are fixed when it is built, so a new appearance needs a new card. Only
    // the output area is rebuilt, and the typed text stays in the fields.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
