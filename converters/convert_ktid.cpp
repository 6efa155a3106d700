// The texture-id table's two conversions of the command line.
#include "converters/KtidFile.h"
#include "converters/conversions.h"
#include "converters/crack_conversion.h"

// The shared template does the load, the save and the messages, and options lets full_crack_retry
// rerun the save with the full pass.
void ConvertKtidToText(const std::string &input, const std::string &output, const ConversionOptions &options)
{
    ConvertCrackedTableToText<KtidFile>(input, output, "ktid", options);
}

// Options go unused because reading the text form needs no cracking, and sorting applies only to
// object databases.
void ConvertTextToKtid(const std::string &input, const std::string &output, const ConversionOptions &)
{
    ConvertTextToCrackedTable<KtidFile>(input, output, "ktid");
}
