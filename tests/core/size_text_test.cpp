#include "common/utf8_text.h"
#include "core/size_text.h"

#include <gtest/gtest.h>

using namespace rudo;

// Kilobytes up to the byte count that rounds to 1024 KB, megabytes from there;
// the megabytes with a decimal comma and without a trailing ",0".
TEST(SizeTextTest, KilobytesUnderOneMegabyteThenMegabytes)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},         {-5, "0 KB"},          {1, "1 KB"},
        {511, "1 KB"},       {1535, "1 KB"},        {1536, "2 KB"},
        {204800, "200 KB"},  {1048063, "1023 KB"},  {1048064, "1 MB"},
        {1048576, "1 MB"},   {1310720, "1,3 MB"}, // 1.25 MB: the half goes up
        {1572864, "1,5 MB"}, {3250586, "3,1 MB"},   {10485759, "10 MB"},
        {26214401, "25 MB"}, {26319258, "25,1 MB"}, {5368709120, "5120 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileSizeText(c.bytes), q(c.text)) << c.bytes;
}
