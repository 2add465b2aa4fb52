/*
 * Tries a fixed list of patterns on the trimmed title, in order, and returns the two captured
 * groups of the first one that leaves a non-empty text.
 */
#include "core/code_title.h"

#include <QRegularExpression>
#include <vector>

namespace rudo {
namespace {

const std::vector<QRegularExpression>& titlePatterns()
{
    // Group 1 is the code and group 2 the text in every pattern. "A10BA02 - Metformin" fits the
    // fourth, whose [\s-]* swallows the separator. The lookahead in the last demands a digit, so
    // "ABCDE - x" yields no code.
    static const std::vector<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("^(BÖLÜM\\s+[IVXLCDM]+)\\s*[—\\-]\\s*(.+)$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^(SGK[0-9A-Z]{3})\\s+-\\s+(.+)$")),
        QRegularExpression(QStringLiteral("^(\\d{8,14})\\s+-\\s+(.+)$")),
        QRegularExpression(QStringLiteral("^([A-Z]\\d[0-9A-Z.]*(?:-[A-Z]?\\d[0-9A-Z.]*)?)\\b[\\s-]*(.*)$")),
        QRegularExpression(QStringLiteral("^(\\d+)\\.\\s+(.+)$")),
        QRegularExpression(QStringLiteral("^([A-Z]{1,4})\\s+-\\s+(.+)$")),
        QRegularExpression(QStringLiteral("^((?=[0-9A-Z.]*\\d)[0-9A-Z]{2,6}(?:\\.[0-9A-Z]{1,3})?)\\s+-\\s+(.+)$")),
    };
    return patterns;
}

} // namespace

std::optional<CodeAndText> splitCodeTitle(const QString& title)
{
    const QString t = title.trimmed();
    for (const QRegularExpression& re : titlePatterns()) {
        const auto m = re.match(t);
        if (!m.hasMatch())
            continue;
        const QString text = m.captured(2).trimmed();
        // The fourth pattern also matches a bare code such as "A10", which has no text to split
        // off.
        if (text.isEmpty())
            continue;
        return CodeAndText{m.captured(1), text};
    }
    return std::nullopt;
}

} // namespace rudo
