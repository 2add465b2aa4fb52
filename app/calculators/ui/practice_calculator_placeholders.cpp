#include "calculators/ui/practice_calculator_placeholders.h"

#include "calculators/ui/calc_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

PendingCalculatorPage::PendingCalculatorPage(const QString& title, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(title);
    QVBoxLayout* root = calcScreenFrame(this, title);
    root->addStretch(1);
    auto* text = calcText(pendingText(), 15, QFont::Normal, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("calc-pending"));
    text->setAlignment(Qt::AlignCenter);
    root->addWidget(text);
    root->addStretch(1);
}

QString PendingCalculatorPage::pendingText() { return QStringLiteral("Bu hesaplayıcı henüz hazır değil."); }

KrediHesaplamaScreen::KrediHesaplamaScreen(QWidget* parent) : PendingCalculatorPage(title(), parent)
{
    setObjectName(QStringLiteral("krediHesaplamaScreen"));
}

QString KrediHesaplamaScreen::title() { return QStringLiteral("Kredi Hesaplama"); }

QStringList KrediHesaplamaScreen::sources()
{
    return {QStringLiteral("6502 sayılı Tüketicinin Korunması Hakkında Kanun ve Tüketici Kredisi Sözleşmeleri "
                           "Yönetmeliği (yıllık maliyet oranı kavramı)."),
            QStringLiteral("6802 sayılı Gider Vergileri Kanunu (Banka ve Sigorta Muameleleri Vergisi, BSMV). KKDF ve "
                           "BSMV oranları güncel mevzuata/banka teklifine göre sizin girdiğiniz değerlerdir."),
            QStringLiteral("Anüite ve iç verim oranı: Brealey RA, Myers SC, Allen F. Principles of Corporate Finance "
                           "(paranın zaman değeri).")};
}

EysPuanScreen::EysPuanScreen(QWidget* parent) : PendingCalculatorPage(title(), parent)
{
    setObjectName(QStringLiteral("eysPuanScreen"));
}

QString EysPuanScreen::title() { return QStringLiteral("EYS Yerleştirme Puanı (eczane açma/nakil)"); }

QStringList EysPuanScreen::sources()
{
    return {
        QStringLiteral("TİTCK, Eczacı Yerleştirme Sistemi (EYS) Kılavuzu, m.10 (hizmet puanı ve yerleştirme puanının "
                       "hesaplanması). Tam metin: HUKUK › KILAVUZLAR."),
        QStringLiteral("Eczacılar ve Eczaneler Hakkında Yönetmelik (RG 12.04.2014/28970) m.8-10 (nüfus kriteri, ilan, "
                       "elektronik başvuru ve yerleştirme)."),
        QStringLiteral("6197 sayılı Eczacılar ve Eczaneler Hakkında Kanun geçici m.3 (nüfusa göre eczane açma ve nakil "
                       "sınırlaması)."),
        QStringLiteral("İlçe katsayısı, Sanayi ve Teknoloji Bakanlığının ilçelerin sosyo-ekonomik gelişmişlik sıralaması "
                       "(SEGE) sınıflandırmasına dayanır; TİTCK güncel katsayıları yalnız https://eys.titck.gov.tr "
                       "kullanıcı panelinde (\"Katsayı Bilgisi\") gösterir."),
        QStringLiteral("İlçe kademeleri: T.C. Sanayi ve Teknoloji Bakanlığı Kalkınma Ajansları Genel Müdürlüğü, İlçelerin "
                       "Sosyo-Ekonomik Gelişmişlik Sıralaması Araştırması SEGE-2022, Yayın No 35, Araştırma Raporu No 8, "
                       "Şubat 2022, Ankara (ISBN 978-605-7679-34-5), Ek-1; 973 ilçe, 6 kademe. Uygulamadaki ilçe seçici "
                       "bu kademeyi TAHMİNİ katsayı olarak önerir."),
        QStringLiteral("Kurumun yayımladığı tek kamuya açık katsayı listesi 16.02.2015-17.03.2015 dönemine aittir (TİTCK "
                       "duyurusu \"EYS Güncel Kontenjan ve Katsayı Bilgileri Yayımı\", 414 ilçe); oradaki katsayılar da "
                       "1-6 aralığında tam sayıdır."),
        QStringLiteral("Geçmiş dönem taban puanları: TİTCK \"En Düşük Yerleştirme Puanı Listesi\" — 12.06.2025-11.07.2025 "
                       "dönemi ve 2026 yılı 1. dönem."),
    };
}

MajistralHesapScreen::MajistralHesapScreen(QWidget* parent) : PendingCalculatorPage(title(), parent)
{
    setObjectName(QStringLiteral("majistralHesapScreen"));
}

QString MajistralHesapScreen::title() { return QStringLiteral("Majistral fiyat hesabı (satış fiyatı)"); }

QStringList MajistralHesapScreen::sources()
{
    return {
        QStringLiteral("6197 sayılı Eczacılar ve Eczaneler Hakkında Kanun m.39: majistral ilaçların fiyat tarifesi Türk "
                       "Eczacıları Birliği tarafından hazırlanır ve Sağlık Bakanlığı (TİTCK) tarafından onaylanır."),
        QStringLiteral("6643 sayılı Türk Eczacıları Birliği Kanunu m.4/(e): tarife hazırlama görevi."),
        QStringLiteral("5510 sayılı Kanun m.72: Sağlık Hizmetleri Fiyatlandırma Komisyonu; \"Eczanelerde Üretilen İlaçlar "
                       "İçin Tarife\" (Medula) SGK'nın ödeyeceği bedeli belirler ve Majistral Tarife'den FARKLIDIR."),
        QStringLiteral("Sağlık Uygulama Tebliği (SUT) 4.1.4: majistral preparatlarda en fazla 10 günlük tedavi bedeli "
                       "ödenir (rapora bağlı ve doz/formül açıkça belirtilmişse 3 aylık); reçetede günlük doz "
                       "zorunludur; fiyatlandırmada Medula tarifesi esas alınır."),
        QStringLiteral("SGK Eczane Protokolü m.3.2.5 (terkibe giren ilaçların karekodlarının İTS'e bildirimi) ve "
                       "m.3.2.13.4(b) (majistral ilaç içeren reçetelerin manuel düzenlenebilmesi)."),
        QStringLiteral("Resmî Gazete 29.08.2026/33355, Sağlık Hizmetleri Fiyatlandırma Komisyonu kararı: Medula tarifesi "
                       "ve üst baremde %40 artış."),
        QStringLiteral("Hesap yapısı (işçilik + genel gider payı + hammadde + tartı + müstahzar + sterilizasyon + ambalaj, "
                       "üzerine KDV, nöbette çarpan) TEB Majistral Programı'nın hesap sırasıyla aynıdır; tutarlar "
                       "kullanıcı girişinden gelir."),
    };
}

MajistralRiskScreen::MajistralRiskScreen(QWidget* parent) : PendingCalculatorPage(title(), parent)
{
    setObjectName(QStringLiteral("majistralRiskScreen"));
}

QString MajistralRiskScreen::title() { return QStringLiteral("Majistral risk değerlendirmesi (Avrupa Konseyi)"); }

QStringList MajistralRiskScreen::sources()
{
    return {
        QStringLiteral("Avrupa Konseyi Bakanlar Komitesi Kararı CM/Res(2016)1, \"Eczanelerde hastaların özel ihtiyaçları "
                       "için hazırlanan tıbbi ürünlerin kalite ve güvenlilik güvencesi gereklilikleri\" (1 Haziran "
                       "2016), Not 1: Risk değerlendirmesi için model yöntem. Faktörler ve 100 sınırı bu nottan birebir "
                       "alınmıştır. Türkiye kararın ilgili devletler listesindedir."),
        QStringLiteral("Aynı karar, bölüm 5.2: hazırlamadan önce risk değerlendirmesi yapılmalıdır; dozaj şekli ve "
                       "uygulama yolu, hazırlanan miktar, farmakolojik etki, terapötik aralık, hazırlama işlemi ve "
                       "tedarik değerlendirilir. Bölüm 5.1: değerlendirme belgelenmelidir."),
        QStringLiteral("GMP: Avrupa Komisyonu 2003/94/EC Direktifi ve EudraLex Cilt 4. GPP: PIC/S PE 010, \"Sağlık "
                       "kuruluşlarında tıbbi ürün hazırlamada iyi uygulamalar kılavuzu\" (kararın tanımları, bölüm 2)."),
    };
}

} // namespace rudo
