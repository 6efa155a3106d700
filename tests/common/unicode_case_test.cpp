#include "common/utils/unicode_case.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/utf8.h"
#include "common/utils/strings.h"

namespace {

std::string utf8(uint32_t code)
{
    std::string out;
    AppendUtf8(code, &out);
    return out;
}

bool same_ignoring_case(const std::string &a, const std::string &b)
{
    return Utils::SimpleUpperCaseUtf8(a) == Utils::SimpleUpperCaseUtf8(b);
}

TEST(SimpleUpperCase, PairsThatMatch)
{
    struct Pair {
        const char *script;
        std::string a, b;
    };
    const Pair pairs[] = {
        {"ASCII", "Obj_Col.bin", "oBJ_cOL.BIN"},
        {"Latin-1", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // été, ÉTÉ
        {"Latin-1 to Latin Extended", utf8(0xFF), utf8(0x178)}, // ÿ, Ÿ
        {"Latin Extended-A", utf8(0x101), utf8(0x100)},         // ā, Ā
        {"Latin Extended-B", utf8(0x180), utf8(0x243)},         // ƀ, Ƀ
        {"title case", utf8(0x1C5), utf8(0x1C6)},               // ǅ, ǆ: both Ǆ
        {"Greek", "\xCE\xB1\xCF\x83", "\xCE\x91\xCE\xA3"},      // ασ, ΑΣ
        {"Greek final sigma", utf8(0x3C2), utf8(0x3A3)},        // ς, Σ
        {"micro sign", utf8(0xB5), utf8(0x39C)},                // µ, Μ
        {"Cyrillic", "\xD0\xB6\x61r", "\xD0\x96\x41R"},         // жar, ЖAR
        {"Cyrillic Supplement", utf8(0x451), utf8(0x401)},      // ё, Ё
        {"Armenian", utf8(0x561), utf8(0x531)},                 // ա, Ա
        {"Georgian", utf8(0x10D0), utf8(0x1C90)},               // ა, Ა
        {"Cherokee", utf8(0xAB70), utf8(0x13A0)},               // ꭰ, Ꭰ
        {"full-width", "\xEF\xBD\x81x", "\xEF\xBC\xA1X"},       // ａx, Ａx
        {"Deseret", utf8(0x10428), utf8(0x10400)},              // 𐐨, 𐐀
        {"Adlam", utf8(0x1E922), utf8(0x1E900)},
        {"dotless i", utf8(0x131), "I"}, // ı, I
        {"invalid bytes beside letters", "a\xFF\xC3", "A\xFF\xC3"},
    };
    for (const Pair &p : pairs)
        EXPECT_TRUE(same_ignoring_case(p.a, p.b)) << p.script;
}

TEST(SimpleUpperCase, PairsThatStayApart)
{
    struct Pair {
        const char *why;
        std::string a, b;
    };
    const Pair pairs[] = {
        {"sharp s has no one-character upper case", utf8(0xDF), "SS"},
        {"sharp s and its capital", utf8(0xDF), utf8(0x1E9E)},
        {"ligature ff", utf8(0xFB00), "FF"},
        {"ligature ff, lower", utf8(0xFB00), "ff"},
        {"n preceded by apostrophe", utf8(0x149), utf8(0x2BC) + "N"},
        {"dotted capital I", utf8(0x130), "i"},
        {"dotted capital I and I", utf8(0x130), "I"},
        {"dotless and dotted i", utf8(0x131), utf8(0x130)},
        {"Kelvin sign", utf8(0x212A), "k"},
        {"distinct letters", "\xC3\xA9", "e"},
        {"invalid byte against its character", "\xE9", "\xC3\xA9"},
        {"invalid bytes compare as themselves", "\xE9", "\xC9"},
        {"a cut sequence", "\xC3", "\xC3\x83"},
    };
    for (const Pair &p : pairs)
        EXPECT_FALSE(same_ignoring_case(p.a, p.b)) << p.why;
}

TEST(SimpleUpperCase, AsciiAndIllFormedText)
{
    // ASCII goes as the ASCII helper takes it; everything that is not
    // well-formed UTF-8 comes back byte for byte.
    std::string ascii;
    for (int c = 0; c < 0x80; c++)
        ascii += static_cast<char>(c);
    EXPECT_EQ(Utils::SimpleUpperCaseUtf8(ascii), Utils::ToUpperCase(ascii));
    const char *ill_formed[] = {
        "\x80",         "\xBF",         "\xC0\x80",         "\xC1\xBF",
        "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\xFF",         "\xC3",         "\xE2\x82",
    };
    for (const char *text : ill_formed)
        EXPECT_EQ(Utils::SimpleUpperCaseUtf8(text), text);
    EXPECT_EQ(Utils::SimpleUpperCaseUtf8(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(Utils::SimpleUpperCase(0x110000), 0x110000u);
    EXPECT_EQ(Utils::SimpleUpperCase(0xFFFFFFFF), 0xFFFFFFFFu);
}

// The Unicode version of the system's character database, from the first
// line of its DerivedAge.txt ("# DerivedAge-15.0.0.txt"), as the generator of
// the table reads it; "" when it cannot be told.
std::string system_unicode_version(const std::string &folder)
{
    std::ifstream derived_age(folder + "/DerivedAge.txt");
    std::string line;
    const std::string prefix = "# DerivedAge-", suffix = ".txt";
    if (!std::getline(derived_age, line))
        return "";
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.size() <= prefix.size() + suffix.size() || line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    return line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
}

// Every code point against the simple upper-case field of the Unicode
// character database, where the system has it (Debian: unicode-data) in the
// version the table was made from. Another version may map more characters
// or others: that calls for a new table, not for a failing test.
TEST(SimpleUpperCase, MatchesTheUnicodeDatabase)
{
    const std::string folder = "/usr/share/unicode";
    std::ifstream data(folder + "/UnicodeData.txt");
    if (!data)
        GTEST_SKIP() << "no " << folder << "/UnicodeData.txt";
    const std::string version = system_unicode_version(folder);
    if (version.empty())
        GTEST_SKIP() << "the version of the Unicode data in " << folder
                     << " cannot be told (from DerivedAge.txt)";
    if (version != Utils::UpperCaseUnicodeVersion())
        GTEST_SKIP() << "the system's Unicode data is version " << version << ", the table's "
                     << Utils::UpperCaseUnicodeVersion()
                     << ": only data of the table's version is compared (scripts/gen-upper-case-table.py "
                        "makes a new table)";
    std::map<uint32_t, uint32_t> upper;
    std::string line;
    while (std::getline(data, line)) {
        std::istringstream fields(line);
        std::string field;
        std::string code;
        for (int i = 0; std::getline(fields, field, ';'); i++) {
            if (i == 0)
                code = field;
            else if (i == 12 && !field.empty())
                upper[std::strtoul(code.c_str(), nullptr, 16)] = std::strtoul(field.c_str(), nullptr, 16);
        }
    }
    ASSERT_GT(upper.size(), 1000u);
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0x10FFFF && mismatches < 10; c++) {
        auto it = upper.find(c);
        uint32_t expected = it == upper.end() ? c : it->second;
        if (Utils::SimpleUpperCase(c) != expected) {
            ADD_FAILURE() << std::hex << "U+" << c << " gives " << Utils::SimpleUpperCase(c) << ", expected "
                          << expected;
            mismatches++;
        }
    }
}

} // namespace
