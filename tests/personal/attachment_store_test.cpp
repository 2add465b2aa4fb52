// The attachment store over be_attachments: sizes, copies to open, ids and
// names from outside, statistics, quiet deletes and the ids a save drops.
#include "locked_box.h"

#include "common/failing_box.h"

#include "core/app_errors.h"
#include "core/app_paths.h"
#include "personal/attachment_store.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/document_blob_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace rudo;

namespace {

// Puts documents into the attachment box and follows them: size checks on the way in, a private
// temporary copy for opening, statistics, and deletion once no record names them. Records in
// be_expenses refer to a document by its id through RecordAttachment. The releasing helpers write
// or remove the record first and only then drop documents that nobody names any more, so a failed
// write loses nothing. This helper reads a path's permission bits and gives -1 when stat fails,
// which matches no expected mode.
int mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class AttachmentStoreTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    // Not part of SetUp, because the statistics test first needs the box closed.
    static std::shared_ptr<Box> openBox()
    {
        BoxOptions lazy;
        lazy.lazy = true;
        return BoxStore::openBox(kAttachmentsBox, lazy);
    }
    // Returns the message of an ArgumentError, or an empty string if nothing was thrown, which
    // then fails the comparison with the expected text. Other exception types pass through and
    // fail the test.
    static QString argumentError(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const ArgumentError& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(AttachmentStoreTest, SizesAreCheckedAtTheLimitAndRefusedFilesLeaveNothing)
{
    auto box = openBox();
    // Exactly kMaxBytes is still accepted; the limit is inclusive.
    const QString id = AttachmentStore::put(QByteArray(AttachmentStore::kMaxBytes, 'a'), QStringLiteral("poliçe.pdf"));
    EXPECT_EQ(AttachmentStore::bytes(id)->size(), AttachmentStore::kMaxBytes);
    EXPECT_EQ(AttachmentStore::name(id), QStringLiteral("poliçe.pdf"));
    // One byte over is refused. The message counts in whole megabytes, so it shows 25 MB both as
    // the size and as the limit.
    EXPECT_EQ(argumentError([] { AttachmentStore::put(QByteArray(AttachmentStore::kMaxBytes + 1, 'a'), "x.pdf"); }),
              QStringLiteral("Dosya çok büyük (25 MB); en fazla 25 MB eklenebilir."));
    EXPECT_EQ(argumentError([] { AttachmentStore::put({}, "x.pdf"); }), QStringLiteral("Dosya boş."));

    // A file: refused by its size (a sparse file: nothing is read), or missing.
    const QString big = AppPaths::tempDir() + QStringLiteral("/buyuk.pdf");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(30 * 1024 * 1024));
    file.close();
    EXPECT_EQ(argumentError([&] { AttachmentStore::putFile(big, "buyuk.pdf"); }),
              QStringLiteral("Dosya çok büyük (30 MB); en fazla 25 MB eklenebilir."));
    // A missing file gives no id instead of an error, unlike one that is too large.
    EXPECT_EQ(AttachmentStore::putFile(AppPaths::tempDir() + QStringLiteral("/yok.pdf"), "yok.pdf"), std::nullopt);
    // Only the first put left a record; none of the refused ones did.
    EXPECT_EQ(box->length(), 1);
    // An empty or unknown id simply has no content. A malformed one such as "../x" throws instead,
    // as the next test shows.
    EXPECT_EQ(AttachmentStore::bytes(QString()), std::nullopt);
    EXPECT_EQ(AttachmentStore::name(QStringLiteral("bilinmeyen")), std::nullopt);
}

TEST_F(AttachmentStoreTest, MaterializeWritesAPrivateCopyUnderASafeNameAndRefusesUnsafeIds)
{
    openBox();
    // The slash and the colon each become an underscore; a slash left in place would point into a
    // subfolder that does not exist.
    const QString id = AttachmentStore::put("ilk", QStringLiteral("rapor/2025:ocak.pdf"));
    const QString path = AttachmentStore::materialize(id);
    const QString folder = AppPaths::tempDir() + QStringLiteral("/rudo_ek/") + id;
    EXPECT_EQ(path, folder + QStringLiteral("/rapor_2025_ocak.pdf"));
    // Parent folder, id folder and file are all limited to the owner, so other users of the
    // machine cannot read the copy or list the ids.
    EXPECT_EQ(mode(AppPaths::tempDir() + QStringLiteral("/rudo_ek")), 0700);
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(path), 0600);

    // Opened again: the copy is overwritten.
    QFile changed(path);
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    // 21 bytes over a 3-byte document: if the file were rewritten without being cut to length, the
    // old tail would show up in the comparison.
    changed.write("eski kopya, daha uzun");
    changed.close();
    EXPECT_EQ(AttachmentStore::materialize(id), path);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("ilk"));

    // Nothing is left of this name once separators and blanks are gone, so the file is called
    // "belge".
    const QString odd = AttachmentStore::put("x", QStringLiteral(" /:: \\ "));
    EXPECT_TRUE(AttachmentStore::materialize(odd).endsWith(QStringLiteral("/belge")));
    // A name passed in takes the place of the stored one and goes through the same rules. ".."
    // would mean the parent folder, so it falls back to "belge" as well.
    EXPECT_TRUE(AttachmentStore::materialize(odd, QStringLiteral("..")).endsWith(QStringLiteral("/belge")));
    // Only the slashes are replaced. Without them the dots are ordinary characters of a single
    // file name, and the file stays in the folder of its id.
    EXPECT_TRUE(AttachmentStore::materialize(odd, QStringLiteral("../../x.pdf"))
                    .endsWith(odd + QStringLiteral("/.._.._x.pdf")));

    // Listed before and after, to show that a malformed id is refused before any folder is created
    // for it.
    const QStringList before = QDir(AppPaths::tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(argumentError([] { AttachmentStore::materialize(QStringLiteral("../x")); }),
              QStringLiteral("Geçersiz belge kimliği."));
    EXPECT_THROW(AttachmentStore::bytes(QStringLiteral("../x")), ArgumentError);
    EXPECT_EQ(QDir(AppPaths::tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // A well-formed id that is not in the box is a different error from a malformed one:
    // StateError, not ArgumentError.
    try {
        AttachmentStore::materialize(QStringLiteral("bilinmeyen"));
        ADD_FAILURE() << "no error";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ek veritabanında bulunamadı."));
    }
}

TEST_F(AttachmentStoreTest, StatsCountTheReadableRecordsAndClosedOrLockedBoxesGiveZero)
{
    // The box has not been opened yet, and the statistics still answer with zeros instead of
    // throwing.
    EXPECT_EQ(AttachmentStore::stats(), (AttachmentStore::Stats{0, 0}));
    auto box = openBox();
    AttachmentStore::put("12345", QStringLiteral("a.pdf"));
    AttachmentStore::put("123", QStringLiteral("b.jpg"));
    box->put(QStringLiteral("boyutsuz"), Record{{"name", "c.pdf"}});
    box->put(QStringLiteral("bozuk"), Record("metin"));
    // 5 + 3 bytes, and the record without a size adds 0 but still counts as a file, giving 8 bytes
    // in 3 files. "bozuk" is a text, not a map, and is left out.
    EXPECT_EQ(AttachmentStore::stats(), (AttachmentStore::Stats{8, 3}));

    BoxStore::closeAll();
    test::openWithLockedBox(kAttachmentsBox);
    // A placeholder is open for BoxStore, but the store must report it as closed, since nothing
    // written to it would last.
    EXPECT_FALSE(AttachmentStore::isOpen());
    EXPECT_EQ(AttachmentStore::stats(), (AttachmentStore::Stats{0, 0}));
    EXPECT_THROW(AttachmentStore::put("x", QStringLiteral("x.pdf")), StorageError);
}

TEST_F(AttachmentStoreTest, DeleteQuietlyNeverFailsAndDropsOnlyWhatNoRecordNames)
{
    auto box = openBox();
    const QString kept = AttachmentStore::put("a", QStringLiteral("a.pdf"));
    const QString replaced = AttachmentStore::put("b", QStringLiteral("b.pdf"));
    const QString shared = AttachmentStore::put("c", QStringLiteral("c.pdf"));
    // No id, an empty one, an unknown one, and a malformed one for which bytes() throws: cleanup
    // swallows them all and deletes nothing.
    for (const std::optional<QString>& id :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("yok")),
          std::optional<QString>(QStringLiteral("../x"))})
        EXPECT_NO_THROW(AttachmentStore::deleteQuietly(id));
    EXPECT_EQ(box->length(), 3);

    // The first list holds the ids from before, the second those still in the record and the third
    // those in use elsewhere. What is dropped is the first without the other two.
    EXPECT_EQ(attachmentsToDrop({replaced, kept}, {kept}), QStringList{replaced});
    EXPECT_EQ(attachmentsToDrop({shared}, {}, {shared}), QStringList());

    // A record box where another record still names the shared attachment.
    auto records = BoxStore::openBox(QStringLiteral("be_expenses"));
    Record one{{"id", "r1"}};
    RecordAttachment a;
    a.pick(kept, QStringLiteral("a.pdf"));
    a.writeTo(one);
    records->put(QStringLiteral("r1"), one);
    Record two{{"id", "r2"}};
    RecordAttachment b;
    b.pick(shared, QStringLiteral("c.pdf"));
    b.writeTo(two);
    records->put(QStringLiteral("r2"), two);
    EXPECT_EQ(RecordAttachment::readFrom(two), b);

    // r1 saved with "shared" instead of "kept" and "replaced": only the ones nobody names go.
    dropUnusedAttachments(QStringLiteral("be_expenses"), QStringLiteral("r1"), {kept, replaced, shared}, {});
    EXPECT_FALSE(box->containsKey(replaced));
    // r1 still names this attachment in the box, yet it goes: the record whose id is passed does
    // not count as a holder.
    EXPECT_FALSE(box->containsKey(kept));
    EXPECT_TRUE(box->containsKey(shared));
}

TEST_F(AttachmentStoreTest, RecordWritesReleaseAfterTheWriteOnlyWhatNoRecordNamesAnyMore)
{
    auto store = openBox();
    const QString name = QStringLiteral("be_expenses");
    const auto expenses = BoxStore::openBox(name);
    const RecordBox records(name);
    // Builds a record that names the given file, or none. writeTo runs in both cases, so the
    // attachment keys are present either way.
    const auto naming = [](const char* id, const std::optional<QString>& fileId) {
        Record map{{"id", id}};
        RecordAttachment a;
        if (fileId)
            a.pick(*fileId, QStringLiteral("x.pdf"));
        a.writeTo(map);
        return map;
    };
    const QString first = AttachmentStore::put("a", QStringLiteral("a.pdf"));
    const QString shared = AttachmentStore::put("b", QStringLiteral("b.pdf"));
    putReleasingAttachment(records, QStringLiteral("r1"), naming("r1", first));
    putReleasingAttachment(records, QStringLiteral("r2"), naming("r2", shared));

    // A write that fails releases nothing.
    test::FailingBox::install(name);
    // Taking the attachment out of r1 would release "first". The write throws before that, the
    // stored r1 still names the file, and so the file has to stay.
    EXPECT_THROW(putReleasingAttachment(records, QStringLiteral("r1"), naming("r1", std::nullopt)), StorageError);
    EXPECT_THROW(removeReleasingAttachment(records, QStringLiteral("r1")), StorageError);
    EXPECT_TRUE(store->containsKey(first));
    BoxStore::registerBox(name, expenses);

    // r1 takes the attachment r2 names: its own goes, the shared one stays while r2 names it.
    putReleasingAttachment(records, QStringLiteral("r1"), naming("r1", shared));
    EXPECT_FALSE(store->containsKey(first));
    removeReleasingAttachment(records, QStringLiteral("r1"));
    EXPECT_TRUE(store->containsKey(shared));
    // r2 was the last record naming the shared attachment, so this time the file goes too.
    removeReleasingAttachment(records, QStringLiteral("r2"));
    EXPECT_FALSE(store->containsKey(shared));
    EXPECT_EQ(records.length(), 0);
}

TEST(RecordAttachmentTest, PickingClearsThePathAndClearingEmptiesAllThree)
{
    // A record with only a path and no file id still counts as having an attachment.
    RecordAttachment a{std::nullopt, QStringLiteral("/eski/yol.jpg"), QStringLiteral("yol.jpg")};
    EXPECT_TRUE(a.isSet());
    // The new id replaces the old path, so the record does not point at two documents at once.
    a.pick(QStringLiteral("id-1"), QStringLiteral("poliçe.pdf"));
    EXPECT_EQ(a, (RecordAttachment{QStringLiteral("id-1"), std::nullopt, QStringLiteral("poliçe.pdf")}));
    Record map = Record::object();
    a.writeTo(map);
    // The dump fixes the stored form: these three keys in this order, with an unset one written as
    // null.
    EXPECT_EQ(map.dump(), R"({"attachmentFileId":"id-1","attachmentPath":null,"attachmentName":"poliçe.pdf"})");
    a.clear();
    EXPECT_FALSE(a.isSet());
    // An empty id counts as no id.
    EXPECT_FALSE((RecordAttachment{QString(), std::nullopt, std::nullopt}).isSet());
}
