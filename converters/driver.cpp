#include "converters/driver.h"

#include <cstdio>
#include <string>

#include "common/Utils.h"
#include "common/debug.h"
#include "common/platform/platform.h"
#include "converters/conversions.h"

namespace {

struct DispatchRow {
    const char *suffix;
    OutputRule output_rule;
    ConversionFunc convert;
};

// Tested in this order; no suffix ends another, so at most one row matches.
const DispatchRow dispatch_table[] = {
    {".mtl", OutputRule::AppendTxt, ConvertMtlToText},
    {".mtl.txt", OutputRule::DropLast4, ConvertTextToMtl},
    {".ktid", OutputRule::AppendTxt, ConvertKtidToText},
    {".ktid.txt", OutputRule::DropLast4, ConvertTextToKtid},
    {".oid", OutputRule::AppendTxt, ConvertOidToText},
    {".kidsobjdb", OutputRule::AppendXml, DecompileKidsObjDB},
    {".kidsobjdb.xml", OutputRule::DropLast4, CompileKidsObjDB},
};

void prompt_and_wait()
{
    UserPrintf("Press enter to exit.");
    // The prompt has no newline: make sure it is on screen before we wait.
    std::fflush(stdout);
    std::getchar();
}

int refuse()
{
    prompt_and_wait();
    return -1;
}

int finish()
{
    Platform::DiscardPendingInput();
    prompt_and_wait();
    return 0;
}

} // namespace

std::string MakeOutputPath(const std::string &input, OutputRule rule)
{
    switch (rule) {
    case OutputRule::AppendTxt:
        return input + ".txt";
    case OutputRule::AppendXml:
        return input + ".xml";
    case OutputRule::DropLast4:
        return input.substr(0, input.size() >= 4 ? input.size() - 4 : 0);
    }
    return input;
}

bool ConvertFile(const std::string &input, const ConversionOptions &options)
{
    for (const DispatchRow &row : dispatch_table) {
        if (!Utils::EndsWith(input, row.suffix, false))
            continue;
        row.convert(input, MakeOutputPath(input, row.output_rule), options);
        return true;
    }
    return false;
}

int RunDriver(const std::vector<std::string> &args, ConversionOptions options)
{
    // Standard output may be a pipe whose reader has gone, and a file-size
    // limit may stop a write: either way the conversion goes on, and a write
    // that fails is a failure the conversion reports, not the end.
    Platform::KeepRunningOnRefusedWrites();

    if (args.size() != 2 && args.size() != 3) {
        DebugPrintf("Bad usage. Usage: [-option] %s file\n", args.empty() ? "" : args[0].c_str());
        return refuse();
    }

    std::string option;
    std::string input;
    if (args.size() == 3) {
        option = Utils::ToLowerCase(args[1]);
        input = args[2];
    } else {
        input = args[1];
    }

    if (!option.empty()) {
        if (option != "-sort") {
            DebugPrintf("Unrecognized option \"%s\"", option.c_str());
            return refuse();
        }
        options.sort = true;
    }

    if (ConvertFile(input, options))
        return finish();

    DebugPrintf("Was expecting a file with .mtl, .mtl.txt, .ktid or .ktid.txt extension.\n");
    return refuse();
}
