// The box names are the names of files on users' disks: a name that changes
// leaves the stored records behind. They are spelled here once more on purpose.
// The encrypted personal boxes and the boxes a backup carries are two lists
// of names kept in two areas (system, backup); the tests below tie them to
// each other and to the declared box constants.
#include "accounts/account_boxes.h"
#include "backup/backup_boxes.h"
#include "central/central_boxes.h"
#include "central/central_cache.h"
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

#include <QSet>

#include <vector>

using namespace rudo;

namespace {
struct Name {
    QString constant;
    const char* stored;
    bool personal; // one of the encrypted personal boxes
};

// Every declared box.
const std::vector<Name>& names()
{
    static const std::vector<Name> list{
        {kMenuBox, "menu_nodes", false},
        {kContentBox, "content_items", false},
        {kCodeListBox, "code_lists", false},
        {kContentFilesBox, "content_files", false},
        {kContentVersionsBox, "content_versions", false},
        {kTrashBox, "be_trash", true},
        {kFeedbackBox, "feedback_items", false},
        {kCannedRepliesBox, "canned_replies", false},
        {BoxCentralCache::kBoxName, "rudo_central", true},
        {kAutoBackupSettingsBox, "be_auto_backup_settings", false},
        {kDataPackMetaBox, "data_pack_meta", false},
        {kPaidDrugsBox, "paid_drugs", false},
        {kPaidDrugMetaBox, "paid_drug_meta", false},
        {kDrugPricesBox, "drug_prices", false},
        {kDrugPriceMetaBox, "drug_price_meta", false},
        {kSettingsBox, "be_settings", false},
        {kUserActivityBox, "user_activity", false},
        {kUsageStatsBox, "usage_stats", false},
        {kNetLogBox, "net_log", false},
        {kSchemaBox, "app_schema", false},
        {kSecureMetaBox, "be_secure_meta", false},
        {kUsersBox, "app_users", true},
        {kAccessBox, "be_access", true},
        {kNetWorthBox, "be_net_worth", true},
        {kExpenseCategoriesBox, "be_expense_categories", true},
        {kExpensesBox, "be_expenses", true},
        {kTaxDeadlinesBox, "be_tax_deadlines", true},
        {kBanksBox, "be_banks", true},
        {kLoansBox, "be_loans", true},
        {kCreditCardsBox, "be_credit_cards", true},
        {kInvestmentsBox, "be_investments", true},
        {kFinancialDocumentsBox, "be_financial_documents", true},
        {kInsuranceRecordsBox, "be_insurance_records", true},
        {kLeaseContractsBox, "be_lease_contracts", true},
        {kScaleCalibrationsBox, "be_scale_calibrations", true},
        {kFireExtinguishersBox, "be_fire_extinguishers", true},
        {kOfficialDocumentsBox, "be_official_documents", true},
        {kVehicleTypesBox, "be_vehicle_types", true},
        {kVehiclesBox, "be_vehicles", true},
        {kPharmacyTasksBox, "be_pharmacy_tasks", true},
        {kPharmacyTaskDoneBox, "be_pharmacy_task_done", true},
        {kExpiryBox, "be_expiry", true},
        {kStaffBox, "be_staff", true},
        {kLeaveRecordsBox, "be_leave_records", true},
        {kSuppliersBox, "be_suppliers", true},
        {kAnnotationsBox, "be_annotations", true},
        {kAttachmentsBox, "be_attachments", true},
        {kSpecialTrackingTypesBox, "be_special_tracking_types", true},
        {kDashboardHiddenRemindersBox, "be_dashboard_hidden_reminders", true},
        {kAppointmentsBox, "be_appointments", true},
        {kDoctorAppointmentsBox, "be_doctor_appointments", true},
        {kSpecialDaysBox, "be_special_days", true},
        {kBirthdaysBox, "be_birthdays", true},
        {kPharmacyDataBox, "be_pharmacy_data", true},
        {kSgkInvoicesBox, "be_sgk_invoices", true},
        {kSgkPaymentsBox, "be_sgk_payments", true},
        {kSgkMedulaBox, "be_sgk_medula", true},
        {kSgkCountriesBox, "be_sgk_countries", true},
        {kSavedPasswordsBox, "be_saved_passwords", true},
        {kPasswordLockBox, "be_password_lock", true},
        {kPatientsBox, "be_patients", true},
        {kPatientVisitsBox, "be_patient_visits", true},
        {kPatientLockBox, "be_patient_lock", true},
    };
    return list;
}

QSet<QString> declaredNames()
{
    QSet<QString> set;
    for (const Name& n : names())
        set.insert(n.constant);
    return set;
}
} // namespace

TEST(BoxNamesTest, EveryBoxKeepsItsStoredName)
{
    for (const Name& n : names()) {
        EXPECT_EQ(n.constant, QLatin1String(n.stored));
        // Personal boxes are opened from the list in personal_boxes.cpp, not by their constants.
        EXPECT_EQ(encryptedBoxNames().contains(n.constant), n.personal) << n.stored;
    }
}

TEST(BoxNamesTest, PlainBoxesOpenInTheirFixedOrder)
{
    EXPECT_EQ(AppDatabase::plainBoxNames(),
              (QStringList{"menu_nodes", "content_items", "feedback_items", "canned_replies",
                           "be_auto_backup_settings", "be_settings", "data_pack_meta", "code_lists", "user_activity",
                           "usage_stats", "net_log", "content_versions", "app_schema"}));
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
