#pragma once
// The application's text PDFs on A4: one note, a menu branch with its table of
// contents, and a titled table. Each builder reads the fonts from the built-in
// assets, lays the document out and returns the finished file's bytes; a
// missing font or a writer failure throws PdfExportError. They use the GUI
// font database, so they run on the GUI thread.
#include "core/app_errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace rudo {

struct BranchExportEntry;

class PdfExportError : public AppError {
public:
    using AppError::AppError;
};

// The font files of a document: regular (the base), bold, and the fallback for
// glyphs the base lacks.
struct PdfFonts {
    QByteArray regular;
    QByteArray bold;
    QByteArray fallback;
};

// "assets/fonts/NotoSans-Regular.ttf", "NotoSans-Bold.ttf" and "DejaVuSans.ttf".
PdfFonts loadPdfFonts();

QByteArray buildNotePdf(const QString& text, const QString& title);
QByteArray buildNotePdf(const QString& text, const QString& title, const PdfFonts& fonts);
QByteArray buildBranchPdf(const std::vector<BranchExportEntry>& entries, const QString& title);
QByteArray buildTablePdf(const QStringList& headers, const std::vector<QStringList>& rows, const QString& subtitle,
                         const QString& title);

// Each column's share of the table width: its longest text (header included)
// in characters, at least 8 and at most 40.
std::vector<int> tableColumnWeights(const QStringList& headers, const std::vector<QStringList>& rows);

// The paragraphs a note text goes into the page flow as: note links as their
// labels, at most 30 lines and 800 characters each; one empty paragraph for
// a blank text.
QStringList chunkTextForPdf(const QString& text);
// A line cut at spaces into pieces of at most 800 characters; a longer word is
// cut into pieces of 800.
QStringList splitLongLine(const QString& line);

} // namespace rudo
