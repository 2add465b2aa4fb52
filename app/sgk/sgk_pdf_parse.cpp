/*
 * Reads two kinds of PDF text with regular expressions: e-invoice pages, which become
 * ParsedInvoice values, and bank statements, which become ParsedPayment values. An invoice is
 * sought within a single page. A statement is first cut into records by sgkStatementRecords, and
 * parseSgkStatement then filters those records and takes the date, amount and numbers from each.
 * Input that does not fit is passed over without an error.
 */
#include "sgk/sgk_pdf_parse.h"

#include "core/turkish_text.h"

#include <QRegularExpression>
#include <QSet>

namespace rudo {

namespace {

// Unicode properties, so that the no-break spaces of extracted PDF text count as "\s".
QRegularExpression pattern(const char* text)
{
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

// The first group of the first match, trimmed.
std::optional<QString> g(const QRegularExpression& re, const QString& text)
{
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).trimmed();
}

// A label that is missing or a number that does not read gives 0, so these amounts never cause a
// page to be rejected.
double amount(const QRegularExpression& re, const QString& text) { return parseTrAmount(g(re, text)).value_or(0); }

// Year, month and day with roll-over of day and month.
QDate rolledDate(int day, int month, int year) { return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1); }

// Whether the character is a digit that QString::toInt reads.
int asciiInt(const QString& text, bool* ok)
{
    // With Unicode properties on, "\d" in the patterns also matches digits of other scripts, which
    // are refused here. A number too large for int, such as 99999999999, is reported through `ok`
    // by toInt.
    for (QChar c : text)
        if (c.unicode() > 127) {
            *ok = false;
            return 0;
        }
    return text.toInt(ok);
}

const QRegularExpression& dateLine()
{
    // Anchored to the start of the text, so it works both on a single line and on a joined record,
    // which begins with its date line. The closing word boundary rejects a longer digit run such
    // as "12/03/20245".
    static const QRegularExpression re = pattern("^\\s*(\\d{2})/(\\d{2})/(\\d{4})\\b");
    return re;
}

} // namespace

std::optional<ParsedInvoice> parseSgkInvoicePage(const QString& page)
{
    static const QRegularExpression reInvoiceNo = pattern("Fatura No:\\s*(SGK\\d+)");
    static const QRegularExpression reTotal = pattern("Toplam Ödenecek Tutar\\s*([\\d.,]+)\\s*TL");
    // "12 Adet A Grubu Reçete Bedeli 1.500,00 TL" gives the count 12, the group text "A Grubu" and
    // the amount 1500.
    static const QRegularExpression reLine = pattern("(\\d+)\\s*Adet\\s+(.+?)\\s+Reçete Bedeli\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression rePeriodStart = pattern("Dönem Başlangıcı:\\s*(\\d{2})-(\\d{2})-(\\d{4})");
    static const QRegularExpression reInvoiceDate = pattern("Fatura Tarihi:\\s*(\\d{2})-(\\d{2})-(\\d{4})");
    static const QRegularExpression reEttn = pattern("ETTN:\\s*([0-9a-fA-F-]{36})");
    static const QRegularExpression reFileNo = pattern("Dosya No:\\s*(\\d+)");
    static const QRegularExpression reServiceFee = pattern("Eczane Hizmet Bedeli\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression rePublicPrice = pattern("Adet Reçete Kamu Fiyatı Toplamı\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression reDiscount = pattern("Eczane İskontosu\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression rePatientShare = pattern("Hasta Katılım Payı\\(%10 - %20\\)\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression reVatIncl = pattern("Vergiler Dahil Reçete Toplam Tutarı\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression reExamShare = pattern("Muayene Kat\\. Payı\\(Elden\\):\\s*([\\d.,]+)\\s*TL");
    static const QRegularExpression rePresShare = pattern("Reçete Kat\\. Payı\\(Elden\\):\\s*([\\d.,]+)\\s*TL");

    const auto invoiceNo = g(reInvoiceNo, page);
    const auto total = parseTrAmount(g(reTotal, page));
    const auto line = reLine.match(page);
    // The total is required to read as well as to be present: "1234.56" fits the pattern, but
    // parseTrAmount gives none for it, so the page is left out instead of being stored with a
    // total of 0.
    if (!invoiceNo || !total || !line.hasMatch())
        return std::nullopt;

    ParsedInvoice p;
    p.invoiceNo = *invoiceNo;
    // Lets toSgkInvoice overwrite the stored detail amounts and makes sameInvoice compare the
    // service fee and prescription amount.
    p.hasAmountDetail = true;
    bool ok = false;
    const int count = asciiInt(line.captured(1), &ok);
    if (ok) // a count that does not read (too long, other digits) stays unknown
        p.prescriptionCount = count;
    p.groupText = line.captured(2).trimmed();
    p.prescriptionAmount = parseTrAmount(line.captured(3).trimmed()).value_or(0);

    // The page writes day-month-year, so "01-03-2024" becomes the key "2024-03"; the day is
    // dropped.
    if (const auto m = rePeriodStart.match(page); m.hasMatch())
        p.period = m.captured(3) + QLatin1Char('-') + m.captured(2);
    if (const auto m = reInvoiceDate.match(page); m.hasMatch()) {
        // An impossible day rolls over instead of failing: 31-02-2024 becomes 2 March 2024. The
        // validity check catches a year such as 0000, which QDate does not have.
        const QDate d = rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            p.invoiceDate = d;
    }
    p.ettn = g(reEttn, page);
    p.fileNo = g(reFileNo, page);
    p.serviceFee = amount(reServiceFee, page);
    p.publicPriceTotal = amount(rePublicPrice, page);
    p.discount = amount(reDiscount, page);
    p.patientShare = amount(rePatientShare, page);
    p.prescriptionTotalWithVat = amount(reVatIncl, page);
    p.examinationShareTotal = amount(reExamShare, page);
    p.prescriptionShareTotal = amount(rePresShare, page);
    p.totalPayable = *total;
    return p;
}

std::vector<ParsedInvoice> parseSgkInvoicePages(const QStringList& pages)
{
    std::vector<ParsedInvoice> out;
    QSet<QString> seen;
    for (const QString& page : pages) {
        auto invoice = parseSgkInvoicePage(page);
        if (!invoice || seen.contains(invoice->invoiceNo))
            continue;
        // Must come before the move below, which may leave the invoice number empty.
        seen.insert(invoice->invoiceNo);
        out.push_back(std::move(*invoice));
    }
    return out;
}

QStringList sgkStatementRecords(const QStringList& pages)
{
    static const QRegularExpression space = pattern("\\s+");
    QStringList records;
    for (const QString& page : pages) {
        // The state starts afresh on each page, so a record never continues over a page break, and
        // lines above a page's first date line are dropped.
        QStringList current;
        bool open = false;
        bool lastWasDate = false;
        const auto close = [&] {
            if (!current.isEmpty()) {
                // Joining on single spaces puts the record on one line, so the patterns in
                // parseSgkStatement can match across what were line breaks.
                const QString joined =
                    current.join(QLatin1Char(' ')).split(space, Qt::SkipEmptyParts).join(QLatin1Char(' '));
                records.append(joined);
            }
            current.clear();
        };
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const bool isDate = dateLine().match(line).hasMatch();
            // A date line directly after another date line continues the record instead of
            // starting a new one. The lines "01/03/2024", "02/03/2024", "SGK" make one record,
            // dated by the first line.
            if (isDate && !lastWasDate) {
                close();
                open = true;
                current.append(line);
            } else if (open) {
                current.append(line);
            }
            // Blank lines leave the flag alone, so two date lines with only blank lines between
            // them still belong together.
            if (!line.trimmed().isEmpty())
                lastWasDate = isDate;
        }
        // The page's last record has no following date line to close it.
        close();
    }
    return records;
}

std::vector<ParsedPayment> parseSgkStatement(const QStringList& pages)
{
    static const QRegularExpression reMoney = pattern("(\\d{1,3}(?:\\.\\d{3})*,\\d{2})");
    static const QRegularExpression reInvoice = pattern("SGK\\d{10,}");
    // Three to five digits followed by one or two words at the very end of the record: "... 4321
    // Ankara Şubesi" gives 4321.
    static const QRegularExpression reReceipt = pattern(
        "(\\d{3,5})\\s+[A-ZÇĞİÖŞÜa-zçğıöşü]+\\s*[A-ZÇĞİÖŞÜa-zçğıöşü]*\\s*$");

    std::vector<ParsedPayment> out;
    for (const QString& record : sgkStatementRecords(pages)) {
        // In the search form, so that "Sosyal Güvenlik" in any case counts.
        const QString folded = foldSearch(record);
        if (!folded.contains(QLatin1String("sosyal guvenlik")) && !folded.contains(QLatin1String("sgk")))
            continue;
        const auto dm = dateLine().match(record);
        if (!dm.hasMatch())
            continue;
        QStringList tokens;
        auto it = reMoney.globalMatch(record);
        while (it.hasNext())
            tokens.append(it.next().captured(1));
        if (tokens.size() < 2)
            continue;
        // The last amount of a record is not the one used; the one before it is. A record ending
        // in "5.000,00 12.345,67" gives 5000, which is why at least two amounts are required
        // above.
        const auto value = parseTrAmount(tokens.at(tokens.size() - 2));
        if (!value || *value <= 0)
            continue;
        const QDate date = rolledDate(dm.captured(1).toInt(), dm.captured(2).toInt(), dm.captured(3).toInt());
        if (!date.isValid())
            continue;
        ParsedPayment p;
        p.date = date;
        p.amount = *value;
        p.description = record;
        // Without an invoice number the payment is stored without one too, and reconcileSgk then
        // treats it as a pool payment.
        if (const auto m = reInvoice.match(record); m.hasMatch())
            p.invoiceNo = m.captured(0);
        p.receiptNo = g(reReceipt, record);
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace rudo
