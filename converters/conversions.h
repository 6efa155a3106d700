#ifndef CONVERTERS_CONVERSIONS_H
#define CONVERTERS_CONVERSIONS_H

#include <new>
#include <optional>
#include <string>

#include "common/debug.h"

// What a conversion is asked for besides its two paths. The two programs
// differ only in full_crack_retry, which their main sets; the command line
// sets sort.
struct ConversionOptions {
    // "-sort": an object database's objects are sorted (by name into XML, by
    // hash into the binary form). The other formats ignore it.
    bool sort = false;
    // A material or texture-id table whose names the fast pass left unknown
    // is written again with the full pass (gamedata_converter); without it
    // only the fast pass runs (gamedata_converter_fast).
    bool full_crack_retry = false;
};

// One conversion of the command line: it creates its file object, loads the
// input, saves the output and prints exactly one outcome line; after a
// failure the object is destroyed before that line. Failures are reported, never returned: the program exits
// with 0 after any conversion it started.
using ConversionFunc = void (*)(const std::string &input, const std::string &output,
                                const ConversionOptions &options);

// Runs one step of a conversion (a load, a save) and returns whether it
// succeeded. Running out of memory inside the step is that step's failure:
// "Out of memory." is printed (standard error, no heap needed), and the
// conversion then ends with its own failure line.
template <typename Step> bool RunStep(Step &&step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        DebugPrintf("Out of memory.\n");
        return false;
    }
}

// RunStep for a step on the conversion's file object: a step that fails
// also destroys the object, so that the memory it held is free again when
// the failure line is printed (the failure may be that memory ran out).
template <typename File, typename Step> bool RunStep(std::optional<File> &file, Step &&step)
{
    if (RunStep(step))
        return true;
    file.reset();
    return false;
}

// The conversions of the dispatch table, one source file each
// (convert_<format>.cpp).
void ConvertMtlToText(const std::string &input, const std::string &output, const ConversionOptions &options);
void ConvertTextToMtl(const std::string &input, const std::string &output, const ConversionOptions &options);
void ConvertKtidToText(const std::string &input, const std::string &output, const ConversionOptions &options);
void ConvertTextToKtid(const std::string &input, const std::string &output, const ConversionOptions &options);
void ConvertOidToText(const std::string &input, const std::string &output, const ConversionOptions &options);
void DecompileKidsObjDB(const std::string &input, const std::string &output,
                        const ConversionOptions &options);
void CompileKidsObjDB(const std::string &input, const std::string &output, const ConversionOptions &options);

#endif // CONVERTERS_CONVERSIONS_H
