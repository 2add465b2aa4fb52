// The supplier register: the stored map, the list order, unreadable records,
// and the list screen with its dialog in register and pick mode, a failing
// and a locked box, and the pictures.
#include "../finance/ui/finance_screen_test.h"
#include "../personal/locked_box.h"
#include "common/failing_box.h"
#include "office/office_boxes.h"
#include "office/supplier_repository.h"
#include "office/ui/supplier_list_screen.h"
#include "personal/record_box.h"
#include "storage/safe_decode.h"
#include "widgets/app_bar.h"
#include "widgets/style_helpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::waitFor;

namespace {

// The finance screens' fixture opens be_suppliers with the finance boxes.
class SupplierTest : public test::FinanceScreenTest {
protected:
    // Clicks the real add button and returns the dialog found by its object name. The tests assert
    // that the result is not null before they pass it to title() or field(), because both call
    // findChild on it at once.
    QDialog* openAdd(SupplierListScreen* list)
    {
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        return dialog(QStringLiteral("depo-dialogu"));
    }
    static QString title(QDialog* d) { return d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(); }
    // The name goes through fromLatin1, so the object names passed here must be plain ASCII, as
    // "depo-adi" is.
    static QLineEdit* field(QDialog* d, const char* name)
    {
        return d->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Returns the text of the row's first extra line, or an empty string when the row has none.
    // The empty case matters: the edit test waits for it to see that phone, balance and note are
    // all gone.
    static QString secondLine(SupplierListScreen* list, int row)
    {
        const RecordRow& r = list->listModel()->row(row);
        return r.lines.empty() ? QString() : r.lines.front().text;
    }
};

} // namespace

TEST_F(SupplierTest, StoresSixKeysReadsMissingFieldsAndSkipsWrongKinds)
{
    // The name has spaces around it to show that add() trims them. The balance is a given 0.0,
    // which must be stored as a number and not be taken for "no balance".
    const Supplier s = SupplierRepository().add(QStringLiteral("  Selçuk Ecza  "), QStringLiteral("0212"), 0.0);
    const Record stored = *RecordBox(kSuppliersBox).get(s.id);
    // The keys are collected in the order the record yields them, and comparing two lists heeds
    // order, so the check below pins the sequence as well as the names.
    QStringList keys;
    for (const auto& [key, value] : stored.items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, QStringList({"id", "name", "phone", "runningBalance", "note", "createdAt"}));
    EXPECT_EQ(stored["name"], "Selçuk Ecza");
    EXPECT_EQ(stored["runningBalance"], 0.0);
    // The note was left out of the add() call, so its key is present and holds null.
    EXPECT_TRUE(stored["note"].is_null());
    // Reading the stored map back must give an equal supplier, so a field that toMap and fromMap
    // treat differently would show up here.
    EXPECT_EQ(Supplier::fromMap(stored), s);

    // From here the test writes raw records into the box, past the repository, because add() could
    // not produce these shapes.
    auto box = BoxStore::box(kSuppliersBox);
    // The records an earlier version wrote ({id, name, createdAt}) still read.
    box->put(QStringLiteral("old"),
             Record{{"id", "old"}, {"name", "Alliance"}, {"createdAt", "2024-05-01T10:00:00.000"}});
    // The balance is an integer here, and it must read as 150.0 like a stored double.
    box->put(QStringLiteral("int"), Record{{"id", "int"}, {"name", "Hedef"}, {"runningBalance", 150}});
    // Three records that must be skipped: b1 has a number as its name, b2 has its balance as text,
    // and b3 has no id.
    box->put(QStringLiteral("b1"), Record{{"id", "b1"}, {"name", 3}});
    box->put(QStringLiteral("b2"), Record{{"id", "b2"}, {"name", "X"}, {"runningBalance", "12"}});
    box->put(QStringLiteral("b3"), Record{{"name", "Y"}});
    const std::vector<Supplier> all = SupplierRepository().all();
    // The box holds six records: the added one, "old", "int" and the three bad ones. Three come
    // back, sorted as Alliance, Hedef, Selçuk Ecza. The size is asserted because the lines below
    // index into the vector.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, QStringLiteral("Alliance"));
    // A missing balance reads as no value, not as 0.
    EXPECT_FALSE(all[0].runningBalance);
    EXPECT_EQ(all[0].createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    EXPECT_EQ(all[1].runningBalance, 150.0);
    // The skipped records b1, b2 and b3 are counted under the box's name.
    EXPECT_EQ(CorruptRecords::counts().value(kSuppliersBox), 3);
}

TEST_F(SupplierTest, ListsByThePlainLowerCasedNameWithTurkishInitialsAfterZ)
{
    // The names are added out of order and in mixed case. Lower-cased, "abc" comes before "abd",
    // so ABD lands second. The letters ç, ö and ş have higher code points than z, so they follow
    // "zeta"; a Turkish collation would put Çağrı right after the names in a.
    for (const char* name : {"Çağrı Ecza", "zeta", "ABD", "abc", "Özgür", "Şifa"})
        SupplierRepository().add(QString::fromUtf8(name));
    QStringList names;
    for (const Supplier& s : SupplierRepository().all())
        names << s.name;
    EXPECT_EQ(names, QStringList({"abc", "ABD", "zeta", "Çağrı Ecza", "Özgür", "Şifa"}));
}

TEST_F(SupplierTest, TheDialogAddsEditsAndClearsTheBalance)
{
    auto* list = push(new SupplierListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Depo/Firma Listesi"));
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Henüz depo/firma eklenmedi."));
    EXPECT_EQ(list->addButton()->toolTip(), QStringLiteral("Yeni Depo/Firma"));

    QDialog* d = openAdd(list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(title(d), QStringLiteral("Yeni Depo/Firma"));
    QLineEdit* name = field(d, "depo-adi");
    // Focus arrives through the event loop, so it is waited for and not read straight away.
    EXPECT_TRUE(waitFor([&] { return name->hasFocus(); }));
    // Three spaces are not empty as typed but are empty once trimmed, so saving must be refused
    // and the dialog must stay open.
    QTest::keyClicks(name, QStringLiteral("   "));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("depo-adi-hatasi"))->text(), QStringLiteral("Zorunlu alan"));
    EXPECT_TRUE(hasFieldError(name));
    // The phone is optional, so its empty field gets no error frame.
    EXPECT_FALSE(hasFieldError(field(d, "depo-telefon")));
    EXPECT_TRUE(SupplierRepository().all().empty());

    name->setText(QStringLiteral(" Selçuk Ecza Deposu "));
    field(d, "depo-telefon")->setText(QStringLiteral(" 0212 555 00 00 "));
    // The digits are typed key by key because the field formats as it goes: the last two become
    // the decimals, so 123456 turns into 1.234,56.
    QTest::keyClicks(field(d, "depo-bakiye"), QStringLiteral("123456"));
    EXPECT_EQ(field(d, "depo-bakiye")->text(), QStringLiteral("1.234,56"));
    d->findChild<QPlainTextEdit*>(QStringLiteral("depo-notu"))->setPlainText(QStringLiteral("Pazartesi sipariş"));
    press(d, QStringLiteral("Kaydet"));
    // The row appears after the press has been handled, so the test waits for the list to hold it
    // before it reads the repository.
    ASSERT_TRUE(waitFor([&] { return list->listModel()->rowCount() == 1; }));
    Supplier stored = SupplierRepository().all().at(0);
    EXPECT_EQ(stored.name, QStringLiteral("Selçuk Ecza Deposu"));
    EXPECT_EQ(stored.phone, QStringLiteral("0212 555 00 00"));
    EXPECT_EQ(stored.runningBalance, 1234.56);
    // The line joins phone, balance and note with a middle dot, in that order.
    EXPECT_EQ(secondLine(list, 0), QStringLiteral("0212 555 00 00 · Cari: 1.234,56 TL · Pazartesi sipariş"));

    // The search reads the phone and the note too.
    for (const char* query : {"555", "PAZARTESİ", "selçuk"}) {
        // 555 is found in the phone, PAZARTESİ with its dotted capital in the note, and selçuk in
        // the name.
        list->setQuery(QString::fromUtf8(query));
        EXPECT_EQ(list->listModel()->rowCount(), 1) << query;
    }
    list->setQuery(QStringLiteral("nakliye"));
    EXPECT_EQ(list->listModel()->rowCount(), 0);
    // The query is emptied again so that row 0 exists for the click below.
    list->setQuery({});

    // A tap opens the edit dialog with the stored values; emptied fields clear them.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    d = dialog(QStringLiteral("depo-dialogu"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(title(d), QStringLiteral("Depo/Firma Düzenle"));
    EXPECT_EQ(field(d, "depo-bakiye")->text(), QStringLiteral("1.234,56"));
    // Emptying the balance must store null and not 0, since 0,00 is a balance of its own, as shown
    // further down.
    field(d, "depo-bakiye")->clear();
    field(d, "depo-telefon")->setText(QStringLiteral("  "));
    d->findChild<QPlainTextEdit*>(QStringLiteral("depo-notu"))->clear();
    press(d, QStringLiteral("Kaydet"));
    // The line is empty once phone, balance and note are all gone, so this one wait covers the
    // three cleared fields.
    ASSERT_TRUE(waitFor([&] { return secondLine(list, 0).isEmpty(); }));
    EXPECT_TRUE((*RecordBox(kSuppliersBox).get(stored.id))["runningBalance"].is_null());
    // The phone field held two spaces, which count as no phone.
    EXPECT_FALSE(SupplierRepository().all().at(0).phone);

    // A balance of 0,00 is kept and shown; a negative one keeps its sign.
    stored = SupplierRepository().all().at(0);
    // The supplier was read again just above. The older copy still has the phone and the note, and
    // updating with it would write them back.
    stored.runningBalance = 0.0;
    SupplierRepository().update(stored);
    list->reload();
    EXPECT_EQ(secondLine(list, 0), QStringLiteral("Cari: 0,00 TL"));
    stored.runningBalance = -250.5;
    SupplierRepository().update(stored);
    list->reload();
    EXPECT_EQ(secondLine(list, 0), QStringLiteral("Cari: -250,50 TL"));
    // Opens the record and saves it untouched. The balance goes to text and back on the way, and
    // -250.5 must keep its sign and its decimals.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    d = dialog(QStringLiteral("depo-dialogu"));
    ASSERT_NE(d, nullptr);
    press(d, QStringLiteral("Kaydet"));
    ASSERT_TRUE(waitFor([&] { return !d || !d->isVisible(); }));
    EXPECT_EQ(SupplierRepository().all().at(0).runningBalance, -250.5);

    // "Vazgeç" writes nothing.
    d = openAdd(list);
    ASSERT_NE(d, nullptr);
    field(d, "depo-adi")->setText(QStringLiteral("Yeni"));
    press(d, QStringLiteral("Vazgeç"));
    ASSERT_TRUE(waitFor([&] { return !d || !d->isVisible(); }));
    // Still the one supplier from the start of the test; the name typed before the cancel was
    // dropped.
    EXPECT_EQ(SupplierRepository().all().size(), 1u);
}

TEST_F(SupplierTest, PickModeReturnsATappedOrANewSupplierAndOffersNoEditOrDelete)
{
    const Supplier hedef = SupplierRepository().add(QStringLiteral("Hedef Ecza"));
    // The argument true turns on pick mode, where a tap returns the supplier and does not open the
    // edit dialog.
    auto* picker = push(new SupplierListScreen(true));
    EXPECT_EQ(picker->appBar()->title(), QStringLiteral("Depo/Firma Seç"));
    EXPECT_FALSE(picker->listModel()->hasMenu(0));
    EXPECT_EQ(picker->listModel()->row(0).trailingGlyph, QStringLiteral("chevron_right"));
    test::FinanceScreenTest::clickRow(picker->listView(), 0, &RecordRowDelegate::Parts::text);
    // push() left the screen's result task in pushed. Running it to its end yields what the screen
    // closed with, and the whole supplier is compared, not just its id. The task is moved out, so
    // the next push must supply a new one.
    EXPECT_EQ(pickedSupplier(test::runTask(std::move(*pushed))), hedef);

    picker = push(new SupplierListScreen(true));
    QDialog* d = openAdd(picker);
    ASSERT_NE(d, nullptr);
    field(d, "depo-adi")->setText(QStringLiteral("Nevzat Ecza"));
    press(d, QStringLiteral("Kaydet"));
    // Saving a new supplier in pick mode closes the picker with it, with no second tap on the new
    // row.
    const std::optional<Supplier> added = pickedSupplier(test::runTask(std::move(*pushed)));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("Nevzat Ecza"));
    EXPECT_EQ(SupplierRepository().all().size(), 2u);

    auto* list = push(new SupplierListScreen);
    // The same box opened without pick mode gives the row its menu again.
    EXPECT_TRUE(list->listModel()->hasMenu(0));
}

TEST_F(SupplierTest, AFailingBoxShowsTheErrorAndKeepsTheDialogFilledALockedOneOffersNoAdd)
{
    // Installed before the screen is built, so the save below meets the failing box.
    test::FailingBox::install(kSuppliersBox);
    auto* list = push(new SupplierListScreen);
    QDialog* d = openAdd(list);
    ASSERT_NE(d, nullptr);
    field(d, "depo-adi")->setText(QStringLiteral("Selçuk Ecza"));
    // By the rule of the last two digits, 500 means 5,00, which is what the field must still show
    // after the failure.
    QTest::keyClicks(field(d, "depo-bakiye"), QStringLiteral("500"));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(waitFor([&] { return notice() == QStringLiteral("Kaydedilemedi: Disk dolu."); }))
        << notice().toStdString();
    // The dialog stays open with its input, so the user can try again without retyping.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(field(d, "depo-adi")->text(), QStringLiteral("Selçuk Ecza"));
    EXPECT_EQ(field(d, "depo-bakiye")->text(), QStringLiteral("5,00"));
    press(d, QStringLiteral("Vazgeç"));
    ASSERT_TRUE(waitFor([&] { return !d || !d->isVisible(); }));
    // The first list leaves the shell and its task is dropped before the boxes under it are
    // closed.
    shell->pop();
    pushed.reset();

    // A locked box: the list says why it shows nothing and offers no add.
    BoxStore::closeAll();
    // The fixture had opened the box normally, so all boxes are closed first and this one is
    // opened again as locked.
    test::openWithLockedBox(kSuppliersBox);
    list = push(new SupplierListScreen);
    EXPECT_EQ(list->shownEmptyText(), lockedSectionText({kSuppliersBox}));
    EXPECT_TRUE(list->shownEmptyText().startsWith(QStringLiteral("Bu bölümün kayıtları açılamadı")));
    // isVisibleTo asks whether the button would show if the list did, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));
}

TEST_F(SupplierTest, ListAndDialogAsPictures)
{
    // The three suppliers give three row shapes: a long name with every detail, a negative balance
    // alone, and a bare name.
    SupplierRepository().add(QStringLiteral("Selçuk Ecza Deposu İstanbul Anadolu Yakası Şubesi"),
                             QStringLiteral("0216 555 00 00"), 1234567.89,
                             QStringLiteral("Siparişler pazartesi ve perşembe"));
    SupplierRepository().add(QStringLiteral("Hedef Alliance"), std::nullopt, -250.5);
    SupplierRepository().add(QStringLiteral("Nevzat Ecza"));
    auto* list = push(new SupplierListScreen);
    screenshots(QStringLiteral("supplier_list"));
    // Row 0 is Hedef Alliance, as the list sorts by name, so the dialog pictures show the negative
    // balance.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    QDialog* d = dialog(QStringLiteral("depo-dialogu"));
    ASSERT_NE(d, nullptr);
    screenshots(QStringLiteral("supplier_dialog"));
    EXPECT_TRUE(test::saveScreenshot(d, QStringLiteral("supplier_dialog_only")));
    press(d, QStringLiteral("Vazgeç"));
}
