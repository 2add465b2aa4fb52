// The merged events list as the events screen reads it on every keystroke:
// EventsService::all() with 300 remote and 300 local stored events of full
// length, against a plain nlohmann::json::parse of the same two stored texts in
// the same run. The ratio of the two is the figure to watch (aim: at most 4x).
#include "bench_support.h"
#include "central/central_boxes.h"
#include "central/events_service.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

std::string eventsText(const char* prefix, int count)
{
    Record list = Record::array();
    for (int i = 0; i < count; ++i) {
        PharmaEvent e;
        e.id = QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i);
        e.title = QStringLiteral("%1. Ulusal Eczacılık ve Farmasötik Bilimler Kongresi").arg(i);
        e.kind = kAllEventKinds[i % 5];
        e.start = QDate(2026, 1, 1).addDays(i);
        e.end = e.start.addDays(i % 4);
        e.international = i % 3 == 0;
        e.online = i % 2 == 0;
        e.country = QStringLiteral("Türkiye");
        e.city = QStringLiteral("İstanbul");
        e.organizer = QStringLiteral("Türk Eczacıları Birliği ve Eczacılık Fakülteleri Dekanlar Konseyi");
        e.url = QStringLiteral("https://kongre.example/etkinlik/%1").arg(i);
        e.source = QStringLiteral("Kongre resmî sitesi");
        if (i % 2)
            e.verifiedAt = QDate(2025, 12, 1);
        e.note = QStringLiteral("Erken kayıt indirimi ay sonunda kapanıyor; konaklama kongre otelinde.");
        list.push_back(e.toMap());
    }
    return list.dump();
}

struct Fixture {
    Fixture()
    {
        BoxStore::init(dir.path());
        remoteText = eventsText("r", bench::scaled(300));
        localText = eventsText("l", bench::scaled(300));
        BoxStore::openBox(kDataPackMetaBoxName)->put(kNoticeEventsKey, remoteText);
        BoxStore::openBox(kSettingsBox)->put(kLocalEventsKey, localText);
    }
    QTemporaryDir dir;
    std::string remoteText;
    std::string localText;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void EventsAll(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        std::vector<PharmaEvent> all = EventsService::instance().all();
        benchmark::DoNotOptimize(all.data());
    }
}
BENCHMARK(EventsAll)->Unit(benchmark::kMicrosecond);

void EventsJsonParseBaseline(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        auto remote = nlohmann::json::parse(f.remoteText);
        auto local = nlohmann::json::parse(f.localText);
        benchmark::DoNotOptimize(remote.size() + local.size());
    }
}
BENCHMARK(EventsJsonParseBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
