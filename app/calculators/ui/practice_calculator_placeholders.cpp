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

} // namespace rudo
