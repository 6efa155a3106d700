#ifndef CONVERTERS_DRIVER_H
#define CONVERTERS_DRIVER_H

#include <string>
#include <vector>

#include "converters/conversions.h"

// How the output name is made from the input name.
enum class OutputRule {
    AppendTxt, // input + ".txt"
    AppendXml, // input + ".xml"
    DropLast4, // input without its last four characters (".txt", ".xml")
};

// Returns the output path of an input path under a rule.
std::string MakeOutputPath(const std::string &input, OutputRule rule);

// Runs the one conversion that the suffix of input selects (in any letter
// case), its output named by the suffix's rule. Returns false, converting
// nothing, when no suffix of the dispatch table matches.
bool ConvertFile(const std::string &input, const ConversionOptions &options);

// The whole command line: args are the program's arguments in UTF-8, its
// name first; options is the program's variant, whose sort the option
// "-sort" sets. Checks the arguments, runs the one conversion the input's
// suffix selects and takes the closing prompt. Returns the exit code: 0
// after any started conversion, -1 after a refused command line.
int RunDriver(const std::vector<std::string> &args, ConversionOptions options);

#endif // CONVERTERS_DRIVER_H
