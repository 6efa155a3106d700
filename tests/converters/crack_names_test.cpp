// The rule that keeps the text tables readable: a found name is written only
// when reading it back gives the same name.
#include <string>

#include <gtest/gtest.h>

#include "converters/crack_names.h"

TEST(CrackNames, NamesThatReadBack)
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
    EXPECT_EQ(UnresolvedName(0x1f), "HASH_0x1f");
}
