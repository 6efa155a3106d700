// The texture-id table's two conversions of the command line.
#include "converters/KtidFile.h"
#include "converters/conversions.h"
#include "converters/crack_conversion.h"

void ConvertKtidToText(const std::string &input, const std::string &output, bool /*sort*/)
{
    ConvertCrackedTableToText<KtidFile>(input, output, "ktid");
}

void ConvertTextToKtid(const std::string &input, const std::string &output, bool /*sort*/)
{
    ConvertTextToCrackedTable<KtidFile>(input, output, "ktid");
}
