#include "datapacks/pack_lines.h"

#include "core/app_errors.h"
#include "core/gzip.h"

#include <QString>
#include <algorithm>

namespace rudo {

void failPackUtf8() { throw FormatError(QStringLiteral("Veri paketi bozuk: metin geçerli UTF-8 değil.")); }

bool isBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
            continue;
        if (static_cast<unsigned char>(c) < 0x80)
            return false;
        // Other white space is not ASCII: judge the decoded text.
        const QString text = QString::fromUtf8(line);
        return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSpace(); });
    }
    return true;
}

void forEachPackLine(const QByteArray& gz, const std::function<void(QByteArrayView)>& line)
{
    // Decompressed in slices, so that the text being read stays small.
    constexpr qsizetype slice = 8192;
    GunzipStream gunzip;
    StrictUtf8 utf8;
    LineSplitter lines;
    for (qsizetype at = 0;; at += slice) {
        QByteArray text;
        const bool last = at >= gz.size();
        if (!last) {
            text = gunzip.feed(QByteArrayView(gz).sliced(at, std::min(slice, gz.size() - at)));
            utf8.check(text);
        } else {
            gunzip.finish();
            utf8.finish();
            // Ends the last line when it has no line end of its own.
            text = QByteArray(1, '\n');
        }
        lines.feed(std::move(text));
        while (const std::optional<QByteArrayView> next = lines.next()) {
            if (!isBlank(*next))
                line(*next);
        }
        if (last)
            return;
    }
}

} // namespace rudo
