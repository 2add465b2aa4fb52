#include "pdf/pdf_text.h"

#include <poppler/qt6/poppler-qt6.h>

namespace rudo {

namespace {
PdfTextException failure(const QString& reason) { return PdfTextException(QStringLiteral("PDF okunamadı: ") + reason); }
} // namespace

QStringList extractPdfPages(const QByteArray& bytes)
{
    // The reader's own complaints about damaged files go nowhere; the caller
    // gets the error.
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    // The document is released when it goes out of scope, on every path.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw failure(QStringLiteral("dosya açılamadı ya da geçerli bir PDF değil."));
    if (document->isLocked())
        throw failure(QStringLiteral("dosya parola korumalı."));
    QStringList pages;
    const int count = document->numPages();
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            throw failure(QStringLiteral("%1. sayfa okunamadı.").arg(i + 1));
        // The reader's raw content order loses the spaces between words; the
        // physical order keeps them.
        pages << page->text(QRectF());
    }
    return pages;
}

} // namespace rudo
