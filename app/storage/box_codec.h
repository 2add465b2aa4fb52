#pragma once
// The value encoding of box frames: a type id, then the payload (little-endian
// integers, IEEE 754 binary64 numbers, UTF-8 texts).
#include "storage/box.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rudo::boxcodec {

// Type ids of the encoding.
enum TypeId : uint32_t {
    Null = 0,
    Integer = 1,
    Float = 2,
    Bool = 3,
    Text = 4,
    ByteList = 5,
    IntList = 6,
    FloatList = 7,
    BoolList = 8,
    TextList = 9,
    AnyList = 10,
    Map = 11,
    Links = 12,
    IntSet = 13,
    FloatSet = 14,
    TextSet = 15,
    DateNoZone = 16,
    BigInt = 17,
    DateTime = 18,
    AnySet = 19,
    Duration = 20,
    ExtendedId = 21, // prefix of a 16-bit type id
    Colour = 232,    // adapter 200
    TimeOfDay = 233, // adapter 201
};

// Why a value could not be decoded.
enum class DecodeFault { None, UnknownType, Cut };

// Appends the encoded value to out. Throws StorageError for a value that has no
// encoding (discarded JSON, a text or list longer than 4 GiB); out is then left
// in an unspecified state beyond its former size.
void encode(const Record& value, std::string& out);
// The size of the encoded value; throws as encode does, so a value that passes
// here is written by encodeInto without failing.
size_t encodedSize(const Record& value);
// Writes the encoded value to out, which has room for encodedSize(value) bytes.
void encodeInto(const Record& value, char* out);

// An encoded value as byte ranges in order: short runs are gathered in one
// buffer, texts and byte lists of kReferFrom bytes or more are referred to
// where they lie in the value (which must stay unchanged while they are used).
class Pieces {
public:
    static constexpr size_t kReferFrom = 4096;

    void clear()
    {
        m_buffer.clear();
        m_parts.clear();
        m_size = 0;
    }
    // All bytes of the ranges.
    size_t size() const { return m_size; }
    // Calls f(const char*, size_t) for each range in order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (const Part& part : m_parts)
            f(part.data ? part.data : m_buffer.data() + part.at, part.length);
    }

    void copy(const char* p, size_t n)
    {
        if (m_parts.empty() || m_parts.back().data)
            m_parts.push_back({nullptr, m_buffer.size(), 0});
        m_buffer.append(p, n);
        m_parts.back().length += n;
        m_size += n;
    }
    void refer(const char* p, size_t n)
    {
        m_parts.push_back({p, 0, n});
        m_size += n;
    }

private:
    struct Part {
        const char* data; // null: in the buffer from `at`
        size_t at;
        size_t length;
    };
    std::string m_buffer;
    std::vector<Part> m_parts;
    size_t m_size = 0;
};

// Encodes the value into pieces (appended to out), with the bytes encodeInto
// writes. Throws as encode does.
void encodePieces(const Record& value, Pieces& out);

// Decodes one value. Throws StorageError (unknown type id or cut value).
Record decode(const char* data, size_t length);

// Checks that data starts with a well-formed value without building it.
DecodeFault validate(const char* data, size_t length);

// Whether data holds one well-formed value and nothing after it.
bool isWholeValue(const char* data, size_t length);

} // namespace rudo::boxcodec
