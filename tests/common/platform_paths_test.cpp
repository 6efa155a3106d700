#include "common/platform/paths.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/platform/filesystem.h"
#include "common/utils/files.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include "common/platform/win32/wide.h"
#endif

namespace {

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

// The roots that Windows gives paths; POSIX paths have none.
TEST(PlatformPaths, RootLength)
{
    struct {
        const char *path;
        size_t windows;
    } cases[] = {
        {"", 0},
        {"x\\y", 0},
        {"\\x", 0},
        {"/x", 0},
        {"1:\\x", 0},
        {"C:", 2},
        {"c:x", 2},
        {"C:\\x\\y", 2},
        {"\\\\server\\share\\x", 14},
        {"//server/share", 14},
        {"\\\\server", 8}, // no share: all of it
        {"\\\\server\\", 9},
        {"\\\\?\\C:\\x", 6},
        {"//?/C:", 6},
        {"\\\\.\\C:\\x", 6},
        {"\\\\?\\Volume{1234}\\x", 16},
        {"\\\\?\\UNC\\srv\\sh\\x", 14},
        {"\\\\.\\unc\\srv\\sh", 14},
        {"\\\\?\\UNC", 7},
        {"\\\\?\\UNCx\\y", 8},
    };
    for (const auto &c : cases) {
        const std::string path = c.path;
        EXPECT_EQ(Platform::PathRootLength(path), kWindows ? c.windows : 0u) << path;
        const std::u16string wide(path.begin(), path.end());
        EXPECT_EQ(Platform::PathRootLength(wide), kWindows ? c.windows : 0u) << path;
    }
    // Lengths count bytes in UTF-8 and units in UTF-16.
    EXPECT_EQ(Platform::PathRootLength(std::string("\\\\\xC3\xA9t\xC3\xA9\\s\\x")), kWindows ? 9u : 0u);
    EXPECT_EQ(Platform::PathRootLength(std::u16string(u"\\\\\u00e9t\u00e9\\s\\x")), kWindows ? 7u : 0u);
}

// The folders of a path are made below its root only: nothing is asked of
// the system for "/", "//?" or "//?/C:".
TEST(PlatformPaths, CreatePathStartsBelowTheRoot)
{
    testing_support::TempDir dir;
    std::vector<std::string> prefixes = {""};
    if (kWindows)
        prefixes = {"", "//?/", "\\\\.\\"};
    for (size_t i = 0; i < prefixes.size(); i++) {
        const std::string folder = "p" + std::to_string(i);
        const std::string path = prefixes[i] + dir.file(folder + "/a/f.bin");
        EXPECT_TRUE(Utils::CreatePath(path)) << path;
        std::u16string wide;
        ASSERT_TRUE(Platform::Utf8ToWidePath(prefixes[i] + dir.file(folder + "/b/f.bin"), &wide));
        EXPECT_TRUE(Utils::CreatePath(wide)) << path;
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder / "a")) << path;
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder / "b")) << path;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / folder / "a/f.bin")) << path;
    }
}

// Files and folders deeper than 260 characters: made, replaced, read,
// listed and removed through the ordinary calls, whatever the system's
// long-path setting.
TEST(PlatformPaths, LongPathsWork)
{
    testing_support::TempDir dir;
    const std::string tail =
        std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    const std::string file = dir.file(tail + "/f.bin");
    ASSERT_GT(file.size(), 300u);
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(Utils::WriteFileBool(file, bytes, 3, true, true));
    ASSERT_TRUE(Utils::WriteFileBool(file, bytes, 2, true, false)); // replaced
    uint64_t size = 0;
    uint8_t *read = Utils::ReadFile(file, &size);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(size, 2u);
    delete[] read;
    EXPECT_EQ(Utils::CountFiles(dir.file(tail)), 1u);
    EXPECT_TRUE(Utils::RemoveFile(file));
    EXPECT_TRUE(Utils::RemoveEmptyDir(dir.file(tail)));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / std::filesystem::u8path(tail)));
}

#ifdef _WIN32

std::wstring Wide(const std::string &text)
{
    std::wstring wide;
    EXPECT_TRUE(Platform::ToWide(text, &wide)) << text;
    return wide;
}

// What the system's calls receive: "\" only where the path opens with two
// separators, and the "\\?\" form for full paths beyond the system's
// ordinary limits, which then need no long-path setting.
TEST(PlatformPaths, SystemPathForms)
{
    const std::string name(120, 'n');
    const std::string long_tail = name + "/" + name + "/f.bin"; // 247 bytes
    const std::wstring long_wide = Wide(name + "\\" + name + "\\f.bin");
    struct {
        std::string path;
        std::wstring system;
    } cases[] = {
        {"C:/d/f.bin", L"C:/d/f.bin"},
        {"rel/f.bin", L"rel/f.bin"},
        {"//server/share/d/f.bin", L"\\\\server\\share\\d\\f.bin"},
        {"//./C:/d/f.bin", L"\\\\.\\C:\\d\\f.bin"},
        {"//?/C:/d/f.bin", L"\\\\?\\C:\\d\\f.bin"},
        // Taken as it is: dots stay, as the system will not resolve them.
        {"//?/C:/d/../" + long_tail, L"\\\\?\\C:\\d\\..\\" + long_wide},
        // Long: the full path, dots resolved, behind "\\?\".
        {"C:/d/" + long_tail, L"\\\\?\\C:\\d\\" + long_wide},
        {"C:\\d\\e\\..\\" + long_tail, L"\\\\?\\C:\\d\\" + long_wide},
        {"//server/share/" + long_tail, L"\\\\?\\UNC\\server\\share\\" + long_wide},
        {"\\\\.\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_wide},
    };
    for (const auto &c : cases) {
        std::wstring system;
        ASSERT_TRUE(Platform::ToWidePath(c.path, &system)) << c.path;
        EXPECT_EQ(system, c.system) << c.path;
    }

    // A path that is short but whose full form is long: the current folder
    // comes in front.
    const std::wstring current = std::filesystem::current_path().wstring();
    std::wstring system;
    ASSERT_TRUE(Platform::ToWidePath(long_tail, &system));
    EXPECT_EQ(system, L"\\\\?\\" + current + L"\\" + long_wide);
}

#endif

} // namespace
