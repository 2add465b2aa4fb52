/*
 * Checks how the data pack texts are read: the manifest with its extras, deltas, events and
 * announcements, the pack header, and the version comparisons. Most manifest tests change a valid
 * base record, turn it into JSON text and parse that, so the text reading is tested along with the
 * fields. The cases separate two outcomes: some bad values stop the reading with a FormatError,
 * others are dropped and read as absent. The expected values also fix the limits, the rounding and
 * which entry wins when several would fit. The tests share no state, and the helpers build a new
 * record on each call.
 */
#include "central/pharma_event.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "datapacks/data_pack_core.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The prefix followed by the number (a string literal + std::to_string trips
// a false GCC 12 overflow warning).
std::string formatsNumbered(const char* prefix, int n) { return (qs(prefix) + QString::number(n)).toStdString(); }

// A valid manifest with the given keys added or replaced.
Record manifestMap(const Record& extra = Record::object())
{
    // The hash is in upper case although the parser returns lower case. The size of 1000 is what
    // the delta tests measure against: a delta must be below 500 to be chosen.
    Record m = {{"format", "rudo-data-pack-manifest"},
                {"version", "2025.10.01"},
                {"file", "rudo-2025.10.01.gz"},
                {"sha256", "ABCDEF01"},
                {"bytes", 1000}};
    // A key in extra replaces the base value, even with null. A key cannot be removed this way, so
    // a test that needs one missing has to erase it from the returned record.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

DataPackManifest parsed(const Record& extra = Record::object())
{
    // Going through dump() gives the parser real JSON text. A FormatError is not caught here, so
    // it reaches formatErrorOf when a test wraps the call.
    return DataPackManifest::parse(QString::fromStdString(manifestMap(extra).dump()));
}

Record announcement(const std::string& id, const std::string& title = "Başlık", const std::string& text = "Metin")
{
    // Level, date and until are left out, so an entry built here is valid with only these three
    // texts.
    return {{"id", id}, {"title", title}, {"text", text}};
}

Record extraEntry(const Record& extra = Record::object())
{
    // The smallest entry the tests treat as valid. It has no title, bytes or bundled key, so the
    // defaults show when nothing is added.
    Record e = {{"id", "ek1"}, {"file", "ek1.gz"}, {"sha256", "FF00"}, {"root", "kok"}, {"version", "3"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        e[it.key()] = it.value();
    return e;
}

// The size is a Record and not a number so that a test can also pass a text such as "10" or a
// fraction such as 0.5.
Record delta(const std::string& from, const Record& bytes, const std::string& file = "d.gz")
{
    return {{"from", from}, {"file", file}, {"sha256", "AA"}, {"bytes", bytes}};
}

QString formatErrorOf(const std::function<void()>& f)
{
    // Only FormatError is turned into a message. Any other exception leaves the helper and fails
    // the test, so a wrong exception type cannot pass as an expected error.
    try {
        f();
    } catch (const FormatError& e) {
        return e.message();
    }
    // An empty result means that nothing was thrown, which makes a missing error differ from every
    // expected message.
    return {};
}

} // namespace

TEST(DataPackManifest, ReadsTheRequiredKeysAndDefaults)
{
    const DataPackManifest m = DataPackManifest::parse(
        qs(R"({"format":"rudo-data-pack-manifest","version":"7","file":"p.gz","sha256":"AbC","other":1})"));
    EXPECT_EQ(m.version, qs("7"));
    EXPECT_EQ(m.file, qs("p.gz"));
    // Hashes are stored in lower case, "AbC" as "abc", so later comparisons need not care how the
    // manifest wrote them.
    EXPECT_EQ(m.sha256, qs("abc"));
    EXPECT_EQ(m.bytes, 0);
    EXPECT_TRUE(m.announcements.empty());
    EXPECT_TRUE(m.events.empty());
    EXPECT_TRUE(m.extras.empty());
    EXPECT_TRUE(m.deltas.empty());
    EXPECT_FALSE(m.noticeAppVersion || m.noticeMinAppVersion || m.appUrl || m.filesBaseUrl);
}

TEST(DataPackManifest, BadTextsFailWithTheirMessages)
{
    const QString notManifest = qs("Bu bir veri paketi manifesti değil.");
    const QString missing = qs("Manifest eksik: version, file, sha256 gerekli.");
    // The cases follow the stages of the check: JSON syntax first, then the format name, then the
    // required keys. A version given as the number 1 counts as missing and is not converted to
    // text.
    const struct {
        std::string text;
        QString message;
    } cases[] = {
        {"{\"format\": ", qs("Manifest geçerli JSON değil.")},
        {"", qs("Manifest geçerli JSON değil.")},
        {"[1, 2]", notManifest},
        {R"({"format":"rudo-data-pack","version":"1","file":"f","sha256":"s"})", notManifest},
        {R"({"version":"1","file":"f","sha256":"s"})", notManifest},
        {R"({"format":"rudo-data-pack-manifest","version":"1","file":"f"})", missing},
        {R"({"format":"rudo-data-pack-manifest","version":1,"file":"f","sha256":"s"})", missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatErrorOf([&] { DataPackManifest::parse(QString::fromStdString(c.text)); }), c.message) << c.text;

    // Type errors have a Turkish text that names the key.
    const Record typeErrors[] = {
        {{"bytes", "1000"}},
        {{"extras", Record::object()}},
        {{"extras", Record::array({extraEntry({{"title", 5}})})}},
        {{"extras", Record::array({extraEntry({{"bundled", "evet"}})})}},
        {{"extras", Record::array({extraEntry({{"menus", "3"}})})}},
        {{"extras", Record::array({extraEntry({{"lazyFiles", {{"count", "2"}}}})})}},
        {{"counts", {{"menus", "3"}}}},
        {{"counts", Record::object()}, {"createdAt", 5}},
    };
    // These keys are strict: a wrong type rejects the whole manifest, even when it sits deep
    // inside one extra, as with the count in lazyFiles.
    for (const Record& extra : typeErrors) {
        const QString message = formatErrorOf([&] { parsed(extra); });
        EXPECT_TRUE(message.contains(qs("bozuk")) && message.contains(QLatin1Char('"'))) << extra.dump();
    }
    EXPECT_EQ(formatErrorOf([] { parsed({{"bytes", "1000"}}); }), qs("Manifest bozuk: \"bytes\" bir sayı değil."));
}

TEST(DataPackManifest, ToleratedKeysOfTheWrongTypeReadAsAbsent)
{
    // Unlike the strict keys above, these leave the manifest usable. Note "counts": a text in
    // place of the object is passed over, while an object holding a text as a number is an error.
    const DataPackManifest m = parsed({{"deltas", {{"from", "1"}}},
                                       {"announcements", "yok"},
                                       {"events", {{"id", "e"}}},
                                       {"appUrl", 5},
                                       {"appVersion", "1.51"},
                                       {"minAppVersion", "v1.2.3"},
                                       {"filesBaseUrl", "ftp://example.org/"},
                                       {"counts", "çok"}});
    EXPECT_TRUE(m.deltas.empty());
    EXPECT_TRUE(m.announcements.empty());
    EXPECT_TRUE(m.events.empty());
    EXPECT_FALSE(m.appUrl || m.noticeAppVersion || m.noticeMinAppVersion || m.filesBaseUrl);

    // Accepted notice versions are kept exactly as written, with build number and outer spaces, so
    // code that shows or compares them gets the raw text. The appUrl value is not checked for
    // being a real address.
    const DataPackManifest v = parsed({{"appVersion", "1.51.0+7"}, {"minAppVersion", " 1.2.3 "}, {"appUrl", "x"}});
    EXPECT_EQ(v.noticeAppVersion, qs("1.51.0+7"));
    EXPECT_EQ(v.noticeMinAppVersion, qs(" 1.2.3 "));
    EXPECT_EQ(v.appUrl, qs("x"));
}

TEST(DataPackManifest, FilesBaseUrlTakesHttpsAndLoopbackHttp)
{
    // An accepted base address always ends in one slash, added only when it is missing, so a file
    // name can be appended directly. Plain http passes only for the loopback hosts, and an address
    // without a host gives no value.
    const struct {
        const char* value;
        std::optional<QString> expected;
    } cases[] = {
        {"https://veri.example.org/dosyalar", qs("https://veri.example.org/dosyalar/")},
        {"https://veri.example.org/", qs("https://veri.example.org/")},
        {"http://veri.example.org/", std::nullopt},
        {"http://127.0.0.1:8080/f", qs("http://127.0.0.1:8080/f/")},
        {"http://localhost/", qs("http://localhost/")},
        {"http://[::1]:9000/", qs("http://[::1]:9000/")},
        {"https:///yol", std::nullopt},
        {"dosyalar/", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed({{"filesBaseUrl", c.value}}).filesBaseUrl, c.expected) << c.value;
}

TEST(DataPackManifest, ExtrasAndTheirDefaults)
{
    // Five entries give three extras. The text is skipped, and ek2 is skipped because its root is
    // null; neither is an error, in contrast to a title of the wrong type.
    const Record extras = Record::array({
        extraEntry(),
        "metin",
        extraEntry({{"id", "ek2"}, {"root", nullptr}}),
        extraEntry({{"id", "ek3"},
                    {"title", "Üçüncü"},
                    {"bytes", 12.9},
                    {"bundled", false},
                    {"contentSha256", "DEAD"},
                    {"lazyFiles", {{"count", 4}, {"bytes", 4096.7}}},
                    {"parent", "ek1"},
                    {"menus", 3},
                    {"contents", 1.5}}),
        extraEntry({{"id", "ek4"}, {"lazyFiles", Record::array({1, 2})}, {"parent", 9}, {"contentSha256", 1}}),
    });
    const DataPackManifest m = parsed({{"extras", extras}});
    // ASSERT stops the test here when the size is wrong, since the indexing below would otherwise
    // read past the end.
    ASSERT_EQ(m.extras.size(), 3u);

    const DataPackExtra& plain = m.extras[0];
    EXPECT_EQ(plain.id, qs("ek1"));
    // Without a title the id takes its place, so there is a text to show.
    EXPECT_EQ(plain.title, qs("ek1"));
    EXPECT_EQ(plain.sha256, qs("ff00"));
    EXPECT_EQ(plain.root, qs("kok"));
    EXPECT_EQ(plain.version, qs("3"));
    EXPECT_EQ(plain.bytes, 0);
    EXPECT_TRUE(plain.bundled);
    EXPECT_EQ(plain.lazyFileCount, 0);
    EXPECT_FALSE(plain.contentSha256 || plain.parent);

    const DataPackExtra& full = m.extras[1];
    EXPECT_EQ(full.title, qs("Üçüncü"));
    // Fractions are cut off, not rounded: 12.9 becomes 12, and 4096.7 below becomes 4096.
    EXPECT_EQ(full.bytes, 12);
    EXPECT_FALSE(full.bundled);
    EXPECT_EQ(full.contentSha256, qs("dead"));
    EXPECT_EQ(full.lazyFileCount, 4);
    EXPECT_EQ(full.lazyFileBytes, 4096);
    EXPECT_EQ(full.parent, qs("ek1"));

    const DataPackExtra& loose = m.extras[2];
    // An array in place of the lazyFiles object reads as no lazy files, and a number as parent or
    // contentSha256 reads as absent. The entry itself stays.
    EXPECT_EQ(loose.lazyFileCount, 0);
    EXPECT_EQ(loose.lazyFileBytes, 0);
    EXPECT_FALSE(loose.parent || loose.contentSha256);
}

TEST(DataPackManifest, DeltasSkipBadEntriesAndChooseTheFirstSmallEnough)
{
    // Four of the nine entries remain. The number 7, the entry without sha256, the text size and
    // the sizes 0 and 0.5 are dropped; 0.5 has no whole byte left once the fraction is cut.
    const Record deltas = Record::array({
        delta("2025.09.01", 300, "eski.gz"),
        delta("2025.09.30", 500, "buyuk.gz"),
        7,
        delta("2025.09.30", 0),
        delta("2025.09.30", 0.5),
        delta("2025.09.30", "10"),
        {{"from", "2025.09.30"}, {"file", "d.gz"}, {"bytes", 10}},
        delta("2025.09.30", 499.9, "ilk.gz"),
        delta("2025.09.30", 100, "ikinci.gz"),
    });
    const DataPackManifest m = parsed({{"deltas", deltas}});
    ASSERT_EQ(m.deltas.size(), 4u);
    EXPECT_EQ(m.deltas[0].sha256, qs("aa"));

    // The first fitting entry in list order wins, not the smallest. The 300 byte delta starts from
    // another version, 500 is exactly half of 1000 and fails, 499.9 is cut to 499 and passes, so
    // the later one of 100 bytes is never chosen.
    const auto chosen = m.deltaFor(qs("2025.09.30"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->file, qs("ilk.gz"));
    EXPECT_EQ(chosen->bytes, 499);
    EXPECT_FALSE(m.deltaFor(std::nullopt));
    EXPECT_FALSE(m.deltaFor(qs("2025.08.01")));

    // 500 of 1000 bytes is not less than half.
    const DataPackManifest half = parsed({{"deltas", Record::array({delta("1", 500)})}});
    EXPECT_FALSE(half.deltaFor(qs("1")));
    // Without the full pack's size no delta qualifies.
    Record noBytes = manifestMap({{"deltas", Record::array({delta("1", 1)})}});
    // With the key gone the size reads as 0, and not even a delta of 1 byte is less than half of
    // that.
    noBytes.erase("bytes");
    EXPECT_FALSE(DataPackManifest::parse(QString::fromStdString(noBytes.dump())).deltaFor(qs("1")));
    // Huge sizes do not overflow the comparison.
    const DataPackManifest huge = parsed({{"bytes", 1e30}, {"deltas", Record::array({delta("1", 1e30)})}});
    EXPECT_FALSE(huge.deltaFor(qs("1")));
}

TEST(DataPackManifest, KeepsTheValidEventsAsEventRecords)
{
    const auto ev = [](const char* id, const char* title) {
        return Record{{"id", id}, {"title", title}, {"start", "2026-10-06"}, {"kind", "fuar"}};
    };
    Record invalid = ev("bozuk", "Bozuk");
    // The end lies before the start of 2026-10-06, which makes the event invalid.
    invalid["end"] = "2026-10-01";
    // The number and the invalid event are skipped, and of the two events with id "a" the first is
    // kept. That leaves "Bir" and then "b".
    const Record events = Record::array({ev("a", "Bir"), 5, invalid, ev("a", "İki"), ev("b", "Üç")});
    const DataPackManifest m = parsed({{"events", events}});
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0].title, qs("Bir"));
    EXPECT_EQ(m.events[0].kind, EventKind::fuar);
    EXPECT_EQ(m.events[1].id, qs("b"));
}

TEST(DataPackAnnouncements, KeepTwentyValidUniqueOnes)
{
    Record list = Record::array();
    list.push_back(announcement("a0"));
    list.push_back(announcement("bos", "   "));
    list.push_back(announcement("a0", "Tekrar"));
    list.push_back(42);
    // Together with a0 this makes 25 valid entries. The blank, repeated and non-object ones must
    // not use up places, so the twentieth kept is a19 and a20 to a24 fall away.
    for (int i = 1; i < 25; ++i)
        list.push_back(announcement(formatsNumbered("a", i)));
    const auto out = parseAnnouncementsLenient(list);
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[0].title, qs("Başlık"));
    EXPECT_EQ(out[19].id, qs("a19"));
    // A single announcement object that is not inside an array gives an empty list, not an error.
    EXPECT_TRUE(parseAnnouncementsLenient(announcement("tek")).empty());
}

TEST(DataPackAnnouncements, TrimCutLevelAndDates)
{
    const std::string id70(70, 'i');
    const std::string id64(64, 'j');
    // The first entry goes over each length limit and has an unknown level spelling and an
    // unreadable until; it is repaired, not dropped. The third is dropped because its id is a
    // number.
    const Record list = Record::array({
        {{"id", "  " + id70 + " "},
         {"title", std::string(130, 't')},
         {"text", std::string(1200, 'm')},
         {"level", "WARNING"},
         {"date", "2025-03-07T23:30:00"},
         {"until", "dün"}},
        {{"id", id64},
         {"title", " Uyarı "},
         {"text", "Metin"},
         {"level", "warning"},
         {"date", "2025-03-07"},
         {"until", "2025-04-01T08:00:00Z"}},
        {{"id", 5}, {"title", "Sayı"}, {"text", "Metin"}},
    });
    const auto out = parseAnnouncementsLenient(list);
    ASSERT_EQ(out.size(), 2u);
    // Trimming comes before cutting. Cut first, the two leading spaces would take two of the 64
    // places and leave only 62 letters.
    EXPECT_EQ(out[0].id, QString(64, QLatin1Char('i')));
    EXPECT_EQ(out[0].title.size(), 120);
    EXPECT_EQ(out[0].text.size(), 1000);
    // The level is matched by exact case: "WARNING" is not recognised and falls back to info.
    EXPECT_EQ(out[0].level, DataPackAnnouncementLevel::info);
    EXPECT_FALSE(out[0].until);
    EXPECT_EQ(out[1].id, QString::fromStdString(id64));
    EXPECT_EQ(out[1].title, qs("Uyarı"));
    EXPECT_EQ(out[1].level, DataPackAnnouncementLevel::warning);

    const Record first = out[0].toMap();
    // Dates keep only their day, so 23:30 on 2025-03-07 stays that day. An until without a value
    // is left out of the map and not written as null.
    EXPECT_EQ(first.dump(), Record({{"id", id70.substr(0, 64)},
                                    {"title", std::string(120, 't')},
                                    {"text", std::string(1000, 'm')},
                                    {"level", "info"},
                                    {"date", "2025-03-07"}})
                                .dump());
    const Record second = out[1].toMap();
    EXPECT_EQ(second["date"], "2025-03-07");
    EXPECT_EQ(second["until"], "2025-04-01");
    EXPECT_EQ(second["level"], "warning");

    // The map form reads back the same.
    const auto again = parseAnnouncementsLenient(Record::array({first, second}));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].toMap(), second);
    EXPECT_EQ(again[0].toMap(), first);
}

TEST(DataPackAnnouncements, CutKeepsSurrogatePairsWhole)
{
    // 63 letters, then a character outside the basic plane at units 64 and 65.
    const QString id = QString(63, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F48A") + qs("b");
    const Record list = Record::array({{{"id", id.toStdString()}, {"title", "T"}, {"text", "M"}}});
    const auto out = parseAnnouncementsLenient(list);
    ASSERT_EQ(out.size(), 1u);
    // A plain cut at 64 units would keep half of the pair. The whole character is dropped instead,
    // so the result is 63 units long, shorter than the limit.
    EXPECT_EQ(out[0].id, QString(63, QLatin1Char('a')));
}

TEST(DataPackHeader, CountsExtraAndTypes)
{
    // Counts are cut toward zero: 3.9 gives 3 and -2.7 gives -2, so a negative count is not
    // rejected.
    const DataPackHeader h = DataPackHeader::fromMap(
        {{"format", "rudo-data-pack"},
         {"version", "5"},
         {"createdAt", "2025-01-01"},
         {"counts", {{"menus", 3.9}, {"contents", -2.7}, {"drugs", 7}, {"codes", 0}}},
         {"extra", {{"id", "ek1"}, {"root", "kok"}}}});
    EXPECT_EQ(h.version, qs("5"));
    EXPECT_EQ(h.menus, 3);
    EXPECT_EQ(h.contents, -2);
    EXPECT_EQ(h.drugs, 7);
    EXPECT_EQ(h.files, 0);
    EXPECT_FALSE(h.filesCounted);
    EXPECT_EQ(h.id, qs("ek1"));
    EXPECT_EQ(h.root, qs("kok"));

    // A files count of 0 that is present differs from a missing one: both read as 0, and only
    // filesCounted tells them apart.
    const DataPackHeader bare = DataPackHeader::fromMap({{"version", "5"}, {"counts", {{"files", 0}}}});
    EXPECT_TRUE(bare.filesCounted);
    EXPECT_FALSE(bare.id || bare.root);

    // Here a wrong type is an error, also for root inside extra, and so is a missing version. Only
    // the presence of a message is checked, not its wording.
    const Record bad[] = {
        {{"version", 5}},
        Record::object(),
        Record::array(),
        {{"version", "5"}, {"counts", Record::array()}},
        {{"version", "5"}, {"counts", {{"files", "2"}}}},
        {{"version", "5"}, {"extra", "ek"}},
        {{"version", "5"}, {"extra", {{"root", 1}}}},
        {{"version", "5"}, {"createdAt", false}},
    };
    for (const Record& map : bad)
        EXPECT_FALSE(formatErrorOf([&] { DataPackHeader::fromMap(map); }).isEmpty()) << map.dump();
}

TEST(DataPackVersions, ApplicationVersions)
{
    // Spaces around the version and before the plus sign are accepted.
    const auto v = parseAppVersion(qs(" 1.51.0 +7"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->major, 1);
    EXPECT_EQ(v->minor, 51);
    EXPECT_EQ(v->patch, 0);
    // Exactly three groups of plain digits are required. Signs are refused even where a number
    // parser would take them, and a part too large for a 32-bit integer gives no version.
    for (const char* bad : {"1.51", "v1.2.3", "1.2.3.4", "1.-2.3", "1.+2.3", "1..3", "", "1.2.x", "1.2.99999999999"})
        EXPECT_FALSE(parseAppVersion(qs(bad))) << bad;

    EXPECT_EQ(compareAppVersions(qs("1.50.0"), qs("1.50.1")), -1);
    // The result is the difference of the first parts that differ, here 50 - 9 = 41, not just -1,
    // 0 or 1. Parts compare as numbers, so 1.50 is above 1.9.
    EXPECT_EQ(compareAppVersions(qs("1.50.0"), qs("1.9.0")), 41);
    EXPECT_EQ(compareAppVersions(qs("2.0.0+5"), qs("2.0.0")), 0);
    // A version that cannot be read compares as 0.0.0, so it is equal to that and older than
    // 0.0.1.
    EXPECT_EQ(compareAppVersions(qs("bozuk"), qs("0.0.0")), 0);
    EXPECT_LT(compareAppVersions(qs("bozuk"), qs("0.0.1")), 0);
}

TEST(DataPackVersions, DataPackVersionsCompareAsText)
{
    EXPECT_TRUE(isNewerDataPackVersion(qs("2025.10.01"), qs("2025.09.30")));
    // Characters are compared from the left, so "10" is older than "9" because "1" comes before
    // "9". Dates order correctly only because month and day have leading zeros.
    EXPECT_FALSE(isNewerDataPackVersion(qs("10"), qs("9")));
    EXPECT_FALSE(isNewerDataPackVersion(qs("2025.10.01"), qs("2025.10.01")));
    // When one version is the beginning of the other, the longer one is newer.
    EXPECT_TRUE(isNewerDataPackVersion(qs("2025.10.01a"), qs("2025.10.01")));
    EXPECT_TRUE(isNewerDataPackVersion(qs("1"), qs("")));
    EXPECT_TRUE(isNewerDataPackVersion(qs(""), std::nullopt));
}
