#pragma once
// Hands a stored document to the desktop's default application. Only document
// types are handed over (pdf, images, office files, txt, rtf, csv, epub): a
// stored file comes from data packs, backups or other people, and a script, a
// launcher or a program must never be started by opening it.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace rudo {

class DocumentLauncher {
public:
    static const QString kCannotOpen;    // "Bu dosya türü açılamaz."
    static const QString kNoApplication; // "Dosyayı açacak bir uygulama bulunamadı."

    static bool isOpenableDocument(const QString& path);
    // Nothing when the desktop took the request; the refusal text otherwise
    // (also when the desktop, or the test opener, reports a failure).
    static std::optional<QString> open(const QString& path);

    // Tests receive the address instead of the desktop; empty restores it.
    static void setOpenerForTests(std::function<bool(const QUrl&)> opener);
};

} // namespace rudo
