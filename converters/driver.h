#ifndef CONVERTERS_DRIVER_H
#define CONVERTERS_DRIVER_H

#include <string>

// How the output name is made from the input name.
enum class OutputRule {
    AppendTxt,  // input + ".txt"
    AppendXml,  // input + ".xml"
    DropLast4,  // input without its last four characters (".txt", ".xml")
};

// Returns the output path of an input path under a rule.
std::string MakeOutputPath(const std::string &input, OutputRule rule);

// The whole command line: checks the arguments, runs the one conversion the
// input's suffix selects and takes the closing prompt. Returns the exit code:
// 0 after any started conversion, -1 after a refused command line.
int RunDriver(int argc, char **argv);

#endif // CONVERTERS_DRIVER_H
