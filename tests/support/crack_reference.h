#ifndef TESTS_SUPPORT_CRACK_REFERENCE_H
#define TESTS_SUPPORT_CRACK_REFERENCE_H

// Exhaustive enumerations of the crackers' orders of trial: every candidate
// is built and hashed in turn, exactly as the order is described, and the
// first match wins. They are the yardstick for the lookup-based crackers in
// the tests and the benchmark, and far too slow for the programs.

#include <cstdint>
#include <string>
#include <vector>

#include "converters/crack_common.h"

namespace reference {

bool MaterialFull(const std::vector<std::string> &dictionary, const std::vector<std::string> &codes,
                  uint32_t hash, std::string &out, const std::string &fallback, Hint hint);

bool MaterialFast(const std::vector<std::string> &dictionary, const std::vector<std::string> &model_names,
                  uint32_t hash, std::string &out);

bool TextureFull(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                 const std::vector<std::string> &codes, uint32_t hash, std::string &out,
                 const std::string &fallback, Hint hint, CrackMemory &memory);

bool TextureFast(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                 const std::vector<std::string> &heads, uint32_t hash, std::string &out);

} // namespace reference

#endif // TESTS_SUPPORT_CRACK_REFERENCE_H
