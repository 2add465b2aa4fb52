// The pharmacy data import screen: routes, picking, importing, deleting.
#include "ui/pharmacy_ui_support.h"

#include "common/failing_box.h"
#include "common/themed_look.h"
#include "common/xlsx_fixture.h"

#include "core/secure_store.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "widgets/app_shell.h"
#include "widgets/segment_selector.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

// Pushes the page and keeps what it is popped with (the result may come after
// the test, when the shell completes its pages on the way out).
QCoro::Task<> recordPush(AppShell* shell, QWidget* page, std::shared_ptr<std::optional<QVariant>> result)
{
    // A QCoro task starts running at once, so the page is already pushed when recordPush() first
    // returns to its caller.
    auto pushing = shell->push(page);
    // Waits until the page is popped. The coroutine holds its own copy of the shared pointer, so
    // the target of the write below still exists however late that happens.
    QVariant r = co_await std::move(pushing);
    *result = r;
}

// Gives each test a fresh store, a fixed clock and a visible shell. A test calls open() first,
// because screen is null until then and the helpers below dereference it. The helpers find widgets
// by object name or accessible name and return what is shown, so renaming those in the screen
// breaks the tests. Actions run either as a click followed by waitFor(), or as a task driven to
// its end with runTask().
class PharmacyDataImportScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        box = BoxStore::openBox(kPharmacyDataBox);
        // The import dates in the status texts and the default sales period come from this clock,
        // so the expected strings contain 10.06.2025.
        TrClock::setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
        shell = std::make_unique<AppShell>();
        shell->resize(1000, 720);
        // A plain page that lies below the pushed screen.
        shell->setRoot(new QWidget);
        shell->show();
    }
    void TearDown() override
    {
        // The order matters: destroying the shell completes its pages, the event loop then lets
        // recordPush() finish, and only after that is its task dropped. The store closes last,
        // when no screen is left to use it.
        shell.reset();
        processEventsFor(10);
        pushing.reset();
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }

    // Opens the screen on the shell.
    PharmacyDataImportScreen* open()
    {
        // Handed to the shell by the push. The fixture keeps a plain pointer and never deletes the
        // screen.
        screen = new PharmacyDataImportScreen;
        // The task is kept in the fixture, since it usually ends after the test body.
        pushing.emplace(recordPush(shell.get(), screen, popped));
        processEventsFor(10);
        return screen;
    }

    void pickAll(const QStringList& paths)
    {
        // The answer must be in place before pick() opens the dialog.
        answerFileDialog(paths);
        runTask(screen->pick());
    }

    QWidget* needRow(PharmacyDataKind kind) const
    {
        // Null when the current route has no row for this kind.
        return screen->findChild<QWidget*>(QStringLiteral("need-") + kindName(kind));
    }
    QString needStatus(PharmacyDataKind kind) const
    {
        QWidget* row = needRow(kind);
        // A missing row gives a marker text, so the comparison fails readably and is not mistaken
        // for an empty status.
        return row ? row->findChild<QLabel*>(QStringLiteral("need-status"))->text() : QStringLiteral("<yok>");
    }
    QString statusLine() const
    {
        auto* l = screen->findChild<QLabel*>(QStringLiteral("status-line"));
        // A hidden line counts as empty, which lets the tests compare with QString() for "nothing
        // to say".
        return l && !l->isHidden() ? l->text() : QString();
    }
    QPushButton* button(const char* name) const
    {
        // Hidden buttons are skipped, so a null result means the user is not offered that action.
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->accessibleName() == QLatin1String(name) && !b->isHidden())
                return b;
        return nullptr;
    }
    QStringList texts(const char* objectName) const
    {
        QStringList out;
        for (QLabel* l : screen->findChildren<QLabel*>(QString::fromLatin1(objectName)))
            out << l->text();
        return out;
    }
    int rows(const char* objectName) const
    {
        return int(screen->findChildren<QWidget*>(QString::fromLatin1(objectName)).size());
    }

    // The delete dialog, answered with "Sil" or "Vazgeç"; its content text.
    QString answerDeleteDialog(bool yes)
    {
        QDialog* dialog = nullptr;
        // The dialog is its own top-level window and may appear only after some turns of the event
        // loop. If none shows up, the empty text returned below fails the caller's comparison.
        waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        if (!dialog)
            return {};
        // Copied before the click, which may close and destroy the dialog together with its label.
        const QString content = dialog->findChild<QLabel*>(QStringLiteral("dialogContent"))->text();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == (yes ? QStringLiteral("Sil") : QStringLiteral("Vazgeç")))
                QTest::mouseClick(b, Qt::LeftButton);
        return content;
    }

    std::shared_ptr<Box> box;
    std::unique_ptr<AppShell> shell;
    PharmacyDataImportScreen* screen = nullptr;
    // Empty until the page is popped, so a pop with a null QVariant can still be told from no pop
    // at all.
    std::shared_ptr<std::optional<QVariant>> popped = std::make_shared<std::optional<QVariant>>();
    std::optional<QCoro::Task<>> pushing;
    // Constructed before SetUp() opens the store, so it is first used in the test bodies. It lets
    // them check what was stored without asking the screen.
    PharmacyDataRepository repository;
};

} // namespace

TEST_F(PharmacyDataImportScreenTest, TenBackupFilesImportAndLeadBackToTheAnalysis)
{
    open();
    EXPECT_TRUE(screen->backupRoute());
    EXPECT_EQ(needStatus(PharmacyDataKind::products), QStringLiteral("eksik · gerekli"));
    EXPECT_EQ(needStatus(PharmacyDataKind::credit), QStringLiteral("eksik · isteğe bağlı"));
    EXPECT_EQ(statusLine(), QStringLiteral("Önce 2. adımda dosya seçin. Gerekli olup eksik kalanlar: Ürünler ve stok, "
                                           "Aylık satış, Alım faturaları."));
    ASSERT_TRUE(button("apply-button"));
    EXPECT_EQ(button("apply-button")->text(), QStringLiteral("Aktarılacak dosya yok"));
    EXPECT_FALSE(button("apply-button")->isEnabled());

    QString title;
    // The title is written when the dialog is asked for, not here, so the variable has to outlive
    // the pick.
    answerFileDialog(backupFiles(), &title);
    clickWhenShown(button("pick-button"));
    // Both conditions are needed: the screen is also idle before the pick has begun.
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy() && screen->picked().size() == 10; }));
    EXPECT_EQ(title, QStringLiteral("Listedeki dosyaların hepsini birlikte seçin"));
    EXPECT_EQ(needStatus(PharmacyDataKind::products), QStringLiteral("seçildi: urunler.csv · 2 satır"));
    EXPECT_EQ(needStatus(PharmacyDataKind::salesMonthly), QStringLiteral("seçildi: satis_aylik.csv · 3 satır"));
    EXPECT_EQ(needStatus(PharmacyDataKind::expiry), QStringLiteral("seçildi: miad.csv · 2 satır"));
    for (const auto& need : pharmacyBackupNeeds())
        EXPECT_TRUE(needStatus(need.kind).startsWith(QStringLiteral("seçildi: "))) << need.title.toStdString();
    EXPECT_EQ(statusLine(), QString()); // everything required is picked
    EXPECT_EQ(button("apply-button")->text(), QStringLiteral("10 dosyayı aktar"));
    EXPECT_FALSE(button("back-button"));

    clickWhenShown(button("apply-button"));
    ASSERT_TRUE(waitFor([&] { return screen->resultMessage().has_value(); }));
    EXPECT_EQ(statusLine(), QStringLiteral("10 dosya aktarıldı. Gerekli veriler tamam; analize dönebilirsiniz."));
    EXPECT_TRUE(screen->picked().empty());
    EXPECT_EQ(repository.datasets().size(), 10u);
    // Index 1 is the title of the second step, the one that counts loaded files.
    EXPECT_EQ(texts("step-title").value(1), QStringLiteral("Dosyaları seçin  ·  10 / 10 yüklü"));
    // Purchases carry dates, so the status shows the first and last one, here the same day, ahead
    // of the import date. Products have none and show only the import date.
    EXPECT_TRUE(needStatus(PharmacyDataKind::purchases)
                    .startsWith(QStringLiteral("yüklü: 1 satır · 15.03.2024 – 15.03.2024 · 10.06.2025")));
    EXPECT_EQ(needStatus(PharmacyDataKind::products), QStringLiteral("yüklü: 2 satır · 10.06.2025"));

    // A fresh pick of a stored kind says it replaces the old one.
    pickAll({backupFiles().at(0)});
    EXPECT_EQ(needStatus(PharmacyDataKind::products),
              QStringLiteral("seçildi: urunler.csv · 2 satır · eskisinin yerine geçecek"));
    EXPECT_FALSE(screen->resultMessage().has_value());
    // Only products are picked now, yet nothing is reported missing, because the stored monthly
    // sales and purchases count too.
    EXPECT_EQ(statusLine(), QString());
    runTask(screen->apply());

    clickWhenShown(button("back-button"));
    // The click only starts the pop; recordPush() stores the result once it is resumed.
    ASSERT_TRUE(waitFor([&] { return popped->has_value(); }));
    EXPECT_EQ(**popped, QVariant(true));
}

TEST_F(PharmacyDataImportScreenTest, ErrorRowsCancelledDialogsAndRowPicks)
{
    open();
    const QStringList files = backupFiles();
    // A header without rows: the kind is recognised from the columns, so the error can name it.
    const QString emptyExpiry = writeFile(QStringLiteral("miad_bos.csv"), "miad;barkod;adet\n");
    const QString unknown = writeFile(QStringLiteral("notlar.csv"), "a;b\n1;2\n");
    const QString pdf = writeFile(QStringLiteral("rapor.pdf"), "%PDF-1.4");
    pickAll({files[0], emptyExpiry, unknown, pdf});
    ASSERT_EQ(screen->picked().size(), 4u);
    // Four files are listed but one is importable; the other three stay visible as error rows.
    EXPECT_EQ(screen->readyCount(), 1);
    EXPECT_EQ(texts("error-text"),
              (QStringList{QStringLiteral("Dosya tanındı (Miad) ama içinde satır yok."),
                           QStringLiteral("Dosya tanınamadı. Eczane programından alınan stok, ürün, satış toplamı, "
                                          "giriş faturası ya da fatura listesi raporlarından biri olmalı."),
                           QStringLiteral("Bu dosya türü desteklenmiyor. Excel (.xls, .xlsx) ya da CSV seçin.")}));
    // Missing required data is a warning only. The products file is picked and therefore not
    // named, and the import may go ahead.
    EXPECT_EQ(statusLine(),
              QStringLiteral("Seçmediğiniz gerekli veriler: Aylık satış, Alım faturaları. Aktarabilirsiniz; "
                             "ilgili tablolar eksik kalır."));
    runTask(screen->apply());
    EXPECT_EQ(repository.datasets().size(), 1u); // the error rows are never imported
    EXPECT_EQ(statusLine(), QStringLiteral("1 dosya aktarıldı. Hâlâ eksik: Aylık satış, Alım faturaları."));

    // A cancelled dialog, also from a row, keeps the list and drops the message.
    ASSERT_TRUE(button("back-button"));
    answerFileDialog({});
    // Cancelling leaves no new row to wait for, so the call counter proves that the dialog was
    // really asked.
    int calls = fileDialogCalls();
    clickWhenShown(needRow(PharmacyDataKind::credit));
    ASSERT_TRUE(waitFor([&] { return fileDialogCalls() == calls + 1 && !screen->isBusy(); }));
    EXPECT_FALSE(screen->resultMessage().has_value());
    EXPECT_FALSE(button("back-button"));
    // Sets up one monthly sales file, one purchases file and one error row for the row picks
    // below.
    pickAll({files[1], files[2], emptyExpiry});
    answerFileDialog({});
    calls = fileDialogCalls();
    clickWhenShown(needRow(PharmacyDataKind::credit));
    ASSERT_TRUE(waitFor([&] { return fileDialogCalls() == calls + 1 && !screen->isBusy(); }));
    EXPECT_EQ(screen->picked().size(), 3u);

    // A row pick keeps the picks of other kinds, replaces those of its kinds and
    // drops the error rows; the dialog is titled by the need.
    QString title;
    // The dialog opened from the credit row may also return another kind. The new purchases file
    // replaces the old one, and the untouched monthly sales pick stays in front of the two new
    // ones.
    answerFileDialog({files[2], files[9]}, &title);
    calls = fileDialogCalls();
    clickWhenShown(needRow(PharmacyDataKind::credit));
    ASSERT_TRUE(waitFor([&] { return fileDialogCalls() == calls + 1 && !screen->isBusy(); }));
    EXPECT_EQ(title, QStringLiteral("veresiye.csv dosyasını seçin"));
    std::vector<PharmacyDataKind> kinds;
    for (const auto& p : screen->picked())
        kinds.push_back(p.parsed->kind);
    EXPECT_EQ(kinds, (std::vector<PharmacyDataKind>{PharmacyDataKind::salesMonthly, PharmacyDataKind::purchases,
                                                    PharmacyDataKind::credit}));
    EXPECT_EQ(rows("error-row"), 0);

    // A pick without a need replaces everything, error rows included.
    pickAll({unknown});
    EXPECT_EQ(screen->picked().size(), 1u);
    EXPECT_EQ(rows("error-row"), 1);

    // A failing dialog ends the pick unchanged.
    setFilesPickerOverride([](const PickFileRequest&) -> QStringList { throw StorageError(QStringLiteral("x")); });
    // The exception has to end inside pick() with the busy flag cleared, or the screen would stay
    // locked.
    runTask(screen->pick());
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->picked().size(), 1u);
}

TEST_F(PharmacyDataImportScreenTest, FilesOverTheLimitAreNotRead)
{
    open();
    // The header is a valid one, so only the size can be the reason for the refusal.
    const QString big = writeFile(QStringLiteral("buyuk.csv"), "miad;barkod;adet\n");
    QFile f(big);
    // ReadWrite keeps the header already in the file, which WriteOnly alone would truncate.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // One byte over the limit: 128 * 1024 * 1024 + 1 = 134217729.
    ASSERT_TRUE(f.resize(qint64(128) * 1024 * 1024 + 1)); // sparse: nothing is written
    f.close();
    pickAll({big});
    EXPECT_EQ(texts("error-text"), QStringList{QStringLiteral("Dosya çok büyük; en fazla 128 MB okunabilir.")});
}

TEST_F(PharmacyDataImportScreenTest, ASmallCraftedWorkbookIsReadOffTheWindowAndRefused)
{
    open();
    // Baseline for the last check: the refused file must leave no record behind.
    const int stored = box->length();
    // Under a kilobyte that stands for gigabytes of empty cells.
    const QString bomb = writeFile(QStringLiteral("rapor.xlsx"), farColumnWorkbook(4000));
    // Makes sure that the file size limit cannot be what refuses this workbook; it has to be
    // caught by its content.
    ASSERT_LT(QFileInfo(bomb).size(), 1024);
    answerFileDialog({bomb});
    // The task is held instead of being passed straight to runTask(), so the state can be checked
    // before the event loop runs again.
    QCoro::Task<> picking = screen->pick();
    // The reading waits on a worker: the pick has not ended when the call returns.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(screen->picked().empty());
    // A task can only be moved, and it must be finished before the result is checked.
    runTask(std::move(picking));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(texts("error-text"), QStringList{QStringLiteral("Dosya açılamadı; içeriği çok büyük.")});
    EXPECT_TRUE(saveScreenshot(shell.get(), QStringLiteral("pharmacy_import_crafted_workbook")));
    EXPECT_EQ(screen->readyCount(), 0);
    EXPECT_TRUE(repository.datasets().empty());
    EXPECT_EQ(box->length(), stored);
}

TEST_F(PharmacyDataImportScreenTest, ReportsOfTheOtherRouteAreExtraRowsAndImported)
{
    open();
    // The fixture is copied under another name, so its contents and not the file name must
    // identify it as a stock list.
    const QString xlsx = writeFile(QStringLiteral("stok.xlsx"), [] {
        QFile f(fixture(QStringLiteral("pharmacy_import/stoklu_urunler.xlsx")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    pickAll({backupFiles().at(0), xlsx});
    // The backup route has no row for stock, so the file appears as an extra row and still counts
    // for the import.
    ASSERT_EQ(rows("extra-row"), 1);
    EXPECT_EQ(texts("extra-text"),
              QStringList{QStringLiteral("Stok listesi · 600 satır · bu listenin dışında, yine de aktarılır")});
    runTask(screen->apply());
    EXPECT_EQ(repository.datasets().size(), 2u);
    // Stored stock is another route's data: listed below the steps.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("other-stock")));

    // A route change discards the picks and the message.
    pickAll({backupFiles().at(1)});
    screen->findChild<SegmentSelector*>(QStringLiteral("route-selector"))->button(1)->click();
    EXPECT_FALSE(screen->backupRoute());
    EXPECT_TRUE(screen->picked().empty());
    // The two datasets stored above count here, out of the eight needs of the Excel route. The
    // discarded pick does not.
    EXPECT_EQ(texts("step-title").value(1), QStringLiteral("Dosyaları seçin  ·  2 / 8 yüklü"));
    // The monthly sales were picked but never applied, so there is no stored data to list.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("other-salesMonthly")) == nullptr);
}

TEST_F(PharmacyDataImportScreenTest, InitialRouteFollowsTheStoredData)
{
    // Writes minimal records straight into the box and builds a screen that is never shown: the
    // route is already settled by the constructor.
    const auto routeWith = [&](const std::vector<PharmacyDataKind>& stored) {
        box->clear();
        for (PharmacyDataKind kind : stored)
            box->put(kindName(kind), Record{{"kind", kindName(kind).toStdString()}, {"rows", Record::array()}});
        PharmacyDataImportScreen s;
        return s.backupRoute();
    };
    // Backup is the default for an empty store. Stored salesAll alone switches to the Excel route,
    // but an expiry record beside it switches back, and stock alone is not enough to leave the
    // default.
    EXPECT_TRUE(routeWith({}));
    EXPECT_FALSE(routeWith({PharmacyDataKind::salesAll}));
    EXPECT_TRUE(routeWith({PharmacyDataKind::salesAll, PharmacyDataKind::expiry}));
    EXPECT_TRUE(routeWith({PharmacyDataKind::stock}));
}

TEST_F(PharmacyDataImportScreenTest, ExcelSalesPeriodsAndAFailingSave)
{
    ParsedPharmacyFile monthly;
    monthly.kind = PharmacyDataKind::salesMonthly;
    monthly.facts = {{"2024-01", "R", "1", 1, 1, 1, 1}};
    repository.save(monthly, {}, std::nullopt, std::nullopt); // keeps the backup route
    open();
    // Chosen by hand, because the monthly sales saved above make the screen start on the backup
    // route.
    screen->chooseRoute(false);
    const QString sales = writeFile(QStringLiteral("satis.csv"),
                                    "Barkod;Ürün Adı;Satış Sayısı;Net Satış Top.\n869;Parol;2;90\n");
    const QString purchases = backupFiles().at(2);
    // Purchases come first on purpose: files are saved in the order of the list, and the failing
    // box below lets one write through.
    pickAll({purchases, sales});
    ASSERT_TRUE(button("from-button"));
    // The default period runs from 1 January of the clock's year to the clock's day.
    EXPECT_EQ(button("from-button")->text(), QStringLiteral("Başlangıç: 01.01.2025"));
    EXPECT_EQ(button("to-button")->text(), QStringLiteral("Bitiş: 10.06.2025"));

    // The end before the start: refused before anything is saved.
    screen->setPeriod(QDate(2025, 3, 1).startOfDay(), QDate(2025, 2, 28).startOfDay());
    runTask(screen->apply());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Dönem bitişi başlangıçtan önce olamaz."));
    // Still just the monthly sales saved at the start. The period is checked before the first
    // save, so not even the purchases were written.
    EXPECT_EQ(repository.datasets().size(), 1u);

    // The purchases save, the sales fail: the first stays stored, the picks stay.
    BoxStore::registerBox(kPharmacyDataBox,
                          std::make_shared<FailFromBox>(box, 1, QStringLiteral("Disk dolu: /home/eczaci/rudo")));
    // A valid period again, otherwise the refusal above would hide the storage error.
    screen->setPeriod(QDate(2025, 3, 1).startOfDay(), QDate(2025, 3, 1).startOfDay());
    runTask(screen->apply());
    EXPECT_EQ(shell->snackBars()->currentText(),
              QStringLiteral("Kaydedilemedi: Disk dolu: ~/rudo")
                  .replace(QStringLiteral("~/rudo"), QStringLiteral("/home/eczaci/rudo")));
    // Both picks stay, including the purchases that are already stored, so the user can simply try
    // again.
    EXPECT_EQ(screen->picked().size(), 2u);
    EXPECT_FALSE(screen->resultMessage().has_value());
    EXPECT_TRUE(box->containsKey(QStringLiteral("purchases")));

    // Equal dates are accepted.
    BoxStore::registerBox(kPharmacyDataBox, box);
    // The working box is back and the two picks are still listed, so this repeats the import
    // without a new pick.
    runTask(screen->apply());
    // The key of an Excel sales report holds its start and end date, so reports of different
    // periods are stored side by side.
    EXPECT_TRUE(box->containsKey(QStringLiteral("salesAll|2025-03-01|2025-03-01")));

    // With the backup route, the stored Excel reports are listed one per period.
    ParsedPharmacyFile older;
    older.kind = PharmacyDataKind::salesAll;
    older.sales = {{"869", "Parol", "", "", 1, 1, 1, 1, 1, 0}};
    repository.save(older, {}, QDate(2024, 1, 1).startOfDay(), QDate(2024, 12, 31).startOfDay());
    screen->chooseRoute(true);
    // The row's object name is "other-" followed by the storage key.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("other-salesAll|2025-03-01|2025-03-01")));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("other-salesAll|2024-01-01|2024-12-31")));
}

TEST_F(PharmacyDataImportScreenTest, DeletingStoredDataAsksFirst)
{
    open();
    pickAll(backupFiles());
    runTask(screen->apply());
    ASSERT_TRUE(box->containsKey(QStringLiteral("expiry")));

    auto* remove = needRow(PharmacyDataKind::expiry)->findChild<QToolButton*>(QStringLiteral("delete-button"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Sil"));
    // click() has to return while the dialog is still open. A handler that blocked in a nested
    // exec() would never let the next line answer it.
    remove->click();
    EXPECT_EQ(answerDeleteDialog(false),
              QStringLiteral("Miad verisi silinecek. Dosyayı yeniden yükleyerek geri getirebilirsiniz."));
    // Gives a wrongly started deletion the time to happen before the box is checked.
    processEventsFor(20);
    EXPECT_TRUE(box->containsKey(QStringLiteral("expiry")));

    // The button is looked up again, so nothing depends on the row having survived the first
    // dialog.
    needRow(PharmacyDataKind::expiry)->findChild<QToolButton*>(QStringLiteral("delete-button"))->click();
    answerDeleteDialog(true);
    // The record goes first and the row is refreshed afterwards, so each is waited for separately.
    ASSERT_TRUE(waitFor([&] { return !box->containsKey(QStringLiteral("expiry")); }));
    ASSERT_TRUE(
        waitFor([&] { return needStatus(PharmacyDataKind::expiry) == QStringLiteral("eksik · isteğe bağlı"); }));
}

TEST_F(PharmacyDataImportScreenTest, LooksRightOnBothRoutes)
{
    open();
    const QString unknown = writeFile(QStringLiteral("notlar.csv"), "a;b\n1;2\n");
    const QString excelSales = writeFile(QStringLiteral("satis.csv"),
                                         "Barkod;Ürün Adı;Satış Sayısı;Net Satış Top.\n869;Parol;2;90\n");
    // Five files are stored and the later picks add a ready file, an error and an extra row, so
    // one picture shows many row states together.
    QStringList files = backupFiles().mid(0, 5);
    pickAll(files);
    runTask(screen->apply());
    pickAll({backupFiles().at(5), unknown, excelSales});
    applyTheme(1.0);
    {
        // The block ends this look before the one with scale 1.3 is created below.
        ThemedLook look(1.0);
        lookAt(shell.get(), QSize(1000, 720), QStringLiteral("pharmacy_import_backup"));
        screen->chooseRoute(false);
        // Changing the route discarded the picks, so the list is filled again before the picture.
        pickAll({backupFiles().at(2), unknown, backupFiles().at(8), excelSales});
        lookAt(shell.get(), QSize(1000, 720), QStringLiteral("pharmacy_import_excel"));
    }
    ThemedLook look(1.3);
    lookAt(shell.get(), QSize(420, 720), QStringLiteral("pharmacy_import_excel_narrow"));
    screen->chooseRoute(true);
    // Picked again for the same reason, now for the narrow window.
    pickAll({backupFiles().at(5), unknown, excelSales});
    lookAt(shell.get(), QSize(420, 720), QStringLiteral("pharmacy_import_backup_narrow"));
}
