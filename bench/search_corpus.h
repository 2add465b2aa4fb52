#pragma once
// A seeded corpus of reference notes for the search benchmarks: Turkish-like
// prose drawn Zipf-wise from about 60,000 word forms (Turkish letters, stems
// with suffixes, punctuation stuck to words), with some field notes, note
// links and image lines. The same seed gives the same corpus on every machine.
#include "reference/content_item.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace rudo::bench {

struct SearchCorpus {
    std::vector<ContentItem> notes; // note items: id, menu, title and a ~2 KB text
    QStringList wordForms;          // every word form, most frequent first
};

// `noteCount` notes of about `noteLength` characters each.
SearchCorpus makeSearchCorpus(int noteCount = 50000, int noteLength = 2000, uint32_t seed = 20261214);

// `count` query tokens (lowered pieces of 3 to 7 characters of word forms
// spread over the frequency ranks), drawn with the given seed.
QStringList searchCorpusTokens(const SearchCorpus& corpus, int count = 50, uint32_t seed = 7);

} // namespace rudo::bench
