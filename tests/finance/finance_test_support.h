#pragma once
// The finance tests' boxes: the finance boxes opened plain in the test's
// documents folder, closed again at the end.
#include "core/app_paths.h"
#include "finance/finance_boxes.h"
#include "office/office_boxes.h"
#include "personal/personal_record_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

class FinanceBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        for (const QString& name :
             {kBanksBox, kLoansBox, kCreditCardsBox, kTaxDeadlinesBox, kInvestmentsBox, kExpensesBox,
              kExpenseCategoriesBox, kAttachmentsBox, kFinancialDocumentsBox, kSuppliersBox, kInsuranceRecordsBox,
              kLeaseContractsBox, kDashboardHiddenRemindersBox, kSettingsBox})
            BoxStore::openBox(name);
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
};

} // namespace rudo::test
