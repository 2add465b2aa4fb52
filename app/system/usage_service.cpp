/*
 * Counts usage by reading a record from the box, changing it in memory and writing it back whole.
 * Counters live in one record per day, while errors and promotions are lists cut to their newest
 * entries. Failures in most operations pass through reportFailure into recordError, which swallows
 * its own, so a failing write cannot set off an endless chain. Module counts need the user
 * provider, and navigation visits also need the lookups, to be installed beforehand.
 */
#include "system/usage_service.h"

#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "system/system_boxes.h"

#include <QCryptographicHash>
#include <memory>

namespace rudo {

namespace {

// Null tells the caller to give up quietly. The open check comes first, so a closed box is never
// requested.
std::shared_ptr<Box> openUsageBox()
{
    if (!BoxStore::isBoxOpen(kUsageStatsBox))
        return nullptr;
    return BoxStore::box(kUsageStatsBox);
}

QString text(const Record& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Nothing for a non-map, a missing key or a value that is not a string. An empty string is
// returned as it is, so callers that need content test for that themselves.
std::optional<QString> stringField(const Record& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return text(*it);
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Stored values are read leniently: a non-map reads as an empty map.
Record asMap(const std::optional<Record>& value) { return value && value->is_object() ? *value : Record::object(); }

// A value that is not a list reads as an empty one, and the next write then replaces it.
Record asList(const std::optional<Record>& value) { return value && value->is_array() ? *value : Record::array(); }

// A missing or non-numeric counter counts as 0.
qint64 counterValue(const Record& map, const std::string& key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    // The fraction is dropped: a stored 3.9 counts as 3.
    if (it->is_number_float())
        return static_cast<qint64>(it->get<double>());
    return 0;
}

// Yields a reference into the parent, so changes made through it land in the record that is stored
// later. A missing key, or a value of another type, is replaced by an empty map.
Record& childMap(Record& map, const std::string& key)
{
    Record& child = map[key];
    if (!child.is_object())
        child = Record::object();
    return child;
}

// The first `max` UTF-16 code units, without splitting a surrogate pair.
QString cut(const QString& s, int max)
{
    if (s.size() <= max)
        return s;
    // With max 300, a high surrogate at index 299 would lose its partner at index 300, so 299
    // units are kept.
    int n = max;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

QString nowText() { return TrClock::now().toString(Qt::ISODateWithMs); }

// New entries are appended at the back, so the oldest are at the front: 201 entries with a limit
// of 200 lose the first one.
void keepNewest(Record& list, size_t max)
{
    if (list.size() > max)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - max));
}

// Reads today's day record and applies the change; yields the key and the whole map to store.
template <typename Change>
std::pair<BoxKey, Record> changedToday(const Box& box, Change&& change)
{
    // The key is built from the clock at the time of the call, for example "d:2026-10-06", so the
    // first change after midnight starts a new record.
    const QString key = QStringLiteral("d:") + UsageService::usageDayKey(TrClock::now().date());
    Record day = asMap(box.get(key));
    change(day);
    return {key, std::move(day)};
}

// Reads today's day record, applies the change and stores the whole map.
template <typename Change>
void updateToday(Box& box, Change&& change)
{
    auto [key, day] = changedToday(box, std::forward<Change>(change));
    box.put(key, day);
}

} // namespace

UsageService& UsageService::instance()
{
    static RegisteredService<UsageService> s(QStringLiteral("UsageService"));
    return s.get([] { return new UsageService; });
}

void UsageService::setCurrentUserProvider(UserProvider provider) { m_userProvider = std::move(provider); }

std::optional<QString> UsageService::currentUserId() const
{
    if (!m_userProvider)
        return std::nullopt;
    std::optional<QString> id = m_userProvider();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

void UsageService::setContentLookup(RecordLookup lookup) { m_contentLookup = std::move(lookup); }

void UsageService::setMenuLookup(RecordLookup lookup) { m_menuLookup = std::move(lookup); }

// The counter sits under "u", then the user id, then its own name. A day without a record, or a
// user without an entry, starts from 0. Storage errors pass through to the caller.
void UsageService::addToUserCounter(const QString& userId, const char* counter, qint64 amount)
{
    const auto box = openUsageBox();
    if (!box)
        return;
    updateToday(*box, [&](Record& day) {
        Record& user = childMap(childMap(day, "u"), utf8(userId));
        user[counter] = counterValue(user, counter) + amount;
    });
}

void UsageService::recordLogin(const QString& userId)
{
    try {
        addToUserCounter(userId, "n", 1);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// Raises two counters in one write: the module's under "m" and the user's "a". It lets exceptions
// out because its callers treat them differently: recordModule reports them, recordNavVisit drops
// them.
void UsageService::doRecordModule(const QString& name)
{
    const auto box = openUsageBox();
    if (!box)
        return;
    const std::optional<QString> userId = currentUserId();
    if (!userId)
        return;
    updateToday(*box, [&](Record& day) {
        Record& modules = childMap(day, "m");
        modules[utf8(name)] = counterValue(modules, utf8(name)) + 1;
        Record& user = childMap(childMap(day, "u"), utf8(*userId));
        user["a"] = counterValue(user, "a") + 1;
    });
}

void UsageService::recordModule(const QString& name)
{
    try {
        doRecordModule(name);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void UsageService::recordBadgeAction(BadgeAction action, const std::optional<QString>& key)
{
    switch (action) {
    case BadgeAction::login:
        return;
    case BadgeAction::openContent:
        recordModule(QStringLiteral("olay:icerik"));
        return;
    case BadgeAction::useTool:
        // Without a key the count goes to the bare "arac:".
        recordModule(QStringLiteral("arac:") + key.value_or(QString()));
        return;
    }
}

void UsageService::recordNavVisit(const QString& reference)
{
    try {
        // Checked before the lookups, so none are made for a visit that could not be stored.
        if (!openUsageBox())
            return;
        std::optional<QString> menuId;
        if (reference.startsWith(QStringLiteral("m:"))) {
            // "m:12" names menu node 12 directly, while "i:7" first needs content item 7 to find
            // its menuNodeId.
            menuId = reference.mid(2);
        } else if (reference.startsWith(QStringLiteral("i:")) && m_contentLookup) {
            if (const std::optional<Record> item = m_contentLookup(reference.mid(2)))
                menuId = stringField(*item, "menuNodeId");
        }
        if (!menuId || menuId->isEmpty() || !m_menuLookup)
            return;
        // Up the tree to the root; the last title met is the root menu's.
        std::optional<QString> title;
        QString id = *menuId;
        // The limit of 40 steps ends the climb when parent ids form a circle; the last title met
        // is then the one counted.
        for (int step = 0; step < 40; ++step) {
            const std::optional<Record> node = m_menuLookup(id);
            if (!node || !node->is_object())
                break;
            // A node without a title keeps the one found below it, so an untitled root still
            // yields a count. A parent that cannot be found ends the climb in the same way.
            if (const std::optional<QString> t = stringField(*node, "title"))
                title = t;
            const std::optional<QString> parent = stringField(*node, "parentId");
            if (!parent || parent->isEmpty())
                break;
            id = *parent;
        }
        if (title)
            doRecordModule(QStringLiteral("menu:") + *title);
    } catch (...) {
        // A visit that cannot be resolved is simply not counted.
    }
}

void UsageService::addActiveSeconds(const QString& userId, qint64 seconds)
{
    // Zero or negative time is dropped here, so the counter cannot be lowered.
    if (seconds <= 0)
        return;
    try {
        addToUserCounter(userId, "s", seconds);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void UsageService::recordError(const QString& message, const std::optional<QString>& stack,
                               const QString& where) noexcept
{
    // The method is noexcept, so an exception that got past this block would end the program.
    try {
        const auto box = openUsageBox();
        if (!box)
            return;
        // Masked first and cut afterwards: a path broken off at the limit might no longer be
        // recognised.
        const QString m = cut(maskHomeDir(message), kMaxMessageLength);
        const QString w = maskHomeDir(where);
        Record errors = asList(box->get(QStringLiteral("errors")));
        // Only the newest entry is compared, in its masked and cut form. A, A gives one entry with
        // count 2, while A, B, A gives three entries.
        const bool repeat = !errors.empty() && stringField(errors.back(), "m") == m
                            && stringField(errors.back(), "w") == w;
        if (repeat) {
            Record& last = errors.back();
            // An entry without a count stands for one occurrence, so its first repeat makes 2. The
            // time moves to the latest occurrence; the stack and user stay those of the first.
            last["c"] = (last.contains("c") ? counterValue(last, "c") : 1) + 1;
            last["t"] = utf8(nowText());
        } else {
            Record entry = Record::object();
            entry["t"] = utf8(nowText());
            entry["m"] = utf8(m);
            entry["w"] = utf8(w);
            if (stack)
                entry["s"] = utf8(cut(maskHomeDir(*stack), kMaxStackLength));
            // The entry holds a short digest in place of the id, and null when nobody is logged
            // in.
            const std::optional<QString> digest = userDigest(currentUserId());
            entry["u"] = digest ? Record(utf8(*digest)) : Record(nullptr);
            entry["c"] = 1;
            errors.push_back(std::move(entry));
        }
        keepNewest(errors, kMaxErrors);
        // The list and the day's count in one write.
        box->putAll({{QStringLiteral("errors"), errors},
                     changedToday(*box, [](Record& day) { day["e"] = counterValue(day, "e") + 1; })});
    } catch (...) {
        // Recording an error must never raise another one.
    }
}

// Appends one entry to the promotion list and stores the list whole; the 501st entry pushes out
// the oldest.
void UsageService::recordPromotion(const QString& rankBefore, qint64 points, const QString& rankReached,
                                   const QString& userId)
{
    try {
        const auto box = openUsageBox();
        if (!box)
            return;
        Record promos = asList(box->get(QStringLiteral("promos")));
        Record entry = Record::object();
        entry["t"] = utf8(nowText());
        entry["u"] = utf8(userId);
        entry["f"] = utf8(rankBefore);
        entry["r"] = utf8(rankReached);
        entry["p"] = points;
        promos.push_back(std::move(entry));
        keepNewest(promos, kMaxPromotions);
        box->put(QStringLiteral("promos"), promos);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

int UsageService::prune()
{
    try {
        const auto box = openUsageBox();
        if (!box)
            return 0;
        // On 2026-10-06 the limit is 2025-09-01. That day's own record stays, and earlier ones go.
        const QDateTime cutOffTime = TrClock::now().addSecs(-qint64(kKeepDays) * 86400);
        const QString cutOff = QStringLiteral("d:") + usageDayKey(cutOffTime.date());
        // Keys are collected first, so the box is not changed while its keys are being walked.
        std::vector<BoxKey> old;
        for (const BoxKey& key : box->keys())
            if (!key.isInt() && key.text().startsWith(QStringLiteral("d:")) && key.text() < cutOff)
                old.push_back(key);
        if (!old.empty())
            box->removeAll(old);
        return static_cast<int>(old.size());
    } catch (const std::exception& e) {
        reportFailure(e);
        return 0;
    }
}

std::optional<QString> UsageService::userDigest(const std::optional<QString>& userId)
{
    if (!userId || userId->isEmpty())
        return std::nullopt;
    // Eight hex digits are the first 4 bytes of the hash. The same id gives the same digest, so
    // entries of one user can be matched, though two ids may share one.
    const QByteArray hash = QCryptographicHash::hash(userId->toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(8));
}

// Both the day records' keys and the text comparison in prune rest on this format; a change would
// separate new records from stored ones.
QString UsageService::usageDayKey(const QDate& date)
{
    return QString::number(date.year()) + QLatin1Char('-') + pad2(date.month()) + QLatin1Char('-') + pad2(date.day());
}

// Takes a storage error's own message, or else what() read as UTF-8. If the box is the cause,
// recordError may fail as well, and the matter ends there.
void UsageService::reportFailure(const std::exception& error) noexcept
{
    try {
        const auto* storage = dynamic_cast<const StorageError*>(&error);
        const QString message = storage ? storage->message() : QString::fromUtf8(error.what());
        recordError(maskHomeDir(message), std::nullopt, QStringLiteral("platform"));
    } catch (...) {
    }
}

} // namespace rudo
