// What a full backup says of its packs, what a restore tells from the records
// when it does not say, and what the restore changes in the data-pack state.
#include "core/app_paths.h"
#include "reference/pack_mark.h"
#include "reference/pack_state.h"
#include "storage/box.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rudo;

namespace {

// The literals hold UTF-8, which this conversion states outright.
QString stateText(const char* text) { return QString::fromUtf8(text); }

// A reference tree: the main pack's menus "kok" > "alt" with two notes and a
// code list, and under "kok" the root "ek-kok" of the extra "ek", whose pack
// fills its branch "ek-alt" with a note.
struct PackTree {
    // Records in the form in which the boxes and data files hold them.
    std::vector<Record> menus;
    std::vector<Record> contents;
    // Pairs of a menu's id and its code list, a flat list in which a code id is followed by its
    // text.
    std::vector<std::pair<QString, Record>> codeLists;
};

// A menu whose title is its id. The parent is a Record so that a root can pass nullptr, which is
// stored as null.
Record treeMenu(const char* id, const Record& parent)
{
    return Record{{"id", id}, {"title", id}, {"parentId", parent}};
}
Record treeNote(const char* id, const char* menuId, const char* text)
{
    return Record{{"id", id}, {"menuNodeId", menuId}, {"type", "note"}, {"noteText", text}, {"sortOrder", 0}};
}

// The extra's root "ek-kok" is a menu of the main pack. What lies below it belongs to the extra,
// and the sums and counts keep to that border.
PackTree mainPack()
{
    return {{treeMenu("kok", nullptr), treeMenu("alt", "kok"), treeMenu("ek-kok", "kok")},
            {treeNote("n1", "alt", "bir"), treeNote("n2", "alt", "iki")},
            {{stateText("alt"), Record{"K1", "Kod bir"}}}};
}

// The parent "ek-kok" is not among these menus, so this pack makes a full tree just together with
// the main one.
PackTree extraPack() { return {{treeMenu("ek-alt", "ek-kok")}, {treeNote("e1", "ek-alt", "ek not")}, {}}; }

// The records as the installs wrote them (marked), as a backup brings them back.
PackTree installed()
{
    PackTree tree = mainPack();
    const PackTree extra = extraPack();
    // The extra's records go behind the main pack's, and a case below relies on that when it takes
    // them off the end.
    tree.menus.insert(tree.menus.end(), extra.menus.begin(), extra.menus.end());
    tree.contents.insert(tree.contents.end(), extra.contents.begin(), extra.contents.end());
    // Menus and contents get the mark. A code list is a plain list and stays without one.
    for (std::vector<Record>* list : {&tree.menus, &tree.contents})
        for (Record& record : *list)
            setPackMark(record);
    return tree;
}

// Sums up a pack's records for comparison. The ids in outside name roots whose branches are left
// out, so the main pack can be summed without what an extra fills in.
PackRecordSum packSum(const PackTree& tree, const QSet<QString>& outside)
{
    PackRecordIndex index(PackRecordIndex::Form::packLine);
    for (const Record& m : tree.menus)
        index.addMenu(m);
    for (const Record& c : tree.contents)
        index.addContent(c);
    for (const auto& [m, entries] : tree.codeLists)
        index.addCodeList(m, entries);
    return index.outside(outside);
}

// A date followed by a label, which is still a valid pack version.
const char* const kVersion = "2026.10.01-deneme";
const char* const kExtraSha = "e88249fa5ff11573c09893dc455ef83831ed1f1743ef2b8e997c97d7df64af44";

// Stands in for the packs that come with the program. The sums are taken over unmarked records, so
// the match in the first case below also shows that the marks do not disturb the comparison.
std::shared_ptr<const CarriedPacks> carried()
{
    auto packs = std::make_shared<CarriedPacks>();
    // The branch under "ek-kok" is left out, since after an install it also holds the extra's
    // records. The extra's own sum below needs no such exception.
    packs->main = CarriedPack{stateText(kVersion), packSum(mainPack(), {stateText("ek-kok")})};
    CarriedExtra extra;
    extra.id = stateText("ek");
    extra.root = stateText("ek-kok");
    extra.pack = CarriedPack{stateText("2026.09.01"), packSum(extraPack(), {})};
    extra.sha256 = stateText(kExtraSha);
    packs->extras.push_back(extra);
    return packs;
}

// Runs tellRestoredPacks() on a tree. The tree is taken by value because the code lists are handed
// on as pointers to changeable records, and the caller's tree must stay as it is.
RestoredPacks tell(const BackupPackState& said, PackTree tree)
{
    // Through the text of a data file, as a restore reads them.
    std::vector<Record> menus;
    std::vector<Record> contents;
    for (const Record& m : tree.menus)
        menus.push_back(Record::parse(m.dump()));
    for (const Record& c : tree.contents)
        contents.push_back(Record::parse(c.dump()));
    // The pointers are taken once both vectors are complete. Taken while they were still growing,
    // they would dangle after the next reallocation.
    std::vector<Record*> menuPtrs;
    std::vector<Record*> contentPtrs;
    for (Record& m : menus)
        menuPtrs.push_back(&m);
    for (Record& c : contents)
        contentPtrs.push_back(&c);
    std::vector<std::pair<QString, Record*>> lists;
    for (auto& [m, entries] : tree.codeLists)
        lists.emplace_back(m, &entries);
    return tellRestoredPacks(said, menuPtrs, contentPtrs, lists);
}

// Finds a record by id so that a case can change it in place. The pointer holds until the list
// grows or shrinks, and the cases ask for ids that are in the tree.
Record* findRecord(std::vector<Record>& list, const char* id)
{
    for (Record& r : list)
        if (r["id"] == id)
            return &r;
    return nullptr;
}

// Opens the box store before each test and closes it afterwards. The tests that work on records
// alone do without it.
class PackStateTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override { BoxStore::closeAll(); }
};

} // namespace

// Only a pack version, and no longer than one, is read as the backup's word;
// an extra whose state does not read counts as unfinished.
TEST(BackupPackMemberTest, OnlyWhatReadsIsTakenAsSaid)
{
    // Three kinds of extra: a complete one, one whose sha256 is a plain word and which is
    // unfinished by its own account, and one whose version does not read.
    const Record extras{
        {"ek", {{"version", "2026.09.01"}, {"sha256", kExtraSha}, {"contentSha256", nullptr}, {"whole", true}}},
        {"ic", {{"version", "2026.09.01"}, {"sha256", "ust-paketle-geldi"}, {"whole", false}}},
        {"bozuk", {{"version", "zzz"}, {"sha256", kExtraSha}, {"whole", true}}}};
    const BackedUpExtra ek{stateText("ek"), stateText("2026.09.01"), stateText(kExtraSha), std::nullopt, true};
    const BackedUpExtra ic{stateText("ic"), stateText("2026.09.01"), stateText("ust-paketle-geldi"), std::nullopt,
                           false};
    // The unreadable version takes the rest with it: the sha256 is dropped and the extra counts as
    // unfinished, although its member says it is whole. The id stays, so the extra is still known
    // to be there.
    const BackedUpExtra bozuk{stateText("bozuk"), std::nullopt, QString(), std::nullopt, false};
    // More extras than are accepted, though each one alone would read. The answer is then as if no
    // extras had been named, not a shortened list.
    Record tooMany = Record::object();
    for (int i = 0; i < 257; ++i)
        tooMany[std::to_string(i)] = extras["ek"];
    // The date and the dash take 11 characters, so with kMaxPackVersionChars - 10 letters the
    // version is exactly one character over the limit.
    const std::string longVersion = "2026.10.01-" + std::string(kMaxPackVersionChars - 10, 'a');
    // An empty state means that the member says nothing. That differs from a pack without a
    // version, which says that there was none, and from an empty list of extras, which says the
    // same of them.
    const struct {
        const char* name;
        Record member;
        BackupPackState said;
    } cases[] = {
        {"the member of the last program",
         {{"version", "2026.10.01"}, {"whole", false}},
         {BackedUpPack{stateText("2026.10.01"), false}, std::nullopt}},
        {"no pack",
         {{"version", nullptr}, {"whole", true}, {"extras", Record::object()}},
         {BackedUpPack{std::nullopt, true}, std::vector<BackedUpExtra>{}}},
        {"a version with a label",
         {{"version", kVersion}, {"whole", true}},
         {BackedUpPack{stateText(kVersion), true}, std::nullopt}},
        {"a version that is no date", {{"version", "zzz-tarih-degil"}, {"whole", true}}, {}},
        {"a version of a megabyte", {{"version", "2026.10.01-" + std::string(1 << 20, 'z')}, {"whole", true}}, {}},
        {"a version one character too long", {{"version", longVersion}, {"whole", true}}, {}},
        {"a date in another form", {{"version", "01.10.2026"}, {"whole", true}}, {}},
        {"no wholeness", {{"version", "2026.10.01"}}, {}},
        {"not a map", Record("2026.10.01"), {}},
        {"the extras", {{"extras", extras}}, {std::nullopt, std::vector<BackedUpExtra>{ek, ic, bozuk}}},
        {"too many extras", {{"extras", tooMany}}, {}},
        {"extras that are no map", {{"extras", Record::array()}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backupPackStateFrom(c.member), c.said);
    }
    // One character less is just the maximum and still valid, so the case above fails for its
    // length and not for its label.
    EXPECT_TRUE(isPackVersion(QString::fromStdString(longVersion).chopped(1)));
}

// A full backup writes what the meta box says, and a restore reads it back.
TEST_F(PackStateTest, TheBackupSaysWhatTheMetaBoxRecords)
{
    const std::shared_ptr<Box> meta = BoxStore::openBox(QStringLiteral("data_pack_meta"));
    // The box stores what is lacking and the backup says what is whole, so false under
    // kFullRequiredKey has to come out as true. "yarim" has nothing but its incomplete flag and
    // must still be listed.
    meta->putAll({{pack_state::kInstalledVersionKey, kVersion},
                  {pack_state::kFullRequiredKey, false},
                  {pack_state::kExtraVersionPrefix + stateText("ek"), "2026.09.01"},
                  {pack_state::kExtraShaPrefix + stateText("ek"), kExtraSha},
                  {pack_state::kExtraIncompletePrefix + stateText("ek"), false},
                  {pack_state::kExtraIncompletePrefix + stateText("yarim"), true}});
    const BackupPackState state = backupPackStateOf(*meta);
    // Neither extra has a stored content sum, so both carry no value there. "yarim" has no version
    // and an empty sha256.
    const BackupPackState expected{
        BackedUpPack{stateText(kVersion), true},
        std::vector<BackedUpExtra>{{stateText("ek"), stateText("2026.09.01"), stateText(kExtraSha), std::nullopt, true},
                                   {stateText("yarim"), std::nullopt, QString(), std::nullopt, false}}};
    EXPECT_EQ(state, expected);
    // Goes through text, as in a backup, so a field that is lost or changed in writing or reading
    // would show.
    EXPECT_EQ(backupPackStateFrom(Record::parse(backupPackStateRecord(state).dump())), expected);
}

// Where the backup does not say, the pack records among the restored ones
// tell it: exactly those of the carried pack (the pharmacist's own records
// beside them) are that pack, whole; anything else leaves it unknown and
// counts what came. An extra's branch holding pack records is held:
// installed when exactly its carried pack, else unfinished.
TEST(TellRestoredPacksTest, ThePackRecordsAmongTheRestoredOnesTellTheirPack)
{
    // Sets the source for the whole table; it is taken away again further down for the last check.
    setCarriedPacksSource(carried);
    // The version comes from the carried pack. The records themselves name none, they can only
    // match its sum.
    const BackedUpPack builtIn{stateText(kVersion), true};
    const BackedUpExtra extraWhole{stateText("ek"), stateText("2026.09.01"), stateText(kExtraSha), std::nullopt, true};
    // A branch with pack records that do not match says no more than that the extra is there: no
    // version, no sha256, unfinished.
    const BackedUpExtra extraUnfinished{stateText("ek"), std::nullopt, QString(), std::nullopt, false};
    using Change = std::function<void(PackTree&)>;
    // A case has either a pack or counts: where the pack is recognised no counts are given, and
    // where it stays unknown they say what came. The counts are the pack's menus, contents and
    // code lists, then the marked records that were changed. An edited n1 thus gives 3, 1, 1, 1,
    // and a deleted one 3, 1, 1, 0. Moving "alt" under "ek-kok" takes its two notes and its code
    // list out of the main count and spoils the extra, which then holds too much.
    const struct {
        const char* name;
        Change change;
        std::optional<BackedUpPack> pack;
        std::optional<RestoredRecordCounts> counts;
        std::vector<BackedUpExtra> extras;
    } cases[] = {
        {"the packs as installed", [](PackTree&) {}, builtIn, std::nullopt, {extraWhole}},
        {"a note and a menu of the pharmacist's beside them",
         [](PackTree& t) {
             t.menus.push_back(treeMenu("benim", "kok"));
             t.contents.push_back(treeNote("benim-not", "alt", "kendi notum"));
         },
         builtIn,
         std::nullopt,
         {extraWhole}},
        {"a pack note the pharmacist edited",
         [](PackTree& t) { (*findRecord(t.contents, "n1"))["noteText"] = "düzelttim"; },
         std::nullopt,
         RestoredRecordCounts{3, 1, 1, 1},
         {extraWhole}},
        {"a pack note deleted",
         [](PackTree& t) { t.contents.erase(t.contents.begin()); },
         std::nullopt,
         RestoredRecordCounts{3, 1, 1, 0},
         {extraWhole}},
        {"a code list changed",
         [](PackTree& t) { t.codeLists[0].second.push_back("K2"); },
         std::nullopt,
         RestoredRecordCounts{3, 2, 1, 0},
         {extraWhole}},
        {"a pack menu moved",
         [](PackTree& t) { (*findRecord(t.menus, "alt"))["parentId"] = "ek-kok"; },
         std::nullopt,
         RestoredRecordCounts{2, 0, 0, 1},
         {extraUnfinished}},
        {"the extra's note edited",
         [](PackTree& t) { (*findRecord(t.contents, "e1"))["noteText"] = "x"; },
         builtIn,
         std::nullopt,
         {extraUnfinished}},
        {"no records of the extra",
         [](PackTree& t) { t.menus.pop_back(), t.contents.pop_back(); },
         builtIn,
         std::nullopt,
         {}},
        {"records of no pack",
         [](PackTree& t) {
             // With the marks gone the records count as the pharmacist's own. The code list is
             // still there but does not make a pack by itself, so the answer is that no pack was
             // installed.
             for (std::vector<Record>* list : {&t.menus, &t.contents})
                 for (Record& r : *list)
                     r.erase(kPackMarkKey);
         },
         BackedUpPack{std::nullopt, true},
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so the changes do not add up.
        PackTree tree = installed();
        c.change(tree);
        const RestoredPacks told = tell({}, tree);
        EXPECT_EQ(told.state.pack, c.pack);
        EXPECT_EQ(told.counts, c.counts);
        // An empty list is an answer too: the extras were looked for and none was found. Had they
        // not been told, there would be no list.
        EXPECT_EQ(told.state.extras, c.extras);
        EXPECT_FALSE(told.extrasSaid);
        // The extra counts as told even where none of its records came, which is what later allows
        // its keys to be removed.
        EXPECT_EQ(told.toldExtras, QSet<QString>{stateText("ek")});
    }

    // What the backup says stands; where it says all, the records are not read.
    const BackupPackState said{BackedUpPack{stateText("2026.01.01"), false}, std::vector<BackedUpExtra>{}};
    // Without its notes this tree would not match the carried pack, so a look at the records would
    // give another answer than the one the backup gave.
    PackTree other = installed();
    other.contents.clear();
    const RestoredPacks saidOnly = tell(said, other);
    EXPECT_EQ(saidOnly.state, said);
    EXPECT_TRUE(saidOnly.extrasSaid);
    EXPECT_FALSE(saidOnly.counts);

    // Without the carried packs the pack stays unknown and no extra is told.
    setCarriedPacksSource({});
    // The tree is complete, but there is nothing to compare it with. No root of an extra is known
    // either, so its branch counts along: 4 menus, 3 notes and 1 code list.
    const RestoredPacks unknown = tell({}, installed());
    EXPECT_FALSE(unknown.state.pack);
    EXPECT_EQ(unknown.counts, (RestoredRecordCounts{4, 3, 1, 0}));
    EXPECT_FALSE(unknown.state.extras);
    EXPECT_TRUE(unknown.toldExtras.isEmpty());
}

// The extras' keys after a restore: an extra the restore holds takes the
// state it brings; one it does not hold loses its keys where the restore
// knows (the backup said, or the records told); another counts as unfinished
// when the main pack changes.
TEST_F(PackStateTest, AnExtraTakesTheStateTheRestoreBrings)
{
    const std::shared_ptr<Box> meta = BoxStore::openBox(QStringLiteral("data_pack_meta"));
    // The keys of a finished extra as an install leaves them, without a content sum, so a put of
    // that sum must come from the restore.
    const auto extraKeys = [](const char* id, const char* version) {
        return std::vector<std::pair<BoxKey, Record>>{{pack_state::kExtraVersionPrefix + stateText(id), version},
                                                      {pack_state::kExtraShaPrefix + stateText(id), kExtraSha},
                                                      {pack_state::kExtraIncompletePrefix + stateText(id), false}};
    };
    // Differs from the stored "a" in its version and its content sum. The sha256 and the finished
    // state are the same.
    const BackedUpExtra aNewer{stateText("a"), stateText("2026.09.01"), stateText(kExtraSha), stateText(kExtraSha),
                               true};
    const BackedUpExtra cUnfinished{stateText("c"), stateText("2026.08.01"), stateText(kExtraSha), std::nullopt, false};
    // An extra known to be there and nothing more, as the records tell it when they match no
    // carried pack.
    const BackedUpExtra dUnknown{stateText("d"), std::nullopt, QString(), std::nullopt, false};
    const auto key = [](const QString& prefix, const char* id) { return BoxKey(prefix + stateText(id)); };
    // The puts and removals hold just what differs from the box. In the first case "a" gets no put
    // for its unchanged sha256 and flag, "c" is new and gets three keys, and "b", which the backup
    // does not name, loses the three it has. In the second "a" was told and not found, so its keys
    // go. Nobody knows about "b", so it keeps its version but is marked unfinished, as the main
    // pack below it is another one.
    const struct {
        const char* name;
        bool samePack;
        bool said;
        QSet<QString> told;
        std::vector<BackedUpExtra> held;
        std::vector<std::pair<BoxKey, Record>> puts;
        std::vector<BoxKey> removals;
    } cases[] = {
        {"the backup says",
         true,
         true,
         {},
         {aNewer, cUnfinished},
         {{key(pack_state::kExtraVersionPrefix, "a"), "2026.09.01"},
          {key(pack_state::kExtraContentPrefix, "a"), kExtraSha},
          {key(pack_state::kExtraVersionPrefix, "c"), "2026.08.01"},
          {key(pack_state::kExtraShaPrefix, "c"), kExtraSha},
          {key(pack_state::kExtraIncompletePrefix, "c"), true}},
         {key(pack_state::kExtraVersionPrefix, "b"), key(pack_state::kExtraShaPrefix, "b"),
          key(pack_state::kExtraIncompletePrefix, "b")}},
        {"the records told of a and d only, over another pack",
         false,
         false,
         {stateText("a"), stateText("d")},
         {dUnknown},
         {{key(pack_state::kExtraIncompletePrefix, "d"), true}, {key(pack_state::kExtraIncompletePrefix, "b"), true}},
         {key(pack_state::kExtraVersionPrefix, "a"), key(pack_state::kExtraShaPrefix, "a"),
          key(pack_state::kExtraIncompletePrefix, "a")}},
        {"nobody told, the same pack", true, false, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both extras start out finished in each case, whatever the case before has left.
        meta->clear();
        meta->putAll({{pack_state::kInstalledVersionKey, kVersion}, {pack_state::kFullRequiredKey, false}});
        meta->putAll(extraKeys("a", "2026.01.01"));
        meta->putAll(extraKeys("b", "2026.01.01"));
        RestoredPacks restored;
        restored.state.pack = BackedUpPack{stateText(c.samePack ? kVersion : "2026.11.01"), true};
        // Left unset when nobody knows about the extras. An empty list would instead say that
        // there are none, and the stored ones would lose their keys.
        if (c.said || !c.told.isEmpty())
            restored.state.extras = c.held;
        restored.extrasSaid = c.said;
        restored.toldExtras = c.told;
        PackStateChanges changes = restoredPackChanges(*meta, restored);
        if (!c.samePack) {
            // The main pack's keys come first.
            ASSERT_GE(changes.puts.size(), 6u);
            EXPECT_EQ(changes.puts[0], (std::pair<BoxKey, Record>{pack_state::kInstalledVersionKey, "2026.11.01"}));
            changes.puts.erase(changes.puts.begin(), changes.puts.begin() + 6);
        }
        // Compares the order as well: the extras the restore holds come before those it merely
        // marks as unfinished.
        EXPECT_EQ(changes.puts, c.puts);
        EXPECT_EQ(changes.removals, c.removals);
    }
}

// A restore over an install that began replacing earlier restored records
// and was cut short: the records are the new backup's now, so the mark of
// that install goes with them.
TEST_F(PackStateTest, ARestoreForgetsAnInstallBegunOverTheRecordsBefore)
{
    const std::shared_ptr<Box> meta = BoxStore::openBox(QStringLiteral("data_pack_meta"));
    // Both ways through are tried, since a known and an unknown pack set different keys and the
    // mark has to go in either.
    for (const std::optional<BackedUpPack>& pack :
         {std::optional<BackedUpPack>(), std::optional<BackedUpPack>(BackedUpPack{stateText(kVersion), true})}) {
        SCOPED_TRACE(pack ? "a known pack" : "an unknown pack");
        meta->clear();
        // The state after an earlier restore of unknown version, over which an install had begun
        // to write.
        meta->putAll({{pack_state::kFullRequiredKey, true},
                      {pack_state::kRestoredKey, true},
                      {pack_state::kRestoredVersionUnknownKey, true},
                      {pack_state::kRestoredInstallBegunKey, true}});
        RestoredPacks restored;
        restored.state.pack = pack;
        restored.counts = RestoredRecordCounts{1, 2, 0, 0};
        const PackStateChanges changes = restoredPackChanges(*meta, restored);
        // The changes are applied before the flags are read, so it does not matter whether the
        // mark is set to false or removed.
        meta->putAll(changes.puts);
        meta->removeAll(changes.removals);
        EXPECT_FALSE(packStateFlag(*meta, pack_state::kRestoredInstallBegunKey));
        // The records still come from a restore, so this flag stays while the mark of the begun
        // install goes.
        EXPECT_TRUE(packStateFlag(*meta, pack_state::kRestoredKey));
    }
}
