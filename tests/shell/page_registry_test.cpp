// The pages of upper areas that lower ones open by key.
#include "central/ui/suggestions_screen.h"
#include "reference/ui/tool_search_table.h"
#include "shell/page_registry.h"
#include "widgets/page_builders.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace rudo;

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

// The keys that the tool search and the hubs ask for build their screens.
TEST(PageRegistryTest, RegisteredKeysBuildTheScreensOfTheirNames)
{
    registerAppPages();
    for (const QString& key : {QStringLiteral("PazaryeriScreen"), QStringLiteral("NetMaliyetScreen"),
                               QStringLiteral("ExpiryScreen"), QStringLiteral("AppointmentListScreen"),
                               QStringLiteral("SpecialDayListScreen"),
                               QStringLiteral("ScaleCalibrationListScreen"), QStringLiteral("FireExtinguisherListScreen"),
                               QStringLiteral("OfficialDocumentListScreen")}) {
        SCOPED_TRACE(key.toStdString());
        const PageBuilder build = pageBuilder(key);
        ASSERT_TRUE(build);
        std::unique_ptr<QWidget> page(build());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("rudo::") + key);
    }
}
