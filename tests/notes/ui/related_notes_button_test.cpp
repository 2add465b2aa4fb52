/*
 * Checks the related-notes button in its two forms and the page that a press opens. One test reads
 * label, tooltip, icon and margin from widgets that are not shown; the other puts the button in a
 * visible AppShell, clicks it and compares the new page's title and search field with the button's
 * arguments.
 */
#include "notes/ui/related_notes_button.h"
#include "notes/ui/related_notes_screen.h"

#include "common/test_support.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

TEST(RelatedNotesButtonTest, FullAndCompactFormsCarryTheLabelAndQuotedPhrase)
{
    RelatedNotesButton full(QStringLiteral("böbrek yetmezliği doz"), QStringLiteral("İlgili notlar"));
    EXPECT_EQ(full.text(), QStringLiteral("İlgili notlar: \"böbrek yetmezliği doz\""));
    EXPECT_EQ(full.button()->text(), full.text());
    EXPECT_FALSE(full.button()->icon().isNull());
    EXPECT_EQ(full.layout()->contentsMargins().top(), 12);

    // This form has no visible text, so the label and phrase are expected in the tooltip instead.
    RelatedNotesButton compact(QStringLiteral("majistral tarife"), QStringLiteral("İlgili notlar"), true);
    EXPECT_TRUE(qobject_cast<QToolButton*>(compact.button()));
    EXPECT_TRUE(compact.button()->text().isEmpty());
    EXPECT_EQ(compact.button()->toolTip(), QStringLiteral("İlgili notlar: \"majistral tarife\""));
    EXPECT_FALSE(compact.button()->icon().isNull());
}

TEST(RelatedNotesButtonTest, PressOpensThePageForThePhraseOnTopOfTheCurrentOne)
{
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        AppShell shell;
        shell.resize(1000, 720);
        auto* calculator = new QWidget;
        auto* column = new QVBoxLayout(calculator);
        auto* button = new RelatedNotesButton(QStringLiteral("alkol"), QStringLiteral("İlgili notlar"), compact);
        column->addWidget(button);
        column->addStretch(1);
        shell.setRoot(calculator);
        shell.show();
        QTest::mouseClick(button->button(), Qt::LeftButton);
        // The root counts as depth 1, so 2 means the press pushed one page; the assert stops the
        // test before it inspects the wrong page.
        ASSERT_EQ(shell.depth(), 2);
        QWidget* page = shell.currentPage();
        EXPECT_EQ(page->findChild<AppBar*>()->title(), QStringLiteral("İlgili notlar"));
        auto* screen = qobject_cast<RelatedNotesScreen*>(page);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->field()->text(), QStringLiteral("alkol"));
        if (!compact) {
            EXPECT_TRUE(test::saveScreenshot(&shell, QStringLiteral("related_notes_page"), 30));
            // Popping uncovers the root, so the second picture shows the button itself.
            shell.pop();
            EXPECT_TRUE(test::saveScreenshot(&shell, QStringLiteral("related_notes_button"), 30));
        }
    }
}
