/*
 * Computes the difference of two texts as an ordered list of deleted, equal and inserted pieces.
 * diffTexts turns both strings into code points; main strips what they share at the ends, and
 * compute settles the rest or splits it and hands the parts back to main. cleanupMerge tidies the
 * joined results, and cleanupSemantic then makes the list easier to read. Through all steps the
 * equal and deleted pieces joined give the first text, the equal and inserted ones the second. One
 * deadline is shared by the whole recursion.
 */
#include "core/text_diff.h"

#include "core/run_heavy.h"

#include <QChar>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rudo {
namespace {

// The texts are compared as sequences of code points; a lone surrogate stays
// a value of its own. The line pre-pass codes each distinct line as one value
// above the Unicode range.
using Str = std::u32string;
using View = std::u32string_view;
using Clock = std::chrono::steady_clock;

enum Op { kDelete = -1, kEqual = 0, kInsert = 1 };

struct Diff {
    int op;
    Str text;
};
using Diffs = std::vector<Diff>;

// One past the last Unicode code point, 0x10FFFF, so a line code cannot equal a character. A code
// minus this base is the line's index in lineMode's table.
constexpr char32_t kLineCodeBase = 0x110000;

// Joins each surrogate pair into one value, so no later cut can fall inside a pair: D83D DE00
// becomes 0x1F600. A high surrogate at the very end is copied alone.
Str toCodePoints(const QString& text)
{
    Str out;
    out.reserve(std::size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Undoes toCodePoints, lone surrogates included. Line codes must have been turned back into text
// before they get here.
QString toQString(const Str& text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    for (char32_t c : text) {
        if (c >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

std::size_t commonPrefix(View a, View b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Ignores any shared prefix, so a caller that cuts both must cut the prefix first: for "aaa" and
// "aa" both counts would be 2 and overlap.
std::size_t commonSuffix(View a, View b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

bool startsWith(View text, View part) { return text.substr(0, part.size()) == part; }
bool endsWith(View text, View part)
{
    return text.size() >= part.size() && text.substr(text.size() - part.size()) == part;
}

// The length of the longest suffix of a that is a prefix of b.
std::size_t commonOverlap(View a, View b)
{
    if (a.empty() || b.empty())
        return 0;
    if (a.size() > b.size())
        a = a.substr(a.size() - b.size());
    else if (a.size() < b.size())
        b = b.substr(0, a.size());
    const std::size_t length = a.size();
    if (a == b)
        return length;
    // Jumps instead of trying every length: if the last `size` characters of a first occur in b at
    // `found`, no untested overlap is shorter than size + found. For "abcd" and "cdxy", "d" is
    // found at 1, so size becomes 2 and "cd" matches; "bcd" is not found, which ends the search
    // with 2.
    std::size_t best = 0;
    std::size_t size = 1;
    while (true) {
        const View pattern = a.substr(length - size);
        const std::size_t found = b.find(pattern);
        if (found == View::npos)
            return best;
        size += found;
        if (found == 0 || a.substr(length - size) == b.substr(0, size)) {
            best = size;
            ++size;
        }
    }
}

// The steps call each other: compute, lineMode and bisectSplit come back to main with smaller or
// coarser texts. Only main calls compute, which relies on the shared ends being stripped already.
class Differ {
public:
    explicit Differ(Clock::time_point deadline) : m_deadline(deadline) {}

    Diffs main(Str a, Str b, bool checkLines)
    {
        if (a == b) {
            Diffs d;
            if (!a.empty())
                d.push_back({kEqual, std::move(a)});
            return d;
        }
        const std::size_t prefix = commonPrefix(a, b);
        Str head = a.substr(0, prefix);
        a.erase(0, prefix);
        b.erase(0, prefix);
        const std::size_t suffix = commonSuffix(a, b);
        Str tail = a.substr(a.size() - suffix);
        a.resize(a.size() - suffix);
        b.resize(b.size() - suffix);

        Diffs d = compute(a, b, checkLines);
        if (!head.empty())
            d.insert(d.begin(), {kEqual, std::move(head)});
        if (!tail.empty())
            d.push_back({kEqual, std::move(tail)});
        cleanupMerge(d);
        return d;
    }

    static void cleanupMerge(Diffs& d);
    static void cleanupSemantic(Diffs& d);

private:
    // Asked once per round of bisect and nowhere else, so the cleanup passes still run in full
    // after the limit.
    bool pastDeadline() const { return Clock::now() > m_deadline; }

    Diffs compute(const Str& a, const Str& b, bool checkLines)
    {
        if (a.empty())
            return {{kInsert, b}};
        if (b.empty())
            return {{kDelete, a}};
        const bool aLonger = a.size() > b.size();
        const Str& longText = aLonger ? a : b;
        const Str& shortText = aLonger ? b : a;
        // The shorter text lies whole inside the longer: "abcd" against "bc" gives delete "a",
        // equal "bc", delete "d". With the shared ends gone, both outer pieces are non-empty.
        if (const std::size_t i = longText.find(shortText); i != Str::npos) {
            const int op = aLonger ? kDelete : kInsert;
            return {{op, longText.substr(0, i)}, {kEqual, shortText}, {op, longText.substr(i + shortText.size())}};
        }
        // The search above failed, so this one character occurs nowhere in the longer text. The
        // exit also guarantees bisect two characters on each side, which its array indices need.
        if (shortText.size() == 1)
            return {{kDelete, a}, {kInsert, b}};
        if (auto hm = halfMatch(a, b)) {
            Diffs d = main(std::move(hm->a1), std::move(hm->b1), checkLines);
            d.push_back({kEqual, std::move(hm->common)});
            Diffs rest = main(std::move(hm->a2), std::move(hm->b2), checkLines);
            d.insert(d.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
            return d;
        }
        if (checkLines && a.size() > 100 && b.size() > 100)
            return lineMode(a, b);
        return bisect(a, b);
    }

    struct HalfMatch {
        Str a1, a2, b1, b2, common;
    };

    // A common middle at least half as long as the longer text splits the
    // problem in two (faster, possibly not minimal).
    static std::optional<HalfMatch> halfMatch(const Str& a, const Str& b)
    {
        const bool aLonger = a.size() > b.size();
        const Str& longText = aLonger ? a : b;
        const Str& shortText = aLonger ? b : a;
        // A shorter text below half the longer one cannot hold a middle of the required length,
        // and below 4 characters the seed of a quarter would be empty.
        if (longText.size() < 4 || shortText.size() * 2 < longText.size())
            return std::nullopt;
        // A common part covering half of the longer text contains its second or its third quarter,
        // so two seeds are enough. For 10 characters they start at 3 and 5 and are 2 long.
        auto first = halfMatchAt(longText, shortText, (longText.size() + 3) / 4);
        auto second = halfMatchAt(longText, shortText, (longText.size() + 1) / 2);
        std::optional<HalfMatch> hm;
        if (!first && !second)
            return std::nullopt;
        if (!second)
            hm = std::move(first);
        else if (!first)
            hm = std::move(second);
        else
            hm = first->common.size() > second->common.size() ? std::move(first) : std::move(second);
        // halfMatchAt fills a* with the longer text's parts.
        if (!aLonger) {
            std::swap(hm->a1, hm->b1);
            std::swap(hm->a2, hm->b2);
        }
        return hm;
    }

    // Grows each occurrence of the seed in both directions and keeps the longest. For "1234567890"
    // and "a345678z" with i = 3, the seed "45" sits at 2 in the shorter text and grows to 5
    // forward and 1 back: common is "345678", with "12", "90", "a" and "z" left over. Six is at
    // least half of ten, so it is accepted.
    static std::optional<HalfMatch> halfMatchAt(const Str& longText, const Str& shortText, std::size_t i)
    {
        const View lv(longText);
        const View sv(shortText);
        const View seed = lv.substr(i, longText.size() / 4);
        std::size_t bestPrefix = 0, bestSuffix = 0, bestJ = 0, bestLength = 0;
        bool found = false;
        for (std::size_t j = sv.find(seed); j != View::npos; j = sv.find(seed, j + 1)) {
            const std::size_t prefix = commonPrefix(lv.substr(i), sv.substr(j));
            const std::size_t suffix = commonSuffix(lv.substr(0, i), sv.substr(0, j));
            if (bestLength < prefix + suffix) {
                bestLength = prefix + suffix;
                bestPrefix = prefix;
                bestSuffix = suffix;
                bestJ = j;
                found = true;
            }
        }
        if (!found || bestLength * 2 < longText.size())
            return std::nullopt;
        HalfMatch hm;
        hm.common = shortText.substr(bestJ - bestSuffix, bestLength);
        hm.a1 = longText.substr(0, i - bestSuffix);
        hm.a2 = longText.substr(i + bestPrefix);
        hm.b1 = shortText.substr(0, bestJ - bestSuffix);
        hm.b2 = shortText.substr(bestJ + bestPrefix);
        return hm;
    }

    // Diffs whole lines first, then the replaced blocks character by character.
    Diffs lineMode(const Str& a, const Str& b)
    {
        // One table serves both texts, so equal lines get equal codes. A line includes its line
        // feed, so a last line without one differs from the same words followed by one.
        std::vector<Str> lines;
        std::unordered_map<Str, char32_t> codes;
        const auto encode = [&](const Str& text) {
            Str out;
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find(U'\n', start);
                end = end == Str::npos ? text.size() : end + 1;
                Str line = text.substr(start, end - start);
                auto it = codes.find(line);
                if (it == codes.end()) {
                    it = codes.emplace(line, kLineCodeBase + char32_t(lines.size())).first;
                    lines.push_back(std::move(line));
                }
                out.push_back(it->second);
                start = end;
            }
            return out;
        };
        Str codedA = encode(a);
        Str codedB = encode(b);
        Diffs d = main(std::move(codedA), std::move(codedB), false);
        // Codes are expanded before cleanupSemantic, which weighs pieces by their character count
        // and looks at the characters at their edges.
        for (Diff& diff : d) {
            Str text;
            for (char32_t c : diff.text)
                text += lines[c - kLineCodeBase];
            diff.text = std::move(text);
        }
        cleanupSemantic(d);

        // An empty equality as end mark: without it a replacement at the very end would never
        // reach the default branch and would stay whole lines.
        d.push_back({kEqual, Str()});
        std::size_t pointer = 0;
        int deletes = 0, inserts = 0;
        Str deleted, inserted;
        while (pointer < d.size()) {
            switch (d[pointer].op) {
            case kInsert:
                ++inserts;
                inserted += d[pointer].text;
                break;
            case kDelete:
                ++deletes;
                deleted += d[pointer].text;
                break;
            default:
                if (deletes >= 1 && inserts >= 1) {
                    const std::size_t from = pointer - std::size_t(deletes + inserts);
                    d.erase(d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(pointer));
                    Diffs sub = main(std::move(deleted), std::move(inserted), false);
                    d.insert(d.begin() + std::ptrdiff_t(from), std::make_move_iterator(sub.begin()),
                             std::make_move_iterator(sub.end()));
                    // The equality that closed the run now sits right behind the new pieces;
                    // ++pointer below steps past it.
                    pointer = from + sub.size();
                }
                deletes = inserts = 0;
                deleted.clear();
                inserted.clear();
                break;
            }
            ++pointer;
        }
        d.pop_back();
        return d;
    }

    // Myers' middle snake, searched from both ends; past the deadline the
    // texts count as wholly replaced.
    Diffs bisect(const Str& a, const Str& b)
    {
        // v1[offset + k] is the furthest position x in a reached from the front on diagonal k = x
        // - y, y being the position in b; v2 holds the same counted from the ends, and -1 means
        // not reached. For "cat" and "map", in round d = 2 both searches cross the shared "a": the
        // front one stands at 2, the back one 2 from the end, and 2 >= 3 - 2 splits the texts at
        // (2, 2) into "ca"/"ma" and "t"/"p".
        const long n1 = long(a.size());
        const long n2 = long(b.size());
        const long maxD = (n1 + n2 + 1) / 2;
        const long offset = maxD;
        const long length = 2 * maxD;
        std::vector<long> v1(std::size_t(length), -1);
        std::vector<long> v2(std::size_t(length), -1);
        // Round d = 0 reads the neighbour at offset + 1. With two or more characters on each side
        // maxD is at least 2, so this index exists.
        v1[std::size_t(offset + 1)] = 0;
        v2[std::size_t(offset + 1)] = 0;
        const long delta = n1 - n2;
        // The number of edits has the parity of n1 + n2, hence of delta. In round d the front
        // search moves while the back one has done d - 1, an odd total, so it can close only an
        // odd path; the back search closes the even ones.
        const bool front = delta % 2 != 0;
        // How far the range of diagonals has shrunk at each end: paths that ran off a text are not
        // extended further. Diagonals of one round lie 2 apart.
        long k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (long d = 0; d < maxD; ++d) {
            if (pastDeadline())
                break;
            for (long k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const long k1o = offset + k1;
                // Continues from the neighbouring diagonal that got further: from k1 + 1 by
                // inserting a character of b (x stays), from k1 - 1 by deleting one of a (x grows
                // by 1). The outermost diagonals have one neighbour each.
                long x1 = (k1 == -d || (k1 != d && v1[std::size_t(k1o - 1)] < v1[std::size_t(k1o + 1)]))
                              ? v1[std::size_t(k1o + 1)]
                              : v1[std::size_t(k1o - 1)] + 1;
                long y1 = x1 - k1;
                while (x1 < n1 && y1 < n2 && a[std::size_t(x1)] == b[std::size_t(y1)]) {
                    ++x1;
                    ++y1;
                }
                v1[std::size_t(k1o)] = x1;
                if (x1 > n1) {
                    k1end += 2;
                } else if (y1 > n2) {
                    k1start += 2;
                } else if (front) {
                    // Back diagonal k2 is front diagonal delta - k2, and n1 - v2 turns a count
                    // from the end into a position. The mirrored index can fall outside the array,
                    // hence the range test.
                    const long k2o = offset + delta - k1;
                    if (k2o >= 0 && k2o < length && v2[std::size_t(k2o)] != -1) {
                        const long x2 = n1 - v2[std::size_t(k2o)];
                        if (x1 >= x2)
                            return bisectSplit(a, b, std::size_t(x1), std::size_t(y1));
                    }
                }
            }
            for (long k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const long k2o = offset + k2;
                long x2 = (k2 == -d || (k2 != d && v2[std::size_t(k2o - 1)] < v2[std::size_t(k2o + 1)]))
                              ? v2[std::size_t(k2o + 1)]
                              : v2[std::size_t(k2o - 1)] + 1;
                long y2 = x2 - k2;
                while (x2 < n1 && y2 < n2 && a[std::size_t(n1 - x2 - 1)] == b[std::size_t(n2 - y2 - 1)]) {
                    ++x2;
                    ++y2;
                }
                v2[std::size_t(k2o)] = x2;
                if (x2 > n1) {
                    k2end += 2;
                } else if (y2 > n2) {
                    k2start += 2;
                } else if (!front) {
                    const long k1o = offset + delta - k2;
                    if (k1o >= 0 && k1o < length && v1[std::size_t(k1o)] != -1) {
                        const long x1 = v1[std::size_t(k1o)];
                        const long y1 = offset + x1 - k1o;
                        if (x1 >= n1 - x2)
                            return bisectSplit(a, b, std::size_t(x1), std::size_t(y1));
                    }
                }
            }
        }
        // Reached when time is up or the searches never met, as with "ab" and "cd" after rounds 0
        // and 1.
        return {{kDelete, a}, {kInsert, b}};
    }

    Diffs bisectSplit(const Str& a, const Str& b, std::size_t x, std::size_t y)
    {
        Diffs d = main(a.substr(0, x), b.substr(0, y), false);
        Diffs rest = main(a.substr(x), b.substr(y), false);
        d.insert(d.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        return d;
    }

    Clock::time_point m_deadline;
};

// Joins neighbouring pieces of one kind, factors common prefixes and suffixes
// out of replacements, and slides single edits between equalities where that
// removes an equality.
void Differ::cleanupMerge(Diffs& d)
{
    d.push_back({kEqual, Str()});
    std::size_t pointer = 0;
    std::size_t deletes = 0, inserts = 0;
    Str deleted, inserted;
    while (pointer < d.size()) {
        switch (d[pointer].op) {
        case kInsert:
            ++inserts;
            inserted += d[pointer].text;
            ++pointer;
            break;
        case kDelete:
            ++deletes;
            deleted += d[pointer].text;
            ++pointer;
            break;
        default:
            // A run of several edits is rebuilt as at most one deletion followed by one insertion,
            // the order cleanupSemantic's overlap pass looks for. At the start of the list, delete
            // "ab", insert "ac" becomes equal "a", delete "b", insert "c".
            if (deletes + inserts > 1) {
                if (deletes != 0 && inserts != 0) {
                    std::size_t common = commonPrefix(inserted, deleted);
                    if (common != 0) {
                        const std::size_t at = pointer - deletes - inserts;
                        // The counters restart at each equality, so a run begins right after one
                        // or at the front of the list. In the latter case the new entry shifts
                        // pointer by one.
                        if (at > 0 && d[at - 1].op == kEqual) {
                            d[at - 1].text += inserted.substr(0, common);
                        } else {
                            d.insert(d.begin(), {kEqual, inserted.substr(0, common)});
                            ++pointer;
                        }
                        inserted.erase(0, common);
                        deleted.erase(0, common);
                    }
                    common = commonSuffix(inserted, deleted);
                    if (common != 0) {
                        d[pointer].text = inserted.substr(inserted.size() - common) + d[pointer].text;
                        inserted.resize(inserted.size() - common);
                        deleted.resize(deleted.size() - common);
                    }
                }
                pointer -= deletes + inserts;
                d.erase(d.begin() + std::ptrdiff_t(pointer), d.begin() + std::ptrdiff_t(pointer + deletes + inserts));
                if (!deleted.empty()) {
                    d.insert(d.begin() + std::ptrdiff_t(pointer), {kDelete, deleted});
                    ++pointer;
                }
                if (!inserted.empty()) {
                    d.insert(d.begin() + std::ptrdiff_t(pointer), {kInsert, inserted});
                    ++pointer;
                }
                ++pointer;
            } else if (pointer != 0 && d[pointer - 1].op == kEqual) {
                d[pointer - 1].text += d[pointer].text;
                d.erase(d.begin() + std::ptrdiff_t(pointer));
            } else {
                ++pointer;
            }
            deletes = inserts = 0;
            deleted.clear();
            inserted.clear();
            break;
        }
    }
    // The end mark may have taken in a common suffix; then it is real text and stays.
    if (!d.empty() && d.back().text.empty())
        d.pop_back();

    // A single edit between two equalities that can slide over one of them.
    bool changes = false;
    // Equal "A", insert "BA", equal "C" becomes insert "AB", equal "AC"; equal "A", insert "CB",
    // equal "C" becomes equal "AC", insert "BC". The size test comes first because d.size() - 1
    // would wrap around on an empty list.
    pointer = 1;
    while (d.size() >= 3 && pointer < d.size() - 1) {
        if (d[pointer - 1].op == kEqual && d[pointer + 1].op == kEqual) {
            const Str& prev = d[pointer - 1].text;
            const Str& next = d[pointer + 1].text;
            Str& edit = d[pointer].text;
            // An empty previous equality matches too and is dropped this way. prev and next refer
            // into d, so they are used before the erase.
            if (endsWith(edit, prev)) {
                edit = prev + edit.substr(0, edit.size() - prev.size());
                d[pointer + 1].text = prev + next;
                d.erase(d.begin() + std::ptrdiff_t(pointer - 1));
                changes = true;
            } else if (startsWith(edit, next)) {
                d[pointer - 1].text += next;
                edit = edit.substr(next.size()) + next;
                d.erase(d.begin() + std::ptrdiff_t(pointer + 1));
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes)
        cleanupMerge(d);
}

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

bool endsWithBlankLine(const Str& t)
{
    // \n\r?\n at the end
    const std::size_t n = t.size();
    if (n >= 2 && t[n - 1] == U'\n' && t[n - 2] == U'\n')
        return true;
    return n >= 3 && t[n - 1] == U'\n' && t[n - 2] == U'\r' && t[n - 3] == U'\n';
}

bool startsWithBlankLine(const Str& t)
{
    // ^\r?\n\r?\n
    std::size_t i = 0;
    if (i < t.size() && t[i] == U'\r')
        ++i;
    if (i >= t.size() || t[i] != U'\n')
        return false;
    ++i;
    if (i < t.size() && t[i] == U'\r')
        ++i;
    return i < t.size() && t[i] == U'\n';
}

bool isWordChar(char32_t c) { return c < kLineCodeBase && QChar::isLetterOrNumber(c); }
bool isBlank(char32_t c) { return c < kLineCodeBase && QChar::isSpace(c); }

// How well the boundary between one and two sits: 6 at an edge of the text,
// 5 at a blank line, 4 at a line break, 3 after a sentence end, 2 at a blank,
// 1 at other non-word characters, 0 inside a word.
int boundaryScore(const Str& one, const Str& two)
{
    if (one.empty() || two.empty())
        return 6;
    const char32_t c1 = one.back();
    const char32_t c2 = two.front();
    const bool nonWord1 = !isWordChar(c1);
    const bool nonWord2 = !isWordChar(c2);
    const bool blank1 = nonWord1 && isBlank(c1);
    const bool blank2 = nonWord2 && isBlank(c2);
    const bool break1 = blank1 && isLineBreak(c1);
    const bool break2 = blank2 && isLineBreak(c2);
    // Strongest test first, because one boundary can satisfy several: "end." before " Next" scores
    // 3 and not 2, "cat" before " sat" scores 2, "ca" before "t" scores 0.
    if ((break1 && endsWithBlankLine(one)) || (break2 && startsWithBlankLine(two)))
        return 5;
    if (break1 || break2)
        return 4;
    if (nonWord1 && !blank1 && blank2)
        return 3;
    if (blank1 || blank2)
        return 2;
    if (nonWord1 || nonWord2)
        return 1;
    return 0;
}

// Slides single edits between equalities to word and line boundaries.
void cleanupSemanticLossless(Diffs& d)
{
    std::size_t pointer = 1;
    while (d.size() >= 3 && pointer < d.size() - 1) {
        if (d[pointer - 1].op == kEqual && d[pointer + 1].op == kEqual) {
            Str equality1 = d[pointer - 1].text;
            Str edit = d[pointer].text;
            Str equality2 = d[pointer + 1].text;
            // Slides the edit as far left as it goes; the loop below then walks it right and
            // remembers the best place. Equal "The c", insert "at c", equal "ame." first becomes
            // "The", " cat", " came." with score 4. One step on, "The ", "cat ", "came." scores 4
            // as well; the steps after that score 0.
            if (const std::size_t offset = commonSuffix(equality1, edit)) {
                const Str common = edit.substr(edit.size() - offset);
                equality1.resize(equality1.size() - offset);
                edit = common + edit.substr(0, edit.size() - offset);
                equality2 = common + equality2;
            }
            Str best1 = equality1, bestEdit = edit, best2 = equality2;
            int bestScore = boundaryScore(equality1, edit) + boundaryScore(edit, equality2);
            while (!edit.empty() && !equality2.empty() && edit.front() == equality2.front()) {
                equality1.push_back(edit.front());
                edit.erase(0, 1);
                edit.push_back(equality2.front());
                equality2.erase(0, 1);
                const int score = boundaryScore(equality1, edit) + boundaryScore(edit, equality2);
                // A later place wins a tie, so the blank ends up behind the inserted word, not
                // before it.
                if (score >= bestScore) {
                    bestScore = score;
                    best1 = equality1;
                    bestEdit = edit;
                    best2 = equality2;
                }
            }
            if (d[pointer - 1].text != best1) {
                if (!best1.empty()) {
                    d[pointer - 1].text = best1;
                } else {
                    d.erase(d.begin() + std::ptrdiff_t(pointer - 1));
                    --pointer;
                }
                d[pointer].text = bestEdit;
                if (!best2.empty()) {
                    d[pointer + 1].text = best2;
                } else {
                    d.erase(d.begin() + std::ptrdiff_t(pointer + 1));
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

// Removes equalities that are no longer than the edits on both sides of them
// (semantically trivial), then aligns edits to boundaries and turns overlaps
// between a deletion and an insertion into equalities.
void Differ::cleanupSemantic(Diffs& d)
{
    bool changes = false;
    std::vector<std::size_t> equalities;
    std::optional<Str> lastEquality;
    std::size_t pointer = 0;
    // Characters inserted and deleted before (1) and after (2) the last equality; a replacement
    // counts by its larger side.
    std::size_t ins1 = 0, del1 = 0, ins2 = 0, del2 = 0;
    while (pointer < d.size()) {
        bool restarted = false;
        if (d[pointer].op == kEqual) {
            equalities.push_back(pointer);
            ins1 = ins2;
            del1 = del2;
            ins2 = del2 = 0;
            lastEquality = d[pointer].text;
        } else {
            (d[pointer].op == kInsert ? ins2 : del2) += d[pointer].text.size();
            // Delete "a", equal "b", delete "c": 1 <= 1 on both sides, so "b" becomes a deletion
            // plus an insertion of the same text, and cleanupMerge then yields delete "abc",
            // insert "b".
            if (lastEquality && lastEquality->size() <= std::max(ins1, del1)
                && lastEquality->size() <= std::max(ins2, del2)) {
                const std::size_t at = equalities.back();
                d.insert(d.begin() + std::ptrdiff_t(at), {kDelete, *lastEquality});
                d[at + 1].op = kInsert;
                // The equality before the dropped one leaves the stack as well: the edits to its
                // right have grown, so it must be judged again. The walk resumes behind the last
                // one still stacked, or at the start, and builds the cleared counts anew.
                equalities.pop_back();
                if (!equalities.empty())
                    equalities.pop_back();
                ins1 = del1 = ins2 = del2 = 0;
                lastEquality.reset();
                changes = true;
                if (equalities.empty()) {
                    pointer = 0;
                    restarted = true;
                } else {
                    pointer = equalities.back();
                }
            }
        }
        if (!restarted)
            ++pointer;
    }
    // Comes before the sliding pass, which handles only single edits between two equalities.
    if (changes)
        cleanupMerge(d);
    cleanupSemanticLossless(d);

    pointer = 1;
    while (pointer < d.size()) {
        if (d[pointer - 1].op == kDelete && d[pointer].op == kInsert) {
            // Copies, because inserting into d below would invalidate references to its entries.
            const Str deletion = d[pointer - 1].text;
            const Str insertion = d[pointer].text;
            const std::size_t overlap1 = commonOverlap(deletion, insertion);
            const std::size_t overlap2 = commonOverlap(insertion, deletion);
            if (overlap1 >= overlap2) {
                // Delete "abcxxx", insert "xxxdef" share 3 of 6 characters and become delete
                // "abc", equal "xxx", insert "def". An overlap counts when it is at least half of
                // either piece.
                if (overlap1 * 2 >= deletion.size() || overlap1 * 2 >= insertion.size()) {
                    d.insert(d.begin() + std::ptrdiff_t(pointer), {kEqual, insertion.substr(0, overlap1)});
                    d[pointer - 1].text = deletion.substr(0, deletion.size() - overlap1);
                    d[pointer + 1].text = insertion.substr(overlap1);
                    ++pointer;
                }
            } else if (overlap2 * 2 >= deletion.size() || overlap2 * 2 >= insertion.size()) {
                // The mirrored case: delete "xxxabc", insert "defxxx" becomes insert "def", equal
                // "xxx", delete "abc", so here the insertion comes first.
                d.insert(d.begin() + std::ptrdiff_t(pointer), {kEqual, deletion.substr(0, overlap2)});
                d[pointer - 1] = {kInsert, insertion.substr(0, insertion.size() - overlap2)};
                d[pointer + 1] = {kDelete, deletion.substr(overlap2)};
                ++pointer;
            }
            ++pointer;
        }
        ++pointer;
    }
    // An overlap as long as a whole piece leaves an empty piece behind.
    if (std::erase_if(d, [](const Diff& x) { return x.text.empty(); }) > 0)
        cleanupMerge(d);
}

} // namespace

std::vector<DiffChunk> diffTexts(const std::pair<QString, QString>& texts, std::chrono::milliseconds timeLimit)
{
    // The limit becomes one point in time, so nested calls do not each get a fresh allowance.
    // Conversion and cleanup are not bounded by it.
    Differ differ(Clock::now() + timeLimit);
    Diffs d = differ.main(toCodePoints(texts.first), toCodePoints(texts.second), true);
    Differ::cleanupSemantic(d);
    std::vector<DiffChunk> out;
    out.reserve(d.size());
    for (const Diff& x : d)
        out.push_back({x.op, toQString(x.text)});
    return out;
}

std::vector<DiffChunk> diffTexts(const std::pair<QString, QString>& texts) { return diffTexts(texts, kDiffTimeLimit); }

QCoro::Task<std::vector<DiffChunk>> computeDiff(QString before, QString after)
{
    const bool heavy = before.size() + after.size() > kDiffWorkerThreshold;
    // The pointer's type selects the overload that applies kDiffTimeLimit; the texts travel as one
    // pair to fit its single parameter.
    std::vector<DiffChunk> (*job)(const std::pair<QString, QString>&) = &diffTexts;
    return runHeavy(job, std::make_pair(std::move(before), std::move(after)), heavy);
}

} // namespace rudo
