// The personal sections while the file of one of their boxes is damaged: each
// says, where its empty text would stand, why its records are not shown, that
// they were not deleted and that the notice at the top tells the way back, and
// offers no record it could not keep; the tables built on the box say which
// section's records they lack.
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "analytics/ui/pharmacy_analysis_screen.h"
#include "analytics/ui/pharmacy_position_screen.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "finance/ui/bank_list_screen.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/expense_list_screen.h"
#include "finance/ui/financial_documents_screen.h"
#include "finance/ui/investment_list_screen.h"
#include "notes/ui/annotations_screen.h"
#include "office/ui/expiry_screen.h"
#include "office/ui/pharmacy_tasks_screen.h"
#include "office/ui/staff_list_screen.h"
#include "office/ui/vehicle_list_screen.h"
#include "patients/ui/password_gate_screen.h"
#include "patients/ui/patient_gate_screen.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "personal_hub/ui/life_position_screen.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "shell/app_database.h"
#include "shell/root_view.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace rudo;

namespace {

const QString kNotDeleted = QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
const QString kNoAdding = QStringLiteral(" Kayıtlar geri gelene kadar buraya yeni kayıt eklenemez.");
// The whole section's records, or a part of them (another box of it opened).
const QString kAllLocked = QStringLiteral("Bu bölümün kayıtları açılamadı (kayıt dosyası bozuk).") + kNotDeleted
                           + kNoAdding;
const QString kPartLocked = QStringLiteral("Bu bölümün kayıtlarının bir kısmı açılamadı (kayıt dosyası bozuk).")
                            + kNotDeleted + kNoAdding;

struct LockedSection {
    const char* name; // of the case and its picture
    const char* box;  // the damaged box
    std::function<QWidget*()> page;
    QString text;         // shown where the empty text would stand
    QStringList controls; // adding, importing or PIN controls that must not be offered
};

// Names the case in the test listing (not its bytes).
void PrintTo(const LockedSection& c, std::ostream* out) { *out << c.name; }

std::vector<LockedSection> lockedSections()
{
    const QStringList listAdd{QStringLiteral("liste-ekle")};
    return {
        {"credit_cards", "be_credit_cards", [] { return new CreditCardListScreen; }, kAllLocked, listAdd},
        {"life_position",
         "be_credit_cards",
         [] { return new LifePositionScreen; },
         QStringLiteral("Kredi Kartı Takibim kayıtları açılamadığı için bu tabloda yok.") + kNotDeleted,
         {}},
        {"investments_net_worth",
         "be_loans",
         [] { return new InvestmentListScreen; },
         QStringLiteral("Banka Kredi Takibim kayıtları açılamadığı için bu tabloda yok.") + kNotDeleted,
         {}},
        {"pharmacy_position",
         "be_lease_contracts",
         [] { return new PharmacyPositionScreen; },
         QStringLiteral("Kira Sözleşmeleri Takibi kayıtları açılamadığı için bu tabloda yok.") + kNotDeleted,
         {}},
        {"banks", "be_banks", [] { return new BankListScreen; }, kAllLocked, listAdd},
        {"expenses",
         "be_expense_categories",
         [] { return new ExpenseListScreen; },
         kPartLocked,
         {QStringLiteral("yeni-masraf-ekle")}},
        {"investments",
         "be_investments",
         [] { return new InvestmentListScreen; },
         kAllLocked,
         {QStringLiteral("varlik-ekle")}},
        {"financial_documents", "be_financial_documents", [] { return new FinancialDocumentsScreen; }, kAllLocked,
         listAdd},
        {"expiry", "be_expiry", [] { return new ExpiryScreen; }, kAllLocked, {QStringLiteral("exp-add")}},
        {"pharmacy_tasks",
         "be_pharmacy_tasks",
         [] { return new PharmacyTasksScreen; },
         kAllLocked,
         {QStringLiteral("is-ekle"), QStringLiteral("is-onerileri")}},
        {"vehicles", "be_vehicles", [] { return new VehicleListScreen; }, kAllLocked, listAdd},
        {"staff", "be_staff", [] { return new StaffListScreen; }, kAllLocked, listAdd},
        {"special_days", "be_special_days", [] { return new SpecialDayListScreen; }, kPartLocked, listAdd},
        {"appointments", "be_appointments", [] { return new AppointmentListScreen; }, kPartLocked, listAdd},
        {"sgk",
         "be_sgk_invoices",
         [] { return new SgkReceivablesScreen; },
         kPartLocked,
         {QStringLiteral("fatura-ekle"), QStringLiteral("fatura-ekle-menu"), QStringLiteral("fatura-ice-aktar"),
          QStringLiteral("sgk-ice-aktar"), QStringLiteral("sgk-medula")}},
        {"passwords",
         "be_saved_passwords",
         [] { return new PasswordGateScreen; },
         kAllLocked,
         {QStringLiteral("setPin"), QStringLiteral("open")}},
        {"patients",
         "be_patients",
         [] { return new PatientGateScreen; },
         kAllLocked,
         {QStringLiteral("setPin"), QStringLiteral("open")}},
        {"annotations", "be_annotations", [] { return new AnnotationsScreen; }, kAllLocked, {}},
        {"pharmacy_analysis",
         "be_pharmacy_data",
         [] { return new PharmacyAnalysisScreen; },
         kAllLocked,
         {QStringLiteral("analiz-yukle"), QStringLiteral("analiz-bos-yukle")}},
    };
}

bool showsText(QWidget* page, const QString& text)
{
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page) && label->text() == text)
            return true;
    return false;
}

// A shown control named so (its object name, or the key of a themed button).
bool offers(QWidget* page, const QString& key)
{
    for (QWidget* w : page->findChildren<QWidget*>())
        if ((w->objectName() == key || w->property("key").toString() == key) && w->isVisibleTo(page))
            return true;
    return false;
}

class LockedSectionTest : public ::testing::TestWithParam<LockedSection> {
protected:
    void SetUp() override
    {
        BoxStore::init(test::documentsDir());
        test::applyTheme(1.0);
    }
    void TearDown() override
    {
        window.closeShell();
        BoxStore::closeAll();
    }

    // The box holds a record, then a byte in the middle of its file goes bad:
    // the next opening stands the box as a placeholder.
    static void damage(const QString& box)
    {
        test::runTask(AppDatabase::openBoxes());
        BoxStore::box(box)->put(QStringLiteral("x"), Record{{"id", "x"}});
        BoxStore::closeAll();
        PersonalBoxes::discardPlaceholders();
        const QString file = test::documentsDir() + QLatin1Char('/') + box + QStringLiteral(".hive");
        ASSERT_TRUE(test::flipFileByte(file, QFileInfo(file).size() / 2));
        test::runTask(AppDatabase::openBoxes());
        ASSERT_EQ(PersonalBoxes::last().locked, QStringList{box});
        ASSERT_EQ(PersonalBoxes::last().lockReason(box), BoxLockReason::unreadableFile);
    }

    test::ShellWindow window;
};

} // namespace

TEST_P(LockedSectionTest, SaysWhyItShowsNothingAndOffersNoRecordItCouldNotKeep)
{
    const LockedSection& c = GetParam();
    const QString box = QString::fromLatin1(c.box);
    damage(box);
    // The personal records are switched on for a visitor without a login.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    AppShell* shell = window.addShell({1280, 800});
    const QString notice = personalDataNotice(PersonalBoxes::last());
    shell->setPersistentNotice(notice);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Kayıtları açılamayan bölüm: ") + personalBoxSection(box)
                                  + QStringLiteral(" (kayıt dosyası bozuk).")))
        << notice.toStdString();

    QWidget* page = window.showPage(c.page());
    EXPECT_TRUE(test::waitFor([&] { return showsText(page, c.text); })) << c.name;
    for (const QString& control : c.controls)
        EXPECT_FALSE(offers(page, control)) << c.name << ": " << control.toStdString();
    test::saveScreenshot(&window, QStringLiteral("locked_section_") + QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Sections, LockedSectionTest, ::testing::ValuesIn(lockedSections()),
                         [](const ::testing::TestParamInfo<LockedSection>& info) {
                             return std::string(info.param.name);
                         });
