#include "common/test_support.h"
#include "core/text_diff.h"

#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The before text (unchanged and removed pieces) and the after text (unchanged
// and added pieces) a diff stands for.
std::pair<QString, QString> sides(const std::vector<DiffChunk>& chunks)
{
    QString before, after;
    for (const DiffChunk& c : chunks) {
        if (c.op <= 0)
            before += c.text;
        if (c.op >= 0)
            after += c.text;
    }
    return {before, after};
}

void expectSound(const QString& a, const QString& b, std::chrono::milliseconds limit = kDiffTimeLimit,
                 bool wholePairs = true)
{
    const std::vector<DiffChunk> chunks = diffTexts({a, b}, limit);
    EXPECT_EQ(sides(chunks), std::make_pair(a, b));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const DiffChunk& c = chunks[i];
        EXPECT_FALSE(c.text.isEmpty());
        EXPECT_TRUE(c.op >= -1 && c.op <= 1);
        // No piece edge splits a surrogate pair.
        if (wholePairs) {
            EXPECT_FALSE(c.text.front().isLowSurrogate()) << i;
            EXPECT_FALSE(c.text.back().isHighSurrogate()) << i;
        }
        if (i > 0) {
            EXPECT_FALSE(c.op == chunks[i - 1].op) << "neighbouring pieces of one kind at " << i;
        }
    }
}

// A text of words and lines drawn from a small alphabet (emoji included), so
// that two draws share much.
QString randomText(QRandomGenerator& gen, int words)
{
    static const QStringList vocabulary = {QStringLiteral("ilaç"),  QStringLiteral("rapor"),  QStringLiteral("SUT"),
                                           QStringLiteral("4.2.1"), QStringLiteral("😀"),      QStringLiteral("𝒜bc"),
                                           QStringLiteral("doz"),   QStringLiteral("\n"),     QStringLiteral("\n\n"),
                                           QStringLiteral("."),     QStringLiteral("ödenir"), QStringLiteral("İ")};
    QString out;
    for (int i = 0; i < words; ++i) {
        out += vocabulary[int(gen.bounded(vocabulary.size()))];
        if (gen.bounded(3) != 0)
            out += QLatin1Char(' ');
    }
    return out;
}

} // namespace

TEST(TextDiffTest, SmallCasesGiveTheExpectedPieces)
{
    using C = std::vector<DiffChunk>;
    EXPECT_EQ(diffTexts({QString(), QString()}), C{});
    EXPECT_EQ(diffTexts({QStringLiteral("aynı"), QStringLiteral("aynı")}), (C{{0, QStringLiteral("aynı")}}));
    EXPECT_EQ(diffTexts({QString(), QStringLiteral("yeni")}), (C{{1, QStringLiteral("yeni")}}));
    EXPECT_EQ(diffTexts({QStringLiteral("eski"), QString()}), (C{{-1, QStringLiteral("eski")}}));
    EXPECT_EQ(diffTexts({QStringLiteral("Rapor gerekir."), QStringLiteral("Uzman raporu gerekir.")}),
              (C{{-1, QStringLiteral("R")},
                 {1, QStringLiteral("Uzman r")},
                 {0, QStringLiteral("apor")},
                 {1, QStringLiteral("u")},
                 {0, QStringLiteral(" gerekir.")}}));
    // The semantic clean-up folds scattered one-letter equalities into one replacement.
    EXPECT_EQ(diffTexts({QStringLiteral("mouse"), QStringLiteral("sofas")}),
              (C{{-1, QStringLiteral("mouse")}, {1, QStringLiteral("sofas")}}));
    // An insertion slides to a word boundary.
    EXPECT_EQ(diffTexts({QStringLiteral("The cat came."), QStringLiteral("The cat came. The cat came.")}),
              (C{{0, QStringLiteral("The cat came.")}, {1, QStringLiteral(" The cat came.")}}));
}

TEST(TextDiffTest, PiecesAlwaysRebuildBothTextsAndKeepSurrogatePairsWhole)
{
    QRandomGenerator gen(7);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const QString a = randomText(gen, int(gen.bounded(1, 120)));
        QString b = a;
        // Edits of the first text, so that the two share long stretches.
        for (int e = int(gen.bounded(1, 6)); e > 0; --e) {
            const qsizetype at = b.isEmpty() ? 0 : qsizetype(gen.bounded(int(b.size())));
            if (gen.bounded(2))
                b.insert(at, randomText(gen, int(gen.bounded(1, 8))));
            else
                b.remove(at, qsizetype(gen.bounded(1, 12)));
        }
        // A cut may have split a pair; only whole pairs are compared.
        const QList<uint> points = b.toUcs4();
        b = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        expectSound(a, b);
        expectSound(b, a);
    }
    // A pair that differs only in its low half.
    expectSound(QStringLiteral("a😀b"), QStringLiteral("a😁b"));
    // A lone surrogate is a character of its own and survives.
    expectSound(QString(QChar(0xD83D)) + QStringLiteral("x"), QStringLiteral("x") + QChar(0xDE00), kDiffTimeLimit,
                false);
}

TEST(TextDiffTest, LongTextsGoThroughTheLinePassAndAnExpiredTimeLimitStaysCorrect)
{
    QRandomGenerator gen(11);
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("Madde %1: %2").arg(i).arg(randomText(gen, 8));
    const QString a = lines.join(QLatin1Char('\n'));
    lines[17] = QStringLiteral("Madde 17: değişti");
    lines.removeAt(200);
    lines.insert(300, QStringLiteral("Yeni madde"));
    const QString b = lines.join(QLatin1Char('\n'));
    expectSound(a, b);
    const auto chunks = diffTexts({a, b});
    qsizetype changed = 0;
    for (const DiffChunk& c : chunks)
        changed += c.op != 0 ? c.text.size() : 0;
    EXPECT_LT(changed, 400); // the edits, not whole regions

    // With no time at all the bisection gives up at once: coarser, still correct.
    expectSound(a, b, std::chrono::milliseconds(0));
    expectSound(randomText(gen, 300), randomText(gen, 300), std::chrono::milliseconds(0));
}

TEST(TextDiffTest, ComputeDiffRunsOnTheCallingThreadUpToTwentyThousandCharacters)
{
    const QString before(10000, QLatin1Char('a'));
    const QString same(10000, QLatin1Char('b'));
    auto light = computeDiff(before, same);
    EXPECT_TRUE(light.isReady()); // computed before returning
    EXPECT_EQ(test::runTask(std::move(light)), diffTexts({before, same}));

    const QString longer = same + QLatin1Char('c');
    auto heavy = computeDiff(before, longer);
    EXPECT_FALSE(heavy.isReady()); // handed to a worker
    EXPECT_EQ(test::runTask(std::move(heavy)), diffTexts({before, longer}));
}
