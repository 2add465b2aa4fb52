// Restores and backups killed with SIGKILL in a child process (this test
// program run again for RestoreCrashChild.DISABLED_Run), then the next start:
// the data folder is exactly the old or exactly the new state (records,
// documents and picked files compared), and no journal, staging folder or
// backup work folder is left. DISABLED_RandomKills is the fault measurement
// with random kill times on a larger data folder (run by hand:
// --gtest_also_run_disabled_tests --gtest_filter=RestoreCrashTest.DISABLED_RandomKills).
#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "backup/restore_journal.h"
#include "backup_test_support.h"
#include "core/secure_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/types.h>
#include <unistd.h>

using namespace rudo;
using namespace rudo::test;

namespace {

// What a child run is told through its environment.
constexpr char kRootVar[] = "RUDO_CRASH_ROOT"; // documents/, cache/, keys.json, yedek.zip
constexpr char kModeVar[] = "RUDO_CRASH_MODE"; // restore, recover or backup
constexpr char kStepVar[] = "RUDO_CRASH_STEP"; // kill itself at this step (0: never)
const QString kPassword = QStringLiteral("Parola123");

void useRoot(const QString& root)
{
    AppPaths::setDocumentsDir(root + QStringLiteral("/documents"));
    AppPaths::setCacheDir(root + QStringLiteral("/cache"));
}

// The personal boxes' keys go from the test's keychain to the child's.
void saveKeys(const QString& file)
{
    QJsonObject keys;
    for (auto it = keychain().entries.cbegin(); it != keychain().entries.cend(); ++it)
        keys.insert(it.key(), it.value());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(keys).toJson());
}

void loadKeys(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject keys = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        keychain().entries.insert(it.key(), it.value().toString());
}

void copyTree(const QString& from, const QString& to)
{
    std::filesystem::copy(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                          std::filesystem::copy_options::recursive);
}

struct ChildRun {
    bool killed = false;
    int steps = 0;        // steps of a run that ended
    int commitStep = 0;   // the step at which the journal was first on disk
    qint64 restoreMs = 0; // how long the restore or backup itself took
    qint64 commitMs = 0;  // when the journal was first on disk
};

// Starts this program as a child on root (its temporary files go there too:
// a killed child removes nothing).
void startChild(QProcess& child, const QString& root, const QString& mode, int killAtStep)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRootVar), root);
    env.insert(QString::fromLatin1(kModeVar), mode);
    env.insert(QString::fromLatin1(kStepVar), QString::number(killAtStep));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RestoreCrashChild.DISABLED_Run"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    EXPECT_TRUE(child.waitForStarted(10000));
}

// Runs this program as a child on root; with `killAfterMs` >= 0 the child is
// killed that long after it started its restore or backup.
ChildRun runChild(const QString& root, const QString& mode, int killAtStep, int killAfterMs = -1)
{
    QProcess child;
    startChild(child, root, mode, killAtStep);
    if (killAfterMs >= 0) {
        QByteArray out;
        while (!out.contains("BASLADI") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QThread::usleep(static_cast<unsigned long>(killAfterMs) * 1000);
        if (child.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    }
    EXPECT_TRUE(child.waitForFinished(120000));
    ChildRun run;
    run.killed = child.exitStatus() == QProcess::CrashExit;
    if (!run.killed) {
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        QFile f(root + QStringLiteral("/adimlar"));
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = f.readAll().split(' ');
            run.steps = parts.value(0).toInt();
            run.commitStep = parts.value(1).toInt();
            run.restoreMs = parts.value(2).toLongLong();
            run.commitMs = parts.value(3).toLongLong();
        }
    }
    return run;
}

// The outcome of one start after a child run.
struct NextStart {
    std::string state;
    bool leftovers = false; // a journal, staging or work folder survived
};

class RestoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_documents = AppPaths::documentsDir();
        m_cache = AppPaths::cacheDir();
    }
    void TearDown() override
    {
        closeBackupTestBoxes();
        AppPaths::setDocumentsDir(m_documents);
        AppPaths::setCacheDir(m_cache);
    }

    // The device of the backup (the new state) in `source`, its archive, then
    // the device changed (the old state); every box closed afterwards.
    void prepare(int recordsPerBox)
    {
        m_source = tempDir() + QStringLiteral("/kaynak");
        useRoot(m_source);
        openBackupTestBoxes();
        fill(recordsPerBox, "yedekteki");
        // The pack of the backup's records is not the device's: the
        // data-pack state is put in place with the rest.
        box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2025.02.15");
        runTask(buildBackupFile(m_source + QStringLiteral("/yedek.zip"), kPassword, BackupScope::full));
        fill(recordsPerBox + recordsPerBox / 4, "cihazdaki");
        box(kTestDataPackMetaBox)->put(QStringLiteral("installedVersion"), "2025.05.01");
        m_old = snapshot();
        closeBackupTestBoxes();
        saveKeys(m_source + QStringLiteral("/keys.json"));
        // The new state: one whole restore, then the next start.
        const QString root = freshRoot();
        const ChildRun run = runChild(root, QStringLiteral("restore"), 0);
        ASSERT_FALSE(run.killed);
        m_steps = run.steps;
        m_commitStep = run.commitStep;
        m_restoreMs = run.restoreMs;
        m_commitMs = run.commitMs;
        const NextStart next = nextStart(root);
        m_new = next.state;
        ASSERT_FALSE(next.leftovers);
        ASSERT_NE(m_new, m_old);
        ASSERT_GT(m_commitStep, 3);
        ASSERT_GT(m_steps, m_commitStep + 3);
    }

    // Records in every box a restore writes, documents and picked files; a
    // later call changes every one of them.
    static void fill(int count, const std::string& tag)
    {
        QStringList names = backupAllowedBoxNames();
        names << kMenuBox << kContentBox << kCodeListBox << kFeedbackBox;
        for (const QString& name : names) {
            if (!BoxStore::isBoxOpen(name))
                continue;
            std::vector<std::pair<BoxKey, Record>> batch;
            for (int i = 0; i < count; ++i) {
                const std::string id = name.toStdString() + "-" + std::to_string(i);
                Record r{{"id", id}, {"title", tag + " kayıt " + std::to_string(i)}, {"n", i * 1.5}};
                if (name == kMenuBox)
                    r["parentId"] = nullptr;
                batch.emplace_back(QString::fromStdString(id), std::move(r));
            }
            box(name)->putAll(batch);
        }
        box(kCannedRepliesBox)->put(QStringLiteral("r1"), tag);
        for (int i = 0; i < 6; ++i) {
            const QString id = QStringLiteral("belge-%1").arg(i);
            Record doc = documentRecord(QByteArray::fromStdString(tag + " belge ") + QByteArray::number(i),
                                        id + QStringLiteral(".pdf"));
            DocumentStore::blobs().write(id, doc);
            writePickedFile(QString::fromStdString(tag) + QStringLiteral("/resim%1.png").arg(i),
                            QByteArray::fromStdString(tag));
        }
    }

    // A copy of the source's documents folder, archive and keys.
    QString freshRoot()
    {
        const QString root = tempDir() + QStringLiteral("/kopya") + QString::number(++m_copies);
        QDir().mkpath(root + QStringLiteral("/cache"));
        copyTree(m_source + QStringLiteral("/documents"), root + QStringLiteral("/documents"));
        QFile::copy(m_source + QStringLiteral("/yedek.zip"), root + QStringLiteral("/yedek.zip"));
        QFile::copy(m_source + QStringLiteral("/keys.json"), root + QStringLiteral("/keys.json"));
        return root;
    }

    // What the next start finds: the recovery, then every box opened.
    static NextStart nextStart(const QString& root)
    {
        useRoot(root);
        NextStart next;
        recoverInterruptedRestore();
        next.leftovers = !noRestoreLeftovers() || !noWorkFolderLeft();
        openBackupTestBoxes();
        next.state = snapshot();
        closeBackupTestBoxes();
        return next;
    }

    QString m_documents;
    QString m_cache;
    QString m_source;
    std::string m_old;
    std::string m_new;
    int m_steps = 0;
    int m_commitStep = 0;
    qint64 m_restoreMs = 0;
    qint64 m_commitMs = 0;
    int m_copies = 0;
};

} // namespace

// The child: runs one restore, recovery or backup on the root it is given,
// killing itself at the step it is given, and notes its steps.
TEST(RestoreCrashChild, DISABLED_Run)
{
    const QString root = qEnvironmentVariable(kRootVar);
    if (root.isEmpty())
        GTEST_SKIP() << "only as a child of RestoreCrashTest";
    useRoot(root);
    loadKeys(root + QStringLiteral("/keys.json"));
    const QString mode = qEnvironmentVariable(kModeVar);
    const int killAt = qEnvironmentVariableIntValue(kStepVar);
    int steps = 0;
    int commitStep = 0;
    qint64 commitMs = 0;
    QElapsedTimer timer;
    setRestoreStepHook([&](int n) {
        steps = n;
        if (commitStep == 0 && QFileInfo::exists(restoreJournalPath())) {
            commitStep = n;
            commitMs = timer.isValid() ? timer.elapsed() : 0;
        }
        if (n == killAt)
            ::kill(::getpid(), SIGKILL);
    });
    if (mode == QStringLiteral("recover")) {
        recoverInterruptedRestore();
    } else {
        openBackupTestBoxes();
        std::fputs("BASLADI\n", stdout);
        std::fflush(stdout);
        timer.start();
        if (mode == QStringLiteral("restore"))
            runTask(restoreFromBackupFile(root + QStringLiteral("/yedek.zip"), kPassword));
        else
            runTask(buildBackupFile(root + QStringLiteral("/yeni.zip"), kPassword, BackupScope::full));
        closeBackupTestBoxes();
    }
    QFile f(root + QStringLiteral("/adimlar"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(steps) + ' ' + QByteArray::number(commitStep) + ' '
            + QByteArray::number(timer.isValid() ? timer.elapsed() : 0) + ' ' + QByteArray::number(commitMs));
}

// Kills before the commit (the old state comes back), at the commit and while
// the new files are put in place (the new state), and after the journal is gone.
TEST_F(RestoreCrashTest, AKilledRestoreLeavesTheOldOrTheNewStateAfterTheNextStart)
{
    prepare(20);
    struct Point {
        int step;
        bool expectNew;
    };
    const Point points[] = {
        {1, false},           {m_commitStep / 2, false}, {m_commitStep - 1, false},
        {m_commitStep, true}, {m_commitStep + 1, true},  {(m_commitStep + m_steps) / 2, true},
        {m_steps - 1, true},  {m_steps, true},
    };
    for (const Point& p : points) {
        const QString root = freshRoot();
        EXPECT_TRUE(runChild(root, QStringLiteral("restore"), p.step).killed) << p.step;
        const NextStart next = nextStart(root);
        EXPECT_EQ(next.state, p.expectNew ? m_new : m_old) << "adım " << p.step << " / " << m_steps;
        EXPECT_FALSE(next.leftovers) << p.step;
    }
}

// A start that is itself killed while it finishes a restore is finished by the
// start after it.
TEST_F(RestoreCrashTest, AKilledRecoveryIsFinishedByTheNextStart)
{
    prepare(20);
    for (const int recoveryStep : {1, 2, 5, 30}) {
        const QString root = freshRoot();
        ASSERT_TRUE(runChild(root, QStringLiteral("restore"), m_commitStep + 3).killed);
        EXPECT_TRUE(runChild(root, QStringLiteral("recover"), recoveryStep).killed) << recoveryStep;
        const NextStart next = nextStart(root);
        EXPECT_EQ(next.state, m_new) << recoveryStep;
        EXPECT_FALSE(next.leftovers) << recoveryStep;
    }
}

// A backup killed while its plain data.json lies in the work folder: the next
// start removes the folder.
TEST_F(RestoreCrashTest, AKilledBackupLeavesNoWorkFolderAfterTheNextStart)
{
    prepare(20);
    const QString root = freshRoot();
    QProcess child;
    startChild(child, root, QStringLiteral("backup"), 0);
    const QString work = root + QStringLiteral("/cache/backup-work");
    const auto dataFileWritten = [&work] {
        for (const QString& folder : QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo(work + QLatin1Char('/') + folder + QStringLiteral("/data.json")).size() > 0)
                return true;
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    while (!dataFileWritten() && child.state() == QProcess::Running && timer.elapsed() < 60000)
        QThread::usleep(200);
    ASSERT_TRUE(dataFileWritten()) << "the backup ended before its data file was seen";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(10000);

    useRoot(root);
    ASSERT_FALSE(noWorkFolderLeft());
    recoverInterruptedRestore();
    EXPECT_TRUE(noWorkFolderLeft());
}

// The fault measurement: restores and backups of a data folder of about
// 28,000 records killed at random times; prints the counts. Every other
// restore is killed at a time drawn from its whole run, the others from the
// part after the journal is written (where the live files are replaced), so
// both halves of the swap are hit; the times follow the last run that ended
// (the machine's load changes them). One line per run goes to standard
// output. Not part of the suite (it takes minutes);
// RUDO_CRASH_KILLS and RUDO_CRASH_BACKUP_KILLS set the number of restore and
// backup kills (120 each).
TEST_F(RestoreCrashTest, DISABLED_RandomKills)
{
    prepare(700);
    const auto wantedKills = [](const char* name) {
        return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : 120;
    };
    const int wanted = wantedKills("RUDO_CRASH_KILLS");
    // A quarter longer than a whole run, so that the end is hit too.
    int window = static_cast<int>(m_restoreMs + m_restoreMs / 4);
    int commitMs = static_cast<int>(m_commitMs);
    int kills = 0;
    int journalAtKill = 0;
    int oldState = 0;
    int newState = 0;
    int mixed = 0;
    int leftovers = 0;
    int finished = 0;
    while (kills < wanted) {
        const QString root = freshRoot();
        const int from = (kills + finished) % 2 == 0 ? 0 : commitMs;
        const int delay = QRandomGenerator::global()->bounded(from, window);
        const ChildRun run = runChild(root, QStringLiteral("restore"), 0, delay);
        useRoot(root);
        journalAtKill += run.killed && QFileInfo::exists(restoreJournalPath()) ? 1 : 0;
        const NextStart next = nextStart(root);
        if (run.killed) {
            ++kills;
        } else {
            ++finished;
            window = static_cast<int>(run.restoreMs + run.restoreMs / 4);
            commitMs = static_cast<int>(run.commitMs);
        }
        if (next.state == m_old)
            ++oldState;
        else if (next.state == m_new)
            ++newState;
        else
            ++mixed;
        leftovers += next.leftovers ? 1 : 0;
        std::printf("geri yükleme %d: %d ms'de %s; %s%s\n", kills + finished, delay, run.killed ? "öldürüldü" : "bitti",
                    next.state == m_old   ? "eski"
                    : next.state == m_new ? "yeni"
                                          : "KARIŞIK",
                    next.leftovers ? ", artık klasör" : "");
        std::fflush(stdout);
        std::filesystem::remove_all(QFile::encodeName(root).toStdString());
    }
    // Backups: killed within the time a whole one takes.
    const QString wholeRoot = freshRoot();
    const ChildRun whole = runChild(wholeRoot, QStringLiteral("backup"), 0);
    ASSERT_FALSE(whole.killed);
    std::filesystem::remove_all(QFile::encodeName(wholeRoot).toStdString());
    int backupWindow = static_cast<int>(whole.restoreMs) + 20;
    int backupKills = 0;
    int workFoldersLeft = 0; // by the killed run, before the next start
    int backupLeftovers = 0; // after the next start
    const int wantedBackups = wantedKills("RUDO_CRASH_BACKUP_KILLS");
    while (backupKills < wantedBackups) {
        const QString root = freshRoot();
        const int delay = QRandomGenerator::global()->bounded(backupWindow);
        const ChildRun run = runChild(root, QStringLiteral("backup"), 0, delay);
        if (!run.killed) {
            backupWindow = static_cast<int>(run.restoreMs) + 20;
            std::filesystem::remove_all(QFile::encodeName(root).toStdString());
            continue;
        }
        ++backupKills;
        useRoot(root);
        workFoldersLeft += noWorkFolderLeft() ? 0 : 1;
        recoverInterruptedRestore();
        backupLeftovers += noWorkFolderLeft() ? 0 : 1;
        std::printf("yedek %d: %d ms'de öldürüldü; bıraktığı klasör %d, sonraki açılıştan sonra %d\n", backupKills,
                    delay, workFoldersLeft, backupLeftovers);
        std::fflush(stdout);
        std::filesystem::remove_all(QFile::encodeName(root).toStdString());
    }
    std::printf("geri yükleme: %d adım, %lld ms, kayıt %lld ms'de; %d öldürme (%d kayıt dururken), %d bitti; "
                "eski %d, yeni %d, karışık %d; artık klasör %d\n"
                "yedek: %lld ms; %d öldürme; öldürülen çalışmanın bıraktığı klasör %d, sonraki açılıştan sonra %d\n",
                m_steps, static_cast<long long>(m_restoreMs), static_cast<long long>(m_commitMs), kills, journalAtKill,
                finished, oldState, newState, mixed, leftovers, static_cast<long long>(whole.restoreMs), backupKills,
                workFoldersLeft, backupLeftovers);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(leftovers, 0);
    EXPECT_EQ(backupLeftovers, 0);
}
