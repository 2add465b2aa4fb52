// Starts of the application on a disk with no space left. A start that has
// nothing to write reaches the first screen, and a save that then fails for
// want of space keeps what was typed and says that the disk is full. A start
// that must write and cannot (a damaged box's copy, a repair, a first install)
// ends in a window that says in Turkish that the disk is full and what to
// free, with the system's text only as a detail, and points nowhere that
// window cannot reach. Personal boxes whose opening must write and cannot
// stay locked, and every line about them says that the disk is full and what
// to free.
#include "startup_test_support.h"

#include "backup/backup_errors.h"
#include "common/full_disk.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/mask_home_dir.h"
#include "core/secure_store.h"
#include "datapacks/data_health.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "personal/record_box.h"
#include "personal/ui/entity_form_scaffold.h"
#include "reference/reference_boxes.h"
#include "shell/startup_failure_app.h"
#include "storage/box_files.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"
#include "system/ui/settings_tiles.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <utility>

using namespace rudo;
using test::FullDisk;

namespace {

using FullDiskStartTest = test::StartupTest;

const QString kNoSpace = QStringLiteral("No space left on device");

QCoro::Task<> saveNote(QString text)
{
    BoxStore::box(kSettingsBox)->put(QStringLiteral("not"), Record(text.toStdString()));
    co_return;
}

// The texts of the labels of `window` a person sees (those of a folded
// detail are not seen).
QStringList visibleTexts(QWidget* window)
{
    QStringList out;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window) && !label->text().isEmpty())
            out << label->text();
    }
    return out;
}

} // namespace

TEST_F(FullDiskStartTest, ASecondStartReachesTheFirstScreenAndASaveThatFindsNoSpaceKeepsTheInput)
{
    const QString root = test::tempDir() + QStringLiteral("/cihaz");
    test::useDevice(root);
    test::runTask(Startup::run(showScreens()));
    test::resetStartupSingletons();

    FullDisk full(root);
    QMainWindow window;
    window.resize(1000, 720);
    window.show();
    test::runTask(runApplication(&window));
    ASSERT_EQ(startupState(), StartupState::Succeeded)
        << qobject_cast<StartupFailureApp*>(window.centralWidget())->errorText().toStdString();

    AppShell* shell = window.findChild<AppShell*>();
    ASSERT_NE(shell, nullptr);
    auto* form = new EntityFormScaffold(QStringLiteral("Not"));
    QLineEdit* field = form->addTextField(QStringLiteral("Not"), QStringLiteral("not"));
    form->setOnSave([field] { return saveNote(field->text()); });
    startDetached(shell->push(form), QStringLiteral("test"));
    ASSERT_TRUE(test::waitFor([form] { return form->isVisible(); }));
    field->setText(QStringLiteral("Salı teslimat"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([shell] { return shell->snackBars()->isShowingMessage(); }));
    EXPECT_EQ(shell->snackBars()->currentText(),
              QStringLiteral("Kaydedilemedi: Diskte boş yer kalmadı. Diskte yer açıp yeniden deneyin."));
    EXPECT_EQ(shell->currentPage(), form);
    EXPECT_EQ(field->text(), QStringLiteral("Salı teslimat"));
    test::saveScreenshot(&window, QStringLiteral("full_disk_save"));
}

TEST_F(FullDiskStartTest, AStartThatMustWriteEndsInAWindowSayingTheDiskIsFull)
{
    const struct {
        const char* what;
        bool installed;        // a start before this one installed the built-in pack
        bool damaged;          // the menu box is damaged
        long long bytesLeft;   // free on the disk
        bool installerTellsIt; // the data-pack installer's window tells it, else the start's failure window
    } cases[] = {
        {"a damaged box whose copy finds no space", true, true, 0, false},
        {"a repair whose install finds no space", true, true, 64 << 10, true},
        {"a first install", false, false, 64 << 10, true},
        {"a first start with no byte free", false, false, 0, false},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = test::tempDir() + QStringLiteral("/cihaz-") + QString::number(++device);
        test::useDevice(root);
        if (c.installed) {
            test::runTask(Startup::run(showScreens()));
            test::resetStartupSingletons();
        }
        if (c.damaged) {
            const QString menus = boxFilePath(AppPaths::documentsDir(), kMenuBox);
            ASSERT_TRUE(test::flipFileByte(menus, QFileInfo(menus).size() / 2));
        }

        FullDisk full(root, c.bytesLeft);
        QMainWindow window;
        window.resize(1000, 720);
        window.show();
        startDetached(runApplication(&window), QStringLiteral("test"));
        QWidget* told = nullptr;
        ASSERT_TRUE(test::waitFor(
            [&] {
                if (startupState() == StartupState::Failed)
                    told = window.centralWidget();
                auto* installer = window.findChild<DataPackInstallScreen*>();
                if (installer && installer->isFailed())
                    told = installer;
                return told != nullptr;
            },
            20000));
        if (c.installerTellsIt) {
            ASSERT_NE(qobject_cast<DataPackInstallScreen*>(told), nullptr);
            auto* heading = told->findChild<QLabel*>(QStringLiteral("failedHeading"));
            EXPECT_EQ(heading->text(), QStringLiteral("Veri kurulumu tamamlanamadı: diskte boş yer kalmadı."));
        } else {
            ASSERT_NE(qobject_cast<StartupFailureApp*>(told), nullptr);
            auto* heading = told->findChild<QLabel*>(QStringLiteral("failureHeading"));
            EXPECT_EQ(heading->text(), QStringLiteral("Diskte boş yer kalmadığı için RUDO açılamadı."));
            auto* details = told->findChild<QLabel*>(QStringLiteral("failureStack"));
            EXPECT_TRUE(details->text().contains(kNoSpace)) << details->text().toStdString();
        }
        const QString seen = visibleTexts(told).join(QLatin1Char('\n'));
        EXPECT_TRUE(seen.contains(QStringLiteral("Verileriniz silinmedi."))) << seen.toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("yer açın"))) << seen.toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("Ayarlar"))) << seen.toStdString();
        // The system's text only as a detail: never where the advice stands.
        for (const QString& text : visibleTexts(told)) {
            if (text.contains(kNoSpace)) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("Ayrıntı: "))) << text.toStdString();
            }
        }
        test::saveScreenshot(&window, QStringLiteral("full_disk_start_%1").arg(device));
        test::resetStartupSingletons();
    }
}

TEST_F(FullDiskStartTest, PersonalBoxesWhoseOpeningFindsNoSpaceSayTheDiskIsFull)
{
    const QString banks = QStringLiteral("be_banks");
    const QString advice = QStringLiteral("bu diskteki eski indirmeleri ve kullanmadığınız büyük dosyaları silin, çöp "
                                          "kutusunu boşaltın. RUDO'nun veri klasöründeki dosyaları silmeyin.");
    const QStringList everywhere{QStringLiteral("(diskte boş yer kalmadı)."), QStringLiteral("Kayıtlar silinmedi."),
                                 advice, QStringLiteral("RUDO yeniden açılınca yeniden denenir.")};
    // A start before this one found no keychain and left the personal boxes
    // plain (some of them hold their first records); this one finds a
    // keychain, so it moves them into the encrypted form under a new key.
    // The bank list is the first of them with a record (a long one).
    const struct {
        const char* what;
        bool emptied;      // the plain boxes were emptied before this start
        bool roomForCopy;  // room for the bank list's copy, else no byte free
        const char* first; // the opening's first error
    } cases[] = {
        {"empty boxes: their marks find no space", true, false,
         "be_access açılamadı: Kutuya yazılamadı: be_secure_meta"},
        {"the copy kept for a move finds no space", false, false, "be_banks açılamadı: Dosya kopyalanamadı"},
        {"the moved records find no space", false, true, "be_banks açılamadı: Kutuya yazılamadı: be_banks"},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = test::tempDir() + QStringLiteral("/kasa-") + QString::number(++device);
        test::useDevice(root);
        test::keychain().failing = true;
        test::runTask(Startup::run(showScreens()));
        BoxStore::box(banks)->put(QStringLiteral("b"),
                                  Record{{"name", "Ziraat"}, {"note", std::string(32 << 10, 'n')}});
        test::resetStartupSingletons();
        if (c.emptied) {
            for (const QString& box : encryptedBoxNames())
                ASSERT_TRUE(QFile::resize(boxFilePath(AppPaths::documentsDir(), box), 0));
        }

        test::keychain().failing = false;
        // Room for the copy, and a little for what the start writes before it.
        const long long copy = QFileInfo(boxFilePath(AppPaths::documentsDir(), banks)).size() + (8 << 10);
        auto full = std::make_unique<FullDisk>(root, c.roomForCopy ? copy : 0);
        QMainWindow window;
        window.resize(1000, 720);
        window.show();
        test::runTask(runApplication(&window));
        ASSERT_EQ(startupState(), StartupState::Succeeded);
        const PersonalBoxesReport& report = PersonalBoxes::last();
        EXPECT_TRUE(report.error->startsWith(QString::fromUtf8(c.first))) << report.error->toStdString();
        QStringList locked = report.locked;
        locked.sort();
        QStringList every = encryptedBoxNames();
        every.sort();
        ASSERT_EQ(locked, every);
        for (const QString& box : report.locked)
            EXPECT_EQ(report.lockReason(box), BoxLockReason::diskFull) << box.toStdString();

        AppShell* shell = window.findChild<AppShell*>();
        ASSERT_NE(shell, nullptr);
        const QString notice = shell->persistentNotice();
        const std::vector<std::pair<const char*, QString>> lines{
            {"notice", notice},
            {"settings tile", EncryptionStatusTile::describe(report).subtitle},
            {"data health", encryptionCheck(report).detail},
            {"backup refusal", BackupLockedBoxException(report).message()},
            {"restore refusal", lockedBoxesRestoreRefusal(report, report.locked)},
            {"bank list", lockedSectionText({banks})},
        };
        for (const auto& [line, text] : lines) {
            for (const QString& said : everywhere)
                EXPECT_TRUE(text.contains(said))
                    << line << ": " << text.toStdString() << "\nlacks: " << said.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("nasıl geri alınacağı"))) << line << ": " << text.toStdString();
        }
        // The system's text only as the notice's detail.
        const QStringList noticeLines = notice.split(QLatin1Char('\n'));
        for (const QString& line : noticeLines) {
            if (isDiskFullText(line)) {
                EXPECT_TRUE(line.startsWith(QStringLiteral("Ayrıntı: "))) << line.toStdString();
            }
        }
        EXPECT_TRUE(isDiskFullText(noticeLines.last())) << notice.toStdString();
        test::saveScreenshot(&window, QStringLiteral("full_disk_personal_boxes_%1").arg(device));
        test::resetStartupSingletons();

        // Nothing was lost: with space again the next start opens every box
        // under the key, the bank list's record in it.
        full.reset();
        test::runTask(Startup::run(showScreens()));
        EXPECT_TRUE(PersonalBoxes::last().keyInUse()) << PersonalBoxes::last().error.value_or(QString()).toStdString();
        EXPECT_EQ(BoxStore::box(banks)->length(), c.emptied ? 0 : 1);
        test::resetStartupSingletons();
    }
}

// A start without a keychain on a device whose boxes are encrypted stands the
// boxes in as placeholders, in the temporary folder. When that folder's disk
// has no space left (the data folder's has room), whether for the process's
// own folder or a placeholder's folder in it, the start ends in the full-disk
// window, which names the temporary folder as the one whose disk to free.
TEST_F(FullDiskStartTest, ATemporaryFolderThatFindsNoSpaceEndsInTheFullDiskWindowNamingIt)
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QString ownTemp = test::tempDir();
    qunsetenv("XDG_RUNTIME_DIR");
    const struct {
        const char* what;
        long long bytesLeft; // on the temporary folder's disk
    } cases[] = {
        {"the process's temporary folder", 0},
        {"a placeholder's folder in it", 4096},
    };
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = ownTemp + QStringLiteral("/gecici-") + QString::number(++device);
        test::useDevice(root);
        test::runTask(Startup::run(showScreens()));
        test::resetStartupSingletons();

        test::keychain().failing = true;
        const QString tmp = root + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        AppPaths::setTempDir({});
        {
            FullDisk full(tmp, c.bytesLeft);
            QMainWindow window;
            window.resize(1000, 720);
            window.show();
            test::runTask(runApplication(&window));
            ASSERT_EQ(startupState(), StartupState::Failed);
            auto* failure = qobject_cast<StartupFailureApp*>(window.centralWidget());
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->findChild<QLabel*>(QStringLiteral("failureHeading"))->text(),
                      QStringLiteral("Diskte boş yer kalmadığı için RUDO açılamadı."));
            const QString advice = failure->findChild<QLabel*>(QStringLiteral("failureAdvice"))->text();
            EXPECT_TRUE(advice.contains(QStringLiteral("RUDO'nun geçici dosyalarının bulunduğu diskte yer açın "
                                                       "(geçici klasör: ")
                                        + maskHomeDir(tmp)))
                << advice.toStdString();
            EXPECT_TRUE(failure->detailsLabel()->text().contains(kNoSpace));
            test::saveScreenshot(&window, QStringLiteral("full_disk_temp_folder_%1").arg(device));
        }
        test::resetStartupSingletons();
        AppPaths::setTempDir(ownTemp);
        test::keychain().failing = false;
    }
    for (const auto& [name, old] : {std::pair{"XDG_RUNTIME_DIR", oldRuntime}, std::pair{"TMPDIR", oldTmp}}) {
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
}
