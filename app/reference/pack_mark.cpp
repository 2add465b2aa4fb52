#include "reference/pack_mark.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace rudo {

namespace {

// A 64-bit hash of a record's values, walked without building text: stable
// across runs, builds and machines, and equal for a record and the same
// record read back from its box (which keeps whole numbers as doubles: every
// whole number counts as the same kind).
class RecordHash {
public:
    void value(const Record& v, bool top = false)
    {
        switch (v.type()) {
        case Record::value_t::null:
            tag('n');
            break;
        case Record::value_t::boolean:
            tag(v.get<bool>() ? 't' : 'f');
            break;
        case Record::value_t::number_integer:
            tag('i');
            word(static_cast<uint64_t>(v.get<int64_t>()));
            break;
        case Record::value_t::number_unsigned:
            tag('i');
            word(v.get<uint64_t>());
            break;
        case Record::value_t::number_float: {
            const double d = v.get<double>();
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            tag('d');
            word(bits);
            break;
        }
        case Record::value_t::string:
            tag('s');
            text(v.get_ref<const std::string&>());
            break;
        case Record::value_t::array:
            tag('[');
            word(v.size());
            for (const Record& element : v)
                value(element);
            break;
        case Record::value_t::object:
            tag('{');
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (top && it.key() == kPackMarkKey)
                    continue;
                text(it.key());
                value(it.value());
            }
            tag('}');
            break;
        default:
            tag('x');
            break;
        }
    }

    uint64_t result() const { return m_hash ^ (m_hash >> 29); }

private:
    void tag(char c) { word(static_cast<unsigned char>(c) | (uint64_t(0xA5) << 8)); }
    void word(uint64_t w)
    {
        m_hash = (m_hash ^ w) * 0x9E3779B97F4A7C15ULL;
        m_hash ^= m_hash >> 32;
    }
    void text(const std::string& s)
    {
        word(s.size());
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, s.data() + i, 8);
            word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        word(tail);
    }

    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// Cut to 52 bits, so that the box format (which stores numbers as doubles)
// keeps it exact.
int64_t markOf(const Record& record)
{
    RecordHash hash;
    hash.value(record, true);
    return static_cast<int64_t>(hash.result() & ((uint64_t(1) << 52) - 1));
}

} // namespace

void setPackMark(Record& record)
{
    if (!record.is_object())
        return;
    record.erase(kPackMarkKey);
    record[kPackMarkKey] = markOf(record);
}

bool hasFittingPackMark(const Record& record) { return fittingPackMark(record).has_value(); }

int64_t packMarkOf(const Record& value) { return markOf(value); }

std::optional<int64_t> fittingPackMark(const Record& record)
{
    if (!record.is_object())
        return std::nullopt;
    const auto mark = record.find(kPackMarkKey);
    if (mark == record.end() || !mark->is_number_integer() || mark->get<int64_t>() != markOf(record))
        return std::nullopt;
    return mark->get<int64_t>();
}

} // namespace rudo
