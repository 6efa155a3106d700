#ifndef COMMON_UTILS_XML_PARAMS_H
#define COMMON_UTILS_XML_PARAMS_H

// Utils: named parameters kept as child elements of an XML object.
//
// A parameter is a direct child element of the object element, tagged with
// the parameter's name, whose attribute "value" holds the value as text.
// Writers append a new child (the object element owns it); writing a name
// twice gives two children. Readers use only the first child element whose
// tag equals the name byte for byte, print nothing and leave a scalar output
// untouched when they fail. Getters call the reader of the same type and print
// one line naming the parameter and the object element's 1-based line when
// it fails.
//
// Value texts: unsigned numbers in decimal or "0x" hexadecimal, signed in
// decimal, floats as Utils::FloatToString writes them, booleans "true" or
// "false", GUIDs as Utils::GUID2String writes them, lists joined by ", " with
// an empty string item written "NULL". Integer text holding no number reads
// as 0 and is no failure. Lists are read split at ',', items trimmed, blank
// items dropped; a typed list is emptied before the lookup and keeps the items
// read before a rejected one.

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace Utils {

// --- Writers: append a parameter element to elem ---------------------------

void WriteParamString(TiXmlElement *elem, const char *name, const std::string &value);
void WriteParamMultipleStrings(TiXmlElement *elem, const char *name, const std::vector<std::string> &values);
// Decimal, or "0x" and lower-case hexadecimal digits when hex is set.
void WriteParamUnsigned(TiXmlElement *elem, const char *name, uint64_t value, bool hex = false);
void WriteParamSigned(TiXmlElement *elem, const char *name, int64_t value);
void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint32_t> &values,
                                bool hex = false);
void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint16_t> &values,
                                bool hex = false);
void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint8_t> &values,
                                bool hex = false);
void WriteParamFloat(TiXmlElement *elem, const char *name, float value);
void WriteParamMultipleFloats(TiXmlElement *elem, const char *name, const std::vector<float> &values);
// guid points to 16 bytes.
void WriteParamGUID(TiXmlElement *elem, const char *name, const uint8_t *guid);
void WriteParamBoolean(TiXmlElement *elem, const char *name, bool value);

// Appends an XML comment holding text to elem.
void WriteComment(TiXmlElement *elem, const std::string &text);

// --- Readers: false when no child bears the name, when the first such child
// --- has no "value", or for the further reason given ------------------------

// The value text as stored; the parameter element is stored through found
// (when not NULL) on success.
bool ReadParamString(const TiXmlElement *elem, const char *name, std::string &value,
                     const TiXmlElement **found = nullptr);
bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value);
bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value);
// Also false when the value exceeds the width.
bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value);
bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value);
bool ReadParamSigned(const TiXmlElement *elem, const char *name, int32_t *value);
// Also false when the text holds no number.
bool ReadParamFloat(const TiXmlElement *elem, const char *name, float *value);
// Into 16 bytes; also false when the trimmed text is no GUID text, the bytes
// of the pairs before the fault then already stored.
bool ReadParamGUID(const TiXmlElement *elem, const char *name, uint8_t *guid);
// "true" or "false" in any case, else whether the text's number is non-zero.
bool ReadParamBoolean(const TiXmlElement *elem, const char *name, bool *value);

// Try name1, name2, then each of name3 to name5 that is not NULL; true at the
// first name that reads, false when none does.
bool ReadParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint32_t *value, const char *name1,
                                        const char *name2, const char *name3 = nullptr,
                                        const char *name4 = nullptr, const char *name5 = nullptr);
bool ReadParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint16_t *value, const char *name1,
                                        const char *name2, const char *name3 = nullptr,
                                        const char *name4 = nullptr, const char *name5 = nullptr);
bool ReadParamFloatWithMultipleNames(const TiXmlElement *elem, float *value, const char *name1,
                                     const char *name2, const char *name3 = nullptr,
                                     const char *name4 = nullptr, const char *name5 = nullptr);

// List items; the list is left as it was on false.
bool ReadParamMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &values,
                              const TiXmlElement **found = nullptr);
// Typed lists; also false at the first item above the width.
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &values);
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint16_t> &values);
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint32_t> &values);
// Also false at the first item that holds no number.
bool ReadParamMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &values);
// Exactly count items into values; false (values untouched) otherwise.
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count);
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint16_t *values, uint64_t count);
bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint32_t *values, uint64_t count);
bool ReadParamMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count);

// --- Getters: the reader of the same arguments, printing on false ----------

bool GetParamString(const TiXmlElement *elem, const char *name, std::string &value,
                    const TiXmlElement **found = nullptr);
bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value);
bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value);
// A value above the width prints its own limit line instead.
bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value);
bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value);
bool GetParamSigned(const TiXmlElement *elem, const char *name, int32_t *value);
bool GetParamFloat(const TiXmlElement *elem, const char *name, float *value);
bool GetParamGUID(const TiXmlElement *elem, const char *name, uint8_t *guid);
// The message names name1.
bool GetParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint32_t *value, const char *name1,
                                       const char *name2, const char *name3 = nullptr,
                                       const char *name4 = nullptr, const char *name5 = nullptr);
bool GetParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint16_t *value, const char *name1,
                                       const char *name2, const char *name3 = nullptr,
                                       const char *name4 = nullptr, const char *name5 = nullptr);
bool GetParamFloatWithMultipleNames(const TiXmlElement *elem, float *value, const char *name1,
                                    const char *name2, const char *name3 = nullptr,
                                    const char *name4 = nullptr, const char *name5 = nullptr);
bool GetParamMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &values,
                             const TiXmlElement **found = nullptr);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &values);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint16_t> &values);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint32_t> &values);
bool GetParamMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &values);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint16_t *values, uint64_t count);
bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint32_t *values, uint64_t count);
bool GetParamMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count);

} // namespace Utils

#endif // COMMON_UTILS_XML_PARAMS_H
