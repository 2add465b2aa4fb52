/*
 * Runs the pack installer end to end against opened boxes and a documents folder on disk. A test
 * writes a gzip pack of JSON lines with PackWriter; InstallerTest feeds it to installDataPack
 * through Pieces, and the test then compares boxes, files, progress and error text with what the
 * pack must leave. install() returns the summary or lets the error through, and failure() turns an
 * AppError into its message. Wrappers placed round the boxes watch the order of writes or cut them
 * off. They must be in `documentBox` before install() is called, because the document store is
 * built anew for each call.
 */
#include "common/forwarding_box.h"
#include "common/sync_recorder.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "core/gzip.h"
#include "datapacks/data_pack_installer.h"
#include "drugs/drug_boxes.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"
#include "reference/pack_mark.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/document_blob_store.h"

#include "cut_writes.h"
#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Joins prefix and number without padding: "n" and 3 give "n3". Read as text, "m10" therefore
// sorts before "m2", which matters to a test that compares key order.
std::string installerNumbered(const char* prefix, int n) { return (qs(prefix) + QString::number(n)).toStdString(); }

// A null `parent` becomes a JSON null "parentId", which makes the menu a root. `published` matters
// to deletion: an unpublished menu protects itself and the branch under it from an install, as the
// draft tests show. Both arms of the conditional are wrapped in Record because a const char* and a
// nullptr would not give the JSON value wanted here.
Record installerMenuRecord(const std::string& id, const char* parent = nullptr, bool published = true,
                           const char* title = "Başlık")
{
    return {{"id", id},
            {"title", title},
            {"parentId", parent ? Record(parent) : Record(nullptr)},
            {"sortOrder", 0},
            {"isPublished", published}};
}

// Leaves "fileId" out altogether unless a document is given, so an item without a document has no
// such key rather than a null one. The note text holds two-byte UTF-8 letters, so each record
// built here also carries non-ASCII text through gzip and line splitting.
Record contentRecord(const std::string& id, const char* menu, const char* fileId = nullptr)
{
    Record r = {{"id", id}, {"menuNodeId", menu}, {"title", "İçerik " + id}, {"noteText", "Not metni: çğıöşü"}};
    if (fileId)
        r["fileId"] = fileId;
    return r;
}

// A missing "files" count differs from a count of 0. Without the key a full install leaves the
// stored documents alone; with 0 it drops those that nothing protects.
// HeaderOnlyFullPackClearsTheUnprotectedBase shows both results.
Record counts(int menus, int contents, int drugs, int codes, std::optional<int> files = std::nullopt)
{
    Record c = {{"menus", menus}, {"contents", contents}, {"drugs", drugs}, {"codes", codes}};
    if (files)
        c["files"] = *files;
    return c;
}

// Builds the header of a main pack. Tests for extra packs take the returned record and add an
// "extra" object to it, so the format name is the same for both and that object alone tells them
// apart.
Record fullHeader(Record c, const char* version = "2025.10.01")
{
    return {{"format", "rudo-data-pack"}, {"version", version}, {"counts", std::move(c)}};
}

QByteArray b64(const QByteArray& bytes) { return bytes.toBase64(); }
// Gives the digest as lower-case hex, the form in which the installer stores it and in which a
// pack has to state it: the same digest in upper case is refused.
std::string installerSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// Hands out pieces of a fixed size.
class Pieces : public DataPackChunkSource {
public:
    // Takes the bytes over, so the source does not depend on the caller's array. `size` must be
    // above 0: with 0 next() would hand out empty views without moving forward and the source
    // would never end.
    Pieces(QByteArray bytes, qsizetype size) : m_bytes(std::move(bytes)), m_size(size) {}
    // Cuts the pack front to back; the last piece is whatever is left. Ten bytes in pieces of 7
    // come out as 7, then 3, then nullopt. An empty pack gives nullopt at the first call.
    std::optional<QByteArrayView> next() override
    {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        const qsizetype n = std::min(m_size, m_bytes.size() - m_pos);
        // The view points into m_bytes, which nothing changes after construction, so a piece stays
        // readable as long as the source itself lives.
        const QByteArrayView view = QByteArrayView(m_bytes).sliced(m_pos, n);
        m_pos += n;
        return view;
    }

private:
    QByteArray m_bytes;
    qsizetype m_size;
    // Offset of the first byte not handed out yet. It grows from 0 to the size of m_bytes and
    // never goes back, so one source serves one install.
    qsizetype m_pos = 0;
};

// Holds the boxes an install works on and the helpers that run it. `files` is the box with the
// document records themselves, while `documentBox` is what the installer's document store writes
// through. A test may replace the second with a wrapper and go on reading the first to see what
// was really stored.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store has to know its directory before a box can be opened from it, so this comes
        // before the openBox calls.
        BoxStore::init(test::documentsDir());
        menus = BoxStore::openBox(kMenuBox);
        contents = BoxStore::openBox(kContentBox);
        codes = BoxStore::openBox(kCodeListBox);
        drugs = BoxStore::openBox(kPaidDrugsBox);
        drugMeta = BoxStore::openBox(kPaidDrugMetaBox);
        versions = BoxStore::openBox(kContentVersionsBox);
        files = BoxStore::openBox(kContentFilesBox);
        // Copied after `files` has been opened; done earlier, the document store would be handed a
        // null box.
        documentBox = files;
        // Only the path is set. The folder does not have to exist yet, so tests that place files
        // in it by hand call mkpath first.
        folder = test::documentsDir() + QStringLiteral("/rudo_belgeler");
    }
    // Closes the boxes through the store while the fixture still holds its pointers. They are not
    // to be used after this; the next test gets a new fixture and opens its own.
    void TearDown() override { BoxStore::closeAll(); }

    // The install's document store: over `documentBox`, the files box itself
    // unless a test puts a view in between.
    DocumentBlobStore blobs() const { return DocumentBlobStore(documentBox, folder); }

    using Calls = std::vector<std::pair<qint64, qint64>>;

    // Runs the install task to its end before returning, so a test can look at boxes and files at
    // once. An error inside the task is thrown to the caller, which failure() relies on. `kept`
    // holds the ids of menu roots whose branches must survive, `calls` collects the (read,
    // expected) pairs of the progress reports, and `piece` sets how finely the compressed bytes
    // are cut.
    DataPackInstallSummary install(const QByteArray& pack, const DataPackInstallMode& mode = {},
                                   const QSet<QString>& kept = {}, Calls* calls = nullptr,
                                   qsizetype piece = kDataPackChunkBytes)
    {
        // Stays an empty function when the test gives no `calls`; the installer accepts that.
        DataPackProgress progress;
        if (calls)
            progress = [calls](qint64 read, qint64 expected) { calls->emplace_back(read, expected); };
        // blobs() is evaluated at each install, so a wrapper assigned to `documentBox` takes
        // effect from the next call on. The source is moved into the task, which owns it from then
        // on.
        return test::runTask(installDataPack(std::make_unique<Pieces>(pack, piece), codes, contents, drugs, drugMeta,
                                             blobs(), menus, progress, kept, versions, mode));
    }

    // The message of the failed install; empty when it did not fail.
    QString failure(const QByteArray& pack, const DataPackInstallMode& mode = {})
    {
        // Catches AppError, which covers StorageError too, as the tests comparing storage messages
        // show. An exception of another kind is let through and fails the test instead of passing
        // for a message.
        try {
            install(pack, mode);
        } catch (const AppError& e) {
            return e.message();
        }
        // Empty means that the install went through, so tests also use isEmpty() on the result to
        // tell success from failure.
        return {};
    }

    // The files of the documents folder, sorted, after a pack of one document
    // "f1" was installed over a folder that held files of these names.
    QStringList filesAfterAnInstallOver(const QStringList& names)
    {
        // QFile::open does not create directories, and a test may call this before any document
        // has been stored.
        QDir().mkpath(folder);
        for (const QString& name : names) {
            QFile f(folder + u'/' + name);
            // The write is checked because a file that was never there would make the later
            // listing look right without the install having removed anything.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("artık") > 0) << name.toStdString();
        }
        PackWriter w;
        // The header gives no file count, so documents that have a record are not dropped for
        // being absent from the pack. What disappears from the folder is then the work of the
        // sweep of unnamed files alone.
        w.header(fullHeader(counts(0, 0, 0, 0)));
        w.record("f", {{"id", "f1"}, {"b64", b64("yeni").toStdString()}});
        install(w.finish());
        // Temporary files start with a dot, and on Unix such names are listed only with
        // QDir::Hidden; without it one left behind would go unnoticed.
        QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Plain string order, whatever sorting the directory listing used, so that tests can
        // compare the result with a literal list.
        present.sort();
        return present;
    }

    // A published tree with items, a code list, a version and a document.
    void seedOldBase()
    {
        // Leaves two menus, one item, one code list, one version list, one drug and one document;
        // the 2s and 1s expected in later tests come from here. put() replaces a record under the
        // same key, so calling this again restores the base after a round has changed or cleared
        // it.
        menus->put(qs("old"), installerMenuRecord("old"));
        menus->put(qs("old-child"), installerMenuRecord("old-child", "old"));
        contents->put(qs("old-c"), contentRecord("old-c", "old-child", "old-doc"));
        codes->put(qs("old-child"), Record{"k1", "Kod 1"});
        versions->put(qs("old-c"), Record::array());
        drugs->put(qs("869000"), Record{{"barcode", "869000"}, {"name", "Eski İlaç"}});
        // Goes through the document store, so it makes both a record in the files box and a file
        // "old-doc" in the folder. Tests check the two separately, because an install has to
        // remove or keep them together. The item "old-c" names this document.
        blobs().write(qs("old-doc"), {{"name", "eski.pdf"}, {"bytes", bytesValue("%PDF-eski")}});
    }

    // Keeps the order in which the box lists its keys. The expected lists in the tests are written
    // in ascending text order to match, not in the order in which the records were put.
    static std::vector<QString> keys(const Box& box)
    {
        std::vector<QString> out;
        for (const BoxKey& k : box.keys())
            out.push_back(k.toString());
        return out;
    }

    // Opened in SetUp. A test that closes one of these boxes has to open it again and assign the
    // new pointer before using the member, as PackRecordsCarryAFittingMarkUntilTheyChange does.
    std::shared_ptr<Box> menus, contents, codes, drugs, drugMeta, versions, files;
    std::shared_ptr<Box> documentBox;
    QString folder;
};

using Keys = std::vector<QString>;

// A small full pack with Turkish text, written with the given options.
QByteArray smallPack(PackWriter::Options options)
{
    PackWriter w(options);
    // The counts add up to 2 + 2 + 1 + 1 = 6, the total that the progress report ends on. The "dm"
    // line further down is a seventh record, but the header has no count for it.
    w.header(fullHeader(counts(2, 2, 1, 1)));
    w.record("m", installerMenuRecord("m1", nullptr, true, "İlaç Bilgisi"));
    w.record("m", installerMenuRecord("m2", "m1", true, "Şurup ve Öksürük"));
    w.record("c", contentRecord("c1", "m2"));
    w.record("c", contentRecord("c2", "m2"));
    w.record("d", {{"barcode", "8699"}, {"name", "Ağrı Kesici"}});
    // "m" names the menu that the list belongs to, and "e" is a flat list in which code and title
    // take turns. It is stored in that flat form under the menu's id.
    w.record("x", {{"m", "m1"}, {"e", {"k1", "Kod bir", "k2", "Kod iki"}}});
    w.record("dm", {{"updatedAt", "2025-10-01"}});
    return w.finish();
}

// Installs one and the same pack five times, with different line ends, blank lines and piece
// sizes, and compares what is stored each time with the result of the first round.
TEST_F(InstallerTest, LineEndsBlankLinesAndPieceBoundariesGiveTheSameRecords)
{
    // Stored (level 0) gzip in 1-byte pieces splits the text at every byte: a
    // CR LF and every UTF-8 sequence are cut across two pieces somewhere.
    struct Case {
        PackWriter::LineEnd end;
        bool blank;
        qsizetype piece;
    };
    // The first case, LF in pieces of the usual size, sets the reference for the other four. A
    // piece of 7 bytes adds cuts that fall at changing places within lines and characters.
    const Case cases[] = {{PackWriter::LineEnd::lf, false, kDataPackChunkBytes},
                          {PackWriter::LineEnd::crlf, true, 1},
                          {PackWriter::LineEnd::cr, true, 1},
                          {PackWriter::LineEnd::crlf, false, 7},
                          {PackWriter::LineEnd::cr, false, kDataPackChunkBytes}};
    // Empty until the first round has stored its records; from then on it is the list that the
    // other rounds must equal.
    std::optional<std::vector<Record>> first;
    for (const Case& c : cases) {
        // Emptied so that the records compared below come from this round's pack and not from the
        // one before it.
        for (const auto& box : {menus, contents, codes, drugs, drugMeta})
            box->clear();
        PackWriter::Options o;
        o.lineEnd = c.end;
        o.blankLines = c.blank;
        o.level = 0;
        Calls progress;
        const auto summary = install(smallPack(o), {}, {}, &progress, c.piece);
        EXPECT_EQ(summary.menus, 2);
        EXPECT_EQ(summary.contents, 2);
        EXPECT_EQ(summary.drugs, 1);
        EXPECT_EQ(summary.header.version, qs("2025.10.01"));
        // Blank lines are not counted: the final report is the header's total.
        EXPECT_EQ(progress, (Calls{{6, 6}}));
        // Gathers the values of the five boxes in a fixed order, so a single comparison covers the
        // content of all of them.
        std::vector<Record> stored;
        for (const auto& box : {menus, contents, codes, drugs, drugMeta})
            for (const Record& v : box->values())
                stored.push_back(v);
        // 2 menus, 2 items, 1 code list, 1 drug and 1 drug-meta record. Without this check five
        // equally empty rounds would also compare equal.
        ASSERT_EQ(stored.size(), 7u);
        if (!first)
            first = stored;
        else
            EXPECT_EQ(stored, *first) << int(c.end) << " piece " << c.piece;
    }
    EXPECT_EQ(menus->get(qs("m2"))->at("title"), "Şurup ve Öksürük");
    EXPECT_EQ(*codes->get(qs("m1")), (Record{"k1", "Kod bir", "k2", "Kod iki"}));
    // A "dm" line has no id of its own; its record goes under the fixed key "meta".
    EXPECT_EQ(drugMeta->get(qs("meta"))->at("updatedAt"), "2025-10-01");
}

// The installer compares the header with the number of distinct ids, not of lines. Ten menu lines
// with one id repeated make nine menus against ten announced, so the step that deletes old records
// is not reached, although the pack's own records are already in the box.
TEST_F(InstallerTest, FullPackWithTooFewDistinctMenusWritesThemAndDeletesNothing)
{
    seedOldBase();
    PackWriter w;
    w.header(fullHeader(counts(10, 0, 0, 0)));
    for (int i = 0; i < 9; ++i)
        w.record("m", installerMenuRecord(installerNumbered("n", i)));
    // Repeats the id of the fourth menu with another title. The later line wins, which the title
    // check below confirms.
    w.record("m", installerMenuRecord("n3", nullptr, true, "Sonraki"));
    EXPECT_EQ(failure(w.finish()), qs("Veri paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."));
    // The 2 seeded menus and the 9 distinct ones of the pack.
    EXPECT_EQ(menus->length(), 11);
    EXPECT_EQ(menus->get(qs("n3"))->at("title"), "Sonraki");
    EXPECT_TRUE(menus->containsKey(qs("old")));
    EXPECT_TRUE(contents->containsKey(qs("old-c")));
    EXPECT_EQ(keys(*files), Keys{qs("old-doc")});
}

// A header with zero counts is a valid full pack: it says that nothing is published, so the old
// base goes. The two rounds differ only in whether the header mentions files.
TEST_F(InstallerTest, HeaderOnlyFullPackClearsTheUnprotectedBase)
{
    for (const bool filesCounted : {false, true}) {
        SCOPED_TRACE(filesCounted);
        // The first round has emptied most boxes, so the base is put back before the second.
        seedOldBase();
        PackWriter w;
        // A blank line ahead of the header is passed over; the header is the first line with
        // content.
        w.line("");
        w.header(fullHeader(counts(0, 0, 0, 0, filesCounted ? std::optional<int>(0) : std::nullopt)));
        const auto summary = install(w.finish());
        EXPECT_EQ(summary.menus, 0);
        EXPECT_TRUE(menus->isEmpty());
        EXPECT_TRUE(contents->isEmpty());
        EXPECT_TRUE(codes->isEmpty());
        EXPECT_TRUE(versions->isEmpty());
        // The drug stays although the header counts 0 drugs, so a zero there does not clear the
        // drug box as the other zeros clear theirs.
        EXPECT_EQ(keys(*drugs), Keys{qs("869000")});
        // Record and file share one fate: both go when the header states 0 files, both stay when
        // it says nothing about files.
        EXPECT_EQ(files->isEmpty(), filesCounted);
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/old-doc")), !filesCounted);
    }
}

// Two kinds of protection are tested together: an unpublished menu shields everything under it,
// and a root in `kept` shields its branch. The published parent "pub" is protected by neither and
// goes, even though the draft hangs from it.
TEST_F(InstallerTest, DraftBranchesAndKeptBranchesSurviveAFullInstall)
{
    // pub ─ draft(unpublished) ─ under-draft
    // kept (kept root) ─ kept-child
    menus->put(qs("pub"), installerMenuRecord("pub"));
    // Unpublished, and the one reason why "under-draft", which is itself published, survives along
    // with its item, version list and document.
    menus->put(qs("draft"), installerMenuRecord("draft", "pub", false));
    menus->put(qs("under-draft"), installerMenuRecord("under-draft", "draft"));
    menus->put(qs("kept"), installerMenuRecord("kept", nullptr, true, "Eski kök"));
    menus->put(qs("kept-child"), installerMenuRecord("kept-child", "kept"));
    contents->put(qs("c-draft"), contentRecord("c-draft", "under-draft", "doc-draft"));
    contents->put(qs("c-kept"), contentRecord("c-kept", "kept"));
    contents->put(qs("c-kept-child"), contentRecord("c-kept-child", "kept-child"));
    contents->put(qs("c-pub"), contentRecord("c-pub", "pub", "doc-pub"));
    codes->put(qs("draft"), Record{"k", "Kod"});
    versions->put(qs("c-draft"), Record::array());
    versions->put(qs("c-pub"), Record::array());
    blobs().write(qs("doc-draft"), {{"name", "taslak.pdf"}, {"bytes", bytesValue("taslak")}});
    blobs().write(qs("doc-pub"), {{"name", "yayin.pdf"}, {"bytes", bytesValue("yayin")}});

    PackWriter w;
    // The file count of 0 puts the stored documents up for deletion. "doc-draft" still stays, as
    // the surviving item "c-draft" names it, while "doc-pub" goes together with "c-pub".
    w.header(fullHeader(counts(1, 0, 0, 0, 0)));
    // A pack may carry a kept root: its record is overwritten with the new title, while the menu
    // and the items below it stay though the pack lacks them.
    w.record("m", installerMenuRecord("kept", nullptr, true, "Yeni kök"));
    install(w.finish(), {}, {qs("kept")});

    const Keys expectedMenus = {qs("draft"), qs("kept"), qs("kept-child"), qs("under-draft")};
    EXPECT_EQ(keys(*menus), expectedMenus);
    EXPECT_EQ(menus->get(qs("kept"))->at("title"), "Yeni kök");
    const Keys expectedContents = {qs("c-draft"), qs("c-kept"), qs("c-kept-child")};
    EXPECT_EQ(keys(*contents), expectedContents);
    EXPECT_EQ(keys(*codes), Keys{qs("draft")});
    EXPECT_EQ(keys(*versions), Keys{qs("c-draft")});
    EXPECT_EQ(keys(*files), Keys{qs("doc-draft")});
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/doc-draft")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/doc-pub")));

    // A kept root that the pack omits is deleted like any menu; its branch stays.
    PackWriter empty;
    empty.header(fullHeader(counts(0, 0, 0, 0)));
    install(empty.finish(), {}, {qs("kept")});
    const Keys left = {qs("draft"), qs("kept-child"), qs("under-draft")};
    EXPECT_EQ(keys(*menus), left);
    EXPECT_TRUE(contents->containsKey(qs("c-kept")));
}

// `from` has to equal the version given to DataPackInstallMode::delta, `result` states how many
// records there must be once the delta is applied, and `deletes` how many ids its "del" lines
// name. With nullopt the "deletes" key is missing, which the installer refuses; with nullptr as
// `result` it becomes a JSON null, refused as well.
Record deltaHeader(const char* from, Record result, std::optional<int> deletes, Record c)
{
    Record h = {{"format", "rudo-data-pack-delta"},
                {"version", "2025.11.01"},
                {"from", from},
                {"counts", std::move(c)},
                {"result", std::move(result)}};
    if (deletes)
        h["deletes"] = *deletes;
    return h;
}

// A delta deletes by naming ids, and here it also names a draft menu and its item. The named draft
// records stay and the install still succeeds.
TEST_F(InstallerTest, DeltaAppliesItsDeletionsButNeverToProtectedRecords)
{
    seedOldBase();
    menus->put(qs("draft"), installerMenuRecord("draft", nullptr, false));
    contents->put(qs("c-draft"), contentRecord("c-draft", "draft"));

    PackWriter w;
    // After: menus old, draft(protected), new → 2 unprotected; contents new-c
    // (old-c deleted, c-draft protected) → 1; code lists 0; drug result 0 skips.
    w.header(deltaHeader("2025.10.01", {{"menus", 2}, {"contents", 1}, {"codes", 0}, {"drugs", 0}}, 7,
                         counts(1, 1, 0, 0, 0)));
    w.record("m", installerMenuRecord("new", "old"));
    w.record("c", contentRecord("new-c", "new"));
    // The 7 deletions in the header are counted by id over the five "del" lines: 2 + 2 + 1 + 1 +
    // 1. The protected ids count too, although nothing is deleted for them.
    w.record("del", {{"t", "m"}, {"ids", {"old-child", "draft"}}});
    w.record("del", {{"t", "c"}, {"ids", {"old-c", "c-draft"}}});
    w.record("del", {{"t", "x"}, {"ids", {"old-child"}}});
    w.record("del", {{"t", "f"}, {"ids", {"old-doc"}}});
    // A "del" line of a kind the installer has no box for deletes nothing and is no error, but its
    // id is still part of the 7.
    w.record("del", {{"t", "zz"}, {"ids", {"anything"}}});
    install(w.finish(), DataPackInstallMode::delta(qs("2025.10.01")));

    const Keys expectedMenus = {qs("draft"), qs("new"), qs("old")};
    EXPECT_EQ(keys(*menus), expectedMenus);
    const Keys expectedContents = {qs("c-draft"), qs("new-c")};
    EXPECT_EQ(keys(*contents), expectedContents);
    EXPECT_TRUE(codes->isEmpty());
    EXPECT_TRUE(files->isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/old-doc")));
    // No line deletes a drug, and the 0 for drugs in the result is not compared with the one drug
    // stored here.
    EXPECT_EQ(drugs->length(), 1);
}

// Installs packs that consist of a header alone, each under a mode that it does not fit, and
// expects the exact message and an untouched base. The last case is refused at the closing count
// check, the others for what the header itself says.
TEST_F(InstallerTest, DeltaAndExtraHeadersAreChecked)
{
    const Record anyResult = {{"menus", 0}, {"contents", 0}, {"codes", 0}, {"drugs", 0}};
    // Builds a pack with no records behind the header, so an error can come only from the header
    // or from the counts compared with it.
    const auto one = [](const Record& header) {
        PackWriter w;
        w.header(header);
        return w.finish();
    };
    const auto delta = DataPackInstallMode::delta(qs("2025.10.01"));
    struct Case {
        const char* name;
        Record header;
        DataPackInstallMode mode;
        const char* message;
    };
    Record extraHeader = fullHeader(counts(0, 0, 0, 0));
    // "root" names the menu under which the extra belongs. It has to equal the id given to
    // DataPackInstallMode::extra: this header is refused for "baska" because its root is "kok".
    extraHeader["extra"] = {{"id", "ek"}, {"root", "kok"}};
    Record extraDelta = deltaHeader("2025.10.01", anyResult, 0, counts(0, 0, 0, 0));
    extraDelta["extra"] = {{"id", "ek"}, {"root", "kok"}};
    // The same header can be right in one mode and wrong in another, so each case pairs a header
    // with the mode it is tried in. An extra is refused as a main pack and as a delta alike, since
    // either would treat the menus it lacks as deleted or outdated.
    const Case cases[] = {
        {"no deletes", deltaHeader("2025.10.01", anyResult, std::nullopt, counts(0, 0, 0, 0)), delta,
         "Fark paketi eksik: kayıt sayıları başlıkla uyuşmuyor; hiçbir kayıt silinmedi."},
        {"other from", deltaHeader("2025.09.01", anyResult, 0, counts(0, 0, 0, 0)), delta,
         "Fark paketi bu cihazdaki sürüm için değil; uygulanmadı."},
        {"no result", deltaHeader("2025.10.01", nullptr, 0, counts(0, 0, 0, 0)), delta,
         "Fark paketi bozuk: sonuç sayıları yok."},
        {"full pack as delta", fullHeader(counts(0, 0, 0, 0)), delta, "Bu bir RUDO fark paketi değil."},
        {"delta as full",
         deltaHeader("2025.10.01", anyResult, 0, counts(0, 0, 0, 0)),
         {},
         "Bu bir RUDO veri paketi değil."},
        {"extra as full", extraHeader, {}, "Bu bir EK pakettir; ana paket olarak kurulamaz (mevcut veriyi silerdi)."},
        {"extra as delta", extraDelta, delta,
         "Bu bir EK pakettir; ana paket olarak kurulamaz (mevcut veriyi silerdi)."},
        {"extra of another menu", extraHeader, DataPackInstallMode::extra(qs("baska")),
         "Ek paket bu menüye ait değil ya da ek paket değil; kurulmadı."},
        {"full as extra", fullHeader(counts(0, 0, 0, 0)), DataPackInstallMode::extra(qs("kok")),
         "Ek paket bu menüye ait değil ya da ek paket değil; kurulmadı."},
        {"result without menus",
         deltaHeader("2025.10.01", {{"contents", 0}, {"codes", 0}, {"drugs", 0}}, 0, counts(0, 0, 0, 0)), delta,
         "Fark paketi uygulandı ama kayıt sayıları beklenenle tutmuyor; tam paket gerekli."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, so the two length checks speak for this case alone.
        seedOldBase();
        EXPECT_EQ(failure(one(c.header), c.mode), qs(c.message));
        EXPECT_EQ(menus->length(), 2);
        EXPECT_EQ(contents->length(), 1);
    }

    // A result "drugs" of 0 skips the drug test; any other number must match.
    seedOldBase();
    // Exactly what seedOldBase() leaves: 2 menus, 1 item and 1 code list. A delta that changes
    // nothing must therefore find these numbers.
    const Record result = {{"menus", 2}, {"contents", 1}, {"codes", 1}};
    Record skip = result;
    skip["drugs"] = 0;
    EXPECT_NO_THROW(install(one(deltaHeader("2025.10.01", skip, 0, counts(0, 0, 0, 0))), delta));
    Record wrong = result;
    // One drug is stored, so 5 does not match; the three other counts do, which leaves the drug
    // count as the cause of the refusal.
    wrong["drugs"] = 5;
    EXPECT_EQ(failure(one(deltaHeader("2025.10.01", wrong, 0, counts(0, 0, 0, 0))), delta),
              qs("Fark paketi uygulandı ama kayıt sayıları beklenenle tutmuyor; tam paket gerekli."));
}

// An extra install may write menus anywhere, but it deletes only below its own root, and not
// inside a kept branch there. The tree has one branch for each case: "eski" is in scope and goes,
// "nested" is in scope but kept, and "outside" is out of scope.
TEST_F(InstallerTest, ExtraWritesEverywhereButDeletesOnlyInsideItsScope)
{
    // kok ─ eski ─ eski-alt ; nested ─ nested-child ; outside
    menus->put(qs("kok"), installerMenuRecord("kok", nullptr, true, "Kök"));
    menus->put(qs("eski"), installerMenuRecord("eski", "kok"));
    menus->put(qs("eski-alt"), installerMenuRecord("eski-alt", "eski"));
    menus->put(qs("nested"), installerMenuRecord("nested", "kok"));
    menus->put(qs("nested-child"), installerMenuRecord("nested-child", "nested"));
    menus->put(qs("outside"), installerMenuRecord("outside"));
    contents->put(qs("c-root"), contentRecord("c-root", "kok"));
    contents->put(qs("c-eski"), contentRecord("c-eski", "eski-alt"));
    contents->put(qs("c-nested"), contentRecord("c-nested", "nested-child"));
    contents->put(qs("c-out"), contentRecord("c-out", "outside"));
    codes->put(qs("eski"), Record{"k", "Kod"});
    codes->put(qs("outside"), Record{"k", "Kod"});

    PackWriter w;
    // Three menus and one item, the numbers of lines written below. Menus already stored are not
    // part of these counts.
    Record header = fullHeader(counts(3, 1, 0, 0));
    header["extra"] = {{"id", "ek"}, {"root", "kok"}};
    w.header(header);
    w.record("m", installerMenuRecord("nested", "kok"));
    w.record("m", installerMenuRecord("yeni", "kok"));
    // Has no parent and so lies outside "kok". It is written all the same, because the scope
    // limits deletion and not writing.
    w.record("m", installerMenuRecord("elsewhere"));
    w.record("c", contentRecord("c-yeni", "yeni"));
    install(w.finish(), DataPackInstallMode::extra(qs("kok")), {qs("nested")});

    // "kok" stays though the pack does not carry it, "nested-child" stays because its parent is
    // kept, and "eski" goes with "eski-alt".
    const Keys expectedMenus = {qs("elsewhere"),    qs("kok"),     qs("nested"),
                                qs("nested-child"), qs("outside"), qs("yeni")};
    EXPECT_EQ(keys(*menus), expectedMenus);
    EXPECT_EQ(menus->get(qs("kok"))->at("title"), "Kök");
    // "c-root" goes even though it lies directly in the root, which itself stays: items of the
    // root belong to the scope. "c-eski" goes with its menu.
    const Keys expectedContents = {qs("c-nested"), qs("c-out"), qs("c-yeni")};
    EXPECT_EQ(keys(*contents), expectedContents);
    // The code list of "eski" is deleted with that menu; the one of "outside" is beyond the
    // extra's reach.
    EXPECT_EQ(keys(*codes), Keys{qs("outside")});
}

// Long lines are decoded by decodeLargeLine, which is first called directly here and then reached
// through the installer. Padding the same two records to lengths on both sides of the limit must
// leave the same stored records.
TEST_F(InstallerTest, LongLinesGoThroughTheWorkerWithTheSameResult)
{
    // 190004 bytes become 4 * 63335 = 253340 characters of base64, so the document line is long by
    // its content alone.
    const QByteArray doc = QByteArray(190000, 'r') + QByteArray("sonu");
    Record f = {{"id", "belge-1"}, {"b64", b64(doc).toStdString()}, {"name", "uzun.pdf"}, {"text", "Metin"}};
    // The decoder takes "b64" out of the JSON value and returns the document's bytes and their
    // digest beside it, so the large text is not carried along inside the record.
    const LargeLine decoded = decodeLargeLine(QByteArray::fromStdString(Record{{"k", "f"}, {"v", f}}.dump()));
    EXPECT_FALSE(decoded.failed);
    EXPECT_FALSE(decoded.value["v"].contains("b64"));
    EXPECT_EQ(decoded.bytes, doc);
    EXPECT_EQ(decoded.sha256.toStdString(), installerSha(doc));

    std::optional<Record> firstMenu;
    std::optional<Record> firstDoc;
    // The two lengths lie one character apart, just below the limit and exactly on it, so an
    // off-by-one in choosing the path would show up here.
    for (const qsizetype chars : {kLargeLineChars - 1, kLargeLineChars}) {
        SCOPED_TRACE(chars);
        for (const auto& box : {menus, files})
            box->clear();
        PackWriter w;
        w.header(fullHeader(counts(1, 0, 0, 0, 1)));
        w.record("m", installerMenuRecord("uzun", nullptr, true, "Çok uzun satır"), chars);
        w.record("f", f, chars);
        install(w.finish());
        const Record menu = *menus->get(qs("uzun"));
        Record stored = *files->get(qs("belge-1"));
        EXPECT_EQ(stored.at("sha256"), installerSha(doc)); // none was given: the computed digest is stored
        // The pack line gives no size either; the stored one is the length of the decoded bytes,
        // 190004, not that of the base64 text.
        EXPECT_EQ(stored.at("size"), doc.size());
        // The pack does not supply this value, so it comes from the install itself and may differ
        // between the two rounds.
        stored.erase("addedAt");
        EXPECT_EQ(DocumentBlobStore(files, folder).read(qs("belge-1"))->at("bytes"), bytesValue(doc));
        // The first round leaves its records as the reference, the second is compared with them.
        if (!firstMenu) {
            firstMenu = menu;
            firstDoc = stored;
        } else {
            EXPECT_EQ(menu, *firstMenu);
            EXPECT_EQ(stored, *firstDoc);
        }
    }
}

// A digest given in the pack must equal the computed one character for character. The upper-case
// form stands for the same bytes and is still refused, so packs have to be written with lower-case
// hex.
TEST_F(InstallerTest, DocumentDigestsAreComparedExactly)
{
    const QByteArray doc("belge içeriği");
    // With nullopt the "sha256" key is left out of the line rather than set to null.
    const auto pack = [&](std::optional<std::string> digest) {
        PackWriter w;
        w.header(fullHeader(counts(0, 0, 0, 0, 1)));
        Record f = {{"id", "d1"}, {"b64", b64(doc).toStdString()}, {"name", "a.pdf"}};
        if (digest)
            f["sha256"] = *digest;
        w.record("f", f);
        return w.finish();
    };
    install(pack(installerSha(doc)));
    EXPECT_EQ(blobs().raw(qs("d1"))->at("sha256"), installerSha(doc));
    EXPECT_EQ(blobs().read(qs("d1"))->at("bytes"), bytesValue(doc));
    EXPECT_EQ(failure(pack(QString::fromStdString(installerSha(doc)).toUpper().toStdString())),
              qs("Veri paketi bozuk: belge dosyası sağlama toplamı tutmuyor."));
}

// An "fr" line brings a document's description and address but no bytes, so its digest cannot be
// checked here and is stored as given.
TEST_F(InstallerTest, RemoteDocumentsKeepTheirMetadata)
{
    const auto pack = [](Record fr) {
        PackWriter w;
        w.header(fullHeader(counts(0, 0, 0, 0, 1)));
        w.record("fr", fr);
        return w.finish();
    };
    // Two values change on the way in: the size 2048.7 is cut to the whole number 2048, and the
    // empty text is not stored at all.
    const Record fr = {{"id", "uzak"},     {"url", "belgeler/uzak.pdf"},
                       {"sha256", "ab12"}, {"name", "Uzak.pdf"},
                       {"size", 2048.7},   {"text", ""}};
    install(pack(fr));
    const Record stored = *blobs().raw(qs("uzak"));
    EXPECT_EQ(stored.at("url"), "belgeler/uzak.pdf");
    EXPECT_EQ(stored.at("size"), 2048);
    EXPECT_EQ(stored.at("sha256"), "ab12");
    EXPECT_FALSE(stored.contains("text"));
    // Without an address the document could never be fetched, so the line is refused instead of
    // being stored incomplete.
    Record noUrl = fr;
    noUrl.erase("url");
    EXPECT_EQ(failure(pack(noUrl)), qs("Veri paketi bozuk: belge künyesi eksik."));
}

// Reports come at every 500 records and once more when the install is done. When the header's
// total is 0 there are no reports on the way, only the closing one.
TEST_F(InstallerTest, ProgressEveryFiveHundredLinesAndOnceAtTheEnd)
{
    Calls calls;
    PackWriter w;
    w.header(fullHeader(counts(1000, 0, 0, 0)));
    for (int i = 0; i < 1000; ++i)
        w.record("m", installerMenuRecord(installerNumbered("m", i)));
    // Lines of an unknown kind are skipped without error. With them the pack has 1000 + 234 = 1234
    // lines, short of another multiple of 500, so the third report is the closing one and still
    // says 1000.
    for (int i = 0; i < 234; ++i)
        w.record("yok", {{"i", i}});
    install(w.finish(), {}, {}, &calls);
    EXPECT_EQ(calls, (Calls{{500, 1000}, {1000, 1000}, {1000, 1000}}));

    calls.clear();
    PackWriter zero;
    zero.header(fullHeader(counts(0, 0, 0, 0)));
    // 600 lines pass the mark of 500, yet only the closing (0, 0) is reported.
    for (int i = 0; i < 600; ++i)
        zero.record("yok", {{"i", i}});
    install(zero.finish(), {}, {}, &calls);
    EXPECT_EQ(calls, (Calls{{0, 0}}));
}

// Each pack holds a good menu line followed by something broken, apart from the one that is not
// gzip and the empty one. The error must come before the pending batch is written, so "yeni" must
// not appear, the old base must stay whole, and the first write must not have been announced.
TEST_F(InstallerTest, BadInputFailsInTurkishAndLosesNothing)
{
    // Puts the header and one valid menu first and lets `body` add the faulty part. The menu is
    // then waiting in its batch when the error comes, which is what the check for "yeni" needs.
    const auto withHeader = [](auto body, PackWriter::Options o = {}) {
        PackWriter w(o);
        w.header(fullHeader(counts(1, 0, 0, 0, 1)));
        w.record("m", installerMenuRecord("yeni"));
        body(w);
        return w.finish();
    };
    PackWriter::Options cut;
    // Makes the writer leave the gzip stream unfinished, so the text that arrives is sound but its
    // end is missing.
    cut.cutShort = true;
    QByteArray truncated = withHeader([](PackWriter& w) {
        for (int i = 0; i < 200; ++i)
            w.record("yok", {{"i", i}});
    });
    // Drops the second half of the compressed bytes. Where exactly that cuts the stream depends on
    // the compression, so the case below accepts any message.
    truncated.chop(truncated.size() / 2);
    // 300000 opening brackets: never closed, so not valid JSON, and long enough to take the path
    // for long lines. The message must be the same as for a short broken line.
    const std::string longBad(300000, '[');
    struct Case {
        const char* name;
        QByteArray pack;
        const char* message; // nullptr: any Turkish message
        DataPackInstallMode mode = {};
    };
    // In the cases with a document id, "YWJj" is valid base64 for "abc", so the id is the one
    // thing wrong with the line.
    const Case cases[] = {
        {"invalid UTF-8", withHeader([](PackWriter& w) { w.raw(QByteArrayView("{\"k\":\"yok\",\"v\":\"\xff\"}\n")); }),
         "Veri paketi bozuk: metin geçerli UTF-8 değil."},
        {"UTF-8 cut at the end", withHeader([](PackWriter& w) { w.raw(QByteArrayView("\xc3")); }),
         "Veri paketi bozuk: metin geçerli UTF-8 değil."},
        {"gzip cut short", withHeader([](PackWriter&) {}, cut), "Gzip verisi eksik: dosya yarıda kesilmiş."},
        {"gzip truncated", truncated, nullptr},
        {"not gzip", QByteArray("düz metin, gzip değil"), nullptr},
        {"not an object", withHeader([](PackWriter& w) { w.line("[1, 2]"); }),
         "Veri paketi bozuk: satır bir nesne değil."},
        {"not JSON", withHeader([](PackWriter& w) { w.line("{\"k\": "); }), "Veri paketi bozuk: geçersiz satır."},
        {"long line not JSON", withHeader([&](PackWriter& w) { w.line(longBad); }),
         "Veri paketi bozuk: geçersiz satır."},
        {"document id ../x", withHeader([](PackWriter& w) {
             // Joined to the documents folder this id would lead out of it, to a file one level
             // up.
             w.record("f", {{"id", "../x"}, {"b64", "YWJj"}, {"name", "x"}});
         }),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"document id a~1 (a version name)", withHeader([](PackWriter& w) {
             // A replaced document gets a file name of the form "r~1", so a document with the id
             // "a~1" could claim the file of another document "a".
             w.record("f", {{"id", "a~1"}, {"b64", "YWJj"}, {"name", "x"}});
         }),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"document id .a (a temporary name)", withHeader([](PackWriter& w) {
             // Documents are first written under their name with a dot in front; an id that starts
             // with a dot could therefore meet the temporary file of document "a".
             w.record("f", {{"id", ".a"}, {"b64", "YWJj"}, {"name", "x"}});
         }),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"remote document id ../x", withHeader([](PackWriter& w) {
             w.record("fr", {{"id", "../x"}, {"url", "u"}, {"sha256", "ab"}});
         }),
         "Veri paketi bozuk: geçersiz belge kimliği."},
        {"bad base64", withHeader([](PackWriter& w) {
             // The asterisk is not in the base64 alphabet; the line is refused rather than decoded
             // with that character skipped.
             w.record("f", {{"id", "x"}, {"b64", "YW*j"}});
         }),
         "Veri paketi bozuk: belge dosyasının base64 metni geçersiz."},
        {"menu id not text", withHeader([](PackWriter& w) {
             w.record("m", {{"id", 5}});
         }),
         "Veri paketi satırı bozuk: \"id\" bir metin değil."},
        {"code list not texts", withHeader([](PackWriter& w) {
             w.record("x", {{"m", "a"}, {"e", {1, 2}}});
         }),
         "Veri paketi satırı bozuk: \"e\" bir metin listesi değil."},
        {"empty pack",
         [] {
             PackWriter w;
             // A line of blanks counts as empty, so the installer comes to the end without having
             // met a header.
             w.line("  ");
             return w.finish();
         }(),
         "Veri paketi boş."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedOldBase();
        // Refused before any write: the caller is never told of one.
        int announced = 0;
        // A copy, because the cases are const and the callback has to count for this round alone.
        DataPackInstallMode mode = c.mode;
        mode.beforeFirstWrite = [&announced] { ++announced; };
        const QString message = failure(c.pack, mode);
        EXPECT_EQ(announced, 0);
        if (c.message)
            EXPECT_EQ(message, qs(c.message));
        else
            EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(menus->containsKey(qs("yeni"))) << "a pending batch is not written";
        EXPECT_TRUE(menus->containsKey(qs("old")));
        EXPECT_TRUE(contents->containsKey(qs("old-c")));
        EXPECT_EQ(keys(*files), Keys{qs("old-doc")});
    }
    // "../x" taken from the documents folder points into this directory. Neither the file nor a
    // dot-named temporary form of it may have been created there.
    const QStringList outside = QDir(test::documentsDir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(outside.contains(qs("x"))) << outside.join(u',').toStdString();
    EXPECT_FALSE(outside.contains(qs(".x"))) << outside.join(u',').toStdString();

    // A delta "del" of a document naming "../x" fails when its line is read.
    PackWriter del;
    del.header(deltaHeader("1", {{"menus", 0}}, 1, counts(0, 0, 0, 0)));
    del.record("del", {{"t", "fr"}, {"ids", {"../x"}}});
    EXPECT_EQ(failure(del.finish(), DataPackInstallMode::delta(qs("1"))),
              qs("Veri paketi bozuk: geçersiz belge kimliği."));
}

// The caller hears of the first write once, before it is made (its boxes
// still as they were), whether the pack is refused later or installs; a
// failure of the caller there ends the install with nothing written.
TEST_F(InstallerTest, TheFirstWriteIsAnnouncedOnceBeforeItIsMade)
{
    // Menus "n0", "n1" and so on, and behind them a document line if an id is given. The document
    // comes last so that an id the installer refuses is met only after the menus have been read.
    const auto menusPack = [](int lines, const char* lastDocumentId) {
        PackWriter w;
        w.header(fullHeader(counts(lines, 0, 0, 0)));
        for (int i = 0; i < lines; ++i)
            w.record("m", installerMenuRecord(installerNumbered("n", i)));
        // With kInstallBatch + 1 menus one full batch has already gone to the box when "a~1" is
        // refused, which makes this a failure after the first write.
        if (lastDocumentId)
            w.record("f", {{"id", lastDocumentId}, {"b64", "YWJj"}});
        return w.finish();
    };
    const struct {
        const char* name;
        QByteArray pack;
        DataPackInstallMode mode;
        bool fails;
    } cases[] = {
        {"refused after a batch was written", menusPack(kInstallBatch + 1, "a~1"), {}, true},
        {"a whole pack", menusPack(3, nullptr), {}, false},
        {"a delta that only deletes",
         [] {
             PackWriter w;
             w.header(
                 deltaHeader("1", {{"menus", 1}, {"contents", 1}, {"codes", 1}, {"drugs", 1}}, 1, counts(0, 0, 0, 0)));
             // Only the menu is named, so its item and code list stay: the result in the header
             // expects 1 of each, and 2 - 1 = 1 menu.
             w.record("del", {{"t", "m"}, {"ids", {"old-child"}}});
             return w.finish();
         }(),
         DataPackInstallMode::delta(qs("1")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before installed; otherwise the snapshot taken at the announcement
        // would hold more than the two seeded menus.
        for (const auto& box : {menus, contents, codes, drugs, drugMeta, files})
            box->clear();
        seedOldBase();
        int announced = 0;
        std::vector<QString> menusThen;
        DataPackInstallMode mode = c.mode;
        // Reads the menu box inside the callback. If it were called after the write, the pack's
        // menus would already be in the snapshot, or the deleted one missing from it.
        mode.beforeFirstWrite = [&] {
            ++announced;
            menusThen = keys(*menus);
        };
        EXPECT_EQ(failure(c.pack, mode).isEmpty(), !c.fails);
        // Exactly one announcement, also for the pack that needs more than one batch and for the
        // delta that has no record to write.
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(menusThen, (Keys{qs("old"), qs("old-child")}));
    }

    seedOldBase();
    DataPackInstallMode refusing;
    // An exception from the callback ends the install and reaches the caller with its own message;
    // that the two seeded menus are still alone shows that no batch was written.
    refusing.beforeFirstWrite = [] { throw StorageError(QStringLiteral("İşaret yazılamadı.")); };
    EXPECT_EQ(failure(menusPack(3, nullptr), refusing), qs("İşaret yazılamadı."));
    EXPECT_EQ(menus->length(), 2);
}

// The text is checked as UTF-8 without being decoded: a sequence passes or
// fails as Qt's decoder judges it, after any run of ASCII, whole or cut across
// pieces of the text.
TEST_F(InstallerTest, Utf8IsJudgedAsTheDecoderJudgesIt)
{
    // Invalid bytes are written out as hex escapes, and the expected verdict is not listed beside
    // them: it is asked from the decoder below, so a sequence can be added without stating whether
    // it is valid.
    const QByteArray sequences[] = {
        // valid: two, three and four bytes, the last below the surrogates, a noncharacter, U+10FFFF
        "\xc3\xa7",
        "\xe2\x82\xac",
        "\xed\x9f\xbf",
        "\xef\xbf\xbf",
        "\xf0\x9f\x98\x80",
        "\xf4\x8f\xbf\xbf",
        // overlong forms, surrogates, past U+10FFFF, bytes that never lead or never follow
        "\xc0\xaf",
        "\xc1\xbf",
        "\xe0\x9f\xbf",
        "\xf0\x8f\xbf\xbf",
        "\xed\xa0\x80",
        "\xed\xbf\xbf",
        "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80",
        "\xff",
        "\x80",
        "\xbf",
        // a sequence cut short by an ASCII byte
        "\xc3(",
        "\xe2\x82(",
        "\xf0\x9f\x98(",
    };
    const QString bad = qs("Veri paketi bozuk: metin geçerli UTF-8 değil.");
    for (const QByteArray& sequence : sequences) {
        // The run of ASCII in front moves the place where the sequence begins, so a check that
        // skips over ASCII in blocks is tried with different remainders.
        for (const int ascii : {0, 7, 21}) {
            // The decoder keeps an unfinished sequence waiting without calling it an error. The
            // ASCII letter behind it forces the decision, so hasError() is final once the text has
            // been decoded.
            const QByteArray text = QByteArray(ascii, 'a') + sequence + "z";
            // A new decoder for each text, because it carries both its state and its error flag
            // from one call to the next.
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString decoded = decoder.decode(text);
            for (const qsizetype piece : {kDataPackChunkBytes, qsizetype(1)}) {
                SCOPED_TRACE(sequence.toHex(' ').toStdString() + " after " + std::to_string(ascii) + " in pieces of "
                             + std::to_string(piece));
                PackWriter::Options o;
                // Level 0 stores the text uncompressed, so pieces of one byte really cut it
                // between the bytes of a sequence. The other round uses compressed data in pieces
                // of the usual size.
                o.level = piece == 1 ? 0 : 6;
                PackWriter w(o);
                w.header(fullHeader(counts(1, 0, 0, 0)));
                // The line is put together from raw bytes, since the broken sequence has to reach
                // the pack exactly as it stands and not pass through a JSON writer first.
                w.raw(QByteArrayView("{\"k\":\"m\",\"v\":{\"id\":\"m1\",\"title\":\""));
                w.raw(text);
                w.raw(QByteArrayView("\"}}\n"));
                QString message;
                // Calls install() itself because failure() has no parameter for the piece size.
                try {
                    install(w.finish(), {}, {}, nullptr, piece);
                } catch (const AppError& e) {
                    message = e.message();
                }
                EXPECT_EQ(message, decoder.hasError() ? bad : QString());
                // Removes "m1" again, so that each round starts from an empty menu box.
                menus->clear();
            }
        }
    }
}

// Uses FileChunks in place of Pieces, the source that reads a pack from disk, and calls
// installDataPack directly because the install() helper is tied to Pieces. No mode is given, so
// this is a full install.
TEST_F(InstallerTest, InstallsFromAFileInPieces)
{
    const QString path = test::tempDir() + QStringLiteral("/paket.gz");
    QDir().mkpath(test::tempDir());
    {
        // The writer lives in a block of its own, so it is gone, and its file with it closed,
        // before the pack is opened for reading.
        PackWriter w(path, PackWriter::Options{});
        w.header(fullHeader(counts(800, 0, 0, 0)));
        for (int i = 0; i < 800; ++i)
            w.record("m",
                     installerMenuRecord(installerNumbered("menu-", i), nullptr, true, "Dosyadan okunan menü başlığı"));
        w.finish();
    }
    const auto summary = test::runTask(installDataPack(std::make_unique<FileChunks>(path), codes, contents, drugs,
                                                       drugMeta, blobs(), menus, {}, {}, versions));
    EXPECT_EQ(summary.menus, 800);
    EXPECT_EQ(menus->length(), 800);

    try {
        // Creating the source is inside the try block as well, so the test holds whether the
        // missing file is noticed at construction or at the first read.
        test::runTask(installDataPack(std::make_unique<FileChunks>(path + QStringLiteral(".yok")), codes, contents,
                                      drugs, drugMeta, blobs(), menus, {}, {}, versions));
        ADD_FAILURE() << "a missing file installs";
    } catch (const StorageError& e) {
        // Only the beginning is compared, as the rest of the message may depend on the path or the
        // system.
        EXPECT_TRUE(e.message().startsWith(qs("Veri paketi dosyası açılamadı")));
    }
    EXPECT_EQ(menus->length(), 800);
}

// A view of the files box that checks the order a power cut relies on: a
// record may name a file only once the file's bytes were synced and then its
// folder, and a record is deleted before its file.
class OrderCheckingBox : public test::ForwardingBox {
public:
    // Keeps a plain pointer to the recorder, which must outlive this box. The list of syncs is
    // read afresh at each write, so a check sees what had been synced up to that moment.
    OrderCheckingBox(std::shared_ptr<Box> inner, QString folder, const test::SyncRecorder* recorder)
        : ForwardingBox(std::move(inner)), m_folder(std::move(folder)), m_recorder(recorder)
    {}

    // Filled instead of failing at once, so a test can show all the violations of an install
    // together. The write is passed on even when a fault is noted.
    QStringList faults;

    uint64_t revision() const override { return m_inner->revision(); }
    void put(const BoxKey& key, const Record& value) override
    {
        checkNamed(key, value);
        m_inner->put(key, value);
    }
    void putAll(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        // The whole batch is checked before any of it is passed on, so each check compares with
        // the records as they were before the batch.
        for (const auto& [key, value] : entries)
            checkNamed(key, value);
        m_inner->putAll(entries);
    }
    // Writing without a sync does not loosen the rule: the records may reach the disk at any time,
    // so the files they name must be there beforehand.
    void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>& entries) override
    {
        for (const auto& [key, value] : entries)
            checkNamed(key, value);
        m_inner->putAllUnsynced(entries);
    }
    // Goes through removeAll so that a single removal gets the same check, and gets it once.
    void remove(const BoxKey& key) override { removeAll({key}); }
    void removeAll(const std::vector<BoxKey>& keys) override
    {
        for (const BoxKey& key : keys)
            checkUnnamed(key);
        m_inner->removeAll(keys);
    }

private:
    // The file that the stored record names stays there until the record
    // stops naming it.
    void checkUnnamed(const BoxKey& key, const Record* next = nullptr)
    {
        // Reads the record that is still stored. Nothing needs checking if there is none, if it
        // names no file, or if `next` goes on naming the same file; otherwise that file must still
        // exist at this moment, because it may be deleted only after the record.
        const auto stored = m_inner->get(key);
        const auto name = stored ? DocumentBlobStore::namedFileName(key.text(), *stored) : std::nullopt;
        if (!name || (next && DocumentBlobStore::namedFileName(key.text(), *next) == name))
            return;
        if (!QFile::exists(m_folder + u'/' + *name))
            faults << key.text() + QStringLiteral(": file deleted before its record");
    }

    void checkNamed(const BoxKey& key, const Record& value)
    {
        const QString id = key.text();
        // Writing over a record can also take a name away. When "r" moves from file "r" to "r~1",
        // the old file must still be there, and after that the new one is checked.
        checkUnnamed(key, &value);
        const auto name = DocumentBlobStore::namedFileName(id, value);
        if (!name)
            return;
        const QStringList& syncs = m_recorder->syncs;
        // A file is synced under its temporary name, a dot and then the final name, before it is
        // renamed. The last such entry is the one that belongs to the file now in place.
        const qsizetype fileSync = syncs.lastIndexOf(QStringLiteral(".") + *name);
        const qsizetype folderSync = syncs.lastIndexOf(QStringLiteral("klasör:rudo_belgeler"));
        // The folder's sync has to come after the file's, since it is what makes the new name
        // last. With the file at position 4 of the list a folder sync at 5 passes, and one at 3 is
        // a fault.
        if (!QFile::exists(m_folder + u'/' + *name))
            faults << id + QStringLiteral(": named before it is in place");
        else if (fileSync < 0 || folderSync < fileSync)
            faults << id + QStringLiteral(": named before its bytes and name are on the disk");
    }

    QString m_folder;
    const test::SyncRecorder* m_recorder;
};

// The syncs of box files among the recorded ones.
QStringList boxSyncs(const QStringList& syncs) { return syncs.filter(QStringLiteral(".hive")); }

// Some KiB of document bytes, different for each n.
QByteArray documentBytes(int n) { return QByteArray::number(n).repeated(3000 / 4); }

// Version, document and remote-document lines are written in batches that reach
// the disk once per box, at the end; the document files are synced one by one
// on a worker, each named by its record only once it and its folder are synced.
TEST_F(InstallerTest, VersionDocumentAndRemoteLinesReachTheDiskInBatches)
{
    // Far more lines than fit a single batch, so a sync for each batch or each line would show
    // clearly in the counts below.
    constexpr int kVersions = 3000;
    constexpr int kDocuments = 500; // every fifth a file, the others remote
    PackWriter w;
    // The count covers "f" and "fr" lines together: 100 files and 400 remote documents make 500.
    w.header(fullHeader(counts(1, 0, 0, 0, kDocuments)));
    w.record("m", installerMenuRecord("m1"));
    for (int i = 0; i < kVersions; ++i)
        w.record("v", {{"id", installerNumbered("c", i)}, {"list", {{{"at", "2025-10-01"}, {"text", "sürüm"}}}}});
    for (int i = 0; i < kDocuments; ++i) {
        // True for 0, 5, 10 up to 495, which gives 500 / 5 = 100 documents with bytes. "f495" is
        // the last of them and "r499" the last remote one; both are looked up below.
        if (i % 5 == 0)
            w.record("f", {{"id", installerNumbered("f", i)},
                           {"b64", b64(documentBytes(i)).toStdString()},
                           {"sha256", installerSha(documentBytes(i))},
                           {"name", "belge.pdf"}});
        else
            w.record("fr", {{"id", installerNumbered("r", i)}, {"url", "b.pdf"}, {"sha256", "ab"}, {"size", 10}});
    }
    w.record("dm", {{"updatedAt", "2025-10-01"}});
    const QByteArray pack = w.finish();

    test::SyncRecorder recorder;
    // Wraps the real files box; assigning it to `documentBox` before the install sends the writes
    // of the document store through the checks.
    auto checked = std::make_shared<OrderCheckingBox>(files, folder, &recorder);
    documentBox = checked;
    const QStringList syncs = recorder.during([&] { install(pack); });

    EXPECT_EQ(versions->length(), kVersions);
    EXPECT_EQ(files->length(), kDocuments);
    EXPECT_EQ(blobs().read(qs("f495"))->at("bytes"), bytesValue(documentBytes(495)));
    EXPECT_EQ(blobs().raw(qs("r499"))->at("url"), "b.pdf");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), kDocuments / 5) << "no temporary file is left";
    EXPECT_TRUE(checked->faults.isEmpty()) << checked->faults.join(u'\n').toStdString();

    // Each file once, off the window thread; each box at most once.
    EXPECT_EQ(syncs.filter(QRegularExpression(QStringLiteral("^\\.f"))).size(), kDocuments / 5);
    // callerSyncs holds the syncs made on the calling thread, and no document file may be among
    // them.
    EXPECT_TRUE(recorder.callerSyncs.filter(QRegularExpression(QStringLiteral("^\\.f"))).isEmpty());
    const QStringList boxes = boxSyncs(syncs);
    // A set drops repeated names, so the two sizes are equal only if no box file was synced twice.
    EXPECT_EQ(boxes.size(), QSet<QString>(boxes.begin(), boxes.end()).size()) << boxes.join(u' ').toStdString();
    // A fixed bound against 3500 version and document lines: work on the calling thread must not
    // grow with the size of the pack.
    EXPECT_LE(recorder.callerSyncs.size(), 10) << recorder.callerSyncs.join(u' ').toStdString();
}

// The documents a full or delta install drops leave in one box write; their
// files go afterwards, off the window thread.
TEST_F(InstallerTest, DroppedDocumentsLeaveInOneWriteAndTheirFilesAfterIt)
{
    constexpr int kDropped = 500;
    // Writes the files and their records directly, past the document store, and names each file
    // through the "file" key. A single putAll keeps the seeding quick, and it runs before the
    // recorder exists, so its syncs are not counted.
    const auto seed = [&] {
        std::vector<std::pair<BoxKey, Record>> records;
        QDir().mkpath(folder);
        for (int i = 0; i < kDropped; ++i) {
            const QString id = QString::fromStdString(installerNumbered("eski", i));
            QFile f(folder + u'/' + id);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("eski") == 4);
            records.emplace_back(id, Record{{"name", "e.pdf"}, {"file", id.toStdString()}});
        }
        files->putAll(records);
    };
    PackWriter full;
    // No document lines and a file count of 0: the full pack drops all 500 documents without
    // naming them.
    full.header(fullHeader(counts(0, 0, 0, 0, 0)));
    PackWriter delta;
    delta.header(
        deltaHeader("1", {{"menus", 0}, {"contents", 0}, {"codes", 0}, {"drugs", 0}}, kDropped, counts(0, 0, 0, 0, 0)));
    // Even numbers go into a line of kind "f" and odd ones into a line of kind "fr", 250 ids each.
    // Both kinds delete from the same box, and the header's 500 is their sum.
    for (const int first : {0, 1}) {
        Record ids = Record::array();
        for (int i = first; i < kDropped; i += 2)
            ids.push_back(installerNumbered("eski", i));
        delta.record("del", {{"t", first == 0 ? "f" : "fr"}, {"ids", ids}});
    }
    const std::pair<const char*, std::pair<QByteArray, DataPackInstallMode>> cases[] = {
        {"full", {full.finish(), DataPackInstallMode::full()}},
        {"delta", {delta.finish(), DataPackInstallMode::delta(qs("1"))}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        // Needed in both rounds, as the first leaves neither records nor files behind.
        seed();
        test::SyncRecorder recorder;
        auto checked = std::make_shared<OrderCheckingBox>(files, folder, &recorder);
        documentBox = checked;
        const QStringList syncs = recorder.during([&] { install(c.first, c.second); });
        EXPECT_TRUE(files->isEmpty());
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(checked->faults.isEmpty()) << checked->faults.join(u'\n').toStdString();
        // The removal's own write; the final flush finds nothing left to force.
        EXPECT_EQ(syncs.count(QStringLiteral("content_files.hive")), 1);
        // One per box, the removal's, and the compaction it brings about.
        EXPECT_LE(recorder.callerSyncs.size(), 11) << recorder.callerSyncs.join(u' ').toStdString();
    }
}

// An install cut by a bad line keeps what it wrote before (as for every kind of
// line) and drops what was pending; one whose files cannot be written fails
// with the storage error. Either way no record names a file that is not there,
// and no temporary file is left.
TEST_F(InstallerTest, ACutInstallNamesNoMissingFile)
{
    // The broken line comes after the documents, so what is on disk by then shows how far the
    // install got before it failed.
    const auto pack = [](int documents, bool badLine) {
        PackWriter w;
        w.header(fullHeader(counts(0, 0, 0, 0, documents)));
        for (int i = 0; i < documents; ++i)
            w.record("f", {{"id", installerNumbered("f", i)}, {"b64", b64(documentBytes(i)).toStdString()}});
        if (badLine)
            w.line("{\"k\": ");
        return w.finish();
    };
    // Asks the store for the file of each record. These packs hold only documents with bytes, so a
    // record without a file on disk means that it was written too early.
    const auto namedFilesAreThere = [&] {
        for (const QString& id : keys(*files))
            if (!blobs().bytesFile(id))
                return false;
        return true;
    };
    // Only names with a dot in front, and only files: directories are left out, which the second
    // half of the test depends on.
    const auto leftovers = [&] { return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden); };

    EXPECT_EQ(failure(pack(450, true)), qs("Veri paketi bozuk: geçersiz satır."));
    // The 450 lines hold one full batch but not two. The documents after the first batch were
    // still pending and are lost with the error.
    EXPECT_EQ(files->length(), int(kInstallBatch)) << "one batch was written before the bad line";
    EXPECT_TRUE(namedFilesAreThere());
    EXPECT_TRUE(leftovers().isEmpty());

    // Clears the records only. The files of the first half stay in the folder with nothing naming
    // them, and the next install meets them there.
    files->clear();
    // A directory now occupies the temporary name of document "f3", so opening a file of that name
    // for writing fails.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.f3"))); // the file cannot be written
    EXPECT_TRUE(failure(pack(10, false)).startsWith(qs("Belge dosyası yazılamadı (f3)")));
    // Ten documents fit into one batch, and the records of a batch wait for all its files. One
    // failing file therefore keeps the other nine records out of the box too.
    EXPECT_TRUE(files->isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

// A remote line whose digest differs drops the content kept for the old one:
// the record first, the file once the install is on the disk. The same digest
// keeps both.
TEST_F(InstallerTest, ARemoteLineOfOtherContentDropsTheFileAfterItsRecord)
{
    // The digests are plain words, so the comparison with the "fr" lines below rests on the text
    // of the digest and not on the bytes.
    blobs().write(qs("d1"), {{"name", "a.pdf"}, {"sha256", "eski"}, {"bytes", bytesValue("eski")}});
    blobs().write(qs("d2"), {{"name", "b.pdf"}, {"sha256", "ayni"}, {"bytes", bytesValue("aynı")}});
    PackWriter w;
    w.header(fullHeader(counts(0, 0, 0, 0, 2)));
    // "yeni" differs from the stored "eski", so the stored bytes no longer belong to the document
    // and have to go.
    w.record("fr", {{"id", "d1"}, {"url", "a.pdf"}, {"sha256", "yeni"}});
    // Same digest as stored: the bytes are still right, and only the description, here the
    // address, is taken from the line.
    w.record("fr", {{"id", "d2"}, {"url", "b.pdf"}, {"sha256", "ayni"}});
    test::SyncRecorder recorder;
    auto checked = std::make_shared<OrderCheckingBox>(files, folder, &recorder);
    documentBox = checked;
    install(w.finish());
    // The record stays as that of a remote document but no longer names a file.
    EXPECT_FALSE(files->get(qs("d1"))->contains("file"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/d1")));
    EXPECT_EQ(blobs().read(qs("d2"))->at("bytes"), bytesValue("aynı"));
    EXPECT_EQ(files->get(qs("d2"))->at("url"), "b.pdf");
}

// Ids may end as the temporary files of earlier versions did: a delta adding
// "r" leaves the files of "r.gelen", "r.yazilan" and "r.tasinan" alone.
TEST_F(InstallerTest, ADocumentsFileIsNeverAnotherDocumentsTemporaryFile)
{
    const std::vector<std::string> ids = {"r.gelen", "r.yazilan", "r.tasinan"};
    // Each document's content includes its own id, so bytes that ended up in another document's
    // file would be noticed.
    const auto fileLine = [](const std::string& id) {
        const QByteArray bytes = QByteArray::fromStdString("içerik " + id);
        return Record{{"id", id}, {"b64", b64(bytes).toStdString()}, {"sha256", installerSha(bytes)}};
    };
    PackWriter full;
    full.header(fullHeader(counts(0, 0, 0, 0, int(ids.size()))));
    for (const std::string& id : ids)
        full.record("f", fileLine(id));
    install(full.finish());
    PackWriter delta;
    // Nothing is deleted and one file is added. The result names no file count, so the three
    // documents already stored do not enter the comparison.
    delta.header(deltaHeader("2025.10.01", {{"menus", 0}, {"contents", 0}, {"codes", 0}, {"drugs", 0}}, 0,
                             counts(0, 0, 0, 0, 1)));
    delta.record("f", fileLine("r"));
    install(delta.finish(), DataPackInstallMode::delta(qs("2025.10.01")));

    for (const std::string id : {"r", "r.gelen", "r.yazilan", "r.tasinan"}) {
        const auto read = blobs().read(QString::fromStdString(id));
        ASSERT_TRUE(read && read->contains("bytes")) << id;
        EXPECT_EQ(read->at("bytes"), bytesValue(QByteArray::fromStdString("içerik " + id))) << id;
    }
    // The three files of the full pack and the new "r"; a fifth would be a temporary file left
    // behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A document replaced under its id gets a file of a new name; the file the
// old record names stays as it was until the install is on the disk. Cut at
// the first write of the document records (a kill, with or without a power
// cut after it), the old record still names the old, whole file; the next
// install sweeps the new, unnamed file away before it stages its own, and
// deletes the old one once its record is on the disk.
TEST_F(InstallerTest, AReplacedDocumentKeepsItsOldFileUntilTheInstallIsOnTheDisk)
{
    // Fails at the first batch of document records, by which time the batch's files are already in
    // place. The other calls pass through to the real box, so the rest of the install works as
    // usual.
    class CutAtTheDocuments : public test::ForwardingBox {
    public:
        using ForwardingBox::ForwardingBox;
        void putAllUnsynced(const std::vector<std::pair<BoxKey, Record>>&) override
        {
            throw StorageError(QStringLiteral("Kutu yazılamadı."));
        }
    };
    // The two contents differ in length and in bytes, so old and new cannot be taken for each
    // other in a partly written file.
    const QByteArray oldBytes(5000, 'e');
    const QByteArray newBytes(7000, 'y');
    blobs().write(
        qs("r"),
        {{"name", "r.pdf"}, {"size", 5000}, {"sha256", installerSha(oldBytes)}, {"bytes", bytesValue(oldBytes)}});
    // A copy of the whole record, to show after the failure that no field of it was touched.
    const Record before = *files->get(qs("r"));
    PackWriter w;
    w.header(fullHeader(counts(0, 0, 0, 0, 1)));
    w.record("f", {{"id", "r"}, {"b64", b64(newBytes).toStdString()}, {"sha256", installerSha(newBytes)}});
    const QByteArray pack = w.finish();

    documentBox = std::make_shared<CutAtTheDocuments>(files);
    EXPECT_EQ(failure(pack), qs("Kutu yazılamadı."));
    EXPECT_EQ(*files->get(qs("r")), before);
    EXPECT_EQ(blobs().read(qs("r"))->at("bytes"), bytesValue(oldBytes));
    QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    // "r" is in use by the stored record, so the new content was placed beside it as "r~1" instead
    // of over it.
    EXPECT_EQ(present, (QStringList{qs("r"), qs("r~1")})) << "the new file, placed and named by nothing";

    // The second attempt runs over the true box with the order checks in between; it has to deal
    // with the stray "r~1" as well as with replacing "r".
    test::SyncRecorder recorder;
    auto checked = std::make_shared<OrderCheckingBox>(files, folder, &recorder);
    documentBox = checked;
    recorder.during([&] { install(pack); });
    EXPECT_TRUE(checked->faults.isEmpty()) << checked->faults.join(u'\n').toStdString();
    const Record after = *files->get(qs("r"));
    EXPECT_EQ(after.at("sha256"), installerSha(newBytes));
    EXPECT_EQ(blobs().read(qs("r"))->at("bytes"), bytesValue(newBytes));
    // Exactly one file may be left. Its name is taken from the record, so the test does not
    // prescribe which of the possible names the second install picks.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(*blobs().bytesFile(qs("r"))).fileName()});
}

// Files that no record names (left by a deletion cut short, by cut installs
// and writes of this and earlier versions) go when an install begins, before
// it stages anything; the files that records name stay.
TEST_F(InstallerTest, FilesNoRecordNamesGoWhenAnInstallBegins)
{
    blobs().write(qs("k1"), {{"name", "k.pdf"}, {"bytes", bytesValue("kalan")}});
    // Covers a dotted temporary name, older endings, and "k1~1", a name that document "k1" could
    // use but that its record does not. The names close to "f1" must not disturb the new document
    // of that id.
    QStringList leftovers = {qs(".f1"), qs("f1.gelen"), qs("k1~1"), qs(".k1~1"), qs("k1.yazilan")};
    // Adds 300 more, so that the sweep is also tried on a folder with many strays.
    for (int i = 0; i < 300; ++i)
        leftovers << QString::fromStdString(installerNumbered("eski-", i));
    EXPECT_EQ(filesAfterAnInstallOver(leftovers), (QStringList{qs("f1"), qs("k1")}));
    EXPECT_EQ(blobs().read(qs("f1"))->at("bytes"), bytesValue("yeni"));
    EXPECT_EQ(blobs().read(qs("k1"))->at("bytes"), bytesValue("kalan"));
}

// A pack's menu and content records carry a mark that fits them while they
// are as the pack wrote them; a record rewritten from its fields (an edit) or
// changed in place carries none that fits.
TEST_F(InstallerTest, PackRecordsCarryAFittingMarkUntilTheyChange)
{
    PackWriter w;
    w.header(fullHeader(counts(1, 1, 0, 0)));
    Record forged = installerMenuRecord("m");
    // The pack brings a mark of its own with a value that does not fit. The installer has to
    // replace it, as the check for a fitting mark after the install shows.
    forged[kPackMarkKey] = 0;
    w.record("m", forged);
    // Mixes text, a whole number and a fraction, and has a field named "oran" beside the usual
    // ones, so the mark must still fit after different kinds of values were written and read back.
    w.record("c",
             {{"id", "c"}, {"menuNodeId", "m"}, {"type", "note"}, {"title", "Not"}, {"sortOrder", 2}, {"oran", 1.5}});
    install(w.finish());
    // As read back from the files.
    BoxStore::closeBox(kMenuBox);
    BoxStore::closeBox(kContentBox);
    // The old pointers belong to closed boxes, so the members are assigned again before they are
    // read.
    menus = BoxStore::openBox(kMenuBox);
    contents = BoxStore::openBox(kContentBox);

    const Record menu = *menus->get(qs("m"));
    const Record content = *contents->get(qs("c"));
    EXPECT_TRUE(hasFittingPackMark(menu));
    EXPECT_TRUE(hasFittingPackMark(content));
    // Turning the record into a MenuNode and back rebuilds it from the known fields, and the mark
    // is not one of those. This is how an edit in the application loses it.
    EXPECT_FALSE(hasFittingPackMark(MenuNode::fromMap(menu).toMap()));
    ContentItem edited = ContentItem::fromMap(content);
    EXPECT_FALSE(hasFittingPackMark(edited.toMap()));
    Record moved = content;
    // Here the mark stays in the record but was made for the old content, so being present is not
    // enough: it has to match the fields.
    moved["menuNodeId"] = "baska";
    EXPECT_FALSE(hasFittingPackMark(moved));
}

// An install nobody confirmed replaces and deletes only what a pack wrote:
// the pharmacist's own menus and notes stay with every menu above them, an
// edited pack note keeps its edit and its versions, a code-list entry turned
// into a note stays a note; what the new pack dropped and nobody changed goes.
// The same pack installed with consent replaces everything.
TEST_F(InstallerTest, AnInstallKeepingLocalRecordsChangesNothingThePharmacistMade)
{
    // With `old` the pack has three menus and three items; without it "b" and "c2" are dropped and
    // the texts of "a", "c1" and "c3" change. The header counts follow, since a mismatch would
    // stop the install before it deletes anything.
    const auto pack = [](const char* version, bool old) {
        PackWriter w;
        w.header(fullHeader(counts(old ? 3 : 2, old ? 3 : 2, 0, 1), version));
        w.record("m", installerMenuRecord("kok", nullptr, true, "Kök"));
        w.record("m", installerMenuRecord("a", "kok", true, old ? "A" : "A yeni"));
        if (old)
            w.record("m", installerMenuRecord("b", "kok", true, "B"));
        w.record("c", {{"id", "c1"}, {"menuNodeId", "a"}, {"title", "C1"}, {"noteText", old ? "eski" : "yeni"}});
        w.record("c", {{"id", "c3"},
                       {"menuNodeId", "a"},
                       {"type", "note"},
                       {"title", "C3"},
                       {"noteText", old ? "paket" : "paket 2"}});
        if (old)
            w.record("c", {{"id", "c2"}, {"menuNodeId", "b"}, {"title", "C2"}});
        w.record("x", {{"m", "a"}, {"e", {"e1", "E1", "e2", "E2"}}});
        w.record("v", {{"id", "c3"}, {"list", Record::array({{{"at", version}}})}});
        return w.finish();
    };

    // The same local changes are made in both rounds; only keepLocal differs, so many of the
    // expectations below can simply be compared with `keep`.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping" : "confirmed");
        for (const auto& box : {menus, contents, codes, versions})
            box->clear();
        install(pack("1", true));

        // The pharmacist's records: a menu under the pack's "b", notes in it
        // and under "a", an edited pack note with its versions, an edited
        // code-list entry (a note of its own now, out of its list).
        MenuNode own;
        own.id = qs("own");
        own.title = qs("Benim");
        own.parentId = qs("b");
        // Records made with toMap() carry no pack mark, and that is what tells them apart from
        // those a pack wrote.
        menus->put(own.id, own.toMap());
        const auto note = [](const char* id, const char* menu) {
            ContentItem c;
            c.id = qs(id);
            c.menuNodeId = qs(menu);
            c.title = qs(id);
            c.noteText = qs("kendi notum");
            return c.toMap();
        };
        contents->put(qs("o1"), note("o1", "a"));
        contents->put(qs("o2"), note("o2", "own"));
        // Starts from the pack's own record, so the id stays the same while the rebuilt record no
        // longer has the mark.
        ContentItem edited = ContentItem::fromMap(*contents->get(qs("c3")));
        edited.noteText = qs("düzeltilmiş");
        contents->put(qs("c3"), edited.toMap());
        const Record ownVersions = Record::array({{{"at", "1"}}, {{"at", "düzeltme"}}});
        versions->put(qs("c3"), ownVersions);
        // A note takes over the id of code "e2", and the next line shortens the list of "a" to
        // "e1": together they are the state after a list entry was turned into a note.
        contents->put(qs("e2"), note("e2", "a"));
        codes->put(qs("a"), Record{"e1", "E1"});

        DataPackInstallMode mode;
        mode.keepLocal = keep;
        install(pack("2", false), mode);

        // "c1" and "a" were not changed locally, so both rounds take the new text, and "c2" goes
        // in both because the new pack lacks it.
        EXPECT_EQ(contents->get(qs("c1"))->at("noteText"), "yeni");
        EXPECT_EQ(menus->get(qs("a"))->at("title"), "A yeni");
        EXPECT_FALSE(contents->containsKey(qs("c2")));
        for (const char* id : {"o1", "o2", "e2"})
            EXPECT_EQ(contents->containsKey(qs(id)), keep) << id;
        EXPECT_EQ(menus->containsKey(qs("own")), keep);
        EXPECT_EQ(menus->containsKey(qs("b")), keep); // holds the pharmacist's menu
        EXPECT_EQ(contents->get(qs("c3"))->at("noteText"), keep ? "düzeltilmiş" : "paket 2");
        // The versions follow their item: the edited "c3" keeps its two entries, whereas the
        // confirmed install stores the pack's list with the single entry "2".
        EXPECT_EQ(*versions->get(qs("c3")), keep ? ownVersions : Record::array({{{"at", "2"}}}));
        // The new pack again lists "e2". While the note of that id is kept the entry is not put
        // back, or the same thing would be there twice; without keeping, the note goes and the
        // entry returns.
        EXPECT_EQ(*codes->get(qs("a")), keep ? Record({"e1", "E1"}) : Record({"e1", "E1", "e2", "E2"}));
    }
}

// An extra installed again keeping the pharmacist's records: its branch
// loses only the pack's records the new pack dropped, never a note of the
// pharmacist's or the menu it lies in.
TEST_F(InstallerTest, AnExtraInstallKeepingLocalRecordsDeletesOnlyPackRecordsOfItsBranch)
{
    // The first pack brings menu "ek-a" with item "p1", the second "ek-b" with "p2", so the second
    // drops everything the first one wrote.
    const auto extraPack = [](bool second) {
        PackWriter w;
        w.header({{"format", "rudo-data-pack"},
                  {"version", "1"},
                  {"counts", counts(1, 1, 0, 0)},
                  {"extra", {{"id", "ek"}, {"root", "ek-kok"}}}});
        w.record("m", installerMenuRecord(second ? "ek-b" : "ek-a", "ek-kok"));
        w.record("c", {{"id", second ? "p2" : "p1"}, {"menuNodeId", second ? "ek-b" : "ek-a"}, {"title", "P"}});
        return w.finish();
    };
    // The extra pack refers to its root but does not carry it, so the test has to provide it.
    menus->put(qs("ek-kok"), installerMenuRecord("ek-kok"));
    install(extraPack(false), DataPackInstallMode::extra(qs("ek-kok")));
    ContentItem own;
    own.id = qs("o");
    own.menuNodeId = qs("ek-a");
    own.title = qs("Benim");
    // Written from toMap(), so it has no mark; it lies in "ek-a", a menu that the second pack no
    // longer contains.
    contents->put(own.id, own.toMap());

    DataPackInstallMode mode = DataPackInstallMode::extra(qs("ek-kok"));
    mode.keepLocal = true;
    install(extraPack(true), mode);
    EXPECT_TRUE(contents->containsKey(qs("o")));
    EXPECT_TRUE(menus->containsKey(qs("ek-a"))); // holds the pharmacist's note
    EXPECT_FALSE(contents->containsKey(qs("p1")));
    EXPECT_TRUE(contents->containsKey(qs("p2")));
    EXPECT_TRUE(menus->containsKey(qs("ek-kok")));
}

// An install cut short after any of its writes (as a killed process leaves
// its files) and then run again ends as if it had never been cut: the stale
// code lists and notes of a menu the pack dropped go with that menu also when
// the cut one had deleted the menu already (a full install keeping the
// pharmacist's records, and an extra install with and without).
TEST_F(InstallerTest, AnInstallCutShortAtAnyWriteIsFinishedByTheNextOne)
{
    // The pack before: "a" > "a-alt" and "b", with a note and a code list
    // each; the pack after drops "b". Under "kok": the main pack's root, or
    // the extra's root that the main pack brought.
    const auto pack = [](bool withB, const char* extraRoot) {
        // For a main pack `extraRoot` is null, and the pack carries "kok" itself, which adds 1 to
        // the menu count: 4 menus with "b", 3 without. An extra leaves the root out and has 3 or
        // 2.
        PackWriter w;
        const int root = extraRoot ? 0 : 1;
        Record header = fullHeader(counts(root + (withB ? 3 : 2), withB ? 2 : 1, 0, withB ? 2 : 1));
        if (extraRoot)
            header["extra"] = {{"id", "ek"}, {"root", extraRoot}};
        w.header(header);
        if (!extraRoot)
            w.record("m", installerMenuRecord("kok"));
        w.record("m", installerMenuRecord("a", "kok"));
        w.record("m", installerMenuRecord("a-alt", "a"));
        w.record("c", contentRecord("c-a", "a-alt"));
        w.record("x", {{"m", "a-alt"}, {"e", {"k1", "Kod bir"}}});
        if (withB) {
            w.record("m", installerMenuRecord("b", "kok"));
            w.record("c", contentRecord("c-b", "b"));
            w.record("x", {{"m", "b"}, {"e", {"k2", "Kod iki"}}});
        }
        return w.finish();
    };
    const auto extraKeepingLocal = [] {
        DataPackInstallMode mode = DataPackInstallMode::extra(qs("kok"));
        mode.keepLocal = true;
        return mode;
    };
    const auto fullKeepingLocal = [] {
        DataPackInstallMode mode;
        mode.keepLocal = true;
        return mode;
    };
    const struct {
        const char* name;
        const char* extraRoot;
        DataPackInstallMode mode;
    } cases[] = {
        {"a full install keeping local records", nullptr, fullKeepingLocal()},
        {"an extra install", "kok", DataPackInstallMode::extra(qs("kok"))},
        {"an extra install keeping local records", "kok", extraKeepingLocal()},
    };
    // Puts a CutBox round each of the seven boxes, all sharing one WriteCut, so writes are
    // numbered in a single sequence no matter which box they go to.
    const auto installWithViews = [&](const QByteArray& bytes, const DataPackInstallMode& mode, test::WriteCut* cut) {
        const auto view = [cut](const std::shared_ptr<Box>& box) -> std::shared_ptr<Box> {
            return std::make_shared<test::CutBox>(box, cut);
        };
        test::runTask(installDataPack(std::make_unique<Pieces>(bytes, kDataPackChunkBytes), view(codes), view(contents),
                                      view(drugs), view(drugMeta), DocumentBlobStore(view(documentBox), folder),
                                      view(menus), {}, {}, view(versions), mode));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the boxes back to the state before the second pack. It has to run ahead of each
        // attempt, as both the cut install and the one after it change them.
        const auto before = [&] {
            for (const auto& box : {menus, contents, codes})
                box->clear();
            if (c.extraRoot) {
                Record root = installerMenuRecord("kok");
                // Gives the root a fitting mark, so it looks like a menu that a main pack
                // installed and not like one made by the user.
                setPackMark(root);
                menus->put(qs("kok"), root);
            }
            install(pack(true, c.extraRoot),
                    c.extraRoot ? DataPackInstallMode::extra(qs("kok")) : DataPackInstallMode{});
        };
        before();
        // No failing write is set here, so this run goes through; it yields both the number of
        // writes and the final state that the cut runs are compared with.
        test::WriteCut counted;
        installWithViews(pack(false, c.extraRoot), c.mode, &counted);
        const Keys wholeMenus = keys(*menus);
        EXPECT_EQ(keys(*codes), Keys{qs("a-alt")});
        EXPECT_EQ(keys(*contents), Keys{qs("c-a")});
        EXPECT_FALSE(menus->containsKey(qs("b")));
        // Makes sure that the loop below has several places to cut at; with too few writes the
        // test would pass without showing much.
        ASSERT_GE(counted.written, 4);

        // n runs from 1 to the number of writes in the uncut run, so each of them is once the
        // point where the install breaks off.
        for (int n = 1; n <= counted.written; ++n) {
            SCOPED_TRACE(n);
            before();
            test::WriteCut cut;
            cut.failFrom = n;
            EXPECT_THROW(installWithViews(pack(false, c.extraRoot), c.mode, &cut), StorageError);
            // The second attempt goes through install(), without the cutting views, and starts
            // from whatever the broken one left in the boxes.
            install(pack(false, c.extraRoot), c.mode);
            EXPECT_EQ(keys(*menus), wholeMenus);
            EXPECT_EQ(keys(*contents), Keys{qs("c-a")});
            EXPECT_EQ(keys(*codes), Keys{qs("a-alt")});
        }
    }
}

// The files of a document that an item names stay when the document box has
// no record of it (lost to damage); what nothing names goes as before.
TEST_F(InstallerTest, AnInstallKeepsTheFilesOfDocumentsItemsNameWhoseRecordsWereLost)
{
    // The document box lost the record of "kayip"; an item still names it.
    contents->put(qs("c1"), contentRecord("c1", "m1", "kayip"));
    // Both "kayip" and "kayip~1" stay, since without a record there is no telling which of them
    // holds the content. The dotted temporary file and the unrelated "artik" go.
    EXPECT_EQ(filesAfterAnInstallOver({qs("kayip"), qs("kayip~1"), qs(".kayip~2"), qs("artik")}),
              (QStringList{qs("f1"), qs("kayip"), qs("kayip~1")}));
}

} // namespace
