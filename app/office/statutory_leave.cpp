/*
 * Builds the table of statutory leave rows once and hands callers one shared read-only vector. The
 * rows hold display text plus a pay kind, so the limits written in them are prose for the reader
 * and nothing here computes with them. The order of the initialisers is the order of the rows,
 * because nothing sorts or filters them afterwards. A change in a leave period is therefore an
 * edit of one row, in which the duration, the article, the pay kind and the note have to stay in
 * step.
 */
#include "office/statutory_leave.h"

namespace rudo {

// Returns a reference to the function's own static vector, so a call copies nothing and the
// reference stays valid until static objects are destroyed at program exit. A caller that writes
// plain auto for the result gets its own copy of the vector instead. Because the element type is
// const through this reference, a caller cannot reorder or change rows for the others.
const std::vector<StatutoryLeaveRule>& statutoryLeaveRules()
{
    // Built at the first call; the language makes concurrent first callers wait for that one
    // initialisation. The values of a row follow the member order title, duration, reference, pay,
    // note. The first three are all QString, so two swapped texts would still compile and appear
    // in the wrong place. A row without a remark passes std::nullopt, not an empty text: "Evlenme"
    // has "3 gün", ucretli and no note. Adjacent literals inside one QStringLiteral join without a
    // separator, so the space before a break belongs to the sentence.
    static const std::vector<StatutoryLeaveRule> rules = {
        {QStringLiteral("Yıllık ücretli izin"),
         QStringLiteral("1–5 yıl (5 dahil): 14 gün · 5 yıldan fazla, 15 yıldan az: 20 gün · 15 yıl ve üzeri: 26 gün"),
         QStringLiteral("4857 sayılı İş Kanunu m.53"), StatutoryLeavePay::ucretli,
         QStringLiteral("En az bir yıl çalışmış olana verilir (deneme süresi dahil). 18 ve daha küçük, 50 ve daha "
                        "yukarı yaşta 20 günden az olamaz. Sözleşmeyle artırılabilir; izin hakkından vazgeçilemez.")},
        {QStringLiteral("Yıllık iznin kullanılacağı dönem"),
         QStringLiteral("Her hizmet yılının izni, gelecek hizmet yılı içinde"),
         QStringLiteral("4857 sayılı İş Kanunu m.54/4"), StatutoryLeavePay::bilgi, std::nullopt},
        {QStringLiteral("Yıllık iznin bölünmesi"),
         QStringLiteral("Anlaşmayla bölünebilir; bir bölümü 10 günden az olamaz"),
         QStringLiteral("4857 sayılı İş Kanunu m.56/1–3"), StatutoryLeavePay::bilgi,
         QStringLiteral("İşveren tek başına bölemez. Yıl içinde verilen diğer ücretli/ücretsiz izinler ile dinlenme ve "
                        "hastalık izinleri yıllık izne mahsup edilemez (m.56/4).")},
        {QStringLiteral("İzne rastlayan tatil günleri"),
         QStringLiteral("Ulusal bayram, hafta tatili ve genel tatil günleri izin süresinden sayılmaz"),
         QStringLiteral("4857 sayılı İş Kanunu m.56/5"), StatutoryLeavePay::bilgi, std::nullopt},
        {QStringLiteral("Yol izni"), QStringLiteral("Toplam 4 güne kadar"),
         QStringLiteral("4857 sayılı İş Kanunu m.56/6"), StatutoryLeavePay::ucretsiz,
         QStringLiteral(
             "İznini işyerinin bulunduğu yerden başka yerde geçirecek olana, istemesi ve belgelemesi koşuluyla.")},
        {QStringLiteral("Evlenme"), QStringLiteral("3 gün"), QStringLiteral("4857 sayılı İş Kanunu Ek m.2/1"),
         StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Evlat edinme"), QStringLiteral("3 gün"), QStringLiteral("4857 sayılı İş Kanunu Ek m.2/1"),
         StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Ölüm (ana, baba, eş, kardeş, çocuk)"), QStringLiteral("3 gün"),
         QStringLiteral("4857 sayılı İş Kanunu Ek m.2/1"), StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Eşin doğum yapması (babalık)"), QStringLiteral("10 gün"),
         QStringLiteral("4857 sayılı İş Kanunu Ek m.2/1"), StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Engelli ya da süreğen hastalığı olan çocuğun tedavisi"),
         QStringLiteral("Bir yıl içinde 10 güne kadar (toptan ya da bölümler hâlinde)"),
         QStringLiteral("4857 sayılı İş Kanunu Ek m.2/2"), StatutoryLeavePay::ucretli,
         QStringLiteral("En az yüzde yetmiş engelli ya da süreğen hastalığı olan çocuk; hastalık raporuna dayalı; "
                        "çalışan ebeveynden yalnız biri kullanır.")},
        {QStringLiteral("Analık izni"), QStringLiteral("Doğumdan önce 8, sonra 16 hafta: toplam 24 hafta"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/1"), StatutoryLeavePay::bilgi,
         QStringLiteral("Çoğul gebelikte doğum öncesine 2 hafta eklenir. Doktor onayıyla doğumdan önceki iki haftaya "
                        "kadar çalışılabilir; çalışılan süre doğum sonrasına eklenir. Ücreti işveren ödemek zorunda "
                        "değildir; iş göremezlik ödeneği SGK mevzuatına tabidir.")},
        {QStringLiteral("Evlat edinmede analık hâli izni"), QStringLiteral("8 hafta"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/1"), StatutoryLeavePay::bilgi,
         QStringLiteral("Üç yaşını doldurmamış çocuğu evlat edinen eşlerden birine ya da evlat edinene, çocuğun teslim "
                        "tarihinden itibaren.")},
        {QStringLiteral("Koruyucu aile izni"), QStringLiteral("10 gün"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/1 (ek cümle: 22.04.2026 – 7578/15)"), StatutoryLeavePay::ucretsiz,
         QStringLiteral("Çocuğun teslim edildiği tarihten sonra, işçinin isteği üzerine.")},
        {QStringLiteral("Doğum sonrası yarı zamanlı izin"),
         QStringLiteral("Birinci doğumda 60, ikinci doğumda 120, sonraki doğumlarda 180 gün; haftalık çalışma "
                        "süresinin yarısı kadar"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/2"), StatutoryLeavePay::ucretsiz,
         QStringLiteral("Çoğul doğumda otuzar gün eklenir; çocuğun engelli doğması hâlinde 360 gün. Bu sürede süt izni "
                        "uygulanmaz.")},
        {QStringLiteral("Hamilelikte periyodik kontrol"), QStringLiteral("Kontroller için"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/4"), StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Analık sonrası ücretsiz izin"), QStringLiteral("6 aya kadar"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/6"), StatutoryLeavePay::ucretsiz,
         QStringLiteral("İsteği hâlinde; bu süre yıllık ücretli izin hakkının hesabında dikkate alınmaz.")},
        {QStringLiteral("Süt izni"), QStringLiteral("Günde toplam 1,5 saat"),
         QStringLiteral("4857 sayılı İş Kanunu m.74/7"), StatutoryLeavePay::ucretli,
         QStringLiteral("Bir yaşından küçük çocuk için; saatlerini işçi belirler, günlük çalışma süresinden sayılır.")},
        {QStringLiteral("Hafta tatili"), QStringLiteral("Yedi günlük dilimde kesintisiz en az 24 saat"),
         QStringLiteral("4857 sayılı İş Kanunu m.46"), StatutoryLeavePay::ucretli, std::nullopt},
        {QStringLiteral("Yeni iş arama izni"), QStringLiteral("Bildirim süresi içinde günde en az 2 saat"),
         QStringLiteral("4857 sayılı İş Kanunu m.27"), StatutoryLeavePay::ucretli,
         QStringLiteral("İşçi isterse saatleri birleştirip toplu kullanabilir.")},
        {QStringLiteral("Ulusal bayram ve genel tatiller"),
         QStringLiteral(
             "29 Ekim (28 Ekim 13.00'ten itibaren) · 23 Nisan · 19 Mayıs · 30 Ağustos · 1 Ocak · 1 Mayıs · 15 Temmuz · "
             "Ramazan Bayramı (arife 13.00'ten itibaren 3,5 gün) · Kurban Bayramı (arife 13.00'ten itibaren 4,5 gün)"),
         QStringLiteral("2429 sayılı Kanun m.1–2"), StatutoryLeavePay::bilgi, std::nullopt},
    };
    // The header promises 20 rows, and the initialiser above has exactly that many. Nothing checks
    // the number, so adding or dropping a row means updating the header's comment too. A new row
    // also shifts the index of the rows after it, which matters to code that addresses a row by
    // position.
    return rules;
}

} // namespace rudo
