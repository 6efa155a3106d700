#include "common/xml_nesting.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "common/platform/thread.h"

namespace {

// Deepest element level and most attributes on one element of the tree
// TinyXML builds from text (given as CompileFromFile gives it: with NUL
// bytes after it), and whether it stopped with an error. Run on a large
// stack: the long texts below nest thousands of levels.
struct Tree {
    int depth = 0;
    int attributes = 0;
    bool error = false;
};

Tree tinyxml_tree(const std::string &text)
{
    Tree tree;
    Platform::RunWithStack(256u << 20, [&]() {
        std::string padded = text.substr(0, text.find('\0'));
        padded.append(8, '\0');
        TiXmlDocument document;
        document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        tree.error = document.Error();
        std::vector<std::pair<const TiXmlNode *, int>> pending{{&document, 0}};
        while (!pending.empty()) {
            auto [node, depth] = pending.back();
            pending.pop_back();
            tree.depth = std::max(tree.depth, depth);
            if (const TiXmlElement *element = node->ToElement()) {
                int attributes = 0;
                for (const TiXmlAttribute *a = element->FirstAttribute(); a; a = a->Next())
                    attributes++;
                tree.attributes = std::max(tree.attributes, attributes);
            }
            for (const TiXmlNode *child = node->FirstChildElement(); child;
                 child = child->NextSiblingElement())
                pending.emplace_back(child, depth + 1);
        }
    });
    return tree;
}

XmlScan scan(const std::string &text, int max_depth = INT_MAX, int max_attributes = INT_MAX)
{
    return ScanXml(text.data(), text.size(), max_depth, max_attributes);
}

void expect_same_as_tinyxml(const std::string &text, const std::string &label)
{
    Tree tree = tinyxml_tree(text);
    XmlScan found = scan(text);
    EXPECT_EQ(found.excess, XmlScan::kWithin) << label;
    EXPECT_EQ(found.depth, tree.depth) << label << (tree.error ? " (TinyXML stops with an error)" : "");
    EXPECT_EQ(found.attributes, tree.attributes) << label;
    if (tree.depth > 0) {
        XmlScan limited = scan(text, tree.depth - 1);
        EXPECT_EQ(limited.excess, XmlScan::kTooDeep) << label;
    }
}

// The tag that follows each of these is read by TinyXML as content of the
// "a" element, or never, or only as far as an error; the scan must count
// what TinyXML builds in each case.
const char *const kTricks[] = {
    // Character references run to the next ';' wherever it is, over quotes
    // and tags, when the bytes before it are digits back to 'x' or '#'.
    "<a x=\"&#x\"x41;\">",
    "<a x='&#'#65;'>",
    "<a>&#x<b>x41;",
    "<a>&#<b></b>65;",
    "<a x='&#x'>x;'>",
    "<a x='&#x'>'x1G;'>", // a bad digit: TinyXML stops
    "<a x='&#x'>",        // no ';' anywhere: TinyXML stops
    "<a x='&#X41;'>",     // 'X' is no hex mark: decimal, bad digit
    "<a x='&amp;&lt;&quot;&apos;&gt;&'>",
    "<a>& &#;&#x; &#00000000000000065;",
    // Quotes, comments, CDATA, declarations and unknown nodes hide tags.
    "<a x='</a>' y=\"<q><q>\" z = 'p/>'>",
    "<a><!-- </a><x><y> -->",
    "<a><!---></a><x>-->",
    "<a><![CDATA[</a><x><y>]]>",
    "<a><?xml junk='>'?>",
    "<a><?xml version='>' encoding=\"<q><q>\"?>",
    "<a><?XmL standalone=yes><q>",
    "<a><!DOCTYPE x '<q>'>",
    "<a><?pi <q>?>",
    "<a>< q>",
    "<a></ a>",
    "<a></aa>",
    "<a x=1/>",
    "<a x=1 y=2>",
    "<a x=\"1\"y='2'>",
    "<a\tx\n=\r'1'>",
    "<a x='1' x='2'>",
    "<a 1='x'>",
    "<a x>",
    "<a x=\"1>",
    "<a x=y'z'>",
    "<a/ >",
    "<_a.b-c:d>",
};

// Each trick inside a root element, behind an opening prefix, under a few
// encodings, followed by elements TinyXML may or may not read.
TEST(XmlScan, MatchesTheTreeTinyXmlBuilds)
{
    const char *const prefixes[] = {
        "",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
        "\xEF\xBB\xBF",
        "<?xml version='1.0' encoding='&#85;tf8'?><!-- c -->",
        "<?xml version='1.0' encoding='&#0;latin'?>",
        "<!DOCTYPE r><r/>\n",
    };
    const char *const tails[] = {"<b><c/></b><d>", "</a><b><c><d/></c>", "'\"><b><c>", "\">x41;<b><c>"};
    for (const char *prefix : prefixes) {
        for (const char *trick : kTricks) {
            for (const char *tail : tails) {
                std::string text = std::string(prefix) + "<r>" + trick + tail + "<e f='1' g='2' h='3'/></r>";
                expect_same_as_tinyxml(text, text);
            }
        }
    }
}

// UTF-8 lead bytes carry the bytes they announce along (quotes, '<' and
// NUL padding included) once the encoding is UTF-8, and only then; byte
// order marks are blanks in UTF-8.
TEST(XmlScan, FollowsTheEncoding)
{
    const char *const texts[] = {
        "\xEF\xBB\xBF<r><a x='\xC3'><b/>'><c/></r>",
        "<?xml version='1.0'?><r><a x='\xE2'><b/>'><c/></r>",
        "<?xml version='1.0' encoding='latin1'?><r><a x='\xE2'><b/>'><c/></r>",
        "<?xml version='1.0' encoding='utf-8'?><r>\xF0<b/>\xC3<<c/></r>",
        "<?xml version='1.0' encoding='UTF8x'?><r>\xF0<b/>\xC0<c/></r>",
        "<?xml version='1.0' encoding=UTF-8?><r>\xF5<b/></r>",
        "<?xml encoding='u'?><?xml encoding='utf-8'?><r>\xE0<b/></r>",
        "\xEF\xBB\xBF<\xEF\xBB\xBF\xEF\xBF\xBE r><a/></r>",
        "\xEF\xBB\xBF<r>\xEF\xBB\xBF<a/><b x='\xEF\xBF\xBF\xEF'/><c x='\xEF\xBF'/></r>",
        "\xEF\xBB\xBF<r><a x='\xC3",
        "\xEF\xBB\xBF<r>\xF0",
        "<r><\x80><\x7F></\x7F></\x80></r>",
    };
    for (const char *text : texts)
        expect_same_as_tinyxml(text, text);
}

TEST(XmlScan, ReportsWhereItGoesTooDeep)
{
    const std::string text = "<a>\n<b>\r\n<c>\r  <d/>";
    XmlScan found = scan(text, 3);
    EXPECT_EQ(found.excess, XmlScan::kTooDeep);
    EXPECT_EQ(found.row, 4);
    EXPECT_EQ(found.col, 3);
    EXPECT_EQ(scan(text, 4).excess, XmlScan::kWithin);

    found = scan("<r>\n <a x='1' y='2' z='3'/>", INT_MAX, 2);
    EXPECT_EQ(found.excess, XmlScan::kTooManyAttributes);
    EXPECT_EQ(found.row, 2);
    EXPECT_EQ(found.col, 2);

    // The scan stops at a NUL as TinyXML does, and at the end of the given
    // size.
    EXPECT_EQ(scan(std::string("<a>\0<b><c>", 10), 1).excess, XmlScan::kWithin);
    EXPECT_EQ(ScanXml("<a><b><c>", 6, 2, INT_MAX).excess, XmlScan::kWithin);
    EXPECT_EQ(scan("", 0).excess, XmlScan::kWithin);
}

// Structure that needs size, built here rather than hoped for from a
// fuzzer: long texts compared with TinyXML's tree.
TEST(XmlScan, MatchesTinyXmlOnLongTexts)
{
    const std::string open = "<KidsObjDB version=\"0\" platform=\"10\" name_file=\"0\">";
    std::string deep, swallowed_hex, swallowed_decimal, mixed;
    for (int i = 0; i < 3000; i++) {
        deep += "<a>";
        mixed += i % 3 == 0   ? "<a x='&#x'>'x41;'>"
                 : i % 3 == 1 ? "<b><!--<c>-->"
                              : "<c>&#x<d>x9;<![CDATA[<e>]]>";
    }
    swallowed_hex = open + "<a x=\"&#x\"x41;\">" + deep;
    swallowed_decimal = open + "<a x='&#'#65;'>" + deep;
    std::string flat = "<r>", many_attributes = "<r><e";
    for (int i = 0; i < 20000; i++)
        flat += "<e a='1' b=\"&amp;\">t&#x41;</e><!-- c -->";
    for (int i = 0; i < 3000; i++)
        many_attributes += " a" + std::to_string(i) + "='&#" + std::to_string(i % 100) + ";'";
    many_attributes += "/></r>";
    struct Case {
        const char *label;
        std::string text;
    } cases[] = {
        {"deep", deep},
        {"hex reference over a quote", swallowed_hex},
        {"decimal reference over a quote", swallowed_decimal},
        {"mixed", mixed},
        {"flat", flat + "</r>"},
        {"many attributes", many_attributes},
    };
    for (const Case &c : cases)
        expect_same_as_tinyxml(c.text, c.label);

    // The issue's crashing inputs: 45,000 levels behind a reference that
    // swallows a quote. The scan refuses them at the limit.
    for (const char *trick : {"<a x=\"&#x\"x41;\">", "<a x='&#'#65;'>"}) {
        std::string text = open + trick;
        for (int i = 0; i < 45000; i++)
            text += "<a>";
        XmlScan found = scan(text, 1000);
        EXPECT_EQ(found.excess, XmlScan::kTooDeep) << trick;
        EXPECT_EQ(found.depth, 1001) << trick;
    }
}

} // namespace
