#pragma once
// Shared set-up of the stock-expiry tests: the box store in the test's
// documents folder, records put straight into be_expiry, and be_expiry as the
// placeholder of a locked personal store.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "drugs/drug_test_support.h" // also prints QString in messages
#include "office/expiry_item.h"
#include "office/office_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

class ExpiryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::closeAll();
        BoxStore::init(AppPaths::documentsDir());
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    static std::shared_ptr<Box> expiryBox() { return BoxStore::openBox(kExpiryBox); }

    // An active record stored under its id.
    static ExpiryItem put(const QString& id, const QString& name, int month, int year, int quantity = 1,
                          const QString& lot = {}, const QString& location = {})
    {
        ExpiryItem i;
        i.id = id;
        i.name = name;
        i.month = month;
        i.year = year;
        i.quantity = quantity;
        i.lot = lot;
        i.location = location;
        i.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        expiryBox()->put(id, i.toMap());
        return i;
    }

    // be_expiry becomes the empty placeholder of a locked personal store.
    static void lockExpiryBox()
    {
        BoxStore::closeAll();
        auto meta = BoxStore::openBox(kSecureMetaBox);
        meta->put(kExpiryBox, Record("enc"));
        BoxStore::closeAll();
        keychain().failing = true;
        const auto report = runTask(PersonalBoxes::open(AppPaths::documentsDir()));
        ASSERT_TRUE(report.locked.contains(kExpiryBox));
        ASSERT_TRUE(BoxStore::isBoxOpen(kExpiryBox));
    }
};

} // namespace rudo::test
