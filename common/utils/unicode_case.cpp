/*
 * Upper-cases code points, with a shortcut for ASCII and a search through the table of runs for
 * everything else. It applies that mapping to UTF-8 text one decoded sequence at a time.
 */
#include "common/utils/unicode_case.h"

#include <algorithm>
#include <iterator>

#include "common/utf8.h"

namespace Utils {

namespace {

// Code points first to last, every stride-th of them, map to code + delta.
struct UpperCaseRun {
    uint32_t first;
    uint32_t last;
    uint32_t stride;
    int32_t delta;
};

// upper_case_unicode_version and upper_case_runs.
#include "common/utils/unicode_upper_table.inc"

} // namespace

const char *UpperCaseUnicodeVersion()
{
    return upper_case_unicode_version;
}

uint32_t SimpleUpperCase(uint32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    // The last run that starts at or before c.
    const UpperCaseRun *run =
        std::upper_bound(std::begin(upper_case_runs), std::end(upper_case_runs), c,
                         [](uint32_t code, const UpperCaseRun &r) { return code < r.first; });
    // upper_bound, whose comparator needs upper_case_runs sorted by first, found the first run
    // that starts after c; when that is the first run, no run starts at or before c.
    if (run == std::begin(upper_case_runs))
        return c;
    --run;
    // Within a run only every stride-th point from first maps; e.g. a run from 0x101 with stride 2
    // and delta -1 maps 0x103 to 0x102 and leaves 0x104.
    if (c > run->last || (c - run->first) % run->stride != 0)
        return c;
    return static_cast<uint32_t>(static_cast<int64_t>(c) + run->delta);
}

std::string SimpleUpperCaseUtf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        uint32_t code = 0;
        size_t length = DecodeUtf8(p, end, &code);
        // A length of 0 means there is no well-formed sequence at p, so the single byte is copied
        // and decoding resumes at the next byte.
        if (length == 0) {
            out += static_cast<char>(*p++);
            continue;
        }
        AppendUtf8(SimpleUpperCase(code), &out);
        p += length;
    }
    return out;
}

} // namespace Utils
