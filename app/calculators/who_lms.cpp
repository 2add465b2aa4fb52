#include "calculators/who_lms.h"

#include "core/app_errors.h"
#include "core/asset_store.h"
#include "core/completer.h"
#include "core/service_registry.h"

#include <QCoro/QCoroTimer>
#include <QtEndian>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace rudo {

// The tables read so far (never emptied during a run), the load in flight and
// the reader of the asset files.
struct WhoLms::Registry {
    std::map<QString, std::vector<double>> tables;
    std::optional<Completer<>> inFlight;
    Reader reader;
};

std::shared_ptr<WhoLms::Registry>& WhoLms::slot()
{
    static std::shared_ptr<Registry> registry;
    return registry;
}

WhoLms::Registry& WhoLms::registry()
{
    auto& reg = slot();
    if (!reg) {
        reg = std::make_shared<Registry>();
        // A reset drops the registry; a load still running fills the old one.
        ServiceRegistry::add(QStringLiteral("WhoLms"), [] { slot().reset(); });
    }
    return *reg;
}

const QStringList& WhoLms::names()
{
    static const QStringList list{
        QStringLiteral("bmi_boys_daily"),  QStringLiteral("bmi_girls_daily"), QStringLiteral("bmi_boys_5to19"),
        QStringLiteral("bmi_girls_5to19"), QStringLiteral("hfa_boys_daily"),  QStringLiteral("hfa_girls_daily"),
        QStringLiteral("hfa_boys_5to19"),  QStringLiteral("hfa_girls_5to19"), QStringLiteral("hcfa_boys"),
        QStringLiteral("hcfa_girls"),      QStringLiteral("acfa_boys"),       QStringLiteral("acfa_girls"),
        QStringLiteral("wfl_boys"),        QStringLiteral("wfl_girls"),       QStringLiteral("wfh_boys"),
        QStringLiteral("wfh_girls")};
    return list;
}

QString WhoLms::assetPath(const QString& name) { return QStringLiteral("assets/who/") + name + QStringLiteral(".bin"); }

qsizetype WhoLms::requiredRows(const QString& name)
{
    if (name.endsWith(QLatin1String("_daily")) || name.startsWith(QLatin1String("hcfa_")))
        return 1857;
    if (name.endsWith(QLatin1String("_5to19")))
        return 168;
    if (name.startsWith(QLatin1String("acfa_")))
        return 1766;
    if (name.startsWith(QLatin1String("wfl_")))
        return 651;
    if (name.startsWith(QLatin1String("wfh_")))
        return 551;
    return 0;
}

void WhoLms::setReader(Reader reader) { registry().reader = std::move(reader); }

std::span<const double> WhoLms::of(const QString& name)
{
    const Registry& reg = registry();
    const auto it = reg.tables.find(name);
    if (it == reg.tables.end())
        throw StateError(QStringLiteral("DSÖ LMS tablosu yüklenmedi (") + name
                         + QStringLiteral("). Önce WhoLms.load() bekleyin."));
    return it->second;
}

QCoro::Task<> WhoLms::load()
{
    registry();
    const std::shared_ptr<Registry> reg = slot();
    if (reg->tables.size() == std::size_t(names().size()))
        co_return;
    if (!reg->inFlight) {
        Completer<> started;
        reg->inFlight = started;
        runShared(reg);
    }
    const Completer<> shared = *reg->inFlight;
    co_await shared.future();
}

// The one load in flight: forgotten when it ends, whatever the outcome, then
// every caller waiting on it resumes with that outcome.
QCoro::Task<> WhoLms::runShared(std::shared_ptr<Registry> reg)
{
    Completer<> done = *reg->inFlight;
    std::exception_ptr error;
    try {
        co_await readTables(reg);
    } catch (...) {
        error = std::current_exception();
    }
    reg->inFlight.reset();
    if (error)
        done.fail(error);
    else
        done.complete();
}

QCoro::Task<> WhoLms::readTables(std::shared_ptr<Registry> reg)
{
    using namespace std::chrono_literals;
    for (const QString& name : names()) {
        if (reg->tables.count(name))
            continue;
        // One file per turn of the event loop, so the screens stay responsive.
        co_await QCoro::sleepFor(0ms);
        const QString path = assetPath(name);
        const std::optional<QByteArray> bytes = reg->reader ? reg->reader(path) : AssetStore::read(path);
        if (!bytes)
            throw AppError(QStringLiteral("Tablo dosyası okunamadı: ") + path);
        // A partial table would let a lookup read past its end: it is refused.
        const qsizetype count = bytes->size() / 8;
        if (count < 3 * requiredRows(name))
            throw FormatError(QStringLiteral("DSÖ LMS tablosu eksik: ") + name);
        std::vector<double> values(static_cast<std::size_t>(count));
        const char* data = bytes->constData();
        for (qsizetype j = 0; j < count; ++j) {
            const quint64 bits = qFromLittleEndian<quint64>(data + 8 * j);
            std::memcpy(&values[std::size_t(j)], &bits, sizeof bits);
        }
        reg->tables.emplace(name, std::move(values));
    }
}

} // namespace rudo
