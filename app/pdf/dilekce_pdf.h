#pragma once
// Petition and form templates as fill-in A4 forms: the template grammar (a
// note's text read as headings, paragraphs with blanks, tick boxes and option
// lists, a signature block, an attachments list and tables) and its PDF.
// The renderer uses the GUI font database, so it runs on the GUI thread.
#include "pdf/pdf_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <variant>
#include <vector>

namespace rudo {

enum class DilekceBlockKind { heading, paragraph, signature, attachmentsTitle, list, table };

struct DilekceBlock {
    DilekceBlockKind kind = DilekceBlockKind::paragraph;
    QStringList lines;             // the text lines (empty for a table)
    std::vector<QStringList> rows; // a table's cells, header first (empty otherwise)

    bool operator==(const DilekceBlock&) const = default;
};

struct DilekcePiece;

// Literal text.
struct DilekceText {
    QString text;
    bool operator==(const DilekceText&) const = default;
};
// A blank to fill in; afterColon: the text just before the bracket ends with ":".
struct DilekceField {
    QString label;
    bool afterColon = false;
    bool operator==(const DilekceField&) const = default;
};
// A choice among options, each a piece list.
struct DilekceOptions {
    std::vector<std::vector<DilekcePiece>> options;
    bool operator==(const DilekceOptions&) const;
};
// A single tick box.
struct DilekceCheckbox {
    bool operator==(const DilekceCheckbox&) const = default;
};

struct DilekcePiece : std::variant<DilekceText, DilekceField, DilekceOptions, DilekceCheckbox> {
    using variant::variant;
};

// The petition's fonts, in this order: regular, bold, fallback (the glyphs the
// other two lack, such as "☐").
using DilekceFonts = PdfFonts;

// True when one of the titles of the note's menu and its ancestors, trimmed, is
// "DİLEKÇE VE FORM ŞABLONLARI" and the note is not the branch's introduction
// (a title beginning "Bu bölüm hakkında" after its leading white space).
bool isDilekceTemplate(const QStringList& menuTitles, const QString& noteTitle);

// The template's blocks; never fails.
std::vector<DilekceBlock> parseDilekce(const QString& text);
// The pieces of one line.
std::vector<DilekcePiece> parseDilekceLine(const QString& line);
// A line with several fields (separated by " · " or " — ") as one line per field.
QStringList splitDilekceFieldLine(const QString& line);

// The filled-in form as PDF bytes, titled with the note's title; a font that
// cannot be loaded or a writer failure fails the task with PdfExportError.
QCoro::Task<QByteArray> buildDilekcePdf(QString text, DilekceFonts fonts, QString title);
// The same with the built-in PDF fonts (loadPdfFonts).
QCoro::Task<QByteArray> buildDilekcePdfFromAssets(QString text, QString title);

// Helpers of the grammar.
bool isHeadingLine(const QString& line);
// The number of dots of a blank with this label.
int dotCount(const QString& label);
QString sentenceCase(const QString& text);

} // namespace rudo
