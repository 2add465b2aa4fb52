// The pages of upper areas that lower ones open by key.
#include "accounts/account_boxes.h"
#include "central/ui/feed_screen_support.h"
#include "central/ui/gundem_screen.h"
#include "central/ui/suggestions_screen.h"
#include "core/news_sites.h"
#include "core/service_registry.h"
#include "core/titck_site.h"
#include "datapacks/data_pack_test_fixture.h"
#include "home/tool_search_table.h"
#include "shell/page_registry.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"

#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace rudo;

// Checks that the keys registered by the shell are the declared ones, and that the builders behind
// keys and tool search rows make the expected screens. Each test calls registerAppPages() before
// it asks for a builder, so it does not depend on another test having run. The agenda's test also
// points the news addresses at a local server before a page is built. Pages are held by
// unique_ptr, as a builder returns a widget without a parent to delete it.
TEST(PageRegistryTest, TheSuggestionsCardAndToolRowOpenTheSuggestionsScreen)
{
    registerAppPages();
    const PageBuilder build = pageBuilder(QStringLiteral("SuggestionsScreen"));
    ASSERT_TRUE(build);
    std::unique_ptr<QWidget> page(build());
    EXPECT_TRUE(qobject_cast<SuggestionsScreen*>(page.get()));
    for (const ToolSearchEntry& entry : toolSearchTable()) {
        if (entry.title != QStringLiteral("Öneriler ve İstekler"))
            continue;
        std::unique_ptr<QWidget> fromTool(entry.builder());
        EXPECT_TRUE(qobject_cast<SuggestionsScreen*>(fromTool.get()));
    }
}

// Lower areas ask for pages only by the declared keys: a key that the shell
// does not register would open a placeholder page, and one it registers that
// is not declared is never asked for.
TEST(PageRegistryTest, TheShellRegistersAPageUnderEveryDeclaredKeyAndNoOther)
{
    registerAppPages();
    const QStringList registered = pageKeys();
    QStringList declared;
    for (const QLatin1String key : PageKey::all) {
        declared << key;
        // An expectation and not an assertion, so that one run names every key that is missing.
        EXPECT_TRUE(registered.contains(key)) << "not registered: " << key.data();
    }
    for (const QString& key : registered)
        EXPECT_TRUE(declared.contains(key)) << "not declared: " << key.toStdString();
    // A set drops repeats: five keys with one written twice give a set of four. Neither loop above
    // would notice, since both only ask whether a key is contained.
    EXPECT_EQ(QSet<QString>(declared.begin(), declared.end()).size(), declared.size()) << "a key is declared twice";
}

// The keys that the tool search and the hubs ask for build their screens.
TEST(PageRegistryTest, RegisteredKeysBuildTheScreensOfTheirNames)
{
    registerAppPages();
    for (const QString& key :
         {QStringLiteral("PazaryeriScreen"), QStringLiteral("NetMaliyetScreen"), QStringLiteral("ExpiryScreen"),
          QStringLiteral("AppointmentListScreen"), QStringLiteral("SpecialDayListScreen"),
          QStringLiteral("ScaleCalibrationListScreen"), QStringLiteral("FireExtinguisherListScreen"),
          QStringLiteral("OfficialDocumentListScreen")}) {
        SCOPED_TRACE(key.toStdString());
        const PageBuilder build = pageBuilder(key);
        // Stops here on a key without a builder, as the next step calls it.
        ASSERT_TRUE(build);
        std::unique_ptr<QWidget> page(build());
        ASSERT_NE(page, nullptr);
        // The key doubles as the class name: PazaryeriScreen has to build rudo::PazaryeriScreen.
        // The meta object gives the name of the nearest class with Q_OBJECT, so a screen without
        // that macro would report its base class and fail.
        EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("rudo::") + key);
    }
}

namespace {

// Feeds answered by a local server that has nothing: the agenda's tabs load
// without reaching out.
class GundemPageTest : public test::FeedScreenFixture {
protected:
    void SetUp() override
    {
        FeedScreenFixture::SetUp();
        test::openDataPackTestBoxes();
        BoxStore::openBox(kUsersBox);
        BoxStore::openBox(kAccessBox);
        // The three addresses are replaced before any page exists, so a tab that loads as soon as
        // it is built already asks the local server.
        TitckSite::setBase(server.url(QString()));
        NewsSites::setMagazineBase(server.url(QString()));
        NewsSites::setNewsSearchBase(server.url(QString()));
    }
    void TearDown() override
    {
        FeedScreenFixture::TearDown();
        ServiceRegistry::resetForTests();
    }
    // As a member it is constructed before SetUp() asks for its address, and it outlives the
    // pages, which the test body deletes. The answer is 404 whatever the request.
    test::LocalHttpServer server{[](const test::HttpRequestSeen&) {
        test::HttpAnswer a;
        a.status = 404;
        return a;
    }};
};

} // namespace

TEST_F(GundemPageTest, TheHomeCardAndTheToolRowsOpenTheAgendaOnTheirTab)
{
    registerAppPages();
    const PageBuilder home = pageBuilder(QStringLiteral("GundemScreen"));
    ASSERT_TRUE(home);
    std::unique_ptr<QWidget> page(home());
    ASSERT_TRUE(qobject_cast<GundemScreen*>(page.get()));
    // The home card's key names no tab, so the page has to open on the announcements by itself.
    EXPECT_EQ(qobject_cast<GundemScreen*>(page.get())->currentTab(), GundemTab::duyurular);

    // The three rows open the same screen class, so only the tab tells them apart; a check of the
    // type alone would pass with two rows swapped.
    const std::vector<std::pair<QString, GundemTab>> rows = {
        {QStringLiteral("Gündem: TİTCK Duyuruları"), GundemTab::duyurular},
        {QStringLiteral("Gündem: Oda Haberleri"), GundemTab::oda},
        {QStringLiteral("Gündem: Eczacılık Haberleri"), GundemTab::haberler}};
    for (const auto& [title, tab] : rows) {
        SCOPED_TRACE(title.toStdString());
        const ToolSearchEntry* entry = nullptr;
        for (const ToolSearchEntry& e : toolSearchTable())
            if (e.title == title)
                entry = &e;
        // Still null when no row has the title; the assertion stops the test before the pointer is
        // used.
        ASSERT_NE(entry, nullptr);
        std::unique_ptr<QWidget> opened(entry->builder());
        auto* screen = qobject_cast<GundemScreen*>(opened.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->currentTab(), tab);
    }
}
