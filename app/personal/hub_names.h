#pragma once
// The names of the personal and pharmacy hub, in one place: the hub's title and
// the forms' "count in the general total" line are built from them, so that a
// rename reaches all of them.
#include <QString>

namespace rudo {

inline const QString kPharmacyHubName = QStringLiteral("Dodoz Odiroze");
inline const QString kLifeHubName = QStringLiteral("Hayatım");

// "Dodoz Odiroze / Hayatım": the hub's title.
inline QString personalHubTitle() { return kPharmacyHubName + QStringLiteral(" / ") + kLifeHubName; }

// "İşaretlenirse Dodoz Odiroze/Hayatım ana ekranındaki toplama eklenir": the
// line under the forms' include-in-total check box.
inline QString includeInTotalNote()
{
    return QStringLiteral("İşaretlenirse ") + kPharmacyHubName + QLatin1Char('/') + kLifeHubName
           + QStringLiteral(" ana ekranındaki toplama eklenir");
}

} // namespace rudo
