#ifndef COMMON_UTILS_BASE64_H
#define COMMON_UTILS_BASE64_H

// Utils: Base64 and byte blocks kept as blob parameters.
//
// Standard Base64 (RFC 4648 alphabet, '=' padding) in lines of at most 76
// characters separated by '\n'. A blob parameter is a child element of an
// object element, tagged with the parameter's name, whose only content is a
// CDATA section holding Base64Encode(data, size, true) text.
//
// Byte arrays returned here come from new[]; the caller frees them with
// delete[]. An empty block is a valid array of 0 bytes, never NULL.

#include <cstdint>
#include <string>

class TiXmlElement;

namespace Utils {

// Base64 text of the bytes, '\n' after every 76 characters when more follow;
// with outer_newlines also one '\n' at the start and one at the end.
std::string Base64Encode(const uint8_t *data, uint64_t size, bool outer_newlines);

// Decodes Base64 text; blanks (0x01 to 0x20) may stand between groups of four
// characters. Returns a new array and its size through ret_size, or NULL
// (nothing allocated) when the text is not valid Base64.
uint8_t *Base64Decode(const std::string &text, uint64_t *ret_size);

// Appends a blob parameter holding the bytes to the object element.
void WriteParamBlob(TiXmlElement *elem, const char *name, const uint8_t *data, uint64_t size);

// Bytes of the first child element of elem tagged name; NULL when there is
// none, its text is not valid Base64, or its text stands behind another child
// node. An element without any text reads as 0 bytes. Prints nothing.
uint8_t *ReadParamBlob(const TiXmlElement *elem, const char *name, uint64_t *ret_size);

// As ReadParamBlob; on NULL also prints which parameter of which object
// (1-based line of elem) could not be read.
uint8_t *GetParamBlob(const TiXmlElement *elem, const char *name, uint64_t *ret_size);

} // namespace Utils

#endif // COMMON_UTILS_BASE64_H
