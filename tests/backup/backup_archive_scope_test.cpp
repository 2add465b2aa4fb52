// Reading the scope an archive states before a restore: from archives the
// builder makes, plain and encrypted, and from the head of data.json as other
// files may have it.
#include "backup/backup_archive_scope.h"
#include "backup/backup_writer.h"
#include "backup/backup_zip_writer.h"
#include "backup_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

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

// An archive that another program packed again with AES entries of the kind
// AE-2, which no password opens, is refused from its zip directory before any
// password. An archive with only other entries of that kind, or whose
// data.json merely keeps a CRC-32 of 0 as AE-1, is not: the restore tells
// those after the password.
TEST_F(BackupArchiveScopeTest, AnArchiveNoPasswordOpensIsRefusedBeforeAnyPassword)
{
    putRecord(kMenuBox, menuNode("m1"));
    writePickedFile(QStringLiteral("x/resim.png"), QByteArray(64, 'p'));
    const QString built = runTask(buildBackupFile(path("asil.zip"), QStringLiteral("Parola123"), BackupScope::full));
    const auto isData = [](const QByteArray& name) { return name == "data.json"; };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // false: not made here
        bool refused;
    } cases[] = {
        {"every entry AE-2",
         [](const QString& p) {
             rewriteAesEntries(p, [](const QByteArray&) { return true; });
             return true;
         },
         true},
        {"data.json AE-2",
         [&](const QString& p) {
             rewriteAesEntries(p, isData);
             return true;
         },
         true},
        {"a picked file only AE-2",
         [](const QString& p) {
             rewriteAesEntries(p, [](const QByteArray& name) { return name.startsWith("files/"); });
             return true;
         },
         false},
        {"data.json AE-1 with a CRC-32 of 0",
         [&](const QString& p) {
             rewriteAesEntries(p, isData, 1);
             return true;
         },
         false},
        {"packed again by 7-Zip", [](const QString& p) { return repackWithSevenZip(p, QStringLiteral("Parola123")); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = path(QStringLiteral("yeniden.zip"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(built, copy));
        if (!c.make(copy)) {
            std::cout << "skipped: 7z (p7zip-full) is not installed\n";
            continue;
        }
        for (const std::optional<QString>& password :
             {std::optional<QString>(), std::optional<QString>(QStringLiteral("Parola123"))}) {
            const BackupArchiveScopeReading reading = readBackupArchiveScopeOf(copy, password);
            if (c.refused) {
                EXPECT_EQ(reading.refusal, kRepackedArchiveRefusal);
                EXPECT_FALSE(reading.scope.has_value());
                EXPECT_FALSE(reading.passwordNeeded);
            } else {
                EXPECT_FALSE(reading.refusal.has_value());
                EXPECT_EQ(reading.passwordNeeded, !password);
            }
        }
    }
    // RUDO's own archive is never refused.
    EXPECT_FALSE(readBackupArchiveScopeOf(built, std::nullopt).refusal.has_value());
}
