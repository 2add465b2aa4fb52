// Opening a damaged box of about 200 MB with crash recovery off, as the
// personal boxes are opened: how long it takes to refuse it (or to cut a torn
// last write), and the memory the opening adds at its peak (the process's
// peak resident size, reset before each opening). The boxes: one small record,
// then 200 values of 1,000,000 bytes, of record-like texts or random bytes
// (like attachments), plain, encrypted and lazy, with a high bit of frame 0's
// or frame 1's length flipped; and a box whose last write, one value of
// 200 MB, is cut in the middle, so that the search for intact frames after it
// reads 100 MB and finds none.
#include "bench_support.h"
#include "storage/box_file.h"
#include "storage/box_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

using namespace rudo;

namespace {

constexpr int kValues = 200;
constexpr size_t kValueSize = 1000000;

QByteArray damageKey() { return QByteArray(32, '\x3c'); }

Record recordLike(int i)
{
    std::string note;
    while (note.size() < kValueSize)
        note += "Depo faturası " + std::to_string(i) + ", vade 30 gün; ";
    note.resize(kValueSize);
    return Record{{"id", "gider-" + std::to_string(i)}, {"tutar", 1250.5 + i}, {"not", note}};
}

Record randomLike(uint64_t& state, size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        b = static_cast<std::uint8_t>(state >> 56);
    }
    return Record{{"name", "tarama.pdf"}, {"bytes", Record::binary(std::move(bytes))}};
}

// kind: 0 plain, 1 plain lazy, 2 encrypted, 3 encrypted lazy.
BoxOptions damageOptions(int kind)
{
    BoxOptions o;
    if (kind >= 2)
        o.encryptionKey = damageKey();
    o.lazy = kind == 1 || kind == 3;
    o.crashRecovery = false;
    return o;
}

// The undamaged boxes, written once per run (a lazy box shares its kind's file).
struct DamageBoxes {
    QTemporaryDir tmp;
    std::map<std::string, QByteArray> files;

    const QByteArray& whole(bool encrypted, bool random, bool oneLargeValue)
    {
        const std::string id = std::to_string(encrypted) + std::to_string(random) + std::to_string(oneLargeValue);
        auto found = files.find(id);
        if (found != files.end())
            return found->second;
        BoxOptions options;
        if (encrypted)
            options.encryptionKey = damageKey();
        options.lazy = true;
        options.durableWrites = false;
        options.directory = tmp.path();
        const QString name = QStringLiteral("yaz") + QString::fromStdString(id);
        auto box = BoxFile::open(name, tmp.path(), options);
        box->put(QStringLiteral("ilk"), Record{{"ad", "Kira"}, {"tutar", 100}});
        uint64_t state = 5;
        if (oneLargeValue) {
            box->put(QStringLiteral("buyuk"), randomLike(state, size_t(kValues) * kValueSize));
        } else {
            for (int i = 0; i < kValues; ++i)
                box->put(QStringLiteral("d%1").arg(i), random ? randomLike(state, kValueSize) : recordLike(i));
        }
        const QString path = box->path();
        box->close();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.remove();
        return files.emplace(id, std::move(bytes)).first->second;
    }
};

DamageBoxes& damageBoxes()
{
    static DamageBoxes b;
    return b;
}

// A size in bytes from /proc/self/status ("VmHWM:" the peak resident size,
// "VmRSS:" the current one).
long long residentSize(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field))) * 1024;
    }
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Args: kind, random values, damage (0: bit 28 of frame 0's length, 1: bit 31
// of frame 1's, 2: the one large last value cut in the middle).
void BM_OpenDamagedBox(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bool random = state.range(1) != 0;
    const int damage = static_cast<int>(state.range(2));
    const QByteArray& whole = damageBoxes().whole(kind >= 2, random, damage == 2);
    QByteArray bytes;
    if (damage == 2) {
        bytes = whole.left(whole.size() / 2);
    } else {
        qsizetype at = 0;
        for (int frame = 0; frame < damage; ++frame) {
            uint32_t length;
            memcpy(&length, whole.constData() + at, 4);
            at += length;
        }
        bytes = whole;
        bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ (damage == 0 ? 0x10 : 0x80));
    }
    const QString dir = damageBoxes().tmp.path() + QStringLiteral("/acilan");
    QDir().mkpath(dir);
    const QString name = QStringLiteral("hasarli");
    double refused = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QFile f(boxFilePath(dir, name));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        }
        for (const QString& copy : QDir(dir).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files))
            QFile::remove(dir + QLatin1Char('/') + copy);
        resetPeakResident();
        const long long before = residentSize("VmRSS:");
        state.ResumeTiming();
        try {
            auto box = BoxFile::open(name, dir, damageOptions(kind));
            benchmark::DoNotOptimize(box->length());
            box->close();
        } catch (const StorageError&) {
            refused = 1;
        }
        state.PauseTiming();
        added = std::max(added, static_cast<double>(residentSize("VmHWM:") - before));
        state.ResumeTiming();
    }
    state.counters["refused"] = refused;
    state.counters["peak_added_MB"] = added / 1e6;
}
BENCHMARK(BM_OpenDamagedBox)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 1})
    ->Args({2, 0, 0})
    ->Args({2, 0, 1})
    ->Args({3, 0, 0})
    ->Args({3, 0, 1})
    ->Args({0, 1, 2})
    ->Args({2, 1, 2})
    ->ArgNames({"kind", "random", "damage"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
