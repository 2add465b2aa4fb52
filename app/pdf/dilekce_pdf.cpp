#include "pdf/dilekce_pdf.h"

#include "pdf/pdf_export.h"

namespace rudo {

QByteArray buildDilekcePdf(const QString& text, const DilekceFonts& fonts, const QString& title)
{
    return buildNotePdf(text, title, PdfFonts{fonts.regular, fonts.bold, fonts.fallback});
}

QByteArray buildDilekcePdfFromAssets(const QString& text, const QString& title)
{
    const PdfFonts files = loadPdfFonts();
    return buildDilekcePdf(text, DilekceFonts{files.regular, files.bold, files.fallback}, title);
}

} // namespace rudo
