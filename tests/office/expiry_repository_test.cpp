// The stock-expiry records, their register in be_expiry and what the list
// screen makes of them.
#include "core/app_errors.h"
#include "core/tr_date.h"
#include "expiry_test_support.h"
#include "office/expiry_list.h"
#include "office/expiry_repository.h"
#include "storage/safe_decode.h"

#include <QUuid>

using namespace rudo;

namespace {

// Checks how stock-expiry records are decoded, dated, counted, listed, resolved and cached. Tests
// write to the be_expiry box through put or as raw Record values, then compare what the
// repository, buildExpiryList or ExpiryListCache makes of them. Levels follow the day handed in as
// now, while defaults and resolution dates come from TrClock, so a test that moves one has to mind
// the other. Within a test the box is shared state: later expectations build on the earlier saves
// and resolves.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// The base class closes and re-initialises the box store around each test, so records don't leak
// from one test to the next. It doesn't open be_expiry itself; the first expiryBox() or put() call
// does.
class ExpiryRepositoryTest : public test::ExpiryTest {
protected:
    // One repository serves a whole test, even when the box is closed, reopened or swapped for a
    // placeholder in between, so it has to look the box up at call time.
    ExpiryRepository repository;
};

// Keeps the order of the items, so comparing with a QStringList checks the sorting as well as the
// membership.
QStringList ids(const std::vector<ExpiryItem>& items)
{
    QStringList out;
    for (const ExpiryItem& i : items)
        out << i.id;
    return out;
}

} // namespace

TEST(ExpiryItemTest, ExpiresAtTheEndOfItsMonthAndLevelsByTheDaysLeft)
{
    ExpiryItem dec;
    dec.month = 12;
    dec.year = 2026;
    EXPECT_EQ(dec.expiresOn(), QDate(2026, 12, 31));
    // 2028 is a leap year, so the end of the month has to come from the calendar and not from a
    // fixed 28.
    ExpiryItem feb;
    feb.month = 2;
    feb.year = 2028;
    EXPECT_EQ(feb.expiresOn(), QDate(2028, 2, 29));

    // Both sides of each level border, counted to 29 February 2028. From 30 January it is 1 + 29 =
    // 30 days, still within30; a day earlier gives 31 and within90. From 1 December it is 30 + 31
    // + 29 = 90, still within90; 30 November gives 91 and ok.
    const struct {
        QDateTime now;
        int daysLeft;
        ExpiryLevel level;
    } cases[] = {
        {at(2028, 2, 29, 23), 0, ExpiryLevel::within30}, // the last day still counts, whatever the hour
        {at(2028, 3, 1, 0), -1, ExpiryLevel::expired},   {at(2028, 1, 30), 30, ExpiryLevel::within30},
        {at(2028, 1, 29), 31, ExpiryLevel::within90},    {at(2027, 12, 1), 90, ExpiryLevel::within90},
        {at(2027, 11, 30), 91, ExpiryLevel::ok},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feb.daysLeft(c.now), c.daysLeft) << c.now.toString().toStdString();
        EXPECT_EQ(feb.level(c.now), c.level) << c.now.toString().toStdString();
    }
}

TEST_F(ExpiryRepositoryTest, StoredValuesReadByTheirRulesAndBadRecordsAreSkippedAndCounted)
{
    // Pinned because a missing year and an unreadable addedAt are both filled in from the clock.
    TrClock::setNow(at(2026, 5, 6));
    auto box = expiryBox();
    // Month 0 is raised to 1, quantity 2.7 is cut to 2, and the missing year becomes 2026. An
    // unreadable addedAt turns into the current time, whereas an unreadable resolvedAt turns into
    // no value.
    box->put("a", Record::parse(R"({"id":"a","name":"Örnek","month":0,"quantity":2.7,"addedAt":"bozuk",
                                   "resolvedAt":"bozuk"})"));
    // Month 13 is lowered to 12 and year 2027.9 is cut to 2027. The null resolution leaves the
    // record active, and the missing quantity reads as 1.
    box->put("b", Record::parse(R"({"id":"b","name":"Diğer","month":13,"year":2027.9,"resolution":null})"));
    box->put("c", Record::parse(R"({"id":"c","name":5,"month":3,"year":2027})")); // a number as name
    box->put("d", Record::parse(R"({"id":7,"name":"Kimlik sayı"})"));             // id not text
    box->put("e", Record::parse(R"({"id":"e","name":"X","quantity":"çok"})"));    // text as quantity
    // Valid JSON, but a bare string instead of an object, so there are no fields to read.
    box->put("f", Record::parse(R"("düz metin")"));

    const auto all = repository.all();
    // ASSERT rather than EXPECT, because the lines below index all[0] and all[1] and would run
    // past the end of a shorter result.
    ASSERT_EQ(ids(all), QStringList({"a", "b"}));
    // The four are c, d, e and f: a wrong type in name, id or quantity rejects the whole record,
    // while out-of-range numbers and bad dates are repaired.
    EXPECT_EQ(CorruptRecords::counts().value(kExpiryBox), 4);
    EXPECT_EQ(all[0].month, 1);
    EXPECT_EQ(all[0].quantity, 2);
    EXPECT_EQ(all[0].year, 2026); // missing: the current year
    EXPECT_EQ(all[0].addedAt, at(2026, 5, 6));
    EXPECT_FALSE(all[0].resolvedAt.has_value());
    EXPECT_TRUE(all[0].isActive());
    EXPECT_EQ(all[1].month, 12);
    EXPECT_EQ(all[1].year, 2027);
    EXPECT_EQ(all[1].quantity, 1);
    // The readable records still count for the home card.
    EXPECT_EQ(repository.counts(at(2026, 5, 6)).items, 2);

    // The stored form: twelve keys in their order, read back as written.
    ExpiryItem item = ExpiryRepository::newItem(4, QStringLiteral("Yeni"), 2027);
    // Resolution and its date are filled in so that the round trip covers the optional fields with
    // real values, not just as absent ones.
    item.resolution = QStringLiteral("imha");
    item.resolvedAt = at(2026, 5, 7);
    const Record map = item.toMap();
    // The expected keys are not alphabetical, so the comparison also depends on Record iterating
    // in insertion order. Sorting the keys would break the stored form.
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "barcode", "lot", "quantity", "year", "month", "location",
                                              "note", "addedAt", "resolution", "resolvedAt"}));
    EXPECT_EQ(ExpiryItem::fromMap(map), item);
}

TEST_F(ExpiryRepositoryTest, NewItemsAreFreshAndActive)
{
    TrClock::setNow(at(2026, 5, 6));
    const ExpiryItem a = ExpiryRepository::newItem(3, QStringLiteral("Şurup"), 2027);
    // The same input twice: the id must not be derived from name, month or year, or two entries of
    // one product would overwrite each other in the box.
    const ExpiryItem b = ExpiryRepository::newItem(3, QStringLiteral("Şurup"), 2027);
    EXPECT_NE(a.id, b.id);
    // Text that is no UUID parses to a null QUuid, whose version is not Random, so this checks the
    // format of the id too.
    EXPECT_EQ(QUuid::fromString(a.id).version(), QUuid::Random);
    EXPECT_EQ(a.name, QStringLiteral("Şurup"));
    EXPECT_EQ(a.month, 3);
    EXPECT_EQ(a.year, 2027);
    EXPECT_EQ(a.quantity, 1);
    EXPECT_TRUE(a.barcode.isEmpty() && a.lot.isEmpty() && a.location.isEmpty() && a.note.isEmpty());
    EXPECT_EQ(a.addedAt, at(2026, 5, 6));
    EXPECT_TRUE(a.isActive());
}

TEST_F(ExpiryRepositoryTest, ResolvedRecordsLeaveTheCountsTheSummaryAndTheNotification)
{
    const QDateTime now = at(2026, 5, 6);
    TrClock::setNow(now);
    // Stored out of date order on purpose; active() has to return them by expiry, from 03/2026 to
    // 12/2026.
    put("late", QStringLiteral("Geç"), 12, 2026, 3);                               // ok
    put("gone", QStringLiteral("Örnek şurup"), 3, 2026, 4, QStringLiteral("L12")); // expired
    put("soon", QStringLiteral("Yakın"), 5, 2026, 2);                              // 25 days: within30
    put("mid", QStringLiteral("Orta"), 7, 2026, 1);                                // 86 days: within90
    EXPECT_EQ(ids(repository.active()), QStringList({"gone", "soon", "mid", "late"}));
    // Four records and 3 + 4 + 2 + 1 = 10 pieces, with one record each expired, within30 and
    // within90. The fourth is ok and adds to the totals alone.
    EXPECT_EQ(repository.counts(now), (ExpiryCounts{1, 4, 10, 1, 1}));
    // One line per active record in expiry order. The lot part appears just for the record that
    // has a lot, and the closing mark just for the expired one.
    EXPECT_EQ(repository.summaryText(now), QStringLiteral("Örnek şurup — SKT 03/2026 — Lot L12 — 4 adet (SKT DOLMUŞ)\n"
                                                          "Yakın — SKT 05/2026 — 2 adet\n"
                                                          "Orta — SKT 07/2026 — 1 adet\n"
                                                          "Geç — SKT 12/2026 — 3 adet"));
    EXPECT_EQ(repository.notificationBody(now),
              QStringLiteral("1 kayıtta SKT dolmuş, 1 kaydın SKT'sine 30 günden az kaldı"));

    // The clock moves a day before each resolve, so the two get different resolvedAt values and
    // the order of resolved() is determined: newest first.
    TrClock::setNow(at(2026, 5, 7));
    repository.resolve("gone", QStringLiteral("iade"));
    TrClock::setNow(at(2026, 5, 8));
    repository.resolve("soon", QStringLiteral("kullanildi"));
    EXPECT_EQ(ids(repository.active()), QStringList({"mid", "late"}));
    EXPECT_EQ(ids(repository.resolved()), QStringList({"soon", "gone"}));
    // Read from the box itself and decoded again, to show that resolve stored the change and kept
    // the other fields.
    const auto gone = ExpiryItem::fromMap(*expiryBox()->get("gone"));
    EXPECT_EQ(gone.resolution, QStringLiteral("iade"));
    EXPECT_EQ(gone.resolvedAt, at(2026, 5, 7));
    EXPECT_EQ(gone.lot, QStringLiteral("L12")); // everything else kept
    // Only within90 and ok left: counted, never notified.
    EXPECT_EQ(repository.counts(now), (ExpiryCounts{0, 2, 4, 0, 1}));
    EXPECT_FALSE(repository.notificationBody(now).has_value());
    EXPECT_FALSE(repository.summaryText(now).contains(QStringLiteral("Örnek")));

    // A resolved record without resolvedAt is placed by its addedAt.
    auto box = expiryBox();
    // Edited as a raw Record because resolve() would set resolvedAt. The new addedAt, 7 May 18:00,
    // falls between gone at 7 May 12:00 and soon at 8 May 12:00, so late must land in the middle.
    Record old = box->get("late").value();
    old["resolution"] = "imha";
    old["addedAt"] = "2026-05-07T18:00:00.000";
    box->put("late", old);
    EXPECT_EQ(ids(repository.resolved()), QStringList({"soon", "late", "gone"}));

    // The two notification parts alone.
    box->clear();
    // January and February 2026 are both over by 6 May, so the expired part stands alone, without
    // the comma that joins the two parts.
    put("x", QStringLiteral("X"), 1, 2026);
    put("y", QStringLiteral("Y"), 2, 2026);
    EXPECT_EQ(repository.notificationBody(now), QStringLiteral("2 kayıtta SKT dolmuş"));
    box->clear();
    put("z", QStringLiteral("Z"), 5, 2026);
    EXPECT_EQ(repository.notificationBody(now), QStringLiteral("1 kaydın SKT'sine 30 günden az kaldı"));
    box->clear();
    EXPECT_EQ(repository.summaryText(now), QStringLiteral("Stokta kayıtlı ürün yok."));
}

TEST_F(ExpiryRepositoryTest, ResolveChecksTheReasonFirstAndIgnoresUnknownIds)
{
    put("a", QStringLiteral("A"), 3, 2027);
    // The open pass comes first, while the box is still open from put. The closed pass shows that
    // the reason is checked before the box is needed: a bad reason throws in both, a valid one
    // with an unknown id does nothing in both.
    for (const bool open : {true, false}) {
        if (!open)
            BoxStore::closeAll();
        try {
            repository.resolve("nope", QStringLiteral("satildi"));
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Geçersiz neden: satildi"));
        }
        EXPECT_NO_THROW(repository.resolve("nope", QStringLiteral("imha")));
    }
    // Reopened because the second pass closed the store.
    auto box = expiryBox();
    EXPECT_EQ(box->length(), 1);
    // Length alone would not reveal a needless rewrite of "a" under its own key, hence this second
    // check.
    EXPECT_EQ(box->deletedEntries(), 0) << "an unknown id writes nothing";
}

TEST_F(ExpiryRepositoryTest, WithoutTheBoxReadsAreEmptyAndWritesFail)
{
    // Absent, and the placeholder of a locked personal store.
    for (const bool placeholder : {false, true}) {
        SCOPED_TRACE(placeholder ? "placeholder" : "absent");
        // The first pass relies on the box not having been opened in this test. The order can't be
        // swapped, since the placeholder would stay in place for the absent case.
        if (placeholder)
            lockExpiryBox();
        // False for the placeholder as well, although BoxStore reports that box as open. Being
        // open is therefore not enough to tell whether records can be stored.
        EXPECT_FALSE(repository.available());
        EXPECT_TRUE(repository.all().empty());
        EXPECT_EQ(repository.counts(at(2026, 5, 6)), ExpiryCounts{});
        EXPECT_EQ(repository.summaryText(at(2026, 5, 6)), QStringLiteral("Stokta kayıtlı ürün yok."));
        EXPECT_FALSE(repository.notificationBody(at(2026, 5, 6)).has_value());
        // Resolving without a box is a silent no-op, unlike save and remove below, which must
        // report that nothing was stored.
        EXPECT_NO_THROW(repository.resolve("a", QStringLiteral("imha")));
        // Step 0 saves and step 1 removes; the loop lets both share one check of the error and its
        // message.
        for (int op = 0; op < 2; ++op) {
            try {
                if (op == 0)
                    repository.save(ExpiryRepository::newItem(1, QStringLiteral("A"), 2027));
                else
                    repository.remove("a");
                ADD_FAILURE() << "no error";
            } catch (const StateError& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Stok/SKT kutusu açık değil; kişisel veriler bu oturumda kilitli."));
            }
        }
    }
}

TEST_F(ExpiryRepositoryTest, TheListFiltersByLevelAndSearchesFoldedFields)
{
    const QDateTime now = at(2026, 5, 6);
    TrClock::setNow(now);
    // Ends on 30 April, so it has been expired for 6 days on 6 May.
    put("exp", QStringLiteral("Eski Şurup"), 4, 2026, 1, QStringLiteral("LT-1"));
    put("d0", QStringLiteral("Bugün"), 5, 2026, 1, {}, QStringLiteral("Raf Işık")); // 25 days
    put("d30", QStringLiteral("Otuz"), 6, 2026);                                    // 55 days
    put("late", QStringLiteral("Uzak"), 12, 2027);
    // Reads the box anew on each call, so a resolve between two calls shows in the next result.
    const auto list = [&](ExpiryFilter f, bool history, const QString& q) {
        return ids(buildExpiryList(ExpiryRepository().all(), f, history, q, now).rows);
    };
    EXPECT_EQ(list(ExpiryFilter::all, false, {}), QStringList({"exp", "d0", "d30", "late"}));
    EXPECT_EQ(list(ExpiryFilter::expired, false, {}), QStringList({"exp"}));
    EXPECT_EQ(list(ExpiryFilter::soon30, false, {}), QStringList({"d0"}));
    // The windows don't overlap: d0, with 25 days left, is missing here because soon90 starts
    // after day 30.
    EXPECT_EQ(list(ExpiryFilter::soon90, false, {}), QStringList({"d30"}));
    // Edges of the windows, on other days.
    EXPECT_EQ(ids(buildExpiryList(ExpiryRepository().all(), ExpiryFilter::soon30, false, {}, at(2026, 5, 1)).rows),
              QStringList({"d0"})); // 30 days
    // On this day exp has 0 days left and so belongs to within30, which keeps it out of the
    // result.
    EXPECT_EQ(ids(buildExpiryList(ExpiryRepository().all(), ExpiryFilter::soon90, false, {}, at(2026, 4, 30)).rows),
              QStringList({"d0", "d30"})); // 31 and 61 days

    // Search: lot, shelf, Turkish marks folded, punctuation alone filters nothing.
    EXPECT_EQ(list(ExpiryFilter::all, false, QStringLiteral("lt 1")), QStringList({"exp"}));
    EXPECT_EQ(list(ExpiryFilter::all, false, QStringLiteral("RAF ISIK")), QStringList({"d0"}));
    EXPECT_EQ(list(ExpiryFilter::all, false, QStringLiteral("surup")), QStringList({"exp"}));
    EXPECT_EQ(list(ExpiryFilter::all, false, QStringLiteral(" -.- ")).size(), 4);

    // History: the filter stays but is not applied; the search still is.
    repository.resolve("exp", QStringLiteral("imha"));
    repository.resolve("late", QStringLiteral("iade"));
    // Both resolved records appear although neither lies in the 30-day window. They were resolved
    // at the same pinned time, so just the number is compared and not their order.
    EXPECT_EQ(list(ExpiryFilter::soon30, true, {}).size(), 2);
    EXPECT_EQ(list(ExpiryFilter::soon30, true, QStringLiteral("uzak")), QStringList({"late"}));
    // The numbers stay those of the active records.
    EXPECT_EQ(buildExpiryList(ExpiryRepository().all(), ExpiryFilter::all, true, {}, now).counts.items, 2);
}

namespace {

// The ids the kept register shows for a filter, side and search.
QStringList cachedIds(const ExpiryListCache& cache, ExpiryFilter filter, bool history, const QString& search)
{
    // rows() gives positions, not items, and they are valid just for the list of the same side.
    // The same history flag must therefore go to rows() and items().
    QStringList out;
    const ExpiryRegister& data = *cache.data();
    for (int i : data.rows(filter, history, search))
        out << data.items(history)[size_t(i)].id;
    return out;
}

} // namespace

TEST_F(ExpiryRepositoryTest, TheKeptRegisterFiltersAsAFreshReadAndFollowsTheBox)
{
    const QDateTime now = at(2026, 5, 6);
    TrClock::setNow(now);
    put("exp", QStringLiteral("Eski Şurup"), 4, 2026, 1, QStringLiteral("LT-1"));
    put("d0", QStringLiteral("Bugün"), 5, 2026, 1, {}, QStringLiteral("Raf Işık"));
    put("d30", QStringLiteral("Otuz Şurup"), 6, 2026);
    put("late", QStringLiteral("Uzak"), 12, 2027);
    // Resolved before the first read, so that the history queries have a row to find.
    repository.resolve("late", QStringLiteral("iade"));

    struct Query {
        ExpiryFilter filter;
        bool history;
        const char* search;
    };
    const Query queries[] = {
        {ExpiryFilter::all, false, ""},         {ExpiryFilter::expired, false, ""},
        {ExpiryFilter::soon30, false, ""},      {ExpiryFilter::soon90, false, ""},
        {ExpiryFilter::all, false, "şurup"},    {ExpiryFilter::soon90, false, "SURUP"},
        {ExpiryFilter::all, false, "raf isik"}, {ExpiryFilter::all, false, " -.- "},
        {ExpiryFilter::all, false, "lt 1"},     {ExpiryFilter::expired, true, ""},
        {ExpiryFilter::all, true, "uzak"},      {ExpiryFilter::all, false, "yok"},
    };
    ExpiryListCache cache;
    // Every query gives the rows of a fresh read, before and after each change.
    const auto sameAsFresh = [&](const char* step) {
        for (const Query& q : queries)
            EXPECT_EQ(
                cachedIds(cache, q.filter, q.history, QString::fromUtf8(q.search)),
                ids(buildExpiryList(repository.all(), q.filter, q.history, QString::fromUtf8(q.search), TrClock::now())
                        .rows))
                << step << ' ' << q.search << ' ' << int(q.filter) << ' ' << q.history;
    };
    EXPECT_TRUE(cache.refresh(now));
    sameAsFresh("first read");
    EXPECT_EQ(cache.data()->counts, repository.counts(now));

    // Unchanged: nothing is read again, the same register is kept.
    const auto kept = cache.data();
    // An hour later is still 6 May. The levels depend on the day alone, so the passing of time
    // within it must not trigger a read.
    EXPECT_FALSE(cache.refresh(now.addSecs(3600)));
    EXPECT_EQ(cache.data(), kept);

    // Each change of the box, by the repository or by any other writer, is read.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"save", [&] { put("new", QStringLiteral("Yeni Şurup"), 5, 2026, 3); }},
        {"resolve", [&] { repository.resolve("d0", QStringLiteral("imha")); }},
        {"remove", [&] { repository.remove("exp"); }},
        {"other writer",
         [&] {
             ExpiryItem d30 = ExpiryItem::fromMap(*expiryBox()->get(QStringLiteral("d30")));
             d30.name = QStringLiteral("Otuz Damla");
             expiryBox()->put(d30.id, d30.toMap());
         }},
    };
    for (const auto& [step, change] : changes) {
        change();
        EXPECT_TRUE(cache.refresh(now)) << step;
        sameAsFresh(step);
        EXPECT_EQ(cache.data()->counts, repository.counts(now)) << step;
    }
    // The old register stays whole for whoever still holds it.
    EXPECT_EQ(kept->active.size(), 3u);

    // Another day moves the levels: read again, once.
    TrClock::setNow(at(2026, 6, 1));
    EXPECT_TRUE(cache.refresh(TrClock::now()));
    EXPECT_FALSE(cache.refresh(TrClock::now()));
    sameAsFresh("next month");

    // A locked box shows nothing.
    lockExpiryBox();
    // Swapping the box for the placeholder counts as a change, so the old rows disappear; the
    // second refresh finds the same placeholder and reads nothing.
    EXPECT_TRUE(cache.refresh(TrClock::now()));
    EXPECT_TRUE(cache.data()->active.empty());
    EXPECT_TRUE(cache.data()->resolved.empty());
    EXPECT_FALSE(cache.refresh(TrClock::now()));
}

TEST(ExpiryListTest, DaysLeftTexts)
{
    // Days are shown up to 59, months from 60 on, rounded to the nearest 30 days: 74 / 30 = 2.47
    // gives 2, while 75 / 30 = 2.5 gives 3.
    const std::pair<int, const char*> cases[] = {
        {-1, "SKT 1 gün önce doldu"}, {-40, "SKT 40 gün önce doldu"},
        {0, "SKT bugün doluyor"},     {1, "1 gün kaldı"},
        {59, "59 gün kaldı"},         {60, "2 ay kaldı"},
        {74, "2 ay kaldı"},           {75, "3 ay kaldı"},
    };
    for (const auto& [days, text] : cases)
        EXPECT_EQ(expiryLeftText(days), QString::fromUtf8(text)) << days;
}
