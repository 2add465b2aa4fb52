/*
 * Checks parsePackJson against nlohmann's parser, which serves as the reference: both must accept
 * or reject a text, and accepted values must match in type, key order and content. Inputs come
 * from a fixed list, from strings with a special character at shifting positions, and from
 * randomly edited documents. Nesting depth is tested apart, because there the reader has a limit
 * of its own.
 */
#include "datapacks/pack_json.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace rudo;

namespace {

// Same types (signed, unsigned and floating numbers apart), same keys in the
// same order, same values.
bool sameValue(const Record& a, const Record& b)
{
    // Must come before the final ==, since nlohmann compares numbers across types and would call 1
    // and 1.0 equal.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Walks both objects in step; the size check above keeps ib from running past the end.
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameValue(ia.value(), ib.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

// The reader must agree with nlohmann on acceptance and on the value.
void expectLikeNlohmann(const std::string& text)
{
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    const Record reference = Record::parse(text, nullptr, false);
    const std::optional<Record> ours = parsePackJson(text);
    // A failed ASSERT leaves only this helper, so the calling loops go on to their remaining
    // inputs.
    ASSERT_EQ(ours.has_value(), !reference.is_discarded()) << "input: " << text;
    if (ours) {
        EXPECT_TRUE(sameValue(*ours, reference))
            << "input: " << text << "\nours: " << ours->dump() << "\nreference: " << reference.dump();
    }
}

TEST(PackJson, AgreesWithNlohmannOnAListOfCases)
{
    // No expected results are listed, as the reference decides each one. The long integers sit at
    // type limits: 18446744073709551615 is the largest unsigned 64-bit value, and the next number
    // up has to become floating point. 1e-400 underflows to zero and is accepted, while 1e400
    // overflows and is rejected.
    const std::vector<std::string> cases = {
        // structure
        "{}",
        "[]",
        " {\"a\":1} \r\n",
        "{\"a\":1,\"a\":2}",
        "{\"b\":1,\"a\":2,\"b\":3}",
        "[1,[2,[3,{}]]]",
        "{\"k\":\"m\",\"v\":{\"id\":\"x\",\"e\":[\"a\",\"b\"]}}",
        "[1,]",
        "[,1]",
        "{\"a\"}",
        "{\"a\":}",
        "{a:1}",
        "{\"a\":1,}",
        "[1 2]",
        "{} {}",
        "",
        "   ",
        "\xEF\xBB\xBF{}",
        "{\"a\":1}x",
        "[",
        "{",
        "]",
        "{\"a\" 1}",
        // numbers
        "0",
        "-0",
        "1",
        "-1",
        "18446744073709551615",
        "18446744073709551616",
        "9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "1.5",
        "-1.5e10",
        "1E+2",
        "2e-3",
        "1e-400",
        "1e400",
        "-1e400",
        "0.1",
        "123456789012345678901234567890",
        "01",
        "-",
        "1.",
        "1e",
        ".5",
        "+1",
        "1.e5",
        "--1",
        "0x10",
        "NaN",
        "Infinity",
        "-a",
        "1e+",
        "[-0.0]",
        // strings
        "\"\"",
        "\"a\\\"b\"",
        "\"\\u00e7\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83dx\"",
        "\"\\ud83d\\u0041\"",
        "\"\\u12\"",
        "\"\\u12g4\"",
        "\"\\x\"",
        "\"a\tb\"",
        "\"a\nb\"",
        "\"\\/\\b\\f\\n\\r\\t\\\\\"",
        "\"çğış İ €\"",
        "\"\\u0000\"",
        "\"unterminated",
        "\"\\",
        "\"a\x7f\"",
        // literals
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "truex",
        "[true,false,null]",
        "[nulll]",
        "True",
    };
    for (const std::string& text : cases)
        expectLikeNlohmann(text);
}

TEST(PackJson, StringRunsAroundEveryBlockBoundary)
{
    // Quotes, backslashes and control characters at every offset of the scans
    // of sixteen and eight bytes at a time, among ASCII and among UTF-8 bytes.
    for (const std::string special : {"\\\"", "\\\\", "\\n", "\\u00fc", "\x01", "\x1f", "\t", "\""}) {
        for (const char* filler : {"a", "\xc3\xa7"}) {
            // Up to 39 fillers give bodies of 39 bytes for "a" and 78 for the two-byte "ç", enough
            // to cross several sixteen-byte blocks.
            for (int count = 0; count < 40; ++count) {
                std::string body;
                for (int i = 0; i < count; ++i)
                    body += filler;
                // Steps by the filler's length so the special text never splits a two-byte
                // character; <= also covers the position just before the closing quote.
                for (size_t at = 0; at <= body.size(); at += std::string(filler).size()) {
                    std::string text = body;
                    text.insert(at, special);
                    // The trailing ",1" checks that reading resumes at the right byte after the
                    // string. A bare quote ends the string early, so both parsers must reject that
                    // text.
                    expectLikeNlohmann("[\"" + text + "\",1]");
                }
            }
        }
    }
}

TEST(PackJson, AgreesWithNlohmannOnMutatedDocuments)
{
    // Raw literals keep the backslashes, so the parsers themselves have to decode the escapes.
    const std::vector<std::string> seeds = {
        R"({"k":"c","v":{"id":"c-1","menuNodeId":"m-1","title":"Not \u00e7","sortOrder":3,"noteText":"a\nb","x":null}})",
        R"({"format":"rudo-data-pack","version":"2025.10.01","counts":{"menus":3.9,"files":0},"extra":{"id":"e","root":"r"}})",
        R"([1,-2,3.5e2,true,false,null,"\ud83d\ude00",{"a":[{}]}])",
    };
    const std::string alphabet = "{}[],:\"\\ -+.eE0123456789abfnrtuxl\t\n";
    // A fixed seed with plain modulo gives the same edits on every run and platform, so a failing
    // input can be reproduced.
    std::mt19937 random(20251001);
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[size_t(round) % seeds.size()];
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // May equal the text's length: an insertion then appends, while erasing and replacing
            // do nothing.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
                break;
            }
        }
        expectLikeNlohmann(text);
    }
}

TEST(PackJson, NestingIsBounded)
{
    // A depth of 2 gives "[[]]".
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    expectLikeNlohmann(nested(100));
    EXPECT_TRUE(parsePackJson(nested(kPackJsonMaxDepth)));
    // Not compared with nlohmann, which has no depth limit and would accept this text.
    EXPECT_FALSE(parsePackJson(nested(kPackJsonMaxDepth + 1)));
}

} // namespace
