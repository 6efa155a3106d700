#include "common/xml_nesting.h"

#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

int element_depth(const TiXmlNode *node)
{
    int deepest = 0;
    for (const TiXmlElement *child = node->FirstChildElement(); child; child = child->NextSiblingElement())
        deepest = std::max(deepest, 1 + element_depth(child));
    return deepest;
}

bool within(const std::string &text, int max_depth)
{
    XmlNestingExcess excess;
    return CheckXmlNesting(text.data(), text.size(), max_depth, &excess);
}

// Each text hides tags where TinyXML reads none (quotes, comments, CDATA,
// declarations, unknown nodes); the count must match the tree TinyXML builds.
TEST(XmlNesting, MatchesTheTreeTinyXmlBuilds)
{
    const char *texts[] = {
        "<a><b><c/></b></a>",
        "<a><b></b><b><c></c></b></a>",
        "<a><!-- </a><x><y> --><b/></a>",
        "<a><!---></a><x>--></a>",
        "<a><![CDATA[</a><x><y>]]><b/></a>",
        "<a x='</a>' y=\"<q><q>\" z = 'p/>'><b/></a>",
        "<r><?xml junk='>'?><a><b/></a></r>",
        "<r><?xml version='>' encoding=\"<a><a>\"?><a/></r>",
        "<r><!DOCTYPE x '<q>'><a/></r>",
        "<r><?pi <a>?><a/></r>",
        "<?xml version=\"1.0\" ?>\r\n<r>\r\n  <a>text &amp; more</a>\r\n</r>\r\n",
    };
    for (const char *text : texts) {
        TiXmlDocument document;
        document.Parse(text);
        ASSERT_FALSE(document.Error()) << text << ": " << document.ErrorDesc();
        int depth = element_depth(&document);
        EXPECT_TRUE(within(text, depth)) << text << " depth " << depth;
        EXPECT_FALSE(within(text, depth - 1)) << text << " depth " << depth;
    }
}

TEST(XmlNesting, ReportsWhereItGoesTooDeep)
{
    std::string text = "<a>\n<b>\r\n<c>\r  <d/>";
    XmlNestingExcess excess;
    EXPECT_FALSE(CheckXmlNesting(text.data(), text.size(), 3, &excess));
    EXPECT_EQ(excess.row, 4);
    EXPECT_EQ(excess.col, 3);
    EXPECT_TRUE(CheckXmlNesting(text.data(), text.size(), 4, &excess));

    // Flat documents of any length pass; the scan stops at a NUL as TinyXML
    // does, and at the end of the given size.
    std::string flat = "<r>";
    for (int i = 0; i < 10000; i++)
        flat += "<e a='1'/><f>t</f>";
    EXPECT_TRUE(within(flat + "</r>", 2));
    EXPECT_TRUE(within(std::string("<a>\0<b><c>", 10), 1));
    EXPECT_TRUE(CheckXmlNesting("<a><b><c>", 6, 2, &excess));
    EXPECT_TRUE(within("", 0));
}

} // namespace
