/*
 * Parses one JSON text into a Record by recursive descent. A cursor moves forward over the bytes:
 * value() picks the reader by the first byte, and objects and arrays call value() again for what
 * they hold. Each step returns false at the first error and the failure passes straight up, so the
 * caller gets a complete value or nothing. A failed step leaves cursor, depth and output as they
 * stand, so a Reader serves one text only.
 */
#include "datapacks/pack_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rudo {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Whether any of the eight bytes is below n (n <= 128), equals '"' or '\\'.
inline bool hasSpecialByte(uint64_t x)
{
    // The subtraction sets the high bit of a zero byte, and ~v drops bytes that had it set
    // already. A borrow can wrongly mark the byte above a hit, but it starts only at a real hit,
    // so the yes or no is exact while the position is not.
    const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // For example 0x1F - 0x20 wraps to 0xFF and is marked, 0x20 gives 0 and is not, and a UTF-8
    // byte such as 0xC4 is masked out by ~x.
    const uint64_t below = (x - kOnes * 0x20) & ~x & kHighs;
    return (below | zeroByte(x ^ (kOnes * '"')) | zeroByte(x ^ (kOnes * '\\'))) != 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Folds A-F onto a-f; no byte other than these letters lands in that range.
    c = char(c | 0x20);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Expects a code point that is no surrogate and at most 0x10FFFF, which the escape handling in
// string() ensures. U+0131, for example, becomes C4 B1.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

class Reader {
public:
    Reader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool document(Record& out)
    {
        if (!value(out))
            return false;
        // Only blanks may follow the value, so "1 2" fails here.
        blanks();
        return m_p == m_end;
    }

private:
    void blanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(const char* word, size_t n)
    {
        // The length is compared first, so memcmp does not read past the end. What follows the
        // word is left to the caller: "truex" fails there on the x.
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    bool hex4(uint32_t& out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexDigit(m_p[i]);
            if (h < 0)
                return false;
            out = out * 16 + uint32_t(h);
        }
        m_p += 4;
        return true;
    }

    // A string from its opening quote; control characters must be escaped.
    bool string(std::string& out)
    {
        ++m_p;
        for (;;) {
            // Each pass takes one run of plain bytes, then the quote or escape that ends it. The
            // text ab\ncd is appended as "ab", a line feed and "cd".
            const char* q = m_p;
#ifdef __SSE2__
            // Sixteen bytes at a time: texts of notes run to kilobytes.
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i backslash = _mm_set1_epi8('\\');
            const __m128i control = _mm_set1_epi8(0x1F);
            while (m_end - q >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                // A byte at most 0x1F is its own unsigned minimum with 0x1F.
                const __m128i special = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                    _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
                const int mask = _mm_movemask_epi8(special);
                if (mask != 0) {
                    // Bit i of the mask stands for byte i, so the lowest set bit is the first
                    // special byte.
                    q += __builtin_ctz(unsigned(mask));
                    break;
                }
                q += 16;
            }
#endif
            // Takes the rest of fewer than sixteen bytes, or the whole run where SSE2 is absent.
            // It learns only that a word holds a special byte; the loop after it finds which one.
            while (m_end - q >= 8) {
                uint64_t word;
                std::memcpy(&word, q, 8);
                if (hasSpecialByte(word))
                    break;
                q += 8;
            }
            while (q < m_end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20)
                ++q;
            out.append(m_p, size_t(q - m_p));
            m_p = q;
            // The run ended at the end of the text, at a bare control character, at a quote or at
            // a backslash; the first two are errors.
            if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            // Steps over the byte either way; if it was not the closing quote, it was a backslash
            // and an escape follows.
            if (*m_p++ == '"')
                return true;
            if (m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool digits()
    {
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
        return true;
    }

    // Checks the JSON grammar by hand and converts afterwards, because from_chars alone would
    // accept forms that JSON forbids, such as "01". The cursor must stand on a byte, as value()
    // ensures.
    bool number(Record& out)
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end)
            return false;
        // A leading zero ends the whole part: in "01" the 1 stays unread and the caller rejects
        // it.
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        bool whole = true;
        if (m_p < m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        // Integers that do not fit fall through to the double below: 18446744073709551615 is still
        // unsigned, one more becomes a double. "-0" is the integer 0.
        if (whole) {
            if (negative) {
                int64_t v = 0;
                const auto r = std::from_chars(start, m_p, v);
                if (r.ec == std::errc() && r.ptr == m_p) {
                    out = v;
                    return true;
                }
            } else {
                uint64_t v = 0;
                const auto r = std::from_chars(start, m_p, v);
                if (r.ec == std::errc() && r.ptr == m_p) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        // The error for a number out of range is the same for 1e400 and 1e-400, so that case is
        // read once more to tell them apart.
        const auto r = std::from_chars(start, m_p, d);
        if (r.ec == std::errc::result_out_of_range) {
            // As strtod reads it in the C locale: too small gives (about) 0,
            // too large infinity, which JSON cannot hold.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
            // strtod_l needs a terminated string, which the piece of the input is not.
            const std::string text(start, m_p);
            d = strtod_l(text.c_str(), nullptr, c);
            if (!std::isfinite(d))
                return false;
        }
        out = d;
        return true;
    }

    bool value(Record& out)
    {
        blanks();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            // Set before the word is checked; that is harmless, as a failure discards the whole
            // result.
            out = true;
            return literal("true", 4);
        case 'f':
            out = false;
            return literal("false", 5);
        case 'n':
            out = nullptr;
            return literal("null", 4);
        // Any other byte goes here too; number() refuses what starts with neither a minus nor a
        // digit.
        default:
            return number(out);
        }
    }

    bool object(Record& out)
    {
        // Limits the recursion, and with it the stack: 2,000 open levels pass, the next one fails.
        if (++m_depth > kPackJsonMaxDepth)
            return false;
        ++m_p;
        out = Record::object();
        // Records have about a dozen keys: no regrowth of the key list.
        out.get_ref<Record::object_t&>().reserve(16);
        blanks();
        // The empty object is handled apart because the loop requires a key. For the same reason a
        // comma before the closing brace fails.
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            --m_depth;
            return true;
        }
        for (;;) {
            blanks();
            if (m_p == m_end || *m_p != '"')
                return false;
            std::string key;
            if (!string(key))
                return false;
            blanks();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            Record member;
            if (!value(member))
                return false;
            // A repeated key finds its existing entry: {"a":1,"b":2,"a":3} gives a = 3, still
            // ahead of b.
            out[std::move(key)] = std::move(member);
            blanks();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != '}')
                return false;
            ++m_p;
            --m_depth;
            return true;
        }
    }

    bool array(Record& out)
    {
        if (++m_depth > kPackJsonMaxDepth)
            return false;
        ++m_p;
        out = Record::array();
        blanks();
        // As with objects, only here may the bracket close without an element; in "[1,]" value()
        // meets the bracket and fails.
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            --m_depth;
            return true;
        }
        for (;;) {
            Record element;
            if (!value(element))
                return false;
            out.push_back(std::move(element));
            blanks();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != ']')
                return false;
            ++m_p;
            --m_depth;
            return true;
        }
    }

    // The next unread byte. The text is not copied and must outlive the reader.
    const char* m_p;
    const char* m_end;
    // Arrays and objects opened and not yet closed.
    int m_depth = 0;
};

} // namespace

std::optional<Record> parsePackJson(std::string_view utf8)
{
    // A byte-order mark before the value is skipped, as nlohmann does.
    if (utf8.starts_with("\xEF\xBB\xBF"))
        utf8.remove_prefix(3);
    Reader reader(utf8.data(), utf8.data() + utf8.size());
    Record out;
    if (!reader.document(out))
        return std::nullopt;
    return out;
}

} // namespace rudo
