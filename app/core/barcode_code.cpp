#include "core/barcode_code.h"

#include <QRegularExpression>

namespace rudo {

QStringList barcodeCandidates(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    QString clean;
    clean.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (c.unicode() > 31)
            clean.append(c);
    // Up to three characters of a symbology identifier ("]C1" for GS1-128, "]d2"
    // for GS1 DataMatrix), then the application identifier 01 and the GTIN.
    static const QRegularExpression gs1(QStringLiteral("^[\\]C12d]{0,3}\\(?01\\)?([0-9]{14})"));
    const QRegularExpressionMatch m = gs1.match(clean);
    QStringList out;
    if (m.hasMatch()) {
        const QString gtin = m.captured(1);
        out << (gtin.startsWith(QLatin1Char('0')) ? gtin.mid(1) : gtin);
        if (!out.contains(gtin))
            out << gtin;
        return out;
    }

    QString digits;
    for (const QChar c : trimmed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.size() < 8)
        return {};
    out << digits;
    if (digits.size() == 12)
        out << QLatin1Char('0') + digits;
    if (digits.size() == 14 && digits.startsWith(QLatin1Char('0')))
        out << digits.mid(1);
    return out;
}

} // namespace rudo
