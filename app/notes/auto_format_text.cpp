/*
 * Cuts prose at sentence ends with one pattern and looks with a second for a leading term in each
 * piece.
 */
#include "notes/auto_format_text.h"

#include <QRegularExpression>

namespace rudo {

namespace {

// The look-arounds leave the full stop and the capital in their pieces, as just the white space is
// consumed; "2.5 mg" stays whole.
const QRegularExpression& sentenceSplitPattern()
{
    static const QRegularExpression re(QString::fromUtf8("(?<=\\.)\\s+(?=[A-ZÇĞİÖŞÜ0-9])"));
    return re;
}

// "\w" stays ASCII (no Unicode-properties option); the Turkish letters are listed.
const QRegularExpression& leadingTermPattern()
{
    // Lazy, so the term ends at the first colon followed by white space, after 56 characters at
    // most.
    static const QRegularExpression re(
        QString::fromUtf8("^([A-ZÇĞİÖŞÜ0-9][\\wçğıöşüÇĞİÖŞÜ0-9./ \"'“”()%—-]{0,55}?):\\s+(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

// "Doz: 5 mg. Günde iki kez." gives "Doz:" with "5 mg.", then "Günde iki kez." without a lead.
std::vector<FormattedParagraph> autoFormatParagraphs(const QString& text)
{
    std::vector<FormattedParagraph> paragraphs;
    for (const QString& raw : text.split(sentenceSplitPattern())) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const QRegularExpressionMatch m = leadingTermPattern().match(piece);
        if (m.hasMatch() && !m.captured(2).isEmpty())
            paragraphs.push_back({m.captured(1) + QLatin1Char(':'), m.captured(2)});
        else
            paragraphs.push_back({std::nullopt, piece});
    }
    return paragraphs;
}

} // namespace rudo
