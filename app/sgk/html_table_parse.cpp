/*
 * Finds tables in HTML with regular expressions and turns the one with the wanted columns into
 * invoices. faturalariCoz runs the chain: parseHtmlTables yields rows of plain cell text,
 * findTableWith picks a table by its header, and tableToCsv writes it as semicolon-separated text
 * for parseSgkCsv. Without a matching table the result is empty.
 */
#include "sgk/html_table_parse.h"

#include <QRegularExpression>

namespace rudo {

namespace {

// The dot must match line breaks too, as tables, rows and cells often span several lines.
constexpr auto kDotAllNoCase = QRegularExpression::CaseInsensitiveOption
                               | QRegularExpression::DotMatchesEverythingOption;

} // namespace

QString unescapeHtml(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Comes last so that text is decoded once: "&amp;lt;" becomes "&lt;", not "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

std::vector<HtmlTable> parseHtmlTables(const QString& html)
{
    static const QRegularExpression scripts(QStringLiteral("<(script|style)[^>]*>.*?</\\1>"), kDotAllNoCase);
    static const QRegularExpression tableRe(QStringLiteral("<table[^>]*>(.*?)</table>"), kDotAllNoCase);
    static const QRegularExpression rowRe(QStringLiteral("<tr[^>]*>(.*?)</tr>"), kDotAllNoCase);
    static const QRegularExpression cellRe(QStringLiteral("<t[hd][^>]*>(.*?)</t[hd]>"), kDotAllNoCase);
    static const QRegularExpression tagRe(QStringLiteral("<[^>]+>"));
    static const QRegularExpression spaceRe(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);

    QString text = html;
    // Goes first, so markup held in script strings is not read as tables.
    text.replace(scripts, QStringLiteral(" "));
    std::vector<HtmlTable> tables;
    auto tables_it = tableRe.globalMatch(text);
    while (tables_it.hasNext()) {
        const QString content = tables_it.next().captured(1);
        HtmlTable table;
        bool wide = false;
        auto rows = rowRe.globalMatch(content);
        while (rows.hasNext()) {
            const QString rowContent = rows.next().captured(1);
            QStringList cells;
            auto cellIt = cellRe.globalMatch(rowContent);
            while (cellIt.hasNext()) {
                QString cell = cellIt.next().captured(1);
                // A space keeps words apart: "A<br>B" becomes "A B". Tags go before entities are
                // decoded, so an escaped "&lt;b&gt;" survives as text.
                cell.replace(tagRe, QStringLiteral(" "));
                cell = unescapeHtml(cell);
                cell.replace(spaceRe, QStringLiteral(" "));
                // Empty cells are kept, so later cells stay under their headers.
                cells.append(cell.trimmed());
            }
            if (cells.isEmpty())
                continue;
            wide = wide || cells.size() >= 2;
            table.push_back(std::move(cells));
        }
        // Drops tables of one row or one column, which cannot hold a header with data.
        if (table.size() >= 2 && wide)
            tables.push_back(std::move(table));
    }
    return tables;
}

std::optional<HtmlTable> findTableWith(const std::vector<HtmlTable>& tables, const QSet<QString>& keys)
{
    for (const HtmlTable& table : tables) {
        // The header may be in any of the first three rows but needs a row after it; a table of
        // two rows is tried at row 0 only.
        for (std::size_t r = 0; r < 3 && r + 1 < table.size(); ++r) {
            const SgkHeaderMap map = mapSgkCsvHeader(table[r]);
            const bool all = std::all_of(keys.begin(), keys.end(),
                                         [&map](const QString& k) { return map.contains(k); });
            // Rows above the header are cut off, so the result starts with it.
            if (all)
                return HtmlTable(table.begin() + std::ptrdiff_t(r), table.end());
        }
    }
    return std::nullopt;
}

QString tableToCsv(const HtmlTable& table)
{
    QStringList lines;
    for (const QStringList& row : table) {
        QStringList cells;
        for (const QString& cell : row) {
            if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"'))
                || cell.contains(QLatin1Char('\n'))) {
                QString quoted = cell;
                // Quotes inside a quoted cell are doubled: a;"b" is written as "a;""b""".
                quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                cells.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
            } else {
                cells.append(cell);
            }
        }
        lines.append(cells.join(QLatin1Char(';')));
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<ParsedInvoice> faturalariCoz(const QString& html)
{
    const auto table = findTableWith(parseHtmlTables(html), {QStringLiteral("invoiceNo"), QStringLiteral("total")});
    if (!table)
        return {};
    return parseSgkCsv(tableToCsv(*table));
}

} // namespace rudo
