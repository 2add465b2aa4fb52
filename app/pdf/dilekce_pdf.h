#pragma once
// The petition and form-template PDF. Until its own renderer exists, the
// text is laid out like a note.
#include <QByteArray>
#include <QString>

namespace rudo {

// The petition's fonts, in this order: regular, bold, fallback.
struct DilekceFonts {
    QByteArray regular;
    QByteArray bold;
    QByteArray fallback;
};

// The rendered petition; the title becomes the document's title.
QByteArray buildDilekcePdf(const QString& text, const DilekceFonts& fonts, const QString& title);
// The same with the built-in PDF fonts.
QByteArray buildDilekcePdfFromAssets(const QString& text, const QString& title);

} // namespace rudo
