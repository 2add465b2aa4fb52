// The merged events list and the local events store.
#include "central/central_boxes.h"
#include "central/events_service.h"
#include "common/failing_box.h"
#include "common/print_qstring.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/event_links.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how the events service merges built-in, remote and local events into one list, and what
// it accepts into the local store. The tests seed the two boxes with list text or go through
// saveLocal, then read back through all(), local() and remote(). The service is one shared
// instance, so the boxes each test opens in SetUp and closes in TearDown carry the state under
// test.
PharmaEvent event(const QString& id, const QString& title, QDate start)
{
    PharmaEvent e;
    e.id = id;
    e.title = title;
    e.kind = EventKind::kongre;
    e.start = start;
    e.end = start;
    return e;
}

// Gives the form in which both boxes hold a list: one text value with the dumped array of toMap()
// records, not a record. Seeding with anything else tests the unreadable case instead.
std::string listText(const std::vector<PharmaEvent>& events)
{
    Record list = Record::array();
    for (const PharmaEvent& e : events)
        list.push_back(e.toMap());
    return list.dump();
}

QStringList ids(const std::vector<PharmaEvent>& events)
{
    QStringList out;
    for (const PharmaEvent& e : events)
        out << e.id;
    return out;
}

class EventsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        meta = BoxStore::openBox(kDataPackMetaBoxName);
    }
    void TearDown() override { BoxStore::closeAll(); }

    EventsService& service = EventsService::instance();
    std::shared_ptr<Box> settings;
    std::shared_ptr<Box> meta;
};

} // namespace

TEST_F(EventsServiceTest, BuiltInEventsComeFirstInStartOrder)
{
    const std::vector<PharmaEvent> all = service.all();
    EXPECT_EQ(ids(all),
              (QStringList{u"cphi-milan-2026"_s, u"tip-eczacilik-kongresi-2026"_s, u"farmasotik-kimya-kongresi-2026"_s,
                           u"tuked-2027"_s, u"fip-kuala-lumpur-2027"_s}));
    EXPECT_FALSE(all.back().verifiedAt);
    // No official page has been checked: no built-in event carries an address
    // until its setting is given.
    EXPECT_TRUE(all.front().url.isEmpty());
    // The spaces around the address are deliberate: the service must hand it back trimmed.
    EventLinks::setUrl(u"cphi-milan-2026"_s, u" https://ornek.test/cphi "_s);
    EXPECT_EQ(service.all().front().url, u"https://ornek.test/cphi"_s);
}

TEST_F(EventsServiceTest, RemoteReplacesBuiltInAndLocalReplacesBoth)
{
    // Starting from a built-in event keeps its id, which is what the sources are matched by. Only
    // the title differs, so the title tells which source won.
    PharmaEvent remote = bundledEvents().front();
    remote.title = u"Uzak sürüm"_s;
    meta->put(kNoticeEventsKey, listText({remote}));
    PharmaEvent local = remote;
    local.title = u"Yerel sürüm"_s;

    // Calls all() anew each time, so it sees every change to the boxes. An id that is not listed
    // gives an empty string.
    const auto titleOf = [&](const QString& id) {
        for (const PharmaEvent& e : service.all())
            if (e.id == id)
                return e.title;
        return QString();
    };
    EXPECT_EQ(titleOf(remote.id), u"Uzak sürüm"_s);
    service.saveLocal(local);
    EXPECT_EQ(titleOf(remote.id), u"Yerel sürüm"_s);
    EXPECT_EQ(service.localIds(), QSet<QString>{remote.id});
    // Still five: the remote and the local copy take the place of the built-in event instead of
    // adding to it.
    EXPECT_EQ(service.all().size(), 5u);

    // Both replacements have to go before the built-in title shows again.
    meta->remove(kNoticeEventsKey);
    service.deleteLocal(remote.id);
    EXPECT_EQ(titleOf(remote.id), u"CPHI Worldwide 2026 (Milano)"_s);
    EXPECT_TRUE(service.local().empty());
}

TEST_F(EventsServiceTest, EqualStartsAreOrderedByCodeUnits)
{
    const QDate day(2030, 1, 1);
    // The expected order follows the titles: "Z" is U+005A, "a" U+0061 and "İ" U+0130. Turkish
    // alphabetical order would put "Zirve" last, and ordering by id would give a, i, z.
    meta->put(kNoticeEventsKey, listText({event(u"i"_s, u"İlaç"_s, day), event(u"a"_s, u"ambalaj"_s, day)}));
    service.saveLocal(event(u"z"_s, u"Zirve"_s, day));
    QStringList titles;
    for (const PharmaEvent& e : service.all())
        if (e.start == day)
            titles << e.title;
    EXPECT_EQ(titles, (QStringList{u"Zirve"_s, u"ambalaj"_s, u"İlaç"_s}));
}

TEST_F(EventsServiceTest, LocalListHoldsAtMostThreeHundred)
{
    std::vector<PharmaEvent> full;
    for (int i = 0; i < 300; ++i)
        full.push_back(event(QStringLiteral("l%1").arg(i), QStringLiteral("Yerel %1").arg(i), QDate(2030, 1, 1)));
    // Written straight to the box, so the list is full, with ids l0 to l299, before saveLocal is
    // first called.
    settings->put(kLocalEventsKey, listText(full));
    const Record before = *settings->get(kLocalEventsKey);

    try {
        service.saveLocal(event(u"yeni"_s, u"Yeni"_s, QDate(2030, 1, 2)));
        FAIL() << "the 301st event was stored";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"En çok 300 yerel etkinlik tutulabilir."_s);
    }
    EXPECT_EQ(*settings->get(kLocalEventsKey), before);

    // An id already in the list is replaced, so the limit does not refuse it. l10 leaves index 10
    // and is appended, which moves l11 to index 10 and keeps the size at 300.
    PharmaEvent changed = full[10];
    changed.title = u"Değişti"_s;
    service.saveLocal(changed);
    const std::vector<PharmaEvent> local = service.local();
    ASSERT_EQ(local.size(), 300u);
    EXPECT_EQ(local.back().id, u"l10"_s); // an edited event moves to the end
    EXPECT_EQ(local.back().title, u"Değişti"_s);
    EXPECT_EQ(local[10].id, u"l11"_s);

    PharmaEvent invalid = changed;
    // One character over the limit of 500. The id is already stored, so the refusal cannot come
    // from the full list.
    invalid.note = QString(501, QLatin1Char('n'));
    const Record stored = *settings->get(kLocalEventsKey);
    try {
        service.saveLocal(invalid);
        FAIL() << "an invalid event was stored";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"\"note\" en çok 500 karakter olabilir"_s);
    }
    EXPECT_EQ(*settings->get(kLocalEventsKey), stored);
}

TEST_F(EventsServiceTest, UnreadableStoredListsYieldOnlyTheirGoodEntries)
{
    settings->put(kLocalEventsKey, "[");
    EXPECT_TRUE(service.local().empty());
    EXPECT_EQ(service.all().size(), 5u);
    EXPECT_EQ(*settings->get(kLocalEventsKey), "["); // left unchanged

    Record list = Record::parse(listText({event(u"a"_s, u"A"_s, QDate(2030, 1, 1))}));
    // "dün" is not a date, so this entry is dropped while its neighbours are kept in order.
    list.push_back({{"id", "b"}, {"title", "B"}, {"start", "dün"}});
    list.push_back(event(u"c"_s, u"C"_s, QDate(2030, 1, 2)).toMap());
    settings->put(kLocalEventsKey, list.dump());
    EXPECT_EQ(ids(service.local()), (QStringList{u"a"_s, u"c"_s}));

    meta->put(kNoticeEventsKey, Record::array()); // not text
    EXPECT_TRUE(service.remote().empty());
}

TEST_F(EventsServiceTest, ClosedSettingsBoxReadsNothingAndWritesNothing)
{
    BoxStore::closeBox(kSettingsBox);
    BoxStore::closeBox(kDataPackMetaBoxName);
    // A closed box makes the save do nothing, without an error. The built-in events need no box,
    // so all() still has five.
    EXPECT_NO_THROW(service.saveLocal(event(u"a"_s, u"Adı"_s, QDate(2030, 1, 1))));
    EXPECT_TRUE(service.local().empty());
    EXPECT_EQ(service.all().size(), 5u);
}

TEST_F(EventsServiceTest, AFailedWriteReachesTheCaller)
{
    // Unlike a closed box, an open box that fails to write must not be passed over in silence.
    test::FailingBox::install(kSettingsBox);
    EXPECT_THROW(service.saveLocal(event(u"a"_s, u"Adı"_s, QDate(2030, 1, 1))), StorageError);
}
