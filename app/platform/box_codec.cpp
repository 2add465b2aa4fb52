/*
 * Turns a Record into the box's binary value format and back. A value is a type id followed by its
 * payload, and lists and maps nest further values in theirs. Writing is one recursive function
 * that appends to a string. Reading is a template that either builds the Record or only walks the
 * bytes, so decode() and validate() follow the same format rules. Inside the reader a damaged
 * value is thrown as a Fault, which decode() turns into a StorageError and validate() into its
 * return value.
 */
#include "platform/box_codec.h"

#include <QDateTime>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

// Numbers are copied between memory and the bytes with no swapping, so on a big-endian machine
// they would be stored reversed.
static_assert(std::endian::native == std::endian::little, "the box format is little-endian");

namespace rudo::boxcodec {

namespace {

// Deeper nesting than this is treated as a damaged value (it also keeps a
// malicious file from exhausting the stack).
constexpr int kMaxDepth = 512;

QString encodeError()
{
    return QStringLiteral("Değer kaydedilemiyor: desteklenmeyen değer türü.");
}

// ---- writing ----

inline void putU8(std::string& out, uint8_t v)
{
    out.push_back(static_cast<char>(v));
}

// Takes a size_t so that a length too big for the 4 byte field is refused; cast first, 4294967296
// would be written as 0 and the bytes after it misread.
inline void putU32(std::string& out, size_t v)
{
    if (v > 0xFFFFFFFFu)
        throw StorageError(QStringLiteral("Değer kaydedilemiyor: değer çok büyük."));
    const uint32_t x = static_cast<uint32_t>(v);
    out.append(reinterpret_cast<const char*>(&x), 4);
}

inline void putF64(std::string& out, double v)
{
    out.append(reinterpret_cast<const char*>(&v), 8);
}

// Appends to out as it goes, so when it throws from inside a list or map, out keeps the part
// already written.
void encodeValue(const Record& value, std::string& out, int depth)
{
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
        // Integers are stored as 8 byte doubles, which are exact up to 2^53; the separate type id
        // is what makes them come back as integers.
        putF64(out, static_cast<double>(value.get<int64_t>()));
        return;
    case Record::value_t::number_unsigned:
        putU8(out, Integer);
        putF64(out, static_cast<double>(value.get<uint64_t>()));
        return;
    case Record::value_t::number_float:
        // A whole number such as 3.0 keeps the Float id and so is read back as a float, not as an
        // integer.
        putU8(out, Float);
        putF64(out, value.get<double>());
        return;
    case Record::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        putU8(out, Text);
        putU32(out, s.size());
        out.append(s);
        return;
    }
    case Record::value_t::binary: {
        const auto& b = value.get_binary();
        putU8(out, ByteList);
        putU32(out, b.size());
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
        return;
    }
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
            // The key carries its own type id because the reader takes it as an ordinary value.
            putU8(out, Text);
            putU32(out, it.key().size());
            out.append(it.key());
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
    // Set only for UnknownType, where decode() puts it into the message; a Cut carries 0.
    uint32_t typeId;
};

// Reads one value; with Build false it only walks the bytes.
template <bool Build>
class Reader {
public:
    // Keeps pointers into the caller's bytes without copying them, so they have to outlive the
    // reader.
    Reader(const char* data, size_t length)
        : m_p(reinterpret_cast<const uint8_t*>(data)), m_end(m_p + length)
    {
    }

    Record value(int depth)
    {
        if (depth > kMaxDepth)
            throw Fault{DecodeFault::Cut, 0};
        // An id is normally one byte; ExtendedId announces that the real one follows in two bytes.
        uint32_t id = u8();
        if (id == ExtendedId)
            id = u16();
        return payload(id, depth);
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;

    void need(size_t n)
    {
        // Compares with the number of bytes left; forming m_p + n first could run past the buffer
        // before the test is made.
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
        // A number can start at any address in the data, so it is copied out rather than read
        // through a cast pointer.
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
    // Returns a pointer into the source data, valid only as long as that data.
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
        // Dividing avoids an overflow of n * minSize. With 100 bytes left and 8 byte elements at
        // most 12 fit, so a count of 1000 is refused.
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
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. The upper bounds are exclusive because 2^63 and 2^64 themselves do not fit:
        // 2.9 gives 2, 1e19 goes on to the unsigned branch and 1e20 stays a double.
        if (t >= -9223372036854775808.0 && t < 9223372036854775808.0)
            return Record(static_cast<int64_t>(t));
        if (t >= 0 && t < 18446744073709551616.0)
            return Record(static_cast<uint64_t>(t));
        return Record(d);
    }

    static std::string isoDate(double ms, bool utc)
    {
        // Not finite or more than 100 million days from the epoch gives an empty text; the test
        // also keeps the cast to qint64 in range.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
            return {};
        const qint64 m = static_cast<qint64>(std::trunc(ms));
        const QDateTime dt = utc ? QDateTime::fromMSecsSinceEpoch(m, Qt::UTC)
                                 : QDateTime::fromMSecsSinceEpoch(m).toLocalTime();
        return dt.toString(Qt::ISODateWithMs).toStdString();
    }

    Record text()
    {
        const uint32_t n = u32();
        const char* p = bytes(n);
        if constexpr (Build)
            return Record(std::string(p, n));
        else
            return {};
    }

    // For typed lists the elements follow without type ids. AnyList as elemId means that each
    // element brings its own id and is read through value().
    Record list(uint32_t elemId, int depth)
    {
        // The least an element can take: a byte for a bool, the 4 byte length for a text, the type
        // id for a free value, 8 bytes for a number.
        const size_t minSize = elemId == Bool ? 1 : elemId == Text ? 4 : elemId == AnyList ? 1 : 8;
        const uint32_t n = count(minSize);
        Record arr = Build ? Record::array() : Record();
        if constexpr (Build)
            arr.get_ref<Record::array_t&>().reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Record item;
            switch (elemId) {
            case Integer:
                // The comma form still calls f64() when nothing is built, because the read
                // position has to move on either way.
                item = Build ? integerFrom(f64()) : (f64(), Record());
                break;
            case Float:
                item = Build ? Record(f64()) : (f64(), Record());
                break;
            case Bool:
                item = Build ? Record(u8() != 0) : (u8(), Record());
                break;
            case Text:
                item = text();
                break;
            default:
                item = value(depth + 1);
                break;
            }
            if constexpr (Build)
                arr.get_ref<Record::array_t&>().push_back(std::move(item));
        }
        return arr;
    }

    // Record keys are texts, so another key type becomes its JSON text: the integer 5 turns into
    // "5" and then counts as equal to a text key "5".
    static std::string keyText(Record&& key)
    {
        if (key.is_string())
            return std::move(key.get_ref<std::string&>());
        return key.dump();
    }

    Record map(int depth)
    {
        // An entry takes at least two bytes, the type ids of its key and its value.
        const uint32_t n = count(2);
        if constexpr (!Build) {
            for (uint32_t i = 0; i < n; ++i) {
                value(depth + 1);
                value(depth + 1);
            }
            return {};
        } else {
            Record obj = Record::object();
            auto& m = obj.get_ref<Record::object_t&>();
            m.reserve(n);
            // The map's own insert looks for an equal key first, which makes
            // large maps quadratic; keys are checked through a hash set instead.
            std::unordered_set<std::string> seen;
            const bool large = n > 32;
            for (uint32_t i = 0; i < n; ++i) {
                // Key and value are read in separate statements because the bytes hold the key
                // first.
                std::string k = keyText(value(depth + 1));
                Record v = value(depth + 1);
                if (large) {
                    // The set gets a copy of the key before it is moved into the map. A repeated
                    // key keeps its first position and takes the last value, on this path as on
                    // the small one.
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
    }

    Record links()
    {
        // Count, box name (1 byte length), then each key as key type and key.
        const uint32_t n = count(2);
        const uint8_t nameLength = u8();
        // The box name is stepped over; the result holds only the keys.
        bytes(nameLength);
        Record arr = Build ? Record::array() : Record();
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t kind = u8();
            Record key;
            if (kind == 0) {
                key = Record(u32());
            } else if (kind == 1) {
                const uint8_t len = u8();
                const char* p = bytes(len);
                if constexpr (Build)
                    key = Record(std::string(p, len));
            } else {
                throw Fault{DecodeFault::UnknownType, Links};
            }
            if constexpr (Build)
                arr.push_back(std::move(key));
        }
        return arr;
    }

    Record colour(int depth)
    {
        const uint8_t fields = u8();
        double parts[4] = {0, 0, 0, 0};
        // Each field is an index and a value. An index above 3 or a value that is no number is
        // read but ignored, and a part not given stays 0.
        for (uint8_t i = 0; i < fields; ++i) {
            const uint8_t index = u8();
            Record v = value(depth + 1);
            if constexpr (Build) {
                if (index < 4 && v.is_number())
                    parts[index] = v.get<double>();
            }
        }
        if constexpr (!Build)
            return {};
        uint32_t argb = 0;
        for (double part : parts) {
            double c = std::round(part * 255.0);
            // Written as a negation so that NaN, which fails every comparison, becomes 0 as well;
            // casting it to an integer would be undefined.
            if (!(c >= 0))
                c = 0;
            if (c > 255)
                c = 255;
            // Part 0 ends up in the top byte. Parts 1, 0.5, 0 and 0 become 255, 128, 0 and 0,
            // hence 0xFF800000.
            argb = (argb << 8) | static_cast<uint32_t>(c);
        }
        return Record(static_cast<int64_t>(argb));
    }

    Record bigInt()
    {
        const uint8_t n = u8();
        const char* p = bytes(n);
        if constexpr (!Build)
            return {};
        const std::string digits(p, n);
        // Wraps the bytes without copying them, so b must not be used after the source data is
        // gone.
        const QByteArray b = QByteArray::fromRawData(p, n);
        bool ok = false;
        const qlonglong v = b.toLongLong(&ok);
        if (ok)
            return Record(static_cast<int64_t>(v));
        // Tried after the signed form, so only values from 2^63 up come back unsigned. What fits
        // neither is kept as its text.
        const qulonglong u = b.toULongLong(&ok);
        if (ok)
            return Record(static_cast<uint64_t>(u));
        return Record(digits);
    }

    Record payload(uint32_t id, int depth)
    {
        // Sets and typed lists all become plain arrays, so encoding a decoded value again writes
        // them as AnyList.
        switch (id) {
        case Null:
            return {};
        case Integer: {
            const double d = f64();
            return Build ? integerFrom(d) : Record();
        }
        case Float: {
            const double d = f64();
            return Build ? Record(d) : Record();
        }
        case Bool: {
            const uint8_t b = u8();
            return Build ? Record(b != 0) : Record();
        }
        case Text:
            return text();
        case ByteList: {
            const uint32_t n = u32();
            const char* p = bytes(n);
            if constexpr (Build)
                return Record::binary(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(p),
                                                           reinterpret_cast<const uint8_t*>(p) + n));
            else
                return {};
        }
        case IntList:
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
            return Build ? Record(isoDate(ms, false)) : Record();
        }
        case BigInt:
            return bigInt();
        case DateTime: {
            const double ms = f64();
            // The flag byte is read before the choice on Build, so a walk without building also
            // finds it missing.
            const bool utc = u8() == 1;
            return Build ? Record(isoDate(ms, utc)) : Record();
        }
        case Duration: {
            const double ms = f64();
            return Build ? integerFrom(ms) : Record();
        }
        case Colour:
            return colour(depth);
        case TimeOfDay: {
            const double minutes = f64();
            return Build ? integerFrom(minutes) : Record();
        }
        default:
            throw Fault{DecodeFault::UnknownType, id};
        }
    }
};

} // namespace

void encode(const Record& value, std::string& out)
{
    encodeValue(value, out, 0);
}

Record decode(const char* data, size_t length)
{
    try {
        // Reads a single value from the start; bytes left over after it are not looked at.
        return Reader<true>(data, length).value(0);
    } catch (const Fault& f) {
        if (f.kind == DecodeFault::UnknownType)
            throw StorageError(QStringLiteral("Kutu dosyası bozuk (bilinmeyen değer türü %1).").arg(f.typeId));
        throw StorageError(QStringLiteral("Kutu dosyası bozuk (eksik değer)."));
    }
}

DecodeFault validate(const char* data, size_t length)
{
    try {
        // The walk allocates no lists or texts and stops at the first fault, whose kind is the
        // result.
        Reader<false>(data, length).value(0);
        return DecodeFault::None;
    } catch (const Fault& f) {
        return f.kind;
    }
}

} // namespace rudo::boxcodec
