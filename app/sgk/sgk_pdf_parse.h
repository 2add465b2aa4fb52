#pragma once
// Reading the SGK e-invoice pages and the SGK transfers of a bank statement
// from the text of PDF pages (extractPdfPages). Never fails: what is not
// recognised is left out.
#include "sgk/sgk_csv_parse.h"

#include <QStringList>

namespace rudo {

// One SGK transfer found in a bank statement.
struct ParsedPayment {
    QDate date;
    double amount = 0;   // above 0
    QString description; // the whole record, white space collapsed
    std::optional<QString> invoiceNo;
    std::optional<QString> receiptNo;

    friend bool operator==(const ParsedPayment&, const ParsedPayment&) = default;
};

// The invoice of one e-invoice page, or none without its number, total and prescription line.
std::optional<ParsedInvoice> parseSgkInvoicePage(const QString& page);
// Every page; the first page of each invoice number wins, in first-seen order.
std::vector<ParsedInvoice> parseSgkInvoicePages(const QStringList& pages);

// The statement's movements, one text per record (a date line and what follows it).
QStringList sgkStatementRecords(const QStringList& pages);
// The movements that mention SGK and carry a date and an amount.
std::vector<ParsedPayment> parseSgkStatement(const QStringList& pages);

} // namespace rudo
