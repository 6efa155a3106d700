#include "common/utils/environment.h"

#include <cstdio>

#include "common/platform/environment.h"
#include "common/utils/files.h"
#include "common/utils/numbers.h"
#include "common/utils/strings.h"
#include "common/utils/system.h"

namespace Utils
{

namespace
{

// Room for the temporary folder's path with its terminating NUL, and for a
// whole temporary file name: the limits of the Windows calls whose naming
// this follows.
const size_t temp_folder_room = 246;
const size_t temp_name_room = 260;

bool has_separator(const std::string &text)
{
    return text.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

} // namespace

std::string GetTempFile(const std::string &prefix, const std::string &suffix)
{
    static const char failure[] = "<NULL>";
    std::string folder = Platform::GetTempFolder();
    std::string lead = prefix.substr(0, 3);
    // A separator in prefix or suffix would place the file outside the
    // temporary folder.
    if (folder.empty() || folder.size() + 1 > temp_folder_room || has_separator(lead) ||
        has_separator(suffix))
        return failure;

    // Only the low 16 bits name the file, so at most 65535 names exist per
    // prefix; taken names are skipped until a free one is created.
    unsigned unique = static_cast<unsigned>(RandomInt(0, UINT64_MAX) & 0xFFFF);
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        if (unique == 0)
            unique = 1;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04X", unique);
        std::string name = folder + lead + digits + ".TMP";
        if (name.size() + 1 > temp_name_room)
            return failure;
        name += suffix;
        switch (Platform::CreateNewFile(name)) {
        case Platform::CreateResult::Created:
            return name;
        case Platform::CreateResult::Exists:
            unique = (unique + 1) & 0xFFFF;
            break;
        case Platform::CreateResult::Failed:
            return failure;
        }
    }
    return failure;
}

std::string GetTempFileLocal(const std::string &suffix, bool in_temp_dir)
{
    if (in_temp_dir)
        Mkdir("temp");
    std::string extension = BeginsWith(suffix, ".", true) ? suffix : "." + suffix;
    std::string name;
    do {
        uint64_t first = RandomInt(0, UINT64_MAX);
        uint64_t second = RandomInt(0, UINT64_MAX);
        name = ToString<unsigned long long>(second) + ToString<unsigned long long>(first) + extension;
        if (in_temp_dir)
            name = "temp/" + name;
    } while (FileExists(name));
    return name;
}

} // namespace Utils
