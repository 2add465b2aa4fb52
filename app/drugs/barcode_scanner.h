#pragma once
// Reads barcodes from an image (a camera frame or an image file): every code
// found over the whole image, with the reader's default formats.
#include <QStringList>

class QImage;

namespace rudo {

// The texts of the codes found, in the reader's order; empty codes left out.
QStringList decodeBarcodes(const QImage& image);

} // namespace rudo
