#pragma once
// The registry of the WHO growth tables: sixteen LMS tables read once per run
// from the built-in assets "assets/who/<name>.bin". A file holds bare 8-byte
// doubles, least significant byte first, three per row in the order L, M, S;
// rows follow the table's axis (age in days or months, length or height) in
// ascending order with a constant step. Trailing bytes short of a double are
// ignored.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace rudo {

class WhoLms {
public:
    // The table names in load order.
    static const QStringList& names();
    // "assets/who/" + name + ".bin".
    static QString assetPath(const QString& name);
    // The rows the WHO publishes for the table, which a file must hold at least:
    // 1,857 for the daily tables, 168 for 5 to 19 years, 1,766 for arm
    // circumference, 651 for weight-for-length and 551 for weight-for-height.
    static qsizetype requiredRows(const QString& name);

    // Completes when all sixteen tables are in the registry. Callers that come
    // while a load runs share it; a call after success completes at once. A file
    // that cannot be read ("Tablo dosyası okunamadı: assets/who/<name>.bin") or
    // that holds fewer rows than required ("DSÖ LMS tablosu eksik: <name>") ends
    // the load with that error: the tables read before stay, and the next call
    // reads only the missing ones.
    static QCoro::Task<> load();

    // The table of that name; throws StateError when it is not loaded.
    static std::span<const double> of(const QString& name);

    static std::span<const double> bmiBoysDaily() { return of(QStringLiteral("bmi_boys_daily")); }
    static std::span<const double> bmiGirlsDaily() { return of(QStringLiteral("bmi_girls_daily")); }
    static std::span<const double> bmiBoys5to19() { return of(QStringLiteral("bmi_boys_5to19")); }
    static std::span<const double> bmiGirls5to19() { return of(QStringLiteral("bmi_girls_5to19")); }
    static std::span<const double> hfaBoysDaily() { return of(QStringLiteral("hfa_boys_daily")); }
    static std::span<const double> hfaGirlsDaily() { return of(QStringLiteral("hfa_girls_daily")); }
    static std::span<const double> hfaBoys5to19() { return of(QStringLiteral("hfa_boys_5to19")); }
    static std::span<const double> hfaGirls5to19() { return of(QStringLiteral("hfa_girls_5to19")); }
    static std::span<const double> hcfaBoys() { return of(QStringLiteral("hcfa_boys")); }
    static std::span<const double> hcfaGirls() { return of(QStringLiteral("hcfa_girls")); }
    static std::span<const double> acfaBoys() { return of(QStringLiteral("acfa_boys")); }
    static std::span<const double> acfaGirls() { return of(QStringLiteral("acfa_girls")); }
    static std::span<const double> wflBoys() { return of(QStringLiteral("wfl_boys")); }
    static std::span<const double> wflGirls() { return of(QStringLiteral("wfl_girls")); }
    static std::span<const double> wfhBoys() { return of(QStringLiteral("wfh_boys")); }
    static std::span<const double> wfhGirls() { return of(QStringLiteral("wfh_girls")); }

    // Reads an asset path; none when the asset cannot be read.
    using Reader = std::function<std::optional<QByteArray>(const QString& assetPath)>;
    // Tests read the tables through their own reader; an empty one (and every
    // reset of the registry) goes back to the built-in asset store.
    static void setReader(Reader reader);

private:
    struct Registry;
    static std::shared_ptr<Registry>& slot();
    static Registry& registry();
    static QCoro::Task<> readTables(std::shared_ptr<Registry> registry);
    static QCoro::Task<> runShared(std::shared_ptr<Registry> registry);
};

} // namespace rudo
