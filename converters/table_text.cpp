#include "converters/table_text.h"

#include <utility>

#include "common/Utils.h"
#include "common/debug.h"

std::string WithoutByteOrderMark(const std::string &text)
{
    if (Utils::BeginsWith(text, kByteOrderMark))
        return text.substr(sizeof(kByteOrderMark) - 1);
    return text;
}

bool ReadTableLines(const std::string &path, std::vector<TableLine> &lines)
{
    lines.clear();
    std::string text;
    if (!Utils::ReadTextFile(path, text, true))
        return false;

    // CR of a CR LF is a blank and goes with the trimming.
    std::vector<std::string> texts;
    Utils::GetMultipleStrings(WithoutByteOrderMark(text), texts, '\n', true, true);
    for (std::string &line : texts) {
        Utils::TrimString(line, true, true);
        if (line.empty() || line[0] == ';')
            continue;
        TableLine table_line;
        Utils::GetMultipleStrings(line, table_line.fields, ',', false, true);
        table_line.text = std::move(line);
        lines.push_back(std::move(table_line));
    }
    return true;
}

bool RejectTableLine(const TableLine &line)
{
    DebugPrintf("Failed to decode line \"%s\"\n", line.text.c_str());
    return false;
}

TableWrite WriteTableText(const std::string &path, const std::string &text)
{
    Utils::TextFileWriter file;
    if (!file.Open(path))
        return TableWrite::NotOpened;
    file.Write(text);
    return file.Commit() ? TableWrite::Written : TableWrite::Failed;
}
