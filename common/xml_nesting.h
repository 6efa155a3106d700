#ifndef COMMON_XML_NESTING_H
#define COMMON_XML_NESTING_H

// TinyXML parses, copies, prints and deletes a document by recursing once
// per level of element nesting, with no limit of its own. A document nested
// deep enough overflows the stack; the check below is run on the raw text
// before TinyXML sees it.

#include <cstddef>

// Where a text first nests elements deeper than a limit.
struct XmlNestingExcess {
    int row = 0; // 1-based line of the element that goes too deep
    int col = 0; // 1-based byte in that line
};

// Follows TinyXML's reading of tags, quoted attribute values, comments,
// CDATA sections, declarations and unknown nodes to find how deep elements
// nest (a root element is at level 1). True when no element lies deeper than
// max_depth levels; otherwise false with the place of the first one that
// does. Past a point where TinyXML would stop with an error the count may
// run high, never low.
bool CheckXmlNesting(const char *text, size_t size, int max_depth, XmlNestingExcess *excess);

#endif // COMMON_XML_NESTING_H
