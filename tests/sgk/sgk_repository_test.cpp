// The SGK records and their repository.
#include "sgk_test_boxes.h"

#include "common/attachment_release.h"
#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "sgk/sgk_repository.h"
#include "storage/safe_decode.h"

using namespace rudo;

namespace {

// Tests the SGK records and the repository that keeps them in boxes. The record tests need no
// storage: they turn records into maps and back, and fix what may be missing and what must throw.
// The repository tests run over the boxes opened by SgkBoxesTest and sometimes write to a box
// directly, to plant a record the repository would not write itself. This one moment is both the
// pinned clock and the date inside the sample records, so records compare equal after a round
// trip.
const QDateTime kRepositoryNow(QDate(2026, 2, 3), QTime(9, 15));

// Fills the dates as well as the values under test. The id is separate from the invoice number,
// since the repository stores under the id but replaces by the number.
SgkInvoice invoice(const QString& id, const QString& no, const QString& period, double total)
{
    SgkInvoice i;
    i.id = id;
    i.invoiceNo = no;
    i.period = period;
    i.totalPayable = total;
    i.invoiceDate = kRepositoryNow;
    i.createdAt = kRepositoryNow;
    return i;
}

// The base SetUp has to run here, since overriding it without the call would leave the boxes
// closed. Closing them is left to the inherited TearDown.
class SgkRepositoryTest : public test::SgkBoxesTest {
protected:
    void SetUp() override
    {
        SgkBoxesTest::SetUp();
        TrClock::setNow(kRepositoryNow);
    }
    // Built together with the fixture, before SetUp opens a box, so the repository has to look its
    // boxes up when a method is called.
    SgkRepository repo;
};

} // namespace

TEST(SgkRecords, RoundTripsKeepEveryKeyInOrderWithNulls)
{
    SgkInvoice i = invoice(QStringLiteral("i1"), QStringLiteral("SGK1"), QStringLiteral("2025-03"), 1234.56);
    i.group = SgkInvoiceGroup::yurtdisi;
    i.fileNo = QStringLiteral("77");
    i.receivedAt = kRepositoryNow.addDays(2);
    i.prescriptionCount = 12;
    const Record m = i.toMap();
    std::vector<std::string> keys;
    // Walks the map in its own order, so the comparison below fails when a key is added, dropped,
    // renamed or merely moved in toMap.
    for (auto it = m.begin(); it != m.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                              "invoiceNo",
                                              "ettn",
                                              "fileNo",
                                              "period",
                                              "group",
                                              "countryLabel",
                                              "invoiceDate",
                                              "receivedAt",
                                              "prescriptionCount",
                                              "prescriptionAmount",
                                              "serviceFee",
                                              "publicPriceTotal",
                                              "discount",
                                              "patientShare",
                                              "prescriptionTotalWithVat",
                                              "totalPayable",
                                              "examinationShareTotal",
                                              "prescriptionShareTotal",
                                              "note",
                                              "attachmentFileId",
                                              "attachmentName",
                                              "createdAt"}));
    // An optional value that is not set is still written, as null. That is why the key counts
    // further down hold for records that are mostly empty.
    EXPECT_TRUE(m["ettn"].is_null());
    EXPECT_EQ(m["group"], "yurtdisi");
    EXPECT_EQ(SgkInvoice::fromMap(m), i);

    SgkPayment p;
    p.id = QStringLiteral("p");
    p.date = kRepositoryNow;
    p.createdAt = kRepositoryNow;
    p.amount = 5;
    p.allocations = {{QStringLiteral("77"), 2.5}};
    EXPECT_EQ(SgkPayment::fromMap(p.toMap()), p);
    EXPECT_EQ(p.toMap().size(), 10u);

    SgkMedulaDetail d;
    d.id = QStringLiteral("d");
    d.createdAt = kRepositoryNow;
    // One deduction has no date and the other has no description, so the round trip covers both
    // gaps inside a nested list.
    d.deductions = {{std::nullopt, QStringLiteral("Vergi"), 250, 3}, {kRepositoryNow, QString(), 10, 0}};
    EXPECT_EQ(SgkMedulaDetail::fromMap(d.toMap()), d);
    EXPECT_EQ(d.toMap().size(), 20u);
    EXPECT_TRUE(d.toMap()["samplingErrorRate"].is_null());
    // 250 + 10 = 260: the last number of a deduction, 3 in the first one, is not part of the sum.
    EXPECT_DOUBLE_EQ(d.deductionTotal(), 260);
}

// A prescription count the record does not give stays unknown through a read
// and a write: written back as null, never as a guessed 0. A stored count,
// 0 included, is kept.
TEST(SgkRecords, AnUnknownPrescriptionCountIsWrittenBackAsNull)
{
    const struct {
        const char* name;
        std::optional<Record> stored; // none: the key is missing
        Record written;
    } cases[] = {
        {"missing", std::nullopt, nullptr}, {"null", Record(nullptr), nullptr}, {"zero", Record(0), 0},
        {"twelve", Record(12), 12},         {"floating", Record(7.9), 7},
    };
    for (const auto& c : cases) {
        // Inside this loop the name hides the helper function invoice(). The id is the one value
        // given up front, because a record without it does not read.
        Record invoice{{"id", "i"}};
        Record detail{{"id", "d"}};
        // Leaves the key out altogether for the "missing" case, which is a different input from a
        // key that holds null. Both have to end as null.
        if (c.stored) {
            invoice["prescriptionCount"] = *c.stored;
            detail["paidPrescriptionCount"] = *c.stored;
        }
        EXPECT_EQ(SgkInvoice::fromMap(invoice).toMap()["prescriptionCount"], c.written) << c.name;
        EXPECT_EQ(SgkMedulaDetail::fromMap(detail).toMap()["paidPrescriptionCount"], c.written) << c.name;
    }
}

TEST(SgkRecords, LenientAboutMissingValuesStrictAboutKinds)
{
    // A payment without a date takes the current time, so the clock must be pinned before the
    // read. This test has no fixture to do it.
    TrClock::setNow(kRepositoryNow);
    const SgkPayment p = SgkPayment::fromMap(Record{{"id", "p"}, {"amount", 3}});
    EXPECT_EQ(p.date, kRepositoryNow);
    EXPECT_TRUE(p.allocations.empty());
    EXPECT_EQ(p.kind, SgkPaymentKind::diger);

    // Values that cannot be understood but are of the right kind are tolerated: an unknown group
    // becomes diger, and a text that is no date leaves the field empty.
    const SgkInvoice i = SgkInvoice::fromMap(
        Record{{"id", "i"}, {"group", "zGrubu"}, {"prescriptionCount", 7.9}, {"receivedAt", "bozuk"}});
    EXPECT_EQ(i.group, SgkInvoiceGroup::diger);
    EXPECT_EQ(i.prescriptionCount, 7);
    EXPECT_FALSE(i.receivedAt.has_value());
    // A stored invoice without its date, or with a null one, has none: never the
    // day it was read.
    EXPECT_FALSE(i.invoiceDate.has_value());
    EXPECT_FALSE(SgkInvoice::fromMap(Record{{"id", "i"}, {"invoiceDate", nullptr}}).invoiceDate.has_value());
    // A stored invoice without a period, or with a null one, reads with the empty key.
    EXPECT_EQ(i.period, QString());
    EXPECT_EQ(SgkInvoice::fromMap(Record{{"id", "i"}, {"period", nullptr}}).period, QString());

    // A missing id or a value of the wrong kind throws instead of being converted: the text "12"
    // is not taken as an amount, nor the number 5 as a file number. The allocation list fails
    // because its element is a number and not a record.
    EXPECT_THROW(SgkInvoice::fromMap(Record{{"invoiceNo", "x"}}), RecordTypeError);
    EXPECT_THROW(SgkInvoice::fromMap(Record{{"id", "i"}, {"totalPayable", "12"}}), RecordTypeError);
    EXPECT_THROW(SgkPayment::fromMap(Record{{"id", "p"}, {"allocations", Record::array({1})}}), RecordTypeError);
    EXPECT_THROW(SgkMedulaDetail::fromMap(Record{{"id", "d"}, {"fileNo", 5}}), RecordTypeError);
}

TEST(SgkRecords, PeriodLabelsGroupsAndDescriptions)
{
    EXPECT_EQ(sgkPeriodLabel(QStringLiteral("2025-03")), QStringLiteral("Mart 2025"));
    EXPECT_EQ(sgkPeriodLabel(QStringLiteral("2025-3")), QStringLiteral("Mart 2025"));
    // A key that names no month comes back as it was, so the user sees the stored text and not an
    // invented month.
    for (const char* unchanged : {"2025-00", "2025-13", "2025", "2025-03-01", "abcd-03"})
        EXPECT_EQ(sgkPeriodLabel(QString::fromUtf8(unchanged)), QString::fromUtf8(unchanged));
    // An invoice read without its period (a PDF page with no "Dönem Başlangıcı")
    // says so wherever its period stands.
    EXPECT_EQ(sgkPeriodLabel(QString()), QStringLiteral("Dönem bilinmiyor"));
    EXPECT_EQ(sgkPeriodLabel(QStringLiteral("  ")), QStringLiteral("Dönem bilinmiyor"));

    // Only a key naming a month has one; the others have no dates at all.
    EXPECT_EQ(sgkPeriodMonth(QStringLiteral("2025-03")), QDate(2025, 3, 1));
    EXPECT_EQ(sgkPeriodMonth(QStringLiteral("2024-12")), QDate(2024, 12, 1));
    for (const char* none : {"", "  ", "2025", "2025-00", "2025-13", "2025-03-01", "abcd-03", "2025-ab", "-03"})
        EXPECT_FALSE(sgkPeriodMonth(QString::fromUtf8(none)).has_value()) << none;

    SgkInvoice i;
    i.group = SgkInvoiceGroup::yurtdisi;
    // A country that is set but empty counts as none; otherwise the label would end in a bare
    // separator.
    i.countryLabel = QString();
    EXPECT_EQ(i.groupLabel(), QStringLiteral("Yurt Dışı Sigortalı"));
    i.countryLabel = QStringLiteral("Almanya");
    EXPECT_EQ(i.groupLabel(), QStringLiteral("Yurt Dışı Sigortalı · Almanya"));

    // The blood product case shows that the more specific text has to win over the plain C group,
    // which maps to cSiraliDagitim. The capitals need Turkish case rules for İ and I. "Bagrubu"
    // must not match, since its letter does not stand apart as a word.
    const std::pair<const char*, SgkInvoiceGroup> cases[] = {
        {"C Grubu Kan Ürünü Faturası", SgkInvoiceGroup::cKanUrunu},
        {"Eczane Reçete Bedeli B Grubu", SgkInvoiceGroup::bGrubu},
        {"A GRUBU", SgkInvoiceGroup::aGrubu},
        {"YURTDIŞI SİGORTALI", SgkInvoiceGroup::yurtdisi},
        {"GEÇİCİ KORUMA", SgkInvoiceGroup::geciciKoruma},
        {"C Grubu Sıralı Dağıtım", SgkInvoiceGroup::cSiraliDagitim},
        {"C grubu", SgkInvoiceGroup::cSiraliDagitim},
        {"Bagrubu", SgkInvoiceGroup::diger},
        {"", SgkInvoiceGroup::diger},
    };
    for (const auto& [text, group] : cases)
        EXPECT_EQ(sgkGroupFromDescription(QString::fromUtf8(text)), group) << text;
}

TEST_F(SgkRepositoryTest, ListsAreSortedAndBadRecordsSkippedAndCounted)
{
    repo.saveInvoice(invoice(QStringLiteral("a"), QStringLiteral("SGK1"), QStringLiteral("2025-02"), 10));
    repo.saveInvoice(invoice(QStringLiteral("b"), QStringLiteral("SGK2"), QStringLiteral("2025-03"), 5));
    repo.saveInvoice(invoice(QStringLiteral("c"), QStringLiteral("SGK3"), QStringLiteral("2025-03"), 50));
    // Planted directly in the box, one record without an id and one with a text as amount. They go
    // in after the saves, because a save that meets an unreadable record throws.
    box(kSgkInvoicesBox)->put(QStringLiteral("x"), Record{{"invoiceNo", "SGK9"}});
    box(kSgkInvoicesBox)->put(QStringLiteral("y"), Record{{"id", "y"}, {"totalPayable", "12"}});
    std::vector<QString> ids;
    for (const SgkInvoice& i : repo.invoices())
        ids.push_back(i.id);
    // Newest period first, then the larger total: c (50) before b (5) in 2025-03, then a. They
    // were saved in the opposite order, so box order cannot pass for sorting.
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(CorruptRecords::counts().value(kSgkInvoicesBox), 2);

    // Filled by position, so a change in the order of the SgkPayment fields shifts these values.
    SgkPayment older{QStringLiteral("p1"), kRepositoryNow.addDays(-3), 1, {}, SgkPaymentKind::diger, {}, {}, {}, {},
                     kRepositoryNow};
    SgkPayment newer = older;
    newer.id = QStringLiteral("p2");
    newer.date = kRepositoryNow;
    repo.savePayment(older);
    repo.savePayment(newer);
    ASSERT_EQ(repo.payments().size(), 2u);
    EXPECT_EQ(repo.payments().front().id, QStringLiteral("p2"));
}

TEST_F(SgkRepositoryTest, SavingReplacesByNumberAndKeepsTheReplacedNoteAndCountry)
{
    SgkInvoice y = invoice(QStringLiteral("y"), QStringLiteral("SGK1"), QStringLiteral("2025-02"), 10);
    y.note = QStringLiteral("Eski not");
    y.countryLabel = QStringLiteral("Almanya");
    repo.saveInvoice(y);
    // The new invoice has another id but the same number, and brings neither note nor country.
    // Both are taken from the replaced one, and the returned record is what was stored, so callers
    // should go on with it and not with what they passed in.
    const SgkInvoice saved = repo.saveInvoice(
        invoice(QStringLiteral("x"), QStringLiteral("SGK1"), QStringLiteral("2025-02"), 20));
    EXPECT_EQ(saved.note, QStringLiteral("Eski not"));
    EXPECT_EQ(saved.countryLabel, QStringLiteral("Almanya"));
    const auto all = repo.invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], saved);

    // Blank numbers never replace one another.
    repo.saveInvoice(invoice(QStringLiteral("e1"), QString(), QStringLiteral("2025-02"), 1));
    repo.saveInvoice(invoice(QStringLiteral("e2"), QString(), QStringLiteral("2025-02"), 1));
    // The one SGK1 invoice plus two with blank numbers. If blank counted as equal, e2 would have
    // wiped out e1.
    EXPECT_EQ(repo.invoices().size(), 3u);

    // A country remembered under the file number fills a missing label.
    box(kSgkCountriesBox)->put(QStringLiteral("77"), Record("Hollanda"));
    SgkInvoice z = invoice(QStringLiteral("z"), QStringLiteral("SGK7"), QStringLiteral("2025-02"), 1);
    z.fileNo = QStringLiteral("77");
    EXPECT_EQ(repo.saveInvoice(z).countryLabel, QStringLiteral("Hollanda"));
    EXPECT_EQ(repo.countryFor(QString()), std::nullopt);
    EXPECT_EQ(repo.countryFor(QStringLiteral("78")), std::nullopt);

    // An unknown id is ignored without an error: the four invoices SGK1, e1, e2 and z remain.
    repo.deleteInvoice(QStringLiteral("yok"));
    EXPECT_EQ(repo.invoices().size(), 4u);
    repo.deleteInvoice(QStringLiteral("z"));
    EXPECT_EQ(repo.invoices().size(), 3u);
}

TEST_F(SgkRepositoryTest, MedulaDetailsAreOnePerFileNumber)
{
    SgkMedulaDetail a;
    a.id = QStringLiteral("a");
    a.fileNo = QStringLiteral("77");
    a.createdAt = kRepositoryNow;
    repo.saveMedula(a);
    SgkMedulaDetail b = a;
    b.id = QStringLiteral("b");
    b.finalPayable = 5;
    repo.saveMedula(b);
    ASSERT_EQ(repo.medulaDetails().size(), 1u);
    // The later detail takes the place of the earlier one although its id differs, so a lookup by
    // file number has one answer.
    EXPECT_EQ(repo.medulaByFileNo(QStringLiteral("77")), b);

    SgkMedulaDetail e1 = a;
    e1.id = QStringLiteral("e1");
    e1.fileNo.clear();
    SgkMedulaDetail e2 = e1;
    e2.id = QStringLiteral("e2");
    repo.saveMedula(e1);
    repo.saveMedula(e2);
    EXPECT_EQ(repo.medulaDetails().size(), 3u);
    // Two details without a file number are stored at this point, yet a blank number finds
    // neither. It is no key, just as a blank invoice number is none.
    EXPECT_EQ(repo.medulaByFileNo(QString()), std::nullopt);
}

// Lists skip a bad record, but a save must not: it searches the box for an invoice to replace, and
// a record it cannot read might be that one. Both checks of the box show that the error comes
// before anything is written.
TEST_F(SgkRepositoryTest, ABadRecordBeforeTheMatchOrABadCountryStopsTheSave)
{
    box(kSgkInvoicesBox)->put(QStringLiteral("bad"), Record{{"id", 5}});
    EXPECT_THROW(repo.saveInvoice(invoice(QStringLiteral("n"), QStringLiteral("SGK1"), QStringLiteral("2025-01"), 1)),
                 RecordTypeError);
    EXPECT_FALSE(box(kSgkInvoicesBox)->containsKey(QStringLiteral("n")));

    // Takes the first cause away, so the second throw can come from nothing but the country,
    // stored as a number where a text is expected.
    box(kSgkInvoicesBox)->remove(QStringLiteral("bad"));
    box(kSgkCountriesBox)->put(QStringLiteral("9"), Record(12));
    SgkInvoice i = invoice(QStringLiteral("n"), QStringLiteral("SGK1"), QStringLiteral("2025-01"), 1);
    i.fileNo = QStringLiteral("9");
    EXPECT_THROW(repo.saveInvoice(i), RecordTypeError);
    EXPECT_FALSE(box(kSgkInvoicesBox)->containsKey(QStringLiteral("n")));
}

TEST_F(SgkRepositoryTest, AClosedBoxMakesEveryOperationThrow)
{
    // A closed box raises an error instead of giving an empty list, so closed storage cannot be
    // mistaken for having no records. TearDown calls closeAll once more, which has to work with
    // the boxes already closed.
    BoxStore::closeAll();
    EXPECT_THROW(repo.invoices(), StorageError);
    EXPECT_THROW(repo.payments(), StorageError);
    EXPECT_THROW(repo.medulaDetails(), StorageError);
    EXPECT_THROW(repo.saveInvoice(invoice(QStringLiteral("n"), QStringLiteral("SGK1"), QString(), 1)), StorageError);
    EXPECT_THROW(repo.deleteInvoice(QStringLiteral("n")), StorageError);
}

TEST_F(SgkRepositoryTest, SavesAndDeletesReleaseTheDocumentNoInvoiceNamesAnyMore)
{
    // The fixture opens just the four SGK boxes, so the attachments need theirs opened here. The
    // closeAll in TearDown closes it along with the others.
    BoxStore::openBox(kAttachmentsBox);
    const auto name = [](SgkInvoice& i, const QString& id) {
        i.attachmentFileId = id;
        i.attachmentName = QStringLiteral("fatura.pdf");
    };
    // Hands the shared check an invoice that is already stored, together with the ways to name a
    // document, to save and to delete.
    test::expectAttachmentsReleased<SgkInvoice>(
        repo.saveInvoice(invoice(QStringLiteral("i1"), QStringLiteral("SGK1"), QStringLiteral("2025-03"), 10)), name,
        [&](const SgkInvoice& i) { repo.saveInvoice(i); }, [&](const QString& id) { repo.deleteInvoice(id); });

    // An invoice replaced by one of the same number: its document goes unless the new one names it.
    const QString kept = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 a"), QStringLiteral("a.pdf"));
    // Goes by an odd name: this is the document still held at the end, while the one called kept
    // is released.
    const QString dropped = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 b"), QStringLiteral("b.pdf"));
    SgkInvoice first = invoice(QStringLiteral("i2"), QStringLiteral("SGK2"), QStringLiteral("2025-04"), 20);
    name(first, kept);
    repo.saveInvoice(first);
    SgkInvoice second = invoice(QStringLiteral("i3"), QStringLiteral("SGK2"), QStringLiteral("2025-04"), 30);
    name(second, kept);
    repo.saveInvoice(second);
    // Invoice i2 is gone, but i3 names the same document. The release has to look at what the new
    // invoice names, or replacing would destroy a document still in use.
    EXPECT_TRUE(AttachmentStore::bytes(kept));
    SgkInvoice third = invoice(QStringLiteral("i4"), QStringLiteral("SGK2"), QStringLiteral("2025-04"), 40);
    name(third, dropped);
    repo.saveInvoice(third);
    // Invoice i4 names the other document, so nothing refers to the first one any more and its
    // bytes are gone.
    EXPECT_FALSE(AttachmentStore::bytes(kept));
    EXPECT_TRUE(AttachmentStore::bytes(dropped));
    // Three saves under number SGK2 leave one invoice, and i1 was already deleted by the shared
    // check.
    EXPECT_EQ(repo.invoices().size(), 1u);
}
