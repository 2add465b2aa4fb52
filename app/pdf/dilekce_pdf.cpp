/*
 * Turns a petition template's text into the bytes of an A4 PDF. parseDilekce cleans the text and
 * sorts its lines into blocks, and parseDilekceLine splits a line into text, fields, checkboxes
 * and choices. DilekceRenderer writes the blocks through one cursor into a QTextDocument laid out
 * in the PDF writer's units. renderDilekce then measures with pageFeet how far each page is filled
 * and paints page after page, clipped there. A failure to write is thrown as PdfExportError.
 */
#include "pdf/dilekce_pdf.h"

#include "core/turkish_text.h"
#include "notes/strip_note_links.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_font_set.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace rudo {

// Recursive through the options' pieces, since an option may itself hold a choice.
bool DilekceOptions::operator==(const DilekceOptions& other) const { return options == other.options; }

namespace {

// The template patterns (compiled on first use).
const QRegularExpression cutPattern(QString::fromUtf8(R"(^\s*(BİLİNMESİ GEREKENLER|UYGULAMADA İLGİLİ İÇERİK))"));
const QRegularExpression imagePattern(QString::fromUtf8(R"(\[\[resim:[^\]]*\]\])"));
// Digits, a dot or bracket and then a blank: "1. Rapor" and "2) Rapor" match, "1.5" does not.
const QRegularExpression listLine(QString::fromUtf8(R"(^\s*\d+[.)]\s)"));
const QRegularExpression attachmentsTitle(QString::fromUtf8(R"(^EKLER\s*:?$)"));
// Line starts that carry on a signature after a blank line; classifyLines joins such a group to
// the signature block before it.
const QRegularExpression signatureLine(
    QString::fromUtf8(R"(^(Ecz\.|İmza|Kaşe|T\.C\.|Telefon|Adres|Diploma|Sicil|GLN|Ruhsat|\[ECZANE ADI\]))"));
// A label in capitals, with an optional number, before a colon, such as "DAVACI 1:". The renderer
// sets extra space above such a line inside a paragraph.
const QRegularExpression partyLine(QString::fromUtf8(R"(^[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ .]{2,30}\s*\d*\s*:)"));
// A dot or dash between blanks separates fields only when a bracket or a label of at most 40
// characters with a colon follows. "Ad: [ADI] · Tel: [TEL]" is split there, while "rapor — reçete"
// stays whole.
const QRegularExpression fieldSeparator(QString::fromUtf8(R"(\s+[·—]\s+(?=\[|[^\[\]·—:\n]{1,40}:))"));
const QRegularExpression letter(QString::fromUtf8("[A-Za-zÇĞİIÖŞÜçğıöşü]"));
const QRegularExpression lowercase(QString::fromUtf8("[a-zçğıöşü]"));
// A cell of a table's separator row, such as "---" or ":--:".
const QRegularExpression separatorCell(QString::fromUtf8("^:?-{2,}:?$"));
const QRegularExpression colonWithText(QString::fromUtf8(R"(:\s*\S)"));
const QRegularExpression narrowColumn(QString::fromUtf8(R"(^(Gün|No|Sıra|S\.? ?No|#)$)"),
                                      QRegularExpression::CaseInsensitiveOption);

// Searched anywhere in the upper-cased label. dotCount asks this pattern before nameBlank, so a
// label that matches both gets the longer blank.
const QRegularExpression longBlank(QString::fromUtf8("ADRES|AÇIKLAMA|GEREKÇE|NEDEN|KONU|BİLGİ"));
const QRegularExpression nameBlank(QString::fromUtf8("ADI|SOYAD|UNVAN|ECZANE|MERKEZ|KURUM|İLAÇ"));

const QString kTarih = QStringLiteral("[TARİH]");

QString trimmedEnd(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

QString trimmedStart(const QString& s)
{
    qsizetype start = 0;
    while (start < s.size() && s.at(start).isSpace())
        ++start;
    return s.mid(start);
}

} // namespace

// One matching menu title anywhere in the list is enough. The branch's own introductory note is
// left out by the start of its title.
bool isDilekceTemplate(const QStringList& menuTitles, const QString& noteTitle)
{
    const bool inBranch = std::any_of(menuTitles.begin(), menuTitles.end(), [](const QString& t) {
        return t.trimmed() == QStringLiteral("DİLEKÇE VE FORM ŞABLONLARI");
    });
    return inBranch && !trimmedStart(noteTitle).startsWith(QStringLiteral("Bu bölüm hakkında"));
}

namespace {

// Drops bracketed parts with their nesting: "SAYIN [KURUM] YETKİLİSİ" keeps "SAYIN " and "
// YETKİLİSİ". An unclosed "[" drops the rest of the line, while a "]" without an opening one is
// kept as text.
QString withoutFields(const QString& text)
{
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && depth > 0) {
            --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

} // namespace

// A heading has at least four letters outside brackets and no lower case there. So "[ECZANE ADI]"
// is none, having no letter outside its brackets, and a field's lower-case label does not spoil a
// heading around it.
bool isHeadingLine(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || listLine.match(t).hasMatch() || attachmentsTitle.match(t).hasMatch())
        return false;
    const QString outside = withoutFields(t);
    // The colon is looked for in the whole line, brackets included: "KONU: [KONU]" is a field
    // line, although only "KONU: " stands outside the brackets.
    if (lowercase.match(outside).hasMatch() || colonWithText.match(t).hasMatch())
        return false;
    int letters = 0;
    for (auto it = letter.globalMatch(outside); it.hasNext() && letters < 4; it.next())
        ++letters;
    return letters >= 4;
}

namespace {

bool isTableRow(const QString& line)
{
    const QString t = line.trimmed();
    // The minimum length keeps a lone "|" from counting as both the opening and the closing bar.
    return t.size() >= 2 && t.startsWith(QLatin1Char('|')) && t.endsWith(QLatin1Char('|'));
}

QStringList tableCells(const QString& line)
{
    const QString t = line.trimmed();
    // Only the outer bars are cut off, so empty cells stay in their columns: "| Ad | |" gives "Ad"
    // and an empty cell.
    QStringList cells = t.mid(1, t.size() - 2).split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

// The position of the "]" closing the "[" at position, or -1.
qsizetype matchingBracket(const QString& text, qsizetype position)
{
    // Nested brackets are counted, so for "[A / [B]]" the outer "[" finds the last "]", not the
    // one after B.
    int count = 0;
    for (qsizetype i = position; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('[')) {
            ++count;
        } else if (text.at(i) == QLatin1Char(']')) {
            if (count == 1)
                return i;
            --count;
        }
    }
    return -1;
}

QStringList splitOptions(const QString& inner)
{
    QStringList pieces;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']')) {
            // The text comes from between matching brackets, so the depth returns to zero after
            // each nested field.
            --depth;
        } else if (c == QLatin1Char('/') && depth == 0 && i > 0 && i + 1 < inner.size()
                   && inner.at(i - 1) == QLatin1Char(' ') && inner.at(i + 1) == QLatin1Char(' ')) {
            pieces << inner.mid(start, i - start);
            start = i + 1;
        }
    }
    pieces << inner.mid(start);
    QStringList out;
    // Blank pieces are dropped, so a slash with text on one side alone gives fewer than two
    // options and parseDilekceLine makes a field of it.
    for (const QString& p : pieces) {
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    }
    return out;
}

} // namespace

// Plain text gathers in the buffer and is stored before each bracket, which keeps the pieces in
// reading order. "Tel: [TEL]" gives the text "Tel: " and the field TEL with afterColon set; "[EVET
// / HAYIR]" gives a choice of two options.
std::vector<DilekcePiece> parseDilekceLine(const QString& line)
{
    std::vector<DilekcePiece> pieces;
    QString buffer;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != QLatin1Char('[')) {
            buffer += line.at(i);
            continue;
        }
        const qsizetype end = matchingBracket(line, i);
        // An opening bracket that is never closed is ordinary text, together with all that follows
        // it.
        if (end < 0) {
            buffer += line.mid(i);
            break;
        }
        // Looks only at text directly before this bracket: in "Ad: [ADI][SOYADI]" the second field
        // is not after a colon and so gets its label printed as a hint.
        bool afterColon = false;
        if (!buffer.isEmpty()) {
            afterColon = trimmedEnd(buffer).endsWith(QLatin1Char(':'));
            pieces.push_back(DilekceText{buffer});
            buffer.clear();
        }
        const QString inner = line.mid(i + 1, end - i - 1);
        // Empty brackets are a blank to fill in after a colon, as in "Tarih: [ ]", and a box to
        // tick elsewhere, as in "[ ] Evet".
        if (inner.trimmed().isEmpty()) {
            if (afterColon)
                pieces.push_back(DilekceField{QString(), true});
            else
                pieces.push_back(DilekceCheckbox{});
        } else if (const QStringList options = splitOptions(inner); options.size() >= 2) {
            // Each option is parsed as a line of its own, so it may hold fields or further
            // choices. The recursion ends because an option is shorter than the line it came from.
            DilekceOptions choice;
            for (const QString& option : options)
                choice.options.push_back(parseDilekceLine(option));
            pieces.push_back(std::move(choice));
        } else {
            pieces.push_back(DilekceField{inner.trimmed(), afterColon});
        }
        // The loop's own increment then steps past the closing bracket.
        i = end;
    }
    if (!buffer.isEmpty())
        pieces.push_back(DilekceText{buffer});
    return pieces;
}

QStringList splitDilekceFieldLine(const QString& line)
{
    // Without a bracket the line is prose, where a dash or dot must not break it.
    if (!line.contains(QLatin1Char('[')))
        return {line};
    QStringList out;
    for (const QString& piece : line.split(fieldSeparator)) {
        if (!piece.trimmed().isEmpty())
            out << piece;
    }
    return out;
}

// How many dots stand for a field to be filled in by hand. "ECZANE ADRESİ" matches both patterns
// and gets 60, "ECZANE ADI" gets 40.
int dotCount(const QString& label)
{
    // Turkish upper case, so that «Bilgi» and «ilaç» meet "BİLGİ" and "İLAÇ".
    const QString upper = turkishUpper(label);
    if (longBlank.match(upper).hasMatch())
        return 60;
    if (nameBlank.match(upper).hasMatch())
        return 40;
    // Other labels get 2.4 dots a character within 18 to 40: TELEFON (7 characters) rounds to 17
    // and is raised to 18, VERGİ NUMARASI (14) gets 34. An empty label gets 18.
    return int(std::clamp<long>(std::lround(2.4 * double(label.size())), 18, 40));
}

// Text that already has a lower-case letter is taken as deliberately written and returned as it
// is. Otherwise "RAPOR YOK" becomes "Rapor yok"; the first letter is searched for, so leading
// digits or brackets are passed over.
QString sentenceCase(const QString& text)
{
    if (lowercase.match(text).hasMatch())
        return text;
    QString out = turkishLower(text);
    const QRegularExpressionMatch first = letter.match(out);
    if (first.hasMatch())
        out.replace(first.capturedStart(), first.capturedLength(), turkishUpper(first.captured()));
    return out;
}

namespace {

// Appends the blocks of one run of lines without blank lines or table rows. The last block already
// stored decides whether the run continues a signature or a list, so runs must come in the order
// of the text.
void classifyLines(const QStringList& lines, std::vector<DilekceBlock>& blocks)
{
    if (lines.isEmpty())
        return;
    const QString first = lines.constFirst().trimmed();
    if (attachmentsTitle.match(first).hasMatch()) {
        blocks.push_back({DilekceBlockKind::attachmentsTitle, {QStringLiteral("EKLER")}, {}});
        // Whatever follows the title in the same run becomes the list, numbered or not.
        if (lines.size() > 1)
            blocks.push_back({DilekceBlockKind::list, lines.mid(1), {}});
        return;
    }
    // A date field alone on its line opens the signature, which takes the whole run.
    if (first == kTarih) {
        blocks.push_back({DilekceBlockKind::signature, lines, {}});
        return;
    }
    // Only the leading heading lines are split off; a line in capitals further down stays in its
    // paragraph.
    qsizetype headings = 0;
    while (headings < lines.size() && isHeadingLine(lines.at(headings)))
        ++headings;
    const QStringList rest = lines.mid(headings);
    if (headings > 0) {
        blocks.push_back({DilekceBlockKind::heading, lines.first(headings), {}});
        if (rest.isEmpty())
            return;
        // Tested again, as the date may come directly below a heading. The first test saw only the
        // heading.
        if (rest.constFirst().trimmed() == kTarih) {
            blocks.push_back({DilekceBlockKind::signature, rest, {}});
            return;
        }
    }
    // At least one line is left here, since a run of headings alone has returned above;
    // constFirst() relies on that. When headings were split off, the previous block is that
    // heading, so neither case below applies.
    if (!blocks.empty()) {
        const DilekceBlockKind previous = blocks.back().kind;
        if (previous == DilekceBlockKind::signature && signatureLine.match(rest.constFirst().trimmed()).hasMatch()) {
            blocks.back().lines += rest;
            return;
        }
        // Numbered lines become a list only after the attachments title or another list.
        // Elsewhere, numbered lines stay a paragraph with its larger type.
        if ((previous == DilekceBlockKind::attachmentsTitle || previous == DilekceBlockKind::list)
            && std::all_of(rest.begin(), rest.end(), [](const QString& l) { return listLine.match(l).hasMatch(); })) {
            blocks.push_back({DilekceBlockKind::list, rest, {}});
            return;
        }
    }
    blocks.push_back({DilekceBlockKind::paragraph, rest, {}});
}

} // namespace

// Works in two passes: the lines are first grouped at blank lines, then each group is cut into
// runs of table rows and of other lines, so that a table needs no blank line around it.
std::vector<DilekceBlock> parseDilekce(const QString& text)
{
    QString prepared = stripNoteLinks(text);
    // Removed before the text is split into lines: a line that held only an image becomes blank
    // and so ends its group.
    prepared.remove(imagePattern);
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::vector<QStringList> groups;
    QStringList group;
    for (const QString& line : prepared.split(QLatin1Char('\n'))) {
        // Everything from this line on is left out of the petition. The group gathered so far is
        // still stored after the loop.
        if (cutPattern.match(line).hasMatch())
            break;
        // Skipped without closing the group, so the lines above and below the note stay together.
        if (trimmedStart(line).startsWith(QChar(0x26A0))) // "⚠": a note to the reader
            continue;
        if (line.trimmed().isEmpty()) {
            if (!group.isEmpty())
                groups.push_back(std::move(group));
            group.clear();
            continue;
        }
        group << trimmedEnd(line);
    }
    // The last group has no blank line after it to store it.
    if (!group.isEmpty())
        groups.push_back(std::move(group));

    std::vector<DilekceBlock> blocks;
    for (const QStringList& lines : groups) {
        qsizetype i = 0;
        while (i < lines.size()) {
            qsizetype end = i;
            const bool table = isTableRow(lines.at(i));
            // The line at i always has the kind asked for, so end moves past i and the outer loop
            // advances.
            while (end < lines.size() && isTableRow(lines.at(end)) == table)
                ++end;
            const QStringList run = lines.mid(i, end - i);
            if (table) {
                DilekceBlock block{DilekceBlockKind::table, {}, {}};
                for (const QString& row : run) {
                    const QStringList cells = tableCells(row);
                    // The separator row under a table's header only marks it as a table and is not
                    // printed. A table left without rows makes no block.
                    const bool separator = std::all_of(
                        cells.begin(), cells.end(), [](const QString& c) { return separatorCell.match(c).hasMatch(); });
                    if (!separator)
                        block.rows.push_back(cells);
                }
                if (!block.rows.empty())
                    blocks.push_back(std::move(block));
            } else {
                classifyLines(run, blocks);
            }
            i = end;
        }
    }
    return blocks;
}

namespace {

const QColor kHintGrey(0x61, 0x61, 0x61);
const QColor kDotGrey(0x42, 0x42, 0x42);
const QColor kBorderGrey(0x75, 0x75, 0x75);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);

// The three fonts in the application font database for one document.
class DilekceFontSet {
public:
    explicit DilekceFontSet(const DilekceFonts& fonts) : m_set(fonts.regular, fonts.bold, fonts.fallback) {}

    // The fallback family comes second, for characters the first font lacks.
    QStringList families(bool bold) const { return {bold ? m_set.bold() : m_set.regular(), m_set.fallback()}; }

private:
    PdfFontSet m_set;
};

// A text style: size in points, weight and colour.
struct Style {
    double size = 11;
    bool bold = false;
    QColor color = Qt::black;
};

// Lays the blocks out in a QTextDocument whose page is the writer's text area.
// With the writer as the layout's device most format lengths are in 1/96 inch
// (pt()); a paragraph's indent and the page size are in the writer's units.
class DilekceRenderer {
public:
    DilekceRenderer(bool landscape, const DilekceFontSet& fonts, QTextDocument& doc, double textWidthPoints,
                    double deviceScale)
        : landscape(landscape), m_fonts(fonts), m_cursor(&doc), m_textWidth(textWidthPoints), m_deviceScale(deviceScale)
    {
        // One edit block: the layout runs once at the end, not after every
        // cell (a long table would cost seconds).
        m_cursor.beginEditBlock();
    }

    const bool landscape;

    // Spacing between blocks is owed, not written: a block leaves in m_pending the space wanted
    // after it, and the next block may add to it before startBlock or startTable spends it. A
    // signature after a paragraph thus stands 10 + 8 = 18 points below it.
    void block(const DilekceBlock& b)
    {
        switch (b.kind) {
        case DilekceBlockKind::heading:
            for (const QString& line : b.lines) {
                startBlock(Qt::AlignHCenter, 0, kLineSpacing);
                spans(line, Style{11, true});
            }
            m_pending = 18;
            break;
        case DilekceBlockKind::paragraph: {
            QStringList fieldLines;
            for (const QString& line : b.lines)
                fieldLines += splitDilekceFieldLine(line);
            // Only one long line of plain prose is justified. Short lines, several lines or fields
            // full of dots would be pulled apart.
            const bool justify = fieldLines.size() == 1 && fieldLines.constFirst().size() > 90
                                 && !fieldLines.constFirst().contains(QLatin1Char('['));
            for (qsizetype i = 0; i < fieldLines.size(); ++i) {
                if (i > 0 && partyLine.match(fieldLines.at(i)).hasMatch())
                    m_pending += 10;
                startBlock(justify ? Qt::AlignJustify : Qt::AlignLeft, 0, kLineSpacing);
                spans(fieldLines.at(i), Style{11});
            }
            m_pending = 10;
            break;
        }
        case DilekceBlockKind::signature: {
            m_pending += 8;
            // Leaves a column 280 points wide at the right: on upright A4 the text is 467 points
            // wide, so the indent is 187. A narrower text area gets no indent.
            const double indent = std::max(0.0, m_textWidth - 280);
            for (const QString& line : b.lines) {
                for (const QString& fieldLine : splitDilekceFieldLine(line)) {
                    startBlock(Qt::AlignLeft, indent, kLineSpacing);
                    spans(fieldLine, Style{10});
                    // Set after each line, so the first one keeps the larger space owed above the
                    // signature and the others stand 2 points apart.
                    m_pending = 2;
                }
            }
            m_pending = 2 + 30;
            break;
        }
        case DilekceBlockKind::attachmentsTitle:
            m_pending += 6;
            startBlock(Qt::AlignLeft, 0, kLineSpacing);
            // The title is written anew, with its colon, whichever way the template spells it.
            insert(QStringLiteral("EKLER:"), Style{10, true});
            m_pending = 4;
            break;
        case DilekceBlockKind::list:
            for (const QString& line : b.lines) {
                startBlock(Qt::AlignLeft, 12, kLineSpacing);
                spans(line, Style{10});
            }
            m_pending = 10;
            break;
        case DilekceBlockKind::table:
            table(b.rows);
            m_pending = 12;
            break;
        }
    }

    // Writes the rows as one table of fixed column widths. The first row is the header: it sets
    // the widths, is shaded and is repeated on each page.
    void table(const std::vector<QStringList>& rows)
    {
        // The longest row sets the number of columns; shorter rows are filled up with empty cells.
        qsizetype columns = 0;
        for (const QStringList& row : rows)
            columns = std::max(columns, row.size());
        if (columns == 0)
            return;
        const double cellSize = landscape ? 8.5 : 9;
        // Empty cells are meant for handwriting, so they have a set height, lower in tables of
        // more than 20 rows.
        const double emptyHeight = rows.size() <= 20 ? 18 : 13;

        // Narrow columns take 28 points (less when there are too many of them
        // for the width); the others share the rest by their titles' weights.
        const double available = m_textWidth - 0.5 * double(columns + 1);
        // Safe to take, as a column count above zero means there is at least one row.
        const QStringList& header = rows.front();
        std::vector<double> weights;
        int narrow = 0;
        for (qsizetype i = 0; i < columns; ++i) {
            const QString title = i < header.size() ? header.at(i).trimmed() : QString();
            if (narrowColumn.match(title).hasMatch()) {
                weights.push_back(0);
                ++narrow;
            } else {
                // One share for each 8 characters of the title, from 1 to 4, so that neither a
                // short nor a very long title takes an extreme width.
                weights.push_back(std::clamp(double(title.size()) / 8, 1.0, 4.0));
            }
        }
        const double narrowWidth = std::min(28.0, available / double(columns));
        double total = 0;
        for (double w : weights)
            total += w;
        // With 465 points available, a "No" column and titles of 8 and 24 characters, 437 points
        // are left for weights 1 and 3, which gives 109.25 and 327.75. If every column is narrow
        // the total is zero, but then no width is divided by it.
        const double flexible = available - narrowWidth * narrow;
        QList<QTextLength> widths;
        for (double w : weights)
            widths << QTextLength(QTextLength::FixedLength, pt(w == 0 ? narrowWidth : flexible * w / total));

        startTable();
        QTextTableFormat format;
        format.setBorder(pt(0.5));
        format.setBorderBrush(kBorderGrey);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setHeaderRowCount(1);
        format.setAlignment(Qt::AlignLeft);
        format.setColumnWidthConstraints(widths);
        format.setTopMargin(0);
        format.setBottomMargin(0);
        QTextTable* t = m_cursor.insertTable(int(rows.size()), int(columns), format);
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < int(columns); ++c) {
                QTextTableCell cell = t->cellAt(r, c);
                const QString text = c < rows[size_t(r)].size() ? rows[size_t(r)].at(c) : QString();
                const bool empty = text.trimmed().isEmpty();
                QTextTableCellFormat cf;
                cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                // Collapsed borders are drawn from the cells' own borders.
                cf.setBorder(pt(0.5));
                cf.setBorderBrush(kBorderGrey);
                cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                if (r == 0)
                    cf.setBackground(kHeaderFill);
                // Empty cells get no padding, as it would add to their fixed height.
                if (!empty) {
                    cf.setLeftPadding(pt(3));
                    cf.setRightPadding(pt(3));
                    cf.setTopPadding(pt(2));
                    cf.setBottomPadding(pt(2));
                }
                // The cell's format is its first paragraph's character
                // format: set it once, without a block character format.
                cell.setFormat(cf);
                QTextCursor at = cell.firstCursorPosition();
                QTextBlockFormat bf;
                bf.setAlignment(Qt::AlignLeft);
                if (empty)
                    bf.setLineHeight(pt(emptyHeight), QTextBlockFormat::FixedHeight);
                else
                    bf.setLineHeight(pt(1), QTextBlockFormat::LineDistanceHeight);
                at.setBlockFormat(bf);
                const Style style{cellSize, r == 0};
                if (!empty) {
                    for (const DilekcePiece& piece : parseDilekceLine(text))
                        pieceSpans(at, piece, style, false);
                }
            }
        }
        // Qt keeps an empty paragraph after a table. The cursor goes there, and m_reuse lets the
        // next block take it over instead of leaving a blank line.
        m_cursor.movePosition(QTextCursor::End);
        m_reuse = true;
        // Remembered because the space below the table is known only when the next block starts.
        m_lastTable = t;
    }

    // A line as one rich text of its pieces' spans.
    void spans(const QString& line, const Style& s)
    {
        for (const DilekcePiece& piece : parseDilekceLine(line))
            pieceSpans(m_cursor, piece, s, false);
    }

    // Writes one piece at the given cursor, which is the document's own or that of a table cell.
    // inOption is set for the pieces of a choice, whose capitals are softened to sentence case.
    void pieceSpans(QTextCursor& at, const DilekcePiece& piece, const Style& s, bool inOption)
    {
        if (const auto* text = std::get_if<DilekceText>(&piece)) {
            insert(at, inOption ? sentenceCase(text->text) : text->text, s);
        } else if (std::holds_alternative<DilekceCheckbox>(piece)) {
            insert(at, QStringLiteral("☐"), s);
        } else if (const auto* field = std::get_if<DilekceField>(&piece)) {
            // A date gets its pattern of dots to fill in, without a label.
            if (field->label == QStringLiteral("TARİH")) {
                insert(at, QStringLiteral("..../..../20...."), s);
                return;
            }
            insert(at, QString(dotCount(field->label), QLatin1Char('.')), Style{s.size, s.bold, kDotGrey});
            // After a colon the text already names the field. Elsewhere the label follows the dots
            // in small grey type: "[ADI]" prints 40 dots and " (adı)".
            if (!field->afterColon && !field->label.isEmpty()) {
                insert(at, QStringLiteral(" (") + turkishLower(field->label) + QStringLiteral(")"),
                       Style{s.size * 0.65, false, kHintGrey});
            }
        } else if (const auto* choice = std::get_if<DilekceOptions>(&piece)) {
            bool first = true;
            // Every option gets a box of its own: "[EVET / HAYIR]" prints as "☐ Evet   ☐ Hayır".
            // The wider gap sets the options apart.
            for (const std::vector<DilekcePiece>& option : choice->options) {
                insert(at, first ? QStringLiteral("☐ ") : QStringLiteral("   ☐ "), s);
                first = false;
                for (const DilekcePiece& p : option)
                    pieceSpans(at, p, s, true);
            }
        }
    }

    // Drops the empty paragraph an unused block or a closing table leaves.
    void finish()
    {
        if (m_reuse) {
            QTextBlockFormat bf;
            bf.setLineHeight(0, QTextBlockFormat::FixedHeight);
            m_cursor.setBlockFormat(bf);
        }
        // Closes the edit block opened in the constructor, which lets the layout run. It must come
        // before the page count is asked for.
        m_cursor.endEditBlock();
    }

private:
    static constexpr double kLineSpacing = 3;

    // Points in the layout's unit for vertical spacing, borders, padding and
    // column widths (1/96 inch, scaled to the writer by the layout)...
    static double pt(double points) { return points * 96.0 / 72.0; }
    // ...and in the writer's own units, which a paragraph's indent is taken in.
    double device(double points) const { return points * m_deviceScale; }

    QTextCharFormat charFormat(const Style& s) const
    {
        QTextCharFormat f;
        f.setFontFamilies(m_fonts.families(s.bold));
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontPointSize(s.size);
        f.setForeground(s.color);
        return f;
    }

    void insert(QTextCursor& at, const QString& text, const Style& s) { at.insertText(text, charFormat(s)); }
    void insert(const QString& text, const Style& s) { insert(m_cursor, text, s); }

    // A new paragraph with the space owed above it.
    void startBlock(Qt::Alignment align, double indent, double lineSpacing)
    {
        QTextBlockFormat f;
        f.setAlignment(align);
        f.setLeftMargin(device(indent));
        f.setTopMargin(pt(m_pending));
        f.setLineHeight(pt(lineSpacing), QTextBlockFormat::LineDistanceHeight);
        // The space goes to the table above or to this paragraph, never to both.
        if (m_lastTable) {
            // The layout ignores the top margin of the paragraph right after
            // a table: the table's bottom margin carries the space.
            QTextTableFormat tf = m_lastTable->format();
            tf.setBottomMargin(pt(m_pending));
            m_lastTable->setFormat(tf);
            f.setTopMargin(0);
            m_lastTable = nullptr;
        }
        m_pending = 0;
        // A new document, like the place after a table, already has an empty paragraph. Inserting
        // another would leave a blank line above the text.
        if (m_reuse) {
            m_cursor.setBlockFormat(f);
            m_reuse = false;
        } else {
            m_cursor.insertBlock(f);
        }
    }

    // The table goes where the cursor's empty paragraph is, or after the last one.
    // The space above a table: the layout repeats a table's top margin on every
    // page the table runs onto and ignores the bottom margin of the paragraph
    // before it, so a previous table's bottom margin or a spacer line of that
    // height carries it.
    void startTable()
    {
        // Directly after another table m_reuse is still set, so no spacer is needed: the paragraph
        // between the two tables is flattened below.
        if (m_lastTable) {
            QTextTableFormat tf = m_lastTable->format();
            tf.setBottomMargin(pt(m_pending));
            m_lastTable->setFormat(tf);
        } else if (!m_reuse && m_pending > 0) {
            QTextBlockFormat spacer;
            spacer.setLineHeight(pt(m_pending), QTextBlockFormat::FixedHeight);
            m_cursor.insertBlock(spacer);
            m_cursor.insertText(QStringLiteral(" "));
            m_cursor.insertBlock(QTextBlockFormat());
            m_reuse = true;
        }
        // The empty paragraph stays above the inserted table, so its height is set to zero to add
        // no space.
        if (m_reuse) {
            QTextBlockFormat none;
            none.setLineHeight(0, QTextBlockFormat::FixedHeight);
            m_cursor.setBlockFormat(none);
        }
        m_pending = 0;
        m_reuse = false;
        m_lastTable = nullptr;
    }

    // Only a reference: the font set must outlive the renderer.
    const DilekceFontSet& m_fonts;
    QTextCursor m_cursor;
    double m_textWidth;                // points
    double m_deviceScale;              // writer units per point
    double m_pending = 0;              // space owed above the next paragraph, in points
    bool m_reuse = true;               // the cursor's paragraph is still empty and unused
    QTextTable* m_lastTable = nullptr; // the table just before the cursor's paragraph
};

// How far down a page the content reaches, in the document's units from the
// page's top, and the table that runs on from its foot onto the next page.
struct PageFoot {
    double bottom = 0;
    const QTextTable* table = nullptr;
};

// Painting is clipped at each page's foot: where a table runs onto the next
// page the layout stretches its last row there down to the page's end and
// leaves the row's bottom line to the next page.
std::vector<PageFoot> pageFeet(const QTextDocument& doc, int pages, double pageHeight, double unitsPerPoint)
{
    // One entry for each page. The caller passes at least one page, which the clamps below need
    // for a valid range.
    std::vector<PageFoot> feet(static_cast<size_t>(pages));
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // Paragraphs flattened to no height cannot fill a page.
        if (rect.height() <= 0)
            continue;
        double below = 0;
        const QTextCursor at(block);
        const QTextTable* table = at.currentTable();
        if (table) // a cell's padding lies below its text
            below = table->cellAt(at).format().toTableCellFormat().bottomPadding() * unitsPerPoint * 72.0 / 96.0;
        // The padding is stored in 1/96 inch: 2 points are held as 2.67 and come back as 2 points
        // times the writer's units per point.
        const double bottom = rect.bottom() + below;
        const int first = std::clamp(int(rect.top() / pageHeight), 0, pages - 1);
        // With pages 1000 units high, a block from 950 to 2100 begins on page 0 and ends on page
        // 2, 100 units down; pages 0 and 1 count as full. A bottom at exactly 2000 still belongs
        // to page 1.
        const int last = std::clamp(int(std::ceil(bottom / pageHeight)) - 1, first, pages - 1);
        for (int p = first; p < last; ++p)
            feet[size_t(p)] = {pageHeight, nullptr};
        PageFoot& foot = feet[size_t(last)];
        const double onPage = std::min(pageHeight, bottom - last * pageHeight);
        // The lowest content wins, and at equal depth the later block, so of cells side by side
        // the tallest sets the foot.
        if (onPage >= foot.bottom)
            foot = {onPage, table};
    }
    // A second pass, once the lowest block of every page is known: the table is kept only where
    // its frame reaches beyond the page, since elsewhere its own bottom line is painted.
    for (int p = 0; p < pages; ++p) {
        PageFoot& foot = feet[size_t(p)];
        if (foot.table
            && layout->frameBoundingRect(const_cast<QTextTable*>(foot.table)).bottom() <= (p + 1) * pageHeight)
            foot.table = nullptr; // the table ends on this page
    }
    return feet;
}

// Builds the whole document first and paints it afterwards, because the page numbers need the
// total and the clipping needs the finished layout.
QByteArray renderDilekce(const QString& text, const DilekceFonts& files, const QString& title)
{
    const std::vector<DilekceBlock> blocks = parseDilekce(text);
    // A single row of more than six cells turns all pages to landscape.
    const bool landscape = std::any_of(blocks.begin(), blocks.end(), [](const DilekceBlock& b) {
        return b.kind == DilekceBlockKind::table
               && std::any_of(b.rows.begin(), b.rows.end(), [](const QStringList& row) { return row.size() > 6; });
    });
    const DilekceFontSet fonts(files);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The page itself has no margins: they are added by hand to the text area, so that the page
    // numbers can be placed freely.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("RUDO"));

    // Page geometry in points, then in the writer's units.
    const QSizeF page = writer.pageLayout().fullRect(QPageLayout::Point).size();
    const double marginX = landscape ? 36 : 64;
    const double marginY = landscape ? 32 : 56;
    // Writer units per point; at 1200 dots per inch this is about 16.67.
    const double k = writer.resolution() / 72.0;
    const double textWidth = page.width() - 2 * marginX;
    QFont footerFont;
    footerFont.setFamilies(fonts.families(false));
    footerFont.setPointSizeF(7);
    // Measured on the writer, so it is already in its units and is not multiplied by k.
    const double footerHeight = QFontMetricsF(footerFont, &writer).height();
    // The page numbers sit at the foot of the text area, below a gap.
    const double bodyHeight = (page.height() - 2 * marginY) * k - footerHeight - 8 * k;

    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    // Set before any text goes in, so that lines are measured with the writer's resolution and not
    // the screen's.
    doc.documentLayout()->setPaintDevice(&writer);
    // Qt's default margin would narrow the text area the widths were computed for.
    doc.setDocumentMargin(0);
    QTextOption option;
    // Lets a long row of dots break inside a narrow cell, where it has no word boundary.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    QFont base;
    base.setFamilies(fonts.families(false));
    base.setPointSizeF(11);
    doc.setDefaultFont(base);
    // A page size with a height makes the layout break into pages, so page i begins at i times
    // bodyHeight in the document.
    doc.setPageSize(QSizeF(textWidth * k, bodyHeight));

    DilekceRenderer renderer(landscape, fonts, doc, textWidth, k);
    for (const DilekceBlock& b : blocks)
        renderer.block(b);
    renderer.finish();

    // An empty text still gives one blank page.
    const int pages = std::max(1, doc.pageCount());
    const std::vector<PageFoot> feet = pageFeet(doc, pages, bodyHeight, k);
    const QRectF body(marginX * k, marginY * k, textWidth * k, bodyHeight);
    QPainter painter;
    if (!painter.begin(&writer))
        throw PdfExportError(QStringLiteral("PDF yazılamadı."));
    for (int i = 0; i < pages; ++i) {
        // The painter starts on the first page, so a new one is needed only from the second on.
        if (i > 0 && !writer.newPage())
            throw PdfExportError(QStringLiteral("PDF yazılamadı."));
        // Restored before the page number is drawn, which lies outside the clip and must not be
        // shifted with the document.
        painter.save();
        const PageFoot& foot = feet[size_t(i)];
        const double border = 0.5 * k;
        // Half a point more than the content, so that a table's bottom line is not cut off, but
        // never beyond the text area.
        const double height = std::min(bodyHeight, foot.bottom + border);
        painter.setClipRect(QRectF(body.left(), body.top(), body.width(), height));
        // Moves the document up by the pages already painted, so that page i's top meets the top
        // of the text area.
        painter.translate(body.left(), body.top() - i * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * bodyHeight, body.width(), height);
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        if (foot.table) {
            // The bottom line of the table's last row on this page.
            const QRectF frame = doc.documentLayout()->frameBoundingRect(const_cast<QTextTable*>(foot.table));
            // In the document's coordinates, as the painter is still shifted.
            const double y = i * bodyHeight + foot.bottom;
            painter.setPen(QPen(kBorderGrey, border));
            painter.drawLine(QPointF(0, y), QPointF(frame.right(), y)); // the table stands at the left edge
        }
        painter.restore();
        // A single page gets no number; otherwise the second of three reads "2 / 3".
        if (pages > 1) {
            painter.setFont(footerFont);
            painter.setPen(kHintGrey);
            painter.drawText(QRectF(body.left(), body.bottom() + 8 * k, body.width(), footerHeight),
                             Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
        }
    }
    // Ending the painter writes the PDF's closing part, so the bytes are complete only after this
    // succeeds.
    if (!painter.end())
        throw PdfExportError(QStringLiteral("PDF yazılamadı."));
    return bytes;
}

} // namespace

// Nothing is awaited inside, so the PDF is built within the call, and a PdfExportError reaches
// whoever awaits the task.
QCoro::Task<QByteArray> buildDilekcePdf(QString text, DilekceFonts fonts, QString title)
{
    co_return renderDilekce(text, fonts, title);
}

// The same with the fonts from loadPdfFonts, which is called anew for each document.
QCoro::Task<QByteArray> buildDilekcePdfFromAssets(QString text, QString title)
{
    co_return renderDilekce(text, loadPdfFonts(), title);
}

} // namespace rudo
