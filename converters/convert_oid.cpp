// The ".oid" conversion: an object-id file to its text form.
#include "common/debug.h"
#include "converters/OidFile.h"
#include "converters/conversions.h"

void ConvertOidToText(const std::string &input, const std::string &output, const ConversionOptions &)
{
    // The file object is held in an optional so that RunStep can destroy it on a failure before
    // the failure line is printed.
    std::optional<OidFile> oid(std::in_place);
    if (!RunStep(oid, [&] { return oid->LoadFromFile(input, true); })) {
        DebugPrintf("Load of oid BINARY file failed.\n");
        return;
    }

    // This is read only after a successful save, which sets it false when any bone hash had no
    // name in the map.
    bool all_resolved = true;
    if (!RunStep(oid, [&] { return oid->SaveToTextFile(output, &all_resolved); }))
        DebugPrintf("Save of oid to TEXT file failed.\n");
    else if (all_resolved)
        UserPrintf("File saved succesfully.\n");
    else
        UserPrintf("File was saved succesfully, but some strings couldn't be cracked.\n");
}
