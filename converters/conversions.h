#ifndef CONVERTERS_CONVERSIONS_H
#define CONVERTERS_CONVERSIONS_H

#include <new>
#include <string>

// One conversion of the command line: it creates its file object, loads the
// input, saves the output, prints exactly one outcome line and destroys the
// object. Failures are reported, never returned: the program exits with 0
// after any conversion it started.
using ConversionFunc = void (*)(const std::string &input, const std::string &output, bool sort);

// Runs one step of a conversion (a load, a save) and returns whether it
// succeeded. Running out of memory inside the step is that step's failure,
// so the conversion still ends with its own failure line.
template <typename Step> bool RunStep(Step &&step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// The conversions of the dispatch table, one source file each
// (convert_<format>.cpp).
void ConvertMtlToText(const std::string &input, const std::string &output, bool sort);
void ConvertTextToMtl(const std::string &input, const std::string &output, bool sort);
void ConvertKtidToText(const std::string &input, const std::string &output, bool sort);
void ConvertTextToKtid(const std::string &input, const std::string &output, bool sort);
void ConvertOidToText(const std::string &input, const std::string &output, bool sort);
void DecompileKidsObjDB(const std::string &input, const std::string &output, bool sort);
void CompileKidsObjDB(const std::string &input, const std::string &output, bool sort);

#endif // CONVERTERS_CONVERSIONS_H
