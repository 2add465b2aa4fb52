// The repair of damaged data at start-up: what the pharmacist is told of it,
// kept on the disk from before the repair install writes until it has been
// shown, and the extras the application carries installed again with the main
// pack.
#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_service_detail.h"
#include "drugs/drug_boxes.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/personal_boxes.h"

#include <QFileInfo>
#include <algorithm>

namespace rudo {

using namespace datapack_detail;

// Holds one object: "files" as box and copy pairs, "extras" as ids with an optional failure, and
// "waitTold", present only when true. keepRepairNotice fills it, reinstallUnfinishedBundledExtras
// adds failures, and takeRepairNotice removes it once the install is complete.
const QString DataPackService::kRepairNoticeKey = QStringLiteral("dataPackRepairNotice");

namespace {

const QString kDataPackPlace = QStringLiteral("Ayarlar ve Yetkilendirme > Veri Paketi");

// The copies the box store kept of damaged files of the installed data during
// this run: box → copy.
QHash<QString, QString>& notedCopies()
{
    static QHash<QString, QString> copies;
    return copies;
}

// The file name of a box's file ("menu_nodes.hive").
QString boxFileName(const QString& box) { return QFileInfo(boxFilePath(QStringLiteral("/"), box)).fileName(); }

// The newest copy of the box's damaged file in the data folder, or nothing.
QString newestDamagedCopy(const QString& box)
{
    std::vector<DamagedCopy> copies = damagedCopies(BoxStore::directory(), boxFileName(box));
    // Ordered by stamp, then by sequence among copies of the same stamp: with stamps 5, 7, 7 and
    // sequences 9, 1, 2 the third copy wins.
    const auto newest = std::max_element(copies.begin(), copies.end(), [](const DamagedCopy& a, const DamagedCopy& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.sequence < b.sequence;
    });
    // With no copies max_element returns the end iterator, which must not be read; the caller then
    // gets an empty path.
    return newest == copies.end() ? QString() : newest->path;
}

// The stored notice's own parts: the files, the extras' ids with their
// failures, and whether the notice of the wait for a full pack was shown.
struct StoredNotice {
    std::vector<DamagedDataFile> files;
    std::vector<std::pair<QString, QString>> extras; // id, failure
    // Set by takeRepairNotice when it hands out the notice of the wait, and reset by
    // keepRepairNotice when another damaged file turns up.
    bool waitTold = false;
};

// A missing key and a value that is not a string both read as empty text, so callers need a single
// test for unusable fields.
QString textOf(const Record& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Gives nothing when the key is absent or its value is not an object. Inside an object, a file
// without a box or an extra without an id is skipped and the rest is still read. The meta box must
// be open.
std::optional<StoredNotice> readStoredNotice()
{
    const std::optional<Record> value = metaBox()->get(DataPackService::kRepairNoticeKey);
    if (!value || !value->is_object())
        return std::nullopt;
    StoredNotice notice;
    if (const auto files = value->find("files"); files != value->end() && files->is_array()) {
        for (const Record& file : *files) {
            if (!file.is_object() || textOf(file, "box").isEmpty())
                continue;
            notice.files.push_back({textOf(file, "box"), textOf(file, "copy")});
        }
    }
    if (const auto extras = value->find("extras"); extras != value->end() && extras->is_array()) {
        for (const Record& extra : *extras) {
            if (!extra.is_object() || textOf(extra, "id").isEmpty())
                continue;
            notice.extras.emplace_back(textOf(extra, "id"), textOf(extra, "failure"));
        }
    }
    const auto told = value->find("waitTold");
    notice.waitTold = told != value->end() && told->is_boolean() && told->get<bool>();
    return notice;
}

void storeNotice(const StoredNotice& notice)
{
    Record files = Record::array();
    for (const DamagedDataFile& file : notice.files)
        files.push_back(Record{{"box", file.box.toStdString()}, {"copy", file.copyPath.toStdString()}});
    Record extras = Record::array();
    for (const auto& [id, failure] : notice.extras) {
        Record extra = {{"id", id.toStdString()}};
        // An empty failure is left out rather than stored as "", and textOf reads the absent key
        // back as empty, so a notice survives a write and a read unchanged.
        if (!failure.isEmpty())
            extra["failure"] = failure.toStdString();
        extras.push_back(std::move(extra));
    }
    Record value{{"files", files}, {"extras", extras}};
    if (notice.waitTold)
        value["waitTold"] = true;
    // An unchanged notice costs no write. When nothing is stored yet, the empty optional differs
    // from any value, so the first notice is written.
    if (metaBox()->get(DataPackService::kRepairNoticeKey) != value)
        metaBox()->put(DataPackService::kRepairNoticeKey, value);
}

// Looks only at the flag under this extra's own id; the marks of its parents are not consulted.
bool ownIncompleteMark(const QString& id) { return storedFlag(DataPackService::kExtraIncompletePrefix + id); }

QString quotedTitles(const std::vector<const DataRepairNotice::Extra*>& extras)
{
    QStringList titles;
    for (const DataRepairNotice::Extra* extra : extras)
        titles << QStringLiteral("«") + extra->title + QStringLiteral("»");
    return turkishList(titles);
}

// "«A» ek paketi" or "«A» ve «B» ek paketleri".
QString extrasSubject(const std::vector<const DataRepairNotice::Extra*>& extras)
{
    // Exactly one title takes the singular ending. Callers pass at least one extra, since an empty
    // list would leave the ending without a title.
    return quotedTitles(extras) + (extras.size() == 1 ? QStringLiteral(" ek paketi") : QStringLiteral(" ek paketleri"));
}

// What happened, up to the first stop: "Bozuk bir referans veri dosyası bulundu".
QString damageFoundText(size_t files)
{
    return files == 1 ? QStringLiteral("Bozuk bir referans veri dosyası bulundu")
                      : QStringLiteral("Bozuk referans veri dosyaları bulundu");
}

// Begins with a space because it is appended straight after a finished sentence.
const QString kNothingPersonalTouched = QStringLiteral(
    " Kişisel kayıtlarınıza, şerhlerinize ve favorilerinize dokunulmadı.");

// A line for each damaged file: its name and where its copy is kept.
QStringList damagedFileLines(const std::vector<DamagedDataFile>& files)
{
    QStringList lines;
    for (const DamagedDataFile& file : files) {
        lines << QStringLiteral("Bozuk dosya: ") + damagedFilesText({file})
                     + (file.copyPath.isEmpty() ? QStringLiteral(". Bozuk hâlinin kopyası bulunamadı.")
                                                : QStringLiteral(". Bozuk hâli silinmedi, kopyası saklanıyor: ")
                                                      + maskHomeDir(file.copyPath) + QLatin1Char('.'));
    }
    return lines;
}

// The notice while the data waits for a full pack the built-in one cannot be.
QString waitNoticeText(const DataRepairNotice& notice, const DataRepairNotice::Wait& wait)
{
    QStringList lines;
    // The version is empty when no pack was recorded; the text then asks for a full pack without
    // naming one.
    const QString awaited = wait.version.isEmpty()
                                ? QStringLiteral("Tam bir veri paketi")
                                : QStringLiteral("Son kurulan sürümün (") + wait.version
                                      + QStringLiteral(") ya da daha yeni bir sürümün tam veri paketi");
    lines << damageFoundText(notice.files.size()) + QStringLiteral(". ") + awaited
                 + QStringLiteral(" kurulana kadar veriler eksik olabilir.") + kNothingPersonalTouched;
    lines << damagedFileLines(notice.files);
    QStringList sentences;
    if (!notice.extras.empty()) {
        std::vector<const DataRepairNotice::Extra*> extras;
        // The pointers refer into the notice's own list, which outlives this call and is not
        // changed during it.
        for (const DataRepairNotice::Extra& extra : notice.extras)
            extras.push_back(&extra);
        // The suffix is joined directly to the subject and suits both of its endings: "ek paketi"
        // becomes "ek paketinin", "ek paketleri" becomes "ek paketlerinin".
        sentences << extrasSubject(extras) + QStringLiteral("nin kayıtları da eksik olabilir.");
    }
    if (wait.autoUpdate)
        sentences << QStringLiteral("İnternet bağlantısı olduğunda otomatik güncelleme tam paketi kurar; ")
                         + kDataPackPlace + QStringLiteral(" ekranından da kurabilirsiniz.");
    else
        sentences << QStringLiteral("Tam paketi ") + kDataPackPlace + QStringLiteral(" ekranından kurun.");
    lines << sentences.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

std::optional<QString> dataBoxTitle(const QString& box)
{
    // This table also decides which boxes noteDamagedCopy accepts. It names the same seven boxes
    // as the list in DataPackService::noteDamagedBox; a box added to only one of them would be
    // marked damaged without a title here, or titled but never marked.
    static const QHash<QString, QString> titles{
        {kMenuBox, QStringLiteral("Menüler")},
        {kContentBox, QStringLiteral("Notlar ve içerikler")},
        {kCodeListBox, QStringLiteral("Kod listeleri")},
        {kContentFilesBox, QStringLiteral("Belgeler")},
        {kContentVersionsBox, QStringLiteral("Notların önceki sürümleri")},
        {kPaidDrugsBox, QStringLiteral("İlaç veritabanı")},
        {kPaidDrugMetaBox, QStringLiteral("İlaç veritabanının sürüm bilgisi")},
    };
    const auto it = titles.constFind(box);
    if (it == titles.constEnd())
        return std::nullopt;
    return *it;
}

QString damagedFilesText(const std::vector<DamagedDataFile>& files)
{
    QStringList names;
    for (const DamagedDataFile& file : files)
        names << dataBoxTitle(file.box).value_or(file.box) + QStringLiteral(" (") + boxFileName(file.box)
                     + QLatin1Char(')');
    return names.join(QStringLiteral(", "));
}

QString repairNoticeText(const DataRepairNotice& notice)
{
    // While a full pack is awaited nothing has been installed again, so the text below, which says
    // the data was, must not be reached.
    if (notice.waiting)
        return waitNoticeText(notice, *notice.waiting);
    // A line for what happened, one for each damaged file, one for the extras.
    QStringList lines;
    lines << damageFoundText(notice.files.size()) + QStringLiteral("; veriler yeniden kuruldu.")
                 + kNothingPersonalTouched;
    lines << damagedFileLines(notice.files);

    std::vector<const DataRepairNotice::Extra*> again;
    std::vector<const DataRepairNotice::Extra*> failed;
    std::vector<const DataRepairNotice::Extra*> toDownload;
    std::vector<const DataRepairNotice::Extra*> unknown;
    for (const DataRepairNotice::Extra& extra : notice.extras) {
        // The order of these tests matters. An extra that is whole now counts as installed again
        // even if a failure from an earlier attempt is still stored with it, and only then do
        // carried and listed tell a failed install from one that needs a download.
        if (extra.installedAgain)
            again.push_back(&extra);
        else if (extra.carried)
            failed.push_back(&extra);
        else if (extra.listed)
            toDownload.push_back(&extra);
        else
            unknown.push_back(&extra);
    }
    QStringList sentences;
    // The system's text of a failure for want of space: a detail on a line
    // of its own, after what to free.
    QStringList details;
    if (!again.empty())
        sentences << extrasSubject(again) + QStringLiteral(" de yeniden kuruldu.");
    for (const DataRepairNotice::Extra* extra : failed) {
        // Lack of space gets its own advice, because installing again can succeed only after room
        // is made; the system's wording moves to the details.
        if (isDiskFullText(extra->failure)) {
            sentences << extrasSubject({extra}) + QStringLiteral(" yeniden kurulamadı: diskte boş yer kalmadı.")
                      << diskFullFreeSpaceAdvice()
                      << QStringLiteral("Sonra ") + kDataPackPlace
                             + QStringLiteral(" ekranında «Kur» ile yeniden kurun.");
            details << QStringLiteral("Ayrıntı: ") + extra->failure;
            continue;
        }
        QString why = extra->failure;
        // Keeps the sentence from ending without a full stop or with two: "X" becomes "X.", "X."
        // stays, and an empty reason leaves just the statement that the install failed.
        if (!why.isEmpty() && !why.endsWith(QLatin1Char('.')))
            why += QLatin1Char('.');
        sentences << extrasSubject({extra}) + QStringLiteral(" yeniden kurulamadı")
                         + (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        sentences << kDataPackPlace + QStringLiteral(" ekranında «Kur» ile yeniden kurun.");
    }
    if (!toDownload.empty())
        sentences << extrasSubject(toDownload)
                         + QStringLiteral(" internetten indirildiği için yeniden kurulamadı; kayıtları eksik olabilir.")
                  << kDataPackPlace + QStringLiteral(" ekranında «Kur» ile yeniden indirip kurun.");
    if (!unknown.empty())
        sentences << extrasSubject(unknown)
                         + QStringLiteral(" bu sürümün Veri Paketi ekranında yer almadığı için yeniden kurulamadı; "
                                          "kayıtları eksik olabilir.");
    // All sentences about extras share one line; with none, no blank line is added.
    if (!sentences.isEmpty())
        lines << sentences.join(QLatin1Char(' '));
    lines << details;
    return lines.join(QLatin1Char('\n'));
}

void DataPackService::noteDamagedCopy(const QString& boxName, const QString& copyPath)
{
    // Boxes outside the installed data, and damage for which no copy was kept, leave no note.
    if (!dataBoxTitle(boxName) || copyPath.isEmpty())
        return;
    // The table lives as long as the process, so the registry is given a callback that empties it.
    ServiceRegistry::add(QStringLiteral("DataPackDamagedCopies"), [] { notedCopies().clear(); });
    notedCopies().insert(boxName, copyPath);
}

void DataPackService::keepRepairNotice()
{
    // Must be read before the repair install finishes: record() drops the rewritten boxes from the
    // mark, and once the install counts as complete this list is empty.
    const QStringList damaged = damagedBoxes();
    if (damaged.isEmpty())
        return;
    // Starts from what is already stored, so files and failures of an earlier start that were not
    // shown yet are kept.
    StoredNotice notice = readStoredNotice().value_or(StoredNotice{});
    const auto addFile = [&notice](const QString& box, QString copy) {
        // The copy noted in this run comes first; the data folder is searched only when there is
        // none, as after a restart.
        if (copy.isEmpty())
            copy = newestDamagedCopy(box);
        for (DamagedDataFile& file : notice.files) {
            if (file.box == box) {
                // A search that finds nothing must not erase a path stored earlier.
                if (!copy.isEmpty())
                    file.copyPath = copy;
                return;
            }
        }
        notice.files.push_back({box, copy});
        // A file the notice of the wait did not name yet is told again.
        notice.waitTold = false;
    };
    // The boxes the mark names first, then the others this start found.
    QStringList boxes = notedCopies().keys();
    for (const QString& box : damaged)
        boxes.removeAll(box);
    // A hash gives its keys in no fixed order; sorting keeps the notice the same from start to
    // start. If the mark names m, c and the notes hold z, c, k, then c is dropped here and the
    // result is m, c, k, z.
    std::sort(boxes.begin(), boxes.end());
    boxes = damaged + boxes;
    for (const QString& box : boxes)
        addFile(box, notedCopies().value(box));

    // A stored version key is what shows that an extra was installed. Of those, only extras marked
    // unfinished join the notice, each id once; damage confined to the drug boxes sets no such
    // marks.
    for (const BoxKey& key : metaBox()->keys()) {
        const QString name = key.toString();
        if (!name.startsWith(kExtraVersionPrefix))
            continue;
        const QString id = name.mid(kExtraVersionPrefix.size());
        const bool listed = std::any_of(notice.extras.cbegin(), notice.extras.cend(),
                                        [&id](const auto& extra) { return extra.first == id; });
        if (!listed && ownIncompleteMark(id))
            notice.extras.emplace_back(id, QString());
    }
    storeNotice(notice);
}

// Only reads: the stored notice stays until takeRepairNotice removes it, so this can be called
// repeatedly.
std::optional<DataRepairNotice> DataPackService::pendingRepairNotice() const
{
    if (!BoxStore::isBoxOpen(kDataPackMetaBox))
        return std::nullopt;
    const std::optional<StoredNotice> stored = readStoredNotice();
    if (!stored)
        return std::nullopt;
    DataRepairNotice notice;
    notice.files = stored->files;
    // The extras in the built-in manifest's order, those it does not name last.
    const std::vector<DataPackExtra> known = bundledExtras();
    std::vector<std::pair<size_t, DataRepairNotice::Extra>> extras;
    for (const auto& [id, failure] : stored->extras) {
        DataRepairNotice::Extra extra;
        extra.id = id;
        extra.title = id;
        extra.failure = failure;
        // An extra the manifest does not name still needs an entry to ask about its state, so one
        // is made that carries just the id.
        DataPackExtra entry;
        entry.id = id;
        // One past the last index, so unnamed extras sort behind the named ones. With three known
        // extras, stored places 3, 2, 0 come out as 0, 2, 3; the stable sort keeps several unnamed
        // ones in their stored order.
        size_t place = known.size();
        for (size_t i = 0; i < known.size(); ++i) {
            if (known[i].id == id) {
                entry = known[i];
                extra.title = entry.title;
                extra.listed = true;
                extra.carried = entry.bundled;
                place = i;
                break;
            }
        }
        // Taken from the marks as they stand now, not from the stored notice, so an extra
        // installed since the notice was kept shows as whole.
        extra.installedAgain = !extraInstallIncomplete(entry);
        extras.emplace_back(place, std::move(extra));
    }
    std::stable_sort(extras.begin(), extras.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [place, extra] : extras)
        notice.extras.push_back(std::move(extra));
    // The built-in pack cannot repair when it is missing or unreadable, when it is older than the
    // recorded version, or when restored records come from an unknown version.
    if (installDamaged() && !bundledMayRepair())
        notice.waiting = DataRepairNotice::Wait{recordedVersion().value_or(QString()),
                                                DataPackAutoUpdate::instance().enabled()};
    return notice;
}

std::optional<DataRepairNotice> DataPackService::takeRepairNotice()
{
    if (!BoxStore::isBoxOpen(kDataPackMetaBox))
        return std::nullopt;
    if (!installIncomplete()) {
        std::optional<DataRepairNotice> notice = pendingRepairNotice();
        // The notice is built before the key goes, since building it reads that key.
        if (notice)
            metaBox()->remove(kRepairNoticeKey);
        return notice;
    }
    // The wait for a full pack is told once; the notice stays for the repair.
    std::optional<StoredNotice> stored = readStoredNotice();
    if (!stored || stored->waitTold)
        return std::nullopt;
    std::optional<DataRepairNotice> notice = pendingRepairNotice();
    // The data is unfinished but the built-in pack may still repair it: nothing is shown, and the
    // notice stays stored for after the install.
    if (!notice || !notice->waiting)
        return std::nullopt;
    // Stored before the notice is returned, so the next start stays silent about the same wait.
    stored->waitTold = true;
    storeNotice(*stored);
    return notice;
}

QCoro::Task<> DataPackService::reinstallUnfinishedBundledExtras(DataPackStepProgress onProgress)
{
    const std::shared_ptr<Box> meta = metaBox();
    std::vector<std::pair<int, DataPackExtra>> due;
    for (const DataPackExtra& extra : bundledExtras()) {
        // Due are extras whose pack comes with the application, that were installed before, and
        // whose own mark says they are unfinished.
        if (!extra.bundled || !meta->containsKey(kExtraVersionPrefix + extra.id) || !ownIncompleteMark(extra.id))
            continue;
        int depth = 0;
        // Counts the steps up to the outermost parent: 0 without a parent, 1 for its child, 2
        // below that. The limit of 64 ends the walk should the parents ever form a circle.
        for (std::optional<DataPackExtra> parent = parentExtra(extra); parent && depth < 64;
             parent = parentExtra(*parent))
            ++depth;
        due.emplace_back(depth, extra);
    }
    // A nested extra's root lies in its parent's branch: parents first.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [depth, extra] : due) {
        const QString step = QStringLiteral("Ek paket kuruluyor: ") + extra.title;
        // Replaces the inner step names with this extra's own while passing the fraction on. Both
        // captures are copies, so the callback does not depend on this loop's variables.
        const DataPackStepProgress progress = [onProgress, step](const QString&, std::optional<double> fraction) {
            if (onProgress)
                onProgress(step, fraction);
        };
        if (onProgress)
            onProgress(step, std::nullopt);
        QString failure;
        try {
            co_await installExtraBundled(extra, progress);
        } catch (...) {
            // The text is stored and later shown to the pharmacist, so the home folder is masked
            // first.
            failure = maskHomeDir(exceptionText(std::current_exception()));
        }
        if (!failure.isEmpty()) {
            // The failure is kept for repairNoticeText, replacing an older one for the same id or
            // adding the extra if it was not listed.
            if (std::optional<StoredNotice> notice = readStoredNotice()) {
                bool listed = false;
                for (auto& [id, why] : notice->extras) {
                    if (id == extra.id) {
                        why = failure;
                        listed = true;
                    }
                }
                if (!listed)
                    notice->extras.emplace_back(extra.id, failure);
                storeNotice(*notice);
            }
            // One extra's failure does not stop the others; its mark is left set, so it is due
            // again at the next call.
            continue;
        }
        // A nested extra that came inside this pack came back with it.
        std::vector<std::pair<BoxKey, Record>> whole;
        for (const DataPackExtra& nested : nestedExtras(extra)) {
            // Only a nested extra stored with the adopted marker in place of a checksum came
            // inside the parent's pack. One with a checksum of its own was installed separately,
            // so the parent's install does not make it whole.
            if (storedText(kExtraShaPrefix + nested.id) == kAdoptedMarker && ownIncompleteMark(nested.id))
                whole.emplace_back(kExtraIncompletePrefix + nested.id, false);
        }
        // The marks are cleared in one batch, by storing false rather than removing the keys.
        if (!whole.empty())
            meta->putAll(whole);
    }
}

} // namespace rudo
