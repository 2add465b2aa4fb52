// Reading an announcements page as large as a fetch may be (4 MB), in shapes
// an ordinary page takes and in shapes that cost the HTML parser the square of
// the page or more. Every shape must end, parsed or refused ("refused" 1),
// within the time budget of a page and little more. Wall time: the parse runs in
// a child process.
#include "central/announcement_service.h"
#include "central/titck_feed.h"
#include "core/app_errors.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

// `unit` repeated up to the size of the largest page a fetch gives.
QString pageOf(const QString& head, const QString& unit)
{
    const QByteArray bytes = unit.toUtf8();
    QByteArray page = head.toUtf8();
    page.reserve(AnnouncementService::kMaxBytes);
    while (page.size() + bytes.size() <= AnnouncementService::kMaxBytes)
        page += bytes;
    return QString::fromUtf8(page);
}

const QString kCard = QStringLiteral(
    "<a href=\"/duyuru/geri-cekme-1\" class=\"announcement-v2-card\"><div class=\"announcement-v2-badges\">"
    "<span class=\"anno-badge anno-badge-date\"><i class=\"icon\"></i> 05.03.2026</span>"
    "<span class=\"anno-badge anno-badge-unit\">Denetim Hizmetleri Başkanlığı</span>"
    "<span class=\"anno-badge anno-badge-tag\">Geri Çekme</span></div>"
    "<h2 class=\"announcement-v2-title\">XYZ 500 mg Tablet serilerinin geri çekilmesi</h2>"
    "<div class=\"announcement-v2-desc\"><p>Firma tarafından</p><p>bildirilmiştir.</p></div></a>\n");

QString reopenedHead()
{
    QString head = QStringLiteral("<div>");
    for (int i = 0; i < 900; ++i)
        head += QStringLiteral("<b class=%1>").arg(i);
    return head + QStringLiteral("</div>");
}

void AnnouncementsPage(benchmark::State& state, const QString& head, const QString& unit)
{
    const QString page = pageOf(head, unit);
    int refused = 0;
    qsizetype cards = 0;
    for (auto _ : state) {
        try {
            cards = parseAnnouncements(page, titckAnnouncementsPage()).size();
        } catch (const FormatError&) {
            ++refused;
        }
    }
    state.counters["refused"] = double(refused) / double(state.iterations());
    state.counters["cards"] = double(cards);
}

BENCHMARK_CAPTURE(AnnouncementsPage, cards, QString(), kCard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, bare_cards, QString(),
                  QStringLiteral("<a href=/d class=announcement-v2-card><b class=announcement-v2-title>t</b></a>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, text, QString(), QStringLiteral("x"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, deep_spans, QString(), QStringLiteral("<span>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, deep_divs, QString(), QStringLiteral("<div>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, deep_bold, QString(), QStringLiteral("<b>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, ruby_parts, QString(), QStringLiteral("<hr>text<rp></p><p>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, reopened_italics, QString(), QStringLiteral("<i>x"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, reopened_900, reopenedHead(), QStringLiteral("<div>x</div>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnnouncementsPage, nested_tables, QString(), QStringLiteral("<table><td>"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
