// The global search over 50,000 notes of about 2 KB (the seeded corpus of
// search_corpus.h) under 5,000 menus with titles of two to six words:
// - the first full build (both title indexes, the body index, the vocabulary)
//   and its install;
// - the median of 50 fixed queries through searchAllSmart (empty brand map, no
//   document texts), cycled in a fixed order so that every query misses the
//   query caches;
// - the same plain texts, lowered, in an in-memory SQLite FTS5 table: load
//   time and the median of the same queries as AND-ed prefix terms;
// - the memory of the built indexes against the corpus's UTF-8 size.
#include "core/turkish_text.h"
#include "notes/global_search.h"
#include "notes/note_search.h"
#include "search_corpus.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

using namespace rudo;

namespace {

constexpr int kMenuCount = 5000;

struct Corpus {
    MenuList menus;
    ContentList contents;
    std::size_t utf8Bytes = 0;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        bench::SearchCorpus notes = bench::makeSearchCorpus();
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
            out.utf8Bytes += std::size_t(notes.notes[i].noteText->toUtf8().size() + notes.notes[i].title.toUtf8().size());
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
        "amoksisilin", "parasetamol", "metformin", "ibuprofen", "hipertansiyon", "böbrek", "karaciğer",
        "gebelik", "kreatinin", "etkileşim", "amoks", "parase", "metfor", "hiperten", "kontrendik", "karaci",
        "etkile", "kreat", "reçe", "şuru", "sisilin", "setamol", "tansiyon", "rendikasyon", "ciğer", "leşim",
        "atinin", "formin", "profen", "apsül", "böbrek doz", "karaciğer metformin", "gebelik ilaç",
        "çocuk şurup", "tablet günde", "yan etki", "hasta reçete", "doz çocuk kg", "kreatinin egfr",
        "amoksisilin tablet günde", "parasetamol 500", "böbrek yetmezliği", "kan sulandırıcı", "emzirme",
        "d vitamini", "parasetamool", "metformn", "hipertansyon", "karaciger", "amoksisilim",
    };
    return q;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double g_rudoMedianMs = 0;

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
            + parts.vocabulary->memoryBytes();
        // The menu lookup (one node per menu; the texts are shared with the list),
        // the hidden set (empty here) and the note index's item list.
        bytes += c.menus->size() * (sizeof(QString) + sizeof(MenuNode) + 8);
        bytes += plan->notePlan->items.capacity() * sizeof(ContentItem);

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
    int empty = 0;
    int hinted = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            for (const QString& query : queries()) {
                QElapsedTimer timer;
                timer.start();
                const GlobalSearchResult r = searchAllSmart(brands, c.contents, {}, c.menus, query);
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (round == 0) {
                    empty += r.isEmpty() ? 1 : 0;
                    hinted += r.hint ? 1 : 0;
                }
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
    state.counters["median_ms"] = g_rudoMedianMs;
    state.counters["plain_median_ms"] = median(plainMs);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["empty_queries"] = empty;
    state.counters["hinted_queries"] = hinted;
}
BENCHMARK(BM_GlobalSearchSmartQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Fts {
    sqlite3* db = nullptr;
    double loadMs = 0;
};

Fts& fts()
{
    static Fts f = [] {
        Fts out;
        std::vector<QByteArray> texts;
        for (const ContentItem& item : *corpus().contents)
            texts.push_back(searchLower(plainNoteText(*item.noteText)).toUtf8());
        QElapsedTimer timer;
        timer.start();
        sqlite3_open(":memory:", &out.db);
        sqlite3_exec(out.db, "CREATE VIRTUAL TABLE notes USING fts5(body); BEGIN;", nullptr, nullptr, nullptr);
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
    }();
    return f;
}

// "tok1"* AND "tok2"* … of the query's lowered tokens.
QByteArray ftsQuery(const QString& query)
{
    QStringList terms;
    for (const QString& token : searchTokens(query)) {
        QString quoted = token;
        quoted.replace(u'"', QStringLiteral("\"\""));
        terms << u'"' + quoted + QStringLiteral("\"*");
    }
    return terms.join(QStringLiteral(" AND ")).toUtf8();
}

void BM_Fts5Load(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fts().db);
    state.counters["load_ms"] = fts().loadMs;
}
BENCHMARK(BM_Fts5Load)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fts5Queries(benchmark::State& state)
{
    sqlite3* db = fts().db;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM notes WHERE notes MATCH ?1 ORDER BY rank LIMIT 60", -1, &select, nullptr);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            for (const QString& query : queries()) {
                const QByteArray match = ftsQuery(query);
                QElapsedTimer timer;
                timer.start();
                sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
                int rows = 0;
                while (sqlite3_step(select) == SQLITE_ROW)
                    ++rows;
                sqlite3_reset(select);
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                benchmark::DoNotOptimize(rows);
            }
        }
    }
    sqlite3_finalize(select);
    const double fts5 = median(ms);
    state.counters["median_ms"] = fts5;
    if (g_rudoMedianMs > 0 && fts5 > 0)
        state.counters["rudo_per_fts5"] = g_rudoMedianMs / fts5;
}
BENCHMARK(BM_Fts5Queries)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
