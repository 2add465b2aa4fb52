// Reading an announcements page as large as a fetch may be (4 MB), in shapes
// an ordinary page takes and in shapes that cost the HTML parser the square of
// the page or more, or that make cards nest or multiply. Every shape must end,
// parsed or refused ("refused" 1), within the time budget of a page and little
// more, with a bounded card list and cache text. Wall time: the parse runs in a
// child process. The counters per iteration: "child_cpu_s" and "program_cpu_s"
// (CPU seconds of the child, and of this process reading its output and making
// the cache text), "cards", "cache_kb" (the JSON text the service would store).
// "child_peak_mb" and "program_peak_mb" are the process's high-water marks:
// run one shape per process (--benchmark_filter) to read them per shape.
#include "central/announcement_service.h"
#include "central/titck_feed.h"
#include "core/app_errors.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace rudo;

namespace {

// `unit` repeated after `head` up to `bytes` (the largest page a fetch gives
// when 0).
QString pageOf(const QString& head, const QString& unit, qsizetype bytes = 0)
{
    const qsizetype size = bytes > 0 ? bytes : AnnouncementService::kMaxBytes;
    const QByteArray repeated = unit.toUtf8();
    QByteArray page = head.toUtf8();
    page.reserve(size);
    while (page.size() + repeated.size() <= size)
        page += repeated;
    return QString::fromUtf8(page);
}

const QString kCard = QStringLiteral(
    "<a href=\"/duyuru/geri-cekme-1\" class=\"announcement-v2-card\"><div class=\"announcement-v2-badges\">"
    "<span class=\"anno-badge anno-badge-date\"><i class=\"icon\"></i> 05.03.2026</span>"
    "<span class=\"anno-badge anno-badge-unit\">Denetim Hizmetleri Başkanlığı</span>"
    "<span class=\"anno-badge anno-badge-tag\">Geri Çekme</span></div>"
    "<h2 class=\"announcement-v2-title\">XYZ 500 mg Tablet serilerinin geri çekilmesi</h2>"
    "<div class=\"announcement-v2-desc\"><p>Firma tarafından</p><p>bildirilmiştir.</p></div></a>\n");

// Inside SVG a link element nests in the one before: each card holds every
// card after it.
const QString kSvgCard = QStringLiteral("<a href=/d class=announcement-v2-card><g class=announcement-v2-title>t</g>"
                                        "<g class=anno-badge-tag>t</g>");

// A card left open in a paragraph: the parser reopens it, title and all, in
// every later paragraph.
const QString kOpenCard = QStringLiteral(
    "<p><a href=/duyuru/1 class=announcement-v2-card><b class=announcement-v2-title>Başlık");

QString reopenedHead()
{
    QString head = QStringLiteral("<div>");
    for (int i = 0; i < 900; ++i)
        head += QStringLiteral("<b class=%1>").arg(i);
    return head + QStringLiteral("</div>");
}

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void AnnouncementsPage(benchmark::State& state, const QString& head, const QString& unit, qsizetype bytes)
{
    const QString page = pageOf(head, unit, bytes);
    int refused = 0;
    qsizetype cards = 0;
    qsizetype cache = 0;
    const QDateTime fetchedAt(QDate(2026, 3, 5), QTime(9, 30));
    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double programBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        try {
            const QList<Announcement> items = parseAnnouncements(page, titckAnnouncementsPage());
            cards = items.size();
            cache = qsizetype(AnnouncementService::cacheText(items, fetchedAt).size());
        } catch (const FormatError&) {
            ++refused;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["page_kb"] = double(page.toUtf8().size()) / 1024.0;
    state.counters["refused"] = double(refused) / iterations;
    state.counters["cards"] = double(cards);
    state.counters["cache_kb"] = double(cache) / 1024.0;
    state.counters["child_cpu_s"] = (cpuSeconds(RUSAGE_CHILDREN) - childBefore) / iterations;
    state.counters["program_cpu_s"] = (cpuSeconds(RUSAGE_SELF) - programBefore) / iterations;
    state.counters["child_peak_mb"] = peakMegabytes(RUSAGE_CHILDREN);
    state.counters["program_peak_mb"] = peakMegabytes(RUSAGE_SELF);
}

#define PAGE_SHAPE(name, head, unit, bytes)                                                                            \
    BENCHMARK_CAPTURE(AnnouncementsPage, name, head, unit, bytes)->Unit(benchmark::kMillisecond)->UseRealTime()

PAGE_SHAPE(cards, QString(), kCard, 0);
PAGE_SHAPE(bare_cards, QString(),
           QStringLiteral("<a href=/d class=announcement-v2-card><b class=announcement-v2-title>t</b></a>"), 0);
PAGE_SHAPE(long_cards, QString(),
           QStringLiteral("<a href=/d class=announcement-v2-card><h2 class=announcement-v2-title>%1</h2>"
                          "<p class=announcement-v2-desc>%1</p></a>")
               .arg(QStringLiteral("uzun \"metin\" ").repeated(400)),
           0);
PAGE_SHAPE(text, QString(), QStringLiteral("x"), 0);
PAGE_SHAPE(long_title, QStringLiteral("<a href=/d class=announcement-v2-card><h2 class=announcement-v2-title>"),
           QStringLiteral("uzun başlık "), 0);
PAGE_SHAPE(deep_spans, QString(), QStringLiteral("<span>"), 0);
PAGE_SHAPE(deep_divs, QString(), QStringLiteral("<div>"), 0);
PAGE_SHAPE(deep_bold, QString(), QStringLiteral("<b>"), 0);
PAGE_SHAPE(ruby_parts, QString(), QStringLiteral("<hr>text<rp></p><p>"), 0);
PAGE_SHAPE(reopened_italics, QString(), QStringLiteral("<i>x"), 0);
PAGE_SHAPE(reopened_900, reopenedHead(), QStringLiteral("<div>x</div>"), 0);
PAGE_SHAPE(nested_tables, QString(), QStringLiteral("<table><td>"), 0);
PAGE_SHAPE(svg_nested_cards_282k, QStringLiteral("<svg>"), kSvgCard, 282 * 1024);
PAGE_SHAPE(svg_nested_cards, QStringLiteral("<svg>"), kSvgCard, 0);
PAGE_SHAPE(open_card_paragraphs_1200k, kOpenCard, QStringLiteral("<p>x"), 1200 * 1024);
PAGE_SHAPE(open_card_paragraphs, kOpenCard, QStringLiteral("<p>x"), 0);

} // namespace
