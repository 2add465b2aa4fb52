// The pages of upper areas that lower ones open by key.
#include "central/ui/suggestions_screen.h"
#include "reference/ui/tool_search_table.h"
#include "shell/page_registry.h"
#include "widgets/page_builders.h"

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
