#pragma once
// The plain text of each page of a PDF file.
#include "core/app_errors.h"

#include <QByteArray>
#include <QStringList>

namespace rudo {

// A PDF that cannot be read; the message begins "PDF okunamadı: ".
class PdfTextException : public AppError {
public:
    using AppError::AppError;
};

// One text per page, in page order (empty for a page without text). Throws
// PdfTextException when the document or any page cannot be read.
QStringList extractPdfPages(const QByteArray& bytes);

} // namespace rudo
