/*
 * Checks how a menu title is turned into an icon and a colour. The lowered title is first tried
 * against an ordered list of keyword rows; a title that matches none is trimmed and hashed, and
 * the hash picks a hue and one of ten icons. A blank title gets a plain folder without a colour.
 * The icon names are also looked up in the icon font, and the two colour helpers, for hex text and
 * for stripes, are tested on their own.
 */
#include "widgets/material_icons.h"
#include "widgets/menu_visual.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
// Gives "-" for a missing colour, so a failed comparison shows it as readable text. QColor writes
// its hex digits in lower case, hence the toUpper.
QString rgb(const std::optional<QColor>& c) { return c ? c->name(QColor::HexArgb).toUpper() : QStringLiteral("-"); }
} // namespace

TEST(MenuVisualTest, KeywordRowsMatchInOrderOnTheTurkishLowerCaseTitle)
{
    struct Case {
        const char* title;
        const char* icon;
        const char* color;
    };
    // Row order decides when a title holds several keywords: "Eczane SGK İşlemleri" contains both
    // "eczane" and "sgk" and gets the pharmacy icon. Moving a row can therefore change the look of
    // existing titles.
    const Case cases[] = {
        {"Mevzuat ve Yönetmelikler", "balance", "#FF8D6E63"},
        {"KISITLI DAĞITIM LİSTESİ", "local_pharmacy", "#FF2E7D32"}, // İ/I lowered the Turkish way
        {"Eczane SGK İşlemleri", "local_pharmacy", "#FF2E7D32"},    // the first row wins
        {"SUT Eki", "health_and_safety", "#FF00897B"},
        {"Sık Sorulan Sorular", "help_outline", "#FFFB8C00"},
        {"Sporcu Beslenmesi", "fitness_center", "#FFEF6C00"},
        {"Biyotikler", "bubble_chart", "#FF2E7D32"},                  // row 38: whole title
        {"Biyotikler ve Probiyotikler", "bubble_chart", "#FF2E7D32"}, // row 39
        {"İlaç Etkileşimleri", "swap_horiz", "#FFEF6C00"},
        {"Gıda Takviyeleri", "medication", "#FFFFA000"},
    };
    for (const Case& c : cases) {
        const MenuVisual v = visualForMenuTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(v.icon, QString::fromUtf8(c.icon)) << c.title;
        EXPECT_EQ(rgb(v.color), QString::fromUtf8(c.color)) << c.title;
    }
}

TEST(MenuVisualTest, TheFallbackHashesTheLoweredTrimmedTitle)
{
    // " Biyotikler" is not the whole-title keyword and contains no other one.
    const MenuVisual spaced = visualForMenuTitle(QStringLiteral(" Biyotikler"));
    EXPECT_NE(spaced.icon, QStringLiteral("bubble_chart"));
    // The two spellings differ in case and in the side of the space, yet both hash as
    // "biyotikler".
    EXPECT_EQ(rgb(spaced.color), rgb(visualForMenuTitle(QStringLiteral("biyotikler ")).color));

    // h("kardiyak") = 1049978722 (31-bit wrap): hue 202, icon 2.
    for (const char* title : {"Kardiyak", "KARDİYAK", "  kardiyak "}) {
        // The dotted İ has to be lowered the Turkish way to a plain i. The default Unicode rule
        // adds a combining dot, which would change the hash and with it the colour.
        const MenuVisual v = visualForMenuTitle(QString::fromUtf8(title));
        EXPECT_EQ(v.icon, QStringLiteral("bookmark_border")) << title;
        EXPECT_EQ(rgb(v.color), QStringLiteral("#FF3679A1")) << title;
    }
    // 97 * 31 + 98 = 3105 stays below the wrap, and 3105 mod 360 gives hue 225.
    const MenuVisual ab = visualForMenuTitle(QStringLiteral("ab")); // h = 3105
    EXPECT_EQ(ab.icon, QStringLiteral("grid_view_outlined"));
    EXPECT_EQ(rgb(ab.color), QStringLiteral("#FF3650A1"));

    // Both are empty after trimming and are answered before any hashing.
    for (const char* blank : {"", "   "}) {
        const MenuVisual v = visualForMenuTitle(QString::fromUtf8(blank));
        EXPECT_EQ(v.icon, QStringLiteral("folder_outlined"));
        EXPECT_FALSE(v.color.has_value());
    }
}

TEST(MenuVisualTest, EveryIconExistsInTheIconFont)
{
    ASSERT_TRUE(MaterialIcons::isAvailable());
    // One title per keyword row, then titles that reach every fallback icon.
    QStringList titles{"hukuk",         "eczane",        "sgk",         "sss",         "laboratuvar",
                       "biyokimya",     "hormon",        "hemogram",    "idrar",       "otoimmün",
                       "mikrobiyoloji", "kardiyoloji",   "toksikoloji", "tümör",       "vitamin",
                       "radyoloji",     "farmakoloji",   "seroloji",    "icd",         "aşılar",
                       "soğuk zincir",  "majistral",     "güneş",       "kozmetik",    "farmasötik bakım",
                       "alerji",        "hipertansiyon", "diyabet",     "astım",       "obezite",
                       "kanser",        "spor",          "takviye",     "aromaterapi", "fitoterapi",
                       "bitkisel",      "tıbbi veriler", "biyotikler",  "probiyotik",  "akut zehirlenmeler",
                       "uyarıcı",       "etkileşimi"};
    // Sets, because several rows share an icon, as "biyotikler" and "probiyotik" do; a shared name
    // is checked once.
    QSet<QString> icons;
    for (const QString& t : titles)
        icons << visualForMenuTitle(t).icon;
    QSet<QString> fallbacks;
    // "x0" to "x9" hash to 3768 to 3777, ten values in a row. The limit of 1000 turns a hash that
    // misses an icon into a failed count instead of an endless loop.
    for (int i = 0; fallbacks.size() < 10 && i < 1000; ++i)
        fallbacks << visualForMenuTitle(QStringLiteral("x%1").arg(i)).icon;
    EXPECT_EQ(fallbacks.size(), 10);
    icons += fallbacks;
    for (const QString& icon : icons)
        EXPECT_TRUE(MaterialIcons::hasGlyph(MaterialIcons::resolve(icon))) << icon.toStdString();
}

TEST(MenuVisualTest, HexToColorTakesExactlySixHexDigits)
{
    EXPECT_EQ(rgb(hexToColor(QStringLiteral("1565C0"))), QStringLiteral("#FF1565C0"));
    EXPECT_EQ(rgb(hexToColor(QStringLiteral("ffffff"))), QStringLiteral("#FFFFFFFF"));
    // The last two non-empty strings do have six characters, but begin with a sign or a space,
    // which a plain number parser would accept.
    for (const char* bad : {"#1565C0", "FF1565C0", "GGGGGG", "+15650", " 1565C", ""})
        EXPECT_FALSE(hexToColor(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_FALSE(hexToColor(std::nullopt).has_value());
}

TEST(MenuVisualTest, VividStripeClampsLightnessAndRaisesSaturation)
{
    // A grey has no hue of its own, so its saturation stays at 0; raising it would tint the
    // stripe. Only the lightness moves, from 0.9 down to 0.55, and below from 0.1 up to 0.30.
    const QColor grey = vividStripe(QColor::fromHslF(0, 0, 0.9));
    EXPECT_NEAR(grey.lightnessF(), 0.55, 0.005);
    EXPECT_NEAR(grey.hslSaturationF(), 0.0, 0.005);
    const QColor darkGrey = vividStripe(QColor::fromHslF(0, 0.05, 0.1));
    EXPECT_NEAR(darkGrey.lightnessF(), 0.30, 0.005);

    // Here the lightness is already within bounds, so only the saturation rises, from 0.2 to 0.55,
    // and the hue is kept.
    const QColor pale = vividStripe(QColor::fromHslF(200 / 360.0, 0.2, 0.45));
    EXPECT_NEAR(pale.hslSaturationF(), 0.55, 0.01);
    EXPECT_NEAR(pale.lightnessF(), 0.45, 0.005);
    EXPECT_NEAR(pale.hslHueF() * 360, 200, 1.5);

    // A coloured stripe has a lower ceiling than the grey above: 0.8 comes down to 0.52. The half
    // transparency must survive.
    QColor strong = QColor::fromHslF(120 / 360.0, 0.9, 0.8, 0.5);
    const QColor s = vividStripe(strong);
    EXPECT_NEAR(s.hslSaturationF(), 0.9, 0.01); // higher saturations stay
    EXPECT_NEAR(s.lightnessF(), 0.52, 0.005);
    EXPECT_EQ(s.alpha(), strong.alpha());
}
