#pragma once
// The interface between openPdfDocument() and the reader module
// (librudo_pdf_reader.so), the one piece of the program that links Poppler.
#include "pdf/pdf_reader.h"

namespace rudo {

inline constexpr char kPdfReaderModule[] = "librudo_pdf_reader.so";
inline constexpr char kPdfReaderOpenSymbol[] = "rudo_open_pdf";

// The document, or null with the reason in `error`. Never throws.
using PdfReaderOpen = PdfDocument* (*)(const QByteArray& bytes, PdfOpenError* error);

} // namespace rudo
