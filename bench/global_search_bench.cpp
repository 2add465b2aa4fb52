// The global search over 50,000 notes of about 2 KB (the seeded corpus of
// search_corpus.h) under 5,000 menus with titles of two to six words:
// - the first full build (both title indexes, the body index, the vocabulary)
//   and its install;
// - the median, 90th and 99th percentile and maximum of 50 fixed queries
//   through searchAllSmart (empty brand map, no document texts), cycled in a
//   fixed order so that every query misses the query caches, and the five
//   slowest queries;
// - the same plain texts, lowered, in two in-memory SQLite FTS5 tables: one
//   with the default tokenizer (AND-ed word-prefix terms: it finds word starts
//   only) and one with the trigram tokenizer (AND-ed substrings, as RUDO finds
//   them): load time and the same statistics of the same queries, the ratios of
//   the medians, and the queries that each side answers with nothing;
// - the memory of the built indexes against the corpus's UTF-8 size.
#include "bench_support.h"
#include "core/turkish_text.h"
#include "notes/global_search.h"
#include "notes/note_search.h"
#include "search_corpus.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

using namespace rudo;

namespace {

using bench::median;

const int kMenuCount = bench::scaled(5000);

struct Corpus {
    MenuList menus;
    ContentList contents;
    std::size_t utf8Bytes = 0;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        bench::SearchCorpus notes = bench::makeSearchCorpus(bench::scaled(50000));
        std::mt19937 draw(4108);
        const auto below = [&draw](int n) { return int(draw() % uint32_t(n)); };
        std::vector<MenuNode> menus;
        menus.reserve(kMenuCount);
        for (int i = 0; i < kMenuCount; ++i) {
            MenuNode m;
            m.id = QStringLiteral("m%1").arg(i);
            const int words = 2 + below(5);
            QStringList title;
            for (int w = 0; w < words; ++w)
                title << notes.wordForms[below(w == 0 ? 3000 : 20000)];
            title[0] = turkishUpper(title[0].left(1)) + title[0].mid(1);
            m.title = title.join(u' ');
            // A tree: 50 roots, every other menu under an earlier one.
            if (i >= 50)
                m.parentId = QStringLiteral("m%1").arg(below(i));
            m.sortOrder = i;
            menus.push_back(std::move(m));
        }
        Corpus out;
        for (std::size_t i = 0; i < notes.notes.size(); ++i) {
            notes.notes[i].menuNodeId = QStringLiteral("m%1").arg(int(i % kMenuCount));
            out.utf8Bytes += std::size_t(notes.notes[i].noteText->toUtf8().size()
                                         + notes.notes[i].title.toUtf8().size());
        }
        for (const MenuNode& m : menus)
            out.utf8Bytes += std::size_t(m.title.toUtf8().size());
        out.menus = std::make_shared<const std::vector<MenuNode>>(std::move(menus));
        out.contents = std::make_shared<const std::vector<ContentItem>>(std::move(notes.notes));
        return out;
    }();
    return c;
}

// Whole words, word starts and middles, Turkish letters, several words, and
// some without hits so that the synonym and the correction paths run.
const QStringList& queries()
{
    static const QStringList q = {
        "amoksisilin",
        "parasetamol",
        "metformin",
        "ibuprofen",
        "hipertansiyon",
        "böbrek",
        "karaciğer",
        "gebelik",
        "kreatinin",
        "etkileşim",
        "amoks",
        "parase",
        "metfor",
        "hiperten",
        "kontrendik",
        "karaci",
        "etkile",
        "kreat",
        "reçe",
        "şuru",
        "sisilin",
        "setamol",
        "tansiyon",
        "rendikasyon",
        "ciğer",
        "leşim",
        "atinin",
        "formin",
        "profen",
        "apsül",
        "böbrek doz",
        "karaciğer metformin",
        "gebelik ilaç",
        "çocuk şurup",
        "tablet günde",
        "yan etki",
        "hasta reçete",
        "doz çocuk kg",
        "kreatinin egfr",
        "amoksisilin tablet günde",
        "parasetamol 500",
        "böbrek yetmezliği",
        "kan sulandırıcı",
        "emzirme",
        "d vitamini",
        "parasetamool",
        "metformn",
        "hipertansyon",
        "karaciger",
        "amoksisilim",
    };
    return q;
}

// The value below which the given share of the sorted values lies (nearest rank).
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t rank = std::size_t(std::ceil(share * double(values.size())));
    return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void putTimes(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["median_ms"] = median(ms);
    state.counters["p90_ms"] = percentile(ms, 0.90);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

double g_rudoMedianMs = 0;
// Per query: whether RUDO found nothing (titles and bodies, after synonyms and correction).
std::vector<bool> g_rudoEmpty;

void installAll()
{
    if (std::optional<SearchIndexPlan> plan = planSearchIndexes(corpus().contents, {}, corpus().menus))
        plan->install(buildSearchIndexParts(plan->job));
}

void BM_GlobalSearchFirstBuild(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) {
        std::optional<SearchIndexPlan> plan = planSearchIndexes(c.contents, {}, c.menus);
        if (!plan) {
            state.SkipWithError("indexes already built");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        SearchIndexParts parts = buildSearchIndexParts(plan->job);
        const double buildMs = double(timer.nsecsElapsed()) / 1e6;

        // Memory: every vector's capacity, the title caches and the vocabulary.
        std::size_t bytes = parts.menuIndex->memoryBytes() + parts.contentIndex->memoryBytes()
                            + parts.noteData->index.memoryBytes() + parts.noteData->lengths.capacity() * sizeof(int32_t)
                            + parts.vocabulary->memoryBytes() + parts.contentIdGroups.capacity() * sizeof(int32_t);
        // The menu lookup (one node per menu; the texts are shared with the list),
        // the hidden set (empty here) and the note index's item list.
        bytes += c.menus->size() * (sizeof(QString) + sizeof(MenuNode) + 8);
        bytes += plan->notePlan->items.capacity() * sizeof(ContentItem)
                 + plan->notePlan->positions.capacity() * sizeof(int32_t);
        // The shown flags per menu and per content item.
        bytes += c.menus->size() + c.contents->size();

        timer.restart();
        plan->install(std::move(parts));
        const double installMs = double(timer.nsecsElapsed()) / 1e6;

        state.counters["build_ms"] = buildMs;
        state.counters["install_ms"] = installMs;
        state.counters["corpus_utf8_MB"] = double(c.utf8Bytes) / 1e6;
        state.counters["index_MB"] = double(bytes) / 1e6;
        state.counters["index_per_utf8"] = double(bytes) / double(c.utf8Bytes);
    }
}
BENCHMARK(BM_GlobalSearchFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GlobalSearchSmartQueries(benchmark::State& state)
{
    const Corpus& c = corpus();
    installAll();
    const BrandMap brands;
    std::vector<double> ms;
    std::vector<double> slowest(std::size_t(queries().size()), 0); // per query, its slowest round
    int empty = 0;
    int hinted = 0;
    g_rudoEmpty.assign(std::size_t(queries().size()), false);
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            int q = 0;
            for (const QString& query : queries()) {
                QElapsedTimer timer;
                timer.start();
                const GlobalSearchResult r = searchAllSmart(brands, c.contents, {}, c.menus, query);
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                slowest[std::size_t(q)] = std::max(slowest[std::size_t(q)], ms.back());
                if (round == 0) {
                    empty += r.isEmpty() ? 1 : 0;
                    hinted += r.hint ? 1 : 0;
                    g_rudoEmpty[std::size_t(q)] = r.isEmpty();
                }
                ++q;
                benchmark::DoNotOptimize(r.bodyHits.data());
            }
        }
    }
    // The same queries through plain searchAll (no variants, no correction).
    std::vector<double> plainMs;
    for (int round = 0; round < 3; ++round) {
        for (const QString& query : queries()) {
            QElapsedTimer timer;
            timer.start();
            const GlobalSearchResult r = searchAll(c.contents, c.menus, query);
            plainMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(r.bodyHits.data());
        }
    }
    g_rudoMedianMs = median(ms);
    putTimes(state, ms);
    // The tail: the five slowest queries.
    std::vector<int> order(slowest.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return slowest[std::size_t(a)] > slowest[std::size_t(b)]; });
    QStringList tail;
    for (std::size_t k = 0; k < std::min<std::size_t>(5, order.size()); ++k)
        tail << QStringLiteral("%1 %2 ms").arg(queries()[order[k]]).arg(slowest[std::size_t(order[k])], 0, 'f', 1);
    fprintf(stderr, "RUDO en yavaş sorgular: %s\n", qPrintable(tail.join(QStringLiteral(", "))));
    state.counters["plain_median_ms"] = median(plainMs);
    state.counters["empty_queries"] = empty;
    state.counters["hinted_queries"] = hinted;
}
BENCHMARK(BM_GlobalSearchSmartQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

// An in-memory FTS5 database, closed with its owner: each is used by one
// benchmark and dropped after it, so that the next ones run without its memory.
struct Fts {
    sqlite3* db = nullptr;
    double loadMs = 0;

    Fts() = default;
    Fts(const Fts&) = delete;
    Fts& operator=(const Fts&) = delete;
    Fts(Fts&& other) noexcept : db(std::exchange(other.db, nullptr)), loadMs(other.loadMs) {}
    ~Fts() { sqlite3_close(db); }
};

// The lowered plain texts in an in-memory FTS5 table with the given tokenizer.
Fts loadFts(const char* create)
{
    Fts out;
    std::vector<QByteArray> texts;
    for (const ContentItem& item : *corpus().contents)
        texts.push_back(searchLower(plainNoteText(*item.noteText)).toUtf8());
    QElapsedTimer timer;
    timer.start();
    sqlite3_open(":memory:", &out.db);
    sqlite3_exec(out.db, create, nullptr, nullptr, nullptr);
    sqlite3_exec(out.db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(out.db, "INSERT INTO notes(rowid, body) VALUES (?1, ?2)", -1, &insert, nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        sqlite3_bind_int64(insert, 1, sqlite3_int64(i));
        sqlite3_bind_text(insert, 2, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(out.db, "COMMIT;", nullptr, nullptr, nullptr);
    out.loadMs = double(timer.nsecsElapsed()) / 1e6;
    return out;
}

// The query's lowered tokens as FTS5 strings AND-ed: "tok1"* AND "tok2"* …
// (word prefixes) or, for the trigram table, "tok1" AND "tok2" … (substrings;
// a token shorter than three characters matches nothing there).
QByteArray ftsQuery(const QString& query, bool prefix)
{
    QStringList terms;
    for (const QString& token : searchTokens(query)) {
        QString quoted = token;
        quoted.replace(u'"', QStringLiteral("\"\""));
        terms << u'"' + quoted + (prefix ? QStringLiteral("\"*") : QStringLiteral("\""));
    }
    return terms.join(QStringLiteral(" AND ")).toUtf8();
}

// The queries whose emptiness differs from RUDO's, as "query (RUDO: …)".
QString differences(const std::vector<bool>& ftsEmpty)
{
    QStringList out;
    for (std::size_t i = 0; i < ftsEmpty.size() && i < g_rudoEmpty.size(); ++i) {
        if (ftsEmpty[i] != g_rudoEmpty[i])
            out << queries()[qsizetype(i)]
                       + (g_rudoEmpty[i] ? QStringLiteral(" (yalnız FTS5)") : QStringLiteral(" (yalnız RUDO)"));
    }
    return out.join(QStringLiteral(", "));
}

void runFts(benchmark::State& state, Fts& table, bool prefix, const char* name)
{
    sqlite3* db = table.db;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM notes WHERE notes MATCH ?1 ORDER BY rank LIMIT 60", -1, &select, nullptr);
    std::vector<double> ms;
    std::vector<bool> empty(std::size_t(queries().size()), false);
    int emptyCount = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            int q = 0;
            for (const QString& query : queries()) {
                const QByteArray match = ftsQuery(query, prefix);
                QElapsedTimer timer;
                timer.start();
                sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
                int rows = 0;
                while (sqlite3_step(select) == SQLITE_ROW)
                    ++rows;
                sqlite3_reset(select);
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (round == 0) {
                    empty[std::size_t(q)] = rows == 0;
                    emptyCount += rows == 0 ? 1 : 0;
                }
                ++q;
                benchmark::DoNotOptimize(rows);
            }
        }
    }
    sqlite3_finalize(select);
    const double med = median(ms);
    putTimes(state, ms);
    state.counters["load_ms"] = table.loadMs;
    state.counters["empty_queries"] = emptyCount;
    if (g_rudoMedianMs > 0 && med > 0)
        state.counters[name] = g_rudoMedianMs / med;
    const QString differ = differences(empty);
    if (!differ.isEmpty())
        fprintf(stderr, "%s, farklı yanıtlanan sorgular: %s\n", name, qPrintable(differ));
}

void BM_Fts5Queries(benchmark::State& state)
{
    Fts table = loadFts("CREATE VIRTUAL TABLE notes USING fts5(body);");
    runFts(state, table, true, "rudo_per_fts5");
}
BENCHMARK(BM_Fts5Queries)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fts5TrigramQueries(benchmark::State& state)
{
    Fts table = loadFts("CREATE VIRTUAL TABLE notes USING fts5(body, tokenize='trigram');");
    runFts(state, table, false, "rudo_per_trigram");
}
BENCHMARK(BM_Fts5TrigramQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
