#include "central/ui/legal_case_brief.h"
#include "common/test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

TEST(LegalCaseBriefTest, TheButtonClosesTheSheetAndThenOpensTheRecord)
{
    QWidget window;
    window.show();
    bool opened = false;
    QPointer<QDialog> sheet = showLegalCaseBriefSheet(&window, LegalCase{QStringLiteral("Danıştay 2024/15")},
                                                      [&] { opened = !sheet || !sheet->isVisible(); });
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("legalCaseBriefTitle"))->text(), QStringLiteral("Danıştay 2024/15"));
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("legalCaseBriefOpen")), Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(test::waitFor([&] { return !sheet; }));
}
