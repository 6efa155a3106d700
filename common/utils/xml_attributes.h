#ifndef COMMON_UTILS_XML_ATTRIBUTES_H
#define COMMON_UTILS_XML_ATTRIBUTES_H

// Utils: XML element lookup and attribute readers.
//
// The readers print nothing: false is the whole report, and the caller words
// the message. Tags and attribute names are compared byte for byte. Integer
// text is read with Utils::GetUnsigned / GetUnsigned64 / GetSigned with
// default 0, so text holding no number reads as 0 and is no failure. List
// attributes are split at ',' with every item trimmed, blank items dropped and
// "NULL" standing for an empty item (an empty value or "NULL" is an empty
// list). A scalar output and a fixed-count array are written only on success;
// a typed list is emptied on entry and keeps the items read before a failure.

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;
class TiXmlHandle;

namespace Utils {

// First child element of the handle's node whose tag equals tag; NULL when none.
TiXmlElement *FindRoot(TiXmlHandle *handle, const std::string &tag);

// Number of direct child elements of parent tagged tag; the first of them is
// stored through first (when not NULL) only if there is one.
uint64_t GetElemCount(const TiXmlElement *parent, const char *tag, const TiXmlElement **first = nullptr);

// The attribute's text as stored; false when the attribute is missing.
bool ReadAttrString(const TiXmlElement *elem, const char *name, std::string &str);

// Integer attributes; false when the attribute is missing or, for the narrow
// widths, when the value does not fit.
bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value);
bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value);
bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value);
bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value);
bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int32_t *value);
bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int16_t *value);
bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int8_t *value);

// Float attribute read with Utils::ScanFloat, so every text FloatToString
// writes reads back to the same bits; false when the attribute is missing or
// no number starts its text.
bool ReadAttrFloat(const TiXmlElement *elem, const char *name, float *value);

// The attribute's list items; false (list untouched) when it is missing.
bool ReadAttrMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &list);

// List of bytes; false when the attribute is missing or an item exceeds 255.
bool ReadAttrMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &list);
// Exactly count bytes into values; false (values untouched) otherwise.
bool ReadAttrMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count);

// List of signed 32-bit integers; false only when the attribute is missing.
bool ReadAttrMultipleSigned(const TiXmlElement *elem, const char *name, std::vector<int32_t> &list);
// Exactly count integers into values; false (values untouched) otherwise.
bool ReadAttrMultipleSigned(const TiXmlElement *elem, const char *name, int32_t *values, uint64_t count);

// List of floats, each item read as ReadAttrFloat reads; false when the
// attribute is missing or an item holds no number.
bool ReadAttrMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &list);
// Exactly count floats into values; false (values untouched) otherwise.
bool ReadAttrMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count);

} // namespace Utils

#endif // COMMON_UTILS_XML_ATTRIBUTES_H
