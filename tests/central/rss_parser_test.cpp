// Reading RSS 2.0, RSS 1.0 and Atom feeds into entries.
#include "central/rss_parser.h"
#include "core/app_errors.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QList<FeedEntry> parse(const char* xml) { return parseFeed(QString::fromUtf8(xml)); }

} // namespace

TEST(RssParserTest, TheThreeFormatsGiveTheirEntriesInOrder)
{
    const auto rss2 = parse(R"X(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Kanal</title><link>https://ornek.org/</link>
  <item><title>Ecza deposu yönetmeliği değişti - Örnek Gazete</title><link> https://ornek.org/a </link>
    <source url="https://gazete.org">Örnek Gazete</source><pubDate>Fri, 03 May 2024 10:20:00 +0300</pubDate></item>
  <item><title><![CDATA[<b>Yeni</b> &amp; güncel]]></title><link>https://ornek.org/b</link></item>
  <item><title>Başlıksız bağlantı yok</title></item>
  <item><title>   </title><link>https://ornek.org/bos-baslik</link></item>
  <item><title>Örnek Gazete - başta kalır</title><link>https://ornek.org/c</link><source>Örnek Gazete</source></item>
</channel></rss>)X");
    ASSERT_EQ(rss2.size(), 3);
    EXPECT_EQ(rss2[0].title, QStringLiteral("Ecza deposu yönetmeliği değişti"));
    EXPECT_EQ(rss2[0].source, QStringLiteral("Örnek Gazete"));
    EXPECT_EQ(rss2[0].link, QStringLiteral("https://ornek.org/a"));
    EXPECT_EQ(rss2[0].date, utc(2024, 5, 3, 7, 20));
    EXPECT_EQ(rss2[1].title, QStringLiteral("Yeni & güncel"));
    EXPECT_EQ(rss2[1].source, QString());
    EXPECT_FALSE(rss2[1].date.has_value());
    EXPECT_EQ(rss2[2].title, QStringLiteral("Örnek Gazete - başta kalır"));

    // RSS 1.0: the items stand beside the channel; the date comes from dc:date.
    const auto rss1 = parse(R"X(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
 xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel rdf:about="https://ornek.org"><title>Kanal</title></channel>
  <item rdf:about="https://ornek.org/1"><title>Bir</title><link>https://ornek.org/1</link>
    <dc:date>2024-05-03T10:20:00Z</dc:date></item>
  <item><title>İki</title><link>http://ornek.org/2</link><pubDate></pubDate><dc:date>2024-05-04T08:00:00+03:00</dc:date></item>
</rdf:RDF>)X");
    ASSERT_EQ(rss1.size(), 2);
    EXPECT_EQ(rss1[0].title, QStringLiteral("Bir"));
    EXPECT_EQ(rss1[0].date, utc(2024, 5, 3, 10, 20));
    EXPECT_EQ(rss1[1].date, utc(2024, 5, 4, 5, 0));

    const auto atom = parse(R"X(<feed xmlns="http://www.w3.org/2005/Atom"><title>Akış</title>
  <entry><title>A</title><link rel="self" href="https://ornek.org/self"/>
    <link rel="alternate" href="https://ornek.org/A"/><link href="https://ornek.org/B"/>
    <updated>2024-05-03T10:20:00Z</updated><published>2024-01-01T00:00:00Z</published></entry>
  <entry><title>İlgili</title><link rel="related" href="https://ornek.org/ilgili"/></entry>
  <entry><title>B</title><link href="javascript:alert(1)"/><link href="https://ornek.org/B2"/>
    <published>2024-05-01T09:00:00Z</published></entry>
</feed>)X");
    ASSERT_EQ(atom.size(), 2);
    EXPECT_EQ(atom[0].link, QStringLiteral("https://ornek.org/A"));
    EXPECT_EQ(atom[0].date, utc(2024, 5, 3, 10, 20));
    EXPECT_EQ(atom[1].link, QStringLiteral("https://ornek.org/B2"));
    EXPECT_EQ(atom[1].date, utc(2024, 5, 1, 9, 0)); // "published" without "updated"
}

TEST(RssParserTest, OnlyTheFirstLinkOfAnItemCounts)
{
    const auto entries = parse(R"X(<rss xmlns:atom="http://www.w3.org/2005/Atom"><channel>
  <item><title>Boş ilk bağlantı</title><link></link><link>https://ornek.org/ikinci</link></item>
  <item><title>Atom bağlantısı önde</title><atom:link href="https://ornek.org/x" rel="self"/><link>https://ornek.org/y</link></item>
  <item><title>Tehlikeli</title><link>javascript:alert(1)</link></item>
  <item><title>Kalır</title><link>https://ornek.org/z</link></item>
</channel></rss>)X");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, QStringLiteral("Kalır"));
}

TEST(RssParserTest, TextThatIsNotAFeed)
{
    // A well-formed document without entries is no error.
    EXPECT_TRUE(parse("<rss><channel><title>Boş</title></channel></rss>").isEmpty());
    // A byte-order mark and white space around the document are trimmed.
    EXPECT_EQ(parseFeed(QStringLiteral("\uFEFF \n<rss><channel><item><title>T</title><link>https://a.b/</link>"
                                       "</item></channel></rss>\n"))
                  .size(),
              1);
    // Entries are found at any depth, with a prefix, under any root.
    EXPECT_EQ(parse("<a><b><x:item><title>T</title><link>https://a.b/1</link></x:item></b></a>").size(), 1);

    for (const char* bad : {"<!DOCTYPE html><html><body><p>Hata<br></body></html>", "", "   ",
                            "<rss><channel><item><title>&nbsp;</title></item></channel></rss>", "Bakımdayız"}) {
        try {
            parse(bad);
            ADD_FAILURE() << "no error for: " << bad;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Akış geçerli XML değil.")) << bad;
        }
    }
}

namespace {

// An RSS feed whose deepest element (its one item's title) lies `depth` deep.
QString nestedFeed(int depth)
{
    const int wraps = depth - 4;
    return QStringLiteral("<rss><channel>") + QStringLiteral("<x>").repeated(wraps)
           + QStringLiteral("<item><title>Derin</title><link>https://a.b/</link></item>")
           + QStringLiteral("</x>").repeated(wraps) + QStringLiteral("</channel></rss>");
}

} // namespace

TEST(RssParserTest, HostileFeedsAreRefusedBeforeTheyGrow)
{
    const QString entity = QStringLiteral("<!DOCTYPE rss [<!ENTITY e \"") + QString(4000, QLatin1Char('x'))
                           + QStringLiteral("\">]><rss><channel><item><title>") + QStringLiteral("&e;").repeated(100000)
                           + QStringLiteral("</title><link>https://a.b/</link></item></channel></rss>");
    // Items each inside the title of the one before: every title spans the rest.
    const QString nestedItems = QStringLiteral("<rss><channel>")
                                + QStringLiteral("<item><link>https://a.b/</link><title>t").repeated(100000);
    const QString declarations = QStringLiteral(
        "Akış okunamadı; kendi tanımlarını (DTD) içeren akışlar kabul edilmiyor.");
    const QString tooDeep = QStringLiteral("Akış okunamadı; iç içe öğeleri çok derin.");
    const struct {
        const char* label;
        QString feed;
        QString message;
    } cases[] = {
        {"an entity of 4,000 characters named 100,000 times", entity, declarations},
        {"a document type declaring only a default attribute",
         QStringLiteral("<!DOCTYPE rss [<!ATTLIST item x CDATA \"y\">]><rss/>"), declarations},
        {"items nested in titles, four megabytes", nestedItems, tooDeep},
        {"one element deeper than allowed", nestedFeed(65), tooDeep},
        {"text beyond sixteen million characters",
         QStringLiteral("<rss><channel><description>") + QString(17 * 1024 * 1024, QLatin1Char('a'))
             + QStringLiteral("</description></channel></rss>"),
         QStringLiteral("Akış okunamadı; içeriği çok büyük.")},
    };
    for (const auto& c : cases) {
        try {
            parseFeed(c.feed);
            ADD_FAILURE() << "no error for: " << c.label;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message) << c.label;
        }
    }

    // As deep as allowed still reads, and so does a feed naming an outside
    // document type (as RSS 0.91 feeds do): it declares nothing.
    EXPECT_EQ(parseFeed(nestedFeed(64)).size(), 1);
    const auto old = parse(R"X(<?xml version="1.0"?>
<!DOCTYPE rss PUBLIC "-//Netscape Communications//DTD RSS 0.91//EN" "http://my.netscape.com/publish/formats/rss-0.91.dtd">
<rss version="0.91"><channel><item><title>Eski biçim</title><link>https://a.b/eski</link></item></channel></rss>)X");
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].title, QStringLiteral("Eski biçim"));
}

TEST(RssParserTest, FeedDates)
{
    const QDateTime localNoon = QDateTime(QDate(2024, 5, 3), QTime(10, 20), Qt::LocalTime).toUTC();
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-05-03T10:20:00Z", utc(2024, 5, 3, 10, 20)},
        {"2024-05-03T10:20:00.250Z", utc(2024, 5, 3, 10, 20).addMSecs(250)},
        {"2024-05-03T10:20:00+03:00", utc(2024, 5, 3, 7, 20)},
        {"2024-05-03 10:20-0130", utc(2024, 5, 3, 11, 50)},
        {"2024-05-03T10:20", localNoon},
        {" 2024-05-03 ", QDateTime(QDate(2024, 5, 3), QTime(0, 0), Qt::LocalTime).toUTC()},
        {"Fri, 03 May 2024 10:20:00 +0300", utc(2024, 5, 3, 7, 20)},
        {"3 May 2024 10:20 GMT", utc(2024, 5, 3, 10, 20)},
        {"03 May 2024 10:20:00 +0200", utc(2024, 5, 3, 8, 20)},
        {"03 May 2024 10:20:00 -0100", utc(2024, 5, 3, 11, 20)},
        {"03 May 2024 10:20:00 UT", utc(2024, 5, 3, 10, 20)},
        {"03 May 2024 10:20 EST", utc(2024, 5, 3, 10, 20)},
        {"3 September 2024 23:05", utc(2024, 9, 3, 23, 5)},
        {"31 Feb 2024 10:00", utc(2024, 3, 2, 10, 0)},
        {"Yayın: 1 Jan 2025 25:00 sonrası", utc(2025, 1, 2, 1, 0)},
        {"03 Mayıs 2024 10:20", std::nullopt},
        {"03 Foo 2024 10:20", std::nullopt},
        {"03 May 24 10:20", std::nullopt},
        {"03 may 2024 10:20", utc(2024, 5, 3, 10, 20)},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"dün", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFeedDate(QString::fromUtf8(c.text)), c.expected) << c.text;

    // An unreadable date keeps the entry.
    const auto entries = parse(
        "<rss><item><title>T</title><link>https://a.b/</link><pubDate>yarın</pubDate></item></rss>");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].date.has_value());
}

TEST(RssParserTest, CleaningFeedText)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>Yeni</b> &amp; güncel", "Yeni & güncel"},
        {"a<br/>b", "a b"},
        {"&amp;lt;b&amp;gt;", "<b>"},
        {"&lt;b&gt;kalın&lt;/b&gt;", "<b>kalın</b>"},
        {"&quot;x&quot; &apos;y&#39; a&nbsp;b", "\"x\" 'y' a b"},
        {"Eczac&#305; &#351;ube", "Eczacı şube"},
        {"d&#x2019;or", "d&#x2019;or"},
        {"a &#99999999; b &#0; c", "a &#99999999; b &#0; c"},
        {"&#999999999999999999999;", "&#999999999999999999999;"},
        {"&#128138; hap", "\U0001F48A hap"},
        {"  çok   boşluk \n\t var ", "çok boşluk var"},
        {"a < b", "a < b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanFeedText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // A title with an impossible reference still makes an entry.
    const auto entries = parse("<rss><item><title>Sayı &amp;#99999999;</title><link>https://a.b/</link></item></rss>");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, QStringLiteral("Sayı &#99999999;"));
}
