/*
 * Converts an image to 8-bit grey and hands it to ZXing. The macro must stand before the ZXing
 * header: it makes text() return UTF-8, which fromStdString expects.
 */
#define ZX_USE_UTF8
#include "drugs/barcode_scanner.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>

namespace rudo {

QStringList decodeBarcodes(const QImage& image)
{
    QStringList texts;
    if (image.isNull())
        return texts;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into gray, which must outlive it. Rows are padded to four bytes, so a
    // width of 101 has a stride of 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

} // namespace rudo
