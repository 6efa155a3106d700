#ifndef CONVERTERS_CRACK_CONVERSION_H
#define CONVERTERS_CRACK_CONVERSION_H

// The two conversions of the tables whose names are cracked (material and
// texture-id tables), shared by convert_mtl.cpp and convert_ktid.cpp.

#include <cstdio>
#include <optional>
#include <string>

#include "common/debug.h"
#include "converters/conversions.h"

// Binary table to text. format is "mtl" or "ktid", as the messages name it.
// With options.full_crack_retry, names the fast pass left unknown are
// announced and the text is written again with the full pass.
template <typename Table>
void ConvertCrackedTableToText(const std::string &input, const std::string &output, const char *format,
                               const ConversionOptions &options)
{
    std::optional<Table> table(std::in_place);
    if (!RunStep(table, [&] { return table->LoadFromFile(input, true); })) {
        DebugPrintf("Load of %s BINARY file failed.\n", format);
        return;
    }
    bool all_resolved = false;
    if (!RunStep(table, [&] { return table->SaveToTextFile(output, &all_resolved, false); })) {
        DebugPrintf("Save of %s to TEXT file failed.\n", format);
        return;
    }
    if (all_resolved) {
        UserPrintf("File saved succesfully.\n");
        return;
    }
    if (options.full_crack_retry) {
        UserPrintf("One or more hashes couldn't be cracked with fast algorithm, the program is now doing a "
                   "full crack (it may take time).\n");
        std::fflush(stdout);
        // The file is written again from its start, this time with the full pass.
        if (!RunStep(table, [&] { return table->SaveToTextFile(output, &all_resolved, true); })) {
            DebugPrintf("Save of %s to TEXT file failed.\n", format);
            return;
        }
        if (all_resolved) {
            UserPrintf("File saved succesfully.\n");
            return;
        }
    }
    UserPrintf("File was saved succesfully, but some strings couldn't be cracked.\n");
}

// Text table to binary.
template <typename Table>
void ConvertTextToCrackedTable(const std::string &input, const std::string &output, const char *format)
{
    std::optional<Table> table(std::in_place);
    if (!RunStep(table, [&] { return table->LoadFromTextFile(input); })) {
        DebugPrintf("Load of %s TEXT file failed.\n", format);
        return;
    }
    if (!RunStep(table, [&] { return table->SaveToFile(output, true, false); })) {
        DebugPrintf("Save of %s to BINARY file failed.\n", format);
        return;
    }
    UserPrintf("File saved succesfully.\n");
}

#endif // CONVERTERS_CRACK_CONVERSION_H
