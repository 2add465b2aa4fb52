#pragma once
// Opens the four SGK boxes for a test and closes them after it.
#include "core/app_paths.h"
#include "sgk/sgk_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

namespace rudo::test {

class SgkBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        for (const QString& name : {kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox, kSgkCountriesBox})
            BoxStore::openBox(name);
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    static std::shared_ptr<Box> box(const QString& name) { return BoxStore::box(name); }
};

} // namespace rudo::test
