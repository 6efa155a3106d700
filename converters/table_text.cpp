/*
 * Reads a table file into trimmed, split lines for a per-table callback, and writes a table file
 * through a callback into a TextFileWriter, turning the writer's outcome into a TableWrite.
 */
#include "converters/table_text.h"

#include "common/Utils.h"
#include "common/debug.h"

std::string WithoutByteOrderMark(const std::string &text)
{
    if (Utils::BeginsWith(text, kByteOrderMark))
        return text.substr(sizeof(kByteOrderMark) - 1);
    return text;
}

bool ReadTableLines(const std::string &path, const std::function<bool(const TableLine &line)> &read)
{
    std::string text;
    if (!Utils::ReadTextFile(path, text, true))
        return false;

    // CR of a CR LF is a blank and goes with the trimming.
    std::vector<std::string> lines;
    Utils::GetMultipleStrings(WithoutByteOrderMark(text), lines, '\n', true, true);
    TableLine table_line;
    for (std::string &line : lines) {
        Utils::TrimString(line, true, true);
        if (line.empty() || line[0] == ';')
            continue;
        // Swapping moves the line into table_line without a copy; lines is not read again, so the
        // text it takes back does not matter.
        table_line.text.swap(line);
        Utils::GetMultipleStrings(table_line.text, table_line.fields, ',', false, true);
        if (!read(table_line))
            return false;
    }
    return true;
}

bool RejectTableLine(const TableLine &line)
{
    DebugPrintf("Failed to decode line \"%s\"\n", line.text.c_str());
    return false;
}

TableWrite WriteTableText(const std::string &path, const std::function<void(Utils::TextFileWriter &)> &write)
{
    Utils::TextFileWriter file;
    if (!file.Open(path))
        return TableWrite::NotOpened;
    write(file);
    return file.Commit() ? TableWrite::Written : TableWrite::Failed;
}
