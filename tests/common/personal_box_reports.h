#pragma once
// Personal-box openings for tests of what the screens say of locked boxes:
// reports with given states and lock reasons, and plain boxes damaged on disk.
#include "common/test_support.h"
#include "storage/box.h"
#include "system/personal_boxes.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rudo::test {

// The opening of the personal boxes with the given states and lock reasons.
inline PersonalBoxesReport personalBoxesReport(QStringList encrypted, QStringList plain,
                                               std::vector<std::pair<QString, BoxLockReason>> locked = {})
{
    PersonalBoxesReport r;
    r.encrypted = std::move(encrypted);
    r.plain = std::move(plain);
    for (const auto& [box, reason] : locked) {
        r.locked << box;
        r.lockReasons.insert(box, reason);
    }
    return r;
}

// Plain boxes of an earlier version, two records each, with a byte flipped in
// the middle of each file.
inline void damagePlainBoxes(const QStringList& names)
{
    for (const QString& name : names) {
        auto box = BoxStore::openBox(name);
        box->putAll({{QStringLiteral("a"), Record{{"id", "a"}, {"name", "Birinci kayıt"}}},
                     {QStringLiteral("b"), Record{{"id", "b"}, {"name", "İkinci kayıt"}}}});
        const QString path = box->path();
        BoxStore::closeBox(name);
        ASSERT_TRUE(flipFileByte(path, QFileInfo(path).size() / 2));
    }
}

} // namespace rudo::test
