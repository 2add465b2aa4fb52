// Reading the agency's announcement cards from its page.
#include "central/titck_feed.h"
#include "central/titck_page_support.h"
#include "core/app_errors.h"
#include "core/titck_site.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace std::chrono_literals;

namespace {

// Puts the card markup into a whole page. With a single arg call the markup goes in as it stands,
// so callers must fill their own placeholders before they pass it. The closing tags after it also
// end whatever a card leaves open.
QString page(const QString& cards)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>Duyurular</title></head><body>"
                          "<div class=\"announcement-list\">%1</div></body></html>")
        .arg(cards);
}

// The one card of the page, or a failure when it yields none or several.
std::optional<Announcement> single(const QString& card)
{
    // Two or more cards record a failure but do not stop the test, and the first card is still
    // returned. No card at all gives nullopt without a failure, which lets the tables below expect
    // a card to be left out by comparing with nullopt.
    const QList<Announcement> items = parseAnnouncements(page(card));
    if (items.size() > 1)
        ADD_FAILURE() << items.size() << " cards";
    return items.isEmpty() ? std::nullopt : std::optional<Announcement>(items.front());
}

QStringList titlesOf(const QList<Announcement>& items)
{
    QStringList titles;
    for (const Announcement& a : items)
        titles.append(a.title);
    return titles;
}

} // namespace

TEST(TitckFeedTest, ReadsEveryFieldOfTheCardsInPageOrder)
{
    // The first card holds the awkward parts together: an icon inside the date badge, a blank tag,
    // a non-breaking space, a line break in the title and two paragraphs that touch. The second
    // has only a link and a title, the least that makes a card.
    const QString html = page(QStringLiteral(R"(
      <a href="/duyuru/geri-cekme-1" class="announcement-v2-card">
        <div class="announcement-v2-badges">
          <span class="anno-badge anno-badge-date"><i class="icon"></i> 05.03.2026</span>
          <span class="anno-badge anno-badge-unit">Denetim Hizmetleri Başkanlığı</span>
          <span class="anno-badge anno-badge-tag">Geri Çekme</span>
          <span class="anno-badge anno-badge-tag">  </span>
          <span class="anno-badge anno-badge-tag">Beşeri&nbsp;İlaç</span>
        </div>
        <h2 class="announcement-v2-title">XYZ 500 mg Tablet
          serilerinin geri çekilmesi</h2>
        <div class="announcement-v2-desc"><p>Firma tarafından</p><p>bildirilmiştir.</p></div>
      </a>
      <a class="announcement-v2-card" href="https://www.titck.gov.tr/duyuru/iki?x=1&amp;y=2">
        <h2 class="announcement-v2-title">İkinci</h2>
      </a>)"));
    const QList<Announcement> items = parseAnnouncements(html);
    // Fatal, because both items are indexed below.
    ASSERT_EQ(items.size(), 2);

    const Announcement& first = items[0];
    EXPECT_EQ(first.url, QStringLiteral("https://www.titck.gov.tr/duyuru/geri-cekme-1"));
    // The line break and the indentation after "Tablet" shrink to one space.
    EXPECT_EQ(first.title, QStringLiteral("XYZ 500 mg Tablet serilerinin geri çekilmesi"));
    ASSERT_TRUE(first.date.has_value());
    // The badge carries no time, so the day is read as local midnight.
    EXPECT_EQ(*first.date, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(first.unit, QStringLiteral("Denetim Hizmetleri Başkanlığı"));
    // Three tag badges give two tags: the blank one is dropped, and the non-breaking space in the
    // last becomes a plain space.
    EXPECT_EQ(first.tags, (QStringList{QStringLiteral("Geri Çekme"), QStringLiteral("Beşeri İlaç")}));
    // The source has no white space between the two paragraphs, so the space after "tarafından"
    // comes from the paragraph boundary. Without it the words would run together.
    EXPECT_EQ(first.summary, QStringLiteral("Firma tarafından bildirilmiştir."));

    // The class before the link, an absolute link kept, the reference decoded.
    const Announcement& second = items[1];
    EXPECT_EQ(second.url, QStringLiteral("https://www.titck.gov.tr/duyuru/iki?x=1&y=2"));
    EXPECT_EQ(second.title, QStringLiteral("İkinci"));
    EXPECT_FALSE(second.date.has_value());
    EXPECT_TRUE(second.unit.isEmpty());
    EXPECT_TRUE(second.tags.isEmpty());
    EXPECT_TRUE(second.summary.isEmpty());
}

TEST(TitckFeedTest, LinksResolveAgainstTheAnnouncementsPage)
{
    // The base is given with a trailing slash, and the page address below must still have a single
    // slash before "duyuru".
    TitckSite::setBase(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(titckAnnouncementsPage(), QStringLiteral("http://127.0.0.1:8080/duyuru"));
    // Links resolve as a browser would do it from /duyuru. "detay/5" replaces the last path
    // segment and gives /detay/5, not /duyuru/detay/5, while "?id=5" keeps the path and only adds
    // the query. White space around a link is trimmed. Schemes other than http and https give no
    // card, and neither does an http address without a host.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("/duyuru/5"), QStringLiteral("http://127.0.0.1:8080/duyuru/5")},
        {QStringLiteral("detay/5"), QStringLiteral("http://127.0.0.1:8080/detay/5")},
        {QStringLiteral("?id=5"), QStringLiteral("http://127.0.0.1:8080/duyuru?id=5")},
        {QStringLiteral("  https://example.org/a  "), QStringLiteral("https://example.org/a")},
        {QStringLiteral("mailto:bilgi@titck.gov.tr"), std::nullopt},
        {QStringLiteral("javascript:alert(1)"), std::nullopt},
        {QStringLiteral("ftp://titck.gov.tr/a"), std::nullopt},
        {QStringLiteral("http://"), std::nullopt},
    };
    for (const auto& [href, expected] : cases) {
        const auto a = single(QStringLiteral("<a href=\"%1\" class=\"announcement-v2-card\">"
                                             "<h2 class=\"announcement-v2-title\">Başlık</h2></a>")
                                  .arg(href));
        // A refused link drops the whole card instead of leaving its url empty, so nullopt stands
        // for "no card" on both sides.
        EXPECT_EQ(a ? std::optional<QString>(a->url) : std::nullopt, expected) << href.toStdString();
    }
}

TEST(TitckFeedTest, CardsAreReadFromTheTreeWhateverTheirMarkup)
{
    struct Case {
        const char* name;
        QString card;
        std::optional<QString> title; // nothing: the card is left out
    };
    // Classes are compared as whole words: "x announcement-v2-card  y" matches,
    // "announcement-v2-card-wide" does not. The title may sit in any element with the title class,
    // but the card itself must be a link. Decoding happens once, so "&amp;lt;" becomes "&lt;" and
    // stops there; a second pass would turn it into "<". A title of nothing but spaces, a
    // non-breaking one included, counts as missing. Unlike a paragraph boundary, a dropped comment
    // adds no space.
    const Case cases[] = {
        {"escaped ampersand and bold",
         QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card">)"
                        R"(<h2 class="announcement-v2-title"> A &amp; <b>B</b> </h2></a>)"),
         QStringLiteral("A & B")},
        {"references decoded once",
         QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card">)"
                        R"(<h2 class="announcement-v2-title">&amp;lt;b&amp;gt; &quot;x&#039;</h2></a>)"),
         QStringLiteral("&lt;b&gt; \"x'")},
        {"comment dropped",
         QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card">)"
                        R"(<h2 class="announcement-v2-title">Bir<!-- <b>iç</b> -->İki</h2></a>)"),
         QStringLiteral("Birİki")},
        {"extra classes, single quotes, other title element",
         QStringLiteral(R"(<a data-id=7 class='x announcement-v2-card  y' href='/d/1'>)"
                        R"(<div class="announcement-v2-title big">Başlık</div></a>)"),
         QStringLiteral("Başlık")},
        {"unquoted attributes, unclosed title",
         QStringLiteral("<a href=/d/1 class=announcement-v2-card><h2 class=announcement-v2-title>Açık kalan"),
         QStringLiteral("Açık kalan")},
        {"no title", QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card"><p>metin</p></a>)"), std::nullopt},
        {"empty title",
         QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card">)"
                        R"(<h2 class="announcement-v2-title"> <b> </b>&nbsp;</h2></a>)"),
         std::nullopt},
        {"no link", QStringLiteral(R"(<a class="announcement-v2-card"><h2 class="announcement-v2-title">X</h2></a>)"),
         std::nullopt},
        {"card class only as a prefix",
         QStringLiteral(R"(<a href="/d/1" class="announcement-v2-card-wide">)"
                        R"(<h2 class="announcement-v2-title">X</h2></a>)"),
         std::nullopt},
        {"not a link element",
         QStringLiteral(R"(<div href="/d/1" class="announcement-v2-card">)"
                        R"(<h2 class="announcement-v2-title">X</h2></div>)"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto a = single(c.card);
        EXPECT_EQ(a ? std::optional<QString>(a->title) : std::nullopt, c.title) << c.name;
    }
}

TEST(TitckFeedTest, TheDateIsTheFirstDayMonthYearOfTheBadge)
{
    // A date needs two digits for the day, two for the month and four for the year, so "5.3.2026"
    // is none. In the second case 31.12.2025 is taken although 02.01.2026 follows, and the bold
    // markup around it does not matter.
    const std::pair<QString, std::optional<QDate>> cases[] = {
        {QStringLiteral("05.03.2026"), QDate(2026, 3, 5)},
        {QStringLiteral("Yayın: <b>31.12.2025</b> 14:00 (güncelleme 02.01.2026)"), QDate(2025, 12, 31)},
        {QStringLiteral("5.3.2026"), std::nullopt},
        {QStringLiteral("Tarih yok"), std::nullopt},
        {QStringLiteral("31.02.2026"), std::nullopt}, // no such day
        {QStringLiteral("٠٥.٠٣.٢٠٢٦"), std::nullopt}, // only ASCII digits make a date
    };
    for (const auto& [badge, expected] : cases) {
        const auto a = single(QStringLiteral("<a href=\"/d\" class=\"announcement-v2-card\">"
                                             "<span class=\"anno-badge-date\">%1</span>"
                                             "<h2 class=\"announcement-v2-title\">X</h2></a>")
                                  .arg(badge));
        // A badge without a usable date must not cost the card. The check is fatal because the
        // next line dereferences the result.
        ASSERT_TRUE(a) << badge.toStdString();
        EXPECT_EQ(a->date, expected ? std::optional<QDateTime>(expected->startOfDay()) : std::nullopt)
            << badge.toStdString();
    }
}

TEST(TitckFeedTest, PagesWithoutCardsGiveNothing)
{
    // Noise from a fixed seed, so a failure can be repeated. The quint32 product wraps modulo
    // 2^32, and the top byte is used because the low bits of such a generator repeat after very
    // few steps; the lowest one merely alternates.
    QByteArray noise(64 * 1024, '\0');
    quint32 state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // These go to the parser without the page() wrapper. In the third the input ends inside the h2
    // tag, so that element never comes to exist and the card has no title.
    for (const QString& html : {QString(), QStringLiteral("<html><body><p>Bakım çalışması</p>"),
                                QStringLiteral("<a href=\"/d\" class=\"announcement-v2-card\"><h2"),
                                QString::fromUtf8(noise), QStringLiteral("<div>").repeated(5000)})
        EXPECT_TRUE(parseAnnouncements(html).isEmpty());
}

TEST(TitckFeedTest, DeepPagesAreReadWhole)
{
    // The card comes after the opening tags, so it lies at the bottom of the tree and is found
    // only if the whole depth is walked.
    const QString card = QStringLiteral("<a href=\"/duyuru/1\" class=\"announcement-v2-card\">"
                                        "<h3 class=\"announcement-v2-title\">Derinde</h3></a>");
    // Far deeper than a recursive walk of the tree could go, and formatting
    // elements left open.
    for (const QString& html : {QStringLiteral("<span>").repeated(300000) + card,
                                QStringLiteral("<div>").repeated(3000) + card + QStringLiteral("</div>").repeated(3000),
                                QStringLiteral("<b>").repeated(2000) + card}) {
        const QList<Announcement> items = parseAnnouncements(page(html));
        // Only the first 40 characters go into the message, enough to tell which opening tag was
        // repeated.
        ASSERT_EQ(items.size(), 1) << html.left(40).toStdString();
        EXPECT_EQ(items.front().title, QStringLiteral("Derinde"));
    }
}

TEST(TitckFeedTest, APageThatOverrunsItsBudgetIsRefused)
{
    // The card follows the costly markup in the table below, so finding it means that the parse
    // got past all of that.
    const QString card = QStringLiteral("<a href=\"/duyuru/1\" class=\"announcement-v2-card\">"
                                        "<h3 class=\"announcement-v2-title\">Bir</h3></a>");
    // 900 open elements reopened in 40 blocks make about 36,000 elements. Their class values
    // differ because an HTML parser reopens no more than three identical formatting elements.
    const QString reopened = QString::fromUtf8(test::reopenedFormattingPage(40));
    struct Case {
        const char* name;
        QString html;
        // The first member is the time allowed and memory is in bytes. Empty braces keep the
        // defaults.
        PageParseBudget budget;
        bool refused;
    };
    // The reopened page appears twice with the same markup: it passes under the default budget and
    // is refused at 4 MiB, so the memory limit alone decides. The many cards are refused as well,
    // not shortened to the first kMaxPageCards, since the budget covers the parse and the card
    // limit only its result.
    const Case cases[] = {
        // The parser takes seconds to minutes over these.
        {"ruby parts", QStringLiteral("<hr>text<rp></p><p>").repeated(50000) + card, {300ms}, true},
        {"nested blocks", QStringLiteral("<div>").repeated(200000) + card, {300ms}, true},
        // What the parser's tree may take.
        {"reopened, with memory", reopened + card, {}, false},
        {"reopened", reopened + card, {.memory = 4 * 1024 * 1024}, true},
        {"many cards", card.repeated(20000), {.memory = 4 * 1024 * 1024}, true},
    };
    for (const Case& c : cases) {
        // Both ways out check c.refused, so a refusal that fails to come is caught just like one
        // that should not. An exception of another type is not handled here and fails the test.
        try {
            const QList<Announcement> items = parseAnnouncements(page(c.html), titckAnnouncementsPage(), c.budget);
            EXPECT_FALSE(c.refused) << c.name;
            EXPECT_FALSE(items.isEmpty()) << c.name;
        } catch (const FormatError& e) {
            EXPECT_TRUE(c.refused) << c.name;
            // The message is compared too, so that a FormatError raised for another reason does
            // not pass as a refusal.
            EXPECT_EQ(e.message(), kPageRefused) << c.name;
        }
    }
}

TEST(TitckFeedTest, CardsNeitherNestNorMultiply)
{
    struct Case {
        const char* name;
        QString html;
        QStringList titles;
    };
    // Inside SVG a link nests in the one before it: the first holds them all.
    QString svg = QStringLiteral("<svg>");
    // Every %1 takes the same number, so card 7 has link /d/7, title T7 and tag e7. No link is
    // closed, and each one therefore lies inside all those before it.
    for (int i = 0; i < 200; ++i)
        svg += QStringLiteral("<a href=/d/%1 class=announcement-v2-card><g class=announcement-v2-title>T%1</g>"
                              "<g class=anno-badge-tag>e%1</g>")
                   .arg(i);
    // A card left open in a paragraph: the parser reopens it, title and all, in
    // every later paragraph.
    const QString openCard = QStringLiteral(
        "<p><a href=/d/1 class=announcement-v2-card><b class=announcement-v2-title>Bir");
    // Has its own link and title, and so shows that skipping copies of the first card does not
    // swallow a real card after it.
    const QString second = QStringLiteral(
        "<a href=/d/2 class=announcement-v2-card><span class=announcement-v2-title>İki</span></a>");
    // In the second case each of the 3000 later paragraphs gets a copy of the open link and title
    // around its "x", all with the same address. None of them may become a card or add to the
    // title, so one "Bir" is expected.
    const Case cases[] = {
        {"nested in SVG", svg, {QStringLiteral("T0")}},
        {"reopened in paragraphs", openCard + QStringLiteral("<p>x").repeated(3000), {QStringLiteral("Bir")}},
        {"reopened, then closed",
         openCard + QStringLiteral("</b><p>x<p>y</a>") + second,
         {QStringLiteral("Bir"), QStringLiteral("İki")}},
        // The parser moves the unclosed block, title and all, into a copy of the
        // link after the emptied original: the copy is the card.
        {"split by an unclosed block",
         QStringLiteral("<a href=/d/1 class=announcement-v2-card><div><h2 class=announcement-v2-title>Bir</h2></a>")
             + second,
         {QStringLiteral("Bir"), QStringLiteral("İki")}},
        // Outside SVG a link start closes the open one: two cards side by side.
        {"link within link",
         QStringLiteral("<a href=/d/1 class=announcement-v2-card><h2 class=announcement-v2-title>Bir</h2>") + second,
         {QStringLiteral("Bir"), QStringLiteral("İki")}},
    };
    for (const Case& c : cases) {
        const QStringList titles = titlesOf(parseAnnouncements(page(c.html)));
        // Checked before the lists are compared, so a page that multiplies its cards reports two
        // counts and not thousands of titles.
        ASSERT_EQ(titles.size(), c.titles.size()) << c.name;
        EXPECT_EQ(titles, c.titles) << c.name;
    }
    // The outer link holds all 200 titles and tags. Its title is still only the first, and its
    // tags stop at kMaxCardTags, counted from the front.
    const QList<Announcement> nested = parseAnnouncements(page(svg));
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested.front().url, QStringLiteral("https://www.titck.gov.tr/d/0"));
    EXPECT_EQ(nested.front().tags.size(), kMaxCardTags);
    EXPECT_EQ(nested.front().tags.front(), QStringLiteral("e0"));
}

TEST(TitckFeedTest, APageGivesItsFirstCardsUpToTheLimits)
{
    QList<QPair<QString, QString>> cards;
    QStringList expected;
    // Twenty cards more than the limit. The titles are the numbers from 1 up, so the comparison
    // shows both where the list ends and that its order is kept.
    for (int i = 1; i <= kMaxPageCards + 20; ++i) {
        cards.append({QStringLiteral("/duyuru/%1").arg(i), QString::number(i)});
        if (i <= kMaxPageCards)
            expected.append(QString::number(i));
    }
    EXPECT_EQ(titlesOf(parseAnnouncements(QString::fromUtf8(test::titckPage(cards)))), expected);

    // Cards as long as they may be: the first that fit the page's output.
    QString html;
    // The summary is exactly kMaxCardSummary one-byte letters. The title gets the same text behind
    // its number, so that it can reach its own limit.
    for (int i = 0; i < kMaxPageCards; ++i)
        html += QStringLiteral("<a href=/d/%1 class=announcement-v2-card><h2 class=announcement-v2-title>%1 %2</h2>"
                               "<p class=announcement-v2-desc>%2</p></a>")
                    .arg(i)
                    .arg(QStringLiteral("x").repeated(kMaxCardSummary));
    const QList<Announcement> full = parseAnnouncements(page(html));
    // The page's byte limit has to end the list before the card limit does.
    EXPECT_LT(full.size(), kMaxPageCards);
    // The lower bound: a card costs at most its title, its summary and a margin of 100 bytes for
    // the rest, so at least this many must fit. Stopping too early, or counting a card's bytes
    // twice, would fall below it.
    EXPECT_GT(full.size(), kMaxPageCardBytes / (kMaxCardTitle + kMaxCardSummary + 100));
    // The space after the number matters: without it "1" would also match the card that begins
    // with "10". Together the checks prove a run from 0 without gaps.
    for (qsizetype i = 0; i < full.size(); ++i)
        EXPECT_TRUE(full[i].title.startsWith(QString::number(i) + u' ')) << i;
}

TEST(TitckFeedTest, LongCardTextsAreCut)
{
    // Both letters take two bytes in UTF-8, so a cut at a byte limit can land inside a character.
    const QString longTitle = QStringLiteral("Şğ ").repeated(1000);
    const QString longSummary = QStringLiteral("özet metni ").repeated(1000);
    const QString longUnit = QStringLiteral("Birim ").repeated(100);
    // Three blank tags come first. They must not use up places, so the first tag kept is "Etiket
    // 0".
    QString tags = QStringLiteral("<span class=anno-badge-tag> </span>").repeated(3);
    // Twice as many tags as a card keeps, each of them too long as well.
    for (int i = 0; i < 2 * kMaxCardTags; ++i)
        tags += QStringLiteral("<span class=anno-badge-tag>Etiket %1 %2</span>").arg(i).arg(longUnit);
    const auto a = single(QStringLiteral("<a href=/d class=announcement-v2-card><span class=anno-badge-unit>%1</span>%2"
                                         "<h2 class=announcement-v2-title>%3</h2>"
                                         "<div class=announcement-v2-desc>%4</div></a>")
                              .arg(longUnit, tags, longTitle, longSummary));
    ASSERT_TRUE(a);
    const QString ellipsis = QStringLiteral("…");
    const std::tuple<const char*, QString, QString, int> texts[] = {
        {"title", a->title, longTitle, kMaxCardTitle},
        {"summary", a->summary, longSummary, kMaxCardSummary},
        {"unit", a->unit, longUnit, kMaxCardUnit},
        {"tag", a->tags.value(0), QStringLiteral("Etiket 0 ") + longUnit, kMaxCardTag},
    };
    for (const auto& [name, text, whole, limit] : texts) {
        // The limits count UTF-8 bytes, not characters, and include the ellipsis.
        EXPECT_LE(text.toUtf8().size(), limit) << name;
        // The cut may not waste room. The ellipsis takes 3 bytes, half of a two-byte letter can
        // cost 1 more and a dropped space another, which leaves at least limit - 5.
        EXPECT_GT(text.toUtf8().size(), limit - 8) << name;
        ASSERT_TRUE(text.endsWith(ellipsis)) << name;
        // Cut after a whole character, the white space before the cut dropped.
        EXPECT_TRUE(whole.startsWith(text.chopped(1))) << name;
        EXPECT_FALSE(text.chopped(1).endsWith(u' ')) << name;
    }
    ASSERT_EQ(a->tags.size(), kMaxCardTags);
    EXPECT_TRUE(a->tags.back().startsWith(QStringLiteral("Etiket %1 ").arg(kMaxCardTags - 1)));

    // A text at its limit is whole; a link past its limit leaves the card out.
    const QString fits = QStringLiteral("ş").repeated(kMaxCardTitle / 2);
    const auto whole = single(
        QStringLiteral("<a href=/d class=announcement-v2-card><h2 class=announcement-v2-title> %1 </h2></a>")
            .arg(fits));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->title, fits);
    // The slash and size - 1 letters make a link of exactly size characters. The limit applies to
    // the link as written, not to the longer resolved address.
    const auto link = [](int size) {
        return single(
            QStringLiteral("<a href=/%1 class=announcement-v2-card><h2 class=announcement-v2-title>X</h2></a>")
                .arg(QStringLiteral("d").repeated(size - 1)));
    };
    EXPECT_TRUE(link(kMaxCardLink).has_value());
    EXPECT_FALSE(link(kMaxCardLink + 1).has_value());
}
