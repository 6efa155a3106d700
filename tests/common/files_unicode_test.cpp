// Paths in any script: every file operation takes UTF-8 paths and makes,
// finds and removes files under exactly those names, whatever the ANSI code
// page of a Windows system (the Windows tests run once under 1252 and once
// under 932, which hold neither all of these names nor the same ones).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "common/platform/filesystem.h"
#include "common/utils/crypto.h"
#include "common/utils/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Latin-1, Cyrillic, CJK and a character beyond the 16-bit plane.
const std::string kFolder = "Donn\xC3\xA9\x65s \xD0\x96";                   // Données Ж
const std::string kFile = "\xC3\x89t\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.bin"; // Été_日本.bin
const std::string kOther = "\xF0\x9F\x98\x80 \xCE\xA3.txt";                 // 😀 Σ.txt

const uint8_t *bytes_of(const std::string &text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

TEST(UnicodePaths, FilesAreMadeReadAndRemovedUnderTheirNames)
{
    TempDir dir;
    const std::string file = dir.file(kFolder + "/" + kFile);
    ASSERT_TRUE(Utils::WriteFileBool(file, bytes_of("data"), 4, true, true));
    // The very names, as the system's own wide calls see them.
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file(kFolder))));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{kFolder, kFolder + "/" + kFile}));

    EXPECT_TRUE(Utils::FileExists(file));
    EXPECT_TRUE(Utils::DirExists(dir.file(kFolder)));
    EXPECT_EQ(Utils::GetFileSize(file), 4u);
    uint64_t size = 0;
    uint8_t *data = Utils::ReadFile(file, &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), "data");
    delete[] data;
    std::string text;
    EXPECT_TRUE(Utils::ReadTextFile(file, text, true));
    EXPECT_EQ(text, "data");

    MemoryStream memory;
    EXPECT_TRUE(memory.LoadFromFile(file, true));
    EXPECT_EQ(memory.GetSize(), 4u);
    FileStream stream("rb");
    EXPECT_TRUE(stream.LoadFromFile(file, true));
    EXPECT_FALSE(stream.SaveToFile(file, false, false)); // itself
    EXPECT_TRUE(stream.SaveToFile(dir.file(kFolder + "/" + kOther), true, false));
    EXPECT_EQ(dir.read(kFolder + "/" + kOther), "data");
    stream.Reset();
    EXPECT_TRUE(Utils::CompareFiles(file, dir.file(kFolder + "/" + kOther)));
    uint8_t digest[20];
    EXPECT_TRUE(Utils::FileSha1(file, digest));

    const std::string copy = dir.file(kOther);
    EXPECT_TRUE(Utils::DoCopyFile(file, copy, false));
    EXPECT_TRUE(Utils::RemoveFile(copy));
    EXPECT_FALSE(dir.exists(kOther));
    const std::string renamed = dir.file(kFolder + "/" + kOther + ".2");
    EXPECT_TRUE(Utils::RenameFile(file, renamed));
    EXPECT_TRUE(dir.exists(kFolder + "/" + kOther + ".2"));
    EXPECT_FALSE(Utils::FileExists(file));

    const std::string sub = dir.file(kFolder + "/" + kFile + ".d");
    EXPECT_TRUE(Utils::Mkdir(sub));
    EXPECT_TRUE(Utils::RemoveEmptyDir(sub));
    EXPECT_TRUE(Utils::RemoveDirFull(dir.file(kFolder)));
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

TEST(UnicodePaths, ListingsGiveTheNamesInUtf8)
{
    TempDir dir;
    dir.write(kFolder + "/" + kFile, "1");
    dir.write(kFolder + "/" + kOther, "2");
    std::vector<std::string> seen;
    auto visitor = [](const std::string &path, bool, void *user_data) {
        static_cast<std::vector<std::string> *>(user_data)->push_back(path);
        return true;
    };
    EXPECT_TRUE(Utils::VisitDirectory(dir.path().generic_u8string(), true, true, true, visitor, &seen));
    const std::string base = dir.file(kFolder);
    EXPECT_EQ(seen, (std::vector<std::string>{base, base + "/" + kFile, base + "/" + kOther}));
    EXPECT_EQ(Utils::CountFiles(base, false), 2u);
}

TEST(UnicodePaths, Utf8AndUtf16FormsOfAPath)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"a/b\\c", u"a/b\\c"},
        {kFolder, u"Donn\u00e9es \u0416"},
        {"\xE6\x97\xA5", u"\u65e5"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        // A lone surrogate, as a Windows name may hold one.
        {"a\xED\xA0\x80\x62", std::u16string{u'a', char16_t(0xD800), u'b'}},
        {"\xED\xBF\xBF", std::u16string{char16_t(0xDFFF)}},
    };
    for (const Case &c : cases) {
        std::u16string wide;
        EXPECT_TRUE(Platform::Utf8ToWidePath(c.utf8, &wide)) << c.utf8;
        EXPECT_EQ(wide, c.utf16) << c.utf8;
        EXPECT_EQ(Platform::WidePathToUtf8(c.utf16), c.utf8) << c.utf8;
    }

    // A path ends at its first NUL, as the system reads it.
    std::u16string wide;
    EXPECT_TRUE(Platform::Utf8ToWidePath(std::string("ab\0cd", 5), &wide));
    EXPECT_EQ(wide, u"ab");

    // Bytes that are no UTF-8 name no file; neither does a pair spelled as
    // two lone surrogates, which would be a second name for its character.
    const char *refused[] = {
        "\xE9t\xE9",
        "\x80",
        "\xC3",
        "a\xC3(",
        "\xC0\xAF",
        "\xE0\x80\xAF",
        "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xED\xA0\xBD\xED\xB8\x80",
    };
    for (const char *path : refused) {
        std::u16string out(1, u'x');
        EXPECT_FALSE(Platform::Utf8ToWidePath(path, &out)) << path;
        EXPECT_EQ(out, u"");
    }
}

} // namespace
