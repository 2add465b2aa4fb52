/*
 * Builds small PDF files in memory for tests. One function draws lists of text lines onto A4 pages
 * and returns the bytes of the finished document; the other composes the text of one SGK invoice,
 * with switches to leave out the period or the service fee. That text is a single string joined by
 * newlines, so it must be split into lines before it can serve as a page.
 */
#pragma once
// PDF pages written for the SGK parser and import tests.
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <vector>

namespace rudo::test {

inline // A PDF whose pages hold the given lines.
    QByteArray
    pdf(const std::vector<QStringList>& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one painter unit is one point, so the offsets and the font size below are in
    // points.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    painter.setFont(font);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The writer already starts on a first page; a new one is due only before the later ones.
        if (i > 0)
            writer.newPage();
        int y = 30;
        for (const QString& line : pages[i]) {
            painter.drawText(30, y, line);
            y += 14;
        }
    }
    // Ending the painter completes the PDF in bytes, so it has to come before the return.
    painter.end();
    return bytes;
}

inline QString invoicePage(const char* no, const char* total, bool withPeriod = true, bool withFee = true)
{
    QStringList lines{QStringLiteral("Fatura No: %1").arg(QString::fromUtf8(no)),
                      QStringLiteral("Fatura Tarihi: 05-02-2025"),
                      QStringLiteral("ETTN: 0123abcd-0123-4567-89ab-0123456789ab"), QStringLiteral("Dosya No: 4711"),
                      QStringLiteral("125 Adet A Grubu Reçete Bedeli 12.345,67 TL")};
    if (withPeriod)
        lines << QStringLiteral("Dönem Başlangıcı: 01-01-2025");
    if (withFee)
        lines << QStringLiteral("Eczane Hizmet Bedeli 1.100,00 TL");
    lines << QStringLiteral("Eczane İskontosu 12,50 TL") << QStringLiteral("Hasta Katılım Payı(%10 - %20) 900,00 TL")
          << QStringLiteral("Muayene Kat. Payı(Elden): 300,00 TL")
          << QStringLiteral("Reçete Kat. Payı(Elden): 500,00 TL")
          << QStringLiteral("Toplam Ödenecek Tutar %1 TL").arg(QString::fromUtf8(total));
    return lines.join(QLatin1Char('\n'));
}

} // namespace rudo::test
