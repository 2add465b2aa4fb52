// The pharmacy analysis screen: the empty page, the key figures, the period
// picker, the topics, the thresholds dialog, the net-profit inputs and the
// printed report.
#include "pharmacy_import/ui/pharmacy_ui_support.h"

#include "analytics/pharmacy_analysis.h"
#include "analytics/ui/pharmacy_analysis_list_screen.h"
#include "analytics/ui/pharmacy_analysis_screen.h"
#include "analytics_fixture.h"
#include "common/themed_look.h"
#include "core/background_tasks.h"
#include "core/secure_store.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "pdf/pdf_text.h"
#include "pdf/ui/pdf_print.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_repository.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

ParsedPharmacyFile file(PharmacyDataKind kind)
{
    ParsedPharmacyFile f;
    f.kind = kind;
    return f;
}

// Monthly sales facts, one per month from first to last ("yyyy-MM").
ParsedPharmacyFile monthlyFacts(const QString& first, const QString& last)
{
    ParsedPharmacyFile f = file(PharmacyDataKind::salesMonthly);
    // Both ends are included, and stepping from the first of a month always lands on the first of
    // the next. "2023-03" to "2025-05" gives 10 + 12 + 5 = 27 facts.
    for (QDate d = QDate::fromString(first + QStringLiteral("-01"), Qt::ISODate);
         d <= QDate::fromString(last + QStringLiteral("-01"), Qt::ISODate); d = d.addMonths(1))
        f.facts.push_back(fact(d.toString(QStringLiteral("yyyy-MM")), "P", "1", 2, 100, 60, 1));
    return f;
}

// Runs the screen inside a real shell on top of a data box that the save helpers fill. A test
// first saves its data, then calls open(), and reads the result through helpers that see only
// visible widgets. Data saved after open() needs screen->load() before it is checked. The clock
// stands at 10.06.2025 09:30, which the printed report's date relies on.
class PharmacyAnalysisScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        BoxStore::openBox(kPharmacyDataBox);
        TrClock::setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
        shell = std::make_unique<AppShell>();
        shell->resize(1000, 720);
        shell->setRoot(new QWidget);
        shell->show();
    }
    void TearDown() override
    {
        // The shell and its pages go first, and the events they leave behind run while the boxes
        // are still open. Closing the boxes earlier could leave a page reading from a closed box.
        shell.reset();
        processEventsFor(10);
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
        // The fixed time is shared by the whole process, so it is taken back for the tests that
        // follow.
        TrClock::setNow({});
    }

    // The dates are the period a report covers. Stock and the monthly facts are saved without
    // them, since facts carry their month in themselves.
    void save(const ParsedPharmacyFile& f, std::optional<QDateTime> from = {}, std::optional<QDateTime> to = {})
    {
        repo.save(f, QStringLiteral("dosya"), from, to);
    }
    void saveStock(std::vector<ProductRow> rows)
    {
        ParsedPharmacyFile f = file(PharmacyDataKind::stock);
        f.products = std::move(rows);
        save(f);
    }
    void saveSales(std::vector<SaleRow> rows, QDateTime from, QDateTime to)
    {
        ParsedPharmacyFile f = file(PharmacyDataKind::salesAll);
        f.sales = std::move(rows);
        save(f, from, to);
    }

    PharmacyAnalysisScreen* open()
    {
        screen = new PharmacyAnalysisScreen;
        // The push is started without waiting for its task, so the test can go on and work with
        // the page. The analysis is filled in later, hence the wait; it arrives even when nothing
        // has been saved.
        startDetached(shell->push(screen));
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a pointer.
        EXPECT_TRUE(waitFor([&] { return screen->analysis() != nullptr; }));
        return screen;
    }
    QStringList figureLabels() const
    {
        QStringList out;
        // Hidden labels are skipped, so the list holds what a user would see, in the order of the
        // widget tree.
        for (QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("etiket")))
            if (l->isVisibleTo(screen))
                out << l->text();
        return out;
    }
    QStringList topicTitles() const
    {
        QStringList out;
        for (const AnalysisTopic& t : screen->topics())
            out << t.title;
        return out;
    }
    // Returns the first visible widget of that name and null if there is none or all are hidden.
    // EXPECT_FALSE(find(...)) therefore accepts both an absent and a hidden widget.
    template <typename W>
    W* find(const QString& name) const
    {
        for (W* w : screen->findChildren<W*>(name))
            if (w->isVisibleTo(screen))
                return w;
        return nullptr;
    }

    PharmacyDataRepository repo;
    std::unique_ptr<AppShell> shell;
    // Points to the page opened last and does not own it. Each open() replaces it, so it must not
    // be used after a pop until the next open().
    PharmacyAnalysisScreen* screen = nullptr;
};

} // namespace

TEST_F(PharmacyAnalysisScreenTest, NoDataShowsTheEmptyPageAndOnlyTheImportAction)
{
    open();
    EXPECT_TRUE(find<QWidget>(QStringLiteral("analiz-bos")));
    EXPECT_FALSE(screen->reportAction()->isVisibleTo(screen));
    EXPECT_FALSE(screen->settingsAction()->isVisibleTo(screen));
    EXPECT_TRUE(screen->importAction()->isVisibleTo(screen));
    EXPECT_EQ(screen->importAction()->toolTip(), QStringLiteral("Veri yükle"));
    {
        const ThemedLook look(1.0);
        lookAt(shell.get(), {1000, 720}, QStringLiteral("analysis_screen_empty"));
    }

    // The invitation's button opens the import screen.
    clickWhenShown(find<QPushButton>(QStringLiteral("analiz-bos-yukle")));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<PharmacyDataImportScreen*>(shell->currentPage()) != nullptr; }));
}

TEST_F(PharmacyAnalysisScreenTest, TheEmptyPageSaysEncryptedOnlyWhileThePersonalKeyIsInUse)
{
    const QString fixed = QStringLiteral("Eczane programınızdan aldığınız stok, satış ve giriş faturası raporlarını "
                                         "Excel olarak yükleyin; stok, satış, alım ve denge tabloları buradan çıkar. "
                                         "Veri yalnız bu cihazda, şifreli olarak saklanır");
    // The order of the cases matters: the first leaves plain boxes in the folder, and the second
    // opens that same folder with a working keychain.
    const struct {
        bool keychainWorks;
        QString text;
    } cases[] = {
        // No keychain: the boxes stay plain, and the text says so.
        {false, fixed + QStringLiteral(" (sistem anahtarlığına erişilemediği için şu an şifrelenmeden).")},
        // With one the same boxes are moved under the key: the fixed text alone.
        {true, fixed + QStringLiteral(".")},
    };
    for (const auto& c : cases) {
        // SetUp has already opened a box, and the second pass finds those of the first. All are
        // closed here so that PersonalBoxes::open() decides anew whether a key is used.
        BoxStore::closeAll();
        PersonalBoxes::discardPlaceholders();
        BoxStore::init(AppPaths::documentsDir());
        // Must be set before the boxes are opened, since that is when the key is fetched.
        keychain().failing = !c.keychainWorks;
        runTask(PersonalBoxes::open(AppPaths::documentsDir()));
        EXPECT_EQ(PersonalBoxes::last().keyInUse(), c.keychainWorks);
        open();
        QLabel* text = find<QLabel>(QStringLiteral("analiz-bos-metin"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.text);
        // Each pass opens its own page. The old one is taken off and its events are run before the
        // next pass closes the boxes.
        shell->pop();
        processEventsFor(10);
    }
}

TEST_F(PharmacyAnalysisScreenTest, AStockListOnly)
{
    saveStock({stockRow("1", "Parol", 4, 50), stockRow("2", "İbufen", 2, 30)});
    open();
    EXPECT_TRUE(screen->reportAction()->isVisibleTo(screen));
    EXPECT_TRUE(screen->settingsAction()->isVisibleTo(screen));
    // A stock list has no dates, so there is no period to show.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("analiz-donem")));
    const auto figures = PharmacyAnalysisScreen::summary(*screen->analysis());
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].label, QStringLiteral("Stok değeri"));
    // 4 × 50 + 2 × 30 = 260. No purchase price is known, so the label price is used and the note
    // says so.
    EXPECT_EQ(figures[0].value, QStringLiteral("260 TL"));
    EXPECT_EQ(figures[0].note, QStringLiteral("Etiket fiyatıyla"));
    EXPECT_EQ(figureLabels(), QStringList{"Stok değeri"});
    EXPECT_EQ(topicTitles(), QStringList{"Stok"});
    EXPECT_FALSE(find<QWidget>(QStringLiteral("analiz-dikkat"))); // no findings, no card
    const QString missing = find<QLabel>(QStringLiteral("analiz-eksik"))->text();
    EXPECT_TRUE(missing.startsWith(QStringLiteral("Stok ")));
    EXPECT_TRUE(missing.contains(QStringLiteral("Stoktaki 2 ürünün alış fiyatı bilinmediği için")));
    EXPECT_TRUE(
        missing.endsWith(QStringLiteral("Yüklenmemiş raporlar: satış toplamları, giriş faturası ürün ayrıntıları; "
                                        "ilgili tablolar bunlar gelince açılır.")));
    lookAt(shell.get(), {1000, 720}, QStringLiteral("analysis_screen_stock"));

    // A negative stock adds the record problems.
    saveStock({stockRow("1", "Parol", -1, 50)});
    // Runs the reload to its end, so the topics can be read on the next line without waiting.
    runTask(screen->load());
    EXPECT_EQ(topicTitles(), (QStringList{"Stok", QStringLiteral("Kayıt sorunları")}));

    // A tile opens its tables.
    clickWhenShown(find<QWidget>(QStringLiteral("konu")));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<PharmacyAnalysisListScreen*>(shell->currentPage()) != nullptr; }));
}

TEST_F(PharmacyAnalysisScreenTest, PeriodsOfMonthlyFactsAndTheSelection)
{
    save(monthlyFacts(QStringLiteral("2023-03"), QStringLiteral("2025-05")));
    open();
    auto* combo = find<QComboBox>(QStringLiteral("analiz-donem-secimi"));
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // Calendar years come first, newest on top, cut to the months that have facts. 2025 ends in
    // May. 2023 starts in March, so it is shown by its dates alone and not as a year. The last
    // entry is the twelve months up to the newest fact, which cross the turn of the year.
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("2025  (01.01.2025 – 31.05.2025)"),
                           QStringLiteral("2024  (01.01.2024 – 31.12.2024)"), QStringLiteral("01.03.2023 – 31.12.2023"),
                           QStringLiteral("Son 12 ay  (01.06.2024 – 31.05.2025)")}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // Compares with a combo box styled by the shared helper, so the test follows a change of the
    // form style without being edited.
    QComboBox filled; // the drop-down look of the forms
    styleFilledComboBox(&filled);
    EXPECT_EQ(combo->styleSheet(), filled.styleSheet());

    screen->choosePeriod(2);
    ASSERT_TRUE(waitFor([&] { return screen->analysis()->data().periodFrom == day(2023, 3, 1); }));
    // The combo box is looked up again, so the test does not rely on the old widget outliving the
    // reload.
    combo = find<QComboBox>(QStringLiteral("analiz-donem-secimi"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(topicTitles().value(0), QStringLiteral("Yıllar ve aylar"));
    lookAt(shell.get(), {1000, 720}, QStringLiteral("analysis_screen_periods"));

    // The chosen period is gone after a new import: back to the first.
    repo.remove(repo.datasets().front().key);
    // The new facts begin in 2024-06, so the chosen period from March to December 2023 no longer
    // exists. The selection has to be dropped, and the first period, 2025, is shown.
    save(monthlyFacts(QStringLiteral("2024-06"), QStringLiteral("2025-05")));
    runTask(screen->load());
    EXPECT_FALSE(screen->selectedPeriod().has_value());
    EXPECT_EQ(screen->analysis()->data().periodFrom, day(2025, 1, 1));
}

TEST_F(PharmacyAnalysisScreenTest, OnePeriodIsPlainTextAndFiguresFollowTheWidth)
{
    saveSales({saleRow("1", 10, 1000, 700), saleRow("2", 1, 50, 80)}, day(2025, 1, 1), day(2025, 3, 31));
    ParsedPharmacyFile purchases = file(PharmacyDataKind::purchases);
    purchases.purchases = {purchaseRow("1", day(2025, 2, 1), 10, 2, 700)};
    save(purchases);
    saveStock({stockRow("1", "Ürün 1", 5, 120)});
    open();
    // With a single period there is nothing to choose, so a text takes the place of the combo box.
    auto* text = find<QLabel>(QStringLiteral("analiz-donem-metni"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Satış dönemi: 01.01.2025 – 31.03.2025"));
    EXPECT_FALSE(find<QComboBox>(QStringLiteral("analiz-donem-secimi")));
    EXPECT_EQ(figureLabels(),
              (QStringList{"Net satış", QStringLiteral("Brüt kâr"), "Alım", QStringLiteral("Stok değeri")}));
    const auto figures = PharmacyAnalysisScreen::summary(*screen->analysis());
    // The 10 boxes bought and the 2 free ones are counted together: 10 + 2 = 12.
    EXPECT_EQ(figures[2].note, QStringLiteral("12 kutu, 2 mal fazlası"));
    EXPECT_TRUE(figures[3].note.startsWith(QStringLiteral("Etiket fiyatıyla ")));
    EXPECT_EQ(topicTitles(),
              (QStringList{"Net kâr ve başabaş", "Stok", QStringLiteral("Satışlar"), QStringLiteral("Alımlar"),
                           "Depolar ve vade", QStringLiteral("Alım–satım dengesi"), "Hareketsiz ve fazla stok",
                           QStringLiteral("Kayıt sorunları")}));

    // Cards per row at the edges of the widths.
    auto* grid = screen->findChild<AnalysisFigureGrid*>();
    ASSERT_TRUE(grid);
    // Each pair sits directly at a limit: one card per row up to 419, two from 420 to 719, three
    // from 720. The four figures of this data always fill the first row.
    for (const auto& [width, perRow] : std::vector<std::pair<int, int>>{{719, 2}, {720, 3}, {419, 1}, {420, 2}}) {
        EXPECT_EQ(AnalysisFigureGrid::perRow(width), perRow);
        // Resizing the grid makes it place its cards again. Those at y = 0 then form the first
        // row, and counting them gives the real number per row.
        grid->resize(width, grid->heightForWidth(width));
        const auto cards = grid->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^ozet-")));
        int first = 0;
        for (QFrame* c : cards)
            first += c->y() == 0 ? 1 : 0;
        EXPECT_EQ(first, perRow) << width;
        // Cards share what is left after gaps of 8 pixels, rounded down: at 720 with three cards,
        // (720 - 16) / 3 = 234.
        EXPECT_EQ(cards[0]->width(), (width - 8 * (perRow - 1)) / perRow) << width;
    }
    {
        const ThemedLook look(1.0);
        lookAt(shell.get(), {1000, 720}, QStringLiteral("analysis_screen_full"));
    }
    {
        const ThemedLook look(1.3);
        shell->resize(400, 720);
        lookAt(shell.get(), {400, 720}, QStringLiteral("analysis_screen_narrow_large_text"));
    }
}

TEST_F(PharmacyAnalysisScreenTest, ThresholdTextsAndTheirParsing)
{
    PharmacySettings s;
    auto texts = PharmacyAnalysisScreen::thresholdTexts(s);
    EXPECT_EQ(texts.value("overStockMonths"), "6");
    // Texts use a decimal comma. Whole months appear without decimals, while the factor keeps at
    // least one, so 2 becomes "2,0" below.
    EXPECT_EQ(texts.value("dueSpikeFactor"), "1,5");
    EXPECT_EQ(texts.value("expiryMonths"), "3");
    s.overStockMonths = 2.5;
    s.dueSpikeFactor = 2;
    s.reconcileGapPct = 12.25;
    texts = PharmacyAnalysisScreen::thresholdTexts(s);
    EXPECT_EQ(texts.value("overStockMonths"), "2,5");
    EXPECT_EQ(texts.value("dueSpikeFactor"), "2,0");
    EXPECT_EQ(texts.value("reconcileGapPct"), "12,25");
    // Texts and values must convert both ways without loss, otherwise pressing save without an
    // edit would change the thresholds.
    EXPECT_EQ(PharmacyAnalysisScreen::thresholdsFromTexts(texts), s); // shown values save as they were

    // Unreadable text gives the default of 6, not the 2.5 that was set before. Spaces around a
    // number are ignored.
    texts[QStringLiteral("overStockMonths")] = QStringLiteral("altı");
    texts[QStringLiteral("dueSpikeFactor")] = QStringLiteral(" 2,5 ");
    texts[QStringLiteral("abcB")] = QStringLiteral("70"); // not above A (80): the default
    const PharmacySettings read = PharmacyAnalysisScreen::thresholdsFromTexts(texts);
    EXPECT_EQ(read.overStockMonths, 6);
    EXPECT_EQ(read.dueSpikeFactor, 2.5);
    EXPECT_EQ(read.abcB, 95);
}

TEST_F(PharmacyAnalysisScreenTest, TheDialogSavesOnlyOnKaydetAndTheScreenReloads)
{
    PharmacySettings stored;
    stored.overStockMonths = 2.5;
    // Stored before the screen opens, so that its first load picks up 2.5 and not the default.
    repo.saveSettings(stored);
    saveStock({stockRow("1", "Parol", 4, 50)});
    open();
    EXPECT_EQ(screen->settings().overStockMonths, 2.5);

    // Null while no dialog is open. edit() uses the result unchecked, so each use has to follow a
    // wait for the dialog.
    const auto dialog = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    const auto edit = [&](const char* key) {
        return dialog()->findChild<QLineEdit*>(QStringLiteral("esik-") + QString::fromLatin1(key));
    };
    // The task lasts as long as the dialog is open. Waiting for it here would block the test
    // before it could press a button.
    startDetached(screen->editSettings());
    ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
    EXPECT_EQ(edit("overStockMonths")->text(), QStringLiteral("2,5"));
    {
        const ThemedLook look(1.3);
        saveScreenshot(dialog(), QStringLiteral("analysis_thresholds_dialog"), 50);
    }
    // Invalid text followed by cancel: the stored 2.5 must survive, which shows that nothing is
    // written while typing.
    edit("overStockMonths")->setText(QStringLiteral("abc"));
    clickWhenShown(dialog()->findChild<QPushButton*>(QStringLiteral("esik-vazgec")));
    ASSERT_TRUE(waitFor([&] { return dialog() == nullptr; }));
    EXPECT_EQ(repo.settings().overStockMonths, 2.5);

    startDetached(screen->editSettings());
    ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
    edit("overStockMonths")->setText(QStringLiteral("abc"));
    edit("dueSpikeFactor")->setText(QStringLiteral("2,5"));
    clickWhenShown(dialog()->findChild<QPushButton*>(QStringLiteral("esik-kaydet")));
    // Waits for the factor because it is the value that changes to a known number. The unreadable
    // months are saved in the same step as the default 6, replacing 2.5.
    ASSERT_TRUE(waitFor([&] { return repo.settings().dueSpikeFactor == 2.5; }));
    EXPECT_EQ(repo.settings().overStockMonths, 6);
    // The store is updated before the screen has reloaded, so the screen's own copy needs a wait
    // of its own.
    ASSERT_TRUE(waitFor([&] { return screen->settings().dueSpikeFactor == 2.5; }));

    startDetached(screen->editSettings());
    ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
    EXPECT_EQ(edit("dueSpikeFactor")->text(), QStringLiteral("2,5"));
    // Closes the dialog so that no modal window is still open when the shell is destroyed.
    dialog()->reject();
}

TEST_F(PharmacyAnalysisScreenTest, ExpensesAndTheSgkReceivableForTheNetProfit)
{
    // Without the boxes: nothing.
    EXPECT_TRUE(PharmacyAnalysisScreen::expenseEntries().empty());
    // SetUp opens only the pharmacy data box. With the expense and SGK boxes closed, both calls
    // must give an empty result and not throw.
    EXPECT_FALSE(PharmacyAnalysisScreen::sgkReceivable().has_value());

    for (const QString& name : {kExpensesBox, kExpenseCategoriesBox, kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox})
        BoxStore::openBox(name);
    const ExpenseCategory rent = ExpenseCategoryRepository().add(QStringLiteral("Kira"));
    ExpenseRepository expenses;
    NewExpense a;
    a.amount = 100;
    a.date = day(2025, 2, 1);
    a.categoryId = rent.id;
    // This stored name differs from the category's real one on purpose. The id still finds "Kira",
    // which must win over the old name.
    a.categoryName = QStringLiteral("Eski ad");
    expenses.add(a);
    NewExpense b = a;
    b.amount = 40;
    b.date = day(2025, 1, 1);
    // No category has this id, so only the name stored with the expense is left to show.
    b.categoryId = QStringLiteral("silinmis");
    b.categoryName = QStringLiteral("Elektrik");
    b.includeInTotal = true;
    expenses.add(b);
    const auto entries = PharmacyAnalysisScreen::expenseEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, QStringLiteral("Kira"));     // the category's current name
    EXPECT_EQ(entries[1].category, QStringLiteral("Elektrik")); // the stored name once the category is gone
    EXPECT_EQ(entries[1].amount, 40);

    // The SGK boxes open but no invoice: no receivable; an invoice: its open amount.
    EXPECT_FALSE(PharmacyAnalysisScreen::sgkReceivable().has_value());
    SgkInvoice invoice;
    invoice.id = QStringLiteral("i1");
    invoice.invoiceNo = QStringLiteral("F1");
    invoice.period = QStringLiteral("2025-03");
    invoice.totalPayable = 1500;
    SgkRepository().saveInvoice(invoice);
    // No payment has been recorded, so the whole payable amount of 1500 is still open.
    EXPECT_EQ(PharmacyAnalysisScreen::sgkReceivable(), 1500.0);

    saveSales({saleRow("1", 10, 1000, 700)}, day(2025, 1, 1), day(2025, 3, 31));
    open();
    const NetProfit profit = screen->profit();
    // Both expenses fall inside the sales period, 1 January and 1 February, so 100 + 40 = 140. The
    // second counts as well although its includeInTotal is set.
    EXPECT_EQ(profit.expenses, 140);
    EXPECT_EQ(profit.sgkReceivable, 1500.0);
}

TEST_F(PharmacyAnalysisScreenTest, PrintingHandsTheReportToThePrinterAndFailuresShowASnackBar)
{
    saveSales({saleRow("1", 10, 1000, 700)}, day(2025, 1, 1), day(2025, 3, 31));
    open();
    QByteArray printed;
    QString job;
    // The override takes the place of the printer and receives the finished bytes and the job
    // name. It writes to local variables, so it must not be called after this test has ended.
    setPdfPrintOverride([&](const QByteArray& pdf, const QString& name) {
        printed = pdf;
        job = name;
    });
    clickWhenShown(screen->reportAction());
    // The click returns before the report is built, so the test waits for the bytes to arrive.
    ASSERT_TRUE(waitFor([&] { return !printed.isEmpty(); }));
    EXPECT_EQ(job, QStringLiteral("Eczane Yönetim Raporu.pdf"));
    const QStringList pages = extractPdfPages(printed);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Eczane Yönetim Raporu")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Dönem: 01.01.2025 – 31.03.2025")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RUDO · 10.06.2025 · sayfa 1/1")));

    const QString home = QDir::homePath();
    // A second override replaces the first and fails with a message that contains the home folder,
    // to see how the screen words such an error.
    setPdfPrintOverride([home](const QByteArray&, const QString&) {
        throw PdfTextException(QStringLiteral("Yazıcı yok: ") + home + QStringLiteral("/x"));
    });
    // Running the task directly shows that printReport() handles the exception itself: if it
    // escaped, it would end the test here.
    runTask(screen->printReport());
    SnackBarHost* host = SnackBarHost::of(screen);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->currentText().startsWith(QStringLiteral("Rapor hazırlanamadı: ")));
    // The path is part of the thrown message, so the screen must take the home folder out before
    // showing it.
    EXPECT_FALSE(host->currentText().contains(home));
    EXPECT_EQ(shell->currentPage(), screen); // the screen stays
}
