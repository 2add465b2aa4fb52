/*
 * Checks the tool search table and the search over it: the order of the rows, what a query
 * returns, which rows a visitor gets, and which widget a row's builder makes. The fixture installs
 * the table before each test, and the tests then read it through toolSearchTable() and
 * searchTools(). Feature switches are written straight into the access box, and the search is told
 * by its second argument whether a user is logged in. Full results are compared by title and in
 * order.
 */
#include "menu_test_support.h"

#include "accounts/user_access.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "notes/tool_search.h"
#include "reference/ui/tool_search_table.h"

#include <QLabel>

using namespace rudo;
using rudo::test::MenuScreenFixture;

namespace {

class ToolSearchTest : public MenuScreenFixture {
protected:
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        installToolSearchTable();
    }
    static void setSwitch(AppFeature feature, bool on)
    {
        // The record goes under the key that UserAccess gives for the feature, so a test can turn
        // a switch without opening a screen.
        BoxStore::box(kAccessBox)->put(UserAccess::featureKey(feature), Record(on));
    }
    static QStringList titles(const std::vector<ToolSearchEntry>& found)
    {
        QStringList out;
        for (const ToolSearchEntry& e : found)
            out << e.title;
        return out;
    }
    // Counts rows from 1 while the table counts from 0: row(32) reads at(31).
    static QString row(int number) { return toolSearchTable().at(number - 1).title; }
};

} // namespace

TEST_F(ToolSearchTest, TheTableHasItsSixtyTwoRowsEachWithAPage)
{
    const auto& table = toolSearchTable();
    // Asserted, not expected: with a shorter table row(62) below would read past the end.
    ASSERT_EQ(table.size(), 62u);
    EXPECT_EQ(row(1), QStringLiteral("Hesaplamalar"));
    EXPECT_EQ(row(32), QStringLiteral("Dodoz Odiroze / Hayatım"));
    EXPECT_EQ(row(33), QStringLiteral("Dodoz Odiroze"));
    EXPECT_EQ(row(34), QStringLiteral("Devav Ododida"));
    EXPECT_EQ(row(62), QStringLiteral("Hasta Takip Asistanı"));
    for (const ToolSearchEntry& e : table) {
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_FALSE(e.icon.isEmpty());
        EXPECT_FALSE(e.keywords.isEmpty());
        ASSERT_TRUE(e.builder);
    }
}

TEST_F(ToolSearchTest, QueriesFindTheirRowsInTableOrder)
{
    logIn();
    const bool loggedIn = true;
    // Naming the rows by number shows the rule: 1, 4, 5, 8, 9, 10 only rise, so hits keep the
    // table's order.
    EXPECT_EQ(titles(searchTools(QStringLiteral("hesap"), loggedIn)),
              (QStringList{row(1), row(4), row(5), row(8), row(9), row(10)}));
    EXPECT_EQ(titles(searchTools(QStringLiteral("nerede en ucuz"), loggedIn)),
              (QStringList{QStringLiteral("Pazar"), QStringLiteral("Eczacı Pazaryeri"),
                           QStringLiteral("Net Maliyet Hesaplayıcı"), QStringLiteral("Alışlarımda En Ucuz")}));
    // Plain letters find Turkish ones: "sifre" matches "Şifrelerim", and "cek senet" below matches
    // "Çek/Senet Takibi".
    EXPECT_EQ(titles(searchTools(QStringLiteral("sifre"), loggedIn)), QStringList{QStringLiteral("Şifrelerim")});
    EXPECT_EQ(titles(searchTools(QStringLiteral("cek senet"), loggedIn)),
              QStringList{QStringLiteral("Çek/Senet Takibi")});
    EXPECT_TRUE(titles(searchTools(QStringLiteral("ilac"), loggedIn)).contains(QStringLiteral("Günlük İş Listesi")));
    // Single letters and blanks are no tokens.
    for (const char* q : {"h", "h e s", "", "   "})
        EXPECT_TRUE(searchTools(QString::fromUtf8(q), loggedIn).empty()) << q;
    EXPECT_TRUE(searchTools(QString(500, QLatin1Char('x')), loggedIn).empty());
}

TEST_F(ToolSearchTest, AVisitorGetsOnlyTheRowsTheDeviceSwitchesAllow)
{
    const QString cheap = QStringLiteral("nerede en ucuz");
    setSwitch(AppFeature::personal, false);
    setSwitch(AppFeature::market, true);
    // "Alışlarımda En Ucuz" is the row that drops out while personal is off; switching it back on
    // gives four rows again.
    EXPECT_EQ(titles(searchTools(cheap, false)),
              (QStringList{QStringLiteral("Pazar"), QStringLiteral("Eczacı Pazaryeri"),
                           QStringLiteral("Net Maliyet Hesaplayıcı")}));
    setSwitch(AppFeature::personal, true);
    EXPECT_EQ(searchTools(cheap, false).size(), 4u);

    setSwitch(AppFeature::market, false);
    for (const char* q : {"nerede en ucuz", "pazar", "net maliyet", "mal fazlası"})
        for (const ToolSearchEntry& e : searchTools(QString::fromUtf8(q), false))
            EXPECT_NE(e.feature, AppFeature::market) << q;
    EXPECT_EQ(searchTools(QStringLiteral("pazar"), true).size(), 2u); // a logged-in user has every row
}

TEST_F(ToolSearchTest, BuildersMakeTheExistingScreensOrTheSharedPlaceholder)
{
    // The indexes count from 0, so 0, 16 and 46 are rows 1, 17 and 47. The unique_ptr deletes the
    // built widget when the test ends.
    std::unique_ptr<QWidget> hub(toolSearchTable().at(0).builder());
    EXPECT_TRUE(qobject_cast<HesaplamalarScreen*>(hub.get()));
    std::unique_ptr<QWidget> drugs(toolSearchTable().at(16).builder());
    EXPECT_TRUE(qobject_cast<PaidDrugsScreen*>(drugs.get()));
    std::unique_ptr<QWidget> pending(toolSearchTable().at(46).builder()); // Şifrelerim
    QStringList texts;
    for (QLabel* l : pending->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Şifrelerim")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bu bölüm henüz hazır değil.")));
}
