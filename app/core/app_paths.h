#pragma once
#include <QString>

namespace rudo {

// The standard directories of the application. Tests point them at temporary
// folders with the setters; an empty override falls back to the system path.
class AppPaths {
public:
    // Where the box files and document folders live.
    static QString documentsDir();
    // Application support: small state that is not user data.
    static QString supportDir();
    // Scratch space for files handed to other programs.
    static QString tempDir();

    static void setDocumentsDir(const QString& dir);
    static void setSupportDir(const QString& dir);
    static void setTempDir(const QString& dir);
    static void resetOverrides();
};

} // namespace rudo
