// What a drop-down of records says while nothing is chosen: how to add the
// first record only while the list is empty and one can be added.
#include "../locked_box.h"

#include "core/app_paths.h"
#include "personal/ui/choice_placeholder.h"
#include "storage/box.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace rudo;

TEST(RecordChoicePlaceholderTest, SaysHowToAddTheFirstRecordOnlyWhileOneCanBeAdded)
{
    BoxStore::init(AppPaths::documentsDir());
    // Leaves be_banks locked for the whole table, while be_loans can be opened. Only the last case
    // names be_banks: its drop-down lists nothing, yet no first record is offered, because an
    // empty list over a locked box does not mean that there are no records.
    test::openWithLockedBox(QStringLiteral("be_banks"));
    // Joined from the empty text passed to the call and the button's caption in quotes, so a
    // change to either string below must be made here too.
    const QString first = QStringLiteral("Henüz banka eklenmedi; aşağıdaki \"Yeni Banka Ekle\" ile ekleyin");
    struct Case {
        const char* name;
        QString box;
        bool listsOne;
        bool buttonHidden;
        QString choose;
        QString expected;
    };
    const Case cases[] = {
        {"empty", QStringLiteral("be_loans"), false, false, QStringLiteral("Banka seçin"), first},
        {"empty, no ask to choose", QStringLiteral("be_loans"), false, false, QString(), first},
        {"one to choose", QStringLiteral("be_loans"), true, false, QStringLiteral("Banka seçin"),
         QStringLiteral("Banka seçin")},
        {"one, no ask to choose", QStringLiteral("be_loans"), true, false, QString(), QString()},
        {"the button hidden", QStringLiteral("be_loans"), false, true, QStringLiteral("Banka seçin"),
         QStringLiteral("Banka seçin")},
        {"the box locked", QStringLiteral("be_banks"), false, false, QStringLiteral("Banka seçin"),
         QStringLiteral("Banka seçin")},
    };
    for (const Case& c : cases) {
        QComboBox box;
        // A stale text shows that the call overwrites the placeholder even where an empty one is
        // expected.
        box.setPlaceholderText(QStringLiteral("önceki"));
        if (c.listsOne)
            box.addItem(QStringLiteral("Ziraat Bankası"));
        QPushButton add(QStringLiteral("Yeni Banka Ekle"));
        // A new widget counts as hidden until it is shown, and setHidden(false) is
        // setVisible(true), so the other cases really show the button.
        add.setHidden(c.buttonHidden);
        setRecordChoicePlaceholder(&box, c.box, QStringLiteral("Henüz banka eklenmedi"), &add, c.choose);
        EXPECT_EQ(box.placeholderText(), c.expected) << c.name;
    }
    BoxStore::closeAll();
}
