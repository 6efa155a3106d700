// Running programs: through the command interpreter (the runtime's
// _wsystem, that is cmd.exe /c) and directly with CreateProcessW. Command
// lines are built in UTF-8 and handed over as UTF-16.
//
// A Windows program receives one command line and splits it itself; the C
// runtime's rule is: blanks separate arguments outside double quotes, \"
// is a literal quote, and backslashes are literal unless they stand before
// a quote. cmd.exe reads the line first and gives & | < > ^ ( ) % ! and the
// quote a meaning of its own, so for it each of those gets a ^ in front;
// only "%" (variable expansion) and line breaks cannot be escaped.
#include "common/platform/system.h"

#include <cstdlib>

#include <windows.h>

#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

// The argument as the C runtime's splitter reads it back unchanged.
std::string quote_argument(const std::string &arg)
{
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\'); // each doubled, then one for the quote
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // they stand before the closing quote
    out += '"';
    return out;
}

// text with every character that cmd.exe would interpret escaped by ^. No
// quote is left unescaped, so cmd never enters a quoted stretch in which ^
// would be taken literally.
std::string escape_for_cmd(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (std::string("\"^&|<>()!").find(c) != std::string::npos)
            out += '^';
        out += c;
    }
    return out;
}

// The program as the first token of a command line: quoted, so that a path
// with blanks names one file, unless it brings its own quotes.
std::string program_token(const std::string &program)
{
    if (program.find('"') != std::string::npos)
        return program;
    return "\"" + program + "\"";
}

} // namespace

int RunShellCommand(const std::string &program, const std::vector<std::string> &args)
{
    std::string command = program;
    for (const std::string &arg : args) {
        // cmd.exe ends a command at a line break, and expands %NAME%
        // before it looks at any escape: such an argument cannot arrive
        // as written, so it is refused.
        if (arg.find_first_of("\r\n%") != std::string::npos)
            return -1;
        command += " " + escape_for_cmd(quote_argument(arg));
    }
    // cmd /c drops the first and the last quote of the line when it holds
    // more than two: an outer pair keeps the command's own quotes intact.
    command = "\"" + command + "\"";
    std::wstring wide_command;
    if (!ToWide(command, &wide_command))
        return -1;
    return _wsystem(wide_command.c_str());
}

int StartProgram(const std::string &program, const std::vector<std::string> &args, bool wait)
{
    if (program.empty())
        return -1;
    std::string command = program_token(program);
    for (const std::string &arg : args)
        command += " " + quote_argument(arg);

    // CreateProcessW may write into the command line: it gets a copy.
    std::wstring writable;
    if (!ToWide(command, &writable))
        return -1;

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    if (!CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process))
        return -1;

    int result = 0;
    if (wait) {
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process.hProcess, &code))
            result = static_cast<int>(code);
        else
            result = -1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

} // namespace Platform
