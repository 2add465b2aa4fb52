/*
 * Masks the home folder by plain substring replacement of the paths found in two environment
 * variables.
 */
#include "core/mask_home_dir.h"

namespace rudo {

QString maskHomeDir(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const char* var : {"HOME", "USERPROFILE"}) {
        QString home = qEnvironmentVariable(var).trimmed();
        while (home.endsWith(QLatin1Char('/')) || home.endsWith(QLatin1Char('\\')))
            home.chop(1);
        // An unset variable, "/" (empty by now) or a bare drive such as "C:" would match far too
        // much text.
        if (home.size() <= 2)
            continue;
        out.replace(home, QStringLiteral("~"));
        if (home.contains(QLatin1Char('\\'))) {
            QString forward = home;
            forward.replace(QLatin1Char('\\'), QLatin1Char('/'));
            out.replace(forward, QStringLiteral("~"));
        }
    }
    return out;
}

} // namespace rudo
