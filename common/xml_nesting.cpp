#include "common/xml_nesting.h"

#include <cstring>

namespace {

class Scanner {
public:
    Scanner(const char *text, size_t size) : text_(text), size_(size) {}

    bool at_end() const { return pos_ >= size_ || text_[pos_] == '\0'; }
    char peek(size_t ahead = 0) const { return pos_ + ahead < size_ ? text_[pos_ + ahead] : '\0'; }

    bool looking_at(const char *literal, bool ignore_case = false) const
    {
        for (size_t i = 0; literal[i]; i++) {
            char c = peek(i), l = literal[i];
            if (ignore_case && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != l)
                return false;
        }
        return true;
    }

    void advance()
    {
        // Lines as TinyXML counts them: LF, CR LF and a lone CR each end one.
        char c = text_[pos_++];
        if (c == '\n' || (c == '\r' && peek() != '\n')) {
            row_++;
            line_start_ = pos_;
        }
    }

    // Moves over an opener of opener_length bytes, then past the first
    // occurrence of terminator after it (or to the end).
    void skip_past(size_t opener_length, const char *terminator)
    {
        for (size_t i = 0; i < opener_length && !at_end(); i++)
            advance();
        size_t length = std::strlen(terminator);
        while (!at_end() && !looking_at(terminator))
            advance();
        for (size_t i = 0; i < length && !at_end(); i++)
            advance();
    }

    // Moves past the '>' that ends a tag, over quoted values; true when the
    // tag closes itself with "/>".
    bool skip_tag()
    {
        bool self_closing = false;
        while (!at_end()) {
            char c = peek();
            if (c == '"' || c == '\'') {
                advance();
                while (!at_end() && peek() != c)
                    advance();
                if (!at_end())
                    advance();
                continue;
            }
            advance();
            if (c == '>')
                break;
            self_closing = c == '/';
        }
        return self_closing;
    }

    void skip_space()
    {
        while (!at_end() && is_space(peek()))
            advance();
    }

    // Moves over a declaration "<?xml ...>" as TinyXML reads one: only its
    // version, encoding and standalone attributes are read with their
    // quotes; anything else ends at the first blank or '>'. False where
    // TinyXML finds an error and stops parsing altogether.
    bool skip_declaration()
    {
        for (int i = 0; i < 5; i++)
            advance();
        while (!at_end()) {
            if (peek() == '>') {
                advance();
                return true;
            }
            skip_space();
            if (looking_at("version", true) || looking_at("encoding", true) ||
                looking_at("standalone", true)) {
                if (!skip_attribute())
                    return false;
            } else {
                while (!at_end() && peek() != '>' && !is_space(peek()))
                    advance();
            }
        }
        return true;
    }

    int row() const { return row_; }
    int col() const { return static_cast<int>(pos_ - line_start_) + 1; }

private:
    static bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // name = value, the value quoted or not; false on what TinyXML refuses.
    bool skip_attribute()
    {
        while (!at_end() && (is_name_char(peek())))
            advance();
        skip_space();
        if (peek() != '=')
            return false;
        advance();
        skip_space();
        char quote = peek();
        if (quote == '"' || quote == '\'') {
            advance();
            while (!at_end() && peek() != quote)
                advance();
            if (at_end())
                return false;
            advance();
            return true;
        }
        while (!at_end() && !is_space(peek()) && peek() != '/' && peek() != '>') {
            if (peek() == '"' || peek() == '\'')
                return false;
            advance();
        }
        return true;
    }

    static bool is_name_char(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 127;
    }

    const char *text_;
    size_t size_;
    size_t pos_ = 0;
    size_t line_start_ = 0;
    int row_ = 1;
};

// TinyXML takes "<" and a letter, '_' or any byte from 127 up as the start
// of an element.
bool starts_name(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 127;
}

} // namespace

bool CheckXmlNesting(const char *text, size_t size, int max_depth, XmlNestingExcess *excess)
{
    Scanner scan(text, size);
    int depth = 0;
    while (!scan.at_end()) {
        if (scan.peek() != '<') {
            scan.advance();
            continue;
        }
        if (scan.looking_at("<?xml", true)) {
            if (!scan.skip_declaration())
                return true; // TinyXML gives up here
        } else if (scan.looking_at("<!--")) {
            scan.skip_past(4, "-->");
        } else if (scan.looking_at("<![CDATA[")) {
            scan.skip_past(9, "]]>");
        } else if (scan.looking_at("</")) {
            scan.skip_past(2, ">");
            if (depth > 0)
                depth--;
        } else if (starts_name(scan.peek(1))) {
            int row = scan.row(), col = scan.col();
            if (++depth > max_depth) {
                excess->row = row;
                excess->col = col;
                return false;
            }
            if (scan.skip_tag())
                depth--; // "<x/>" holds nothing
        } else {
            scan.skip_past(1, ">"); // "<!DOCTYPE ...>", "<?pi ...>" and other unknown nodes
        }
    }
    return true;
}
