#pragma once
// The SGK Medula pharmacy portal: the one place of its addresses. Check the
// start address against the portal before a release.
#include <QString>
#include <QUrl>

namespace rudo {

inline const QString kSgkDomain = QStringLiteral("sgk.gov.tr");
inline const QString kMedulaStartUrl = QStringLiteral("https://medeczane.sgk.gov.tr/eczane/login.jsp");

// Whether the embedded portal view may load the address: https on the SGK
// domain or one of its sub-domains only.
bool isSgkAddress(const QUrl& url);

} // namespace rudo
