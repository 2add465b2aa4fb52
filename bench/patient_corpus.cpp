/*
 * Builds a made-up patient from nothing but its number and the given time, so equal arguments fill
 * in equal fields.
 */
#include "patient_corpus.h"

namespace rudo::bench {

Patient benchPatient(int i, const QDateTime& now)
{
    static const QStringList first{QStringLiteral("Ayşe"), QStringLiteral("Mehmet"), QStringLiteral("Fatma"),
                                   QStringLiteral("İsmail"), QStringLiteral("Gül")};
    static const QStringList last{QStringLiteral("Yılmaz"), QStringLiteral("Kaya"), QStringLiteral("Öztürk"),
                                  QStringLiteral("Çelik"), QStringLiteral("Şahin")};
    Patient p;
    p.id = QStringLiteral("p-%1").arg(i);
    p.code = QStringLiteral("H-%1").arg(i, 5, 10, QLatin1Char('0'));
    // The remainder indexes the list directly, so i must not be negative.
    p.firstName = first[i % 5];
    // Moves on once per five patients, so all 25 name pairs occur; the appended number keeps last
    // names distinct. Patient 107 becomes Fatma Kaya107.
    p.lastName = last[(i / 5) % 5] + QString::number(i);
    // The offset keeps seven digits after the prefix, even for patient 0.
    p.phone = QStringLiteral("0532 %1").arg(1000000 + i);
    p.followTypes = {QStringLiteral("Hipertansiyon"), QStringLiteral("Diyabet")};
    p.medications = {{QStringLiteral("Coraspin 100"), QStringLiteral("1x1"), QStringLiteral("Sabah"), {}},
                     {QStringLiteral("Glifor 1000"), QStringLiteral("2x1"), QStringLiteral("Yemekle"), {}},
                     {QStringLiteral("Beloc 50"), QStringLiteral("1x1"), QStringLiteral("Akşam"), {}}};
    p.notes = QString(200, QLatin1Char('n'));
    p.createdAt = now;
    p.updatedAt = now;
    return p;
}

} // namespace rudo::bench
