// Reading the scope an archive states before a restore: from archives the
// builder makes, plain and encrypted, and from the head of data.json as other
// files may have it.
#include "backup/backup_archive_scope.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup_test_support.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

class BackupArchiveScopeTest : public ::testing::Test {
protected:
    void SetUp() override { openBackupTestBoxes(); }
    void TearDown() override { closeBackupTestBoxes(); }

    static QString path(const QString& name) { return tempDir() + QStringLiteral("/") + name; }

    // An archive whose data.json holds exactly these bytes.
    static QString archiveWithDataJson(const QString& name, const QByteArray& json)
    {
        const QString source = path(name + QStringLiteral(".json"));
        QFile f(source);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
        f.close();
        BackupZipJob job;
        job.zipPath = path(name);
        job.entries.emplace_back(QStringLiteral("data.json"), source);
        writeBackupZip(job);
        return job.zipPath;
    }
};

} // namespace

TEST_F(BackupArchiveScopeTest, ArchivesOfTheBuilderTellTheirScopeWithThePasswordTheyNeed)
{
    putRecord(kMenuBox, menuNode("m1"));
    const QString full = runTask(buildBackupFile(path("tam.zip"), std::nullopt, BackupScope::full));
    const QString personal = runTask(buildBackupFile(path("kisisel.zip"), std::nullopt, BackupScope::personal));
    const QString locked = runTask(
        buildBackupFile(path("parolali.zip"), QStringLiteral("Parola123"), BackupScope::personal));

    EXPECT_EQ(readBackupArchiveScope(full, std::nullopt), BackupScope::full);
    EXPECT_EQ(readBackupArchiveScope(personal, std::nullopt), BackupScope::personal);
    // A password given to a plain archive is not needed and does no harm.
    EXPECT_EQ(readBackupArchiveScope(personal, QStringLiteral("Parola123")), BackupScope::personal);
    EXPECT_EQ(readBackupArchiveScope(locked, QStringLiteral("Parola123")), BackupScope::personal);
    for (const std::optional<QString>& wrong : {std::optional<QString>(), std::optional<QString>(QString()),
                                                std::optional<QString>(QStringLiteral("Yanlis999"))}) {
        EXPECT_EQ(readBackupArchiveScope(locked, wrong), std::nullopt)
            << wrong.value_or(QStringLiteral("(yok)")).toStdString();
        // Told apart from an archive that cannot be read: it needs its password.
        EXPECT_TRUE(readBackupArchiveScopeOf(locked, wrong).passwordNeeded)
            << wrong.value_or(QStringLiteral("(yok)")).toStdString();
    }
    EXPECT_FALSE(readBackupArchiveScopeOf(locked, QStringLiteral("Parola123")).passwordNeeded);
    EXPECT_FALSE(readBackupArchiveScopeOf(personal, std::nullopt).passwordNeeded);
}

TEST_F(BackupArchiveScopeTest, TheHeadOfDataJsonIsReadAsTheRestoreTakesIt)
{
    struct Case {
        const char* json;
        std::optional<BackupScope> scope;
    };
    const Case cases[] = {
        {R"({"formatVersion":2,"scope":"personal","exportedAt":"x"})", BackupScope::personal},
        {"\xEF\xBB\xBF { \"formatVersion\" : 2 ,\n \"scope\" : \"personal\" }", BackupScope::personal},
        {R"({"formatVersion":2,"scope":"full"})", BackupScope::full},
        {R"({"note":"a \"scope\": \"personal\" in a text","scope":"full"})", BackupScope::full},
        // The restore takes anything but the text "personal" as full.
        {R"({"formatVersion":2})", BackupScope::full},
        {R"({})", BackupScope::full},
        {R"({"scope":"Personal"})", BackupScope::full},
        {R"({"scope":1})", BackupScope::full},
        {R"({"scope":null})", BackupScope::full},
        // Nothing is said when the head does not reach "scope" through plain members.
        {R"({"menuNodes":[],"scope":"personal"})", std::nullopt},
        {R"({"boxes":{},"scope":"personal"})", std::nullopt},
        {R"({"sc\u006fpe":"personal"})", std::nullopt},
        {R"({"scope":"pers\u006fnal"})", std::nullopt},
        {R"({"formatVersion":2,"scope":"personal")", BackupScope::personal},
        {R"({"formatVersion":2,"scope":)", std::nullopt},
        {R"({"formatVersion":2)", std::nullopt},
        {R"([{"scope":"personal"}])", std::nullopt},
        {"", std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString zip = archiveWithDataJson(QStringLiteral("durum%1.zip").arg(n++), QByteArray(c.json));
        EXPECT_EQ(readBackupArchiveScope(zip, std::nullopt), c.scope) << c.json;
    }

    // "scope" far beyond the head is not looked for.
    QByteArray late = R"({"formatVersion":2,"exportedAt":")" + QByteArray(5000, 'x') + R"(","scope":"personal"})";
    EXPECT_EQ(readBackupArchiveScope(archiveWithDataJson(QStringLiteral("uzun.zip"), late), std::nullopt),
              std::nullopt);
}

TEST_F(BackupArchiveScopeTest, WhatIsNoBackupHasNoScope)
{
    BackupZipJob job;
    job.zipPath = path("belgesiz.zip");
    const QString loose = path("x.txt");
    QFile f(loose);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    job.entries.emplace_back(QStringLiteral("files/x.txt"), loose);
    writeBackupZip(job);

    EXPECT_EQ(readBackupArchiveScope(job.zipPath, std::nullopt), std::nullopt); // no data.json
    EXPECT_EQ(readBackupArchiveScope(loose, std::nullopt), std::nullopt);       // no zip
    EXPECT_EQ(readBackupArchiveScope(path("yok.zip"), std::nullopt), std::nullopt);
    // No password would tell more.
    for (const QString& file : {job.zipPath, loose, path("yok.zip")})
        EXPECT_FALSE(readBackupArchiveScopeOf(file, std::nullopt).passwordNeeded) << file.toStdString();
}
