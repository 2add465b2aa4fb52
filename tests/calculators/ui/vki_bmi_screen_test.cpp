/*
 * Drives the BMI screen through its fields and compares what it shows with worked figures. A test
 * fills age, height and weight, starts the calculation with Enter or a direct call, then reads the
 * result parts by object name. Adults get a category, a healthy weight range and advice; below 18
 * the same BMI comes with a pointer to the growth tool instead. A table of bad entries fixes which
 * check reports first, and the last test renders the screen in several sizes and themes.
 */
#include "calculators/ui/vki_bmi_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "notes/ui/related_notes_button.h"
#include "ui/screen_test_support.h"

using namespace rudo;
using namespace rudo::test;

namespace {

// Adds nothing to the base fixture but relies on it: the appearance test ends in the dark theme,
// and the base TearDown puts light at scale 1.0 back for whatever runs next.
class BmiScreenTest : public ScreenTest {};

// Each field is cleared before typing, so an empty string leaves that field empty. Nothing is
// calculated here; the caller starts that.
void fill(VkiBmiScreen& s, const QString& age, const QString& height, const QString& weight)
{
    type(&s, QStringLiteral("yas"), age);
    type(&s, QStringLiteral("boy"), height);
    type(&s, QStringLiteral("kilo"), weight);
}

// Finds a part by object name, first as a plain label and then as a colour box. Visibility is not
// looked at, so "(none)" means that no such widget exists, and a hidden one would still return its
// text.
QString bmiShown(QWidget* s, const QString& name)
{
    if (auto* label = s->findChild<QLabel*>(name))
        return label->text();
    if (auto* box = s->findChild<CalcColorBox*>(name))
        return box->text();
    return QStringLiteral("(none)");
}

const QString kKeep = QStringLiteral("Kilonuz sağlıklı aralıkta; mevcut kilonuzu korumanız yeterlidir.");

} // namespace

TEST_F(BmiScreenTest, AdultsGetCategoryRangeAndAdvice)
{
    // The range is 18.5 to 24.9 times the height in metres squared: at 175 cm, 3.0625 gives 56.66
    // and 76.26, shown as 56.7 and 76.3. The kilograms to lose or gain are taken from the
    // unrounded limit and rounded up: at 165 cm, 68.1 - 67.79 = 0.31 becomes 0.4. The category
    // uses the unrounded BMI, so 99.7 kg at 200 cm (24.925) is still normal and gets the keep
    // advice, although it lies above the 99.6 kg shown.
    const struct {
        const char* height;
        const char* weight;
        const char* header;
        const char* bmi;
        AdultBmiCategory category;
        const char* range;
        QString advice;
    } cases[] = {
        {"175", "78,5", "175 cm · 78.5 kg", "25.6 kg/m²", AdultBmiCategory::overweight, "56.7 kg ile 76.3 kg",
         QStringLiteral("Normal aralığa inmek için en az 2.3 kg vermelisiniz.")},
        {"160", "45", "160 cm · 45 kg", "17.6 kg/m²", AdultBmiCategory::underweight, "47.4 kg ile 63.7 kg",
         QStringLiteral("Normal aralığa ulaşmak için en az 2.4 kg almalısınız.")},
        {"170", "65", "170 cm · 65 kg", "22.5 kg/m²", AdultBmiCategory::normal, "53.5 kg ile 72 kg", kKeep},
        {"150", "90", "150 cm · 90 kg", "40.0 kg/m²", AdultBmiCategory::obese3, "41.6 kg ile 56 kg",
         QStringLiteral("Normal aralığa inmek için en az 34 kg vermelisiniz.")},
        {"165", "68.1", "165 cm · 68.1 kg", "25.0 kg/m²", AdultBmiCategory::overweight, "50.4 kg ile 67.8 kg",
         QStringLiteral("Normal aralığa inmek için en az 0.4 kg vermelisiniz.")},
        {"200", "99.7", "200 cm · 99.7 kg", "24.9 kg/m²", AdultBmiCategory::normal, "74 kg ile 99.6 kg", kKeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " cm, " << c.weight << " kg");
        VkiBmiScreen s;
        fill(s, QStringLiteral("42"), QString::fromUtf8(c.height), QString::fromUtf8(c.weight));
        pressEnter(&s, QStringLiteral("kilo"));
        // Has to be fatal, because the accent check below dereferences the card.
        ASSERT_NE(shownResult(&s), nullptr);
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-header")), QString::fromUtf8(c.header));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-value")), QString::fromUtf8(c.bmi));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-category")), VkiBmiScreen::categoryLabel(c.category));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-range")), QStringLiteral("Boyunuza göre sağlıklı kilo aralığınız ")
                                                                 + QString::fromUtf8(c.range)
                                                                 + QStringLiteral(" arasındadır."));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-advice")), c.advice);
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-child-info")), QStringLiteral("(none)"));
        EXPECT_EQ(shownResult(&s)->accent(), VkiBmiScreen::bandColour(c.category));
        // The text colour depends on the band as well, so background and foreground are checked
        // against the same category.
        EXPECT_EQ(s.findChild<CalcColorBox*>(QStringLiteral("bmi-category"))->look().foreground,
                  VkiBmiScreen::bandTextColour(c.category));
        // The search term for the notes is the same in every row, also for underweight and normal
        // results.
        EXPECT_EQ(s.findChild<RelatedNotesButton*>()->query(), QStringLiteral("obezite"));
    }
    // The two sides of the switch in text colour: overweight still has translucent black, the
    // first obesity band has white.
    EXPECT_EQ(VkiBmiScreen::bandTextColour(AdultBmiCategory::overweight), QColor(0, 0, 0, 222));
    EXPECT_EQ(VkiBmiScreen::bandTextColour(AdultBmiCategory::obese1), QColor(Qt::white));
}

TEST_F(BmiScreenTest, UnderEighteenPointsToTheGrowthToolWithANeutralBorder)
{
    // 17.5 must not be rounded up to an adult, and 0 is a valid age. The measurements, 90 cm and
    // 15 kg, are accepted only with the limits for children and give 15 / 0.81 = 18.5.
    for (const char* age : {"10", "17.5", "0"}) {
        SCOPED_TRACE(age);
        VkiBmiScreen s;
        fill(s, QString::fromUtf8(age), QStringLiteral("90"), QStringLiteral("15"));
        // Enter is pressed in the age field here and in the weight field in the adult test, so
        // both are shown to start the calculation.
        pressEnter(&s, QStringLiteral("yas"));
        ASSERT_NE(shownResult(&s), nullptr);
        EXPECT_TRUE(s.underEighteen());
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-value")), QStringLiteral("18.5 kg/m²"));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-child-info")),
                  QStringLiteral("18 yaş altı için pediatrik büyüme eğrileri (Z-skoru) kullanılmalıdır. Yetişkin "
                                 "sınıflaması bu yaşta geçerli değildir; \"Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)\" "
                                 "aracını kullanın."));
        // These parts must not be created at all for a child, since bmiShown would also find a
        // hidden one.
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-category")), QStringLiteral("(none)"));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-range")), QStringLiteral("(none)"));
        EXPECT_EQ(bmiShown(&s, QStringLiteral("bmi-advice")), QStringLiteral("(none)"));
        // No category applies, so the border takes the outline colour of the theme in force rather
        // than a band colour.
        EXPECT_EQ(shownResult(&s)->accent(), AppTheme::current().scheme.outline);
    }
}

TEST_F(BmiScreenTest, ChecksRunInOrderWithTheLimitsOfTheAge)
{
    const QString age = QStringLiteral("Yaş, 0 veya daha büyük bir sayı olmalıdır (yıl).");
    const QString height = QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 175).");
    const QString weight = QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 78.5).");
    // The lower limit is passed in because it changes at 18, while 250 is fixed in the text. The
    // entered value is expected with one decimal, so a typed 99 is quoted as 99.0.
    const auto heightRange = [](const char* min, const char* entered) {
        return QStringLiteral("Boy %1-250 cm arasında olmalıdır. Girilen %2 cm olası değil; birimi (cm) kontrol edin.")
            .arg(QString::fromUtf8(min), QString::fromUtf8(entered));
    };
    const auto weightRange = [](const char* min, const char* entered) {
        return QStringLiteral("Ağırlık %1-400 kg arasında olmalıdır. Girilen %2 kg olası değil; birimi (kg) kontrol "
                              "edin.")
            .arg(QString::fromUtf8(min), QString::fromUtf8(entered));
    };
    // Rows with an empty error must produce a result. The row with age 18 has two faults, 90 cm
    // and 15 kg against adult minimums of 100 and 20, and expects the height message, which proves
    // that height is checked before weight. Zero and non-numeric entries get the general message
    // instead of the range one. The accepted rows sit on the limits: 120 years, 1 kg for a child,
    // and 100 cm with 20 kg for an adult.
    const struct {
        const char* age;
        const char* height;
        const char* weight;
        QString error;
    } cases[] = {
        {"", "175", "78.5", age},
        {"-1", "175", "78.5", age},
        {"NaN", "175", "78.5", age},
        {"130", "175", "78.5", QStringLiteral("Yaş 120'den büyük olamaz. Girilen 130.0 yaş olası değil.")},
        {"120", "175", "78.5", {}},
        {"18", "90", "15", heightRange("100", "90.0")},
        {"42", "99", "78.5", heightRange("100", "99.0")},
        {"42", "250.5", "78.5", heightRange("100", "250.5")},
        {"10", "25", "15", heightRange("30", "25.0")},
        {"42", "0", "78.5", height},
        {"42", "abc", "78.5", height},
        {"42", "175", "0", weight},
        {"42", "175", "-Infinity", weight},
        {"42", "175", "401", weightRange("20", "401.0")},
        {"42", "175", "19.9", weightRange("20", "19.9")},
        {"10", "90", "0.5", weightRange("1", "0.5")},
        {"10", "90", "1", {}},
        {"42", "100", "20", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " / " << c.height << " / " << c.weight);
        // A new screen for each row, so that no error or result of the row before can satisfy the
        // checks.
        VkiBmiScreen s;
        fill(s, QString::fromUtf8(c.age), QString::fromUtf8(c.height), QString::fromUtf8(c.weight));
        s.calculate();
        EXPECT_EQ(shownError(&s), c.error);
        // Error and result exclude each other: exactly one of them is shown after a calculation.
        EXPECT_EQ(shownResult(&s) != nullptr, c.error.isEmpty());
    }

    // A failed check removes the shown result and keeps the entries.
    VkiBmiScreen s;
    fill(s, QStringLiteral("42"), QStringLiteral("175"), QStringLiteral("78.5"));
    s.calculate();
    ASSERT_NE(shownResult(&s), nullptr);
    type(&s, QStringLiteral("boy"), QStringLiteral("99"));
    s.calculate();
    EXPECT_EQ(shownResult(&s), nullptr);
    // The stored result must be emptied too, not just the card taken off the screen.
    EXPECT_FALSE(s.result().has_value());
    EXPECT_EQ(field(&s, QStringLiteral("kilo"))->text(), QStringLiteral("78.5"));
    // The footnote names the source whatever is shown.
    EXPECT_TRUE(bmiShown(&s, QStringLiteral("bmi-footnote")).startsWith(QStringLiteral("Kaynak: DSÖ yetişkin VKİ")));
}

TEST_F(BmiScreenTest, LooksRightWideNarrowAndDark)
{
    // The name also labels the saved picture, so each row needs its own. The child row puts the
    // long growth tool text into the narrow window at large text, where wrapping is hardest.
    const struct {
        Brightness brightness;
        double scale;
        QSize size;
        const char* name;
        const char* age;
    } looks[] = {
        {Brightness::light, 1.0, {1000, 720}, "bmi_light", "42"},
        {Brightness::light, 1.3, {360, 720}, "bmi_narrow_large", "42"},
        {Brightness::light, 1.3, {360, 720}, "bmi_narrow_large_child", "10"},
        {Brightness::dark, 1.0, {1000, 720}, "bmi_dark", "42"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // The appearance is set before the screen is built, so the screen is created with the
        // theme and text scale it is pictured in.
        applyAppearance(look.brightness, look.scale);
        VkiBmiScreen s;
        fill(s, QString::fromUtf8(look.age), QStringLiteral("175"), QStringLiteral("78.5"));
        s.calculate();
        lookAt(&s, look.size, QString::fromLatin1(look.name));
    }
}
