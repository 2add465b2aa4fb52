/*
 * Covers three linked screens: the price calculation, the entry of the tariff it needs, and the
 * risk score. The tariff is the shared state: the entry screen writes it to the settings box
 * through MajistralTarifeRepository, and the price screen reads it again once the entry page has
 * closed. Tests that cross from one screen to the other therefore wait for that new read and not
 * just for the page change. The risk screen uses no tariff and is tested alone, by clicking its
 * choices.
 */
#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/majistral_hesap_screen.h"
#include "calculators/ui/majistral_risk_screen.h"
#include "calculators/ui/majistral_tarife_giris_screen.h"
#include "calculators/ui/practice_parts.h"
#include "common/failing_box.h"
#include "compounding/majistral_tarife.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"
#include "widgets/app_shell.h"
#include "widgets/segment_selector.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class MajistralScreensTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The repository keeps the tariff in this box, so it must be open before a screen or a
        // test reads or writes one.
        BoxStore::openBox(kSettingsBox);
    }
};

// Gives an empty string for a missing or hidden label, so comparing with "" accepts either case.
QString labelText(QWidget* root, const QString& name)
{
    settle();
    auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
}

// The shell with the price screen as its root, shown.
struct PriceShell {
    AppShell shell;
    // Handed to the shell as its root page in the constructor; the struct itself does not delete
    // it.
    MajistralHesapScreen* price = new MajistralHesapScreen;
    PriceShell()
    {
        shell.setRoot(price);
        shell.resize(1000, 720);
        shell.show();
        settle();
    }
    // Returns nullptr if the entry page does not become current in time. A caller that needs the
    // page after a failed opening would dereference null, so the first test asserts it.
    MajistralTarifeGirisScreen* openEntry()
    {
        QTest::mouseClick(price->findChild<QToolButton*>(QStringLiteral("majistral-tarife-duzenle")), Qt::LeftButton);
        waitFor([&] { return qobject_cast<MajistralTarifeGirisScreen*>(shell.currentPage()) != nullptr; });
        return qobject_cast<MajistralTarifeGirisScreen*>(shell.currentPage());
    }
    // Saves the entry and waits until the price screen has read the tariff again.
    void saveEntry(MajistralTarifeGirisScreen* entry)
    {
        // The count is taken before the click. The page can change back before the tariff is read,
        // and a check of the page alone could then look at a form that still shows the old tariff.
        const int reads = price->tariffReads();
        QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("tarife-kaydet-dugme")), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return shell.currentPage() == price && price->tariffReads() > reads; }));
    }
    QString snack() const { return shell.snackBars()->currentText(); }
};

// Opens every type card of the tariff entry, so that its fields take typing.
void expandAll(QWidget* entry)
{
    for (CollapsibleCard* card : entry->findChildren<CollapsibleCard*>())
        card->setExpanded(true);
    settle();
}

void choose(MajistralHesapScreen* s, const QString& label)
{
    auto* box = s->findChild<QComboBox*>(QStringLiteral("majistral-tur"));
    // findText returns -1 for a label that is not in the list. The assertion then leaves just this
    // helper, and the calling test carries on with the failure recorded.
    const int index = box->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    box->setCurrentIndex(index);
    // QComboBox emits activated when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand.
    emit box->activated(index);
}

// Waits for the confirmation to appear and returns nullptr if it does not. The visibility check
// matters on the second use in a test, when the dialog closed before may still be among the
// top-level widgets.
QDialog* clearingDialog()
{
    QDialog* found = nullptr;
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("tarife-sil-onay") && w->isVisible())
                found = qobject_cast<QDialog*>(w);
        return found != nullptr;
    });
    return found;
}

// Matches the full button text and returns nullptr when no button carries it.
QPushButton* dialogButton(QDialog* d, const QString& text)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(MajistralScreensTest, EmptyTariffAsksForTheTariffFirst)
{
    PriceShell ui;
    MajistralHesapScreen* s = ui.price;
    EXPECT_TRUE(s->findChild<QWidget*>(QStringLiteral("majistral-empty"))->isVisibleTo(s));
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("majistral-form"))->isVisibleTo(s));
    EXPECT_EQ(s->findChild<CalcSourcesCard*>()->sourceLabels().size(), 7);
    EXPECT_TRUE(s->findChild<CalcSourcesCard*>()->sourceLabels().last()->text().contains(
        QStringLiteral("TEB'in majistral hesap sırasıyla aynıdır")));

    MajistralTarifeGirisScreen* entry = ui.openEntry();
    ASSERT_NE(entry, nullptr);
    // VAT and the night duty factor come with defaults, while the other fields checked below start
    // empty.
    EXPECT_EQ(field(entry, QStringLiteral("tarife-kdv"))->text(), QStringLiteral("10,00"));
    EXPECT_EQ(field(entry, QStringLiteral("tarife-nobet"))->text(), QStringLiteral("1,50"));
    for (const char* key : {"tarife-tarih", "tarife-steril", "tarife-tarti", "tarife-surup-tutar", "tarife-diger-ggp"})
        EXPECT_EQ(field(entry, QString::fromUtf8(key))->text(), QString()) << key;
    // The cards start closed; a piece-based type hides its block fields.
    auto* capsule = entry->findChild<CollapsibleCard*>(QStringLiteral("tarife-tur-sert_kapsul"));
    EXPECT_FALSE(capsule->isExpanded());
    QTest::mouseClick(capsule->header(), Qt::LeftButton);
    EXPECT_TRUE(capsule->isExpanded());
    // Work priced by the piece has no base quantity and no blocks, so the limit field is hidden
    // and the amount is labelled as a price per piece.
    EXPECT_FALSE(field(entry, QStringLiteral("tarife-sert_kapsul-ustLimit"))->isVisibleTo(entry));
    EXPECT_EQ(field(entry, QStringLiteral("tarife-sert_kapsul-tutar"))->label(),
              QStringLiteral("Adet başına işçilik (TL)"));

    ui.saveEntry(entry);
    // The two defaults do not count as amounts: the save succeeds, yet the price screen goes on
    // asking for a tariff.
    EXPECT_EQ(ui.snack(), QStringLiteral("Kaydedildi (henüz hiç tutar girilmedi)."));
    EXPECT_TRUE(s->findChild<QWidget*>(QStringLiteral("majistral-empty"))->isVisibleTo(s));
    EXPECT_EQ(MajistralTarifeRepository().read(), MajistralTarife());
}

TEST_F(MajistralScreensTest, PricesTheChosenTypeItemByItem)
{
    PriceShell ui;
    MajistralTarifeGirisScreen* entry = ui.openEntry();
    expandAll(entry);
    // Fills two types in different ways: syrup with 100 TL for up to 100 g plus 20 TL for a
    // further 50 g, and the other preparation with an overhead share and no labour amount. Both
    // must then be offered for pricing.
    type(entry, QStringLiteral("tarife-tarti"), QStringLiteral("5"));
    type(entry, QStringLiteral("tarife-nobet"), QStringLiteral("1.5"));
    type(entry, QStringLiteral("tarife-surup-tutar"), QStringLiteral("100"));
    type(entry, QStringLiteral("tarife-surup-ustLimit"), QStringLiteral("100"));
    type(entry, QStringLiteral("tarife-surup-bolunmusMiktar"), QStringLiteral("50"));
    type(entry, QStringLiteral("tarife-surup-bolunmusTutar"), QStringLiteral("20"));
    type(entry, QStringLiteral("tarife-diger-ggp"), QStringLiteral("100")); // filled by the overhead share alone
    ui.saveEntry(entry);
    EXPECT_EQ(ui.snack(), QStringLiteral("Tarife kaydedildi."));
    const MajistralTarife stored = MajistralTarifeRepository().read();
    EXPECT_EQ(stored.nobetCarpani, 1.5);
    // The field shows a percentage and the tariff stores a fraction: 10,00 becomes 0.1.
    EXPECT_EQ(stored.kdvOrani, 0.1);

    MajistralHesapScreen* s = ui.price;
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("majistral-empty"))->isVisibleTo(s));
    auto* types = s->findChild<QComboBox*>(QStringLiteral("majistral-tur"));
    // Only types with an amount are listed. None is selected in advance, so calculating at once
    // asks for the type.
    EXPECT_EQ(types->count(), 2);
    EXPECT_EQ(types->currentIndex(), -1);
    s->calculate();
    EXPECT_EQ(s->error(), QStringLiteral("Preparat türü seçin."));

    choose(s, QStringLiteral("Şurup / süspansiyon"));
    EXPECT_EQ(field(s, QStringLiteral("majistral-miktar"))->label(), QStringLiteral("Toplam miktar (gram)"));
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-miktar-yardim")),
              QStringLiteral("100,00 g'a kadar temel işçilik; üstünde her 50,00 g tam blok için ilave ücret."));
    // Only full blocks above the limit count. 149 g is 49 g over and adds nothing, 150 g adds one
    // block, and 260 g is 160 g over, which holds three full blocks: 100 + 3 × 20 = 160 TL.
    for (const auto& [quantity, labour, blocks] :
         {std::tuple{"100", "100,00 TL", ""}, std::tuple{"149", "100,00 TL", ""},
          std::tuple{"150", "120,00 TL", "1 ilave blok dahil"}, std::tuple{"260", "160,00 TL", "3 ilave blok dahil"},
          std::tuple{"2.5", "100,00 TL", ""}}) {
        type(s, QStringLiteral("majistral-miktar"), QString::fromUtf8(quantity));
        pressEnter(s, QStringLiteral("majistral-miktar"));
        EXPECT_EQ(labelText(s, QStringLiteral("majistral-iscilik")), QString::fromUtf8(labour)) << quantity;
        // With no extra block the note must be absent or empty, also when the previous quantity
        // had one.
        EXPECT_EQ(labelText(s, QStringLiteral("majistral-note-iscilik")), QString::fromUtf8(blocks)) << quantity;
    }
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-footer")),
              QStringLiteral("Kullanılan tarife: tarih girilmemiş — güncel olduğundan emin olun."));

    // The overhead-only type: 100 before VAT, 10 VAT, night duty 1.5 adds 55.
    choose(s, QStringLiteral("Diğer preparat"));
    // Choosing another type drops the old result, which belonged to syrup.
    EXPECT_FALSE(s->hasResult());
    type(s, QStringLiteral("majistral-miktar"), QStringLiteral("1"));
    // The switch and the surcharge label share one object name, and the type given to findChild
    // tells them apart.
    QTest::mouseClick(s->findChild<SwitchRow*>(QStringLiteral("majistral-nobet"))->toggle(), Qt::LeftButton);
    s->calculate();
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-iscilik")), QStringLiteral("0,00 TL"));
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-ara-toplam")), QStringLiteral("100,00 TL"));
    EXPECT_TRUE(visibleTexts(s).contains(QStringLiteral("KDV (%10,00)")));
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-kdv")), QStringLiteral("10,00 TL"));
    // The surcharge is taken on the sum including VAT: (100 + 10) × (1.5 − 1) = 55, for a total of
    // 165.
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-nobet")), QStringLiteral("55,00 TL"));
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-toplam")), QStringLiteral("165,00 TL"));
    // A switch clears the result; without night duty there is no surcharge line.
    QTest::mouseClick(s->findChild<SwitchRow*>(QStringLiteral("majistral-nobet"))->toggle(), Qt::LeftButton);
    EXPECT_FALSE(s->hasResult());

    // Two named rows without quantity or price, both ticked: weighing 10, no raw-material line.
    QTest::mouseClick(s->findChild<QAbstractButton*>(QStringLiteral("majistral-hammadde-ekle")), Qt::LeftButton);
    QList<CalcNumberField*> names = s->findChildren<CalcNumberField*>(QStringLiteral("hammadde-ad"));
    ASSERT_EQ(names.size(), 2);
    // Both name fields have the same object name, so a lookup by key could not single out the
    // second; the test types into the list entries directly.
    QTest::keyClicks(names[0]->lineEdit(), QStringLiteral("Salisilik asit"));
    QTest::keyClicks(names[1]->lineEdit(), QStringLiteral("Vazelin"));
    s->calculate();
    // Weighing is charged for each ticked material, 2 × 5 TL, even though neither row has a
    // quantity or price.
    EXPECT_EQ(labelText(s, QStringLiteral("majistral-tarti")), QStringLiteral("10,00 TL"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("majistral-hammadde")), nullptr);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("majistral-nobet")), nullptr);
    // Remove buttons only while there are two rows; a tick cleared by its label.
    QList<QAbstractButton*> removes = s->findChildren<QAbstractButton*>(QStringLiteral("hammadde-kaldir"));
    EXPECT_TRUE(removes[0]->isVisibleTo(s));
    TickRow* tick = s->findChildren<TickRow*>(QStringLiteral("hammadde-tarti"))[1];
    // The click lands in the middle of the label, away from the box, to show that the text
    // switches the tick as well.
    QTest::mouseClick(tick, Qt::LeftButton, {}, tick->label()->geometry().center());
    EXPECT_FALSE(tick->box()->isChecked());
    EXPECT_FALSE(s->hasResult());
    QTest::mouseClick(removes[1], Qt::LeftButton);
    settle();
    // The buttons are looked up again because the removed row may already be deleted, which would
    // leave the old list with a dangling pointer. The last row cannot be removed, so its button is
    // hidden.
    EXPECT_FALSE(s->findChildren<QAbstractButton*>(QStringLiteral("hammadde-kaldir"))[0]->isVisibleTo(s));

    // A number that cannot be read names its field.
    type(s, QStringLiteral("majistral-ambalaj"), QStringLiteral("1,2,3"));
    // A text with several commas is rejected and not cut down to 1,2, and the message names the
    // field by its label.
    s->calculate();
    EXPECT_EQ(s->error(), QStringLiteral("«Ambalaj bedeli (TL)» alanındaki sayı okunamadı."));
    EXPECT_FALSE(s->hasResult());
}

TEST_F(MajistralScreensTest, EntryReadsFieldsKeepsHiddenValuesAndClears)
{
    MajistralTarife start;
    start.tarih = QStringLiteral("01.01.2026");
    for (MajistralPreparat& p : start.preparatlar)
        if (p.id == QStringLiteral("sert_kapsul")) {
            p.tutar = 2;
            // Saving must carry this value along although no visible field shows it. A text with
            // two decimals could not return 7.125 unchanged, so a round trip through such a field
            // would be noticed.
            p.ustLimit = 7.125; // never shown for a piece-based type
        }
    start.kdvOrani = 0.185;
    MajistralTarifeRepository().write(start);

    PriceShell ui;
    MajistralTarifeGirisScreen* entry = ui.openEntry();
    // The stored fraction 0.185 is shown as a percentage with two decimals.
    EXPECT_EQ(field(entry, QStringLiteral("tarife-kdv"))->text(), QStringLiteral("18,50"));
    // Untouched, it saves the same tariff.
    ui.saveEntry(entry);
    EXPECT_EQ(MajistralTarifeRepository().read(), start);

    // "1,5" and "1.5" alike; "1.250,5" with a thousands point; an emptied date keeps the old one.
    entry = ui.openEntry();
    // Valid edits are mixed with one unreadable number on purpose: the save has to refuse them
    // together, so the stored tariff stays equal to start and the good edits are not written
    // alone.
    type(entry, QStringLiteral("tarife-nobet"), QStringLiteral("1,5"));
    type(entry, QStringLiteral("tarife-steril"), QStringLiteral("1.250,5"));
    type(entry, QStringLiteral("tarife-kdv"), QString());
    field(entry, QStringLiteral("tarife-tarih"))->lineEdit()->clear();
    type(entry, QStringLiteral("tarife-tarti"), QStringLiteral("1,2,3"));
    EXPECT_FALSE(entry->save());
    EXPECT_EQ(ui.snack(), QStringLiteral("«Tartı ücreti (TL, tartılı her hammadde için)» alanındaki sayı okunamadı."));
    EXPECT_EQ(MajistralTarifeRepository().read(), start);
    type(entry, QStringLiteral("tarife-tarti"), QStringLiteral("2.5"));

    // A failing write keeps the screen, its fields and the stored tariff.
    const std::shared_ptr<Box> real = BoxStore::box(kSettingsBox);
    // Swaps in a box whose writes fail. The real one is held in a shared pointer meanwhile, so
    // that it and its contents can be put back afterwards.
    FailingBox::install(kSettingsBox);
    EXPECT_FALSE(entry->save());
    EXPECT_EQ(ui.snack(), QStringLiteral("Tarife kaydedilemedi: Disk dolu."));
    EXPECT_EQ(ui.shell.currentPage(), entry);
    EXPECT_EQ(field(entry, QStringLiteral("tarife-steril"))->text(), QStringLiteral("1.250,5"));
    // Must come before the next save, which has to reach the real box.
    BoxStore::registerBox(kSettingsBox, real);

    ui.saveEntry(entry);
    MajistralTarife saved = MajistralTarifeRepository().read();
    EXPECT_EQ(saved.nobetCarpani, 1.5);
    EXPECT_EQ(saved.sterilizasyon, 1250.5);
    EXPECT_EQ(saved.tartiUcreti, 2.5);
    // Emptied fields differ in meaning: an emptied VAT is saved as 0, while an emptied date leaves
    // the stored date in place.
    EXPECT_EQ(saved.kdvOrani, 0);
    EXPECT_EQ(saved.tarih, QStringLiteral("01.01.2026"));
    EXPECT_EQ(saved.preparat(QStringLiteral("sert_kapsul"))->ustLimit, 7.125);

    // "Vazgeç" changes nothing; "Sil" removes the whole tariff and the price screen asks for it again.
    entry = ui.openEntry();
    QTest::mouseClick(entry->findChild<QToolButton*>(QStringLiteral("tarife-sil")), Qt::LeftButton);
    QDialog* dialog = clearingDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Vazgeç")), Qt::LeftButton);
    // Gives a clearing started by mistake time to take effect, so that the two checks below would
    // catch it.
    processEventsFor(20);
    EXPECT_EQ(ui.shell.currentPage(), entry);
    EXPECT_EQ(MajistralTarifeRepository().read(), saved);
    QTest::mouseClick(entry->findChild<QToolButton*>(QStringLiteral("tarife-sil")), Qt::LeftButton);
    dialog = clearingDialog();
    ASSERT_NE(dialog, nullptr);
    // Taken before the click for the same reason as in saveEntry: the new read is what proves the
    // price screen has followed the removal.
    const int reads = ui.price->tariffReads();
    QTest::mouseClick(dialogButton(dialog, QStringLiteral("Sil")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return ui.shell.currentPage() == ui.price && ui.price->tariffReads() > reads; }));
    EXPECT_EQ(MajistralTarifeRepository().read(), MajistralTarife());
    EXPECT_TRUE(ui.price->findChild<QWidget*>(QStringLiteral("majistral-empty"))->isVisibleTo(ui.price));
}

TEST_F(MajistralScreensTest, RefilledTariffNeedsTheTypeChosenAgain)
{
    MajistralTarife t;
    t.preparatlar[5].tutar = 2; // sert_kapsul
    MajistralTarifeRepository().write(t);
    PriceShell ui;
    choose(ui.price, QStringLiteral("Sert kapsül"));
    type(ui.price, QStringLiteral("majistral-miktar"), QStringLiteral("30"));
    ui.price->calculate();
    // Work by the piece multiplies: 30 × 2 TL = 60 TL.
    EXPECT_EQ(labelText(ui.price, QStringLiteral("majistral-iscilik")), QStringLiteral("60,00 TL"));

    MajistralTarifeGirisScreen* entry = ui.openEntry();
    expandAll(entry);
    // Replaces the one filled type with another, so the list again has one entry but a different
    // one. Keeping index 0 would silently turn the chosen capsule into syrup; the selection must
    // become empty instead.
    type(entry, QStringLiteral("tarife-sert_kapsul-tutar"), QString());
    type(entry, QStringLiteral("tarife-surup-tutar"), QStringLiteral("10"));
    ui.saveEntry(entry);
    EXPECT_FALSE(ui.price->hasResult());
    auto* types = ui.price->findChild<QComboBox*>(QStringLiteral("majistral-tur"));
    EXPECT_EQ(types->currentIndex(), -1);
    EXPECT_EQ(types->count(), 1);
    // The typed quantity does not belong to a type and survives the new tariff.
    EXPECT_EQ(field(ui.price, QStringLiteral("majistral-miktar"))->text(), QStringLiteral("30"));
}

TEST_F(MajistralScreensTest, RiskFollowsTheChoices)
{
    MajistralRiskScreen s;
    s.resize(1000, 720);
    s.show();
    processEventsFor(50);
    // Clicks one answer row by its key, which holds the criterion and the letter of the answer.
    const auto pick = [&](const char* key) {
        QTest::mouseClick(s.findChild<QAbstractButton*>(QString::fromUtf8(key)), Qt::LeftButton);
    };
    pick("risk-tur-a");
    pick("risk-etki-a");
    pick("risk-islem-b");
    // Three of the four required criteria are answered, so there is no product yet, just a hint.
    // Criterion 2, the quantity, is not in the hint because it already has a factor of 1.
    EXPECT_EQ(s.shownProduct(), std::nullopt);
    EXPECT_EQ(labelText(&s, QStringLiteral("risk-ipucu")),
              QStringLiteral("Sonuç için 1, 3, 4 ve 5. ölçütlerde birer seçim yapın."));
    pick("risk-tedarik-e");
    // 5 × 1 × 5 × 4 × 1 is exactly 100, the highest product that still counts as low risk.
    EXPECT_EQ(labelText(&s, QStringLiteral("risk-puan")), QStringLiteral("100"));
    EXPECT_EQ(labelText(&s, QStringLiteral("risk-carpim")), QStringLiteral("5 × 1 × 5 × 4 × 1"));
    EXPECT_EQ(s.findChild<CalcColorBox*>(QStringLiteral("risk-bant"))->text(),
              QStringLiteral("Düşük riskli preparat (≤ 100)"));
    EXPECT_EQ(shownResult(&s)->accent(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(labelText(&s, QStringLiteral("risk-kalite")),
              QStringLiteral("Kalite sistemi: PIC/S GPP Kılavuzu (PE 010, iyi hazırlama uygulamaları) esas alınmalı."));
    // Raises one factor from 4 to 5, so the product goes to 125, and band and colour must change
    // without a separate calculation step.
    pick("risk-islem-a");
    EXPECT_EQ(labelText(&s, QStringLiteral("risk-puan")), QStringLiteral("125"));
    EXPECT_EQ(s.findChild<CalcColorBox*>(QStringLiteral("risk-bant"))->text(),
              QStringLiteral("Yüksek riskli preparat (> 100)"));
    EXPECT_EQ(shownResult(&s)->accent(), QColor(0xC6, 0x28, 0x28));

    // 54 becomes 108 when the quantity factor goes from 1 to 2.
    pick("risk-tur-f");
    pick("risk-etki-b");
    pick("risk-islem-c");
    pick("risk-tedarik-c");
    EXPECT_EQ(s.shownProduct(), 54);
    auto* scale = s.findChild<SegmentSelector*>(QStringLiteral("risk-miktar-secim"));
    QTest::mouseClick(scale->button(1), Qt::LeftButton);
    // Doubling 54 crosses the limit of 100, so the quantity alone can turn a low-risk preparation
    // into a high-risk one.
    EXPECT_EQ(s.shownProduct(), 108);
    EXPECT_EQ(shownResult(&s)->accent(), QColor(0xC6, 0x28, 0x28));
    // A choice can change but the chosen row stays chosen when clicked again.
    pick("risk-tedarik-c");
    EXPECT_TRUE(s.findChild<QAbstractButton*>(QStringLiteral("risk-tedarik-c"))->isChecked());
}

TEST_F(MajistralScreensTest, LookRightWideAndNarrowWithLargeText)
{
    MajistralTarife t;
    t.preparatlar[0].tutar = 150;
    t.preparatlar[0].ustLimit = 100;
    t.preparatlar[0].bolunmusMiktar = 50;
    t.preparatlar[0].bolunmusTutar = 25;
    t.tartiUcreti = 5;
    t.tarih = QStringLiteral("29.08.2026");
    for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("wide")},
                                            std::tuple{QSize(380, 720), 1.3, QStringLiteral("narrow")}}) {
        applyAppearance(Brightness::light, scale);
        // The first pass leaves a tariff in the box, so it is cleared here; otherwise the second
        // pass would not show the empty state.
        MajistralTarifeRepository().clear();
        {
            MajistralHesapScreen empty;
            lookAt(&empty, size, QStringLiteral("majistral_empty_") + name);
            expectFitsWidth(&empty, name);
        }
        // Written before the price screen is built, because the type is chosen right after
        // construction and must already be in the list.
        MajistralTarifeRepository().write(t);
        {
            MajistralHesapScreen s;
            choose(&s, t.preparatlar[0].ad);
            // 260 g gives three blocks above the limit, 150 + 3 × 25 TL of labour, so the picture
            // includes the line for extra blocks.
            type(&s, QStringLiteral("majistral-miktar"), QStringLiteral("260"));
            type(&s, QStringLiteral("hammadde-miktar"), QStringLiteral("12,5"));
            type(&s, QStringLiteral("hammadde-fiyat"), QStringLiteral("3,20"));
            s.calculate();
            ASSERT_TRUE(s.hasResult());
            lookAt(&s, size, QStringLiteral("majistral_price_") + name);
            expectFitsWidth(&s, name);
        }
        {
            MajistralTarifeGirisScreen entry;
            entry.findChild<CollapsibleCard*>(QStringLiteral("tarife-tur-yagli_yari_kati"))->setExpanded(true);
            lookAt(&entry, size, QStringLiteral("majistral_tarife_") + name);
            expectFitsWidth(&entry, name);
        }
        {
            MajistralRiskScreen risk;
            // Uses click() because the screen has not been shown yet; unlike a simulated mouse
            // click, it does not depend on a position in the layout.
            for (const char* key : {"risk-tur-a", "risk-etki-a", "risk-islem-a", "risk-tedarik-a"})
                risk.findChild<QAbstractButton*>(QString::fromUtf8(key))->click();
            lookAt(&risk, size, QStringLiteral("majistral_risk_") + name);
            expectFitsWidth(&risk, name);
        }
    }
}
