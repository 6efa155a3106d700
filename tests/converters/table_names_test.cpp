// The name rules of the text tables: the unresolved form, name fields read
// back as hashes, the rule that a found name is written only when reading it
// back gives the same name, and the resolution of a table's hashes.
#include "converters/table_names.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "converters/name_hash.h"

TEST(TableNames, UnresolvedForm)
{
    EXPECT_EQ(UnresolvedName(0x1F), "HASH_0x1f");
    EXPECT_EQ(UnresolvedName(0), "HASH_0x0");
    EXPECT_EQ(UnresolvedName(0xFFFFFFFF), "HASH_0xffffffff");
}

TEST(TableNames, NameFields)
{
    // "HASH_" in any case is the number after it (0 when nothing follows);
    // any other name is hashed, a number too.
    struct Case {
        std::string field;
        uint32_t hash;
    };
    const Case cases[] = {
        {"HASH_0x1f", 0x1F},
        {"hAsH_0x1f", 0x1F},
        {"HASH_", 0},              // no number after the prefix
        {"123", name_hash("123")}, // a number is a name here
        {"0x1f", name_hash("0x1f")},
        {"", 0}, // the empty name
    };
    for (const Case &c : cases)
        EXPECT_EQ(HashOfNameField(c.field), c.hash) << '"' << c.field << '"';
    for (uint32_t hash : {0u, 0x1Fu, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(HashOfNameField(UnresolvedName(hash)), hash);
}

TEST(TableNames, NamesThatReadBack)
{
    struct Case {
        std::string name;
        bool reads_back;
    };
    const Case cases[] = {
        {"MPR_Muscle_Character_KAS_armour", true},
        {"a b", true},
        {"a;b#c", true}, // only a leading ';' or '#' is a comment or a section mark
        {"xHASH_1", true},
        {"HASH", true},
        {"null", true},
        {"", false},     // read as the empty name and its hash 0
        {"NULL", false}, // the readers turn it into the empty name
        {"a,b", false},  // splits the line
        {"a\rb", false},
        {"a\nb", false},
        {" a", false}, // blanks at the ends are trimmed
        {"a\t", false},
        {std::string("a\0", 2), false},
        {"\x01x", false},
        {";a", false},     // a comment line
        {"#a", false},     // a section mark
        {"HASH_1", false}, // read as the number 1
        {"hash_0x10", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameReadsBack(c.name), c.reads_back) << '"' << c.name << '"';
}

TEST(TableNames, ResolverTriesFastThenFullAndKeepsOnlyNamesThatReadBack)
{
    // What each pass finds ("" for nothing), whether the full pass was
    // asked for, and what the resolver writes.
    struct Case {
        const char *fast;
        const char *full;
        bool full_crack;
        bool resolved; // false: the unresolved form is written
        std::string name;
        bool full_called;
    };
    const Case cases[] = {
        {"a", "b", true, true, "a", false}, // the fast pass wins
        {"a", "", false, true, "a", false},
        {"", "b", true, true, "b", true},    // then the full pass
        {"", "b", false, false, "", false},  // only when asked
        {"a,b", "c", true, true, "c", true}, // a fast find that does not read back
        {"a,b", "c", false, false, "", false},
        {"", "HASH_1", true, false, "", true}, // a full find that does not read back
        {"", "", true, false, "", true},
        {"", "", false, false, "", false},
    };
    const uint32_t hash = 0xABC;
    for (const Case &c : cases) {
        bool full_called = false;
        std::string fallback_seen;
        TableNameResolver resolver(
            [&](uint32_t h, std::string &out) {
                EXPECT_EQ(h, hash);
                if (*c.fast == '\0')
                    return false;
                out = c.fast;
                return true;
            },
            [&](uint32_t h, std::string &out, const std::string &fallback) {
                EXPECT_EQ(h, hash);
                full_called = true;
                fallback_seen = fallback;
                out = *c.full == '\0' ? fallback : c.full;
                return *c.full != '\0';
            },
            c.full_crack);
        const std::string expected = c.resolved ? c.name : UnresolvedName(hash);
        EXPECT_EQ(resolver.Resolve(hash), expected) << c.fast << " / " << c.full;
        EXPECT_EQ(resolver.all_resolved(), c.resolved) << c.fast << " / " << c.full;
        EXPECT_EQ(full_called, c.full_called) << c.fast << " / " << c.full;
        if (full_called) {
            EXPECT_EQ(fallback_seen, UnresolvedName(hash));
        }
    }

    // Once a hash stays unresolved, the table is not all resolved, whatever
    // follows.
    auto knows_one = [](uint32_t h, std::string &out) {
        if (h != 1)
            return false;
        out = "one";
        return true;
    };
    TableNameResolver resolver(knows_one, nullptr, false);
    EXPECT_TRUE(resolver.all_resolved());
    EXPECT_EQ(resolver.Resolve(1), "one");
    EXPECT_TRUE(resolver.all_resolved());
    EXPECT_EQ(resolver.Resolve(2), "HASH_0x2");
    EXPECT_EQ(resolver.Resolve(1), "one");
    EXPECT_FALSE(resolver.all_resolved());
}
