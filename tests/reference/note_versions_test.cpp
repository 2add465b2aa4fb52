/*
 * Checks how replaced note texts are kept: recordIfChanged() appends the old text to a list stored
 * under the note's id, and of(), count() and allStamps() read that list with different strictness.
 * An entry holds the time, the packed text and its length. The clock is set by hand, so the stored
 * times can be compared exactly. Several tests write damaged lists straight into the box, and the
 * last one goes through ContentRepository::update() to see that a failing version write does not
 * stop the edit.
 */
#include "common/failing_box.h"
#include "core/gzip.h"
#include "core/tr_date.h"
#include "reference/note_versions.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"
#include "tree_test_support.h"

using namespace rudo;

namespace {

class NoteVersionsTest : public test::TreeTest {
protected:
    // The clock is fixed with milliseconds, so that a time losing them on its way through the box
    // would show up.
    void SetUp() override
    {
        TreeTest::SetUp();
        box = open(kContentVersionsBox);
        TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(14, 3, 12, 123)));
    }

    // Runs one recording to its end and tells whether something was stored. The new text comes
    // first and the old one second; the old one is what gets kept.
    bool record(const std::optional<QString>& newText, const std::optional<QString>& oldText,
                const QString& id = QStringLiteral("n1"))
    {
        return test::runTask(NoteVersions::recordIfChanged(box, id, newText, oldText));
    }

    // Builds an entry of the stored form, which the tests then damage one field at a time. The
    // length is in UTF-16 units, as QString counts them.
    static Record entry(const char* at, const QString& text)
    {
        Record e = Record::object();
        e["at"] = at;
        e["gz"] = NoteVersions::pack(text).toStdString();
        e["n"] = text.size();
        return e;
    }

    std::shared_ptr<Box> box;
};

QString textOf(int length, QChar fill = QLatin1Char('a')) { return QString(length, fill); }

} // namespace

TEST_F(NoteVersionsTest, RecordsOnlyReplacedTextsOfAtLeastTwoHundredCharacters)
{
    struct Case {
        const char* name;
        std::optional<QString> oldText;
        std::optional<QString> newText;
        bool stored;
    };
    // The limit looks at the old text: 199 characters are let go, 200 are kept, however short the
    // new text is. An absent new text counts as a change, an absent old text leaves nothing to
    // keep.
    const Case cases[] = {
        {"199 characters", textOf(199), QStringLiteral("yeni"), false},
        {"200 characters, changed", textOf(200), QStringLiteral("yeni"), true},
        {"identical text", textOf(300), textOf(300), false},
        {"new item (no old text)", std::nullopt, textOf(300), false},
        {"cleared text", textOf(200), std::nullopt, true},
        {"cleared to empty", textOf(250), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a version from the case before would raise the count of the next one.
        box->clear();
        EXPECT_EQ(record(c.newText, c.oldText), c.stored);
        EXPECT_EQ(NoteVersions::count(box, QStringLiteral("n1")), c.stored ? 1 : 0);
        // A refused recording must not leave an empty list behind, which the count of 0 alone
        // would not reveal.
        EXPECT_EQ(box->containsKey(QStringLiteral("n1")), c.stored);
    }
    // A closed box stores nothing.
    EXPECT_FALSE(test::runTask(NoteVersions::recordIfChanged(nullptr, QStringLiteral("n1"), {}, textOf(300))));
}

TEST_F(NoteVersionsTest, StoredEntryHasLocalTimeGzipBase64AndUtf16Length)
{
    // Characters outside the basic plane count two units each.
    const QString old = textOf(198) + QStringLiteral("😀") + QStringLiteral("ğüşİ");
    ASSERT_TRUE(record(QStringLiteral("yeni"), old));
    const std::vector<Record> raw = NoteVersions::rawEntries(box, QStringLiteral("n1"));
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0]["at"], "2026-10-06T14:03:12.123");
    // 198 letters, 2 units for the emoji and 4 for the Turkish letters make 204.
    EXPECT_EQ(raw[0]["n"], 204);
    const QByteArray gz = QByteArray::fromStdString(raw[0]["gz"].get<std::string>());
    // With this option a foreign character makes the decoding fail instead of being skipped, so
    // success shows that the text is pure Base64.
    const auto bytes = QByteArray::fromBase64Encoding(gz, QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes.decoded.startsWith("\x1f\x8b\x08")); // a gzip member
    EXPECT_EQ(QString::fromUtf8(gunzip(*bytes)), old);

    const auto versions = NoteVersions::of(box, QStringLiteral("n1"));
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].text, old);
    EXPECT_EQ(versions[0].at, TrClock::now());
}

TEST_F(NoteVersionsTest, TheNinthRecordingDropsTheOldestAndReadingIsNewestFirst)
{
    // Each round has its own day and its own length, 200 to 208, so the versions that remain can
    // be told apart by either.
    for (int i = 0; i < 9; ++i) {
        TrClock::setNow(QDateTime(QDate(2026, 10, 1 + i), QTime(10, 0)));
        ASSERT_TRUE(record(QStringLiteral("yeni"), textOf(200 + i)));
    }
    EXPECT_EQ(NoteVersions::count(box, QStringLiteral("n1")), 8);
    const auto versions = NoteVersions::of(box, QStringLiteral("n1"));
    ASSERT_EQ(versions.size(), 8u);
    EXPECT_EQ(versions.front().text.size(), 208);
    EXPECT_EQ(versions.front().at.date(), QDate(2026, 10, 9));
    EXPECT_EQ(versions.back().text.size(), 201); // the first (200) was dropped
}

TEST_F(NoteVersionsTest, UnreadableTimesDamagedListsAndBrokenTextsAreHandled)
{
    // One byte to a character, so the unpacked text is exactly one byte over the limit.
    const QString big(NoteVersions::kMaxTextBytes + 1, QLatin1Char('x'));
    Record missingGz = entry("2026-10-02T10:00:00.000", textOf(200));
    missingGz.erase("gz");
    Record badGz = entry("2026-10-03T10:00:00.000", textOf(200));
    badGz["gz"] = "bu base64 değil!";
    Record notGzip = entry("2026-10-04T10:00:00.000", textOf(200));
    // Proper Base64 whose content is no gzip data, so it fails one step later than the entry
    // before.
    notGzip["gz"] = QByteArray("düz metin").toBase64().toStdString();
    Record numberAt = entry("x", QStringLiteral("sayı"));
    numberAt["at"] = 20261005;
    box->put(QStringLiteral("n1"), Record::array({
                                       entry("dün değil", QStringLiteral("eski")),
                                       entry("2026-10-06T14:03:12.123456", QStringLiteral("altı hane")), missingGz,
                                       badGz, notGzip, entry("2026-10-05T10:00:00.000", big), // over the 16 MiB cap
                                       numberAt,
                                       "bir metin", // not a map: dropped
                                   }));
    // Counting takes each entry that is a map, readable text or not; of the eight values just the
    // plain text is left out.
    EXPECT_EQ(NoteVersions::count(box, QStringLiteral("n1")), 7);
    const auto versions = NoteVersions::of(box, QStringLiteral("n1"));
    ASSERT_EQ(versions.size(), 3u);
    // Newest first means the reverse of the stored order, not a sort by time: this entry falls
    // back to the year 2000 and still stands before one from 2026.
    EXPECT_EQ(versions[0].text, QStringLiteral("sayı"));
    EXPECT_EQ(versions[0].at, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(versions[1].text, QStringLiteral("altı hane"));
    // The six digits of the fraction are cut to milliseconds, .123456 to .123.
    EXPECT_EQ(versions[1].at, QDateTime(QDate(2026, 10, 6), QTime(14, 3, 12, 123)));
    EXPECT_EQ(formatDateTimeShort(versions[2].at), QStringLiteral("01.01.2000 00:00"));
    // The four are the absent, the undecodable, the non-gzip and the oversized text. A bad time
    // alone does not count as damage, as the text can still be shown.
    EXPECT_EQ(CorruptRecords::counts().value(kContentVersionsBox), 4);

    // A value that is not a list reads as absent; the next recording rewrites it.
    box->put(QStringLiteral("n2"), Record::object({{"at", "2026-10-01"}}));
    EXPECT_EQ(NoteVersions::count(box, QStringLiteral("n2")), 0);
    EXPECT_TRUE(NoteVersions::of(box, QStringLiteral("n2")).empty());
    ASSERT_TRUE(record(QStringLiteral("yeni"), textOf(200), QStringLiteral("n2")));
    EXPECT_EQ(box->get(QStringLiteral("n2"))->size(), 1u);
    // The damaged list of n1 is rewritten without the entry that is not a map.
    ASSERT_TRUE(record(QStringLiteral("yeni"), textOf(200)));
    // Seven maps and the new entry make 8, which is just the most a list keeps, so none of the old
    // ones is pushed out, not even those with unreadable texts.
    EXPECT_EQ(box->get(QStringLiteral("n1"))->size(), 8u);
    EXPECT_EQ(NoteVersions::count(box, QStringLiteral("n1")), 8);
}

TEST_F(NoteVersionsTest, StampsCarryTheStoredLengthsWithoutDecompressing)
{
    Record fractional = entry("2026-10-01T08:00:00.000", QStringLiteral("x"));
    fractional["n"] = 250.9;
    Record missing = entry("kötü", QStringLiteral("x"));
    missing.erase("n");
    Record broken = entry("2026-10-02T08:00:00.000", QStringLiteral("x"));
    broken["gz"] = "!!!";
    broken["n"] = 300;
    box->put(QStringLiteral("b"), Record::array({fractional, missing}));
    box->put(QStringLiteral("a"), Record::array({broken}));
    const auto stamps = NoteVersions::allStamps(box);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps[0].noteId, QStringLiteral("a"));
    // The packed text of this entry cannot be decoded, yet its stamp is complete, because the
    // length is taken from the stored number.
    EXPECT_EQ(stamps[0].previousLength, 300);
    EXPECT_EQ(stamps[1].noteId, QStringLiteral("b"));
    // A fractional length is cut, not rounded: 250.9 gives 250. Without a length the stamp says 0,
    // as the last one shows.
    EXPECT_EQ(stamps[1].previousLength, 250);
    EXPECT_EQ(stamps[1].replacedAt, QDateTime(QDate(2026, 10, 1), QTime(8, 0)));
    EXPECT_EQ(stamps[2].previousLength, 0);
    EXPECT_EQ(stamps[2].replacedAt, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(NoteVersions::allStamps(nullptr).empty());
}

TEST_F(NoteVersionsTest, AnEditKeepsTheReplacedTextAndAFailingVersionWriteStillSavesTheEdit)
{
    openReferenceBoxes();
    auto usage = open(kUsageStatsBox);
    putMenu(menu("m", "Menü"));
    ContentItem item = note("c1", "m", 0, "");
    item.noteText = textOf(220);
    putItem(item);

    item.noteText = QStringLiteral("ilk düzeltme");
    test::runTask(ContentRepository::update(item));
    auto versions = NoteVersions::of(box, QStringLiteral("c1"));
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].text, textOf(220));

    // The version box refuses writes: the edit is stored, the caches show it and
    // the error is in the usage records.
    item.noteText = textOf(230, QLatin1Char('b'));
    // The text replaced here is far below 200 characters, so no version is added. This edit puts a
    // long text in place, which the next one must try to keep.
    test::runTask(ContentRepository::update(item));
    EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("c1"))->noteText, item.noteText);
    // From here on the version box refuses writes, while the box with the contents still takes
    // them.
    test::FailingBox::install(kContentVersionsBox);
    ContentItem again = item;
    again.noteText = QStringLiteral("ikinci düzeltme");
    EXPECT_NO_THROW(test::runTask(ContentRepository::update(again)));
    EXPECT_EQ(ContentRepository::storedItem(QStringLiteral("c1"))->noteText, again.noteText);
    // Looks in the repository's list as well as in the stored item, since an error between the two
    // updates would leave the list with the old text.
    const auto it = std::find_if(ContentRepository::all().begin(), ContentRepository::all().end(),
                                 [](const ContentItem& c) { return c.id == QStringLiteral("c1"); });
    ASSERT_NE(it, ContentRepository::all().end());
    EXPECT_EQ(it->noteText, again.noteText);
    // With no error recorded the key is absent; the empty list then fails the size check instead
    // of the access.
    const Record errors = usage->get(QStringLiteral("errors")).value_or(Record::array());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["m"], "Disk dolu.");
    EXPECT_EQ(errors[0]["w"], "ContentRepository.update");
    // The one version is the text of 220 characters from the first edit.
    EXPECT_EQ(NoteVersions::count(box, QStringLiteral("c1")), 1); // the failed one is not there
}
