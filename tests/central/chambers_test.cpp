// The chambers of pharmacists table, a province's chamber and the search.
#include "central/chambers.h"
#include "central/tr_geo.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Reduces the chambers to their names in the given order, so a comparison checks order as well as
// content.
QStringList names(const QList<Chamber>& chambers)
{
    QStringList out;
    for (const Chamber& c : chambers)
        out << c.name;
    return out;
}

// A small table with contact fields, in the built-in layout.
const QString kFixture = QStringLiteral(
    "Antalya Eczacı Odası|Antalya|0242 000 00 01||https://antalya.example/|Meltem Mah. Deneme Sok. No 1|\n"
    "\n"
    "Ankara Eczacı Odası|Ankara, Kırıkkale|0(312) 000 00 02|ankara@example.org|https://ankara.example|Kızılay Cad. "
    "5|Ayşe Yılmaz|fazla|alan\n"
    "Eksik Eczacı Odası|Eksik|1|2|3|4\n"
    "   |Boş|1|2|3|4|5\n"
    "Elazığ Eczacı Odası|Bingöl, ,Elazığ|||| Çarşı Mah. |\n");

} // namespace

TEST(ChambersTest, TheBuiltInTableServesEveryProvinceOnce)
{
    const QList<Chamber>& chambers = allChambers();
    ASSERT_EQ(chambers.size(), 60);
    EXPECT_EQ(chambers.first().name, QStringLiteral("Adana Eczacı Odası"));
    EXPECT_EQ(chambers.last().name, QStringLiteral("Şırnak Eczacı Odası"));
    int shared = 0;
    for (const Chamber& c : chambers)
        shared += c.provinces.size() > 1 ? 1 : 0;
    // 14 of the 60 chambers serve more than one province, which is how 60 chambers can cover 81
    // provinces.
    EXPECT_EQ(shared, 14);

    const TrGeo geo = test::runTask(TrGeo::load());
    // The province list comes from TrGeo, not from the chamber table, so a province left out of
    // the table is noticed.
    ASSERT_EQ(geo.provinces().size(), 81);
    for (const QString& province : geo.provinces()) {
        // The count is summed over all chambers: 0 means a province nobody serves, 2 means it is
        // listed twice, in one chamber or in two.
        int serving = 0;
        for (const Chamber& c : chambers)
            serving += int(c.provinces.count(province));
        EXPECT_EQ(serving, 1) << province.toStdString();
        EXPECT_TRUE(chamberForProvince(province).has_value()) << province.toStdString();
    }

    // The lookup trims the name and ignores case and Turkish letters, so "kirikkale" and
    // "KIRIKKALE" both reach Kırıkkale. An unknown, blank or absent province gives no chamber.
    struct Case {
        std::optional<QString> province;
        QString chamber; // empty: none
    } cases[] = {
        {QStringLiteral("Yalova"), QStringLiteral("İstanbul Eczacı Odası")},
        {QStringLiteral("Kırşehir"), QStringLiteral("Aksaray Eczacı Odası")},
        {QStringLiteral("kirikkale"), QStringLiteral("Ankara Eczacı Odası")},
        {QStringLiteral("KIRIKKALE"), QStringLiteral("Ankara Eczacı Odası")},
        {QStringLiteral(" Iğdır "), QStringLiteral("Erzurum Eczacı Odası")},
        {QStringLiteral("Atlantis"), {}},
        {QStringLiteral("   "), {}},
        {std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto found = chamberForProvince(c.province);
        EXPECT_EQ(found ? found->name : QString(), c.chamber)
            << c.province.value_or(QStringLiteral("<yok>")).toStdString();
    }
}

TEST(ChambersTest, Search)
{
    EXPECT_EQ(searchChambers(QStringLiteral("ECZACI ODASI")).size(), 60);
    // A blank query does not filter, so it returns the whole table.
    EXPECT_EQ(searchChambers(QStringLiteral("   ")).size(), 60);
    // Bayburt is in no chamber's name; the match comes from the provinces of the Erzurum chamber.
    EXPECT_EQ(names(searchChambers(QStringLiteral("bayburt"))), QStringList{QStringLiteral("Erzurum Eczacı Odası")});
    EXPECT_EQ(names(searchChambers(QStringLiteral("samsun"))), QStringList{QStringLiteral("Samsun Eczacı Odası")});

    // Name, provinces and address are searched; phone, e-mail, site and contact are not.
    setChamberTableForTests(kFixture);
    // The queries with an empty result do occur in the fixture, but in fields that are not
    // searched: "000 00 02" is part of Ankara's phone number.
    struct Case {
        const char* query;
        QStringList found;
    } cases[] = {
        {"meltem mah", {QStringLiteral("Antalya Eczacı Odası")}},
        {"KIZILAY", {QStringLiteral("Ankara Eczacı Odası")}},
        {"kirikkale", {QStringLiteral("Ankara Eczacı Odası")}},
        {"0242", {}},
        {"000 00 02", {}},
        {"ankara@example.org", {}},
        {"antalya.example", {}},
        {"Ayşe", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(searchChambers(QString::fromUtf8(c.query))), c.found) << c.query;
}

TEST(ChambersTest, ReadingTheTableText)
{
    const QList<Chamber> chambers = parseChamberTable(kFixture);
    // Three rows survive. The blank line is skipped, "Eksik" has six fields where seven are
    // needed, and the row for "Boş" has a blank name.
    ASSERT_EQ(names(chambers),
              (QStringList{QStringLiteral("Antalya Eczacı Odası"), QStringLiteral("Ankara Eczacı Odası"),
                           QStringLiteral("Elazığ Eczacı Odası")}));
    EXPECT_TRUE(chambers[0].email.isEmpty());
    EXPECT_EQ(chambers[0].website, QStringLiteral("https://antalya.example/"));
    EXPECT_EQ(chambers[1].provinces, (QStringList{QStringLiteral("Ankara"), QStringLiteral("Kırıkkale")}));
    EXPECT_EQ(chambers[1].contact, QStringLiteral("Ayşe Yılmaz")); // fields after the seventh are ignored
    EXPECT_EQ(chambers[1].phone, QStringLiteral("0(312) 000 00 02"));
    // The provinces are split at commas and trimmed, and the blank piece between Bingöl and Elazığ
    // is dropped.
    EXPECT_EQ(chambers[2].provinces, (QStringList{QStringLiteral("Bingöl"), QStringLiteral("Elazığ")}));
    // Unlike the provinces, the address keeps its outer spaces.
    EXPECT_EQ(chambers[2].address, QStringLiteral(" Çarşı Mah. ")); // taken as written
}
