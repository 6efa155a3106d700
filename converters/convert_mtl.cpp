// The material table's two conversions of the command line.
#include "converters/MtlFile.h"
#include "converters/conversions.h"
#include "converters/crack_conversion.h"

void ConvertMtlToText(const std::string &input, const std::string &output, const ConversionOptions &options)
{
    // The options are passed through so that a save whose names stay unknown can be retried with
    // the full pass.
    ConvertCrackedTableToText<MtlFile>(input, output, "mtl", options);
}

void ConvertTextToMtl(const std::string &input, const std::string &output, const ConversionOptions &)
{
    // Options are ignored because loading the text form and writing the binary form involve no
    // name cracking.
    ConvertTextToCrackedTable<MtlFile>(input, output, "mtl");
}
