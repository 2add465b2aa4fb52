// The note body index over 50,000 notes of about 2 KB (the seeded corpus of
// search_corpus.h):
// - buildNoteIndexData against lowering every plain text and counting its
//   words into a QHash<QString, int>;
// - one cold SubstringIndex::counts (50 tokens, median) against a
//   QString::indexOf scan of the same token over all lowered texts;
// - the index's memory against the corpus's UTF-8 size.
#include "bench_support.h"
#include "core/substring_index.h"
#include "core/turkish_text.h"
#include "notes/note_search.h"
#include "search_corpus.h"

#include <QElapsedTimer>
#include <QHash>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace rudo;
using rudo::bench::SearchCorpus;

namespace {

using bench::median;

// Built once, on the first call, and kept for the whole run, as are the other cached inputs below.
// Each helper calls the one it depends on, so a benchmark need only ask for the last one, but
// should do so before its timed loop.
const SearchCorpus& corpus()
{
    static const SearchCorpus c = bench::makeSearchCorpus(bench::scaled(50000));
    return c;
}

const NoteIndexSource& source()
{
    // The lambda returns the planned source by value, so it outlives the local index and the plan
    // it came from.
    static const NoteIndexSource s = [] {
        NoteSearchIndex index;
        auto contents = std::make_shared<const std::vector<ContentItem>>(corpus().notes);
        return index.plan(contents, {})->source;
    }();
    return s;
}

// Starts from the same texts that buildNoteIndexData receives, so the baselines and the index work
// on one corpus.
const std::vector<QString>& plainTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        for (const QString& text : source().texts)
            out.push_back(plainNoteText(text));
        return out;
    }();
    return texts;
}

const std::vector<QString>& loweredTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        for (const QString& text : plainTexts())
            out.push_back(searchLower(text));
        return out;
    }();
    return texts;
}

// A build of its own, outside timing, shared by the memory counters and BM_CountsCold. The
// reference is not const because BM_CountsCold takes a mutable SubstringIndex from it.
NoteIndexData& builtData()
{
    static NoteIndexData data = buildNoteIndexData(source());
    return data;
}

const QStringList& tokens()
{
    static const QStringList t = bench::searchCorpusTokens(corpus());
    return t;
}

void BM_BuildNoteIndexData(benchmark::State& state)
{
    const NoteIndexSource& src = source();
    // Counts the source texts as they stand before plainNoteText, so index_per_utf8 relates the
    // index to the raw note bodies.
    std::size_t utf8 = 0;
    for (const QString& text : src.texts)
        utf8 += std::size_t(text.toUtf8().size());
    for (auto _ : state) {
        NoteIndexData data = buildNoteIndexData(src);
        benchmark::DoNotOptimize(data.index.postings.data());
    }
    const NoteIndexData& data = builtData();
    // The note lengths are added by capacity, not size, so that reserved but unused room counts as
    // memory too.
    const double indexBytes = double(data.index.memoryBytes() + data.lengths.capacity() * sizeof(int32_t));
    state.counters["notes"] = double(src.texts.size());
    state.counters["corpus_utf8_MB"] = double(utf8) / 1e6;
    state.counters["index_MB"] = indexBytes / 1e6;
    state.counters["index_per_utf8"] = indexBytes / double(utf8);
    state.counters["words"] = double(data.index.wordStarts.size() - 1);
    state.counters["pool_units"] = double(data.index.pool.size());
    state.counters["postings"] = double(data.index.postings.size());
}
BENCHMARK(BM_BuildNoteIndexData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildBaselineLowerAndCountWords(benchmark::State& state)
{
    // The plain texts are ready before the loop starts, so the time covers lowering and word
    // counting, not plainNoteText.
    const std::vector<QString>& texts = plainTexts();
    for (auto _ : state) {
        QHash<QString, int> words;
        for (const QString& plain : texts) {
            const QString lowered = searchLower(plain);
            const qsizetype n = lowered.size();
            qsizetype i = 0;
            // Cuts words at search spaces. In " ab c" the first pass skips to 1 and takes 1 to 3,
            // "ab"; the second takes 4 to 5, "c".
            while (i < n) {
                while (i < n && isSearchSpace(lowered[i].unicode()))
                    ++i;
                const qsizetype begin = i;
                while (i < n && !isSearchSpace(lowered[i].unicode()))
                    ++i;
                // Trailing spaces leave begin equal to n with no word behind it; without this test
                // an empty word would be counted.
                if (i > begin)
                    ++words[lowered.sliced(begin, i - begin)];
            }
        }
        benchmark::DoNotOptimize(words.size());
        // Set inside the loop because the hash dies with each iteration; the last value stays.
        state.counters["distinct_words"] = double(words.size());
    }
}
BENCHMARK(BM_BuildBaselineLowerAndCountWords)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each of the 50 tokens once per iteration; with more tokens than the cache
// holds, every ask is cold. The counter is the median of one ask.
void BM_CountsCold(benchmark::State& state)
{
    SubstringIndex& index = builtData().index;
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString& token : tokens()) {
            // One timer per ask keeps the vector's growth and the drawing of the tokens out of the
            // median. Three iterations of 50 tokens give 150 samples.
            QElapsedTimer timer;
            timer.start();
            const std::vector<uint8_t>& counts = index.counts(token);
            micros.push_back(double(timer.nsecsElapsed()) / 1e3);
            benchmark::DoNotOptimize(counts.data());
        }
    }
    state.counters["median_us"] = median(micros);
}
BENCHMARK(BM_CountsCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same counts by scanning every lowered text with QString::indexOf.
void BM_CountsScanBaseline(benchmark::State& state)
{
    const std::vector<QString>& texts = loweredTexts();
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString& token : tokens()) {
            QElapsedTimer timer;
            timer.start();
            // Allocating the result is part of the timed scan.
            std::vector<uint8_t> counts(texts.size(), 0);
            for (std::size_t d = 0; d < texts.size(); ++d) {
                int found = 0;
                // Hits do not overlap: "aaa" in "aaaaaa" counts 2, at 0 and 3. Stopping at 255
                // keeps the count within uint8_t. Tokens have at least three characters, so the
                // position moves on after each hit.
                for (qsizetype at = texts[d].indexOf(token); at >= 0 && found < 255;
                     at = texts[d].indexOf(token, at + token.size()))
                    ++found;
                counts[d] = uint8_t(found);
            }
            micros.push_back(double(timer.nsecsElapsed()) / 1e3);
            benchmark::DoNotOptimize(counts.data());
        }
    }
    state.counters["median_us"] = median(micros);
}
BENCHMARK(BM_CountsScanBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
