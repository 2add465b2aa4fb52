#include "pdf/pdf_reader.h"

#include "core/module_symbol.h"
#include "pdf/reader/pdf_reader_module.h"

namespace rudo {
namespace {

// The module's open function, loaded once by the first caller; null when the
// module cannot be loaded. The module is found through the program's (or the
// App library's) run path, beside the App library in the build tree.
PdfReaderOpen readerOpen()
{
    static const auto open = reinterpret_cast<PdfReaderOpen>(loadModuleSymbol(kPdfReaderModule, kPdfReaderOpenSymbol));
    return open;
}

} // namespace

PdfOpenResult openPdfDocument(const QByteArray& bytes)
{
    const PdfReaderOpen open = readerOpen();
    if (!open)
        return {nullptr, PdfOpenError::readerMissing};
    PdfOpenError error = PdfOpenError::unreadable;
    std::unique_ptr<PdfDocument> document(open(bytes, &error));
    if (!document)
        return {nullptr, error == PdfOpenError::none ? PdfOpenError::unreadable : error};
    return {std::move(document), PdfOpenError::none};
}

} // namespace rudo
