#pragma once
// Shared pieces of the pharmacy import screen tests: the box, files written to
// the test's folder, the file dialog's answer and a look at a screen.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in the test messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace rudo::test {

// Writes a file into the test's temporary folder and yields its path.
inline QString writeFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(tempDir());
    const QString path = tempDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// How often the file dialog was answered in this test.
inline int& fileDialogCalls()
{
    static int calls = 0;
    return calls;
}

// The file dialog answers with these paths (none: cancelled) and remembers its title.
inline void answerFileDialog(QStringList paths, QString* title = nullptr)
{
    setFilesPickerOverride([paths, title](const PickFileRequest& r) {
        ++fileDialogCalls();
        if (title)
            *title = r.dialogTitle;
        return paths;
    });
}

// The ten files made from the pharmacy program's backup.
inline QStringList backupFiles()
{
    const std::vector<std::pair<const char*, const char*>> files{
        {"urunler.csv", "Barkod;Ürün Adı;Fiyatı;Stok\n869;Parol;45,50;3\n870;İbufen;60;0\n"},
        {"satis_aylik.csv", "ay;kanal;barkod;adet;net;maliyet;islem\n2024-01;R;869;2;100;60;1\n2024-02;P;870;1;60;40;1\n"
                            "2024-03;R;869;1;50;30;1\n"},
        {"alim.csv", "Depo Adı;Fat. No;Fat. Tar.;Ürün Adı;Barkod;Adet;MF;Etiket Fiy.;Alış Tutarı;KDV Oran;Vade Tar.\n"
                     "Depo A;F1;15.03.2024;Parol;869;10;2;45,50;38,25;10;30.04.2024\n"},
        {"satis_gunluk.csv", "tarih;kanal;islem;tutar;nakit;kart\n15.03.2024;P;4;200;50;150\n"},
        {"satis_saat.csv", "yil;kanal;gun;saat;islem;tutar\n2024;R;1;09;3;75\n"},
        {"takas.csv", "ay;yon;barkod;adet;tutar\n2024-03;verilen;869;1;10\n"},
        {"cikis_fatura.csv", "ay;ilgili;barkod;adet;tutar;gecis\n2024-03;Depo A;869;1;10;1\n"},
        {"envanter.csv", "tarih;envanter;barkod;adet;birimmaliyet\n01.01.2024;Yıl başı;869;5;7,5\n"},
        {"miad.csv", "miad;barkod;adet\n2025-06;869;2\n2025-07;870;1\n"},
        {"veresiye.csv", "ay;verilen;tahsil;verilenfis;tahsilfis\n2024-03;100;80;3;2\n"},
    };
    QStringList paths;
    for (const auto& [name, text] : files)
        paths << writeFile(QString::fromUtf8(name), QByteArray(text));
    return paths;
}

// Every visible label and button lies inside the page and is large enough for its text.
inline void expectNothingClipped(QWidget* page, const QString& name)
{
    const int width = page->width();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        SCOPED_TRACE((name + QStringLiteral(": ") + w->metaObject()->className() + QLatin1Char(' ') + w->objectName())
                         .toStdString());
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), width);
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap() && !label->text().isEmpty())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        else
            EXPECT_GE(w->width(), w->minimumSizeHint().width());
    }
}

// Shows the widget at the size, checks for clipping (the whole scrolled column
// too) and saves pictures of it.
inline void lookAt(QWidget* screen, QSize size, const QString& name)
{
    screen->resize(size);
    screen->show();
    processEventsFor(30);
    EXPECT_TRUE(saveScreenshot(screen, name, 50));
    EXPECT_EQ(screen->width(), size.width()) << name.toStdString();
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        QWidget* content = area->widget();
        EXPECT_LE(content->width(), area->viewport()->width()) << name.toStdString();
        expectNothingClipped(content, name);
        const int height = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                        : content->sizeHint().height();
        const int extra = height - area->viewport()->height();
        if (extra > 0) {
            screen->resize(size.width(), size.height() + extra + 40);
            processEventsFor(30);
            saveScreenshot(screen, name + QStringLiteral("_all"), 20);
            expectNothingClipped(content, name);
            screen->resize(size);
        }
    }
    if (screen->findChildren<QScrollArea*>().isEmpty())
        expectNothingClipped(screen, name);
}

} // namespace rudo::test
