/*
 * Checks how petition templates written as plain text are parsed into blocks and line pieces, and
 * how the finished PDF looks. The parser tests compare returned values directly. The drawing tests
 * build a PDF in memory with render, may store a copy with keep, load the bytes again through
 * Poppler with open, and then look at words, positions, fonts or rendered pixels. Positions are in
 * points, 72 to the inch, measured from the page's top left corner. The expected numbers repeat
 * the layout's margins, column widths and dot counts, so a change of layout has to be followed
 * here.
 */
#include "pdf/dilekce_pdf.h"
#include "pdf/pdf_export.h"

#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

using namespace rudo;

namespace {

using K = DilekceBlockKind;

// Leaves the third member, the table rows, empty. A table block is therefore written out in full
// where one is expected.
DilekceBlock blk(K kind, QStringList lines) { return {kind, std::move(lines), {}}; }

QByteArray render(const QString& text, const QString& title = QStringLiteral("Dilekçe"))
{
    return test::runTask(buildDilekcePdfFromAssets(text, title));
}

// Keeps a produced PDF and its pages as PNG for a look when
// RUDO_SCREENSHOT_DIR names a folder.
void keep(const QByteArray& pdf, const QString& name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no files and does not
    // need pdftoppm.
    const QString dir = qEnvironmentVariable("RUDO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    // The file must be closed before pdftoppm starts: QFile buffers its writes, and the other
    // process could otherwise read a file that is cut short.
    f.close();
    // Waits for the tool to finish and ignores its result, so a machine without pdftoppm still
    // passes. The last argument is a prefix to which pdftoppm adds the page number and the
    // extension.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                   path, dir + QLatin1Char('/') + name});
}

// Returns null when the bytes can't be read as a PDF, so callers assert the pointer before they
// use it.
std::unique_ptr<Poppler::Document> open(const QByteArray& pdf)
{
    auto doc = Poppler::Document::loadFromData(pdf);
    // A locked document loads as a non-null object whose pages can't be read; it is turned into
    // null so that the callers' one check covers both failures.
    if (doc && doc->isLocked())
        doc.reset();
    return doc;
}

// A null rectangle asks Poppler for the text of the whole page. Pages count from 0, and the page
// must exist because the pointer is used unchecked.
QString pageText(const Poppler::Document& doc, int page) { return doc.page(page)->text(QRectF()); }

// The page's text without white space (the reader drops or adds spaces).
QString packed(QString text)
{
    // Texts compared with a packed page must themselves be written without spaces, as in
    // "Kaşevarmı?".
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The bounding box of the first word on the page that equals the text.
QRectF box(const Poppler::Document& doc, int page, const QString& word)
{
    // Poppler lists the page word by word, so the text searched for can't contain a space, and
    // punctuation counts: "Ecz." is found only with its dot.
    for (const auto& b : doc.page(page)->textList()) {
        if (b->text() == word)
            return b->boundingBox();
    }
    // A missing word gives a rectangle of zeros. A check with only an upper bound would accept
    // that, so such a check needs a lower bound beside it.
    return {};
}

// Holds one line for each form the drawing test looks for: a field alone, fields after a colon, a
// date, options, a nested blank, two fields in a row, checkboxes, a signature, attachments and a
// table. The last two lines must not reach the page.
const QString kSample = QStringLiteral(
    "İL SAĞLIK MÜDÜRLÜĞÜNE\n"
    "[İl adı]\n"
    "\n"
    "KONU: Nöbet değişikliği talebi\n"
    "Eczanemizin [Tarih aralığı] tarihleri arasındaki nöbetinin [Eczane Adı] ile değiştirilmesini arz ederim. "
    "Gereğinin yapılmasını saygılarımla arz ederim.\n"
    "⚠ Bu şablon örnektir.\n"
    "Adı Soyadı: [Ad Soyad] · T.C. Kimlik No: []\n"
    "Tarih: [TARİH]\n"
    "Onay: [EVET / HAYIR]\n"
    "Belge: [Ek-1 / Ek-2 / Diğer: []]\n"
    "Açıklama: [Açıklama] [Not]\n"
    "Kaşe var mı? [] Bilgi: [Bilgi]\n"
    "\n"
    "[TARİH]\n"
    "Ecz. [Ad Soyad]\n"
    "\n"
    "İmza:\n"
    "\n"
    "EKLER:\n"
    "1) Reçete fotokopisi\n"
    "2) Fatura\n"
    "\n"
    "| Sıra | İlaç | Adet |\n"
    "|---|---|---|\n"
    "| 1 | | |\n"
    "\n"
    "BİLİNMESİ GEREKENLER\n"
    "Bu satır basılmaz.\n");

} // namespace

TEST(DilekcePdfTest, TheTextIsCutAtTheExplanationsAndWarningsVanish)
{
    // The warning line disappears without ending its group: the sentences before and after it stay
    // two lines of one paragraph.
    EXPECT_EQ(parseDilekce(QStringLiteral(
                  "Birinci satır.\n⚠ Bu şablon örnektir.\nİkinci satır.\n\nBİLİNMESİ GEREKENLER\nAçıklama")),
              (std::vector<DilekceBlock>{
                  blk(K::paragraph, {QStringLiteral("Birinci satır."), QStringLiteral("İkinci satır.")})}));
    // The cut is also made when the marker line is indented and has more text behind it.
    EXPECT_EQ(parseDilekce(QStringLiteral("Metin\n  UYGULAMADA İLGİLİ İÇERİK (örnek)\nörnek")),
              (std::vector<DilekceBlock>{blk(K::paragraph, {QStringLiteral("Metin")})}));
    // The marker counts only in capitals, so here it stays as an ordinary line. The carriage
    // return and trailing spaces are removed, and the picture line leaves nothing behind.
    EXPECT_EQ(parseDilekce(QStringLiteral("Metin\r\nBilinmesi gerekenler   \n  [[resim:a.jpg::Resim]]")),
              (std::vector<DilekceBlock>{
                  blk(K::paragraph, {QStringLiteral("Metin"), QStringLiteral("Bilinmesi gerekenler")})}));
    // Note links read as their labels.
    EXPECT_EQ(parseDilekce(QStringLiteral("Bkz. [[bkz:Yönetmelik::m:abc]] madde 5")),
              (std::vector<DilekceBlock>{blk(K::paragraph, {QStringLiteral("Bkz. Yönetmelik madde 5")})}));
    EXPECT_TRUE(parseDilekce(QString()).empty());
    // A marker on the very first line leaves no blocks, the same result as an empty text.
    EXPECT_TRUE(parseDilekce(QStringLiteral("BİLİNMESİ GEREKENLER\nher şey")).empty());
}

TEST(DilekcePdfTest, GroupsBecomeHeadingsParagraphsSignaturesAndLists)
{
    // Blank lines separate groups, but one group can give several blocks: the heading and "[İl
    // adı]" stand together and come out as heading and paragraph. The reverse holds for
    // signatures, where "İmza:" after a blank line joins the signature block before it. A blank
    // line inside the attachments starts a second list. Table separator rows vanish, and one
    // standing alone gives no block at all.
    const std::vector<DilekceBlock> blocks = parseDilekce(QStringLiteral(
        "İL SAĞLIK MÜDÜRLÜĞÜNE\n[İl adı]\n\nKONU: İZİN TALEBİ\n\n[TARİH]\nEcz. [Ad Soyad]\n\nİmza:\n\nSaygılarımla.\n\n"
        "EKLER:\n1) Reçete fotokopisi\n2) Fatura\n\n3) Diğer\n\nT.C.\n\n[İl] İL SAĞLIK MÜDÜRLÜĞÜNE\n[TARİH]\n\n"
        "| Sıra | İlaç | Adet |\n|---|---|---|\n| 1 | | |\nTablo sonrası\n|:--|---:|\n\nEKLER"));
    const std::vector<DilekceBlock> expected{
        blk(K::heading, {QStringLiteral("İL SAĞLIK MÜDÜRLÜĞÜNE")}),
        blk(K::paragraph, {QStringLiteral("[İl adı]")}),
        blk(K::paragraph, {QStringLiteral("KONU: İZİN TALEBİ")}),
        blk(K::signature, {QStringLiteral("[TARİH]"), QStringLiteral("Ecz. [Ad Soyad]"), QStringLiteral("İmza:")}),
        blk(K::paragraph, {QStringLiteral("Saygılarımla.")}),
        blk(K::attachmentsTitle, {QStringLiteral("EKLER")}),
        blk(K::list, {QStringLiteral("1) Reçete fotokopisi"), QStringLiteral("2) Fatura")}),
        blk(K::list, {QStringLiteral("3) Diğer")}),
        blk(K::paragraph, {QStringLiteral("T.C.")}),
        blk(K::heading, {QStringLiteral("[İl] İL SAĞLIK MÜDÜRLÜĞÜNE")}),
        blk(K::signature, {QStringLiteral("[TARİH]")}),
        {K::table,
         {},
         {{QStringLiteral("Sıra"), QStringLiteral("İlaç"), QStringLiteral("Adet")},
          {QStringLiteral("1"), QString(), QString()}}},
        blk(K::paragraph, {QStringLiteral("Tablo sonrası")}),
        blk(K::attachmentsTitle, {QStringLiteral("EKLER")}),
    };
    // Stops the test on a different count, since the loop below would otherwise index past the end
    // of the expected blocks.
    ASSERT_EQ(blocks.size(), expected.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], expected[i]) << i;

    // A signature line after another kind is a paragraph.
    EXPECT_EQ(parseDilekce(QStringLiteral("Saygılarımla.\n\nİmza:")).back().kind, K::paragraph);
    // The line is split at the middle dot when both sides are a label with a colon. In the next
    // check the first side, "A", has no colon, and the line comes back whole.
    EXPECT_EQ(splitDilekceFieldLine(QStringLiteral("Adı Soyadı: [ad soyad] · T.C. Kimlik No: [TC]")),
              (QStringList{QStringLiteral("Adı Soyadı: [ad soyad]"), QStringLiteral("T.C. Kimlik No: [TC]")}));
    EXPECT_EQ(splitDilekceFieldLine(QStringLiteral("A · B: c")), QStringList{QStringLiteral("A · B: c")});
}

TEST(DilekcePdfTest, LinePiecesBlanksAndOptions)
{
    using P = std::vector<DilekcePiece>;
    const auto text = [](const char* s) { return DilekcePiece(DilekceText{QString::fromUtf8(s)}); };
    const auto field = [](const char* s, bool afterColon) {
        return DilekcePiece(DilekceField{QString::fromUtf8(s), afterColon});
    };
    // The colon before the brackets decides: after "Adı Soyadı: " empty brackets are a blank to
    // fill in, while on their own they are a checkbox. The flag on the field records that a colon
    // came before it.
    EXPECT_EQ(parseDilekceLine(QStringLiteral("Adı Soyadı: []")), (P{text("Adı Soyadı: "), field("", true)}));
    EXPECT_EQ(parseDilekceLine(QStringLiteral("[]")), (P{DilekceCheckbox{}}));
    // Spaces just inside the brackets are trimmed from the label, while those in the text around
    // it are kept.
    EXPECT_EQ(parseDilekceLine(QStringLiteral("Ad [ Ad Soyad ] son")),
              (P{text("Ad "), field("Ad Soyad", false), text(" son")}));
    EXPECT_EQ(parseDilekceLine(QStringLiteral("[EVET / HAYIR]")),
              (P{DilekceOptions{{{text("EVET")}, {text("HAYIR")}}}}));
    // Each option is itself a list of pieces, so the inner "[]" becomes a field after the colon of
    // "Diğer: " and does not end the outer brackets.
    EXPECT_EQ(parseDilekceLine(QStringLiteral("[Ek-1 / Ek-2 / Diğer: []]")),
              (P{DilekceOptions{{{text("Ek-1")}, {text("Ek-2")}, {text("Diğer: "), field("", true)}}}}));
    // A slash separates options only with a space on both sides and text before it; these three
    // stay a single piece.
    for (const char* one : {"[1/2]", "[a /b]", "[/ a]"})
        EXPECT_EQ(parseDilekceLine(QString::fromUtf8(one)).size(), 1u) << one;
    EXPECT_TRUE(std::holds_alternative<DilekceField>(parseDilekceLine(QStringLiteral("[a /b]")).front()));
    // Unmatched brackets stay text.
    EXPECT_EQ(parseDilekceLine(QStringLiteral("a [b [c] d")), (P{text("a [b [c] d")}));
    // A stray closing bracket does not hide a later pair, unlike the unclosed opening one above,
    // which leaves the whole line as text.
    EXPECT_EQ(parseDilekceLine(QStringLiteral("a ] b [x]")), (P{text("a ] b "), field("x", false)}));

    // The digit labels show how length sets the count: 10 characters give 24 dots and 20 give 40,
    // while the empty label gets 18. Some words get a count of their own, such as 60 for "Bilgi",
    // which is shorter than "Ad Soyad" with 40.
    const std::vector<std::pair<const char*, int>> dots{
        {"Ad Soyad", 40},  {"Açıklama", 60}, {"Bilgi", 60},
        {"ilaç adı", 40},  {"Not", 18},      {"", 18},
        {"Gerekçe", 60},   {"Kurum", 40},    {"12345678901234567890", 40},
        {"1234567890", 24}};
    for (const auto& [label, count] : dots)
        EXPECT_EQ(dotCount(QString::fromUtf8(label)), count) << label;
    EXPECT_EQ(sentenceCase(QStringLiteral("EVET")), QStringLiteral("Evet"));
    // Lower case must follow Turkish rules: "İ" becomes "i" and, in the next line, "I" becomes
    // "ı". The default conversion would give "i" for the second. A number in front does not use up
    // the capital, and "Ek-1", already in mixed case, is left alone.
    EXPECT_EQ(sentenceCase(QStringLiteral("İZİNLİ")), QStringLiteral("İzinli"));
    EXPECT_EQ(sentenceCase(QStringLiteral("1. IŞIK")), QStringLiteral("1. Işık"));
    EXPECT_EQ(sentenceCase(QStringLiteral("Ek-1")), QStringLiteral("Ek-1"));
    // The small letter inside the brackets does not count against the heading, as the text outside
    // them is all capitals. A field alone, a colon, a list number or a word in mixed case rules a
    // line out.
    EXPECT_TRUE(isHeadingLine(QStringLiteral("[İl] İL SAĞLIK MÜDÜRLÜĞÜNE")));
    for (const char* no : {"T.C.", "KONU: İZİN TALEBİ", "[İl adı]", "1) BİRİNCİ MADDE", "EKLER:", "Sayın MÜDÜR"})
        EXPECT_FALSE(isHeadingLine(QString::fromUtf8(no))) << no;
}

TEST(DilekcePdfTest, OnlyNotesUnderTheTemplateMenuAreTemplates)
{
    const QString branch = QStringLiteral("DİLEKÇE VE FORM ŞABLONLARI");
    // The branch may stand anywhere in the path and is compared without the spaces around it.
    EXPECT_TRUE(isDilekceTemplate(
        {QStringLiteral("SGK"), QStringLiteral("  ") + branch + QStringLiteral(" "), QStringLiteral("Mevzuat")},
        QStringLiteral("İzin dilekçesi")));
    // The note that introduces a section is no template, even under the right branch and with
    // spaces before its title.
    EXPECT_FALSE(isDilekceTemplate({branch}, QStringLiteral("  Bu bölüm hakkında …")));
    // The branch name is compared with its case, so the same words in small letters do not match.
    EXPECT_FALSE(isDilekceTemplate({QStringLiteral("Dilekçe ve form şablonları")}, QStringLiteral("İzin")));
    EXPECT_FALSE(isDilekceTemplate({}, QStringLiteral("İzin")));
}

TEST(DilekcePdfTest, ASampleFormIsDrawnOnOnePortraitPage)
{
    const QByteArray pdf = render(kSample, QStringLiteral("Nöbet Değişikliği Dilekçesi"));
    keep(pdf, QStringLiteral("dilekce_sample"));
    const auto doc = open(pdf);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    EXPECT_EQ(doc->info(QStringLiteral("Title")), QStringLiteral("Nöbet Değişikliği Dilekçesi"));
    EXPECT_EQ(doc->info(QStringLiteral("Creator")), QStringLiteral("RUDO"));
    // A4 upright, 210 by 297 mm, is 595.3 by 841.9 points.
    const QSizeF size = doc->page(0)->pageSizeF();
    EXPECT_NEAR(size.width(), 595.3, 1);
    EXPECT_NEAR(size.height(), 841.9, 1);

    const QString text = packed(pageText(*doc, 0));
    const QString dots40(40, QLatin1Char('.'));
    // A field after a colon is drawn as dots alone, because its label is already on the line; any
    // other field gets its label in small letters behind the dots. In "Açıklama: [Açıklama] [Not]"
    // that gives 60 bare dots, then 18 dots and "(not)". A date field becomes slots for day, month
    // and year.
    for (const QString& drawn : {
             QStringLiteral("İLSAĞLIKMÜDÜRLÜĞÜNE") + dots40 + QStringLiteral("(iladı)"),
             QStringLiteral("AdıSoyadı:") + dots40 + QStringLiteral("T.C.KimlikNo:") + QString(18, QLatin1Char('.')),
             QStringLiteral("Tarih:..../..../20...."),
             QStringLiteral("Onay:☐Evet☐Hayır"),
             QStringLiteral("Belge:☐Ek-1☐Ek-2☐Diğer:") + QString(18, QLatin1Char('.')),
             QStringLiteral("Açıklama:") + QString(60, QLatin1Char('.')) + QString(18, QLatin1Char('.'))
                 + QStringLiteral("(not)"),
             QStringLiteral("Kaşevarmı?☐Bilgi:") + QString(60, QLatin1Char('.')),
             QStringLiteral("Ecz.") + dots40 + QStringLiteral("(adsoyad)İmza:"),
             QStringLiteral("EKLER:1)Reçetefotokopisi2)Fatura"),
             QStringLiteral("SıraİlaçAdet1"),
         })
        EXPECT_TRUE(text.contains(drawn)) << drawn.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("şablonörnektir")));
    EXPECT_FALSE(text.contains(QStringLiteral("basılmaz")));
    EXPECT_FALSE(text.contains(QStringLiteral("1/1"))); // one page: no page number

    // The three fonts are embedded: bold for headings, the fallback for "☐".
    QStringList fonts;
    for (const Poppler::FontInfo& f : doc->fonts())
        fonts << f.name();
    // An embedded subset carries a tag before the font's name, so the names are searched for
    // inside the joined text and not compared whole.
    const QString all = fonts.join(QLatin1Char(' '));
    for (const char* name : {"NotoSans-Regular", "NotoSans-Bold", "DejaVuSans"})
        EXPECT_TRUE(all.contains(QLatin1String(name))) << name << " in " << all.toStdString();

    // The heading is centred; the signature stands in the 280-point column at the right.
    const QRectF heading = box(*doc, 0, QStringLiteral("SAĞLIK"));
    // The tolerance is wide because "SAĞLIK" is the middle word of the heading: the words beside
    // it differ in length, so its own centre is not the line's centre.
    EXPECT_NEAR(heading.center().x(), 595.3 / 2, 40);
    const QRectF ecz = box(*doc, 0, QStringLiteral("Ecz."));
    EXPECT_NEAR(ecz.left(), 595.3 - 64 - 280, 1.5);
    // Nothing drawn outside the margins.
    for (const auto& b : doc->page(0)->textList()) {
        EXPECT_GE(b->boundingBox().left(), 64 - 1) << b->text().toStdString();
        EXPECT_LE(b->boundingBox().right(), 595.3 - 64 + 1) << b->text().toStdString();
    }
}

TEST(DilekcePdfTest, TablesHaveANarrowFirstColumnShadedHeaderAndEmptyCellHeight)
{
    const QByteArray pdf = render(QStringLiteral("| Sıra | İlaç | Adet |\n|---|---|---|\n| 1 | | |"));
    keep(pdf, QStringLiteral("dilekce_table"));
    const auto doc = open(pdf);
    ASSERT_TRUE(doc);
    // Text starts 3 points after its column's left edge.
    EXPECT_NEAR(box(*doc, 0, QStringLiteral("Sıra")).left(), 64 + 3, 1);
    // The first column is 28 points wide, so the second column's text starts at 64 + 28 + 3 = 95.
    EXPECT_NEAR(box(*doc, 0, QStringLiteral("İlaç")).left(), 64 + 28 + 3, 1);

    // At 4 pixels a point: grey lines across the table, below the header's
    // shaded band, 18 points apart around the empty cells.
    const double scale = 4;
    // The arguments are dots per inch: 72 would give one pixel a point, 288 gives four. Pixel
    // positions are divided by the scale to get back to points.
    const QImage page = doc->page(0)->renderToImage(72 * scale, 72 * scale);
    const QRectF adet = box(*doc, 0, QStringLiteral("Adet"));
    const int x = int((adet.right() + 10) * scale);
    std::vector<int> lines; // the first pixel row of each line
    bool shaded = false;
    bool onLine = false;
    for (int y = int(40 * scale); y < int(160 * scale); ++y) {
        const QColor c = page.pixelColor(x, y);
        // The limit lies between the border grey and the header's fill: 0xEE is lighter than 0xD0,
        // so the shaded band does not count as a line.
        const bool dark = c.red() < 0xD0;
        if (dark && !onLine)
            lines.push_back(y);
        // Remembering the row before counts a line several pixels thick once, at its top edge.
        onLine = dark;
        shaded = shaded || (std::abs(c.red() - 0xEE) <= 2 && c.red() == c.blue());
    }
    EXPECT_TRUE(shaded);
    // The lines are the top of the header, its bottom and the bottom of the empty row. The test
    // stops on another count because the checks below index all three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR((lines[2] - lines[1]) / scale, 18.5, 1); // 18 and the line
    const QRectF header = box(*doc, 0, QStringLiteral("İlaç"));
    EXPECT_LT(lines[0] / scale, header.top());
    EXPECT_GT(lines[1] / scale, header.bottom());
}

TEST(DilekcePdfTest, SevenCellsTurnTheDocumentLandscapeWithSmallerCells)
{
    // Seven cells against six in the other row: the pair stands on both sides of the limit at
    // which the page is turned.
    const QString row = QStringLiteral("| Gün | A | B | C | D | E | Ffffff |\n");
    const QString portraitRow = QStringLiteral("| Gün | A | B | C | D | E |\n");
    const QByteArray wide = render(QStringLiteral("BAŞLIK METNİ\n\n") + row + row
                                   + QStringLiteral("| 2 | [ ] | [ad] | Çok uzun bir hücre metni satıra sığmaz ve alta "
                                                    "kayar | İ ı Ş ğ | Ö ü | [EVET / HAYIR] |\n\n"
                                                    "Yukarıdaki çizelge tarafımca düzenlenmiştir. Bu satır doksan "
                                                    "karakterden uzun olduğu için iki yana yaslanarak dizilir ve sayfa "
                                                    "genişliğini doldurur.\n\n[TARİH]\nEcz. [Ad Soyad]\nİmza: []"));
    const QByteArray narrow = render(QStringLiteral("BAŞLIK METNİ\n\n") + portraitRow + portraitRow);
    keep(wide, QStringLiteral("dilekce_landscape"));
    const auto w = open(wide);
    const auto n = open(narrow);
    ASSERT_TRUE(w && n);
    EXPECT_NEAR(w->page(0)->pageSizeF().width(), 841.9, 1);
    EXPECT_NEAR(w->page(0)->pageSizeF().height(), 595.3, 1);
    EXPECT_NEAR(n->page(0)->pageSizeF().width(), 595.3, 1);
    // Landscape pages have a margin of 36 points instead of 64, while the first column keeps its
    // 28 and the text its 3.
    EXPECT_NEAR(box(*w, 0, QStringLiteral("Gün")).left(), 36 + 3, 1);
    EXPECT_NEAR(box(*w, 0, QStringLiteral("A")).left(), 36 + 28 + 3, 1);
    // The cell text is 8.5 points against 9 in portrait.
    EXPECT_NEAR(box(*w, 0, QStringLiteral("Gün")).width() / box(*n, 0, QStringLiteral("Gün")).width(), 8.5 / 9, 0.02);
}

TEST(DilekcePdfTest, LongDocumentsArePagedWithNumbersAndTheTableHeaderRepeats)
{
    QString table = QStringLiteral(
        "Aşağıdaki ilaçlar teslim alınmıştır.\n\n| No | İlaç adı | Adet | Teslim alan |\n|--|--|--|--|\n");
    // The first arg fills both places marked %1 and the second fills %2, so row 7 reads "| 7 |
    // İlaç 7 | 14 | |".
    for (int i = 1; i <= 60; ++i)
        table += QStringLiteral("| %1 | İlaç %1 | %2 | |\n").arg(i).arg(i * 2);
    const QByteArray pdf = render(table);
    keep(pdf, QStringLiteral("dilekce_long_table"));
    const auto doc = open(pdf);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->numPages(), 2);
    for (int p = 0; p < doc->numPages(); ++p) {
        const QString text = packed(pageText(*doc, p));
        EXPECT_TRUE(text.contains(QStringLiteral("Noİlaçadı"))) << p;
        // The page number is the last text on its page, such as "1/2".
        EXPECT_TRUE(text.endsWith(QStringLiteral("%1/%2").arg(p + 1).arg(doc->numPages()))) << p;
    }
    EXPECT_TRUE(packed(pageText(*doc, doc->numPages() - 1)).contains(QStringLiteral("İlaç60")));
    // The first page ends with the bottom line of its last row: no borders
    // run on below it to the page's foot.
    double lastRow = 0;
    // Searches all words because box would return the first "İlaç", which is in the header; the
    // lowest one belongs to the last row on this page.
    for (const auto& b : doc->page(0)->textList()) {
        if (b->text() == QStringLiteral("İlaç"))
            lastRow = std::max(lastRow, b->boundingBox().bottom());
    }
    const double scale = 4;
    const QImage first = doc->page(0)->renderToImage(72 * scale, 72 * scale);
    int lowest = 0; // the lowest grey pixel of the table's left border
    // Follows the table's left border, at 64 points, from the last row's text down to 773.9
    // points, which is 12 above the bottom margin. If no grey is found, lowest stays 0 and the
    // first check below fails.
    for (int y = int(lastRow * scale); y < int((841.9 - 56 - 12) * scale); ++y) {
        for (int x = int(63 * scale); x <= int(65 * scale); ++x) {
            if (first.pixelColor(x, y).red() < 0xD0)
                lowest = y;
        }
    }
    EXPECT_GT(lowest / scale, lastRow);
    EXPECT_LT(lowest / scale, lastRow + 4.5); // padding and line below the text
    // The repeated header stands at the top of the next page.
    EXPECT_LT(box(*doc, 1, QStringLiteral("Teslim")).top(), 56 + 12);
    // The lower bound also catches a missing word, whose empty rectangle has its top at 0.
    EXPECT_GT(box(*doc, 1, QStringLiteral("Teslim")).top(), 56);

    QStringList paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs << QStringLiteral("Paragraf %1: İyi ışık şeker ölçüsü; Ğ Ü Ş İ Ö Ç ve [Açıklama] alanı.").arg(i);
    const QByteArray threePages = render(paragraphs.join(QStringLiteral("\n\n")));
    keep(threePages, QStringLiteral("dilekce_three_pages"));
    const auto three = open(threePages);
    ASSERT_TRUE(three);
    // The count is exact, so a change of font size, line height or paragraph spacing can move the
    // page breaks and fail this check.
    ASSERT_EQ(three->numPages(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(packed(pageText(*three, p)).endsWith(QStringLiteral("%1/3").arg(p + 1))) << p;
}

TEST(DilekcePdfTest, OddTemplatesStillGiveAReadablePdf)
{
    QString many;
    // Every seventh line is blank, which cuts the text into groups of six lines.
    for (int i = 0; i < 5000; ++i)
        many += i % 7 == 0 ? QStringLiteral("\n") : QStringLiteral("Satır [alan %1] ve [EVET / HAYIR]\n").arg(i);
    QString forty = QStringLiteral("|");
    for (int i = 0; i < 40; ++i)
        forty += QStringLiteral(" Hücre %1 |").arg(i);
    const std::vector<std::pair<const char*, QString>> cases{
        {"brackets", QStringLiteral("Açık [ köşeli\nKapalı ] köşeli [[iç [içe]]\n[x / [y / z]]\n]][[")},
        {"separators only", QStringLiteral("|---|---|\n|:--:|--|")},
        {"5000 lines", many},
        {"40 cells", forty + QLatin1Char('\n') + forty},
        {"empty", QString()},
    };
    for (const auto& [name, text] : cases) {
        const QByteArray pdf = render(text);
        const auto doc = open(pdf);
        ASSERT_TRUE(doc) << name;
        EXPECT_GE(doc->numPages(), 1) << name;
        // The names are plain character pointers, which == would compare by address; the wrapper
        // compares their text. A template with nothing to draw still gives one blank page.
        if (QLatin1String(name) == QLatin1String("empty") || QLatin1String(name) == QLatin1String("separators only")) {
            EXPECT_EQ(doc->numPages(), 1) << name;
            EXPECT_TRUE(pageText(*doc, 0).trimmed().isEmpty()) << name;
        }
        if (QLatin1String(name) == QLatin1String("40 cells")) {
            keep(pdf, QStringLiteral("dilekce_40_cells"));
            // All 40 columns must fit between the landscape margins, so no word may end beyond
            // 841.9 - 36 points, with one point to spare.
            for (const auto& b : doc->page(0)->textList())
                EXPECT_LE(b->boundingBox().right(), 841.9 - 36 + 1) << b->text().toStdString();
        }
    }
}

TEST(DilekcePdfTest, AFontThatCannotBeLoadedFailsTheTask)
{
    const PdfFonts files = loadPdfFonts();
    // Each case spoils one font, by wrong bytes, no bytes or zeros, and keeps the other two good,
    // so the error must name exactly that font's file.
    const std::vector<std::pair<DilekceFonts, QString>> cases{
        {{QByteArray("not a font"), files.bold, files.fallback}, QStringLiteral("NotoSans-Regular.ttf")},
        {{files.regular, QByteArray(), files.fallback}, QStringLiteral("NotoSans-Bold.ttf")},
        {{files.regular, files.bold, QByteArray(100, '\0')}, QStringLiteral("DejaVuSans.ttf")},
    };
    for (const auto& [fonts, name] : cases) {
        try {
            test::runTask(buildDilekcePdf(QStringLiteral("Metin"), fonts, QStringLiteral("Başlık")));
            // Reached only when the task ends without an error. It records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const PdfExportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Yazı tipi yüklenemedi: ") + name);
        }
    }
}
