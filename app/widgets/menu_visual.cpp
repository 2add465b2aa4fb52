/*
 * Gives a menu title an icon and a colour, and holds the colour arithmetic this needs. A title is
 * lowered by Turkish rules and compared with the keyword rows from top to bottom; when no row
 * matches, a hash of the trimmed title picks an icon from a short list and a hue that fromHsl
 * turns into a colour. vividStripe uses the same conversion both ways, through toHsl and back. The
 * tables are built on first use and not changed afterwards, so equal titles give equal results.
 */
#include "widgets/menu_visual.h"

#include "core/turkish_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rudo {
namespace {

// One rule of the table. A single matching keyword is enough, and keywords must be written in
// lowered form because only the title is lowered before the comparison. The colour is 0xAARRGGBB,
// so the leading FF makes it opaque.
struct Row {
    bool wholeTitle; // the keyword must equal the lowered title
    QStringList keywords;
    QString icon;
    QRgb color;
};

// Tried in order: the first matching row wins where keywords overlap.
const std::vector<Row>& table()
{
    // Keywords also match inside longer words, so moving a row can change the look of existing
    // titles: the lowered title "spor hukuku" contains both "hukuk" and "spor" and gets "balance",
    // because that row stands first. The whole-title row for "biyotikler" keeps "antibiyotikler",
    // which contains that word, from matching; it goes on to the hash instead.
    static const std::vector<Row> rows{
        {false,
         {QStringLiteral("hukuk"), QStringLiteral("kanun"), QStringLiteral("yasalar"), QStringLiteral("yönetmelik"),
          QStringLiteral("tüzük"), QStringLiteral("mevzuat"), QStringLiteral("yönerge")},
         QStringLiteral("balance"),
         0xFF8D6E63},
        {false,
         {QStringLiteral("eczane"), QStringLiteral("kısıtlı dağıtım")},
         QStringLiteral("local_pharmacy"),
         0xFF2E7D32},
        {false,
         {QStringLiteral("sgk"), QStringLiteral("sosyal güvenlik"), QStringLiteral("sut"), QStringLiteral("protokol"),
          QStringLiteral("resmi yazışma")},
         QStringLiteral("health_and_safety"),
         0xFF00897B},
        {false, {QStringLiteral("sık sorulan"), QStringLiteral("sss")}, QStringLiteral("help_outline"), 0xFFFB8C00},
        {false, {QStringLiteral("laboratuvar")}, QStringLiteral("biotech"), 0xFF00838F},
        {false, {QStringLiteral("biyokimya")}, QStringLiteral("science"), 0xFF6A1B9A},
        {false, {QStringLiteral("endokrin"), QStringLiteral("hormon")}, QStringLiteral("monitor_heart"), 0xFFAD1457},
        {false,
         {QStringLiteral("hemogram"), QStringLiteral("kan gazı"), QStringLiteral("pıhtılaşma")},
         QStringLiteral("bloodtype"),
         0xFFC62828},
        {false, {QStringLiteral("idrar")}, QStringLiteral("water_drop"), 0xFFF9A825},
        {false, {QStringLiteral("immünoloji"), QStringLiteral("otoimmün")}, QStringLiteral("shield"), 0xFF1565C0},
        {false, {QStringLiteral("mikrobiyoloji")}, QStringLiteral("coronavirus"), 0xFF2E7D32},
        {false, {QStringLiteral("kardiyoloji")}, QStringLiteral("favorite"), 0xFFD81B60},
        {false, {QStringLiteral("toksikoloji")}, QStringLiteral("warning_amber"), 0xFFEF6C00},
        {false, {QStringLiteral("tümör")}, QStringLiteral("medical_information"), 0xFF4527A0},
        {false, {QStringLiteral("vitamin"), QStringLiteral("mineral")}, QStringLiteral("eco"), 0xFF43A047},
        {false, {QStringLiteral("radyoloji")}, QStringLiteral("camera_alt"), 0xFF546E7A},
        {false, {QStringLiteral("farmakoloji"), QStringLiteral("moleküler")}, QStringLiteral("medication"), 0xFF5E35B1},
        {false, {QStringLiteral("seroloji")}, QStringLiteral("opacity"), 0xFF00ACC1},
        {false,
         {QStringLiteral("icd"), QStringLiteral("atc"), QStringLiteral("nfc"), QStringLiteral("bilimsel")},
         QStringLiteral("science"),
         0xFF3949AB},
        {false, {QStringLiteral("aşılar")}, QStringLiteral("vaccines"), 0xFF00838F},
        {false, {QStringLiteral("soğuk zincir")}, QStringLiteral("ac_unit"), 0xFF1E88E5},
        {false, {QStringLiteral("majistral")}, QStringLiteral("medication_liquid"), 0xFF6D4C41},
        {false, {QStringLiteral("güneş")}, QStringLiteral("wb_sunny"), 0xFFF9A825},
        {false, {QStringLiteral("kozmetik")}, QStringLiteral("face_retouching_natural"), 0xFFD81B60},
        {false, {QStringLiteral("farmasötik bakım")}, QStringLiteral("medical_services"), 0xFF00838F},
        {false, {QStringLiteral("alerji")}, QStringLiteral("sick"), 0xFFEF6C00},
        {false, {QStringLiteral("hipertansiyon")}, QStringLiteral("speed"), 0xFFD32F2F},
        {false, {QStringLiteral("diabetes"), QStringLiteral("diyabet")}, QStringLiteral("bloodtype"), 0xFF6A1B9A},
        {false, {QStringLiteral("koah"), QStringLiteral("astım")}, QStringLiteral("air"), 0xFF1565C0},
        {false, {QStringLiteral("obezite")}, QStringLiteral("monitor_weight"), 0xFF6D4C41},
        {false, {QStringLiteral("kanser")}, QStringLiteral("healing"), 0xFFAD1457},
        {false, {QStringLiteral("spor"), QStringLiteral("sporcu")}, QStringLiteral("fitness_center"), 0xFFEF6C00},
        {false, {QStringLiteral("takviye")}, QStringLiteral("medication"), 0xFFFFA000},
        {false, {QStringLiteral("aromaterapi")}, QStringLiteral("spa"), 0xFF8E24AA},
        {false, {QStringLiteral("fitoterapi")}, QStringLiteral("local_florist"), 0xFF43A047},
        {false, {QStringLiteral("bitkisel")}, QStringLiteral("grass"), 0xFF2E7D32},
        {false, {QStringLiteral("tıbbi veriler")}, QStringLiteral("analytics"), 0xFF3949AB},
        {true, {QStringLiteral("biyotikler")}, QStringLiteral("bubble_chart"), 0xFF2E7D32},
        {false,
         {QStringLiteral("prebiyotik"), QStringLiteral("probiyotik"), QStringLiteral("postbiyotik")},
         QStringLiteral("bubble_chart"),
         0xFF2E7D32},
        {false, {QStringLiteral("akut zehirlenmeler")}, QStringLiteral("report_problem"), 0xFFD32F2F},
        {false,
         {QStringLiteral("uyarıcı"), QStringLiteral("uyuşturucu"), QStringLiteral("halüsinojen")},
         QStringLiteral("psychology"),
         0xFF6A1B9A},
        {false,
         {QStringLiteral("etkileşimler"), QStringLiteral("etkileşimi")},
         QStringLiteral("swap_horiz"),
         0xFFEF6C00},
    };
    return rows;
}

const QStringList& fallbackIcons()
{
    // The position in this list is the hash modulo 10, a number written out in
    // fallbackVisualForTitle. Reordering the entries changes the icons of titles without a
    // keyword, and a change of length needs that divisor changed too.
    static const QStringList icons{
        QStringLiteral("folder_outlined"),
        QStringLiteral("category_outlined"),
        QStringLiteral("bookmark_border"),
        QStringLiteral("layers_outlined"),
        QStringLiteral("now_widgets_outlined"),
        QStringLiteral("grid_view_outlined"),
        QStringLiteral("apps_outlined"),
        QStringLiteral("style_outlined"),
        QStringLiteral("auto_awesome_mosaic_outlined"),
        QStringLiteral("dashboard_customize_outlined"),
    };
    return icons;
}

struct Hsl {
    double hue = 0;        // degrees, 0..360
    double saturation = 0; // 0..1
    double lightness = 0;  // 0..1
    double alpha = 1;
};

// The standard HSL formulas on 8-bit channels, rounded to the nearest value.
QColor fromHsl(const Hsl& c)
{
    // Chroma is the spread between the largest and smallest channel, and match lifts all three to
    // the wanted lightness. For saturation 0.5 and lightness 0.42, chroma is 0.42 and match 0.21,
    // so channels run from 0.21 to 0.63, or 54 to 161; hue 120 gives (54, 161, 54).
    const double chroma = (1.0 - std::abs(2.0 * c.lightness - 1.0)) * c.saturation;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(c.hue / 60.0, 2.0) - 1.0));
    const double match = c.lightness - chroma / 2.0;
    double r = 0, g = 0, b = 0;
    if (c.hue < 60) {
        r = chroma, g = secondary;
    } else if (c.hue < 120) {
        r = secondary, g = chroma;
    } else if (c.hue < 180) {
        g = chroma, b = secondary;
    } else if (c.hue < 240) {
        g = secondary, b = chroma;
    } else if (c.hue < 300) {
        r = secondary, b = chroma;
    } else {
        // Takes hues from 300 upwards, 360 included, where secondary is 0 and the result is the
        // same red as for hue 0.
        r = chroma, b = secondary;
    }
    const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return QColor(channel(r + match), channel(g + match), channel(b + match), channel(c.alpha));
}

Hsl toHsl(const QColor& color)
{
    const double r = color.red() / 255.0, g = color.green() / 255.0, b = color.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsl out;
    out.alpha = color.alpha() / 255.0;
    // For greys delta is 0: the hue would divide by zero, so it stays at 0.
    if (delta > 0) {
        if (max == r)
            out.hue = 60.0 * (g - b) / delta;
        else if (max == g)
            out.hue = 60.0 * ((b - r) / delta + 2.0);
        else
            out.hue = 60.0 * ((r - g) / delta + 4.0);
        // Red as the largest channel with more blue than green gives a negative angle: red 1,
        // green 0, blue 0.5 yields -30, which becomes 330.
        if (out.hue < 0)
            out.hue += 360.0;
    }
    out.lightness = (max + min) / 2.0;
    out.saturation = out.lightness >= 1.0 ? 0.0
                                          : std::clamp(delta / (1.0 - std::abs(2.0 * out.lightness - 1.0)), 0.0, 1.0);
    return out;
}

// Trimming makes a title look the same with or without outer spaces. For "ab" the hash is 31 * 97
// + 98 = 3105, so the hue is 225, the icon index 5 ("grid_view_outlined") and the colour (54, 80,
// 161). As 10 divides 360, the icon index is also the hue's last digit, so a given hue comes with
// one icon only.
MenuVisual fallbackVisualForTitle(const QString& title)
{
    const QString s = turkishLower(title).trimmed();
    if (s.isEmpty())
        return {QStringLiteral("folder_outlined"), std::nullopt};
    // 31 * h wraps at 32 bits before c is added; the sum keeps its low 31 bits.
    uint32_t h = 0;
    for (const QChar c : s)
        h = (31u * h + c.unicode()) & 0x7FFFFFFFu;
    const QColor color = fromHsl({static_cast<double>(h % 360), 0.5, 0.42, 1.0});
    return {fallbackIcons().at(static_cast<qsizetype>(h % 10)), color};
}

} // namespace

// The first row with a matching keyword ends the search. The fallback gets the original title and
// does its own lowering and trimming.
MenuVisual visualForMenuTitle(const QString& title)
{
    const QString t = turkishLower(title);
    for (const Row& row : table()) {
        const bool match = std::any_of(row.keywords.begin(), row.keywords.end(),
                                       [&](const QString& k) { return row.wholeTitle ? t == k : t.contains(k); });
        if (match)
            return {row.icon, QColor::fromRgba(row.color)};
    }
    return fallbackVisualForTitle(title);
}

std::optional<QColor> hexToColor(const std::optional<QString>& hex)
{
    if (!hex || hex->size() != 6)
        return std::nullopt;
    // Checked by hand because toUInt skips surrounding white space, so a padded shorter number
    // would pass. After this test the conversion can't fail: "1E88E5" gives (30, 136, 229).
    const auto isHexDigit = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    if (!std::all_of(hex->begin(), hex->end(), isHexDigit))
        return std::nullopt;
    const uint v = hex->toUInt(nullptr, 16);
    return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QColor vividStripe(const QColor& color)
{
    Hsl c = toHsl(color);
    // Near-greys only have their lightness limited. Raising their saturation would show a tint
    // that is barely there, or red for a pure grey, whose hue is 0. White becomes (140, 140, 140).
    if (c.saturation < 0.08) {
        c.lightness = std::clamp(c.lightness, 0.30, 0.55);
    } else {
        // Colours that are already saturated enough keep their saturation, and the hue is not
        // touched. The pale (255, 204, 204) has saturation 1 and lightness 0.9; limiting the
        // latter to 0.52 gives (255, 10, 10).
        c.saturation = std::max(c.saturation, 0.55);
        c.lightness = std::clamp(c.lightness, 0.38, 0.52);
    }
    return fromHsl(c);
}

} // namespace rudo
