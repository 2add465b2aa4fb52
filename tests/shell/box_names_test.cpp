// The box names are the names of files on users' disks: a name that changes
// leaves the stored records behind. They are spelled here once more on purpose.
#include "accounts/account_boxes.h"
#include "backup/backup_boxes.h"
#include "central/central_boxes.h"
#include "datapacks/data_pack_boxes.h"
#include "drugs/drug_boxes.h"
#include "finance/finance_boxes.h"
#include "office/office_boxes.h"
#include "patients/patient_boxes.h"
#include "personal/personal_record_boxes.h"
#include "reference/reference_boxes.h"
#include "shell/app_database.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rudo;

namespace {
struct Name {
    QString constant;
    const char* stored;
    bool personal; // one of the encrypted personal boxes
};

const std::vector<Name>& names()
{
    static const std::vector<Name> list{
        {kMenuBox, "menu_nodes", false},
        {kContentBox, "content_items", false},
        {kCodeListBox, "code_lists", false},
        {kContentFilesBox, "content_files", false},
        {kContentVersionsBox, "content_versions", false},
        {kFeedbackBox, "feedback_items", false},
        {kCannedRepliesBox, "canned_replies", false},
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
        {kTaxDeadlinesBox, "be_tax_deadlines", true},
        {kVehicleTypesBox, "be_vehicle_types", true},
        {kSavedPasswordsBox, "be_saved_passwords", true},
        {kAttachmentsBox, "be_attachments", true},
        {kSpecialTrackingTypesBox, "be_special_tracking_types", true},
    };
    return list;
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
