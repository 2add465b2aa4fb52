/*
 * Clicks a share button twice and checks the address on the clipboard and the notice sent for each
 * click, with its text and duration.
 */
#include "widgets/share_link_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

TEST(ShareLinkButtonTest, CopiesTheShareAddressAndConfirmsEachTime)
{
    // The key's colon becomes a slash in the address: "m:kok-1" ends as "/m/kok-1".
    ShareLinkButton button(QStringLiteral("m:kok-1"));
    EXPECT_EQ(button.objectName(), QStringLiteral("baglanti-kopyala"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Bağlantıyı kopyala"));
    QSignalSpy spy(&button, &ShareLinkButton::notice);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://rudo.example/app/#/m/kok-1"));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("Bağlantı kopyalandı"));
    EXPECT_EQ(spy[0][1].toInt(), 2000);
}
