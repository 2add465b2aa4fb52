#pragma once
// Shared pieces of the pharmacy import screen tests: the box, files written to
// the test's folder, the file dialog's answer and a look at a screen.
#include "common/print_qstring.h"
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
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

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
        {"satis_aylik.csv",
         "ay;kanal;barkod;adet;net;maliyet;islem\n2024-01;R;869;2;100;60;1\n2024-02;P;870;1;60;40;1\n"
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

// The visible labels and buttons under page that lie outside it or are too
// small for their text.
inline QStringList clippedWidgets(QWidget* page)
{
    QStringList out;
    const int width = page->width();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        auto* label = qobject_cast<QLabel*>(w);
        bool fits = r.left() >= 0 && r.right() <= width;
        if (label && label->wordWrap() && !label->text().isEmpty())
            fits = fits && label->height() >= label->heightForWidth(label->width());
        else
            fits = fits && w->width() >= w->minimumSizeHint().width();
        if (!fits) {
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
                       + QLatin1Char(' ') + (label ? label->text() : qobject_cast<QAbstractButton*>(w)->text());
        }
    }
    return out;
}

// What does not fit in the widget (shown at its size): widgets wider than the
// window or a scrolled column, and clipped labels and buttons.
inline QStringList lookProblems(QWidget* screen, QSize size)
{
    QStringList out;
    if (screen->width() != size.width())
        out << QStringLiteral("window width %1").arg(screen->width());
    const auto areas = screen->findChildren<QScrollArea*>();
    for (QScrollArea* area : areas) {
        if (!area->isVisible())
            continue;
        if (area->widget()->width() > area->viewport()->width())
            out << QStringLiteral("column wider than its view");
        out << clippedWidgets(area->widget());
    }
    if (areas.isEmpty())
        out << clippedWidgets(screen);
    return out;
}

// Shows the widget at the size, waits for its layout to settle, checks that
// nothing is clipped (the whole scrolled column too) and saves pictures of it.
inline void lookAt(QWidget* screen, QSize size, const QString& name)
{
    screen->resize(size);
    screen->show();
    waitFor([&] { return lookProblems(screen, size).isEmpty(); });
    EXPECT_EQ(lookProblems(screen, size), QStringList()) << name.toStdString();
    EXPECT_TRUE(saveScreenshot(screen, name, 50));
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        QWidget* content = area->widget();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                        : content->sizeHint().height();
        const int extra = height - area->viewport()->height();
        if (extra > 0) {
            const QSize tall(size.width(), size.height() + extra + 40);
            screen->resize(tall);
            waitFor([&] { return lookProblems(screen, tall).isEmpty(); });
            EXPECT_EQ(lookProblems(screen, tall), QStringList()) << name.toStdString();
            saveScreenshot(screen, name + QStringLiteral("_all"), 20);
            screen->resize(size);
        }
    }
}

// Clicks the widget once it is shown and laid out.
inline void clickWhenShown(QWidget* widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(waitFor([&] { return widget->isVisible() && !widget->size().isEmpty(); }));
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace rudo::test
