/*
 * Compares the height helper with the word-wrapped bounding rectangle of QFontMetrics, which
 * serves as the reference. Every text is tried in six fonts (three sizes, two weights) and at
 * three widths, and asked for twice in a row. One helper serves all widths of a font, so an answer
 * kept for one width must not leak into another.
 */
#include "widgets/app_theme.h"
#include "widgets/wrapped_text_height.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace rudo;

// Whatever path it takes, the height is the one the text's own layout gives.
TEST(WrappedTextHeightTest, GivesTheLaidOutHeightOfEveryText)
{
    // The samples mix empty text, line breaks, tabs, a combining accent, an emoji, Arabic and
    // Chinese script, and a long word without spaces, since each can change how a line is measured
    // or broken.
    const QStringList texts{
        QString(),
        QStringLiteral("X"),
        QStringLiteral("PAROL 500 MG TABLET 12"),
        QStringLiteral("AUGMENTİN BID 1000 MG FİLM TABLET çok uzun bir ad ile birlikte yazılmış ürün açıklaması"),
        QStringLiteral("SKT 05/2026 · 25 gün kaldı · 2 adet · Lot L5 · Raf A"),
        QStringLiteral("ŞURUP ÖRNEK İĞÜÇÖ ığüşöç"),
        QStringLiteral("İki\nsatır"),
        QStringLiteral("Sekme\tile"),
        QStringLiteral("e\u0301 işaretli"),
        QStringLiteral("Kutu 📦 ilaç"),
        QStringLiteral("دواء اسم"),
        QStringLiteral("药品名称"),
        QStringLiteral("Uzun_bir_kelime_hiç_boşluk_olmadan_yazılmış_ve_satıra_sığmayacak_kadar_uzun"),
    };
    for (double size : {12.5, 15.0, 20.0}) {
        for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
            const QFont font = TextScale::font(size, weight);
            const QFontMetrics metrics(font);
            WrappedTextHeight heights(font);
            for (int width : {60, 180, 420}) {
                // Texts that end just inside, at and just past the width.
                QStringList all = texts;
                QString grown;
                // The text grows by one short word at a time until it is more than 20 pixels too
                // wide, so the step from one line to two is crossed at every width.
                while (metrics.horizontalAdvance(grown) <= width + 20) {
                    grown += QStringLiteral("ab ");
                    all << grown;
                }
                for (const QString& text : all) {
                    // The rectangle is 1 << 20 pixels high, so only the width shapes the layout.
                    const int expected =
                        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
                    // Asked twice: the second answer comes from what the first learnt.
                    EXPECT_EQ(heights.of(text, width), expected) << size << ' ' << width << ' ' << qPrintable(text);
                    EXPECT_EQ(heights.of(text, width), expected) << size << ' ' << width << ' ' << qPrintable(text);
                }
            }
        }
    }
}
