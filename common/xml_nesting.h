#ifndef COMMON_XML_NESTING_H
#define COMMON_XML_NESTING_H

// TinyXML parses, copies, prints and deletes a document by recursing once
// per level of element nesting, with no limit of its own, and checks each
// new attribute of an element against all earlier ones. A document nested
// deep enough overflows the stack; one element with enough attributes takes
// minutes. The scan below is run on the text before TinyXML sees it.

#include <cstddef>

// What TinyXML's parse of a text would build, as far as its cost goes.
struct XmlScan {
    enum Excess { kWithin, kTooDeep, kTooManyAttributes };

    int depth = 0;      // deepest element level the parse reaches (a root element is at level 1)
    int attributes = 0; // most attributes the parse reads on one element
    Excess excess = kWithin;
    int row = 0; // 1-based line of the element that goes past a limit
    int col = 0; // 1-based byte in that line
};

// Walks the text as TinyXML 2.6 parses it (TiXmlDocument::Parse with the
// default encoding: the same tags, quoted values, character references,
// UTF-8 steps, comments, CDATA sections, declarations and unknown nodes;
// the text ends at its first NUL or at size), building nothing. It stops
// where TinyXML stops, or at the first element deeper than max_depth
// levels or with more than max_attributes attributes, and tells which (with
// its place). Short of a limit, the depth and attribute counts are those of
// the tree TinyXML builds, whether its parse succeeds or stops with an
// error. Time and memory are linear in the text (the attribute names of one
// element are compared with each other, which max_attributes bounds).
XmlScan ScanXml(const char *text, size_t size, int max_depth, int max_attributes);

#endif // COMMON_XML_NESTING_H
