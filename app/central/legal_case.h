#pragma once
// Court-case records kept as field notes. Until the court-decision watch reads
// them, no note is taken for a case.
#include <QString>

#include <optional>

namespace rudo {

struct LegalCase {
    QString title;

    // A case when the text is a field note holding both "Dava Türü" and
    // "Mahkeme / Yargı Mercii"; not read yet, so always nothing.
    static std::optional<LegalCase> tryParse(const QString& noteText, const QString& title);
};

} // namespace rudo
