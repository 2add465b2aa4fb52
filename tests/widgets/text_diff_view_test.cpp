/*
 * Checks the diff widget at two levels: static helpers that turn diff pieces into a summary line
 * and shortened text, and whole widgets read back through their labels, found by object name. The
 * helper tests build their pieces by hand, with 1 for added, -1 for removed and 0 for unchanged
 * text. The widget tests follow one diff from the constructor to the labels: finished at once,
 * finished later on a worker, or failed.
 */
#include "common/test_support.h"
#include "widgets/text_diff_view.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace rudo;

TEST(TextDiffViewTest, SummaryCountsAddedAndRemovedCharacters)
{
    EXPECT_EQ(TextDiffView::summaryText({}), QStringLiteral("Bu sürümde metinsel bir değişiklik yok."));
    EXPECT_EQ(TextDiffView::summaryText({{0, QStringLiteral("aynı")}}),
              QStringLiteral("Bu sürümde metinsel bir değişiklik yok."));
    // Characters are counted in UTF-16 units: "abc" gives 3 and the emoji 2, hence +5, while "de"
    // gives 2 removed. The unchanged "a" counts for neither side.
    EXPECT_EQ(TextDiffView::summaryText({{0, QStringLiteral("a")},
                                         {1, QStringLiteral("abc")},
                                         {-1, QStringLiteral("de")},
                                         {1, QStringLiteral("😀")}}),
              QStringLiteral("+5 karakter eklendi · \u22122 karakter çıkarıldı"));
}

TEST(TextDiffViewTest, LongUnchangedPiecesAreCutAroundTheChanges)
{
    const QString marker = QStringLiteral("\n\n[ … değişmeyen metin … ]\n\n");
    QString long361;
    for (int i = 0; i < 361; ++i)
        long361 += QChar(u'a' + i % 26);
    const QString long360 = long361.left(360);
    struct Case {
        const char* name;
        DiffChunk chunk;
        bool first;
        bool last;
        QString shown;
    };
    // The limit is 360 units: 361 is cut, 360 is not. A cut keeps 140 units next to each
    // neighbouring change, so a first piece keeps its tail, a last piece its head, and an only
    // piece neither.
    const Case cases[] = {
        {"middle 361", {0, long361}, false, false, long361.left(140) + marker + long361.right(140)},
        {"middle 360", {0, long360}, false, false, long360},
        {"first", {0, long361}, true, false, QStringLiteral("…") + long361.right(140)},
        {"last", {0, long361}, false, true, long361.left(140) + QStringLiteral("…")},
        {"only piece", {0, long361}, true, true, QStringLiteral("…")},
        {"added pieces stay whole", {1, long361}, false, false, long361},
        {"removed pieces stay whole", {-1, long361}, true, true, long361},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextDiffView::shownText(c.chunk, c.first, c.last), c.shown);
    }
    // A cut never splits a surrogate pair.
    const QString pairAtCut = QString(139, QLatin1Char('x')) + QStringLiteral("😀") + QString(300, QLatin1Char('y'));
    // The emoji fills units 139 and 140, so a cut at 140 would keep half of it; the head gives up
    // that unit and shows 139.
    EXPECT_EQ(TextDiffView::shownText({0, pairAtCut}, false, true),
              QString(139, QLatin1Char('x')) + QStringLiteral("…"));
    const QString pairAtTail = QString(300, QLatin1Char('y')) + QStringLiteral("😀") + QString(139, QLatin1Char('x'));
    EXPECT_EQ(TextDiffView::shownText({0, pairAtTail}, true, false),
              QStringLiteral("…") + QString(139, QLatin1Char('x')));
}

TEST(TextDiffViewTest, ShowsTheDiffAtOnceForShortTextsAndAfterTheWorkerForLongOnes)
{
    const QString same(400, QLatin1Char('s'));
    TextDiffView equal(same, same);
    EXPECT_FALSE(equal.isComputing());
    EXPECT_EQ(equal.findChild<QLabel*>(QStringLiteral("diffSummary"))->text(),
              QStringLiteral("Bu sürümde metinsel bir değişiklik yok."));
    // Equal texts form one unchanged piece that is both first and last, so nothing but the
    // ellipsis is left.
    ASSERT_EQ(equal.shownPieces().size(), 1u);
    EXPECT_EQ(equal.shownPieces()[0].text, QStringLiteral("…"));

    const QString before(10000, QLatin1Char('a'));
    const QString after = QString(10000, QLatin1Char('a')) + QLatin1Char('b');
    TextDiffView heavy(before, after);
    EXPECT_TRUE(heavy.isComputing()); // 20,001 characters: on a worker
    ASSERT_TRUE(test::waitFor([&] { return !heavy.isComputing(); }, 20000));
    EXPECT_EQ(heavy.findChild<QLabel*>(QStringLiteral("diffSummary"))->text(),
              QStringLiteral("+1 karakter eklendi · \u22120 karakter çıkarıldı"));
    // The label holds rich text; the single added letter must sit in a span of its own.
    EXPECT_TRUE(heavy.findChild<QLabel*>(QStringLiteral("diffText"))->text().contains(QStringLiteral(">b</span>")));
}

TEST(TextDiffViewTest, AFailingDiffShowsItsMessage)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // exception is stored in the task instead of leaving the call itself.
    TextDiffView failing(QStringLiteral("a"), QStringLiteral("b"),
                         [](QString, QString) -> QCoro::Task<std::vector<DiffChunk>> {
                             throw std::runtime_error("bellek yetmedi");
                             co_return {};
                         });
    EXPECT_TRUE(failing.hasFailed());
    EXPECT_EQ(failing.findChild<QLabel*>(QStringLiteral("diffFailed"))->text(), QStringLiteral("Fark hesaplanamadı."));
    EXPECT_EQ(failing.findChild<QLabel*>(QStringLiteral("diffSummary")), nullptr);
}
