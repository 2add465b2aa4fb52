/*
 * Turns PDF bytes into one string per page: the document is opened through openPdfDocument(), an
 * open error becomes a PdfTextException, and the pages are then read in order.
 */
#include "pdf/pdf_text.h"

#include "pdf/pdf_reader.h"

namespace rudo {

namespace {
PdfTextException failure(const QString& reason) { return PdfTextException(QStringLiteral("PDF okunamadı: ") + reason); }
} // namespace

QStringList extractPdfPages(const QByteArray& bytes)
{
    // The document is released when it goes out of scope, on every path.
    const PdfOpenResult opened = openPdfDocument(bytes);
    switch (opened.error) {
    case PdfOpenError::none:
        break;
    case PdfOpenError::unreadable:
        throw failure(QStringLiteral("dosya açılamadı ya da geçerli bir PDF değil."));
    case PdfOpenError::locked:
        throw failure(QStringLiteral("dosya parola korumalı."));
    case PdfOpenError::readerMissing:
        throw failure(QStringLiteral("PDF okuyucu bileşeni yüklenemedi."));
    }
    QStringList pages;
    const int count = opened.document->pageCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<QString> text = opened.document->pageText(i);
        // No value means the page could not be read and gives up the whole document, pages already
        // collected included; an empty text is kept as that page's entry. Index 0 is reported as
        // page 1.
        if (!text)
            throw failure(QStringLiteral("%1. sayfa okunamadı.").arg(i + 1));
        pages << *text;
    }
    return pages;
}

} // namespace rudo
