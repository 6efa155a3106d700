// Getters of parameter elements: the readers, with one message on failure
// naming the parameter and the object element's 1-based line.

#include "common/utils/xml_params.h"

#include <tinyxml.h>

#include "common/debug.h"

namespace Utils {

namespace {

// Returns ok; prints the "cannot read" line for name when it is false.
bool report(bool ok, const TiXmlElement *elem, const char *name)
{
    // Only the failure path prints, and ok passes through unchanged, so each getter can simply
    // return report(...). The line comes from elem->Row(), which is the object element's own line
    // and not the parameter child's, so a missing parameter points at the object that lacks it.
    if (!ok)
        DebugPrintf("Cannot read parameter \"%s\" (object at line %d)\n", name, elem->Row());
    return ok;
}

// Reads through the 32-bit getter, then checks the value against T's width.
template <typename T> bool get_narrow(const TiXmlElement *elem, const char *name, T *value, int bits)
{
    // The narrow getters go through the 32-bit getter instead of the narrow readers, so a value
    // that is too large can print its own limit line rather than the generic one. A missing
    // parameter still prints the "Cannot read" line from the 32-bit getter.
    uint32_t wide;
    if (!GetParamUnsigned(elem, name, &wide))
        return false;
    // ~T(0) converted back to T is the width's maximum, 0xFFFF or 0xFF. For example, with uint16_t
    // the text "70000" gives wide 70000, which is above 65535, so the limit line names 16 bits and
    // *value is left untouched.
    if (wide > static_cast<T>(~T(0))) {
        DebugPrintf("Parameter \"%s\" is out of %d bits limit. (object at line %d)\n", name, bits,
                    elem->Row());
        return false;
    }
    *value = static_cast<T>(wide);
    return true;
}

} // namespace

bool GetParamString(const TiXmlElement *elem, const char *name, std::string &value,
                    const TiXmlElement **found)
{
    // found is stored only on success, so the caller's pointer is unchanged after the message.
    return report(ReadParamString(elem, name, value, found), elem, name);
}

bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value)
{
    return report(ReadParamUnsigned(elem, name, value), elem, name);
}

bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value)
{
    return report(ReadParamUnsigned(elem, name, value), elem, name);
}

bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value)
{
    // bits is used only in the message text and must match T's width.
    return get_narrow(elem, name, value, 16);
}

bool GetParamUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value)
{
    return get_narrow(elem, name, value, 8);
}

bool GetParamSigned(const TiXmlElement *elem, const char *name, int32_t *value)
{
    return report(ReadParamSigned(elem, name, value), elem, name);
}

bool GetParamFloat(const TiXmlElement *elem, const char *name, float *value)
{
    return report(ReadParamFloat(elem, name, value), elem, name);
}

bool GetParamGUID(const TiXmlElement *elem, const char *name, uint8_t *guid)
{
    return report(ReadParamGUID(elem, name, guid), elem, name);
}

bool GetParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint32_t *value, const char *name1,
                                       const char *name2, const char *name3, const char *name4,
                                       const char *name5)
{
    // The message names only name1, even when name2 to name5 were also tried and failed.
    return report(ReadParamUnsignedWithMultipleNames(elem, value, name1, name2, name3, name4, name5), elem,
                  name1);
}

bool GetParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint16_t *value, const char *name1,
                                       const char *name2, const char *name3, const char *name4,
                                       const char *name5)
{
    return report(ReadParamUnsignedWithMultipleNames(elem, value, name1, name2, name3, name4, name5), elem,
                  name1);
}

bool GetParamFloatWithMultipleNames(const TiXmlElement *elem, float *value, const char *name1,
                                    const char *name2, const char *name3, const char *name4,
                                    const char *name5)
{
    return report(ReadParamFloatWithMultipleNames(elem, value, name1, name2, name3, name4, name5), elem,
                  name1);
}

bool GetParamMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &values,
                             const TiXmlElement **found)
{
    // On failure the caller's list keeps its previous items, so any defaults set in it survive the
    // message.
    return report(ReadParamMultipleStrings(elem, name, values, found), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &values)
{
    // The typed list readers empty values before the lookup, so after a message values is either
    // empty or holds the items read before the rejected one. The message does not say which item
    // failed.
    return report(ReadParamMultipleUnsigned(elem, name, values), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint16_t> &values)
{
    return report(ReadParamMultipleUnsigned(elem, name, values), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint32_t> &values)
{
    return report(ReadParamMultipleUnsigned(elem, name, values), elem, name);
}

bool GetParamMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &values)
{
    return report(ReadParamMultipleFloats(elem, name, values), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count)
{
    // A count mismatch prints the same "Cannot read" line as a missing parameter. values is
    // written only when both the lookup and the count check succeed.
    return report(ReadParamMultipleUnsigned(elem, name, values, count), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint16_t *values, uint64_t count)
{
    return report(ReadParamMultipleUnsigned(elem, name, values, count), elem, name);
}

bool GetParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint32_t *values, uint64_t count)
{
    return report(ReadParamMultipleUnsigned(elem, name, values, count), elem, name);
}

bool GetParamMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count)
{
    return report(ReadParamMultipleFloats(elem, name, values, count), elem, name);
}

} // namespace Utils
