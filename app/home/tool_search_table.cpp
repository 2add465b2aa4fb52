/*
 * Builds the list of 62 searchable tools and hands it to the tool search as a callback. makeTable
 * fills the rows, each with a title, search words, a feature and a page builder: 20 rows construct
 * their screen directly through screen<>, the other 42 fetch a builder by page key through keyed.
 * It then wraps every builder so that a null page turns into a titled placeholder. toolSearchTable
 * keeps the finished rows in one static vector for the rest of the run, and installToolSearchTable
 * registers that accessor, so the rows are built by whichever call asks for them first.
 */
#include "home/tool_search_table.h"

#include "calculators/ui/alkol_hesabi_screen.h"
#include "calculators/ui/doz_ayari_screen.h"
#include "calculators/ui/duzeltilmis_kalsiyum_screen.h"
#include "calculators/ui/enteral_beslenme_screen.h"
#include "calculators/ui/eys_puan_screen.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "calculators/ui/kreatinin_klirensi_screen.h"
#include "calculators/ui/kredi_hesaplama_screen.h"
#include "calculators/ui/majistral_hesap_screen.h"
#include "calculators/ui/majistral_risk_screen.h"
#include "calculators/ui/ovulasyon_screen.h"
#include "calculators/ui/pediatrik_doz_screen.h"
#include "calculators/ui/vki_bmi_screen.h"
#include "calculators/ui/who_growth_extra_screen.h"
#include "calculators/ui/who_growth_screen.h"
#include "calculators/ui/yas_hesaplama_screen.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "drugs/ui/prescription_check_screen.h"
#include "drugs/ui/turk_farmakopesi_screen.h"
#include "notes/tool_search.h"
#include "reference/ui/placeholder_page.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"

#include <QWidget>

namespace rudo {
namespace {

using namespace Qt::StringLiterals;

// Gives the directly built rows one common shape: whatever Screen is, the result is a plain
// QWidget*, so the small lambdas in makeTable all fit the same builder type. Screen must derive
// from QWidget, be constructible without arguments and be a complete type here, which is why the
// header of each such screen is included above. A screen that lives in an area this file cannot
// include goes through keyed instead.
template <class Screen>
QWidget* screen()
{
    // Every call makes a new page, so opening the same tool twice gives two independent widgets.
    // No parent is passed, which leaves the page to whoever called the builder. Plain new throws
    // on failure instead of returning null, so rows built this way do not reach the placeholder
    // branch at the end of makeTable.
    return new Screen;
}

// A screen of an area above this one: built by the page the shell registers
// under its key (nullptr while none is registered).
PageBuilder keyed(const QString& key) { return pageByKey(key, {}); }

// Works in two passes: the list is written out first, then each builder is replaced by a wrapped
// one. Values are positional, so a new row must keep the order title, second string, search words,
// feature, builder. Search words are not unique to a row: "nerede en ucuz" stands in rows 29, 30,
// 31 and 40, so one word can point at several tools. The feature is chosen per row and not per
// screen: rows 20, 21 and 22 all open GundemScreen, yet carry announcements, chambers and news,
// and each has its own page key. The trailing numbers are only comments; the vector order is what
// counts.
std::vector<ToolSearchEntry> makeTable()
{
    // A row whose screen is not registered opens the shared placeholder page
    // under its title.
    std::vector<ToolSearchEntry> rows = {
        {u"Hesaplamalar"_s,
         u"calculate"_s,
         {u"hesaplayıcı"_s, u"hesap"_s, u"araçlar"_s},
         AppFeature::calculators,
         [] { return screen<HesaplamalarScreen>(); }}, // 1 HesaplamalarScreen
        {u"Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)"_s,
         u"calculate"_s,
         {u"büyüme eğrisi"_s, u"persentil"_s, u"z skoru"_s, u"dsö"_s, u"who"_s, u"çocuk"_s, u"bebek"_s, u"kilo"_s},
         AppFeature::calculators,
         [] { return screen<WhoGrowthScreen>(); }}, // 2 WhoGrowthScreen
        {u"Baş Çevresi, Kol Çevresi (MUAC) ve Boya Göre Ağırlık"_s,
         u"calculate"_s,
         {u"muac"_s, u"baş çevresi"_s, u"kol çevresi"_s, u"büyüme"_s},
         AppFeature::calculators,
         [] { return screen<WhoGrowthExtraScreen>(); }}, // 3 WhoGrowthExtraScreen
        {u"Enteral Beslenme - Tıbbi Mama Kalori Hesaplama"_s,
         u"calculate"_s,
         {u"mama"_s, u"kalori"_s, u"enteral"_s, u"beslenme"_s, u"espen"_s, u"mifflin"_s, u"malnütrisyon"_s},
         AppFeature::calculators,
         [] { return screen<EnteralBeslenmeScreen>(); }}, // 4 EnteralBeslenmeScreen
        {u"Yaş Hesaplama"_s,
         u"calculate"_s,
         {u"yaş"_s, u"gün"_s, u"doğum tarihi"_s},
         AppFeature::calculators,
         [] { return screen<YasHesaplamaScreen>(); }}, // 5 YasHesaplamaScreen
        {u"VKİ/BMI Hesabı (yetişkin)"_s,
         u"calculate"_s,
         {u"vki"_s, u"bmi"_s, u"vücut kitle"_s, u"obezite"_s, u"kilo"_s},
         AppFeature::calculators,
         [] { return screen<VkiBmiScreen>(); }}, // 6 VkiBmiScreen
        {u"Alkol Hesabı"_s,
         u"calculate"_s,
         {u"alkol"_s, u"etanol"_s, u"seyreltme"_s, u"majistral"_s, u"derece"_s},
         AppFeature::calculators,
         [] { return screen<AlkolHesabiScreen>(); }}, // 7 AlkolHesabiScreen
        {u"Albumin ile Düzeltilmiş Serum Kalsiyum Hesaplama"_s,
         u"calculate"_s,
         {u"kalsiyum"_s, u"albümin"_s, u"albumin"_s, u"düzeltilmiş"_s},
         AppFeature::calculators,
         [] { return screen<DuzeltilmisKalsiyumScreen>(); }}, // 8 DuzeltilmisKalsiyumScreen
        {u"Pediatrik doz hesaplayıcı"_s,
         u"calculate"_s,
         {u"pediatrik"_s, u"çocuk dozu"_s, u"mg/kg"_s, u"doz"_s, u"şurup"_s},
         AppFeature::calculators,
         [] { return screen<PediatrikDozScreen>(); }}, // 9 PediatrikDozScreen
        {u"Kreatinin Klirensi (Cockcroft-Gault) Hesaplama"_s,
         u"calculate"_s,
         {u"kreatinin"_s, u"klirens"_s, u"crcl"_s, u"egfr"_s, u"gfr"_s, u"böbrek"_s, u"ckd-epi"_s, u"mdrd"_s,
          u"cockcroft"_s},
         AppFeature::calculators,
         [] { return screen<KreatininKlirensiScreen>(); }}, // 10 KreatininKlirensiScreen
        {u"Doz Ayarı Asistanı (böbrek / karaciğer)"_s,
         u"calculate"_s,
         {u"doz ayarı"_s, u"böbrek"_s, u"karaciğer"_s, u"child-pugh"_s, u"child pugh"_s, u"renal"_s, u"hepatik"_s},
         AppFeature::calculators,
         [] { return screen<DozAyariScreen>(); }}, // 11 DozAyariScreen
        {u"Kredi Hesaplama"_s,
         u"calculate"_s,
         {u"kredi"_s, u"taksit"_s, u"faiz"_s, u"kkdf"_s, u"bsmv"_s, u"banka"_s},
         AppFeature::calculators,
         [] { return screen<KrediHesaplamaScreen>(); }}, // 12 KrediHesaplamaScreen
        {u"Ovulasyon Hesaplama"_s,
         u"calculate"_s,
         {u"ovulasyon"_s, u"yumurtlama"_s, u"adet"_s, u"gebelik"_s, u"doğum tarihi"_s},
         AppFeature::calculators,
         [] { return screen<OvulasyonScreen>(); }}, // 13 OvulasyonScreen
        {u"EYS Yerleştirme Puanı (eczane açma/nakil)"_s,
         u"calculate"_s,
         {u"eys"_s, u"yerleştirme"_s, u"eczane açma"_s, u"nakil"_s, u"puan"_s},
         AppFeature::calculators,
         [] { return screen<EysPuanScreen>(); }}, // 14 EysPuanScreen
        {u"Majistral fiyat hesabı (satış fiyatı)"_s,
         u"calculate"_s,
         {u"majistral"_s, u"tarife"_s, u"fiyat"_s, u"preparat"_s},
         AppFeature::calculators,
         [] { return screen<MajistralHesapScreen>(); }}, // 15 MajistralHesapScreen
        {u"Majistral risk değerlendirmesi (Avrupa Konseyi)"_s,
         u"calculate"_s,
         {u"majistral"_s, u"risk"_s, u"gmp"_s, u"gpp"_s, u"preparat"_s, u"cm/res"_s, u"avrupa konseyi"_s},
         AppFeature::calculators,
         [] { return screen<MajistralRiskScreen>(); }}, // 16 MajistralRiskScreen
        {u"İlaç Veritabanı"_s,
         u"medication"_s,
         {u"ilaç"_s, u"barkod"_s, u"etken madde"_s, u"eşdeğer"_s, u"sgk"_s, u"ek-4"_s, u"atc"_s, u"fiyat"_s},
         AppFeature::drugDb,
         [] { return screen<PaidDrugsScreen>(); }}, // 17 PaidDrugsScreen
        {u"Türk Farmakopesi (monograf adları)"_s,
         u"medication"_s,
         {u"farmakope"_s, u"türk farmakopesi"_s, u"monograf"_s, u"latince"_s, u"avrupa farmakopesi"_s, u"majistral"_s,
          u"tf"_s},
         AppFeature::drugDb,
         [] { return screen<TurkFarmakopesiScreen>(); }}, // 18 TurkFarmakopesiScreen
        {u"Etkileşim Denetleyici"_s,
         u"compare_arrows"_s,
         {u"etkileşim"_s, u"ilaç etkileşimi"_s, u"cyp"_s, u"qt"_s, u"serotonin"_s},
         AppFeature::interactions,
         [] { return screen<InteractionCheckerScreen>(); }}, // 19 InteractionCheckerScreen
        {u"Gündem: TİTCK Duyuruları"_s,
         u"campaign"_s,
         {u"titck"_s, u"duyuru"_s, u"geri çekme"_s, u"kurum"_s},
         AppFeature::announcements,
         keyed(PageKey::GundemScreen)}, // 20 GundemScreen
        {u"Gündem: Oda Haberleri"_s,
         u"groups"_s,
         {u"haber"_s, u"oda haberi"_s, u"eczacı odası"_s, u"duyuru"_s},
         AppFeature::chambers,
         keyed(PageKey::GundemScreenOda)}, // 21 GundemScreen, chamber tab
        {u"Gündem: Eczacılık Haberleri"_s,
         u"newspaper"_s,
         {u"haber"_s, u"basın"_s, u"rss"_s},
         AppFeature::news,
         keyed(PageKey::GundemScreenHaberler)}, // 22 GundemScreen, news tab
        {u"Nöbetçi Eczaneler"_s,
         u"local_pharmacy"_s,
         {u"nöbet"_s, u"nöbetçi"_s, u"eczane"_s},
         AppFeature::dutyPharmacy,
         keyed(PageKey::DutyPharmacyScreen)}, // 23 DutyPharmacyScreen
        {u"Bölge Eczacı Odaları"_s,
         u"groups"_s,
         {u"oda"_s, u"eczacı odası"_s, u"bölge"_s, u"teb"_s},
         AppFeature::chambers,
         keyed(PageKey::ChambersScreen)}, // 24 ChambersScreen
        {u"Reçete Kontrol Asistanı"_s,
         u"fact_check"_s,
         {u"reçete"_s, u"kontrol"_s, u"renkli reçete"_s, u"sut"_s, u"endikasyon"_s},
         AppFeature::prescriptionCheck,
         [] { return screen<PrescriptionCheckScreen>(); }}, // 25 PrescriptionCheckScreen
        {u"SKT / Stok Takibi"_s,
         u"event_busy"_s,
         {u"skt"_s, u"son kullanma"_s, u"miad"_s, u"stok"_s},
         AppFeature::expiry,
         keyed(PageKey::ExpiryScreen)}, // 26 ExpiryScreen
        {u"Etkinlik Takvimi"_s,
         u"event"_s,
         {u"etkinlik"_s, u"kongre"_s, u"takvim"_s, u"sempozyum"_s},
         AppFeature::events,
         keyed(PageKey::EventsScreen)}, // 27 EventsScreen
        {u"Öneriler ve İstekler"_s,
         u"lightbulb"_s,
         {u"öneri"_s, u"istek"_s, u"geri bildirim"_s},
         AppFeature::suggestions,
         keyed(PageKey::SuggestionsScreen)}, // 28 SuggestionsScreen
        {u"Pazar"_s,
         u"storefront"_s,
         {u"pazaryeri"_s, u"net maliyet"_s, u"en ucuz"_s, u"nerede en ucuz"_s},
         AppFeature::market,
         keyed(PageKey::PazarHubScreen)}, // 29 PazarHubScreen
        {u"Eczacı Pazaryeri"_s,
         u"storefront"_s,
         {u"dermokozmetik"_s, u"gıda takviyesi"_s, u"medikal malzeme"_s, u"anne bebek"_s, u"teklif"_s, u"firma"_s,
          u"nerede en ucuz"_s},
         AppFeature::market,
         keyed(PageKey::PazaryeriScreen)}, // 30 PazaryeriScreen
        {u"Net Maliyet Hesaplayıcı"_s,
         u"storefront"_s,
         {u"mal fazlası"_s, u"mf"_s, u"iskonto"_s, u"vade"_s, u"birim maliyet"_s, u"depo koşulu"_s,
          u"nerede en ucuz"_s},
         AppFeature::market,
         keyed(PageKey::NetMaliyetScreen)}, // 31 NetMaliyetScreen
        {u"Dodoz Odiroze / Hayatım"_s,
         u"folder_shared"_s,
         {u"kişisel"_s, u"işletme"_s, u"takip"_s, u"aylık özet"_s},
         AppFeature::personal,
         keyed(PageKey::DodozOdirozeHayatimHubScreen)}, // 32 DodozOdirozeHayatimHubScreen
        {u"Dodoz Odiroze"_s,
         u"folder_shared"_s,
         {u"eczane"_s, u"işletme"_s, u"dükkan"_s},
         AppFeature::personal,
         keyed(PageKey::DodozOdirozeScreen)}, // 33 DodozOdirozeScreen
        {u"Devav Ododida"_s,
         u"folder_shared"_s,
         {u"kişisel"_s, u"hayat"_s, u"özel"_s},
         AppFeature::personal,
         keyed(PageKey::BenimHayatimScreen)}, // 34 BenimHayatimScreen
        {u"Hatırlatma Listem"_s,
         u"folder_shared"_s,
         {u"hatırlatma"_s, u"hatırlat"_s, u"ajanda"_s},
         AppFeature::personal,
         keyed(PageKey::HatirlatmaListemScreen)}, // 35 HatirlatmaListemScreen
        {u"Hatırlatmalar"_s,
         u"folder_shared"_s,
         {u"hatırlatma"_s, u"yaklaşan"_s, u"vadesi gelen"_s, u"bildirim"_s},
         AppFeature::personal,
         keyed(PageKey::RemindersScreen)}, // 36 RemindersScreen
        {u"Günlük İş Listesi"_s,
         u"folder_shared"_s,
         {u"yapılacaklar"_s, u"görev"_s, u"soğuk zincir"_s, u"kasa"_s, u"narkotik defteri"_s, u"buzdolabı"_s},
         AppFeature::personal,
         keyed(PageKey::PharmacyTasksScreen)}, // 37 PharmacyTasksScreen
        {u"Eczane Durumu"_s,
         u"folder_shared"_s,
         {u"alacak"_s, u"borç"_s, u"yükümlülük"_s, u"nakit"_s, u"nakit akışı"_s, u"bilanço"_s},
         AppFeature::personal,
         keyed(PageKey::PharmacyPositionScreen)}, // 38 PharmacyPositionScreen
        {u"Eczane Analizi"_s,
         u"folder_shared"_s,
         {u"stok"_s, u"satış"_s, u"alım"_s, u"ciro"_s, u"kâr"_s, u"karlılık"_s, u"botanik"_s, u"paket program"_s,
          u"devir hızı"_s},
         AppFeature::personal,
         keyed(PageKey::PharmacyAnalysisScreen)}, // 39 PharmacyAnalysisScreen
        {u"Alışlarımda En Ucuz"_s,
         u"folder_shared"_s,
         {u"alış"_s, u"alım"_s, u"depo"_s, u"mal fazlası"_s, u"en iyi koşul"_s, u"nerede en ucuz"_s, u"botanik"_s},
         AppFeature::personal,
         keyed(PageKey::AlislarimdaEnUcuzScreen)}, // 40 AlislarimdaEnUcuzScreen
        {u"SGK Alacaklarım"_s,
         u"folder_shared"_s,
         {u"sgk"_s, u"alacak"_s, u"fatura"_s, u"ödeme"_s, u"medula"_s, u"kesinti"_s, u"tahsilat"_s},
         AppFeature::personal,
         keyed(PageKey::SgkReceivablesScreen)}, // 41 SgkReceivablesScreen
        {u"Çek/Senet Takibi"_s,
         u"folder_shared"_s,
         {u"çek"_s, u"senet"_s, u"vade"_s, u"evrak"_s, u"ödeme"_s},
         AppFeature::personal,
         keyed(PageKey::FinancialDocumentsScreen)}, // 42 FinancialDocumentsScreen
        {u"Masraf İşlemleri"_s,
         u"folder_shared"_s,
         {u"masraf"_s, u"gider"_s, u"fatura"_s, u"vergi"_s, u"kira"_s, u"elektrik"_s, u"harcama"_s},
         AppFeature::personal,
         keyed(PageKey::ExpenseListScreen)}, // 43 ExpenseListScreen
        {u"Personel"_s,
         u"folder_shared"_s,
         {u"personel"_s, u"çalışan"_s, u"eleman"_s, u"kalfa"_s, u"maaş"_s},
         AppFeature::personal,
         keyed(PageKey::StaffListScreen)}, // 44 StaffListScreen
        {u"Personel İzin Takibi"_s,
         u"folder_shared"_s,
         {u"izin"_s, u"yıllık izin"_s, u"personel"_s, u"rapor"_s},
         AppFeature::personal,
         keyed(PageKey::LeaveRecordListScreen)}, // 45 LeaveRecordListScreen
        {u"Depolar ve Firmalar"_s,
         u"folder_shared"_s,
         {u"depo"_s, u"ecza deposu"_s, u"firma"_s, u"tedarikçi"_s},
         AppFeature::personal,
         keyed(PageKey::SupplierListScreen)}, // 46 SupplierListScreen
        {u"Şifrelerim"_s,
         u"folder_shared"_s,
         {u"şifre"_s, u"parola"_s, u"medula"_s, u"its"_s, u"üts"_s, u"modem"_s, u"kasa"_s},
         AppFeature::personal,
         keyed(PageKey::PasswordGateScreen)}, // 47 PasswordGateScreen
        {u"Resmi Belgeler"_s,
         u"folder_shared"_s,
         {u"ruhsat"_s, u"ruhsatname"_s, u"isg"_s, u"dask"_s, u"belge"_s, u"evrak"_s},
         AppFeature::personal,
         keyed(PageKey::OfficialDocumentListScreen)}, // 48 OfficialDocumentListScreen
        {u"Vergi/SGK Resmi Takvimi"_s,
         u"folder_shared"_s,
         {u"vergi"_s, u"beyanname"_s, u"bildirge"_s, u"kdv"_s, u"muhtasar"_s, u"bağkur"_s, u"takvim"_s},
         AppFeature::personal,
         keyed(PageKey::TaxDeadlineListScreen)}, // 49 TaxDeadlineListScreen
        {u"Sigorta İşlemleri"_s,
         u"folder_shared"_s,
         {u"sigorta"_s, u"poliçe"_s, u"eczane sigortası"_s, u"reçete kesinti sigortası"_s},
         AppFeature::personal,
         keyed(PageKey::InsuranceHubScreen)}, // 50 InsuranceHubScreen
        {u"Kira Sözleşmeleri Takibi"_s,
         u"folder_shared"_s,
         {u"kira"_s, u"kontrat"_s, u"sözleşme"_s, u"kira artışı"_s},
         AppFeature::personal,
         keyed(PageKey::LeaseContractListScreen)}, // 51 LeaseContractListScreen
        {u"Araç Muayene ve Sigorta Takibi"_s,
         u"folder_shared"_s,
         {u"araç"_s, u"araba"_s, u"muayene"_s, u"kasko"_s, u"trafik sigortası"_s},
         AppFeature::personal,
         keyed(PageKey::VehicleListScreen)}, // 52 VehicleListScreen
        {u"Terazi Kalibrasyon Takibi"_s,
         u"folder_shared"_s,
         {u"terazi"_s, u"kalibrasyon"_s, u"damga"_s},
         AppFeature::personal,
         keyed(PageKey::ScaleCalibrationListScreen)}, // 53 ScaleCalibrationListScreen
        {u"Yangın Tüpü Geçerlilik Takibi"_s,
         u"folder_shared"_s,
         {u"yangın tüpü"_s, u"yangın söndürücü"_s, u"dolum"_s},
         AppFeature::personal,
         keyed(PageKey::FireExtinguisherListScreen)}, // 54 FireExtinguisherListScreen
        {u"Hayat Durumu"_s,
         u"folder_shared"_s,
         {u"net servet"_s, u"varlık"_s, u"borç"_s, u"mal varlığı"_s},
         AppFeature::personal,
         keyed(PageKey::LifePositionScreen)}, // 55 LifePositionScreen
        {u"Kredi Kartı Takibim"_s,
         u"folder_shared"_s,
         {u"kredi kartı"_s, u"kart"_s, u"hesap kesimi"_s, u"son ödeme"_s, u"ekstre"_s},
         AppFeature::personal,
         keyed(PageKey::CreditCardListScreen)}, // 56 CreditCardListScreen
        {u"Banka Kredi Takibim"_s,
         u"folder_shared"_s,
         {u"kredi"_s, u"taksit"_s, u"borç"_s, u"banka"_s},
         AppFeature::personal,
         keyed(PageKey::LoanListScreen)}, // 57 LoanListScreen
        {u"Yatırımlarım"_s,
         u"folder_shared"_s,
         {u"yatırım"_s, u"altın"_s, u"döviz"_s, u"mevduat"_s, u"taşınmaz"_s, u"hisse"_s, u"fon"_s},
         AppFeature::personal,
         keyed(PageKey::InvestmentListScreen)}, // 58 InvestmentListScreen
        {u"Bankalarım"_s,
         u"folder_shared"_s,
         {u"banka"_s, u"hesap"_s, u"iban"_s},
         AppFeature::personal,
         keyed(PageKey::BankListScreen)}, // 59 BankListScreen
        {u"Randevularım"_s,
         u"folder_shared"_s,
         {u"randevu"_s, u"görüşme"_s, u"doktor"_s, u"muayene"_s},
         AppFeature::personal,
         keyed(PageKey::AppointmentListScreen)}, // 60 AppointmentListScreen
        {u"Özel Günler"_s,
         u"folder_shared"_s,
         {u"doğum günü"_s, u"yıl dönümü"_s, u"özel gün"_s, u"kutlama"_s},
         AppFeature::personal,
         keyed(PageKey::SpecialDayListScreen)}, // 61 SpecialDayListScreen
        {u"Hasta Takip Asistanı"_s,
         u"personal_injury"_s,
         {u"hasta"_s, u"takip"_s, u"kronik"_s, u"tansiyon"_s, u"şeker"_s, u"ilaç uyumu"_s},
         AppFeature::patientTracking,
         keyed(PageKey::PatientGateScreen)}, // 62 PatientGateScreen
    };
    // The loop takes each row by non-const reference because it changes the builder in place; with
    // a copy the wrapped builder would be lost at the end of the pass. All 62 rows are wrapped
    // alike, including the 20 that construct their screen directly, so a row can later switch
    // between screen<> and keyed without anyone having to think about the missing page.
    for (ToolSearchEntry& row : rows) {
        // The old builder is moved into the capture before the new one is assigned to the same
        // member. The order matters: a lambda that reached back to row.builder would find itself
        // there and call itself without end. The title is captured by value too, since the builder
        // runs long after this loop and its row reference are gone, and an entry copied out of the
        // table must still work by itself. The title stays in the row as well, because it is
        // copied and not moved.
        row.builder = [build = std::move(row.builder), title = row.title] {
            // The original builder runs once per opening and its result is kept in page for both
            // the test and the return. Calling it a second time would construct another page and
            // leave the first without an owner. A non-null page is passed on unchanged, so the
            // wrapper adds nothing to a tool whose screen is available.
            if (QWidget* page = build())
                return page;
            // Reached when a keyed row has no page to give. The substitute is a fresh widget
            // without a parent, so the caller takes it over exactly as it would a real page. Its
            // object name is made from the row title: for row 29 it is "placeholder-Pazar". The 62
            // titles are all different, so the name tells which tool is pending, and renaming a
            // title changes this name too. The pending text is stored as UTF-8 and has to be
            // decoded before it is shown.
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("placeholder-") + title);
            buildPlaceholderPage(page, title, QString::fromUtf8(kToolPendingText));
            return page;
        };
    }
    // The rows leave only after the whole loop has run, so no caller can get hold of an entry
    // whose builder still returns null for an unregistered page. Returning the local vector by
    // name lets it be moved or built in place, without copying the rows.
    return rows;
}

} // namespace

// Hands out a reference to the single shared table. It stays valid until static objects are
// destroyed at program exit, so callers may keep pointers to entries instead of copying them. The
// vector is const: rows cannot be added, removed or rewired at run time, and a changed list means
// a change in makeTable.
const std::vector<ToolSearchEntry>& toolSearchTable()
{
    // Initialised the first time control passes here; later calls skip makeTable. The language
    // makes this initialisation thread-safe, and if makeTable throws, the next call tries again.
    // The pageByKey calls for the 42 keyed rows therefore happen once, at this moment, and the
    // builders they return are reused for every later opening. Being local to the function, the
    // table also does not depend on the order in which global objects of other source files are
    // constructed.
    static const std::vector<ToolSearchEntry> table = makeTable();
    return table;
}

// Connects the table to the search code declared in notes/tool_search.h. The dependency runs one
// way: this file knows the search, while the search receives a function and needs no screen header
// for it. What is registered is the accessor and not a finished vector, so this function does not
// build the rows itself.
void installToolSearchTable()
{
    // The written return type is needed. Without it the lambda would deduce a plain vector and
    // copy all 62 rows, with their strings and builders, on every call, and a reference kept to
    // such a result could outlive it. The lambda captures nothing, so it holds no state that could
    // expire while it stays registered.
    setToolTableSource([]() -> const std::vector<ToolSearchEntry>& { return toolSearchTable(); });
}

} // namespace rudo
