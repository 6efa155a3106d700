#include "common/utils/environment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/platform/filesystem.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Sets (or with a null value removes) an environment variable for the
// lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        put(value);
    }
    ~ScopedEnv() { put(had_ ? old_.c_str() : nullptr); }

private:
    void put(const char *value)
    {
#ifdef _WIN32
        // Through the wide call, so that a value in any script arrives whole.
        std::u16string name, text;
        Platform::Utf8ToWidePath(name_, &name);
        Platform::Utf8ToWidePath(value ? value : "", &text);
        _wputenv_s(reinterpret_cast<const wchar_t *>(name.c_str()),
                   reinterpret_cast<const wchar_t *>(text.c_str()));
#else
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
#endif
    }
    const char *name_;
    bool had_;
    std::string old_;
};

// -------------------------------------------------------------- APPDATA

// A user folder in more scripts than any ANSI code page holds:
// C:\Users\Jörg Ж 日本\AppData.
const char kNonAsciiFolder[] = "C:\\Users\\J\xC3\xB6rg \xD0\x96 \xE6\x97\xA5\xE6\x9C\xAC\\AppData";

TEST(AppData, MissingVariablePrintsAndThrows)
{
    ScopedEnv env("APPDATA", nullptr);
    testing::internal::CaptureStderr();
    try {
        Utils::GetAppData();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "APPDATA doesn't exist in this system.\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "APPDATA doesn't exist in this system.\n");
}

TEST(AppData, ValueComesBackUnchanged)
{
#ifdef _WIN32
    // Windows keeps no variable with an empty value.
    const char *values[] = {"/home/user/.appdata/", "C:\\Users\\me\\AppData\\Roaming", kNonAsciiFolder};
#else
    const char *values[] = {"/home/user/.appdata/", "C:\\Users\\me\\AppData\\Roaming", kNonAsciiFolder, ""};
#endif
    for (const char *value : values) {
        ScopedEnv env("APPDATA", value);
        EXPECT_EQ(Utils::GetAppData(), value);
    }
}

TEST(AppData, PathsInTheFolder)
{
    struct Case {
        const char *appdata;
        const char *name;
        const char *expected;
    } cases[] = {
        {"C:\\Users\\me\\AppData\\Roaming", "sub\\file", "C:/Users/me/AppData/Roaming/sub/file"},
        {"/home/me/.data/", "a//b", "/home/me/.data/a/b"},
        {"/home/me", "", "/home/me/"},
    };
    for (const Case &c : cases) {
        ScopedEnv env("APPDATA", c.appdata);
        EXPECT_EQ(Utils::GetAppDataPath(c.name), c.expected) << c.appdata;
    }

    TempDir dir;
    dir.write("settings.ini", std::string("x"));
    dir.write("sub/deep.bin", std::string("y"));
    fs::create_directory(dir.path() / "folder");
    ScopedEnv env("APPDATA", dir.path().string().c_str());
    EXPECT_TRUE(Utils::AppDataFileExists("settings.ini"));
    EXPECT_TRUE(Utils::AppDataFileExists("sub/deep.bin"));
    EXPECT_FALSE(Utils::AppDataFileExists("folder"));
    EXPECT_FALSE(Utils::AppDataFileExists("missing.ini"));
}

TEST(AppData, HelpersLetTheExceptionThrough)
{
    ScopedEnv env("APPDATA", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_THROW(Utils::AppDataFileExists("x"), std::runtime_error);
    EXPECT_THROW(Utils::GetAppDataPath("x"), std::runtime_error);
    testing::internal::GetCapturedStderr();
}

// ------------------------------------------------------------ temp files

// Runs the test body in a fresh current folder.
class LocalTempFile : public testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(old_); }

    TempDir dir_;
    fs::path old_;
};

TEST_F(LocalTempFile, NamesAreDigitsWithTheExtension)
{
    struct Case {
        const char *suffix;
        bool in_temp_dir;
        const char *ending;
    } cases[] = {
        {"txt", false, ".txt"},      {".txt", false, ".txt"}, {"", false, "."},
        {"tar.gz", true, ".tar.gz"}, {".bin", true, ".bin"},
    };
    for (const Case &c : cases) {
        std::string name = Utils::GetTempFileLocal(c.suffix, c.in_temp_dir);
        std::string lead = c.in_temp_dir ? "temp/" : "";
        ASSERT_EQ(name.compare(0, lead.size(), lead), 0) << name;
        std::string ending = c.ending;
        ASSERT_GT(name.size(), lead.size() + ending.size()) << name;
        EXPECT_EQ(name.substr(name.size() - ending.size()), ending) << name;
        std::string digits = name.substr(lead.size(), name.size() - lead.size() - ending.size());
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        EXPECT_GE(digits.size(), 2u);
        EXPECT_FALSE(fs::exists(name)) << "only a name, no file";
    }
    EXPECT_TRUE(fs::is_directory("temp"));
}

// ------------------------------------------------------------ GetTempFile

// The variable that names the temporary folder.
#ifdef _WIN32
const char *const temp_variable = "TMP";
#else
const char *const temp_variable = "TMPDIR";
#endif

TEST(TempFile, ReservesANewPrivateFileInTheTemporaryFolder)
{
    TempDir dir;
    ScopedEnv env(temp_variable, dir.path().string().c_str());
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string name = Utils::GetTempFile("abcdef", ".dat");
        ASSERT_NE(name, "<NULL>");
        fs::path p(name);
        EXPECT_EQ(p.parent_path(), dir.path());
        std::string leaf = p.filename().string();
        EXPECT_EQ(leaf.substr(0, 3), "abc");
#ifdef _WIN32
        // The system's own scheme: the hex digits and ".TMP" are written as
        // Windows writes them (wine: lower case, without leading zeros).
        size_t digits_end = leaf.find_first_not_of("0123456789ABCDEFabcdef", 3);
        ASSERT_NE(digits_end, std::string::npos) << leaf;
        EXPECT_TRUE(digits_end > 3 && digits_end <= 7) << leaf;
        std::string rest = leaf.substr(digits_end);
        EXPECT_TRUE(rest == ".TMP.dat" || rest == ".tmp.dat") << leaf;
#else
        // prefix cut to 3 bytes, four upper-case hex digits, ".TMP", suffix
        ASSERT_EQ(leaf.size(), 3u + 4u + 4u + 4u) << leaf;
        EXPECT_EQ(leaf.find_first_not_of("0123456789ABCDEF", 3), 7u) << leaf;
        EXPECT_EQ(leaf.substr(7), ".TMP.dat");
#endif
        EXPECT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
#ifndef _WIN32
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);

    std::string plain = Utils::GetTempFile("", "");
    ASSERT_NE(plain, "<NULL>");
#ifndef _WIN32
    EXPECT_EQ(fs::path(plain).filename().string().size(), 8u) << plain;
#endif
    EXPECT_TRUE(fs::is_regular_file(plain)) << plain;
}

TEST(TempFile, FailuresGiveNull)
{
    TempDir dir;
    {
        ScopedEnv env(temp_variable, dir.file("missing/folder").c_str());
        EXPECT_EQ(Utils::GetTempFile("tmp", ""), "<NULL>");
    }
    {
        // 245 bytes with the separator still fit, 246 do not.
        std::string base = dir.path().string() + "/";
        std::string fits = base + std::string(244 - base.size(), 'f');
        std::string too_long = base + std::string(245 - base.size(), 'g');
        fs::create_directories(fits);
        fs::create_directories(too_long);
        ScopedEnv fit_env(temp_variable, fits.c_str());
        EXPECT_NE(Utils::GetTempFile("tmp", ""), "<NULL>");
        ScopedEnv long_env(temp_variable, too_long.c_str());
        EXPECT_EQ(Utils::GetTempFile("tmp", ""), "<NULL>");
    }
    TempDir clean;
    ScopedEnv env(temp_variable, clean.path().string().c_str());
    // A separator would put the name outside the temporary folder.
    for (const std::string &prefix :
         {std::string("../"), std::string("a/b"), std::string("x\\y"), std::string("a\0b", 3)})
        EXPECT_EQ(Utils::GetTempFile(prefix, ".txt"), "<NULL>") << prefix;
    for (const std::string &suffix :
         {std::string("/../escape"), std::string("/x"), std::string("\\x"), std::string(".a\0b", 4)})
        EXPECT_EQ(Utils::GetTempFile("tmp", suffix), "<NULL>") << suffix;
    EXPECT_TRUE(clean.list().empty());

    // Only the first three bytes of the prefix make the name.
    std::string name = Utils::GetTempFile("abc/../x", ".txt");
    ASSERT_NE(name, "<NULL>");
    EXPECT_EQ(fs::path(name).parent_path(), clean.path());
    EXPECT_EQ(fs::path(name).filename().string().substr(0, 3), "abc");
}

// ----------------------------------------------------------- exe version

// A minimal PE image whose only section holds a resource tree with one
// version resource.
struct PeImage {
    bool pe32_plus = false;
    uint16_t version[4] = {0, 0, 0, 0};
    uint32_t signature = 0xFEEF04BD;
    uint16_t value_length = 52;
    uint32_t resource_type = 16;
    uint32_t resource_rva = 0x1000;
};

using testing_support::SetU16;
using testing_support::SetU32;

// Layout: DOS header at 0, "PE" at 0x40, section table after the optional
// header, resources at file offset 0x200 (RVA 0x1000): three directory
// levels at 0x00, 0x18 and 0x30, the data entry at 0x48 and the version
// block at 0x58.
std::vector<uint8_t> build_pe(const PeImage &image)
{
    const size_t rsrc_file = 0x200, rsrc_size = 0x100;
    std::vector<uint8_t> b(rsrc_file + rsrc_size, 0);
    b[0] = 'M';
    b[1] = 'Z';
    SetU32(b, 0x3C, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    size_t coff = 0x44;
    uint32_t optional_size = image.pe32_plus ? 240 : 224;
    SetU16(b, coff, image.pe32_plus ? 0x8664 : 0x14C);
    SetU16(b, coff + 2, 1);
    SetU16(b, coff + 16, optional_size);
    size_t opt = coff + 20;
    SetU16(b, opt, image.pe32_plus ? 0x20B : 0x10B);
    size_t dirs = opt + (image.pe32_plus ? 112 : 96);
    SetU32(b, dirs - 4, 16);
    SetU32(b, dirs + 2 * 8, image.resource_rva);
    SetU32(b, dirs + 2 * 8 + 4, rsrc_size);
    size_t section = opt + optional_size;
    std::memcpy(&b[section], ".rsrc", 5);
    SetU32(b, section + 8, rsrc_size);
    SetU32(b, section + 12, 0x1000);
    SetU32(b, section + 16, rsrc_size);
    SetU32(b, section + 20, rsrc_file);

    size_t r = rsrc_file;
    auto directory = [&](size_t at, uint32_t id, uint32_t target) {
        SetU16(b, r + at + 14, 1);
        SetU32(b, r + at + 16, id);
        SetU32(b, r + at + 20, target);
    };
    directory(0x00, image.resource_type, 0x80000000u | 0x18);
    directory(0x18, 1, 0x80000000u | 0x30);
    directory(0x30, 0x409, 0x48);
    size_t block = r + 0x58;
    SetU32(b, r + 0x48, 0x1000 + 0x58);
    SetU32(b, r + 0x4C, 92);

    SetU16(b, block, 92);
    SetU16(b, block + 2, image.value_length);
    const char key[] = "VS_VERSION_INFO";
    for (size_t i = 0; i < sizeof key; ++i)
        SetU16(b, block + 6 + 2 * i, static_cast<uint8_t>(key[i]));
    size_t value = block + 40; // 6 + 32 bytes of key, padded to 4
    SetU32(b, value, image.signature);
    SetU32(b, value + 4, 0x10000);
    SetU32(b, value + 8, uint32_t(image.version[0]) << 16 | image.version[1]);
    SetU32(b, value + 12, uint32_t(image.version[2]) << 16 | image.version[3]);
    return b;
}

float version_of(const TempDir &dir, const std::vector<uint8_t> &bytes)
{
    dir.write("app.exe", bytes);
    return Utils::GetExeVersion(dir.file("app.exe"));
}

TEST(ExeVersion, ReadsTheFixedFileVersion)
{
    TempDir dir;
    struct Case {
        uint16_t version[4];
        bool pe32_plus;
        float expected;
    } cases[] = {
        {{2, 5, 3, 0}, false, 2.053f},
        {{2, 5, 3, 0}, true, 2.053f},
        {{1, 100, 0, 0}, false, 2.0f},  // a minor of 100 runs into the next whole number
        {{1, 0, 0, 9999}, false, 1.0f}, // the fourth part is not used
        {{3, 14, 159, 26}, false, 3.299f},
        {{65535, 65535, 65535, 65535}, true, 66255.885f},
        // Single precision, added in the order major, minor / 100, build /
        // 1000: one unit in the last place below the float nearest 1.014.
        {{1, 1, 4, 0}, false, 0x1.03958p+0f},
    };
    for (const Case &c : cases) {
        PeImage image;
        image.pe32_plus = c.pe32_plus;
        std::copy(c.version, c.version + 4, image.version);
        EXPECT_EQ(version_of(dir, build_pe(image)), c.expected) << c.version[0] << "." << c.version[1];
    }
}

TEST(ExeVersion, AnythingElseGivesZero)
{
    TempDir dir;
    PeImage good;
    good.version[0] = 4;
    ASSERT_EQ(version_of(dir, build_pe(good)), 4.0f);

    EXPECT_EQ(Utils::GetExeVersion(dir.file("missing.exe")), 0.0f);
    EXPECT_EQ(Utils::GetExeVersion(dir.path().string()), 0.0f);
    EXPECT_EQ(version_of(dir, {}), 0.0f);
    EXPECT_EQ(version_of(dir, {'M', 'Z'}), 0.0f);
    dir.write("text.exe", std::string("just some text, not an executable"));
    EXPECT_EQ(Utils::GetExeVersion(dir.file("text.exe")), 0.0f);

    PeImage bad = good;
    bad.signature = 0xFEEF04BC;
    EXPECT_EQ(version_of(dir, build_pe(bad)), 0.0f) << "signature";
    bad = good;
    bad.value_length = 0;
    EXPECT_EQ(version_of(dir, build_pe(bad)), 0.0f) << "no value";
    bad = good;
    bad.resource_type = 3; // an icon, no version resource
    EXPECT_EQ(version_of(dir, build_pe(bad)), 0.0f) << "type";
    bad = good;
    bad.resource_rva = 0;
    EXPECT_EQ(version_of(dir, build_pe(bad)), 0.0f) << "no resources";
    bad = good;
    bad.resource_rva = 0x5000; // outside every section
    EXPECT_EQ(version_of(dir, build_pe(bad)), 0.0f) << "rva";
}

// The verdict on a damaged image of version 4: our own reader's exact one on
// POSIX. On Windows the system's version API decides how much damage it
// tolerates (wine's, for one, ignores a broken "PE" signature but refuses a
// section cut short), so there only "0 or the version" holds.
void expect_damaged_verdict(float got, float expected, const std::string &what)
{
#ifdef _WIN32
    (void)expected;
    EXPECT_TRUE(got == 0.0f || got == 4.0f) << what << ": " << got;
#else
    EXPECT_EQ(got, expected) << what;
#endif
}

// Damage at named places, and every truncation: always 0 or the version,
// never a read outside the file.
TEST(ExeVersion, DamagedImagesFailCleanly)
{
    TempDir dir;
    PeImage good;
    good.version[0] = 4;
    const std::vector<uint8_t> image = build_pe(good);

    struct Mutation {
        const char *what;
        size_t at;
        int width; // bytes written
        uint32_t value;
        float expected;
    } mutations[] = {
        {"e_lfanew far away", 0x3C, 4, 0xFFFFFFF0u, 0},
        {"PE signature", 0x42, 1, 1, 0},
        {"optional magic", 0x58, 2, 0x10C, 0},
        {"section count huge", 0x46, 2, 0xFFFF, 0},
        {"no sections", 0x46, 2, 0, 0},
        {"optional header size tiny", 0x54, 2, 8, 0},
        {"optional header size huge", 0x54, 2, 0xFFFF, 0},
        {"directory count low", 0x58 + 92, 4, 2, 0},
        {"section raw offset", 0x58 + 224 + 20, 4, 0xFFFFFF00u, 0},
        {"section raw size", 0x58 + 224 + 16, 4, 0x10, 0},
        {"level 1 entry offset", 0x200 + 20, 4, 0x8FFFFFF0u, 0},
        {"level 1 entry count huge", 0x200 + 14, 2, 0xFFFF, 4}, // the first entry matches
        {"level 1 entry is data", 0x200 + 20, 4, 0x48, 0},
        {"level 3 entry is a directory", 0x200 + 0x30 + 20, 4, 0x80000000u | 0x48, 0},
        {"data rva outside", 0x200 + 0x48, 4, 0x7FFFFFF0u, 0},
        {"data size huge", 0x200 + 0x4C, 4, 0xFFFFFFFFu, 4},
        {"data size short", 0x200 + 0x4C, 4, 60, 0},
        {"block length beyond section", 0x200 + 0x58, 2, 0xFFFF, 0},
        {"block length short", 0x200 + 0x58, 2, 60, 0},
        {"key without end", 0x200 + 0x58, 2, 36, 0},
    };
    for (const Mutation &m : mutations) {
        std::vector<uint8_t> bytes = image;
        if (m.width == 4)
            SetU32(bytes, m.at, m.value);
        else if (m.width == 2)
            SetU16(bytes, m.at, m.value);
        else
            bytes[m.at] = static_cast<uint8_t>(m.value);
        expect_damaged_verdict(version_of(dir, bytes), m.expected, m.what);
    }
    // The last bytes read are the two version words, ending at 0x290.
    for (size_t cut = 0; cut < image.size(); cut += 3) {
        std::vector<uint8_t> bytes(image.begin(), image.begin() + cut);
        expect_damaged_verdict(version_of(dir, bytes), cut < 0x290 ? 0.0f : 4.0f,
                               "cut at " + std::to_string(cut));
    }
}

} // namespace
