/*
 * Builds prescription checklists for a sample drug and checks the rows that come back: their ids,
 * order, states and Turkish detail texts. The tests change the drug fields or the context that one
 * rule depends on, call buildPrescriptionChecklist and look a row up by its id. Drug context,
 * prescription colour and the optional flags for available data are separate inputs, so one can
 * vary while the others keep their defaults. Many texts are compared in full, so a change of
 * wording in the checklist has to be made here too.
 */
#include "drugs/prescription_check.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Fields not set here keep their defaults, and the tests rely on them: such a drug counts as
// listed and paid and has no SGK codes. The category matters because the payment row quotes it, as
// in "Listede ve ödeniyor (Reçeteli)."
PaidDrug drug()
{
    PaidDrug d;
    d.barcode = QStringLiteral("8690000000001");
    d.name = QStringLiteral("ÖRNEK");
    d.category = QStringLiteral("Reçeteli");
    return d;
}

// Returns a reference into the given vector. When that vector is a temporary, the reference dies
// with the full expression, so callers read a member in the same statement or copy the row into a
// CheckItem. A missing id is a non-fatal failure, and the test goes on with an empty row.
const CheckItem& item(const std::vector<CheckItem>& items, const QString& id)
{
    for (const CheckItem& i : items)
        if (i.id == id)
            return i;
    // Static, so that the returned reference stays valid after the function ends.
    static const CheckItem none;
    ADD_FAILURE() << "no item " << id.toStdString();
    return none;
}

QStringList ids(const std::vector<CheckItem>& items)
{
    QStringList out;
    for (const CheckItem& i : items)
        out.append(i.id);
    return out;
}

// The count and the hits are independent: section("rx", 7) reports 7 records but carries one hit.
// A key absent from drugSectionDefs() leaves def at its default.
DrugSection section(const QString& key, int count)
{
    DrugSection s;
    for (const DrugSectionDef& def : drugSectionDefs())
        if (def.key == key)
            s.def = def;
    s.count = count;
    ContentItem c;
    c.id = key;
    c.title = key;
    s.hits.push_back({c, QStringLiteral("Yol")});
    return s;
}

} // namespace

TEST(PrescriptionChecklist, SectionsAddTheirItemsInFixedOrder)
{
    EXPECT_EQ(ids(buildPrescriptionChecklist(drug(), {}, "Normal")),
              QStringList({"ek4a", "erx", "color", "sgk", "interaction"}));
    DrugContext c;
    // The keys are given out of order, so the ids expected below show that row order does not
    // follow section order. "rx" becomes the row rx-lists, and "lab" adds no row.
    for (const char* key : {"offlabel", "sut", "rx", "pregnancy", "lab"})
        c.sections.push_back(section(key, 7));
    const auto items = buildPrescriptionChecklist(drug(), c, "Normal");
    EXPECT_EQ(ids(items),
              QStringList({"ek4a", "erx", "color", "sgk", "rx-lists", "offlabel", "sut", "interaction", "pregnancy"}));
    EXPECT_EQ(item(items, "rx-lists").state, CheckState::warn);
    EXPECT_EQ(item(items, "rx-lists").detail,
              QStringLiteral("Bu ilaç/etken madde 7 kayıtta geçiyor; reçete grubu ve koşullar için açın."));
    EXPECT_EQ(item(items, "rx-lists").links.size(), 1u);
    EXPECT_EQ(item(items, "pregnancy").detail, QStringLiteral("İlgili 7 not var; hasta gebe/emziriyorsa inceleyin."));
}

TEST(PrescriptionChecklist, PaymentAndEPrescription)
{
    PaidDrug d = drug();
    // Being outside the list is decided first: paymentActive is false here as well, yet the text
    // speaks of the list. Once inEk4a is true, the same flag gives the "not paid" text.
    d.inEk4a = false;
    d.paymentActive = false;
    EXPECT_EQ(item(buildPrescriptionChecklist(d, {}, "Normal"), "ek4a").detail,
              QStringLiteral("Bu ürün EK-4/A dışında; yalnızca TİTCK listesinde. SGK bedelini karşılamaz (istisnalar "
                             "için SUT notlarına bakın)."));
    d.inEk4a = true;
    EXPECT_EQ(item(buildPrescriptionChecklist(d, {}, "Normal"), "ek4a").detail,
              QStringLiteral("Listede ama son işlem pasiflenme: şu an ÖDENMİYOR."));
    d.paymentActive = true;
    const CheckItem paid = item(buildPrescriptionChecklist(d, {}, "Normal"), "ek4a");
    EXPECT_EQ(paid.detail, QStringLiteral("Listede ve ödeniyor (Reçeteli)."));
    EXPECT_EQ(paid.state, CheckState::ok);

    // The status is matched with its case: "aktif" gets the same info state as a missing status,
    // not the ok of "Aktif".
    const std::vector<std::pair<std::optional<QString>, CheckState>> erx = {{QStringLiteral("Aktif"), CheckState::ok},
                                                                            {QStringLiteral("Pasif"), CheckState::warn},
                                                                            {QStringLiteral("aktif"), CheckState::info},
                                                                            {std::nullopt, CheckState::info}};
    for (const auto& [status, state] : erx) {
        d.eRxStatus = status;
        EXPECT_EQ(item(buildPrescriptionChecklist(d, {}, "Normal"), "erx").state, state)
            << status.value_or("—").toStdString();
    }
}

TEST(PrescriptionChecklist, ColourOfDrugAgainstPrescription)
{
    struct Case {
        std::optional<QString> type;
        QString colour;
        CheckState state;
        QString detail;
    };
    // A Kırmızı drug on a Normal prescription warns, while a Normal or Beyaz drug on a coloured
    // one is merely info. A missing type is also info, and the text then just repeats the chosen
    // colour.
    const std::vector<Case> cases = {
        {"Kırmızı", "Normal", CheckState::warn,
         "Bu ilaç Kırmızı reçeteye tabi; önünüzdeki reçete: Normal. Renk/tür uyumunu kontrol edin."},
        {"Kırmızı", "Kırmızı", CheckState::ok, "İlaç türü (Kırmızı) ile reçete türü (Kırmızı) uyumlu görünüyor."},
        {"Normal", "Yeşil", CheckState::info,
         "İlaç Normal türünde; önünüzdeki reçete Yeşil renkli. Renkli reçete gerektirmeyen bir ilaç için beklenmedik."},
        {"Normal", "Normal", CheckState::ok, "İlaç türü (Normal) ile reçete türü (Normal) uyumlu görünüyor."},
        {"Beyaz", "Mor", CheckState::info,
         "İlaç Beyaz türünde; önünüzdeki reçete Mor renkli. Renkli reçete gerektirmeyen bir ilaç için beklenmedik."},
        {std::nullopt, "Mor", CheckState::info, "Bu ürünün reçete türü veride yok. Seçilen: Mor."},
    };
    for (const Case& c : cases) {
        PaidDrug d = drug();
        d.prescriptionType = c.type;
        const CheckItem i = item(buildPrescriptionChecklist(d, {}, c.colour), "color");
        EXPECT_EQ(i.state, c.state) << c.detail.toStdString();
        EXPECT_EQ(i.detail, c.detail);
    }
}

TEST(PrescriptionChecklist, SgkCodes)
{
    PaidDrug d = drug();
    EXPECT_EQ(item(buildPrescriptionChecklist(d, {}, "Normal"), "sgk").state, CheckState::warn);
    // Four codes, one more than the row prints: the first three are joined and an ellipsis stands
    // for the rest.
    for (const char* code : {"SGKA1", "SGKA2", "SGKA3", "SGKA4"})
        d.sgkCodes.push_back({code, "ad", {}});
    CheckItem i = item(buildPrescriptionChecklist(d, {}, "Normal"), "sgk");
    EXPECT_EQ(i.detail, QStringLiteral("SGKA1, SGKA2, SGKA3…"));
    EXPECT_EQ(i.state, CheckState::info);
    // A match by name appends its label and note and raises the state to warn; a match by barcode
    // brings it back to info.
    d.sgkMatch = SgkMatch::name;
    i = item(buildPrescriptionChecklist(d, {}, "Normal"), "sgk");
    EXPECT_EQ(i.detail, QStringLiteral("SGKA1, SGKA2, SGKA3… — ") + sgkMatchLabel(SgkMatch::name) + ": "
                            + sgkMatchNote(SgkMatch::name));
    EXPECT_EQ(i.state, CheckState::warn);
    d.sgkMatch = SgkMatch::barcode;
    EXPECT_EQ(item(buildPrescriptionChecklist(d, {}, "Normal"), "sgk").state, CheckState::info);
}

TEST(PrescriptionChecklist, Interactions)
{
    DrugContext c;
    CheckItem i = item(buildPrescriptionChecklist(drug(), c, "Normal"), "interaction");
    EXPECT_EQ(i.detail, QStringLiteral("Kayıtlı etkileşim notu bulunamadı; yine de hastanın kullandığı diğer "
                                       "ilaçlarla kontrol edin."));
    EXPECT_EQ(i.state, CheckState::info);
    c.summary.cCount = 1;
    i = item(buildPrescriptionChecklist(drug(), c, "Normal"), "interaction");
    EXPECT_EQ(i.detail, QStringLiteral("1 etkileşim kaydı var (izlem düzeyinde). Hastanın diğer ilaçlarıyla kontrol "
                                       "edin."));
    EXPECT_EQ(i.state, CheckState::info);
    // Replaces the whole summary, so the cCount set above no longer counts. The first value feeds
    // the X number in the text, and one such record is enough for warn.
    c.summary = {1, 0, 0, 0};
    i = item(buildPrescriptionChecklist(drug(), c, "Normal"), "interaction");
    EXPECT_EQ(i.detail, QStringLiteral("Kayıtlı 1 kesin kaçınılacak (X) ve 0 tedaviyi değiştirmeyi gerektiren (D) "
                                       "etkileşim var. Hastanın diğer ilaçlarıyla kontrol edin."));
    EXPECT_EQ(i.state, CheckState::warn);
    EXPECT_TRUE(i.links.empty());
}

// Without EK-4/A data or without any interaction rule the two lines become
// manual checks whatever the drug's record says: never "SGK bedelini
// karşılamaz", "uygun" or "bulunamadı".
TEST(PrescriptionChecklist, PointsTheDataCannotAnswerAreManualChecks)
{
    PaidDrug outside = drug();
    outside.inEk4a = false;
    PaidDrug paid = drug();
    for (const PaidDrug& d : {outside, paid}) {
        // The last argument says which data exists: first EK-4/A, then the interaction rules. With
        // {false, true} the payment row turns manual for a listed and an unlisted drug alike, and
        // the interaction row does not.
        const auto items = buildPrescriptionChecklist(d, {}, "Normal", {false, true});
        const CheckItem ek4a = item(items, "ek4a");
        EXPECT_EQ(ek4a.state, CheckState::manual);
        EXPECT_EQ(ek4a.detail, QStringLiteral("İlaç listesinde SGK geri ödeme (EK-4/A) bilgisi yok; ödeme durumunu "
                                              "güncel SUT EK-4/A listesinden ya da Medula'dan elle doğrulayın."));
        EXPECT_NE(item(items, "interaction").state, CheckState::manual);
    }
    const CheckItem none = item(buildPrescriptionChecklist(paid, {}, "Normal", {true, false}), "interaction");
    EXPECT_EQ(none.state, CheckState::manual);
    EXPECT_TRUE(none.detail.startsWith(QStringLiteral("Etkileşim verisi kurulu değil"))) << none.detail.toStdString();
    EXPECT_FALSE(none.detail.contains(QStringLiteral("bulunamadı")));
    EXPECT_EQ(item(buildPrescriptionChecklist(paid, {}, "Normal", {true, false}), "ek4a").state, CheckState::ok);
}
