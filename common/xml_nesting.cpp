#include "common/xml_nesting.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Each step below has its counterpart in TinyXML's parser (tinyxmlparser.cpp)
// and moves over the same bytes. The parser's functions pass a null pointer
// up on any error, and every one of its loops ends at the text's NUL; either
// way nothing more is built, so here both simply end the walk.

namespace {

class Walk {
public:
    Walk(const char *text, size_t size, int max_depth, int max_attributes)
        : text_(text), max_depth_(max_depth), max_attributes_(max_attributes)
    {
        while (end_ < size && text[end_] != '\0')
            end_++;
    }

    XmlScan run();

private:
    enum class Node { kDeclaration, kComment, kCData, kUnknown, kElement };
    enum class Encoding { kUnknown, kUtf8, kLegacy };
    // A step either goes on or ends the walk (error or end of text).
    enum Step { kStop = 0, kGo = 1 };

    // The byte at i, NUL at and past the end (TinyXML reads the NUL there;
    // its UTF-8 steps may jump past it into the padding after the text).
    unsigned char at(size_t i) const { return i < end_ ? static_cast<unsigned char>(text_[i]) : 0; }
    bool done() const { return pos_ >= end_; }
    bool utf8() const { return encoding_ == Encoding::kUtf8; }

    bool starts(const char *literal, bool ignore_case = false) const;
    static bool is_space(unsigned char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // TinyXML takes every byte from 127 up for a letter.
    static bool is_alpha(unsigned char c)
    {
        return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    static bool is_alnum(unsigned char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }

    void skip_space();
    Step read_name();
    size_t name_length_at(size_t start) const;
    Step read_char(std::string *value);
    Step read_reference(std::string *value);
    size_t next_semicolon(size_t from);
    Step read_text(unsigned char end, std::string *value);
    Step read_attribute(std::string *value);
    Node identify() const;
    Step parse_declaration(std::string *encoding);
    Step parse_other(Node node);
    Step parse_element();
    Step open_element();
    void place(size_t offset);

    const char *text_;
    size_t end_ = 0;
    const int max_depth_;
    const int max_attributes_;

    size_t pos_ = 0;
    size_t semicolon_ = 0; // the first ';' at or after some earlier search start
    Encoding encoding_ = Encoding::kUnknown;
    // Name (offset, length) of each open element, outermost first.
    std::vector<std::pair<size_t, size_t>> open_;
    // Names of the attributes read on the element being opened; never more
    // than max_attributes_ + 1.
    std::vector<std::pair<size_t, size_t>> names_;
    XmlScan scan_;
};

// StringEqual: literal is a prefix of the text at pos_; case folding is
// ASCII only, as TinyXML's in the C locale.
bool Walk::starts(const char *literal, bool ignore_case) const
{
    for (size_t i = 0; literal[i]; i++) {
        unsigned char c = at(pos_ + i);
        if (ignore_case && c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(literal[i]))
            return false;
    }
    return true;
}

// SkipWhiteSpace: in UTF-8 the byte order mark and the two non-characters
// EF BF BE, EF BF BF count as blanks.
void Walk::skip_space()
{
    for (;;) {
        unsigned char c = at(pos_);
        if (utf8() && c == 0xEF &&
            ((at(pos_ + 1) == 0xBB && at(pos_ + 2) == 0xBF) ||
             (at(pos_ + 1) == 0xBF && (at(pos_ + 2) == 0xBE || at(pos_ + 2) == 0xBF)))) {
            pos_ += 3;
        } else if (is_space(c)) {
            pos_++;
        } else {
            return;
        }
    }
}

// ReadName.
Walk::Step Walk::read_name()
{
    unsigned char c = at(pos_);
    if (!(is_alpha(c) || c == '_'))
        return kStop;
    pos_ += name_length_at(pos_);
    return kGo;
}

// The length of the name that starts at start (ReadName's rule).
size_t Walk::name_length_at(size_t start) const
{
    size_t i = start;
    while (i < end_ && (is_alnum(at(i)) || at(i) == '_' || at(i) == '-' || at(i) == '.' || at(i) == ':'))
        i++;
    return i - start;
}

// GetChar: in UTF-8 a lead byte moves over the bytes it announces, whatever
// they are; '&' starts a reference. value (when given) receives the
// character as TinyXML decodes it outside UTF-8, where it is only needed.
Walk::Step Walk::read_char(std::string *value)
{
    static const unsigned char kUtf8Length[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4};
    unsigned char c = at(pos_);
    int length = 1;
    if (utf8()) {
        length = kUtf8Length[c >> 4];
        if (c == 0xC0 || c == 0xC1 || c >= 0xF5)
            length = 1;
    }
    if (length == 1 && c == '&')
        return read_reference(value);
    if (value)
        value->push_back(static_cast<char>(c));
    pos_ += static_cast<size_t>(length);
    return kGo;
}

// GetEntity. A numeric reference runs from "&#" to the first ';' anywhere
// after it (across quotes and tags), and holds when the bytes just before
// that ';' are digits back to the 'x' or '#'; anything else is an error.
// A named reference, or a lone '&', takes no more than its own bytes would
// one at a time.
Walk::Step Walk::read_reference(std::string *value)
{
    if (at(pos_ + 1) == '#' && at(pos_ + 2) != 0) {
        const bool hex = at(pos_ + 2) == 'x';
        if (hex && at(pos_ + 3) == 0)
            return kStop;
        size_t semicolon = next_semicolon(pos_ + (hex ? 3 : 2));
        if (semicolon >= end_)
            return kStop;
        // The low byte of the code, which is all a value outside UTF-8 keeps.
        uint32_t code = 0, scale = 1;
        for (size_t q = semicolon - 1; at(q) != (hex ? 'x' : '#'); q--) {
            unsigned char d = at(q);
            uint32_t digit;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            else
                return kStop;
            code += scale * digit;
            scale *= hex ? 16 : 10;
        }
        if (value)
            value->push_back(static_cast<char>(code & 0xFF));
        pos_ = semicolon + 1;
        return kGo;
    }
    static const struct {
        const char *text;
        char decoded;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto &named : kNamed) {
        if (starts(named.text)) {
            if (value)
                value->push_back(named.decoded);
            pos_ += std::char_traits<char>::length(named.text);
            return kGo;
        }
    }
    pos_++; // TinyXML drops a '&' it cannot read
    return kGo;
}

// strchr(from, ';'), or end_ when there is none. Searches start at
// positions that never go back by more than the text in between holds no
// ';', so one cursor serves them all in linear time.
size_t Walk::next_semicolon(size_t from)
{
    if (semicolon_ < from)
        semicolon_ = from;
    while (semicolon_ < end_ && text_[semicolon_] != ';')
        semicolon_++;
    return semicolon_;
}

// ReadText up to a one-byte end tag, and past it; TinyXML stops when the
// end tag is missing or is the text's last byte.
Walk::Step Walk::read_text(unsigned char end, std::string *value)
{
    while (!done() && at(pos_) != end) {
        if (!read_char(value))
            return kStop;
    }
    if (done())
        return kStop;
    pos_++;
    return done() ? kStop : kGo;
}

// TiXmlAttribute::Parse: name = value, quoted or not; value (when given)
// receives the value.
Walk::Step Walk::read_attribute(std::string *value)
{
    skip_space();
    if (done() || !read_name() || done())
        return kStop;
    skip_space();
    if (at(pos_) != '=')
        return kStop;
    pos_++;
    skip_space();
    if (done())
        return kStop;
    unsigned char quote = at(pos_);
    if (quote == '"' || quote == '\'') {
        pos_++;
        return read_text(quote, value);
    }
    while (!done() && !is_space(at(pos_)) && at(pos_) != '/' && at(pos_) != '>') {
        if (at(pos_) == '"' || at(pos_) == '\'')
            return kStop;
        if (value)
            value->push_back(static_cast<char>(at(pos_)));
        pos_++;
    }
    return kGo;
}

// TiXmlNode::Identify, at a '<'.
Walk::Node Walk::identify() const
{
    if (starts("<?xml", true))
        return Node::kDeclaration;
    if (starts("<!--"))
        return Node::kComment;
    if (starts("<![CDATA["))
        return Node::kCData;
    if (starts("<!"))
        return Node::kUnknown;
    if (is_alpha(at(pos_ + 1)) || at(pos_ + 1) == '_')
        return Node::kElement;
    return Node::kUnknown;
}

// TiXmlDeclaration::Parse: only its version, encoding and standalone
// attributes are read as attributes; anything else ends at a blank or '>'.
// encoding receives the value of the last encoding attribute.
Walk::Step Walk::parse_declaration(std::string *encoding)
{
    pos_ += 5;
    while (!done()) {
        if (at(pos_) == '>') {
            pos_++;
            return kGo;
        }
        skip_space();
        if (done())
            return kStop;
        if (starts("version", true) || starts("standalone", true)) {
            if (!read_attribute(nullptr))
                return kStop;
        } else if (starts("encoding", true)) {
            encoding->clear();
            if (!read_attribute(encoding))
                return kStop;
        } else {
            while (!done() && at(pos_) != '>' && !is_space(at(pos_)))
                pos_++;
        }
    }
    return kStop;
}

// Comments, CDATA sections and unknown nodes ("<!DOCTYPE ...>", "<?pi?>",
// a stray "</x>" at the top): none of them holds elements.
Walk::Step Walk::parse_other(Node node)
{
    if (node == Node::kComment) {
        pos_ += 4;
        while (!done() && !starts("-->"))
            pos_++;
        if (!done())
            pos_ += 3;
        return kGo;
    }
    if (node == Node::kCData) {
        pos_ += 9;
        while (!done() && !starts("]]>"))
            pos_++;
        if (done())
            return kStop;
        pos_ += 3;
        return done() ? kStop : kGo;
    }
    pos_++;
    while (!done() && at(pos_) != '>')
        pos_++;
    if (done())
        return kStop;
    pos_++;
    return kGo;
}

// The start of TiXmlElement::Parse, at the '<' of an element: its name and
// attributes. kGo with the element pushed on open_ when content follows, or
// with open_ as it was when the tag closes itself.
Walk::Step Walk::open_element()
{
    const size_t start = pos_;
    const int depth = static_cast<int>(open_.size()) + 1;
    if (depth > scan_.depth)
        scan_.depth = depth;
    if (depth > max_depth_) {
        scan_.excess = XmlScan::kTooDeep;
        place(start);
        return kStop;
    }
    pos_++;
    skip_space();
    const size_t name = pos_;
    if (!read_name() || done())
        return kStop;
    const size_t name_length = pos_ - name;
    int attributes = 0;
    names_.clear();
    for (;;) {
        skip_space();
        if (done())
            return kStop;
        if (at(pos_) == '/') {
            pos_++;
            if (at(pos_) != '>')
                return kStop;
            pos_++;
            return kGo;
        }
        if (at(pos_) == '>') {
            pos_++;
            open_.emplace_back(name, name_length);
            return kGo;
        }
        // TinyXML keeps an attribute once it read whole and its name is new.
        skip_space();
        const size_t attribute = pos_;
        if (!read_attribute(nullptr) || done())
            return kStop;
        const size_t attribute_length = name_length_at(attribute);
        for (const auto &earlier : names_) {
            if (earlier.second == attribute_length &&
                std::equal(text_ + attribute, text_ + attribute + attribute_length, text_ + earlier.first))
                return kStop;
        }
        names_.emplace_back(attribute, attribute_length);
        if (++attributes > scan_.attributes)
            scan_.attributes = attributes;
        if (attributes > max_attributes_) {
            scan_.excess = XmlScan::kTooManyAttributes;
            place(start);
            return kStop;
        }
    }
}

// TiXmlElement::Parse and ReadValue, which recurse into each other once per
// level, as one loop over a stack of open elements.
Walk::Step Walk::parse_element()
{
    const size_t outer = open_.size();
    if (!open_element())
        return kStop;
    while (open_.size() > outer) {
        // In the content of the innermost open element.
        skip_space();
        if (done())
            return kStop;
        if (at(pos_) != '<') {
            // A text node ends at the next '<', which must not be the last byte.
            if (!read_text('<', nullptr))
                return kStop;
            pos_--;
        } else if (starts("</")) {
            // The end tag is "</" and the name, as a prefix, then '>' after blanks.
            const size_t name = open_.back().first, length = open_.back().second;
            pos_ += 2;
            for (size_t i = 0; i < length; i++, pos_++) {
                if (at(pos_) != static_cast<unsigned char>(text_[name + i]))
                    return kStop;
            }
            skip_space();
            if (at(pos_) != '>')
                return kStop;
            pos_++;
            open_.pop_back();
        } else {
            Node node = identify();
            if (node == Node::kElement) {
                if (!open_element())
                    return kStop;
            } else if (node == Node::kDeclaration) {
                std::string ignored;
                if (!parse_declaration(&ignored))
                    return kStop;
            } else if (!parse_other(node)) {
                return kStop;
            }
        }
    }
    return kGo;
}

// The line and byte of offset, counting LF, CR LF and a lone CR each as one
// line end.
void Walk::place(size_t offset)
{
    int row = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; i++) {
        if (text_[i] == '\n' || (text_[i] == '\r' && text_[i + 1] != '\n')) {
            row++;
            line_start = i + 1;
        }
    }
    scan_.row = row;
    scan_.col = static_cast<int>(offset - line_start) + 1;
}

// Whether a declared encoding (up to its first NUL) means UTF-8 to TinyXML:
// none at all, or one that starts "UTF-8" or "UTF8" in any case.
bool names_utf8(const char *name)
{
    if (*name == '\0')
        return true;
    for (const char *literal : {"UTF-8", "UTF8"}) {
        size_t i = 0;
        while (literal[i] && (name[i] == literal[i] ||
                              (name[i] >= 'a' && name[i] <= 'z' && name[i] - 'a' + 'A' == literal[i])))
            i++;
        if (literal[i] == '\0')
            return true;
    }
    return false;
}

// TiXmlDocument::Parse. A document that starts with a byte order mark is
// read as UTF-8; otherwise the first declaration at the top level settles
// the encoding for the rest of the text.
XmlScan Walk::run()
{
    if (done())
        return scan_;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        encoding_ = Encoding::kUtf8;
    skip_space();
    while (!done() && at(pos_) == '<') {
        Node node = identify();
        Step step;
        if (node == Node::kElement) {
            step = parse_element();
        } else if (node == Node::kDeclaration) {
            std::string name;
            step = parse_declaration(&name);
            if (step && encoding_ == Encoding::kUnknown)
                encoding_ = names_utf8(name.c_str()) ? Encoding::kUtf8 : Encoding::kLegacy;
        } else {
            step = parse_other(node);
        }
        if (!step)
            break;
        skip_space();
    }
    return scan_;
}

} // namespace

XmlScan ScanXml(const char *text, size_t size, int max_depth, int max_attributes)
{
    return Walk(text, size, max_depth, max_attributes).run();
}
