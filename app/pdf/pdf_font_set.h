#pragma once
// A document's three fonts, held in the application font database while the
// document is drawn and removed from it afterwards.
#include <QByteArray>
#include <QString>

#include <vector>

namespace rudo {

class PdfFontSet {
public:
    // Adds regular, bold and fallback in this order; a font that cannot be
    // loaded throws PdfExportError "Yazı tipi yüklenemedi: <file name>".
    PdfFontSet(const QByteArray& regular, const QByteArray& bold, const QByteArray& fallback);
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    const QString& regular() const { return m_regular; }
    const QString& bold() const { return m_bold; }
    const QString& fallback() const { return m_fallback; }

private:
    QString add(const QByteArray& data, const QString& name);

    std::vector<int> m_ids;
    QString m_regular;
    QString m_bold;
    QString m_fallback;
};

} // namespace rudo
