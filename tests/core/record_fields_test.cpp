#include "core/record_fields.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace rudo;

namespace {

// The zone of the process for one test: TZ set, and libc told of it.
class ZoneOverride {
public:
    explicit ZoneOverride(const char* zone) : m_old(qgetenv("TZ")) { set(zone); }
    ~ZoneOverride()
    {
        if (m_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        ::tzset();
    }
    ZoneOverride(const ZoneOverride&) = delete;
    ZoneOverride& operator=(const ZoneOverride&) = delete;
    static void set(const char* zone)
    {
        qputenv("TZ", zone);
        ::tzset();
    }

private:
    QByteArray m_old;
};

// The parse as Qt gives it: trimmed, fractions cut to milliseconds, a blank
// taken for "T", then Qt's ISO reading with a date-only fallback.
QDateTime qtParse(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    const qsizetype dot = s.indexOf(QLatin1Char('.'), 19);
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s.at(end).isDigit() && s.at(end).unicode() < 128)
            ++end;
        if (end - dot - 1 > 3)
            s.remove(dot + 4, end - dot - 4);
    }
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// Equal as values and in every way a reader can tell them apart.
::testing::AssertionResult identical(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid())
        return ::testing::AssertionFailure() << "validity differs";
    if (!a.isValid())
        return ::testing::AssertionSuccess();
    if (a.timeSpec() != b.timeSpec() || a.toMSecsSinceEpoch() != b.toMSecsSinceEpoch()
        || a.offsetFromUtc() != b.offsetFromUtc() || a.date() != b.date() || a.time() != b.time()
        || fields::isoText(a) != fields::isoText(b))
        return ::testing::AssertionFailure()
               << a.toString(Qt::ISODateWithMs).toStdString() << " / " << b.toString(Qt::ISODateWithMs).toStdString();
    return ::testing::AssertionSuccess();
}

// Local times around Istanbul's clock changes (summer time began at 03:00 on
// 27 March 2016, ended at 04:00 on 8 November 2015, and the zone kept +03
// from September 2016), the other forms a record may hold, and texts that are
// no date.
const char* const kIsoInputs[] = {
    "2016-03-27T02:59:59.999",
    "2016-03-27T03:30:00",
    "2016-03-27T04:00:00.000",
    "2015-11-08T03:30:00.000",
    "2015-11-08T02:59:00",
    "2016-09-07T00:00:00.000",
    "2016-11-01T12:00:00.000",
    "1978-04-02T00:30:00",
    "2025-01-01T09:00:00.000",
    "2025-01-01T09:00:00",
    "2025-01-01T09:00",
    "2025-01-01 09:00:00.250",
    "  2025-01-01T09:00:00.250  ",
    "2025-01-01T09:00:00.123456",
    "2025-01-01T09:00:00.5",
    "2025-01-01T06:00:00.000Z",
    "2025-01-01T06:00:00z",
    "2025-01-01T09:00:00+03:00",
    "2025-01-01T09:00:00-0230",
    "2025-01-01T09:00:00+00:00",
    "2025-01-01T24:00:00",
    "2025-01-01",
    "2016-03-27",
    "2025-01-01Tsaat",
    "2025-02-30",
    "2025-01-01T25:00:00",
    "gestern",
    "",
    "   ",
};

} // namespace

TEST(ParseIsoTest, GivesQtsValueForEveryFormWithOrWithoutTheMemoInAnyOrder)
{
    for (const char* zone : {"Europe/Istanbul", "UTC", "Europe/Berlin"}) {
        const ZoneOverride inZone(zone);
        std::vector<QDateTime> expected;
        for (const char* input : kIsoInputs)
            expected.push_back(qtParse(QString::fromUtf8(input)));
        const auto check = [&](size_t i, const char* how) {
            EXPECT_TRUE(identical(fields::parseIso(QString::fromUtf8(kIsoInputs[i])), expected[i]))
                << zone << ' ' << how << " \"" << kIsoInputs[i] << '"';
        };
        for (size_t i = 0; i < std::size(kIsoInputs); ++i)
            check(i, "alone");
        const fields::IsoParseMemo memo;
        // Each text twice in a row (the second from the memo), then all of
        // them again in reverse and interleaved with their neighbours.
        for (size_t i = 0; i < std::size(kIsoInputs); ++i) {
            check(i, "first");
            check(i, "repeated");
        }
        for (size_t i = std::size(kIsoInputs); i-- > 1;) {
            check(i, "reversed");
            check(i - 1, "neighbour");
            check(i, "back");
        }
    }
}

TEST(ParseIsoTest, TheMemoEndsWithItsScopeAndNestedScopesRestoreTheOuter)
{
    const ZoneOverride inZone("Europe/Istanbul");
    const QString text = QStringLiteral("2025-07-01T12:00:00.000");
    const QString other = QStringLiteral("2025-07-02T12:00:00.000");
    {
        const fields::IsoParseMemo outer;
        const QDateTime inIstanbul = fields::parseIso(text);
        EXPECT_EQ(inIstanbul.offsetFromUtc(), 3 * 3600);
        {
            const fields::IsoParseMemo inner;
            EXPECT_TRUE(identical(fields::parseIso(other), qtParse(other)));
        }
        // The outer memo still holds its own text.
        EXPECT_TRUE(identical(fields::parseIso(text), inIstanbul));
    }
    // Without a memo every value reads the zone as it is now.
    ZoneOverride::set("Europe/Berlin");
    const QDateTime inBerlin = fields::parseIso(text);
    EXPECT_EQ(inBerlin.offsetFromUtc(), 2 * 3600);
    EXPECT_TRUE(identical(inBerlin, qtParse(text)));
}
