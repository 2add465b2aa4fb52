/*
 * Registers three font files with Qt's application font database and keeps the family names that
 * drawing code selects them by; the ids are kept so the destructor can unregister them.
 */
#include "pdf/pdf_font_set.h"

#include "pdf/pdf_export.h"

#include <QFontDatabase>
#include <QStringList>

namespace rudo {

PdfFontSet::PdfFontSet(const QByteArray& regular, const QByteArray& bold, const QByteArray& fallback)
{
    m_regular = add(regular, QStringLiteral("NotoSans-Regular.ttf"));
    m_bold = add(bold, QStringLiteral("NotoSans-Bold.ttf"));
    m_fallback = add(fallback, QStringLiteral("DejaVuSans.ttf"));
}

PdfFontSet::~PdfFontSet()
{
    for (int id : m_ids)
        QFontDatabase::removeApplicationFont(id);
}

QString PdfFontSet::add(const QByteArray& data, const QString& name)
{
    // Empty data counts as a failed load without asking Qt: both give id -1, hence no families and
    // the throw below with the file name.
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PdfExportError(QStringLiteral("Yazı tipi yüklenemedi: ") + name);
    m_ids.push_back(id);
    return families.constFirst();
}

} // namespace rudo
