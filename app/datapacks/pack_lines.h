#pragma once
// The lines of a data-pack file: its UTF-8 checked as it is decompressed,
// split into lines, blank lines passed over. Shared by the installer, which
// reads a pack piece by piece as it arrives, and by whatever reads a whole
// pack held in memory.
#include <QByteArray>
#include <QByteArrayView>

#include <bit>
#include <cstring>
#include <functional>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rudo {

// Throws FormatError: the pack's text is not valid UTF-8.
[[noreturn]] void failPackUtf8();

// Whether the line holds nothing but white space.
bool isBlank(QByteArrayView line);

// Checks that the pack is UTF-8 throughout, by the rules of Qt's UTF-8
// decoder (no overlong forms, surrogates or values past U+10FFFF); a sequence
// split between two pieces is judged once its second part arrives. The bytes
// themselves are read on: lines are split and decoded from UTF-8 directly.
// Checked here rather than by decoding, which would turn the whole pack into
// UTF-16 only to drop it: runs of ASCII pass eight bytes at a time.
class StrictUtf8 {
public:
    void check(QByteArrayView bytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto n = size_t(bytes.size());
        size_t i = 0;
        while (i < n) {
            if (m_need > 0) {
                const unsigned char b = p[i++];
                if (b < m_low || b > m_high)
                    failPackUtf8();
                --m_need;
                m_low = 0x80;
                m_high = 0xBF;
                continue;
            }
            i = asciiRunEnd(p, i, n);
            if (i == n)
                break;
            const unsigned char b = p[i++];
            if (b < 0x80)
                continue;
            // The lead byte: how many continuation bytes follow, and the range
            // of the first of them.
            if (b >= 0xC2 && b <= 0xDF) {
                m_need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_need = 2;
                if (b == 0xE0)
                    m_low = 0xA0; // no overlong form
                else if (b == 0xED)
                    m_high = 0x9F; // no surrogate
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_need = 3;
                if (b == 0xF0)
                    m_low = 0x90; // no overlong form
                else if (b == 0xF4)
                    m_high = 0x8F; // nothing past U+10FFFF
            } else {
                failPackUtf8();
            }
        }
    }
    // The text must not end inside a sequence.
    void finish() const
    {
        if (m_need != 0)
            failPackUtf8();
    }

private:
    // The first byte at or after i that is not ASCII, else n.
    static size_t asciiRunEnd(const unsigned char* p, size_t i, size_t n)
    {
#ifdef __SSE2__
        for (; n - i >= 16; i += 16) {
            const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            if (high != 0)
                return i + size_t(__builtin_ctz(unsigned(high)));
        }
#endif
        for (; n - i >= 8; i += 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (const quint64 high = word & 0x8080808080808080ULL; high != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return i + size_t(std::countr_zero(high) / 8);
                break;
            }
        }
        while (i < n && p[i] < 0x80)
            ++i;
        return i;
    }

    int m_need = 0;             // continuation bytes still to come
    unsigned char m_low = 0x80; // the range of the next one
    unsigned char m_high = 0xBF;
};

// Splits the text into lines at LF, CR LF and CR; a CR at the end of one piece
// and an LF at the start of the next are one line end. Only the current piece
// and the unfinished line are held. A byte-order mark at the start of the
// stream is dropped.
class LineSplitter {
public:
    void feed(QByteArray text)
    {
        m_text = std::move(text);
        m_pos = 0;
    }

    // The next complete line of the fed text, valid until the next call;
    // nothing when the text is used up (its unfinished end is kept).
    std::optional<QByteArrayView> next()
    {
        if (m_partialOut) {
            m_partial.clear();
            m_partialOut = false;
        }
        const qsizetype n = m_text.size();
        const char* data = m_text.constData();
        if (m_skipLf && m_pos < n) {
            if (data[m_pos] == '\n')
                ++m_pos;
            m_skipLf = false;
        }
        if (m_pos >= n)
            return std::nullopt;
        const void* hit = findLineEnd(data + m_pos, n - m_pos);
        if (!hit) {
            m_partial.append(data + m_pos, n - m_pos);
            m_pos = n;
            return std::nullopt;
        }
        qsizetype end = static_cast<const char*>(hit) - data;
        QByteArrayView line(data + m_pos, end - m_pos);
        if (data[end] == '\r') {
            if (end + 1 < n) {
                if (data[end + 1] == '\n')
                    ++end;
            } else {
                m_skipLf = true;
            }
        }
        m_pos = end + 1;
        if (!m_partial.isEmpty()) {
            m_partial.append(line);
            m_partialOut = true;
            line = m_partial;
        }
        if (m_first) {
            m_first = false;
            if (line.startsWith("\xEF\xBB\xBF"))
                line = line.sliced(3);
        }
        return line;
    }

private:
    // The first CR or LF, or nullptr.
    static const char* findLineEnd(const char* from, qsizetype size)
    {
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(size)));
        const auto* cr = static_cast<const char*>(std::memchr(from, '\r', size_t(lf ? lf - from : size)));
        return cr ? cr : lf;
    }

    QByteArray m_text;
    qsizetype m_pos = 0;
    QByteArray m_partial;
    bool m_partialOut = false;
    bool m_skipLf = false;
    bool m_first = true;
};

// Calls `line` with every line of the gzip-compressed pack `gz` that is not
// blank, in order. Throws FormatError or GzipError when the pack is cut or
// its text is not UTF-8; `line` may throw too.
void forEachPackLine(const QByteArray& gz, const std::function<void(QByteArrayView)>& line);

} // namespace rudo
