/*
 * Builds the checklist by comparing one drug's stored data, the reference sections found for it
 * and the chosen prescription colour. Payment, e-prescription, colour, SGK code and interactions
 * each give an item whatever the data holds; the other points appear only when the context has a
 * section for them. Each block starts from a default state and changes it where a branch calls for
 * it, so a branch that sets no state keeps the default. Nothing is kept between calls apart from
 * the constant colour list.
 */
#include "drugs/prescription_check.h"

namespace rudo {
namespace {

// Codes beyond this many are cut off in the text: five codes show as the first three followed by
// "…".
constexpr int kShownSgkCodes = 3;

QString num(int n) { return QString::number(n); }

} // namespace

// "Normal" must stay first, because isColouredPrescription takes the first entry as the uncoloured
// one.
const QStringList& prescriptionColors()
{
    static const QStringList colours = {QStringLiteral("Normal"), QStringLiteral("Kırmızı"), QStringLiteral("Yeşil"),
                                        QStringLiteral("Mor"), QStringLiteral("Turuncu")};
    return colours;
}

// A text outside the list, the empty one included, counts as not coloured. The comparison is
// exact, so case and Turkish letters must match.
bool isColouredPrescription(const QString& colour)
{
    return colour != prescriptionColors().first() && prescriptionColors().contains(colour);
}

std::vector<CheckItem> buildPrescriptionChecklist(const PaidDrug& drug, const DrugContext& context,
                                                  const QString& colour, const ChecklistData& data)
{
    std::vector<CheckItem> items;

    {
        // The state starts as ok, so only the last branch, listed and paid, leaves it untouched.
        CheckItem item{QStringLiteral("ek4a"), QStringLiteral("SGK ödeme listesi (EK-4/A)"), {}, CheckState::ok, {}};
        // This test comes first because without reimbursement data a false inEk4a says nothing,
        // and the next branch would wrongly report the drug as outside the list.
        if (!data.reimbursement) {
            item.detail = QStringLiteral("İlaç listesinde SGK geri ödeme (EK-4/A) bilgisi yok; ödeme durumunu güncel "
                                         "SUT EK-4/A listesinden ya da Medula'dan elle doğrulayın.");
            item.state = CheckState::manual;
        } else if (!drug.inEk4a) {
            item.detail = QStringLiteral("Bu ürün EK-4/A dışında; yalnızca TİTCK listesinde. SGK bedelini karşılamaz "
                                         "(istisnalar için SUT notlarına bakın).");
            item.state = CheckState::warn;
        } else if (!drug.paymentActive) {
            // Being on the list is not enough: a drug with inEk4a true and paymentActive false
            // gets a warning, not ok.
            item.detail = QStringLiteral("Listede ama son işlem pasiflenme: şu an ÖDENMİYOR.");
            item.state = CheckState::warn;
        } else {
            item.detail = QStringLiteral("Listede ve ödeniyor (") + drug.category + QStringLiteral(").");
        }
        items.push_back(std::move(item));
    }

    {
        // The starting state info stays for a missing status and also for any text other than
        // "Aktif" or "Pasif", so an unknown value is reported as absent rather than guessed at.
        CheckItem item{QStringLiteral("erx"), QStringLiteral("e-Reçete durumu"), {}, CheckState::info, {}};
        const QString status = drug.eRxStatus.value_or(QString());
        if (drug.eRxStatus && status == QStringLiteral("Aktif")) {
            item.detail = QStringLiteral("TİTCK e-reçete listesinde aktif.");
            item.state = CheckState::ok;
        } else if (drug.eRxStatus && status == QStringLiteral("Pasif")) {
            item.detail = QStringLiteral("TİTCK e-reçete listesinde PASİF: e-reçetede yazılamayabilir/"
                                         "karşılanamayabilir.");
            item.state = CheckState::warn;
        } else {
            item.detail = QStringLiteral("e-Reçete durumu veride yok; sistemden doğrulayın.");
        }
        items.push_back(std::move(item));
    }

    {
        CheckItem item{QStringLiteral("color"), QStringLiteral("Reçete türü"), {}, CheckState::info, {}};
        const QString type = drug.prescriptionType.value_or(QString());
        const bool typeColoured = isColouredPrescription(type);
        const bool chosenColoured = isColouredPrescription(colour);
        // A missing type and an empty one are treated alike; the item then only repeats the chosen
        // colour and stays info.
        if (type.isEmpty()) {
            item.detail = QStringLiteral("Bu ürünün reçete türü veride yok. Seçilen: ") + colour + u'.';
        } else if (typeColoured && type != colour) {
            item.detail = QStringLiteral("Bu ilaç ") + type + QStringLiteral(" reçeteye tabi; önünüzdeki reçete: ")
                          + colour + QStringLiteral(". Renk/tür uyumunu kontrol edin.");
            // Past this branch a coloured type is known to equal the chosen colour, which is why
            // the next test needs only typeColoured. It also accepts an uncoloured drug on an
            // uncoloured prescription.
            item.state = CheckState::warn;
        } else if (typeColoured || !chosenColoured) {
            item.detail = QStringLiteral("İlaç türü (") + type + QStringLiteral(") ile reçete türü (") + colour
                          + QStringLiteral(") uyumlu görünüyor.");
            item.state = CheckState::ok;
        } else {
            // What remains is an uncoloured drug on a coloured prescription, such as "Normal"
            // against "Mor": unexpected, but left at info rather than warn.
            item.detail = QStringLiteral("İlaç ") + type + QStringLiteral(" türünde; önünüzdeki reçete ") + colour
                          + QStringLiteral(" renkli. Renkli reçete gerektirmeyen bir ilaç için beklenmedik.");
        }
        items.push_back(std::move(item));
    }

    {
        CheckItem item{QStringLiteral("sgk"), QStringLiteral("SGK etken madde kodu"), {}, CheckState::info, {}};
        if (!drug.sgkCodes.empty()) {
            QStringList codes;
            for (std::size_t i = 0; i < drug.sgkCodes.size() && i < std::size_t(kShownSgkCodes); ++i)
                codes.append(drug.sgkCodes[i].code);
            item.detail = codes.join(QStringLiteral(", "));
            if (drug.sgkCodes.size() > std::size_t(kShownSgkCodes))
                item.detail += u'…';
            // The match kind is optional; without it the codes stand alone and the item stays
            // info.
            if (drug.sgkMatch) {
                item.detail += QStringLiteral(" — ") + sgkMatchLabel(*drug.sgkMatch) + QStringLiteral(": ")
                               + sgkMatchNote(*drug.sgkMatch);
                // A match by name is the one kind raised to a warning; other kinds keep info and
                // differ only in their label and note.
                if (*drug.sgkMatch == SgkMatch::name)
                    item.state = CheckState::warn;
            }
        } else {
            item.detail = QStringLiteral("Eşleşen SGK etken madde kodu bulunamadı; ödeme koşulunu SUT ve SGK "
                                         "listesinden elle doğrulayın.");
            // Having no code is a warning, not info, since the payment condition then has to be
            // looked up by hand.
            item.state = CheckState::warn;
        }
        items.push_back(std::move(item));
    }

    // section() gives a pointer that is tested before use, so a null one adds no item. This is the
    // one section-based item that warns; the off-label, SUT and pregnancy items are info. All four
    // carry the section's hits as links.
    if (const DrugSection* s = context.section(QStringLiteral("rx")))
        items.push_back({QStringLiteral("rx-lists"), QStringLiteral("Özel dağıtım / renkli reçete listeleri"),
                         QStringLiteral("Bu ilaç/etken madde ") + num(s->count)
                             + QStringLiteral(" kayıtta geçiyor; reçete grubu ve koşullar için açın."),
                         CheckState::warn, s->hits});
    if (const DrugSection* s = context.section(QStringLiteral("offlabel")))
        items.push_back({QStringLiteral("offlabel"), QStringLiteral("Endikasyon dışı (ED) kullanım"),
                         QStringLiteral("ED listelerinde ") + num(s->count)
                             + QStringLiteral(" ilgili not var. Reçetedeki tanı endikasyon dışıysa rapor/başvuru "
                                              "şartlarına bakın."),
                         CheckState::info, s->hits});
    if (const DrugSection* s = context.section(QStringLiteral("sut")))
        items.push_back({QStringLiteral("sut"), QStringLiteral("SUT maddeleri"),
                         QStringLiteral("SUT'ta ") + num(s->count)
                             + QStringLiteral(" ilgili madde bulundu (kullanım ilkeleri, rapor ve doz koşulları)."),
                         CheckState::info, s->hits});

    {
        const DrugInteractionSummary& sum = context.summary;
        CheckItem item{QStringLiteral("interaction"), QStringLiteral("İlaç etkileşimleri"), {}, CheckState::info, {}};
        // Tested before the counts: with no rules loaded they say nothing about the drug, and the
        // last branch would read as a search that found no interaction.
        if (!data.interactionRules) {
            item.detail = QStringLiteral(
                "Etkileşim verisi kurulu değil: uygulamada hiç etkileşim notu yok, bu yüzden "
                "kayıt çıkmaması etkileşim olmadığı anlamına gelmez. Hastanın kullandığı diğer "
                "ilaçlarla birlikte güncel bir kaynaktan elle kontrol edin.");
            // Manual keeps this point apart from both a warning and a good result until the
            // pharmacist has checked it.
            item.state = CheckState::manual;
        } else if (sum.xCount + sum.dCount >= 1) {
            item.detail = QStringLiteral("Kayıtlı ") + num(sum.xCount) + QStringLiteral(" kesin kaçınılacak (X) ve ")
                          + num(sum.dCount)
                          + QStringLiteral(" tedaviyi değiştirmeyi gerektiren (D) etkileşim var. Hastanın diğer "
                                           "ilaçlarıyla kontrol edin.");
            item.state = CheckState::warn;
        } else if (sum.cCount + sum.otherCount >= 1) {
            // The C and remaining records are shown as one sum, so 3 and 1 give 4. The state stays
            // info, as it does when no record is found.
            item.detail = num(sum.cCount + sum.otherCount)
                          + QStringLiteral(" etkileşim kaydı var (izlem düzeyinde). Hastanın diğer ilaçlarıyla kontrol "
                                           "edin.");
        } else {
            item.detail = QStringLiteral("Kayıtlı etkileşim notu bulunamadı; yine de hastanın kullandığı diğer "
                                         "ilaçlarla kontrol edin.");
        }
        items.push_back(std::move(item));
    }

    // Added after the interactions, so this item comes last when present; callers that show the
    // list in order rely on the order of these blocks.
    if (const DrugSection* s = context.section(QStringLiteral("pregnancy")))
        items.push_back(
            {QStringLiteral("pregnancy"), QStringLiteral("Gebelik ve laktasyon"),
             QStringLiteral("İlgili ") + num(s->count) + QStringLiteral(" not var; hasta gebe/emziriyorsa inceleyin."),
             CheckState::info, s->hits});
    return items;
}

} // namespace rudo
