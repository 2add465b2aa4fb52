/*
 * Pins which texts become links: safeHttpLink gives a normalised address or nothing, and DeepLink
 * turns a record reference into a path and into a share address built on the current DataSite
 * base.
 */
#include "core/data_site.h"
#include "core/deep_link.h"
#include "core/safe_link.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(SafeLinkTest, AcceptsOnlyHttpAddressesWithAHost)
{
    EXPECT_EQ(safeHttpLink(QStringLiteral(" https://a.b/x?q=1 ")), QStringLiteral("https://a.b/x?q=1"));
    // Scheme and host come back in lower case and the blank as %20, so callers get the normalised
    // address and not the typed text.
    EXPECT_EQ(safeHttpLink(QStringLiteral("HTTP://Ornek.Example/a b")), QStringLiteral("http://ornek.example/a%20b"));
    for (const char* text : {"mailto:x@y.z", "javascript:alert(1)", "file:///etc/passwd", "https://", "https:///x", "",
                             "   ", "ornek.example/x", "ftp://a.b/"})
        EXPECT_EQ(safeHttpLink(QString::fromUtf8(text)), std::nullopt) << text;
    EXPECT_EQ(safeHttpLink(std::nullopt), std::nullopt);
}

TEST(DeepLinkTest, SharePathsAndAddresses)
{
    EXPECT_EQ(DeepLink::pathForRef(QStringLiteral("m:abc")), QStringLiteral("/m/abc"));
    EXPECT_EQ(DeepLink::pathForRef(QStringLiteral("i:123")), QStringLiteral("/i/123"));
    EXPECT_EQ(DeepLink::pathForRef(QStringLiteral("x:123")), QStringLiteral("/"));
    EXPECT_EQ(DeepLink::shareUrl(QStringLiteral("m:abc")), QStringLiteral("https://rudo.example/app/#/m/abc"));
    // The base is global: its trailing slash must not double in the address, and the empty base
    // below restores the default.
    DataSite::setBase(QStringLiteral("https://veri.example/"));
    EXPECT_EQ(DeepLink::shareUrl(QStringLiteral("i:9")), QStringLiteral("https://veri.example/app/#/i/9"));
    DataSite::setBase({});
    EXPECT_EQ(DataSite::base(), QStringLiteral("https://rudo.example"));
}
