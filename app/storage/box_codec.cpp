/*
 * Writes Records as little-endian bytes, each value a type id followed by its payload, and reads
 * or checks such bytes. One template, encodeValue, serves four sinks, so the size counted by
 * encodedSize is the size encodeInto writes. Reader builds Records and reports damage by throwing
 * Fault, which decode turns into StorageError. Skipper walks the same layout without building
 * anything and reports by return value, for validate and isWholeValue. Reader and Skipper have to
 * agree on type ids and payload sizes, or a value that passes the check could fail to decode.
 */
#include "storage/box_codec.h"

#include <QDateTime>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

// Numbers are copied between memory and the format with memcpy, without swapping bytes, in both
// directions.
static_assert(std::endian::native == std::endian::little, "the box format is little-endian");

namespace rudo::boxcodec {

namespace {

// Deeper nesting than this is treated as a damaged value (it also keeps a
// malicious file from exhausting the stack).
constexpr int kMaxDepth = 512;

QString encodeError() { return QStringLiteral("Değer kaydedilemiyor: desteklenmeyen değer türü."); }

// ---- writing ----

// Where encoded bytes go: a growing text, a counter (the size alone) or a
// buffer that already has room for them.
struct StringSink {
    std::string& out;
    void put(char c) { out.push_back(c); }
    void put(const char* p, size_t n) { out.append(p, n); }
};

struct CountSink {
    size_t count = 0;
    void put(char) { ++count; }
    void put(const char*, size_t n) { count += n; }
};

// Nothing here checks for room: the buffer needs encodedSize(value) bytes.
struct RawSink {
    char* at;
    void put(char c) { *at++ = c; }
    void put(const char* p, size_t n)
    {
        // An empty binary may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n)
            memcpy(at, p, n);
        at += n;
    }
};

struct PieceSink {
    Pieces& out;
    void put(char c) { out.copy(&c, 1); }
    void put(const char* p, size_t n)
    {
        if (n >= Pieces::kReferFrom)
            out.refer(p, n);
        else if (n)
            out.copy(p, n);
    }
};

template <typename Sink>
inline void putU8(Sink& out, uint8_t v)
{
    out.put(static_cast<char>(v));
}

template <typename Sink>
inline void putU32(Sink& out, size_t v)
{
    // Lengths and counts are stored in 32 bits; a larger one is refused, since a truncated count
    // would make the reader misread everything after it.
    if (v > 0xFFFFFFFFu)
        throw StorageError(QStringLiteral("Değer kaydedilemiyor: değer çok büyük."));
    const uint32_t x = static_cast<uint32_t>(v);
    out.put(reinterpret_cast<const char*>(&x), 4);
}

template <typename Sink>
inline void putF64(Sink& out, double v)
{
    out.put(reinterpret_cast<const char*>(&v), 8);
}

// Writes the type id, then the payload, and calls itself for nested values. An object with the key
// "a" and a null value takes 12 bytes: map id 1, count 4, key id 1, key length 4, key text 1, null
// id 1.
template <typename Sink>
void encodeValue(const Record& value, Sink& out, int depth)
{
    // The top value has depth 0, so 513 nested values pass and the next one throws. Reader has the
    // same limit, so nesting that can be written can also be read.
    if (depth > kMaxDepth)
        throw StorageError(QStringLiteral("Değer kaydedilemiyor: iç içe geçme çok derin."));
    switch (value.type()) {
    case Record::value_t::null:
        putU8(out, Null);
        return;
    case Record::value_t::boolean:
        putU8(out, Bool);
        putU8(out, value.get<bool>() ? 1 : 0);
        return;
    case Record::value_t::number_integer:
        putU8(out, Integer);
        // Integers are stored as doubles, which hold whole numbers exactly up to 2^53
        // (9007199254740992).
        putF64(out, static_cast<double>(value.get<int64_t>()));
        return;
    case Record::value_t::number_unsigned:
        putU8(out, Integer);
        putF64(out, static_cast<double>(value.get<uint64_t>()));
        return;
    case Record::value_t::number_float:
        putU8(out, Float);
        putF64(out, value.get<double>());
        return;
    case Record::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        putU8(out, Text);
        putU32(out, s.size());
        out.put(s.data(), s.size());
        return;
    }
    case Record::value_t::binary: {
        const auto& b = value.get_binary();
        putU8(out, ByteList);
        putU32(out, b.size());
        out.put(reinterpret_cast<const char*>(b.data()), b.size());
        return;
    }
    // Arrays are always written as AnyList, with a type id for each item; the typed lists and sets
    // are only read here.
    case Record::value_t::array:
        putU8(out, AnyList);
        putU32(out, value.size());
        for (const auto& item : value)
            encodeValue(item, out, depth + 1);
        return;
    case Record::value_t::object:
        putU8(out, Map);
        putU32(out, value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            putU8(out, Text);
            putU32(out, it.key().size());
            out.put(it.key().data(), it.key().size());
            encodeValue(it.value(), out, depth + 1);
        }
        return;
    case Record::value_t::discarded:
        break;
    }
    throw StorageError(encodeError());
}

// ---- reading ----

struct Fault {
    DecodeFault kind;
    uint32_t typeId;
};

// Reads one value into a Record.
class Reader {
public:
    Reader(const char* data, size_t length) : m_p(reinterpret_cast<const uint8_t*>(data)), m_end(m_p + length) {}

    Record value(int depth)
    {
        if (depth > kMaxDepth)
            throw Fault{DecodeFault::Cut, 0};
        uint32_t id = u8();
        if (id == ExtendedId)
            id = u16();
        return payload(id, depth);
    }

private:
    // m_p has to stay declared before m_end, whose initializer reads it. Between reads m_p never
    // lies beyond m_end.
    const uint8_t* m_p;
    const uint8_t* m_end;

    void need(size_t n)
    {
        // Comparing with the bytes left, rather than forming m_p + n, keeps a huge n from running
        // the pointer out of range.
        if (static_cast<size_t>(m_end - m_p) < n)
            throw Fault{DecodeFault::Cut, 0};
    }
    uint8_t u8()
    {
        need(1);
        return *m_p++;
    }
    uint16_t u16()
    {
        need(2);
        uint16_t v;
        memcpy(&v, m_p, 2);
        m_p += 2;
        return v;
    }
    uint32_t u32()
    {
        need(4);
        uint32_t v;
        memcpy(&v, m_p, 4);
        m_p += 4;
        return v;
    }
    double f64()
    {
        need(8);
        double v;
        memcpy(&v, m_p, 8);
        m_p += 8;
        return v;
    }
    // The pointer leads into the input buffer, so callers copy what they keep.
    const char* bytes(size_t n)
    {
        need(n);
        const char* p = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return p;
    }

    // A count of elements of at least minSize bytes each: a count that cannot
    // fit in the remaining bytes is a cut value (and is never allocated).
    uint32_t count(size_t minSize)
    {
        const uint32_t n = u32();
        // Division avoids an overflowing product. With 20 bytes left and minSize 8 at most 2
        // elements fit, so a count of 3 is refused before memory is reserved.
        if (minSize > 0 && static_cast<size_t>(m_end - m_p) / minSize < n)
            throw Fault{DecodeFault::Cut, 0};
        return n;
    }

    static Record integerFrom(double d)
    {
        // Truncation; values outside the 64-bit range (and NaN) stay numbers.
        if (std::isnan(d))
            return Record(d);
        const double t = std::trunc(d);
        // The upper bounds are 2^63 and 2^64, exclusive, because INT64_MAX and UINT64_MAX have no
        // exact double, and casting a value out of range is undefined. So -3.7 gives -3, 2^63
        // becomes unsigned, and 1e20 stays a double.
        if (t >= -9223372036854775808.0 && t < 9223372036854775808.0)
            return Record(static_cast<int64_t>(t));
        if (t >= 0 && t < 18446744073709551616.0)
            return Record(static_cast<uint64_t>(t));
        return Record(d);
    }

    static std::string isoDate(double ms, bool utc)
    {
        // 8.64e15 ms is 100 million days either side of 1970; beyond that the text is empty. NaN
        // and infinity also end here, as they must not reach the cast to qint64.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
            return {};
        const qint64 m = static_cast<qint64>(std::trunc(ms));
        // UTC times end in Z: 0 gives 1970-01-01T00:00:00.000Z. Local times carry no zone suffix.
        const QDateTime dt = utc ? QDateTime::fromMSecsSinceEpoch(m, Qt::UTC)
                                 : QDateTime::fromMSecsSinceEpoch(m).toLocalTime();
        return dt.toString(Qt::ISODateWithMs).toStdString();
    }

    std::string textBytes()
    {
        const uint32_t n = u32();
        const char* p = bytes(n);
        return std::string(p, n);
    }

    Record text() { return Record(textBytes()); }

    Record list(uint32_t elemId, int depth)
    {
        // The fewest bytes an element can take: a Bool is 1, a Text at least its 4-byte length, an
        // AnyList element at least its type id, a number 8. elemId AnyList means that each element
        // brings its own id; elements of the other kinds have none.
        const size_t minSize = elemId == Bool ? 1 : elemId == Text ? 4 : elemId == AnyList ? 1 : 8;
        const uint32_t n = count(minSize);
        Record arr = Record::array();
        arr.get_ref<Record::array_t&>().reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Record item;
            switch (elemId) {
            case Integer:
                item = integerFrom(f64());
                break;
            case Float:
                item = Record(f64());
                break;
            case Bool:
                item = Record(u8() != 0);
                break;
            case Text:
                item = text();
                break;
            default:
                item = value(depth + 1);
                break;
            }
            arr.get_ref<Record::array_t&>().push_back(std::move(item));
        }
        return arr;
    }

    // A map key: a text is read straight into the key (no record made for
    // it); any other key value as its JSON text.
    std::string key(int depth)
    {
        if (m_p < m_end && *m_p == Text) {
            ++m_p;
            return textBytes();
        }
        return keyText(value(depth));
    }

    static std::string keyText(Record&& key)
    {
        if (key.is_string())
            return std::move(key.get_ref<std::string&>());
        return key.dump();
    }

    Record map(int depth)
    {
        const uint32_t n = count(2);
        Record obj = Record::object();
        auto& m = obj.get_ref<Record::object_t&>();
        m.reserve(n);
        // The map's own insert looks for an equal key first, which makes
        // large maps quadratic; keys are checked through a hash set instead.
        std::unordered_set<std::string> seen;
        const bool large = n > 32;
        for (uint32_t i = 0; i < n; ++i) {
            // Key and value are read in separate statements because both move m_p and the key
            // comes first.
            std::string k = key(depth + 1);
            Record v = value(depth + 1);
            if (large) {
                // insert copies k before it is moved away. A new key is appended directly; a
                // repeated one goes through m[k], which replaces the value and keeps the first
                // position, the same outcome as in the small-map branch.
                if (seen.insert(k).second)
                    m.Container::emplace_back(std::move(k), std::move(v));
                else
                    m[k] = std::move(v);
            } else {
                m[std::move(k)] = std::move(v);
            }
        }
        return obj;
    }

    Record links()
    {
        // Count, box name (1 byte length), then each key as key type and key.
        const uint32_t n = count(2);
        // The box name is read past and dropped; only the keys are returned.
        const uint8_t nameLength = u8();
        bytes(nameLength);
        Record arr = Record::array();
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t kind = u8();
            Record key;
            if (kind == 0) {
                key = Record(u32());
            } else if (kind == 1) {
                const uint8_t len = u8();
                const char* p = bytes(len);
                key = Record(std::string(p, len));
            } else {
                // An unknown key kind has no known length, so reading cannot go on; it is reported
                // under the id Links.
                throw Fault{DecodeFault::UnknownType, Links};
            }
            arr.push_back(std::move(key));
        }
        return arr;
    }

    Record colour(int depth)
    {
        const uint8_t fields = u8();
        double parts[4] = {0, 0, 0, 0};
        for (uint8_t i = 0; i < fields; ++i) {
            const uint8_t index = u8();
            Record v = value(depth + 1);
            // Each field is read in full so that m_p stays in step, but one with an index above 3
            // or a value that is not a number is dropped.
            if (index < 4 && v.is_number())
                parts[index] = v.get<double>();
        }
        uint32_t argb = 0;
        for (double part : parts) {
            double c = std::round(part * 255.0);
            // Written as a negated test so that NaN becomes 0 too; the cast below needs a value
            // from 0 to 255. Parts 1, 0.5, 0, 0 give 255, 128, 0, 0 and so 0xFF800000.
            if (!(c >= 0))
                c = 0;
            if (c > 255)
                c = 255;
            argb = (argb << 8) | static_cast<uint32_t>(c);
        }
        return Record(static_cast<int64_t>(argb));
    }

    Record bigInt()
    {
        const uint8_t n = u8();
        const char* p = bytes(n);
        const std::string digits(p, n);
        const QByteArray b = QByteArray::fromRawData(p, n);
        bool ok = false;
        // Signed is tried first, then unsigned for values from 2^63 to 2^64 - 1; anything else
        // stays text, so no digit is lost.
        const qlonglong v = b.toLongLong(&ok);
        if (ok)
            return Record(static_cast<int64_t>(v));
        const qulonglong u = b.toULongLong(&ok);
        if (ok)
            return Record(static_cast<uint64_t>(u));
        return Record(digits);
    }

    Record payload(uint32_t id, int depth)
    {
        switch (id) {
        case Null:
            return {};
        case Integer: {
            const double d = f64();
            return integerFrom(d);
        }
        case Float: {
            const double d = f64();
            return Record(d);
        }
        case Bool: {
            const uint8_t b = u8();
            return Record(b != 0);
        }
        case Text:
            return text();
        case ByteList: {
            const uint32_t n = u32();
            const char* p = bytes(n);
            return Record::binary(
                std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + n));
        }
        case IntList:
        // Sets become arrays in stored order, with no check for repeated elements.
        case IntSet:
            return list(Integer, depth);
        case FloatList:
        case FloatSet:
            return list(Float, depth);
        case BoolList:
            return list(Bool, depth);
        case TextList:
        case TextSet:
            return list(Text, depth);
        case AnyList:
        case AnySet:
            return list(AnyList, depth);
        case Map:
            return map(depth);
        case Links:
            return links();
        case DateNoZone: {
            const double ms = f64();
            return Record(isoDate(ms, false));
        }
        case BigInt:
            return bigInt();
        case DateTime: {
            const double ms = f64();
            const bool utc = u8() == 1;
            return Record(isoDate(ms, utc));
        }
        case Duration: {
            const double ms = f64();
            return integerFrom(ms);
        }
        case Colour:
            return colour(depth);
        case TimeOfDay: {
            const double minutes = f64();
            return integerFrom(minutes);
        }
        default:
            // The payload's layout is known only through the id, so after an unknown id nothing
            // further can be read.
            throw Fault{DecodeFault::UnknownType, id};
        }
    }
};

} // namespace

// Appends to out; when encoding throws, the bytes written before that remain in it.
void encode(const Record& value, std::string& out)
{
    StringSink sink{out};
    encodeValue(value, sink, 0);
}

// Runs the whole encoder, so it throws for the same values as the writing functions.
size_t encodedSize(const Record& value)
{
    CountSink sink;
    encodeValue(value, sink, 0);
    return sink.count;
}

// value must not change between encodedSize and this call, or the buffer size may no longer fit.
void encodeInto(const Record& value, char* out)
{
    RawSink sink{out};
    encodeValue(value, sink, 0);
}

void encodePieces(const Record& value, Pieces& out)
{
    PieceSink sink{out};
    encodeValue(value, sink, 0);
}

Record decode(const char* data, size_t length)
{
    try {
        // Bytes after the first value are ignored here; isWholeValue tells whether there are some.
        return Reader(data, length).value(0);
    } catch (const Fault& f) {
        if (f.kind == DecodeFault::UnknownType)
            throw StorageError(QStringLiteral("Kutu dosyası bozuk (bilinmeyen değer türü %1).").arg(f.typeId));
        throw StorageError(QStringLiteral("Kutu dosyası bozuk (eksik değer)."));
    }
}

namespace {

// Walks one encoded value without building it: the check of every value when
// a box is opened.
class Skipper {
public:
    Skipper(const char* data, size_t length) : m_p(reinterpret_cast<const uint8_t*>(data)), m_end(m_p + length) {}
    // Meaningful once value has returned false; the first fault found is kept.
    DecodeFault fault = DecodeFault::None;

    // Whether every byte was walked.
    bool atEnd() const { return m_p == m_end; }

    // Moves m_p past one value; on false, fault says why. The sizes passed over in each case have
    // to match what Reader::payload reads.
    bool value(int depth)
    {
        if (depth > kMaxDepth)
            return cut();
        uint8_t id8 = 0;
        if (!u8(id8))
            return false;
        uint32_t id = id8;
        if (id == ExtendedId) {
            if (!need(2))
                return false;
            uint16_t v;
            memcpy(&v, m_p, 2);
            m_p += 2;
            id = v;
        }
        uint32_t n = 0;
        switch (id) {
        case Null:
            return true;
        case Integer:
        case Float:
        case DateNoZone:
        case Duration:
        case TimeOfDay:
            return skip(8);
        case Bool:
            return skip(1);
        case DateTime:
            return skip(9);
        case Text:
        case ByteList:
            return u32(n) && skip(n);
        case IntList:
        case FloatList:
        case IntSet:
        case FloatSet:
            // Widened before multiplying: 0x20000000 * 8 would wrap to 0 in 32 bits and skip
            // nothing.
            return u32(n) && skip(size_t(n) * 8);
        case BoolList:
            return u32(n) && skip(n);
        case TextList:
        case TextSet:
            if (!u32(n))
                return false;
            // The count needs no check up front: each text uses at least 4 bytes, so too high a
            // count stops at the end of the data.
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t len = 0;
                if (!u32(len) || !skip(len))
                    return false;
            }
            return true;
        case AnyList:
        case AnySet:
            // Each element takes at least its id byte, so a count above the bytes left is refused
            // before the loop. After a failed u32 the fault is already set and cut leaves it
            // alone.
            if (!u32(n) || static_cast<size_t>(m_end - m_p) < n)
                return cut();
            for (uint32_t i = 0; i < n; ++i) {
                if (!value(depth + 1))
                    return false;
            }
            return true;
        case Map:
            if (!u32(n) || static_cast<size_t>(m_end - m_p) / 2 < n)
                return cut();
            for (uint32_t i = 0; i < n; ++i) {
                // Keys may be of any type, so they are walked as values.
                if (!value(depth + 1) || !value(depth + 1))
                    return false;
            }
            return true;
        case Links: {
            uint8_t nameLength = 0;
            if (!u32(n) || static_cast<size_t>(m_end - m_p) / 2 < n || !u8(nameLength) || !skip(nameLength))
                return cut();
            for (uint32_t i = 0; i < n; ++i) {
                uint8_t kind = 0;
                if (!u8(kind))
                    return false;
                if (kind == 0) {
                    if (!skip(4))
                        return false;
                } else if (kind == 1) {
                    uint8_t len = 0;
                    if (!u8(len) || !skip(len))
                        return false;
                } else {
                    fault = DecodeFault::UnknownType;
                    return false;
                }
            }
            return true;
        }
        case BigInt: {
            uint8_t len = 0;
            return u8(len) && skip(len);
        }
        case Colour: {
            uint8_t fields = 0;
            if (!u8(fields))
                return false;
            for (uint8_t i = 0; i < fields; ++i) {
                if (!skip(1) || !value(depth + 1))
                    return false;
            }
            return true;
        }
        default:
            fault = DecodeFault::UnknownType;
            return false;
        }
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;

    bool cut()
    {
        if (fault == DecodeFault::None)
            fault = DecodeFault::Cut;
        return false;
    }
    bool need(size_t n) { return static_cast<size_t>(m_end - m_p) >= n || cut(); }
    bool skip(size_t n)
    {
        if (!need(n))
            return false;
        m_p += n;
        return true;
    }
    bool u8(uint8_t& v)
    {
        if (!need(1))
            return false;
        v = *m_p++;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (!need(4))
            return false;
        memcpy(&v, m_p, 4);
        m_p += 4;
        return true;
    }
};

} // namespace

// Bytes left over after the value are not a fault here: a Null id followed by one more byte gives
// None, while isWholeValue gives false.
DecodeFault validate(const char* data, size_t length)
{
    Skipper skipper(data, length);
    if (skipper.value(0))
        return DecodeFault::None;
    return skipper.fault;
}

bool isWholeValue(const char* data, size_t length)
{
    Skipper skipper(data, length);
    return skipper.value(0) && skipper.atEnd();
}

} // namespace rudo::boxcodec
