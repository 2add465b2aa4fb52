/*
 * Lays out a page that shows a calculator's title and a centred notice that it is not ready; the
 * derived page adds only its object name, title and source list, the last two readable without
 * creating the page.
 */
#include "calculators/ui/practice_calculator_placeholders.h"

#include "calculators/ui/calc_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

PendingCalculatorPage::PendingCalculatorPage(const QString& title, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(title);
    QVBoxLayout* root = calcScreenFrame(this, title);
    // This stretch and the equal one after the text share the spare height, so the notice stays
    // centred at any page size.
    root->addStretch(1);
    auto* text = calcText(pendingText(), 15, QFont::Normal, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("calc-pending"));
    text->setAlignment(Qt::AlignCenter);
    root->addWidget(text);
    root->addStretch(1);
}

QString PendingCalculatorPage::pendingText() { return QStringLiteral("Bu hesaplayıcı henüz hazır değil."); }

// title() runs before the base is constructed, which works because it is static and reads no
// member.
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

} // namespace rudo
