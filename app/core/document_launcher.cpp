/*
 * Checks a file's extension against a fixed list and only then passes its address to the desktop,
 * or to the opener a test has set. The outcome is either nothing or a text to show the user.
 */
#include "core/document_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

namespace rudo {

const QString DocumentLauncher::kCannotOpen = QStringLiteral("Bu dosya türü açılamaz.");
const QString DocumentLauncher::kNoApplication = QStringLiteral("Dosyayı açacak bir uygulama bulunamadı.");

namespace {
// An empty function means that the desktop is used.
std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> fn;
    return fn;
}
} // namespace

bool DocumentLauncher::isOpenableDocument(const QString& path)
{
    static const QSet<QString> allowed{
        QStringLiteral("pdf"), QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("heic"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
        QStringLiteral("odt"), QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("txt"),
        QStringLiteral("rtf"), QStringLiteral("csv"),  QStringLiteral("epub"),
    };
    const QString name = QFileInfo(path).fileName();
    // Only the part after the last dot counts: "rapor.PDF" passes, "rapor.pdf.sh" does not. A name
    // without a dot (-1) or with only a leading one, such as ".pdf" (0), is refused.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    return allowed.contains(name.mid(dot + 1).toLower());
}

std::optional<QString> DocumentLauncher::open(const QString& path)
{
    // Comes before the choice of opener, so a test opener too receives only addresses of listed
    // types.
    if (!isOpenableDocument(path))
        return kCannotOpen;
    // fromLocalFile keeps characters such as "#" in a file name as part of the path.
    const QUrl url = QUrl::fromLocalFile(path);
    const bool handed = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!handed)
        return kNoApplication;
    return std::nullopt;
}

void DocumentLauncher::setOpenerForTests(std::function<bool(const QUrl&)> fn) { opener() = std::move(fn); }

} // namespace rudo
