// The settings switch of the automatic data-pack update.
#include "system/ui/settings_ui_support.h"

#include "common/failing_box.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_boxes.h"
#include "home/data_pack_auto_update_tile.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::processEventsFor;

namespace {

// A box whose writes fail with a message that contains the real home folder, so the test can tell
// whether the shown text hides it.
class TileHomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    void put(const BoxKey&, const Record&) override
    {
        // The path is built at run time, because the home folder differs between machines.
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/data_pack_meta.hive yazılamadı."));
    }
};

class DataPackAutoUpdateTileTest : public test::SettingsUiFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the data-pack boxes must be open before meta() or a tile
        // looks for them.
        SettingsUiFixture::SetUp();
        openDataPackBoxes();
    }

    // A page holding the tile at its top, as the settings list does.
    DataPackAutoUpdateTile* pushTile()
    {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        // The tile is a child of the page, so the returned pointer is good only while that page
        // exists.
        auto* tile = new DataPackAutoUpdateTile(page);
        column->addWidget(tile);
        // The stretch takes the spare height; without it the layout could spread the tile over the
        // page.
        column->addStretch(1);
        push(page);
        return tile;
    }
    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }
};

TEST_F(DataPackAutoUpdateTileTest, ShowsAndChangesTheStoredSwitch)
{
    // Stored before the tile is built, so its first state has to come from the box.
    meta()->put(DataPackAutoUpdate::kEnabledKey, false);
    DataPackAutoUpdateTile* tile = pushTile();
    EXPECT_EQ(tile->objectName(), QStringLiteral("data-pack-auto-update"));
    EXPECT_EQ(tile->iconName(), QStringLiteral("autorenew"));
    EXPECT_EQ(tile->title(), QStringLiteral("Veri paketini kendiliğinden güncelle"));
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Wi-Fi'de sormadan indirir; mobil veride 2 MB'tan büyükse önce sorar"));
    EXPECT_FALSE(tile->toggle()->isChecked());

    // The click lands on the tile itself, not on its switch, and must flip the setting all the
    // same.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(tile->toggle()->isChecked());
    EXPECT_EQ(meta()->get(DataPackAutoUpdate::kEnabledKey), Record(true));
    EXPECT_EQ(snack(), QString());

    // A change made elsewhere is drawn.
    DataPackAutoUpdate::instance().setEnabled(false);
    EXPECT_FALSE(tile->toggle()->isChecked());

    // A failed write: the message with the home folder masked, the stored value again.
    BoxStore::registerBox(kDataPackMetaBox, std::make_shared<TileHomePathFailingBox>(meta()));
    // This time the switch itself is clicked. It was off, so the click asks for on and the failed
    // write has to bring it back to off.
    QTest::mouseClick(tile->toggle(), Qt::LeftButton);
    EXPECT_EQ(snack(), QStringLiteral("Ayar kaydedilemedi: ~/RUDO/data_pack_meta.hive yazılamadı."));
    EXPECT_FALSE(tile->toggle()->isChecked());
    EXPECT_FALSE(DataPackAutoUpdate::instance().enabled());
}

TEST_F(DataPackAutoUpdateTileTest, Screenshots)
{
    // Large text goes with the narrow window, the pairing in which a long subtitle is most likely
    // to be cut.
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        const bool narrow = scale > 1.0;
        shell->resize(narrow ? QSize(320, 720) : QSize(1000, 720));
        DataPackAutoUpdateTile* tile = pushTile();
        processEventsFor(50);
        EXPECT_EQ(test::settledClippedTexts(tile), QStringList());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), narrow ? QStringLiteral("data_pack_auto_update_tile_narrow_1_3x")
                                                             : QStringLiteral("data_pack_auto_update_tile")));
        // Each pass removes its page, so the next picture shows a tile built under its own text
        // scale.
        shell->pop();
        processEventsFor(10);
    }
}

} // namespace
