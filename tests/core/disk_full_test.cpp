// Telling a failure for want of disk space by its text, also where the toolkit
// words the system's error itself, in the translation installed at the time.
#include "core/disk_full.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace rudo;

TEST(DiskFullTextTest, TheToolkitsFileErrorsTellAFullDiskInEitherLanguage)
{
    QTranslator turkish;
    ASSERT_TRUE(turkish.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "Turkish" : "untranslated");
        if (translated)
            QCoreApplication::installTranslator(&turkish);
        // Every write to this device finds no space.
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        EXPECT_EQ(full.write("x", 1), -1);
        EXPECT_TRUE(isDiskFullText(full.errorString())) << full.errorString().toStdString();
        QFile missing(QStringLiteral("/nonexistent-rudo-folder/a"));
        EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
        EXPECT_FALSE(isDiskFullText(missing.errorString())) << missing.errorString().toStdString();
    }
    QCoreApplication::removeTranslator(&turkish);
}
