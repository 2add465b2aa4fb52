// The event record: strict and lenient readers, map form and day rules.
#include "central/pharma_event.h"
#include "common/print_qstring.h"
#include "core/app_errors.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

Record base() { return Record{{"id", "e1"}, {"title", "Kongre"}, {"start", "2026-10-06"}}; }

Record with(std::initializer_list<std::pair<const char*, Record>> changes)
{
    Record m = base();
    for (const auto& [key, value] : changes)
        m[key] = value;
    return m;
}

QString errorOf(const Record& value)
{
    try {
        PharmaEvent::parseStrict(value);
    } catch (const FormatError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(PharmaEvent, StrictReaderRejectsWithTheFirstBrokenRule)
{
    const QString kindMessage = QStringLiteral("\"kind\" şunlardan biri olmalı: kongre, egitim, webinar, fuar, diger");
    struct Case {
        const char* what;
        Record value;
        QString message;
    };
    const Case cases[] = {
        {"not an object", Record::array(), QStringLiteral("etkinlik bir nesne olmalı")},
        {"no id and no title: id first", Record{{"start", "2026-10-06"}}, QStringLiteral("\"id\" boş olamaz")},
        {"blank id", with({{"id", "   "}}), QStringLiteral("\"id\" boş olamaz")},
        {"id of 65", with({{"id", std::string(65, 'x')}}), QStringLiteral("\"id\" en çok 64 karakter olabilir")},
        {"no start", Record{{"id", "e"}, {"title", "t"}},
         QStringLiteral("\"start\" geçerli bir tarih değil (yyyy-MM-dd)")},
        {"start not text", with({{"start", 20261006}}),
         QStringLiteral("\"start\" geçerli bir tarih değil (yyyy-MM-dd)")},
        {"start with spaces is not trimmed", with({{"start", " 2026-10-06"}}),
         QStringLiteral("\"start\" geçerli bir tarih değil (yyyy-MM-dd)")},
        {"empty end", with({{"end", ""}}), QStringLiteral("\"end\" geçerli bir tarih değil (yyyy-MM-dd)")},
        {"end before start", with({{"end", "2026-10-05"}}), QStringLiteral("bitiş tarihi başlangıçtan önce olamaz")},
        {"ftp url", with({{"url", "ftp://x"}}), QStringLiteral("\"url\" geçerli bir http(s) adresi olmalı")},
        {"url without host", with({{"url", "http://"}}), QStringLiteral("\"url\" geçerli bir http(s) adresi olmalı")},
        {"label as kind", with({{"kind", "Kongre"}}), kindMessage},
        {"kind with a space", with({{"kind", "kongre "}}), kindMessage},
        {"kind not text", with({{"kind", 1}}), kindMessage},
        {"bad verifiedAt", with({{"verifiedAt", "dün"}}),
         QStringLiteral("\"verifiedAt\" geçerli bir tarih değil (yyyy-MM-dd)")},
        {"title of 201", with({{"title", std::string(201, 'a')}}),
         QStringLiteral("\"title\" en çok 200 karakter olabilir")},
        {"no title", Record{{"id", "e"}, {"start", "2026-10-06"}}, QStringLiteral("\"title\" boş olamaz")},
        {"note of 501", with({{"note", std::string(501, 'n')}}),
         QStringLiteral("\"note\" en çok 500 karakter olabilir")},
        {"city of 81 (UTF-16 units)", with({{"city", QString(81, QChar(0x130)).toStdString()}}),
         QStringLiteral("\"city\" en çok 80 karakter olabilir")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.value), c.message) << c.what;
        EXPECT_FALSE(PharmaEvent::tryParse(c.value)) << c.what;
    }
}

TEST(PharmaEvent, StrictReaderFillsDefaults)
{
    // No end and a null end both give one-day events whose map carries the end.
    for (const Record& value : {base(), with({{"end", nullptr}})}) {
        const PharmaEvent e = PharmaEvent::parseStrict(value);
        EXPECT_EQ(e.end, e.start);
        EXPECT_EQ(e.toMap()["end"], "2026-10-06");
        EXPECT_EQ(e.kind, EventKind::diger); // no kind
        EXPECT_FALSE(e.verifiedAt);
        EXPECT_FALSE(e.toMap().contains("verifiedAt"));
    }

    const PharmaEvent e = PharmaEvent::parseStrict(
        with({{"international", "true"},
              {"online", 1},
              {"url", "   "},
              {"title", (u"  "_s + QString(200, u'a') + u" "_s).toStdString()},
              {"kind", nullptr},
              {"city", 5},
              {"end", "2026-10-08T10:00:00"}}));
    EXPECT_FALSE(e.international);
    EXPECT_FALSE(e.online);
    EXPECT_EQ(e.url, QString());
    EXPECT_EQ(e.title.size(), 200);
    EXPECT_EQ(e.kind, EventKind::diger);
    EXPECT_EQ(e.city, QString());
    EXPECT_EQ(e.end, QDate(2026, 10, 8));

    // The trimmed url is kept as typed, not in its normalised form.
    EXPECT_EQ(PharmaEvent::parseStrict(with({{"url", " HTTPS://Ornek.org/a b "}})).url,
              QStringLiteral("HTTPS://Ornek.org/a b"));
    // A time with a zone counts in UTC: late evening in New York is the next day.
    EXPECT_EQ(PharmaEvent::parseStrict(with({{"start", "2026-10-06T22:00:00-05:00"}})).start, QDate(2026, 10, 7));
}

TEST(PharmaEvent, MapFormRoundTripsInItsKeyOrder)
{
    PharmaEvent e;
    e.id = QStringLiteral("y1");
    e.title = QStringLiteral("Eczacılık Günleri");
    e.kind = EventKind::egitim;
    e.start = QDate(987, 3, 4);
    e.end = QDate(987, 3, 5);
    e.international = true;
    e.online = true;
    e.country = QStringLiteral("Türkiye");
    e.city = QStringLiteral("İzmir");
    e.organizer = QStringLiteral("Oda");
    e.url = QStringLiteral("https://ornek.org");
    e.source = QStringLiteral("Duyuru");
    e.verifiedAt = QDate(2026, 1, 2);
    e.note = QStringLiteral("Not");
    const Record m = e.toMap();
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "kind", "start", "end", "international", "online",
                                              "country", "city", "organizer", "url", "source", "verifiedAt", "note"}));
    EXPECT_EQ(m["start"], "0987-03-04");
    EXPECT_EQ(m["kind"], "egitim");
    EXPECT_EQ(PharmaEvent::parseStrict(m), e);
}

TEST(PharmaEvent, LenientListReader)
{
    Record list = Record::array();
    list.push_back(with({{"title", "İlk"}}));
    list.push_back(42);
    list.push_back(with({{"title", "İkinci aynı id"}}));
    list.push_back(with({{"id", "bozuk"}, {"end", "2020-01-01"}}));
    for (int i = 0; i < 350; ++i)
        list.push_back(with({{"id", QStringLiteral("n%1").arg(i).toStdString()}}));
    const std::vector<PharmaEvent> events = parseEventsLenient(list);
    ASSERT_EQ(events.size(), 300u);
    EXPECT_EQ(events[0].title, QStringLiteral("İlk")); // the first of a repeated id wins
    EXPECT_EQ(events[1].id, QStringLiteral("n0"));     // invalid entries do not count
    EXPECT_EQ(events.back().id, QStringLiteral("n298"));

    EXPECT_TRUE(parseEventsLenient(Record::object({{"a", base()}})).empty());
    EXPECT_TRUE(parseEventsLenient("metin").empty());
}

TEST(PharmaEvent, DayRulesAndPlace)
{
    const QDateTime now(QDate(2026, 10, 6), QTime(23, 59));
    const auto event = [](QDate start, QDate end) {
        PharmaEvent e;
        e.start = start;
        e.end = end;
        return e;
    };
    const PharmaEvent endedYesterday = event(QDate(2026, 10, 1), QDate(2026, 10, 5));
    EXPECT_TRUE(endedYesterday.isPast(now));
    EXPECT_FALSE(endedYesterday.isOngoing(now));
    const PharmaEvent endsToday = event(QDate(2026, 10, 4), QDate(2026, 10, 6));
    EXPECT_FALSE(endsToday.isPast(now));
    EXPECT_TRUE(endsToday.isOngoing(now));
    const PharmaEvent tomorrow = event(QDate(2026, 10, 7), QDate(2026, 10, 7));
    EXPECT_FALSE(tomorrow.isOngoing(now));
    EXPECT_EQ(tomorrow.daysUntil(now), 1);
    EXPECT_EQ(endsToday.daysUntil(now), -2);

    PharmaEvent e;
    EXPECT_EQ(e.place(), QString());
    e.online = true;
    EXPECT_EQ(e.place(), QStringLiteral("Çevrimiçi"));
    e.country = QStringLiteral("Türkiye");
    EXPECT_EQ(e.place(), QStringLiteral("Çevrimiçi (Türkiye)"));
    e.city = QStringLiteral("İzmir");
    e.online = false;
    EXPECT_EQ(e.place(), QStringLiteral("İzmir, Türkiye"));
}
