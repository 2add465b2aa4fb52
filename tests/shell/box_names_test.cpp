// The box names are the names of files on users' disks: a name that changes
// leaves the stored records behind. They are spelled here once more on purpose.
// The encrypted personal boxes and the boxes a backup carries are two lists
// of names kept in two areas (system, backup); the tests below tie them to
// each other and to every box constant the headers declare, and say of each
// box whether it is encrypted, backed up and in need of a backup password.
#include "accounts/account_boxes.h"
#include "backup/backup_boxes.h"
#include "central/central_boxes.h"
#include "central/central_cache.h"
#include "common/test_support.h"
#include "datapacks/data_pack_boxes.h"
#include "drugs/drug_boxes.h"
#include "finance/finance_boxes.h"
#include "office/office_boxes.h"
#include "patients/patient_boxes.h"
#include "personal/personal_record_boxes.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "reference/reference_boxes.h"
#include "sgk/sgk_boxes.h"
#include "shell/app_database.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <vector>

using namespace rudo;

namespace {
struct Name {
    QString constant;
    const char* declaredAs; // the constant's name in the code
    const char* stored;
    bool personal;  // one of the encrypted personal boxes
    bool backedUp;  // carried by a backup
    bool sensitive; // makes a backup password necessary
};

// A constant with its name as written.
#define RUDO_BOX_CONSTANT(constant) constant, #constant

// Every declared box.
const std::vector<Name>& names()
{
    static const std::vector<Name> list{
        {RUDO_BOX_CONSTANT(kMenuBox), "menu_nodes", false, false, false},
        {RUDO_BOX_CONSTANT(kContentBox), "content_items", false, false, false},
        {RUDO_BOX_CONSTANT(kCodeListBox), "code_lists", false, false, false},
        {RUDO_BOX_CONSTANT(kContentFilesBox), "content_files", false, false, false},
        {RUDO_BOX_CONSTANT(kContentVersionsBox), "content_versions", false, true, false},
        {RUDO_BOX_CONSTANT(kTrashBox), "be_trash", true, true, false},
        {RUDO_BOX_CONSTANT(kFeedbackBox), "feedback_items", false, false, false},
        {RUDO_BOX_CONSTANT(kCannedRepliesBox), "canned_replies", false, false, false},
        {RUDO_BOX_CONSTANT(BoxCentralCache::kBoxName), "rudo_central", true, false, false},
        {RUDO_BOX_CONSTANT(kAutoBackupSettingsBox), "be_auto_backup_settings", false, false, false},
        {RUDO_BOX_CONSTANT(kDataPackMetaBox), "data_pack_meta", false, false, false},
        {RUDO_BOX_CONSTANT(kDataPackMetaBoxName), "data_pack_meta", false, false, false},
        {RUDO_BOX_CONSTANT(kPaidDrugsBox), "paid_drugs", false, false, false},
        {RUDO_BOX_CONSTANT(kPaidDrugMetaBox), "paid_drug_meta", false, false, false},
        {RUDO_BOX_CONSTANT(kDrugPricesBox), "drug_prices", false, false, false},
        {RUDO_BOX_CONSTANT(kDrugPriceMetaBox), "drug_price_meta", false, false, false},
        {RUDO_BOX_CONSTANT(kSettingsBox), "be_settings", false, true, false},
        {RUDO_BOX_CONSTANT(kUserActivityBox), "user_activity", false, true, false},
        {RUDO_BOX_CONSTANT(kUsageStatsBox), "usage_stats", false, false, false},
        {RUDO_BOX_CONSTANT(kNetLogBox), "net_log", false, false, false},
        {RUDO_BOX_CONSTANT(kSchemaBox), "app_schema", false, false, false},
        {RUDO_BOX_CONSTANT(kSecureMetaBox), "be_secure_meta", false, false, false},
        {RUDO_BOX_CONSTANT(kUsersBox), "app_users", true, false, false},
        {RUDO_BOX_CONSTANT(kAccessBox), "be_access", true, true, false},
        {RUDO_BOX_CONSTANT(kNetWorthBox), "be_net_worth", true, true, true},
        {RUDO_BOX_CONSTANT(kExpenseCategoriesBox), "be_expense_categories", true, true, false},
        {RUDO_BOX_CONSTANT(kExpensesBox), "be_expenses", true, true, true},
        {RUDO_BOX_CONSTANT(kTaxDeadlinesBox), "be_tax_deadlines", true, true, false},
        {RUDO_BOX_CONSTANT(kBanksBox), "be_banks", true, true, true},
        {RUDO_BOX_CONSTANT(kLoansBox), "be_loans", true, true, true},
        {RUDO_BOX_CONSTANT(kCreditCardsBox), "be_credit_cards", true, true, true},
        {RUDO_BOX_CONSTANT(kInvestmentsBox), "be_investments", true, true, true},
        {RUDO_BOX_CONSTANT(kFinancialDocumentsBox), "be_financial_documents", true, true, true},
        {RUDO_BOX_CONSTANT(kInsuranceRecordsBox), "be_insurance_records", true, true, true},
        {RUDO_BOX_CONSTANT(kLeaseContractsBox), "be_lease_contracts", true, true, true},
        {RUDO_BOX_CONSTANT(kScaleCalibrationsBox), "be_scale_calibrations", true, true, false},
        {RUDO_BOX_CONSTANT(kFireExtinguishersBox), "be_fire_extinguishers", true, true, false},
        {RUDO_BOX_CONSTANT(kOfficialDocumentsBox), "be_official_documents", true, true, true},
        {RUDO_BOX_CONSTANT(kVehicleTypesBox), "be_vehicle_types", true, true, false},
        {RUDO_BOX_CONSTANT(kVehiclesBox), "be_vehicles", true, true, true},
        {RUDO_BOX_CONSTANT(kPharmacyTasksBox), "be_pharmacy_tasks", true, true, false},
        {RUDO_BOX_CONSTANT(kPharmacyTaskDoneBox), "be_pharmacy_task_done", true, true, false},
        {RUDO_BOX_CONSTANT(kExpiryBox), "be_expiry", true, true, false},
        {RUDO_BOX_CONSTANT(kStaffBox), "be_staff", true, true, true},
        {RUDO_BOX_CONSTANT(kLeaveRecordsBox), "be_leave_records", true, true, true},
        {RUDO_BOX_CONSTANT(kSuppliersBox), "be_suppliers", true, true, true},
        {RUDO_BOX_CONSTANT(kAnnotationsBox), "be_annotations", true, true, false},
        {RUDO_BOX_CONSTANT(kAttachmentsBox), "be_attachments", true, true, true},
        {RUDO_BOX_CONSTANT(kSpecialTrackingTypesBox), "be_special_tracking_types", true, true, false},
        {RUDO_BOX_CONSTANT(kDashboardHiddenRemindersBox), "be_dashboard_hidden_reminders", true, true, false},
        {RUDO_BOX_CONSTANT(kAppointmentsBox), "be_appointments", true, true, true},
        {RUDO_BOX_CONSTANT(kDoctorAppointmentsBox), "be_doctor_appointments", true, true, true},
        {RUDO_BOX_CONSTANT(kSpecialDaysBox), "be_special_days", true, true, true},
        {RUDO_BOX_CONSTANT(kBirthdaysBox), "be_birthdays", true, true, true},
        {RUDO_BOX_CONSTANT(kPharmacyDataBox), "be_pharmacy_data", true, true, true},
        {RUDO_BOX_CONSTANT(kSgkInvoicesBox), "be_sgk_invoices", true, true, true},
        {RUDO_BOX_CONSTANT(kSgkPaymentsBox), "be_sgk_payments", true, true, true},
        {RUDO_BOX_CONSTANT(kSgkMedulaBox), "be_sgk_medula", true, true, true},
        {RUDO_BOX_CONSTANT(kSgkCountriesBox), "be_sgk_countries", true, true, false},
        {RUDO_BOX_CONSTANT(kSavedPasswordsBox), "be_saved_passwords", true, true, true},
        {RUDO_BOX_CONSTANT(kPasswordLockBox), "be_password_lock", true, true, true},
        {RUDO_BOX_CONSTANT(kPatientsBox), "be_patients", true, true, true},
        {RUDO_BOX_CONSTANT(kPatientVisitsBox), "be_patient_visits", true, true, true},
        {RUDO_BOX_CONSTANT(kPatientLockBox), "be_patient_lock", true, true, true},
    };
    return list;
}
#undef RUDO_BOX_CONSTANT

QSet<QString> declaredNames()
{
    QSet<QString> set;
    for (const Name& n : names())
        set.insert(n.constant);
    return set;
}

// The box-name constants the headers under app/ declare
// (`inline const QString k...Box... = QStringLiteral("...")`), by their names.
QSet<QString> constantsInTheHeaders()
{
    // The fixtures folder is tests/fixtures of the source tree.
    const QString app = QDir::cleanPath(test::fixture(QStringLiteral("../../app")));
    static const QRegularExpression declaration(
        QStringLiteral(R"(inline\s+const\s+QString\s+(k\w*Box\w*)\s*=\s*QStringLiteral\(")"));
    QSet<QString> found;
    QDirIterator headers(app, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        QFile file(headers.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : declaration.globalMatch(text))
            found.insert(m.captured(1));
    }
    return found;
}
} // namespace

// A new box must be named here with where it goes: otherwise it may be left
// out of the encrypted boxes or of the backups without any test noticing.
TEST(BoxNamesTest, EveryBoxConstantOfTheCodeIsNamedHere)
{
    const QSet<QString> declared = constantsInTheHeaders();
    ASSERT_TRUE(declared.contains(QStringLiteral("kMenuBox"))) << "the headers were not found";
    QSet<QString> named;
    for (const Name& n : names())
        named.insert(QString::fromLatin1(n.declaredAs).section(QStringLiteral("::"), -1));
    for (const QString& name : declared - named)
        ADD_FAILURE() << name.toStdString() << " is not in names()";
    for (const QString& name : named - declared)
        ADD_FAILURE() << name.toStdString() << " is not declared in a header as the others are";
}

TEST(BoxNamesTest, EveryBoxKeepsItsStoredNameAndItsPlace)
{
    for (const Name& n : names()) {
        EXPECT_EQ(n.constant, QLatin1String(n.stored));
        // Personal boxes are opened from the list in personal_boxes.cpp, not by their constants.
        EXPECT_EQ(encryptedBoxNames().contains(n.constant), n.personal) << n.stored;
        EXPECT_EQ(backupAllowedBoxNames().contains(n.constant), n.backedUp) << n.stored;
        EXPECT_EQ(isSensitiveBackupBox(n.constant), n.sensitive) << n.stored;
    }
    EXPECT_FALSE(isSensitiveBackupBox(QString()));
    EXPECT_FALSE(isSensitiveBackupBox(QStringLiteral("BE_BANKS")));
}

TEST(BoxNamesTest, PlainBoxesOpenInTheirFixedOrder)
{
    EXPECT_EQ(AppDatabase::plainBoxNames(),
              (QStringList{"menu_nodes", "content_items", "feedback_items", "canned_replies", "be_auto_backup_settings",
                           "be_settings", "data_pack_meta", "code_lists", "user_activity", "usage_stats", "net_log",
                           "content_versions", "app_schema"}));
}

TEST(BoxNamesTest, BoxNamesAreLowerCase)
{
    // The store files a box under its lower-cased name; lower-case names keep
    // the file name and the box name the same.
    QStringList all = AppDatabase::plainBoxNames() + encryptedBoxNames();
    for (const Name& n : names())
        all << n.constant;
    for (const QString& name : all)
        EXPECT_EQ(name, name.toLower());
}

TEST(BoxNamesTest, EveryListedBoxIsADeclaredBoxListedOnce)
{
    const QSet<QString> declared = declaredNames();
    for (const QStringList* list : {&encryptedBoxNames(), &backupAllowedBoxNames()}) {
        EXPECT_EQ(QSet<QString>(list->begin(), list->end()).size(), list->size());
        for (const QString& name : *list)
            EXPECT_TRUE(declared.contains(name)) << name.toStdString();
    }
}

// A box left out of one list is silently not encrypted or not backed up.
TEST(BoxNamesTest, BackupsCarryEveryEncryptedBoxButTheAccountsAndTheCentralCache)
{
    const QSet<QString> leftOut{kUsersBox, BoxCentralCache::kBoxName};
    for (const QString& name : encryptedBoxNames())
        EXPECT_NE(backupAllowedBoxNames().contains(name), leftOut.contains(name)) << name.toStdString();
}

TEST(BoxNamesTest, EveryBoxABackupCarriesIsEncryptedButTheSettingsNoteVersionsAndActivity)
{
    const QSet<QString> plain{kSettingsBox, kContentVersionsBox, kUserActivityBox};
    for (const QString& name : backupAllowedBoxNames())
        EXPECT_NE(encryptedBoxNames().contains(name), plain.contains(name)) << name.toStdString();
}
