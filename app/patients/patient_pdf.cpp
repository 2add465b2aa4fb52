/*
 * Turns a patient and the visits into the A4 care card in two steps: buildPatientReportData picks
 * and words the content, and patientReportPdf sets it on pages and returns the bytes. The first
 * step decides which visits, columns and rows appear; the second works from PatientReportData
 * alone and leaves out optional sections with nothing to show. layCard writes the text document
 * through CardWriter, and patientReportPdf calls it up to three times, with another ClosingFit
 * each time, until the disclaimer and the signatures share a page. The accepted document is then
 * painted page by page, with a footer below the body area.
 */
#include "patients/patient_pdf.h"

#include "core/tr_date.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_font_set.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <memory>

namespace rudo {

namespace {

const QColor kGrey(97, 97, 97);
const QColor kSectionInk(55, 71, 79);
const QColor kLine(189, 189, 189);
const QColor kHeaderFill(238, 238, 238);
const QColor kBoxFill(245, 245, 245);
// Page size and margins are in points. The body is 595.28 - 42 - 42 = 511.28 points wide;
// patientReportPdf scales these values to the writer's units and takes the footer's height out of
// the area above kBottom.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kLeft = 42, kTop = 40, kRight = 42, kBottom = 48;

// Sorts by calendar day only; the time of day plays no part. The sort is stable, so visits of one
// day keep the order they came in. It works on a copy and leaves the caller's list as it was.
std::vector<PatientVisit> newestFirst(std::vector<PatientVisit> visits)
{
    std::stable_sort(visits.begin(), visits.end(),
                     [](const PatientVisit& a, const PatientVisit& b) { return a.date.date() > b.date.date(); });
    return visits;
}

QString headingOf(const PatientVisit& v)
{
    // A visit without a type gets the date alone, with no dangling dot.
    QString h = formatDateShort(v.date);
    if (!v.type.isEmpty())
        h += QStringLiteral(" · ") + v.type;
    return h;
}

// Writes the document in points: every length is scaled by the device's factor.
class CardWriter {
public:
    // Keeps references to the document and the fonts, so both must outlive the writer. k turns
    // points into the layout's length unit: layCard passes 96/72, which makes pt(3) equal 4.
    CardWriter(QTextDocument& doc, const PdfFontSet& fonts, double k)
        : m_doc(doc), m_cursor(&doc), m_fonts(fonts), m_k(k)
    {}

    // The size is not multiplied by k, because a font's point size is already resolved against the
    // layout's paint device. The fallback family comes second in the list and serves the glyphs
    // that the first one lacks.
    QTextCharFormat text(double size, bool bold = false, const QColor& color = Qt::black) const
    {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{m_fonts.regular(), m_fonts.fallback()});
        f.setFontPointSize(size);
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        f.setForeground(color);
        return f;
    }
    double pt(double v) const { return v * m_k; }

    void block(double topGap = 0, double bottomGap = 0, double lineSpacing = 0)
    {
        QTextBlockFormat b;
        b.setTopMargin(pt(topGap));
        b.setBottomMargin(pt(bottomGap));
        if (lineSpacing > 0)
            b.setLineHeight(pt(lineSpacing), QTextBlockFormat::LineDistanceHeight);
        // A new QTextDocument already holds one empty block. The first call formats that block
        // instead of inserting another, which would add an empty line above the heading.
        if (m_first) {
            m_cursor.setBlockFormat(b);
            m_first = false;
        } else {
            m_cursor.insertBlock(b);
        }
    }
    void paragraph(const QString& s, const QTextCharFormat& f, double topGap = 0, double bottomGap = 0,
                   double lineSpacing = 0)
    {
        block(topGap, bottomGap, lineSpacing);
        m_cursor.setCharFormat(f);
        m_cursor.insertText(s, f);
    }
    void section(const QString& title)
    {
        paragraph(title, text(12, true, kSectionInk), 12, 0);
        // The rule is an empty block of its own that carries the ruler property over the full
        // width. The next block() passes a fresh format, so the ruler does not spread to the text
        // below.
        QTextBlockFormat rule;
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));
        rule.setTopMargin(pt(2));
        rule.setBottomMargin(pt(4));
        m_cursor.insertBlock(rule);
    }
    QTextTableFormat tableFormat(bool grid) const
    {
        QTextTableFormat t;
        t.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // With no spacing and collapsed borders, neighbouring cells share one line instead of
        // drawing two side by side.
        t.setCellSpacing(0);
        t.setBorderCollapse(true);
        if (grid) {
            t.setBorder(pt(0.5));
            t.setBorderBrush(kLine);
            t.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            // Padding is zero here because grid cells get theirs one by one, in fillCell and for
            // the disclaimer box in layCard.
            t.setCellPadding(0);
        } else {
            t.setBorder(0);
            t.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        return t;
    }
    // A bordered grid whose header row repeats on every page it continues onto.
    void table(const QStringList& headers, const std::vector<QStringList>& rows)
    {
        QTextTableFormat f = tableFormat(true);
        f.setHeaderRowCount(1);
        // Begins a plain block first, so that the table is not inserted into the ruler or
        // paragraph block where the cursor still stands.
        block();
        QTextTable* t = m_cursor.insertTable(static_cast<int>(rows.size()) + 1, static_cast<int>(headers.size()), f);
        for (int c = 0; c < headers.size(); ++c)
            fillCell(t, 0, c, headers[c], true);
        // Data row r lands in table row r + 1, below the header. A row shorter than the header
        // leaves its last cells empty, and surplus values are dropped.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < headers.size() && c < rows[r].size(); ++c)
                fillCell(t, static_cast<int>(r) + 1, c, rows[r][c], false);
        // insertTable leaves the cursor in the first cell. Without this move the next block would
        // be written inside the table. twoEnds() leaves the move to its caller, who must call
        // end() after filling the cells.
        m_cursor.movePosition(QTextCursor::End);
    }
    void fillCell(QTextTable* t, int row, int column, const QString& s, bool header)
    {
        QTextTableCell cell = t->cellAt(row, column);
        // Starts from the cell's present format, because setFormat replaces the whole format and
        // not just the properties set here.
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setLeftPadding(pt(4));
        cf.setRightPadding(pt(4));
        cf.setTopPadding(pt(3));
        cf.setBottomPadding(pt(3));
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        if (header)
            cf.setBackground(kHeaderFill);
        cell.setFormat(cf);
        QTextCursor c = cell.firstCursorPosition();
        c.insertText(s, text(9.5, header));
    }
    // Each pair is a borderless table of one row. The label column is fixed at 118 points, so the
    // values line up from pair to pair although the tables are separate; the value column takes
    // the remaining width and wraps within it.
    void kv(const QString& label, const QString& value)
    {
        QTextTableFormat f = tableFormat(false);
        f.setColumnWidthConstraints(
            {QTextLength(QTextLength::FixedLength, pt(118)), QTextLength(QTextLength::VariableLength, 0)});
        f.setBottomMargin(pt(3));
        block();
        QTextTable* t = m_cursor.insertTable(1, 2, f);
        t->cellAt(0, 0).firstCursorPosition().insertText(label, text(10.5, true));
        t->cellAt(0, 1).firstCursorPosition().insertText(value, text(10.5));
        m_cursor.movePosition(QTextCursor::End);
    }
    // Two blocks pushed to the two ends of a row.
    QTextTable* twoEnds()
    {
        block();
        QTextTable* t = m_cursor.insertTable(1, 2, tableFormat(false));
        return t;
    }
    void end() { m_cursor.movePosition(QTextCursor::End); }
    QTextCursor& cursor() { return m_cursor; }

private:
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    const PdfFontSet& m_fonts;
    double m_k;
    bool m_first = true;
};

// How the closing block (the disclaimer and both signatures) is set: with its
// usual gaps, with narrower gaps so that it still fits on the page it starts
// on, or moved whole onto the next page. It is never split over two pages.
enum class ClosingFit { usual, tight, nextPage };

struct ClosingGaps {
    double disclaimerTop, signaturesTop, signatureLine;
};

ClosingGaps gapsFor(ClosingFit fit)
{
    // The tight gaps add up to 8 + 10 + 18 = 36 points against 16 + 28 + 26 = 70, so they win back
    // 34 points. nextPage keeps the usual gaps, since the block then starts at the top of a page.
    return fit == ClosingFit::tight ? ClosingGaps{8, 10, 18} : ClosingGaps{16, 28, 26};
}

// Nests a table of three rows in the given cell: the label, an empty row whose bottom border is
// the line to sign on, and the name. linePadding is the writing space above that line. Two of
// these 200-point tables fit side by side in the body's 511.28 points.
void signature(CardWriter& w, QTextTableCell cell, const QString& label, const QString& name, bool right,
               double linePadding)
{
    QTextCursor c = cell.firstCursorPosition();
    QTextTableFormat inner = w.tableFormat(false);
    inner.setWidth(QTextLength(QTextLength::FixedLength, w.pt(200)));
    inner.setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
    QTextTable* block = c.insertTable(3, 1, inner);
    block->cellAt(0, 0).firstCursorPosition().insertText(label, w.text(9, false, kGrey));
    QTextTableCellFormat lineCell;
    lineCell.setTopPadding(w.pt(linePadding));
    lineCell.setBottomBorder(w.pt(0.6));
    lineCell.setBottomBorderBrush(kGrey);
    lineCell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    block->cellAt(1, 0).setFormat(lineCell);
    QTextTableCellFormat nameCell;
    nameCell.setTopPadding(w.pt(2));
    block->cellAt(2, 0).setFormat(nameCell);
    // A blank name prints "İmza" under the line instead. The patient's side is called with an
    // empty name, so it shows that word on every card.
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("İmza") : name.trimmed();
    block->cellAt(2, 0).firstCursorPosition().insertText(shown, w.text(9));
}

} // namespace

PatientReportData buildPatientReportData(const Patient& patient, const std::vector<PatientVisit>& visits,
                                         const std::optional<PatientVisit>& visit, const QString& pharmacistName,
                                         const QString& pharmacyName)
{
    // The clock is read once, so that the age and the date of a summary card come from the same
    // moment.
    const QDateTime now = TrClock::now();
    const std::vector<PatientVisit> sorted = newestFirst(visits);
    std::vector<PatientVisit> window;
    // Takes at most eight visits, newest first. With a chosen visit, those of later days are
    // passed over, so the card shows the history as it stood on that day; other visits of the same
    // day stay in. With ten visits on ten days and the third newest chosen, the newest two are
    // skipped and the other eight are taken.
    for (const PatientVisit& v : sorted) {
        if (visit && v.date.date() > visit->date.date())
            continue;
        if (window.size() == 8)
            break;
        window.push_back(v);
    }
    // Turned round so that the measurement tables read from the oldest visit down to the newest.
    std::reverse(window.begin(), window.end());

    std::vector<PatientVisit> recommending;
    std::vector<PatientVisit> referring;
    if (visit) {
        recommending.push_back(*visit);
        if (visit->referral)
            referring.push_back(*visit);
    } else {
        // The two limits differ. Notes come from the three newest visits that have one, however
        // far back they lie. Referrals are looked for in the three newest visits only, so one made
        // at the fourth newest is left out even when the newer three have none.
        for (const PatientVisit& v : sorted)
            if (!v.patientNote.trimmed().isEmpty() && recommending.size() < 3)
                recommending.push_back(v);
        for (size_t i = 0; i < sorted.size() && i < 3; ++i)
            if (sorted[i].referral)
                referring.push_back(sorted[i]);
    }
    const std::optional<QDateTime> next = visit ? visit->nextFollowUp : patient.nextFollowUp;

    PatientReportData data;
    std::vector<const PatientMeasurementType*> columns;
    // Only types measured at least once in the window get a column, in the order of
    // patientMeasurementTypes(). The pointers stay valid because that list is a static. A stored
    // key that is not in the list is not printed.
    for (const PatientMeasurementType& type : patientMeasurementTypes()) {
        const QString key = QString::fromLatin1(type.key);
        if (std::any_of(window.begin(), window.end(),
                        [&key](const PatientVisit& v) { return v.measurements.count(key) > 0; }))
            columns.push_back(&type);
    }
    // Each table holds the date and at most six measurements, to keep the columns readable in
    // width. With eight types, the first table takes columns 0 to 5 and the second takes 6 and 7.
    for (size_t start = 0; start < columns.size(); start += 6) {
        const size_t stop = std::min(columns.size(), start + 6);
        PatientReportTable table;
        table.headers << QStringLiteral("Tarih");
        for (size_t i = start; i < stop; ++i)
            table.headers << (columns[i]->unit.isEmpty() ? columns[i]->shortLabel
                                                         : columns[i]->shortLabel + QStringLiteral(" (")
                                                               + columns[i]->unit + QLatin1Char(')'));
        for (const PatientVisit& v : window) {
            QStringList row{formatDateShort(v.date)};
            // A visit without a value for this table's columns gets no row here, though it may
            // have one in another table. Since every column was picked because some visit in the
            // window has it, no table ends up without rows.
            bool any = false;
            for (size_t i = start; i < stop; ++i) {
                const auto found = v.measurements.find(QString::fromLatin1(columns[i]->key));
                any = any || found != v.measurements.end();
                row << (found == v.measurements.end() ? QStringLiteral("—") : formatMeasurement(found->second));
            }
            if (any)
                table.rows.push_back(row);
        }
        data.measurementTables.push_back(table);
    }

    const std::optional<int> age = patient.ageOn(now.date());
    QStringList ageGender;
    if (age)
        ageGender << QString::number(*age);
    if (!patient.gender.trimmed().isEmpty())
        ageGender << patient.gender;
    const QString topic = visit && !visit->type.isEmpty() ? visit->type : patient.followTypeText();
    // layCard sees PatientReportData and not the patient, so a field reaches the card only when it
    // is copied here or below. Adding a row to this list prints that field for the patient to
    // read. Rows with a blank value are dropped.
    const std::pair<QString, QString> info[] = {
        {QStringLiteral("Hasta ID"), patient.code},
        {QStringLiteral("Ad Soyad"), patient.fullName()},
        {QStringLiteral("Yaş / Cinsiyet"), ageGender.join(QStringLiteral(" / "))},
        {QStringLiteral("Takip türü"), topic},
        {QStringLiteral("Gebelik / emzirme"), patient.pregnancy},
        {QStringLiteral("Alerjiler"), patient.allergies},
        {QStringLiteral("Kronik hastalıklar"), patient.conditions},
    };
    for (const auto& row : info)
        if (!row.second.trimmed().isEmpty())
            data.infoRows.push_back(row);
    data.pharmacyName = pharmacyName.trimmed();
    data.pharmacistName = pharmacistName.trimmed();
    data.dateText = formatDateLong(visit ? visit->date : now);
    for (const PatientMedication& m : patient.medications)
        if (!m.isEmpty())
            data.medications.push_back(m);
    // The blank check is needed for a chosen visit, which was added above without looking at its
    // note.
    for (const PatientVisit& v : recommending)
        if (!v.patientNote.trimmed().isEmpty())
            data.recommendations.emplace_back(headingOf(v), v.patientNote.trimmed());
    for (const PatientVisit& v : referring) {
        const QString reason = v.referralReason.trimmed();
        data.referralLines << formatDateShort(v.date) + QStringLiteral(": ")
                                  + (reason.isEmpty() ? QStringLiteral("Hekiminize başvurmanız önerilir.") : reason);
    }
    if (next)
        data.nextFollowUpText = formatDateLong(*next)
                                + QStringLiteral(" tarihinde eczanemize kontrol için bekliyoruz.");
    return data;
}

namespace {

// The card laid out on pages of the body's size; the first and the last table
// of its closing block.
struct CardDocument {
    // Owns the document. Both table pointers refer to objects inside it and end with it; moving a
    // CardDocument does not move the document itself, so they stay valid.
    std::unique_ptr<QTextDocument> doc;
    QTextTable* closingFirst = nullptr;
    QTextTable* closingLast = nullptr;
};

CardDocument layCard(const PatientReportData& data, const PdfFontSet& fonts, QPaintDevice* device, const QSizeF& page,
                     ClosingFit fit)
{
    CardDocument card;
    card.doc = std::make_unique<QTextDocument>();
    QTextDocument& doc = *card.doc;
    // The layout measures against the PDF writer, so that the line breaks found here are those of
    // the painted page. The layout keeps this pointer, so the device must outlive the document.
    doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    QFont base;
    base.setFamilies({fonts.regular(), fonts.fallback()});
    base.setPointSizeF(10.5);
    doc.setDefaultFont(base);
    // The text layout takes its format lengths in 96-dpi pixels and scales
    // them to the device itself.
    CardWriter w(doc, fonts, 96.0 / 72.0);

    // Heading row: title (and pharmacy) at the left, the date at the right.
    QTextTable* head = w.twoEnds();
    QTextCursor left = head->cellAt(0, 0).firstCursorPosition();
    left.insertText(QStringLiteral("Eczacılık Bakım ve Takip Kartı"), w.text(18, true));
    if (!data.pharmacyName.isEmpty()) {
        left.insertBlock();
        left.insertText(data.pharmacyName, w.text(11, false, kGrey));
    }
    QTextCursor right = head->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat alignRight;
    alignRight.setAlignment(Qt::AlignRight);
    right.setBlockFormat(alignRight);
    right.insertText(data.dateText, w.text(9, false, kGrey));
    w.end();

    w.section(QStringLiteral("Hasta Bilgileri"));
    for (const auto& [label, value] : data.infoRows)
        w.kv(label, value);
    if (!data.medications.empty()) {
        w.section(QStringLiteral("İlaçlarınız"));
        std::vector<QStringList> rows;
        for (const PatientMedication& m : data.medications)
            rows.push_back({m.name, m.dose, m.schedule, m.note});
        w.table({QStringLiteral("İlaç"), QStringLiteral("Doz"), QStringLiteral("Nasıl / ne zaman kullanılır"),
                 QStringLiteral("Not")},
                rows);
    }
    if (!data.measurementTables.empty()) {
        w.section(QStringLiteral("Ölçüm Geçmişi"));
        for (const PatientReportTable& t : data.measurementTables) {
            w.table(t.headers, t.rows);
            // An empty paragraph in a 1-point font with 7 points below it keeps the tables roughly
            // 8 points apart.
            w.paragraph(QString(), w.text(1), 0, 8 - 1);
        }
    }
    if (!data.recommendations.empty()) {
        w.section(QStringLiteral("Eczacı Önerileri"));
        for (const auto& [heading, body] : data.recommendations) {
            w.paragraph(heading, w.text(10.5, true));
            w.paragraph(body, w.text(10.5), 0, 6, 2);
        }
    }
    if (!data.referralLines.isEmpty()) {
        w.section(QStringLiteral("Hekime Başvurmanız Önerilir"));
        for (const QString& line : data.referralLines)
            w.paragraph(line, w.text(10.5), 0, 0, 2);
    }
    if (data.nextFollowUpText) {
        w.section(QStringLiteral("Sonraki Takip"));
        w.paragraph(*data.nextFollowUpText, w.text(11, true));
    }

    const ClosingGaps gaps = gapsFor(fit);
    // The disclaimer box.
    {
        QTextTableFormat box = w.tableFormat(true);
        box.setTopMargin(w.pt(gaps.disclaimerTop));
        box.setBackground(kBoxFill);
        box.setPadding(w.pt(8));
        // The break is set on the disclaimer only. The signatures follow it in the document, so
        // the whole closing block moves to the new page.
        if (fit == ClosingFit::nextPage)
            box.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        w.block();
        QTextTable* t = w.cursor().insertTable(1, 1, box);
        QTextTableCellFormat cf;
        cf.setPadding(w.pt(8));
        t->cellAt(0, 0).setFormat(cf);
        t->cellAt(0, 0).firstCursorPosition().insertText(
            QStringLiteral("Bu kart eczacılık bakım hizmeti kapsamında bilgilendirme amacıyla hazırlanmıştır; doktor "
                           "muayenesinin veya tedavisinin yerini tutmaz. İlaçlarınızı hekiminize danışmadan bırakmayın "
                           "veya değiştirmeyin. Acil durumda 112'yi arayın."),
            w.text(9, false, kGrey));
        w.end();
        card.closingFirst = t;
    }
    {
        QTextTableFormat row = w.tableFormat(false);
        row.setTopMargin(w.pt(gaps.signaturesTop));
        w.block();
        QTextTable* t = w.cursor().insertTable(1, 2, row);
        signature(w, t->cellAt(0, 0), QStringLiteral("Eczacı"), data.pharmacistName, false, gaps.signatureLine);
        signature(w, t->cellAt(0, 1), QStringLiteral("Hasta / Yakını"), QString(), true, gaps.signatureLine);
        w.end();
        card.closingLast = t;
    }
    // The height given here, in the writer's units, cuts the document into pages. Both
    // closingSplit and pageCount() depend on it.
    doc.setPageSize(page);
    return card;
}

// Whether the closing block starts on one page and ends on another.
bool closingSplit(const CardDocument& card, double pageHeight)
{
    // Pages lie one below the other in the document's coordinates, so a position divided by the
    // page height gives its page. With a height of 1000, a block from 900 to 1000 yields pages 0
    // and 0 and is whole; one ending at 1001 yields 0 and 1 and is split. Taking 1 off the bottom
    // keeps a block that ends exactly on the edge from counting as split.
    QAbstractTextDocumentLayout* layout = card.doc->documentLayout();
    const double top = layout->frameBoundingRect(card.closingFirst).top();
    const double bottom = layout->frameBoundingRect(card.closingLast).bottom();
    return std::floor(top / pageHeight) != std::floor((bottom - 1) / pageHeight);
}

} // namespace

QByteArray patientReportPdf(const PatientReportData& data)
{
    const PdfFonts files = loadPdfFonts();
    const PdfFontSet fonts(files.regular, files.bold, files.fallback);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(QStringLiteral("Eczacılık Bakım ve Takip Kartı"));
    writer.setCreator(QStringLiteral("RUDO"));
    // Device units per point for the page.
    const double k = writer.resolution() / 72.0;

    // Pages: the body flows over the area above the footer; the footer is painted per page.
    QFont small;
    small.setFamilies({fonts.regular(), fonts.fallback()});
    small.setPointSizeF(9);
    // Measured on the writer, so the result is in device units like the body below. The body's
    // height is (841.89 - 40 - 48) * k, less this footer line and a gap of 6 points.
    const double footerHeight = QFontMetricsF(small, &writer).height();
    const QRectF body(kLeft * k, kTop * k, (kPageWidth - kLeft - kRight) * k,
                      (kPageHeight - kTop - kBottom) * k - footerHeight - 6 * k);

    // The signatures stay with the disclaimer above them, on one page: with
    // the usual gaps when they fit, with narrower ones when that is enough,
    // else the whole block starts the next page.
    CardDocument card;
    // Each try lays out the whole card again and replaces the document before it. nextPage is
    // taken without a check, so the loop always ends with a card to paint.
    for (const ClosingFit fit : {ClosingFit::usual, ClosingFit::tight, ClosingFit::nextPage}) {
        card = layCard(data, fonts, &writer, body.size(), fit);
        if (fit == ClosingFit::nextPage || !closingSplit(card, body.height()))
            break;
    }
    QTextDocument& doc = *card.doc;

    const int pages = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&writer))
        throw PdfExportError(QStringLiteral("PDF yazılamadı."));
    for (int page = 0; page < pages; ++page) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on.
        if (page > 0 && !writer.newPage())
            throw PdfExportError(QStringLiteral("PDF yazılamadı."));
        painter.save();
        // Shifts the document so that this page's slice starts at the top of the body; page index
        // 1 moves up by one body height. The clip is set after the shift and therefore in document
        // coordinates, and it keeps the neighbouring pages' lines out. restore() must undo both
        // before the footer is drawn, since the footer lies outside the clip.
        painter.translate(body.left(), body.top() - page * body.height());
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(small);
        painter.setPen(kGrey);
        const QRectF footer(body.left(), (kPageHeight - kBottom) * k - footerHeight, body.width(), footerHeight);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Bu belge kişisel sağlık verisi içerir; başkalarıyla paylaşmayınız."));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
    // Ending the painter writes the closing part of the PDF. The bytes are complete only after it,
    // so a failure here must be reported like one at the start.
    if (!painter.end())
        throw PdfExportError(QStringLiteral("PDF yazılamadı."));
    buffer.close();
    return bytes;
}

// The parameters are taken by value so that the coroutine holds its own copies. Nothing is awaited
// inside, so the layout and painting run in one go on the thread that runs the coroutine.
QCoro::Task<QByteArray> buildPatientReportPdf(Patient patient, std::vector<PatientVisit> visits,
                                              std::optional<PatientVisit> visit, QString pharmacistName,
                                              QString pharmacyName)
{
    const PatientReportData data = buildPatientReportData(patient, visits, visit, pharmacistName, pharmacyName);
    co_return patientReportPdf(data);
}

QString patientReportFileName(const QString& code)
{
    return QStringLiteral("Hasta Kartı ") + code + QStringLiteral(".pdf");
}

} // namespace rudo
