// The brief of a court case and its sheet.
#include "central/ui/legal_case_brief.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "widgets/material_icons.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Collects the non-empty texts of all labels below root, hidden ones included, for checks that do
// not depend on position.
QStringList texts(QWidget* root)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

// Reads the text colour from the label's palette, alpha included, so expected colours must be
// formatted with HexArgb too. A missing label gives an empty string, which equals no colour name
// and fails the comparison.
QString colorOf(QWidget* root, const char* key)
{
    auto* label = root->findChild<QLabel*>(QString::fromUtf8(key));
    return label ? label->palette().color(QPalette::WindowText).name(QColor::HexArgb) : QString();
}

} // namespace

TEST(LegalCaseBriefTest, NothingToSumUpTakesNoRoom)
{
    LegalCase c;
    c.court = QStringLiteral("Asliye Ceza");
    c.subject = QString();
    c.summary = QStringLiteral("   ");
    // A court and a relevance verdict alone are not content: the brief stays empty without a
    // result, takeaways, subject, summary or judgement worth showing.
    c.relevance = QStringLiteral("İlgisiz");
    LegalCaseBrief empty(c);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isHidden());
    // The zero height cap keeps the brief from taking room even if something shows the widget
    // again.
    EXPECT_EQ(empty.maximumHeight(), 0);

    // A subject of spaces is still taken (and shortens to nothing): the
    // summary does not stand in for it.
    c.subject = QStringLiteral("  ");
    c.summary = QStringLiteral("Olay");
    EXPECT_TRUE(LegalCaseBrief(c).isEmpty());
}

TEST(LegalCaseBriefTest, BadgesCaptionsAndTheUnrelatedNote)
{
    test::ThemedLook look(1.0);
    // Read after the look is applied, because the expected colours come from the theme in force.
    const ColorScheme& s = AppTheme::current().scheme;
    struct Case {
        const char* result;
        QColor color;
    };
    // Two favourable results share a fixed green, a conviction takes the theme's error colour, and
    // Bozma takes the primary colour. The result is the one field set here, which is enough to
    // make a brief non-empty.
    const Case cases[] = {
        {"Kabul", QColor(0xFF388E3C)}, {"Beraat", QColor(0xFF388E3C)}, {"Mahkûmiyet", s.error}, {"Bozma", s.primary}};
    for (const Case& k : cases) {
        LegalCase c;
        c.result = QString::fromUtf8(k.result);
        LegalCaseBrief brief(c);
        EXPECT_FALSE(brief.isEmpty()) << k.result;
        EXPECT_EQ(colorOf(&brief, "brief-result-text"), k.color.name(QColor::HexArgb)) << k.result;
    }

    LegalCase c;
    // The surrounding spaces must go before the badge is coloured: "Ret" is expected in the error
    // colour further down.
    c.result = QStringLiteral(" Ret ");
    c.takeaways = QStringLiteral("  Sözleşme feshi haklı bulunmadı.  ");
    // The subject is left null, so the summary fills the KONU block. Runs of spaces and the line
    // break each collapse to one space.
    c.summary = QStringLiteral("Olay   özeti\nikinci satır");
    // Longer than the limit: the first 260 characters are kept and an ellipsis follows, 261 in
    // total.
    c.judgement = QString(300, QLatin1Char('x'));
    // The badge shows the part before the parenthesis, "İlgisiz görünüyor"; the explanation is
    // left to the separate note.
    c.relevance = QStringLiteral("İlgisiz görünüyor (kelime metinde tesadüfen geçiyor)");
    LegalCaseBrief brief(c);
    const QStringList shown = texts(&brief);
    for (const char* t : {"Ret", "İlgisiz görünüyor", "ECZACI İÇİN SONUÇ", "Sözleşme feshi haklı bulunmadı.", "KONU",
                          "Olay özeti ikinci satır", "KARAR"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(brief.findChild<QLabel*>(QStringLiteral("brief-judgement"))->text(),
              QString(260, QLatin1Char('x')) + QStringLiteral("…"));
    EXPECT_EQ(colorOf(&brief, "brief-result-text"), s.error.name(QColor::HexArgb));
    EXPECT_EQ(colorOf(&brief, "brief-relevance-text"), s.error.name(QColor::HexArgb));
    EXPECT_EQ(brief.findChild<QLabel*>(QStringLiteral("brief-unrelated-note"))->text(),
              QStringLiteral("Bu karar otomatik taramayla bulundu; \"eczacı/eczane\" sözcüğü metinde geçiyor ama dava "
                             "eczacılıkla ilgili görünmüyor."));
    // Outside text is shown as it stands (the icon labels draw glyph names).
    for (QLabel* l : brief.findChildren<QLabel*>()) {
        if (!l->objectName().startsWith(QStringLiteral("brief-")))
            continue;
        // A QLabel left on its default AutoText would render text that looks like markup as rich
        // text.
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    }

    // Only the relevance changes. A doubtful case gets an orange badge and not the note that the
    // case looks unrelated.
    c.relevance = QStringLiteral("İlgisi şüpheli — kontrol edilmeli");
    LegalCaseBrief doubtful(c);
    EXPECT_EQ(colorOf(&doubtful, "brief-relevance-text"), QColor(0xFFEF6C00).name(QColor::HexArgb));
    EXPECT_EQ(doubtful.findChild<QLabel*>(QStringLiteral("brief-unrelated-note")), nullptr);
    if (MaterialIcons::isAvailable()) {
        for (const char* glyph : {"gavel", "help_outline", "open_in_new", "fiber_new", "post_add", "visibility_off"})
            EXPECT_TRUE(MaterialIcons::hasGlyph(QString::fromUtf8(glyph))) << glyph;
    }
}

TEST(LegalCaseBriefTest, TheSheetShowsTheTitleAndBriefAndItsButtonClosesThenOpens)
{
    test::ThemedLook look(1.0);
    QWidget window;
    window.resize(1000, 720);
    window.show();
    LegalCase c;
    c.court = QStringLiteral("Danıştay 15. Daire");
    c.decisionNo = QStringLiteral("2024/15");
    c.result = QStringLiteral("İptal");
    c.takeaways = QStringLiteral("Ruhsat iptali hukuka aykırı bulundu; eczacının ruhsatı geri verildi.");
    c.subject = QStringLiteral("İl Sağlık Müdürlüğünün ruhsat iptali işlemi");
    bool opened = false;
    // The callback looks at the sheet through the QPointer when the button is clicked. It records
    // true if the dialog is already deleted or hidden by then, which proves the order: close
    // first, open afterwards.
    QPointer<QDialog> sheet = showLegalCaseBriefSheet(&window, c, [&] { opened = !sheet || !sheet->isVisible(); });
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The case number is unset, and the title leaves its part out without a stray separator.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("legalCaseBriefTitle"))->text(),
              QStringLiteral("Danıştay 15. Daire · K. 2024/15"));
    EXPECT_NE(sheet->findChild<LegalCaseBrief*>(), nullptr);
    test::saveScreenshot(sheet, QStringLiteral("legal_case_brief_sheet"));
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("dava-kaydi-ac")), Qt::LeftButton);
    EXPECT_TRUE(opened);
    // The QPointer turns null when the dialog is destroyed, so this waits for deletion and not
    // just for the sheet to be hidden.
    EXPECT_TRUE(test::waitFor([&] { return !sheet; }));
}
