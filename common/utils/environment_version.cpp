#include "common/utils/environment.h"

#include <cstdint>

#include "common/platform/environment.h"

namespace Utils {

float GetExeVersion(const std::string &path)
{
    uint32_t version_ms, version_ls;
    if (!Platform::ReadFileVersion(path, version_ms, version_ls))
        return 0;
    // The fourth part (the low half of version_ls) is not used.
    float major = static_cast<float>(version_ms >> 16);
    float minor = static_cast<float>(version_ms & 0xFFFF);
    float build = static_cast<float>(version_ls >> 16);
    return major + minor / 100.0f + build / 1000.0f;
}

} // namespace Utils
