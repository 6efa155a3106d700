// Writers of parameter elements and comments.

#include "common/utils/xml_params.h"

#include <tinyxml.h>

#include "common/utils/float_lists.h"
#include "common/utils/numbers.h"
#include "common/utils/strings.h"
#include "common/utils/texts.h"

namespace Utils {

namespace {

// Appends <name value="text"/> to elem.
void append_param(TiXmlElement *elem, const char *name, const std::string &text)
{
    // LinkEndChild hands ownership of param to elem. Nothing checks for an existing child of the
    // same name, so writing a name twice appends a second parameter that readers never see.
    TiXmlElement *param = new TiXmlElement(name);
    param->SetAttribute("value", text);
    elem->LinkEndChild(param);
}

} // namespace

void WriteParamString(TiXmlElement *elem, const char *name, const std::string &value)
{
    append_param(elem, name, value);
}

void WriteParamMultipleStrings(TiXmlElement *elem, const char *name, const std::vector<std::string> &values)
{
    // The flag passed with ", " writes an empty item as "NULL", so the item survives reading,
    // where blank items are dropped.
    append_param(elem, name, ToSingleString(values, ", ", true));
}

void WriteParamUnsigned(TiXmlElement *elem, const char *name, uint64_t value, bool hex)
{
    // With hex set, the text is "0x" followed by lower-case digits, which the unsigned readers
    // accept.
    append_param(elem, name, UnsignedToString(value, hex));
}

void WriteParamSigned(TiXmlElement *elem, const char *name, int64_t value)
{
    append_param(elem, name, SignedToString(value));
}

void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint32_t> &values,
                                bool hex)
{
    append_param(elem, name, ToSingleString(values, hex));
}

void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint16_t> &values,
                                bool hex)
{
    append_param(elem, name, ToSingleString(values, hex));
}

void WriteParamMultipleUnsigned(TiXmlElement *elem, const char *name, const std::vector<uint8_t> &values,
                                bool hex)
{
    append_param(elem, name, ToSingleString(values, hex));
}

void WriteParamFloat(TiXmlElement *elem, const char *name, float value)
{
    append_param(elem, name, FloatToString(value));
}

void WriteParamMultipleFloats(TiXmlElement *elem, const char *name, const std::vector<float> &values)
{
    append_param(elem, name, ToSingleString(values));
}

void WriteParamGUID(TiXmlElement *elem, const char *name, const uint8_t *guid)
{
    // The GUID text goes through WriteParamString, so it gets the same single "value" attribute as
    // every other parameter.
    WriteParamString(elem, name, GUID2String(guid));
}

void WriteParamBoolean(TiXmlElement *elem, const char *name, bool value)
{
    // The readers accept these two words in any case.
    append_param(elem, name, value ? "true" : "false");
}

void WriteComment(TiXmlElement *elem, const std::string &text)
{
    // The comment is appended after any children already present, so it sits in the position given
    // by the order of calls.
    TiXmlComment *comment = new TiXmlComment();
    comment->SetValue(text);
    elem->LinkEndChild(comment);
}

} // namespace Utils
