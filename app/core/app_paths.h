#pragma once
#include <QString>

#include <optional>

namespace rudo {

// The standard directories of the application. Tests point them at temporary
// folders with the setters; an empty override falls back to the system path.
class AppPaths {
public:
    // Where the box files and document folders live: the user's data folder
    // followed by the application name (the organization name is not part of
    // it, so the folder stays where earlier versions put it). Made when missing
    // with the mode 0700; an existing one of this user's is narrowed to it.
    static QString documentsDir();
    // The same folder's path, not made.
    static QString documentsDirPath();
    // Application support: small state that is not user data; the user's
    // configuration folder followed by the application name.
    static QString supportDir();
    // Scratch space (placeholder boxes, files handed to other programs): a
    // folder of this process that only this user can enter, made on first use
    // in the runtime folder ($XDG_RUNTIME_DIR) when there is one, else in the
    // system's temporary folder, and removed at exit (the ServiceRegistry's
    // shutdown and reset). Throws StateError when no such folder can be made,
    // with tempFolderFailure's text.
    static QString tempDir();
    // Per-user files that can be made again (large downloads): the user's cache
    // folder followed by the application name.
    static QString cacheDir();
    // The same folder's path, not made when missing (to look for what an earlier run left).
    static QString cacheDirPath();

    static void setDocumentsDir(const QString& dir);
    static void setSupportDir(const QString& dir);
    static void setTempDir(const QString& dir);
    static void setCacheDir(const QString& dir);
    static void resetOverrides();
};

// "Geçici klasör oluşturulamadı (FOLDER): REASON": no temporary folder could
// be made in FOLDER, with the system's text of why, which tells a full disk
// (isDiskFullText).
QString tempFolderFailure(const QString& folder, const QString& reason);
// The FOLDER of such a text, wherever it stands in it; none for another text.
std::optional<QString> tempFolderOfFailure(const QString& text);

// Whether the folder is a directory (not a link) owned by this user with the
// mode 0700.
bool isPrivateDir(const QString& path);

// Takes the group's and others' permissions from the folder and from every
// folder and file of this user's beneath it (0755 becomes 0700, 0644 0600):
// the records are this user's alone, whatever an earlier version left. Links
// are not followed below the folder; what cannot be read or changed is left.
void narrowToOwner(const QString& folder);

} // namespace rudo
