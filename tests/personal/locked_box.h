#pragma once
// Opens the personal boxes with the keychain failing, so that the named box,
// recorded as encrypted, stands as a locked placeholder (and the boxes that
// are not recorded open plain).
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/secure_store.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

inline void openWithLockedBox(const QString& boxName)
{
    BoxStore::openBox(kSecureMetaBox)->put(boxName, Record("enc"));
    BoxStore::closeAll();
    keychain().failing = true;
    const PersonalBoxesReport report = runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    ASSERT_TRUE(report.locked.contains(boxName));
    ASSERT_TRUE(BoxStore::isBoxOpen(boxName));
}

} // namespace rudo::test
