#pragma once
// The tables of an HTML page as rows of cell texts, for reading the invoice
// list of the Medula portal page. Pattern-based on purpose: the page's own
// nesting quirks are read the way the portal import has always read them.
#include "sgk/sgk_csv_parse.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

using HtmlTable = std::vector<QStringList>;

// Every table with at least two rows and a row of two or more cells, in document order.
std::vector<HtmlTable> parseHtmlTables(const QString& html);
// "&nbsp;", U+00A0, "&lt;", "&gt;", "&quot;", "&#39;" and last "&amp;".
QString unescapeHtml(const QString& text);
// The first table whose row 0, 1 or 2 (with a row after it) maps every key, from that row on.
std::optional<HtmlTable> findTableWith(const std::vector<HtmlTable>& tables, const QSet<QString>& keys);
// Cells joined with ";" (quoted when holding ";", '"' or a line feed), rows with line feeds.
QString tableToCsv(const HtmlTable& table);
// The invoices of the page's invoice table; empty without one.
std::vector<ParsedInvoice> faturalariCoz(const QString& html);

} // namespace rudo
