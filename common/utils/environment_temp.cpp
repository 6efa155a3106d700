#include "common/utils/environment.h"

#include <cstdint>

#include "common/platform/environment.h"
#include "common/utils/files.h"
#include "common/utils/numbers.h"
#include "common/utils/strings.h"
#include "common/utils/system.h"

namespace Utils {

namespace {

bool has_separator(const std::string &text)
{
    return text.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

} // namespace

std::string GetTempFile(const std::string &prefix, const std::string &suffix)
{
    static const char failure[] = "<NULL>";
    // A separator in prefix or suffix would place the file outside the
    // temporary folder.
    if (has_separator(prefix.substr(0, 3)) || has_separator(suffix))
        return failure;

    // The system names the file after the low 16 bits of the number only, so
    // at most 65535 names exist per prefix; taken names are skipped until a
    // free one is created. A number whose low half is 0 would make the
    // Windows call pick and create a file of its own, so it is never used.
    uint32_t unique = static_cast<uint32_t>(RandomInt(0, UINT64_MAX));
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        if ((unique & 0xFFFF) == 0)
            unique |= 1;
        std::string name = Platform::TempFileName(prefix, unique);
        if (name.empty())
            return failure;
        name += suffix;
        // Creating the file is what makes the name ours: the system only
        // makes the name up.
        switch (Platform::CreateNewFile(name)) {
        case Platform::CreateResult::Created:
            return name;
        case Platform::CreateResult::Exists:
            unique = (unique & 0xFFFF0000u) | ((unique + 1) & 0xFFFF);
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
