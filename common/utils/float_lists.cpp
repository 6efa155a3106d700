/*
 * Converts flat float arrays to and from text: a plain comma-joined list, and lists of 2-, 3- or
 * 4-component vectors in braces. The public functions fix the component count and hand off to two
 * shared helpers. Writing formats each float with FloatToString. Reading is a four-state machine
 * that passes each component token to ScanFloat and counts the vectors it completes.
 */
#include "common/utils/float_lists.h"

#include "common/utils/numbers.h"

namespace Utils {

namespace {

// Writes count vectors of components floats each, where element i * components + c is component c
// of vector i; with count 0 the loops never run and the text is empty.
std::string vectors_to_string(const float *values, uint64_t count, unsigned components)
{
    std::string text;
    for (uint64_t i = 0; i < count; i++) {
        text += "{ ";
        for (unsigned c = 0; c < components; c++) {
            if (c != 0)
                text += ", ";
            text += FloatToString(values[i * components + c]);
        }
        text += " }";
        if (i + 1 != count)
            text += ", ";
    }
    return text;
}

// Where the reader stands: waiting for "{", for the first character of a component, inside a
// component token, or after a "}" waiting for ",".
enum class VectorState { BeforeVector, BeforeComponent, InComponent, AfterVector };

int64_t vectors_from_string(const std::string &text, std::vector<float> &out, size_t components)
{
    out.clear();
    if (text.empty())
        return 0;

    VectorState state = VectorState::BeforeVector;
    int64_t count = 0;
    std::string token;

    for (char c : text) {
        // Bytes that are not above 0x20 as signed values, which takes in
        // 0x80 to 0xFF, are passed over even inside a number.
        if (static_cast<signed char>(c) <= 0x20)
            continue;

        switch (state) {
        case VectorState::BeforeVector:
            if (c != '{')
                return -1;
            state = VectorState::BeforeComponent;
            break;

        case VectorState::BeforeComponent:
            if (c == ',' || c == '{' || c == '}')
                return -1;
            token.assign(1, c);
            state = VectorState::InComponent;
            break;

        case VectorState::InComponent: {
            if (c != ',' && c != '}') {
                token += c;
                break;
            }
            // A vector has exactly N components: "," must not close the last
            // one and "}" must not close any other.
            bool last = out.size() % components == components - 1;
            // The position in the current vector comes from how many floats out already holds:
            // with 3 components and 4 floats stored, 4 % 3 is 1, so this is the middle component
            // and it must end with ",".
            if ((c == ',') == last)
                return -1;
            float value;
            if (!ScanFloat(token, value))
                return -1;
            out.push_back(value);
            if (out.size() % components == 0) {
                count++;
                state = VectorState::AfterVector;
            } else {
                state = VectorState::BeforeComponent;
            }
            break;
        }

        case VectorState::AfterVector:
            if (c != ',')
                return -1;
            state = VectorState::BeforeVector;
            break;
        }
    }

    // Text that stops inside a vector fails, while ending in AfterVector or BeforeVector succeeds,
    // so "{1,2}," returns 1 and blank-only text returns 0.
    if (state == VectorState::BeforeComponent || state == VectorState::InComponent)
        return -1;
    return count;
}

} // namespace

std::string ToSingleString(const std::vector<float> &values)
{
    std::string text;
    for (float value : values) {
        if (!text.empty())
            text += ", ";
        text += FloatToString(value);
    }
    return text;
}

std::string Vectors2DToString(const float *values, uint64_t count)
{
    return vectors_to_string(values, count, 2);
}

std::string Vectors3DToString(const float *values, uint64_t count)
{
    return vectors_to_string(values, count, 3);
}

std::string Vectors4DToString(const float *values, uint64_t count)
{
    return vectors_to_string(values, count, 4);
}

int64_t GetVectors2DFromString(const std::string &text, std::vector<float> &out)
{
    return vectors_from_string(text, out, 2);
}

int64_t GetVectors3DFromString(const std::string &text, std::vector<float> &out)
{
    return vectors_from_string(text, out, 3);
}

int64_t GetVectors4DFromString(const std::string &text, std::vector<float> &out)
{
    return vectors_from_string(text, out, 4);
}

} // namespace Utils
