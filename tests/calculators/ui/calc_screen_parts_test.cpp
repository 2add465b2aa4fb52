#include "calculators/ui/calc_screen_parts.h"

#include "ui/screen_test_support.h"

#include <QEvent>

using namespace rudo;
using namespace rudo::test;

namespace {

class CalcScreenPartsTest : public ScreenTest {};

// A screen rebuilds its result once per change of theme or text scale: only a
// palette or font change with a new key counts, and the key is kept so that
// the next event of the same change does not count again.
TEST_F(CalcScreenPartsTest, OnlyAPaletteOrFontChangeWithANewKeyCountsAsAnAppearanceChange)
{
    const QString current = calcAppearanceKey();
    const struct {
        QEvent::Type type;
        QString stored;
        bool changed;
        QString after;
    } cases[] = {
        {QEvent::PaletteChange, QStringLiteral("old"), true, current},
        {QEvent::FontChange, QString(), true, current},
        {QEvent::PaletteChange, current, false, current},
        {QEvent::FontChange, current, false, current},
        {QEvent::StyleChange, QStringLiteral("old"), false, QStringLiteral("old")},
        {QEvent::LanguageChange, QStringLiteral("old"), false, QStringLiteral("old")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(int(c.type)).toStdString() + " " + c.stored.toStdString());
        QEvent event(c.type);
        QString appearance = c.stored;
        EXPECT_EQ(calcAppearanceChanged(&event, appearance), c.changed);
        EXPECT_EQ(appearance, c.after);
        // The same change seen again does not count twice.
        EXPECT_FALSE(calcAppearanceChanged(&event, appearance));
    }
}

} // namespace
