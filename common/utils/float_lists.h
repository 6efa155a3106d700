#ifndef COMMON_UTILS_FLOAT_LISTS_H
#define COMMON_UTILS_FLOAT_LISTS_H

// Utils: lists of floats and vectors as text.
//
// A float list is "1.0, 2.5"; vector text puts each vector in braces,
// "{ 1.0, 2.0 }, { 3.0, 4.0 }". Every number is written by FloatToString and
// read by ScanFloat, so written text reads back to the same bits. Vector
// arrays are flat: vector i of an N-component array starts at element N * i.

#include <cstdint>
#include <string>
#include <vector>

namespace Utils {

// The floats, each written by FloatToString, joined with ", "; "" when empty.
std::string ToSingleString(const std::vector<float> &values);

// Vector text of count 2-, 3- or 4-component vectors read from values;
// "" for 0 vectors. values must hold N * count floats.
std::string Vectors2DToString(const float *values, uint64_t count);
std::string Vectors3DToString(const float *values, uint64_t count);
std::string Vectors4DToString(const float *values, uint64_t count);

// Parses vector text into out (emptied first), N floats per vector. Bytes up
// to 0x20 and from 0x80 are skipped anywhere; a comma may follow the last
// vector. Returns the number of vectors, or -1 for malformed text, in which
// case out keeps the floats read before the fault.
int64_t GetVectors2DFromString(const std::string &text, std::vector<float> &out);
int64_t GetVectors3DFromString(const std::string &text, std::vector<float> &out);
int64_t GetVectors4DFromString(const std::string &text, std::vector<float> &out);

} // namespace Utils

#endif // COMMON_UTILS_FLOAT_LISTS_H
