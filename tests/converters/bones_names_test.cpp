// The built-in bones table as compiled into the programs.
#include "converters/bones_names.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "converters/name_hash.h"
#include "converters/names.h"

namespace {

// bones_names holds bones_names_size bytes of text. The copy takes exactly that many, so the
// terminating NUL checked below stays out of the string.
std::string table()
{
    return std::string(reinterpret_cast<const char *>(bones_names), bones_names_size);
}

// A name may use only ASCII letters, digits, '_', '-' and ';'. Any other byte, including a comma
// or a blank, fails the check.
bool is_name_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ';';
}

bool is_lower_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

TEST(BonesNames, EveryLineKeepsTheTableInvariants)
{
    const std::string text = table();
    // One more byte past the stated size must be a NUL. That lets the same array be handed to
    // parse_names_text as a C string below.
    ASSERT_EQ(bones_names[bones_names_size], '\0');
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\0'), std::string::npos);

    std::set<uint32_t> hashes;
    std::set<std::string> names;
    std::string previous;
    size_t lines = 0;
    // Each pass cuts one line up to its '\n' and moves start past it, so lines ends up as the
    // count of entries.
    for (size_t start = 0; start < text.size(); lines++) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        SCOPED_TRACE(line);

        // "0x", eight lower-case hexadecimal digits, a comma, the name, CR.
        ASSERT_GE(line.size(), 16u);
        EXPECT_EQ(line.compare(0, 2, "0x"), 0);
        for (size_t i = 2; i < 10; i++)
            EXPECT_TRUE(is_lower_hex(line[i]));
        EXPECT_EQ(line[10], ',');
        EXPECT_EQ(line.back(), '\r');
        // The name runs from just after the comma at index 10 up to the final CR. Its length is
        // therefore size - 12.
        const std::string name = line.substr(11, line.size() - 12);

        EXPECT_GE(name.size(), 4u);
        EXPECT_LE(name.size(), 60u);
        for (char c : name)
            EXPECT_TRUE(is_name_byte(c));

        uint32_t hash = static_cast<uint32_t>(std::stoul(line.substr(2, 8), nullptr, 16));
        EXPECT_EQ(hash, name_hash(name));
        EXPECT_TRUE(hashes.insert(hash).second) << "hash listed twice";
        EXPECT_TRUE(names.insert(name).second) << "name listed twice";
        if (lines > 0) {
            // Lines are compared as std::string, that is byte by byte. Upper-case letters
            // therefore sort before lower-case ones, and equal names are caught by the set above.
            EXPECT_LT(previous, name) << "lines out of order";
        }
        previous = name;
    }

    // The lines every copy of the table holds, first and last included.
    EXPECT_EQ(text.compare(0, 26, "0xf4596a3a,CN_L_Contact01\r"), 0);
    EXPECT_NE(text.find("\n0x77549016,F_C_01\r\n"), std::string::npos);
    EXPECT_NE(text.find("\n0x100acc99,obj_move\r\n"), std::string::npos);
    // Eighteen is the length of "\n0x0696ca22,root\r\n": 1 + 10 + 1 + 4 + 2.
    EXPECT_EQ(text.substr(text.size() - 18), "\n0x0696ca22,root\r\n");

    // Parsed, it gives one entry per line and no message.
    NamesMap map;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parse_names_text(text.c_str(), "test", map));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // With every hash unique, one map entry per line shows that the parser dropped and merged
    // nothing.
    EXPECT_EQ(map.size(), lines);
    EXPECT_EQ(map.at(0x0696ca22), "root");
}

} // namespace
