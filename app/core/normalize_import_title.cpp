/*
 * Trims, lower-cases and then collapses white space, so that titles differing only in case or
 * spacing compare equal.
 */
#include "core/normalize_import_title.h"

#include "core/turkish_text.h"

#include <QRegularExpression>

namespace rudo {

QString normalizeImportTitle(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return turkishLower(text.trimmed()).replace(spaces, QStringLiteral(" "));
}

} // namespace rudo
