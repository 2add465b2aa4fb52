/*
 * Turns data-pack manifests and headers from JSON into typed values, compares versions, and
 * measures or deletes menu branches in the boxes. The field helpers at the top set how strict
 * parsing is: some throw a FormatError naming the bad key, others return nothing so that a flawed
 * value or list entry is dropped. The branch functions first read the parent links of the whole
 * menu box and then walk them; counting and removal start from the same set of ids, which leaves
 * the root out. The chunk reader at the end stands apart and hands out a byte buffer piece by
 * piece.
 */
#include "datapacks/data_pack_core.h"

#include "central/pharma_event.h"
#include "core/app_errors.h"
#include "storage/box.h"
#include "system/http_fetch.h"

#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>

namespace rudo {

namespace {

const char* const kManifestFormat = "rudo-data-pack-manifest";

QString notJsonMessage() { return QStringLiteral("Manifest geçerli JSON değil."); }
QString notManifestMessage() { return QStringLiteral("Bu bir veri paketi manifesti değil."); }
QString missingKeysMessage() { return QStringLiteral("Manifest eksik: version, file, sha256 gerekli."); }

// Never returns, so callers may use the value right after their type check without an else branch.
[[noreturn]] void typeError(const char* where, const QString& key, const char* expected)
{
    throw FormatError(
        QStringLiteral("%1 bozuk: \"%2\" %3 değil.").arg(QString::fromUtf8(where), key, QString::fromUtf8(expected)));
}

// The value must be a string, since get_ref throws the JSON library's own error otherwise; callers
// test is_string first.
QString textOf(const Record& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

// The value under a key; nullptr when the key is missing or null.
const Record* field(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    // Points into `map`, so it is valid only while that record lives unchanged.
    return &*it;
}

// A value of the wrong type counts as missing here, whereas numberOr throws for one.
std::optional<QString> optionalText(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return textOf(*v);
}

// A number field: `fallback` when missing or null; any other type fails.
qint64 numberOr(const Record& map, const char* key, qint64 fallback, const char* where)
{
    const Record* v = field(map, key);
    if (!v)
        return fallback;
    // Fractions pass this test too and lose their decimals in wholeNumber, so 12.9 reads as 12.
    if (!v->is_number())
        typeError(where, QString::fromUtf8(key), "bir sayı");
    return wholeNumber(*v);
}

// The first `max` UTF-16 units, without splitting a surrogate pair.
QString cut(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype n = max;
    // With max 64 and an emoji whose first half sits at index 63, the result has 63 units.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// Trims before cutting, so leading blanks do not use up the limit. Missing, null and non-text
// values all give an empty string.
QString lenientText(const Record& map, const char* key, qsizetype max)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return {};
    return cut(textOf(*it).trimmed(), max);
}

// An unreadable date is dropped without failing the record around it. A text with only a day is
// accepted and means midnight.
std::optional<QDateTime> lenientDate(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(textOf(*it), Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// "yyyy-MM-dd" from the date's own calendar fields.
QString ymd(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool isAsciiDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ---- menu records ----

const char* const kMenuRecord = "Menü kaydı";

[[noreturn]] void menuTypeError(const char* key, const char* expected)
{
    typeError(kMenuRecord, QString::fromUtf8(key), expected);
}

// The parent-to-children links of the menu store, children in store order,
// and the draft menus in store order.
struct MenuLinks {
    // Keyed by parent id. The parent itself need not exist in the store, so orphans are still
    // found under the id they name.
    QHash<QString, QStringList> children;
    QStringList drafts;
};

// One malformed record fails the whole read. removeSubtree relies on this happening before it
// deletes anything.
MenuLinks readMenuLinks(const Box& menus, bool withDrafts)
{
    MenuLinks links;
    for (const Record& value : menus.values()) {
        if (!value.is_object())
            throw FormatError(QStringLiteral("Menü kaydı bozuk: değer bir eşlem değil."));
        const auto id = value.find("id");
        if (id == value.end() || !id->is_string())
            menuTypeError("id", "bir metin");
        const QString menuId = textOf(*id);
        // Missing and null both mean a top-level menu, which appears under no key.
        if (const Record* parent = field(value, "parentId")) {
            if (!parent->is_string())
                menuTypeError("parentId", "bir metin");
            links.children[textOf(*parent)].append(menuId);
        }
        if (withDrafts) {
            // Looked at only when drafts are wanted, so a malformed flag does not fail a plain
            // branch walk. A menu without the flag counts as published.
            if (const Record* published = field(value, "isPublished")) {
                if (!published->is_boolean())
                    menuTypeError("isPublished", "evet/hayır");
                if (!published->get<bool>())
                    links.drafts.append(menuId);
            }
        }
    }
    return links;
}

// Adds every descendant of root not yet in `out` to it; an id enters the stack
// only once, so a cycle ends the walk.
void collectDescendants(const MenuLinks& links, const QString& root, QSet<QString>& out)
{
    // The root is walked but not added up front. A cycle can still bring it in: with A under B and
    // B under A, starting from A yields both B and A, which is why branchBelow removes the root
    // afterwards.
    std::vector<QString> stack{root};
    while (!stack.empty()) {
        const QString id = std::move(stack.back());
        stack.pop_back();
        const auto it = links.children.constFind(id);
        if (it == links.children.cend())
            continue;
        for (const QString& child : *it) {
            // Anything already in the set has been walked or is about to be, also by an earlier
            // call sharing the same set, so its children need no second visit.
            if (out.contains(child))
                continue;
            out.insert(child);
            stack.push_back(child);
        }
    }
}

// The menu a content value hangs under, or nothing.
std::optional<QString> contentMenuId(const Record& value)
{
    // A value that is no object is an error, but an object with a missing or non-text menu id just
    // belongs to no branch: it is neither counted nor deleted.
    if (!value.is_object())
        throw FormatError(QStringLiteral("İçerik kaydı bozuk: değer bir eşlem değil."));
    return optionalText(value, "menuNodeId");
}

// A branch without its root: the root, its own items and its own code list
// are never part of what a branch operation counts or deletes, also when a
// parent cycle leads back to the root.
QSet<QString> branchBelow(const Box& menus, const QString& rootId)
{
    QSet<QString> branch = menuDescendants(menus, rootId);
    branch.remove(rootId);
    return branch;
}

} // namespace

// ---- numbers ----

qint64 wholeNumber(const Record& value)
{
    // Must come before the signed test, which is also true for unsigned values.
    // 9223372036854775808 would otherwise wrap to a negative number instead of stopping at the
    // largest qint64.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        return u > static_cast<uint64_t>(LLONG_MAX) ? LLONG_MAX : static_cast<qint64>(u);
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    const double d = value.get<double>();
    // 2^63: the first double above the 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    // Converting a double outside the target range is undefined behaviour, so both ends are
    // clamped before the cast.
    if (d >= kLimit)
        return LLONG_MAX;
    if (d <= -kLimit)
        return LLONG_MIN;
    return static_cast<qint64>(std::trunc(d));
}

// ---- manifest entries ----

std::optional<DataPackDelta> DataPackDelta::tryParse(const Record& value)
{
    // Any flaw drops the entry instead of failing the manifest, because deltaFor then finds no
    // match and the full pack remains usable.
    if (!value.is_object())
        return std::nullopt;
    const auto from = optionalText(value, "from");
    const auto file = optionalText(value, "file");
    const auto sha = optionalText(value, "sha256");
    const Record* bytes = field(value, "bytes");
    if (!from || !file || !sha || !bytes || !bytes->is_number())
        return std::nullopt;
    const qint64 size = wholeNumber(*bytes);
    // Tested after truncation, so a size of 0.5 becomes 0 and is refused as well.
    if (size <= 0)
        return std::nullopt;
    // Lower case gives hex digests one spelling, as for the hashes of the manifest and the extras.
    return DataPackDelta{*from, *file, size, sha->toLower()};
}

// Two levels of strictness apply: an entry lacking one of the five required texts is dropped, but
// a complete entry with a wrongly typed title, number or bundled flag throws, and that fails the
// whole manifest.
std::optional<DataPackExtra> DataPackExtra::tryParse(const Record& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = optionalText(value, "id");
    const auto file = optionalText(value, "file");
    const auto sha = optionalText(value, "sha256");
    const auto root = optionalText(value, "root");
    const auto version = optionalText(value, "version");
    if (!id || !file || !sha || !root || !version)
        return std::nullopt;

    const char* const where = "Manifest ek paketi";
    DataPackExtra e;
    e.id = *id;
    e.file = *file;
    e.sha256 = sha->toLower();
    e.root = *root;
    e.version = *version;
    if (const Record* title = field(value, "title")) {
        if (!title->is_string())
            typeError(where, QStringLiteral("title"), "bir metin");
        e.title = textOf(*title);
    } else {
        e.title = e.id;
    }
    e.bytes = numberOr(value, "bytes", 0, where);
    // The results of these two calls are discarded; they only make a non-numeric count throw.
    numberOr(value, "menus", 0, where);
    numberOr(value, "contents", 0, where);
    if (const Record* bundled = field(value, "bundled")) {
        if (!bundled->is_boolean())
            typeError(where, QStringLiteral("bundled"), "evet/hayır");
        e.bundled = bundled->get<bool>();
    }
    if (const auto content = optionalText(value, "contentSha256"))
        e.contentSha256 = content->toLower();
    // A value that is no object is ignored, yet inside an object a non-numeric count or size
    // throws.
    if (const Record* lazy = field(value, "lazyFiles"); lazy && lazy->is_object()) {
        e.lazyFileCount = numberOr(*lazy, "count", 0, where);
        e.lazyFileBytes = numberOr(*lazy, "bytes", 0, where);
    }
    e.parent = optionalText(value, "parent");
    return e;
}

// Dates are written as calendar days, so a time of day is lost when the map is read back. Unset
// dates leave their key out.
Record DataPackAnnouncement::toMap() const
{
    Record m = Record::object();
    m["id"] = id.toStdString();
    m["title"] = title.toStdString();
    m["text"] = text.toStdString();
    m["level"] = level == DataPackAnnouncementLevel::warning ? "warning" : "info";
    if (date)
        m["date"] = ymd(*date).toStdString();
    if (until)
        m["until"] = ymd(*until).toStdString();
    return m;
}

std::vector<DataPackAnnouncement> parseAnnouncementsLenient(const Record& value)
{
    std::vector<DataPackAnnouncement> out;
    if (!value.is_array())
        return out;
    QSet<QString> ids;
    for (const Record& element : value) {
        // Compares the accepted entries with the limit, so skipped ones do not take up a place.
        if (out.size() >= static_cast<size_t>(kMaxAnnouncements))
            break;
        if (!element.is_object())
            continue;
        DataPackAnnouncement a;
        a.id = lenientText(element, "id", 64);
        a.title = lenientText(element, "title", 120);
        a.text = lenientText(element, "text", 1000);
        // Ids are compared after the cut to 64 units, so two that differ only beyond that count as
        // duplicates. The first one wins.
        if (a.id.isEmpty() || a.title.isEmpty() || a.text.isEmpty() || ids.contains(a.id))
            continue;
        ids.insert(a.id);
        // Any other level, or none, keeps the struct's default.
        const auto level = element.find("level");
        if (level != element.end() && level->is_string() && level->get_ref<const std::string&>() == "warning")
            a.level = DataPackAnnouncementLevel::warning;
        a.date = lenientDate(element, "date");
        a.until = lenientDate(element, "until");
        out.push_back(std::move(a));
    }
    return out;
}

DataPackHeader DataPackHeader::fromMap(const Record& map)
{
    const char* const where = "Veri paketi başlığı";
    if (!map.is_object())
        throw FormatError(QStringLiteral("Veri paketi başlığı bozuk: başlık bir nesne değil."));
    DataPackHeader h;
    const auto version = map.find("version");
    if (version == map.end() || !version->is_string())
        typeError(where, QStringLiteral("version"), "bir metin");
    h.version = textOf(*version);
    // Checked for its type only; the value is not kept.
    if (const Record* created = field(map, "createdAt"); created && !created->is_string())
        typeError(where, QStringLiteral("createdAt"), "bir metin");
    if (const Record* counts = field(map, "counts")) {
        if (!counts->is_object())
            typeError(where, QStringLiteral("counts"), "bir nesne");
        h.menus = numberOr(*counts, "menus", 0, where);
        h.contents = numberOr(*counts, "contents", 0, where);
        h.drugs = numberOr(*counts, "drugs", 0, where);
        h.codes = numberOr(*counts, "codes", 0, where);
        h.files = numberOr(*counts, "files", 0, where);
        // Tells a stated count of 0 from no count at all. Only the key's presence matters, so a
        // null also sets it.
        h.filesCounted = counts->contains("files");
    }
    if (const Record* extra = field(map, "extra")) {
        if (!extra->is_object())
            typeError(where, QStringLiteral("extra"), "bir nesne");
        // After this check optionalText can come back empty only for a missing or null key, not
        // for a wrong type.
        for (const char* key : {"id", "root"}) {
            const Record* v = field(*extra, key);
            if (v && !v->is_string())
                typeError(where, QString::fromUtf8(key), "bir metin");
        }
        h.id = optionalText(*extra, "id");
        h.root = optionalText(*extra, "root");
    }
    return h;
}

// ---- the manifest ----

DataPackManifest DataPackManifest::parse(const QString& text)
{
    Record m;
    try {
        // The library's parse error is replaced by a FormatError, the type the other failures in
        // this function use.
        m = Record::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error&) {
        throw FormatError(notJsonMessage());
    }
    if (!m.is_object())
        throw FormatError(notManifestMessage());
    // Checked before the required keys, so some unrelated JSON file is reported as not being a
    // manifest rather than as an incomplete one.
    const auto format = m.find("format");
    if (format == m.end() || !format->is_string() || format->get_ref<const std::string&>() != kManifestFormat)
        throw FormatError(notManifestMessage());
    const auto version = m.find("version");
    const auto file = m.find("file");
    const auto sha = m.find("sha256");
    if (version == m.end() || !version->is_string() || file == m.end() || !file->is_string() || sha == m.end()
        || !sha->is_string())
        throw FormatError(missingKeysMessage());

    const char* const where = "Manifest";
    DataPackManifest out;
    out.version = textOf(*version);
    out.file = textOf(*file);
    out.sha256 = textOf(*sha).toLower();
    out.bytes = numberOr(m, "bytes", 0, where);

    // Only the types of the manifest's own header keys are tested.
    if (const Record* counts = field(m, "counts"); counts && counts->is_object()) {
        // Only these three keys are copied, so an "extra" key in the manifest is not judged as a
        // header's. The parsed header is dropped; what matters is the FormatError, as for counts
        // holding "menus": "12".
        Record header = Record::object();
        header["version"] = *version;
        if (const auto created = m.find("createdAt"); created != m.end())
            header["createdAt"] = *created;
        header["counts"] = *counts;
        DataPackHeader::fromMap(header);
    }

    if (const Record* announcements = field(m, "announcements"))
        out.announcements = parseAnnouncementsLenient(*announcements);
    if (const Record* events = field(m, "events"))
        out.events = parseEventsLenient(*events);
    // Stricter than the deltas below: extras that are present but not a list fail the manifest.
    if (const Record* extras = field(m, "extras")) {
        if (!extras->is_array())
            typeError(where, QStringLiteral("extras"), "bir liste");
        for (const Record& element : *extras) {
            if (auto extra = DataPackExtra::tryParse(element))
                out.extras.push_back(std::move(*extra));
        }
    }
    // An unreadable version leaves the notice field unset and the manifest valid.
    if (const Record* v = field(m, "appVersion"))
        out.noticeAppVersion = versionOrNull(*v);
    if (const Record* v = field(m, "minAppVersion"))
        out.noticeMinAppVersion = versionOrNull(*v);
    out.appUrl = optionalText(m, "appUrl");
    // Anything but a list is ignored, since without deltas the update falls back to the full pack.
    if (const Record* deltas = field(m, "deltas"); deltas && deltas->is_array()) {
        for (const Record& element : *deltas) {
            if (auto delta = DataPackDelta::tryParse(element))
                out.deltas.push_back(std::move(*delta));
        }
    }
    if (const Record* v = field(m, "filesBaseUrl"))
        out.filesBaseUrl = baseUrlOrNull(*v);
    return out;
}

std::optional<DataPackDelta> DataPackManifest::deltaFor(const std::optional<QString>& installedVersion) const
{
    // Without a known full size there is nothing to weigh a delta against, so none is offered.
    if (!installedVersion || bytes <= 0)
        return std::nullopt;
    for (const DataPackDelta& d : deltas) {
        // 2 × d.bytes < bytes, without overflow.
        if (d.from == *installedVersion && d.bytes <= (bytes - 1) / 2)
            return d;
    }
    return std::nullopt;
}

std::optional<QString> DataPackManifest::baseUrlOrNull(const Record& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = textOf(value);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted only for a loopback host.
    const bool accepted = scheme == QLatin1String("https")
                          || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
    if (!accepted)
        return std::nullopt;
    // The trailing slash lets a relative file name be appended directly. Apart from it the text is
    // returned as written.
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

std::optional<QString> DataPackManifest::versionOrNull(const Record& value)
{
    if (!value.is_string())
        return std::nullopt;
    QString text = textOf(value);
    if (!parseAppVersion(text))
        return std::nullopt;
    // Returns the text as written, so a build suffix such as in "1.2.3+45" is kept.
    return text;
}

// ---- versions ----

std::optional<AppVersion> parseAppVersion(const QString& text)
{
    // The part after "+" does not count: "1.4.0+7" and "1.4.0" give the same version.
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    const QString core = (plus < 0 ? text : text.left(plus)).trimmed();
    const QStringList parts = core.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // toInt alone would take a sign, as in "-1". The digit test refuses that and so keeps
        // components from being negative, which compareAppVersions relies on; `ok` catches empty
        // parts and overflow.
        if (!ok || !isAsciiDigits(parts[i]))
            return std::nullopt;
    }
    return AppVersion{numbers[0], numbers[1], numbers[2]};
}

int compareAppVersions(const QString& a, const QString& b)
{
    // An unreadable version counts as a default AppVersion, so two unreadable ones compare equal.
    const AppVersion x = parseAppVersion(a).value_or(AppVersion{});
    const AppVersion y = parseAppVersion(b).value_or(AppVersion{});
    const int xs[3] = {x.major, x.minor, x.patch};
    const int ys[3] = {y.major, y.minor, y.patch};
    // Compares by number from the left: "1.10.0" against "1.9.0" gives 10 - 9 = 1. Only the sign
    // carries meaning.
    for (int i = 0; i < 3; ++i) {
        if (xs[i] != ys[i]) {
            // Components are not negative, so the difference fits an int.
            return xs[i] - ys[i];
        }
    }
    return 0;
}

bool isNewerDataPackVersion(const QString& candidate, const std::optional<QString>& installed)
{
    // An empty installed version is treated like none, and then every candidate is newer.
    if (!installed || installed->isEmpty())
        return true;
    // Compares text, not numbers: "10" sorts before "9". The order is right only while version
    // parts keep a fixed width.
    return QString::compare(candidate, *installed, Qt::CaseSensitive) > 0;
}

// ---- branches ----

QSet<QString> menuDescendants(const Box& menus, const QString& rootId)
{
    const MenuLinks links = readMenuLinks(menus, false);
    QSet<QString> out;
    collectDescendants(links, rootId, out);
    return out;
}

// Everything below a draft belongs to the result, whatever its own published flag says.
QSet<QString> localDraftMenus(const Box& menus)
{
    const MenuLinks links = readMenuLinks(menus, true);
    QSet<QString> out;
    for (const QString& draft : links.drafts) {
        // Added here because the walk does not include its own starting point.
        out.insert(draft);
        collectDescendants(links, draft, out);
    }
    return out;
}

// The two optional lists spare reading the boxes, with opposite precedence: contentMenuIds is used
// instead of the contents box, while codeListLengths is used only without a code-list box. With
// neither code source, code texts are not counted.
SubtreeSize subtreeSize(const Box& menus, const Box* contents, const Box* codeLists, const QString& rootId,
                        const QHash<QString, int>* codeListLengths, const std::vector<QString>* contentMenuIds)
{
    const QSet<QString> branch = branchBelow(menus, rootId);
    SubtreeSize size;
    size.menus = static_cast<int>(branch.size());
    // Returns before the contents check, so a branch with nothing in it needs no contents box.
    if (branch.isEmpty())
        return size;

    if (contentMenuIds) {
        // Expects one id per content item, repeats included: three items under one menu appear as
        // three equal ids and count as 3.
        size.contents = static_cast<int>(std::count_if(contentMenuIds->begin(), contentMenuIds->end(),
                                                       [&](const QString& id) { return branch.contains(id); }));
    } else {
        if (!contents)
            throw ArgumentError(QStringLiteral("İçerikler sayılamadı: içerik kutusu verilmedi."));
        for (const Record& value : contents->values()) {
            const auto menuId = contentMenuId(value);
            if (menuId && branch.contains(*menuId))
                ++size.contents;
        }
    }

    if (codeLists) {
        for (const QString& id : branch) {
            const auto list = codeLists->get(id);
            if (!list)
                continue;
            // A menu without a list is normal and skipped above, but a stored value of another
            // type is an error.
            if (!list->is_array())
                throw FormatError(QStringLiteral("Kod listesi bozuk: \"%1\" bir liste değil.").arg(id));
            size.codeTexts += static_cast<int>(list->size());
        }
    } else if (codeListLengths) {
        for (const QString& id : branch)
            size.codeTexts += codeListLengths->value(id, 0);
    }
    return size;
}

// Deletes contents, then code lists, then menus, and returns the number of branch menus. Menus go
// last because the branch is worked out from them: if an earlier step throws, they are still there
// and another call finds the same branch.
int removeSubtree(Box* codeLists, Box& contents, Box& menus, const QString& rootId)
{
    const QSet<QString> branch = branchBelow(menus, rootId);
    if (branch.isEmpty())
        return 0;

    // Keys are gathered first and removed in one call, so a malformed content record throws before
    // anything is deleted.
    std::vector<BoxKey> items;
    for (const BoxKey& key : contents.keys()) {
        const auto value = contents.get(key);
        if (!value)
            continue;
        const auto menuId = contentMenuId(*value);
        if (menuId && branch.contains(*menuId))
            items.push_back(key);
    }
    contents.removeAll(items);

    if (codeLists) {
        std::vector<BoxKey> lists;
        for (const QString& id : branch) {
            if (codeLists->containsKey(id))
                lists.emplace_back(id);
        }
        codeLists->removeAll(lists);
    }

    std::vector<BoxKey> menuKeys;
    menuKeys.reserve(branch.size());
    // These ids come from the records' own "id" fields, so removal relies on each menu being
    // stored under its id.
    for (const QString& id : branch)
        menuKeys.emplace_back(id);
    menus.removeAll(menuKeys);
    return static_cast<int>(branch.size());
}

std::optional<QByteArrayView> ByteChunks::next()
{
    if (m_stopped || m_offset >= m_bytes.size())
        return std::nullopt;
    // The last piece may be shorter: one full chunk plus 10 bytes yields the chunk, then 10 bytes,
    // then nothing.
    const qsizetype n = std::min(kDataPackChunkBytes, m_bytes.size() - m_offset);
    const QByteArrayView view = m_bytes.sliced(m_offset, n);
    m_offset += n;
    return view;
}

} // namespace rudo
