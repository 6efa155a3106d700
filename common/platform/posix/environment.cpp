#include "common/platform/environment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

char PathSeparator()
{
    return '/';
}

bool GetEnv(const std::string &name, std::string *value)
{
    const char *text = std::getenv(name.c_str());
    if (text == nullptr)
        return false;
    *value = text;
    return true;
}

namespace {

// Room for the temporary folder's path and for a whole temporary file name,
// each with its terminating NUL: the buffers the Windows programs give the
// system for the same names.
const size_t temp_folder_room = 246;
const size_t temp_name_room = 260;

} // namespace

std::string TempFileName(const std::string &prefix, uint32_t unique)
{
    const char *tmpdir = std::getenv("TMPDIR");
    std::string folder = (tmpdir != nullptr && tmpdir[0] != '\0') ? tmpdir : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    if (folder.size() + 1 > temp_folder_room)
        return "";

    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unique & 0xFFFF));
    std::string name = folder + prefix.substr(0, 3) + digits + ".TMP";
    if (name.size() + 1 > temp_name_room)
        return "";
    return name;
}

CreateResult CreateNewFile(const std::string &path)
{
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    close(fd);
    return CreateResult::Created;
}

} // namespace Platform
