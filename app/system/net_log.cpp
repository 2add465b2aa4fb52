/*
 * Keeps a bounded history of network requests as one list in the log box and condenses it into
 * totals. record() loads the list through all(), appends an entry, trims the oldest and writes the
 * whole list back; toMap() and fromMap() translate between entries and stored records. While the
 * box is closed, recording and clearing do nothing and reading gives an empty list. summary()
 * works only on the entries and time handed to it. The helpers at the end supply error texts and a
 * running clock for measuring durations.
 */
#include "system/net_log.h"

#include "core/app_errors.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace rudo {

const QString NetLog::kManifestJob = QStringLiteral("veri paketi manifesti");

namespace {
const char* const kEntriesKey = "entries";

QString textForm(const Record& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump());
}

qint64 intOrZero(const Record& map, const char* key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer())
        return 0;
    return it->get<qint64>();
}

std::shared_ptr<Box> openLogBox()
{
    if (!BoxStore::isBoxOpen(kNetLogBox))
        return nullptr;
    return BoxStore::box(kNetLogBox);
}

// Started by the first call and independent of the calendar clock, so a reading means something
// only when compared with another.
QElapsedTimer& clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Record NetLogEntry::toMap() const
{
    Record m = Record::object();
    m["at"] = at.toLocalTime().toString(Qt::ISODateWithMs).toStdString();
    m["job"] = job.toStdString();
    m["host"] = host.toStdString();
    m["path"] = path.toStdString();
    // Status and error are written only when present. A missing "error" is what marks a success
    // when the entry is read back.
    if (status)
        m["status"] = *status;
    if (error)
        m["error"] = error->toStdString();
    m["bytes"] = bytes;
    m["ms"] = ms;
    return m;
}

NetLogEntry NetLogEntry::fromMap(const Record& map)
{
    NetLogEntry e;
    QDateTime at;
    if (auto it = map.find("at"); it != map.end())
        at = QDateTime::fromString(textForm(*it), Qt::ISODateWithMs);
    // An unreadable time becomes the epoch instead of dropping the entry, which then sorts as very
    // old and falls outside a summary of recent days.
    e.at = at.isValid() ? at.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).toLocalTime();
    e.job = map.contains("job") ? textForm(map["job"]) : QString();
    e.host = map.contains("host") ? textForm(map["host"]) : QString();
    e.path = map.contains("path") ? textForm(map["path"]) : QString();
    if (auto it = map.find("status"); it != map.end() && it->is_number_integer())
        e.status = it->get<int>();
    if (auto it = map.find("error"); it != map.end() && !it->is_null())
        e.error = textForm(*it);
    e.bytes = intOrZero(map, "bytes");
    e.ms = intOrZero(map, "ms");
    return e;
}

NetLog& NetLog::instance()
{
    static RegisteredService<NetLog> log(QStringLiteral("NetLog"));
    return log.get([] { return new NetLog; });
}

void NetLog::record(const QString& job, qint64 elapsedMs, std::optional<int> status, const QUrl& address, qint64 bytes,
                    std::optional<QString> error)
{
    auto box = openLogBox();
    if (!box)
        return;
    // Synchronous read-append-write: every record sees the entries of all earlier ones.
    std::vector<NetLogEntry> entries = all();
    NetLogEntry e;
    e.at = QDateTime::currentDateTime();
    e.job = job;
    e.host = address.host();
    // path() leaves out the query string, so request parameters are not stored from the address.
    e.path = address.path();
    e.status = status;
    if (error)
        e.error = maskHomeDir(*error);
    e.bytes = bytes;
    e.ms = elapsedMs;
    entries.push_back(std::move(e));
    // Entries are in order of recording, so cutting from the front drops the oldest and leaves
    // exactly kMaxEntries.
    if (entries.size() > static_cast<size_t>(kMaxEntries))
        entries.erase(entries.begin(), entries.end() - kMaxEntries);
    Record list = Record::array();
    for (const auto& entry : entries)
        list.push_back(entry.toMap());
    box->put(QString::fromLatin1(kEntriesKey), list);
}

std::vector<NetLogEntry> NetLog::all() const
{
    std::vector<NetLogEntry> out;
    auto box = openLogBox();
    if (!box)
        return out;
    auto stored = box->get(QString::fromLatin1(kEntriesKey));
    if (!stored || !stored->is_array())
        return out;
    for (const Record& item : *stored) {
        if (item.is_object())
            out.push_back(NetLogEntry::fromMap(item));
    }
    return out;
}

void NetLog::clear()
{
    if (auto box = openLogBox())
        box->remove(QString::fromLatin1(kEntriesKey));
}

NetLogSummary NetLog::summary(int days, const std::vector<NetLogEntry>& entries, const QDateTime& now)
{
    NetLogSummary s;
    // Widened before multiplying, so a large day count does not overflow int. For 7 days the
    // window is 604800 seconds.
    const QDateTime since = now.addSecs(-static_cast<qint64>(days) * 24 * 3600);
    QList<QPair<QString, int>> byJob;
    for (const auto& e : entries) {
        // An entry exactly at the start of the window is left out; with days at 0 or below, all
        // entries count.
        if (days > 0 && !(e.at > since))
            continue;
        ++s.count;
        s.bytes += e.bytes;
        auto it = std::find_if(byJob.begin(), byJob.end(), [&](const auto& p) { return p.first == e.job; });
        if (it == byJob.end())
            byJob.append({e.job, 1});
        else
            ++it->second;
        if (e.error) {
            ++s.failed;
            // The time decides, not the position in the list; of two failures at the same moment
            // the first one met stays.
            if (!s.lastError || e.at > s.lastError->at)
                s.lastError = e;
        }
    }
    // Jobs were appended in order of first appearance, and the stable sort keeps that order among
    // equal counts.
    std::stable_sort(byJob.begin(), byJob.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    s.byJob = byJob;
    return s;
}

// Divides by 1024 until the value fits or GB is reached, so larger amounts stay in GB. Below 100
// one decimal is shown with a comma, from 100 on a whole number: 1023 gives "1023 B", 1536 gives
// "1,5 KB" and 157286400 gives "150 MB".
QString NetLog::formatBytes(qint64 n)
{
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" B");
    static const char* const units[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(n) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    QString text = value >= 100.0 ? QString::number(std::llround(value))
                                  : QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

namespace detail {
// Rethrows to find the type, so the pointer must not be null. The general std::exception handler
// has to follow the specific ones, as the first match wins.
QString netLogErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFetchException& e) {
        return e.message();
    } catch (const StorageError& e) {
        return e.message();
    } catch (const ArgumentError& e) {
        return e.message();
    } catch (const StateError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

qint64 netLogNowMs() { return clock().elapsed(); }
// startMs must come from netLogNowMs(), since both read the same clock.
qint64 netLogElapsedSince(qint64 startMs) { return clock().elapsed() - startMs; }
} // namespace detail

} // namespace rudo
