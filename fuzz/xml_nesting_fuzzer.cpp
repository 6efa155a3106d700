// The scan in front of TinyXML (common/xml_nesting.h) against TinyXML itself:
// the input is parsed as BaseFile::CompileFromFile parses a file, and the
// scan must find the depth and the most attributes on one element of the
// tree TinyXML builds, whether the parse succeeds or stops with an error
// (the tree then holds what was read up to the error). With a limit just under what it found, the scan must
// stop there and name that limit.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "common/xml_nesting.h"
#include "fuzz/fuzz_support.h"

namespace {

// Deepest element level and most attributes on one element, walked without
// recursion.
std::pair<int, int> tree_shape(const TiXmlDocument &document)
{
    int deepest = 0, most = 0;
    std::vector<std::pair<const TiXmlNode *, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (const TiXmlElement *element = node->ToElement()) {
            int attributes = 0;
            for (const TiXmlAttribute *a = element->FirstAttribute(); a; a = a->Next())
                attributes++;
            most = std::max(most, attributes);
        }
        deepest = std::max(deepest, depth);
        for (const TiXmlNode *child = node->FirstChild(); child; child = child->NextSibling()) {
            if (child->ToElement())
                pending.emplace_back(child, depth + 1);
        }
    }
    return {deepest, most};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As CompileFromFile hands a text to TinyXML: up to its first NUL, with
    // NUL bytes after it for TinyXML's UTF-8 steps.
    const char *text = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(text, 0, size);
    std::string padded(text, nul ? static_cast<const char *>(nul) - text : size);
    padded.append(8, '\0');

    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    const auto [depth, attributes] = tree_shape(document);

    const XmlScan scan = ScanXml(text, size, INT_MAX, INT_MAX);
    FUZZ_CHECK(scan.excess == XmlScan::kWithin);
    FUZZ_CHECK(scan.depth == depth);
    FUZZ_CHECK(scan.attributes == attributes);

    if (scan.depth > 0) {
        const XmlScan limited = ScanXml(text, size, scan.depth - 1, INT_MAX);
        FUZZ_CHECK(limited.excess == XmlScan::kTooDeep && limited.row >= 1 && limited.col >= 1);
    }
    if (scan.attributes > 0) {
        const XmlScan limited = ScanXml(text, size, INT_MAX, scan.attributes - 1);
        FUZZ_CHECK(limited.excess == XmlScan::kTooManyAttributes && limited.row >= 1 && limited.col >= 1);
    }
    return 0;
}
