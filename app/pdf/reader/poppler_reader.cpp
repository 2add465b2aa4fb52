// The reader module: PDF documents through Poppler (see pdf/pdf_reader.h).
#include "pdf/reader/pdf_reader_module.h"

#include <poppler-qt6.h>

namespace rudo {
namespace {

// Owns the Poppler document; a page is fetched anew for each call and released at its end, so only
// the document is held between calls. Page indexes count from 0.
class PopplerDocument final : public PdfDocument {
public:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

    int pageCount() const override { return m_document->numPages(); }

    std::optional<QString> pageText(int page) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_document->page(page);
        if (!p)
            return std::nullopt;
        // The empty rectangle asks Poppler for the text of the whole page.
        return p->text(QRectF());
    }

    QImage renderPage(int page, int dpi) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_document->page(page);
        return p ? p->renderToImage(dpi, dpi) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace
} // namespace rudo

// C linkage keeps the name unmangled, so it can be found as kPdfReaderOpenSymbol, and default
// visibility exports it; renaming it means changing that constant too. The caller owns the
// returned document.
extern "C" __attribute__((visibility("default"))) rudo::PdfDocument* rudo_open_pdf(const QByteArray& bytes,
                                                                                   rudo::PdfOpenError* error)
{
    static_assert(std::is_same_v<decltype(&rudo_open_pdf), rudo::PdfReaderOpen>);
    // No exception may leave through this C entry point; whatever is thrown becomes an unreadable
    // document.
    try {
        // Poppler's own complaints about damaged files go nowhere; the caller
        // gets the error.
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        if (!document) {
            *error = rudo::PdfOpenError::unreadable;
            return nullptr;
        }
        if (document->isLocked()) {
            *error = rudo::PdfOpenError::locked;
            return nullptr;
        }
        // Render hints belong to the document, so setting them once here covers each later
        // renderPage().
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        *error = rudo::PdfOpenError::none;
        return new rudo::PopplerDocument(std::move(document));
    } catch (...) {
        *error = rudo::PdfOpenError::unreadable;
        return nullptr;
    }
}
