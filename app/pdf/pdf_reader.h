#pragma once
// PDF documents read with Poppler. Poppler and the libraries it needs are
// loaded with the reader module at the first document opened, not at the
// program's start.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace rudo {

// An open PDF document; used by one thread at a time.
class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual int pageCount() const = 0;
    // The page's text in its physical layout, which keeps the spaces between
    // words; nothing when the page cannot be read.
    virtual std::optional<QString> pageText(int page) const = 0;
    // The page drawn at `dpi` with antialiased shapes and text; a null image
    // when it cannot be drawn.
    virtual QImage renderPage(int page, int dpi) const = 0;
};

enum class PdfOpenError {
    none,
    unreadable,   // not a PDF, or damaged
    locked,       // password protected
    readerMissing // the reader module could not be loaded
};

struct PdfOpenResult {
    std::unique_ptr<PdfDocument> document; // set when error is none
    PdfOpenError error = PdfOpenError::none;
};

// Opens the document from its bytes; thread-safe.
PdfOpenResult openPdfDocument(const QByteArray& bytes);

} // namespace rudo
