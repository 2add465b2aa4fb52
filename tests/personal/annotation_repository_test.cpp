// The annotations of content items in be_annotations.
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/tr_date.h"
#include "personal/annotation_repository.h"
#include "personal/personal_record_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Drives the annotation repository over a real box, with the clock set to fixed moments so that
// creation and update times compare exactly. Records go in through save, or as raw maps put
// straight into the box when the reading rules are at stake, and come back through all and
// forContent. The last test leaves the box closed or locked: reads then come back empty, while a
// write with text has to throw.
const QDateTime kT1(QDate(2026, 2, 3), QTime(9, 15));
const QDateTime kT2(QDate(2026, 2, 10), QTime(14, 0));
const QDateTime kT3(QDate(2026, 3, 5), QTime(8, 30));

class AnnotationRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override
    {
        // Placeholders are discarded before the boxes close; the last test leaves one behind.
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    // SetUp does not open the box, so that the last test can begin without it; the other tests
    // call this first.
    static std::shared_ptr<Box> openBox() { return BoxStore::openBox(kAnnotationsBox); }

    AnnotationRepository repository;
};

} // namespace

TEST_F(AnnotationRepositoryTest, SavingTrimsKeepsTheFirstCreationAndListsTheNewestFirst)
{
    auto box = openBox();
    TrClock::setNow(kT1);
    const auto first = repository.save(QStringLiteral("a"), QStringLiteral("SUT 4.2"), QStringLiteral("  Not  \n"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text, QStringLiteral("Not"));
    EXPECT_EQ(first->createdAt, kT1);
    EXPECT_EQ(first->updatedAt, kT1);
    // The box key is the content id and the value is exactly toMap, so a content item has at most
    // one annotation.
    EXPECT_EQ(box->get(QStringLiteral("a")), first->toMap());
    EXPECT_EQ(repository.forContent(QStringLiteral("a")), first);

    TrClock::setNow(kT2);
    // Saved a week after "a", so "b" comes to the front.
    repository.save(QStringLiteral("b"), QStringLiteral("Diğer"), QStringLiteral("İkinci"));
    ASSERT_EQ(repository.all().front().contentId, QStringLiteral("b"));

    TrClock::setNow(kT3);
    // Saving an id that exists takes createdAt from the stored record and everything else from the
    // call. "a" is now updated on 5 March, after "b" on 10 February, so it moves back to the
    // front: the order follows updatedAt.
    const auto again = repository.save(QStringLiteral("a"), QStringLiteral("SUT 4.2.1"), QStringLiteral("Yeni"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->createdAt, kT1);
    EXPECT_EQ(again->updatedAt, kT3);
    EXPECT_EQ(again->contentTitle, QStringLiteral("SUT 4.2.1"));
    const auto all = repository.all();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], *again);
    EXPECT_EQ(all[1].contentId, QStringLiteral("b"));
    // The stored form reads back as it was written.
    EXPECT_EQ(Annotation::fromMap(again->toMap()), *again);
}

TEST_F(AnnotationRepositoryTest, RecordsReadByTheirRulesAndBadOnesAreSkippedAndCounted)
{
    auto box = openBox();
    TrClock::setNow(kT3);
    box->put(QStringLiteral("x"), Record{{"contentId", "x"},
                                         {"text", "Eski"},
                                         {"contentTitle", "Başlık"},
                                         {"createdAt", "2026-02-03T09:15:00.000"}});
    // A creation date that does not parse and a number as update date do not reject the record:
    // both read as the clock's kT3. Missing text and title read as empty.
    box->put(QStringLiteral("y"), Record{{"contentId", "y"}, {"createdAt", "bozuk"}, {"updatedAt", 5}});
    // The content id is stricter than the dates: a number here, or no id at all as in "w", makes
    // the record unreadable.
    box->put(QStringLiteral("z"), Record{{"contentId", 7}, {"text", "Sayı kimlik"}});
    box->put(QStringLiteral("w"), Record{{"text", "Kimliksiz"}});

    const auto all = repository.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].contentId, QStringLiteral("y")); // read as now, so newest
    EXPECT_EQ(all[0].text, QString());
    EXPECT_EQ(all[0].contentTitle, QString());
    EXPECT_EQ(all[0].createdAt, kT3);
    EXPECT_EQ(all[0].updatedAt, kT3);
    EXPECT_EQ(all[1].contentId, QStringLiteral("x"));
    EXPECT_EQ(all[1].createdAt, kT1);
    EXPECT_EQ(all[1].updatedAt, kT1); // no "updatedAt": its createdAt
    // Checked after a single all() and before forContent turns to "z", so the 2 is one count each
    // for "z" and "w".
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("be_annotations")), 2);
    // The key "z" is in the box, but its record cannot be read, so the lookup gives no value
    // instead of throwing.
    EXPECT_FALSE(repository.forContent(QStringLiteral("z")).has_value());
}

TEST_F(AnnotationRepositoryTest, SavingBlanksRemovesTheAnnotationOrDoesNothing)
{
    auto box = openBox();
    repository.save(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Not"));
    repository.save(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("Kalır"));

    // Text that trims to nothing means removal: the stored "a" goes and no annotation is returned.
    EXPECT_FALSE(repository.save(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral(" \n\t ")).has_value());
    EXPECT_FALSE(box->containsKey(QStringLiteral("a")));
    // With no earlier record, a blank save must not create an empty one; only "b" is left.
    EXPECT_FALSE(repository.save(QStringLiteral("c"), QStringLiteral("C"), QString()).has_value());
    EXPECT_EQ(box->keys().size(), 1u);
    // Removing an unknown id does nothing, so callers need not check first.
    repository.remove(QStringLiteral("nope"));
    repository.remove(QStringLiteral("b"));
    EXPECT_TRUE(box->isEmpty());
}

TEST_F(AnnotationRepositoryTest, WithoutTheBoxNothingIsFoundAndWritesFail)
{
    // The box not open at all, and the box as a placeholder of a locked personal
    // store (open and empty, but its writes would be lost at exit).
    for (const bool placeholder : {false, true}) {
        // The absent pass has to come first: SetUp leaves the box closed, while the placeholder
        // pass leaves it open until TearDown.
        SCOPED_TRACE(placeholder ? "placeholder" : "absent");
        if (placeholder) {
            // The meta box records the annotations as encrypted. All boxes are then closed, so
            // that PersonalBoxes::open meets that entry afresh and, with the keychain failing, can
            // only lock the box.
            auto meta = BoxStore::openBox(kSecureMetaBox);
            meta->put(kAnnotationsBox, Record("enc"));
            BoxStore::closeAll();
            test::keychain().failing = true;
            const auto report = test::runTask(PersonalBoxes::open(AppPaths::documentsDir()));
            ASSERT_TRUE(report.locked.contains(kAnnotationsBox));
            // The placeholder counts as open here although available() is false below, so
            // isBoxOpen alone does not tell whether a write will last.
            ASSERT_TRUE(BoxStore::isBoxOpen(kAnnotationsBox));
        }
        EXPECT_FALSE(repository.available());
        EXPECT_FALSE(repository.forContent(QStringLiteral("a")).has_value());
        EXPECT_TRUE(repository.all().empty());
        EXPECT_NO_THROW(repository.remove(QStringLiteral("a")));
        // A blank save is a removal, so even without a box it returns nothing instead of throwing.
        EXPECT_FALSE(repository.save(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("  ")).has_value());
        // Caught by hand because the message is compared too; ADD_FAILURE covers the case where
        // nothing is thrown.
        try {
            repository.save(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Not"));
            ADD_FAILURE() << "no error";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Şerh kutusu açık değil; kişisel veriler bu oturumda kilitli."));
        }
    }
}
