#ifndef CONVERTERS_CRACK_CONVERSION_H
#define CONVERTERS_CRACK_CONVERSION_H

// The two conversions of the tables whose names are cracked (material and
// texture-id tables), shared by convert_mtl.cpp and convert_ktid.cpp. The
// full-crack retry is compiled in when GC_FULL_CRACK_RETRY is 1 (the
// program gamedata_converter) and out when it is 0 (gamedata_converter_fast);
// include this header only from sources built in both variants.

#include <cstdio>
#include <string>

#include "common/debug.h"
#include "converters/conversions.h"

#ifndef GC_FULL_CRACK_RETRY
#error "GC_FULL_CRACK_RETRY must be 0 or 1"
#endif

// Binary table to text. format is "mtl" or "ktid", as the messages name it.
template <typename Table>
void ConvertCrackedTableToText(const std::string &input, const std::string &output, const char *format)
{
    Table table;
    if (!RunStep([&] { return table.LoadFromFile(input, true); })) {
        DebugPrintf("Load of %s BINARY file failed.\n", format);
        return;
    }
    bool all_resolved = false;
    if (!RunStep([&] { return table.SaveToTextFile(output, &all_resolved, false); })) {
        DebugPrintf("Save of %s to TEXT file failed.\n", format);
        return;
    }
    if (all_resolved) {
        UserPrintf("File saved succesfully.\n");
        return;
    }
#if GC_FULL_CRACK_RETRY
    UserPrintf("One or more hashes couldn't be cracked with fast algorithm, the program is now doing a full crack "
               "(it may take time).\n");
    std::fflush(stdout);
    // The file is written again from its start, this time with the full pass.
    if (!RunStep([&] { return table.SaveToTextFile(output, &all_resolved, true); })) {
        DebugPrintf("Save of %s to TEXT file failed.\n", format);
        return;
    }
    if (all_resolved) {
        UserPrintf("File saved succesfully.\n");
        return;
    }
#endif
    UserPrintf("File was saved succesfully, but some strings couldn't be cracked.\n");
}

// Text table to binary.
template <typename Table>
void ConvertTextToCrackedTable(const std::string &input, const std::string &output, const char *format)
{
    Table table;
    if (!RunStep([&] { return table.LoadFromTextFile(input); })) {
        DebugPrintf("Load of %s TEXT file failed.\n", format);
        return;
    }
    if (!RunStep([&] { return table.SaveToFile(output, true, false); })) {
        DebugPrintf("Save of %s to BINARY file failed.\n", format);
        return;
    }
    UserPrintf("File saved succesfully.\n");
}

#endif // CONVERTERS_CRACK_CONVERSION_H
