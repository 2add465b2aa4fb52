/*
 * Builds list cards and checks how the constructor's arguments become a code, a title, an optional
 * subtitle and a row shade, then how a card answers a click and copes with too little width.
 * Expected shades are read from the current theme's scheme, so they follow whichever theme is set.
 * The text scale is shared state: the last test raises it and puts it back at its end.
 */
#include "common/test_support.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/list_card.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

TEST(ListCardTest, ACodeTitleShowsTheCodeApartAndAnEmptySubtitleIsLeftOut)
{
    // The part before " - " becomes the code and the rest the title. Without a subtitle no label
    // is made, so callers must expect null.
    ListCard coded(QStringLiteral("science"), QColor(0x3949AB), QStringLiteral("A10BA02 - Metformin"));
    EXPECT_EQ(coded.code(), QStringLiteral("A10BA02"));
    EXPECT_EQ(coded.titleText(), QStringLiteral("Metformin"));
    EXPECT_EQ(coded.subtitleLabel(), nullptr);

    ListCard plain(QStringLiteral("folder_outlined"), QColor(0x3949AB), QStringLiteral("Genel Bilgiler"),
                   QStringLiteral("Kök › Alt"));
    EXPECT_TRUE(plain.code().isEmpty());
    EXPECT_EQ(plain.titleText(), QStringLiteral("Genel Bilgiler"));
    ASSERT_NE(plain.subtitleLabel(), nullptr);
    EXPECT_EQ(plain.subtitleLabel()->text(), QStringLiteral("Kök › Alt"));
}

TEST(ListCardTest, RowsAlternateTheirShadeAndTheCardIsTappable)
{
    const ColorScheme& s = AppTheme::current().scheme;
    struct Case {
        std::optional<int> position;
        QColor expected;
    };
    // Even positions take surface and odd ones surfaceContainerLow. A card without a position gets
    // the odd shade; the -1 only labels it in a failure message.
    for (const Case& c : {Case{0, s.surface}, Case{1, s.surfaceContainerLow}, Case{4, s.surface},
                          Case{std::nullopt, s.surfaceContainerLow}}) {
        ListCard card(QStringLiteral("link"), Qt::red, QStringLiteral("Bağlantı"), {}, c.position);
        EXPECT_EQ(card.background(), c.expected) << c.position.value_or(-1);
    }

    ListCard card(QStringLiteral("link"), Qt::red, QStringLiteral("Bağlantı"));
    // Made without a parent: setTrailing makes it a child of the card, which then deletes it.
    auto* star = new QToolButton;
    card.setTrailing(star);
    card.resize(400, 60);
    card.show();
    QSignalSpy tapped(&card, &ListCard::tapped);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_EQ(tapped.size(), 1);
    EXPECT_EQ(star->parentWidget(), &card);
}

TEST(ListCardTest, LongTitlesAreCutWithAnEllipsisInANarrowWindow)
{
    TextScale::apply(1.3);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ListCard(QStringLiteral("balance"), QColor(0x8D6E63),
                              QStringLiteral("Mevzuat ve Yönetmelikler: Eczacılar ve Eczaneler Hakkında Yönetmelik"),
                              QStringLiteral("Kök › Mevzuat › Yönetmelikler › Eczacılık mevzuatının tamamı"), 1);
    layout->addWidget(card);
    layout->addStretch(1);
    window.resize(360, 200);
    window.show();
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("list_card_narrow")));
    EXPECT_LE(card->width(), 360);
    EXPECT_TRUE(card->subtitleLabel()->isElided());
    TextScale::apply(1.0);
}
