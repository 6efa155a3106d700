#include "common/utils/system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#ifndef _WIN32
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// ---------------------------------------------------------------- random

TEST(Random, RandomIntStaysInItsRange)
{
    std::set<uint64_t> seen;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Utils::RandomInt(0, 1), 0u);
        uint64_t v = Utils::RandomInt(5, 7);
        EXPECT_TRUE(v == 5 || v == 6) << v;
        seen.insert(v);
        EXPECT_LT(Utils::RandomInt(0, UINT64_MAX), UINT64_MAX);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Random, RandomIntWithEmptyRangeGivesMin)
{
    EXPECT_EQ(Utils::RandomInt(7, 7), 7u);
    EXPECT_EQ(Utils::RandomInt(9, 3), 9u);
}

// Both letter helpers: only ASCII letters, both cases and all 26 letters.
TEST(Random, LetterStringsUseEveryLetterOfBothCases)
{
    for (auto make : {&Utils::RandomString, &Utils::GetRandomString}) {
        EXPECT_EQ(make(0), "");
        std::string text = make(3000);
        ASSERT_EQ(text.size(), 3000u);
        std::set<char> upper, lower;
        for (char c : text) {
            ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << int(c);
            (c <= 'Z' ? upper : lower).insert(c);
        }
        EXPECT_EQ(upper.size(), 26u);
        EXPECT_EQ(lower.size(), 26u);
    }
}

TEST(Random, ProbabilityAndDataFromTheSystemSource)
{
    for (int i = 0; i < 200; ++i) {
        float p = Utils::RandomProbability();
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
    std::vector<uint8_t> a(64, 0), b(64, 0);
    Utils::GetRandomData(a.data(), a.size());
    Utils::GetRandomData(b.data(), b.size());
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<uint8_t>(64, 0));
    Utils::GetRandomData(nullptr, 0);
}

// ------------------------------------------------------------------ zlib

std::string sample_text()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of some repetitive text\n";
    return text;
}

// Deflates text with zlib's own stream functions in the framing that
// window_bits selects (zlib, raw, gzip).
std::vector<uint8_t> deflate_with(const std::string &text, int window_bits)
{
    z_stream s = {};
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&s, text.size()) + 32);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

TEST(Zlib, CompressThenUncompressRoundTrips)
{
    std::string text = sample_text();
    std::vector<uint8_t> packed(text.size() + 64);
    uint32_t packed_size = static_cast<uint32_t>(packed.size());
    ASSERT_TRUE(Utils::CompressZlib(packed.data(), &packed_size, text.data(), text.size()));
    EXPECT_LT(packed_size, text.size());

    std::string out(text.size(), '\0');
    uint32_t out_size = static_cast<uint32_t>(out.size());
    ASSERT_TRUE(Utils::UncompressZlib(&out[0], &out_size, packed.data(), packed_size, 15));
    EXPECT_EQ(out_size, text.size());
    EXPECT_EQ(out, text);
}

TEST(Zlib, UncompressReadsEachFraming)
{
    std::string text = sample_text();
    struct Case {
        int deflate_bits;
        int inflate_bits;
    } cases[] = {{15, 15}, {-15, -15}, {31, 31}, {31, 47}, {15, 47}};
    for (const Case &c : cases) {
        std::vector<uint8_t> packed = deflate_with(text, c.deflate_bits);
        std::string out(text.size(), '\0');
        uint32_t out_size = static_cast<uint32_t>(out.size());
        EXPECT_TRUE(Utils::UncompressZlib(&out[0], &out_size, packed.data(),
                                          static_cast<uint32_t>(packed.size()), c.inflate_bits))
            << c.deflate_bits << " " << c.inflate_bits;
        EXPECT_EQ(out, text) << c.deflate_bits << " " << c.inflate_bits;
    }
}

// The result only says the stream was set up and released; how much came
// out is in the count.
TEST(Zlib, UncompressReportsShortOutputThroughTheCount)
{
    std::string text = sample_text();
    std::vector<uint8_t> packed = deflate_with(text, 15);
    uint32_t packed_size = static_cast<uint32_t>(packed.size());

    std::vector<uint8_t> small(100, 0xEE);
    uint32_t count = 40;
    EXPECT_TRUE(Utils::UncompressZlib(small.data(), &count, packed.data(), packed_size, 15));
    EXPECT_EQ(count, 40u);
    EXPECT_EQ(std::string(small.begin(), small.begin() + 40), text.substr(0, 40));
    EXPECT_EQ(small[40], 0xEE);

    std::string out(text.size(), '\0');
    struct Case {
        const char *what;
        std::vector<uint8_t> input;
        uint32_t expected_max;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2), 1u << 31},
        {"garbage", std::vector<uint8_t>{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, 0},
        {"empty", std::vector<uint8_t>{}, 0},
    };
    for (const Case &c : cases) {
        uint32_t n = static_cast<uint32_t>(out.size());
        EXPECT_TRUE(
            Utils::UncompressZlib(&out[0], &n, c.input.data(), static_cast<uint32_t>(c.input.size()), 15))
            << c.what;
        EXPECT_LE(n, c.expected_max) << c.what;
        EXPECT_LT(n, text.size()) << c.what;
    }

    uint32_t untouched = 77;
    EXPECT_FALSE(Utils::UncompressZlib(out.data(), &untouched, packed.data(), packed_size, 3));
    EXPECT_EQ(untouched, 77u);
}

TEST(Zlib, CompressRefusesTooLittleRoomAndHugeSources)
{
    std::string text = sample_text();
    std::vector<uint8_t> packed(8);
    uint32_t room = 8;
    EXPECT_FALSE(Utils::CompressZlib(packed.data(), &room, text.data(), text.size()));

    // Refused before the source is looked at.
    uint32_t big_room = 8;
    EXPECT_FALSE(Utils::CompressZlib(packed.data(), &big_room, text.data(), (uint64_t(1) << 32) + 1));
}

// -------------------------------------------------------------- registry

void set_env(const char *name, const std::string &value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// Points the registry store at a fresh folder for the test's duration.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        remove_test_keys();
        for (const char *name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char *old = std::getenv(name);
            saved_.push_back({name, old != nullptr, old ? old : ""});
        }
        set_env("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        set_env("HOME", (dir_.path() / "home").string());
    }
    void TearDown() override
    {
        for (const Saved &s : saved_) {
#ifdef _WIN32
            set_env(s.name, s.present ? s.value : ""); // an empty value removes it
#else
            if (s.present)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
#endif
        }
        remove_test_keys();
    }

    // On Windows the tests use the user's own registry: the keys they make
    // are removed before and after each test.
    static void remove_test_keys()
    {
#ifdef _WIN32
        for (const char *key : {"K", "App", "Software\\Game"})
            RegDeleteTreeA(HKEY_CURRENT_USER, key);
#endif
    }

    fs::path store() const
    {
        return dir_.path() / "config" / "gamedata_converter" / "registry";
    }

    TempDir dir_;

private:
    struct Saved {
        const char *name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST_F(Registry, PathsAddressKeysAndValuesWithEitherSeparator)
{
    const uint8_t data[4] = {1, 2, 3, 4};
    const uint8_t other[4] = {9, 9, 9, 9};
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "Software/Game/Setting", data, 4));
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "Software\\Game\\", other, 4));

    struct Case {
        const char *path;
        const uint8_t *expected; // null: the read fails
    } cases[] = {
        {"Software\\Game\\Setting", data},
        {"Software/Game/Setting", data},
        {"SOFTWARE\\game\\SETTING", data}, // names match in any case
        {"Software\\Game\\", other},       // the key's default value
        {"Software/Game/", other},
        {"Software\\Game\\Missing", nullptr},
        {"Software\\Other\\Setting", nullptr},
#ifndef _WIN32
        {"Software\\\\Game\\Setting", nullptr}, // on Windows the registry's own rule decides
#endif
        {"Setting", nullptr}, // no separator: addresses nothing
        {"", nullptr},
    };
    for (const Case &c : cases) {
        uint8_t out[4] = {0, 0, 0, 0};
        bool ok = Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, c.path, out, 4);
        EXPECT_EQ(ok, c.expected != nullptr) << c.path;
        if (c.expected != nullptr) {
            EXPECT_EQ(0, std::memcmp(out, c.expected, 4)) << c.path;
        }
    }

    uint8_t out[4];
    EXPECT_FALSE(Utils::GetRegistryValueBinary(HKEY_LOCAL_MACHINE, "Software\\Game\\Setting", out, 4));
    EXPECT_FALSE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "NoSeparator", data, 4));
    EXPECT_FALSE(Utils::SetRegistryValueBinary(reinterpret_cast<HKEY>(uintptr_t(0x1234)), "A\\b", data, 4));
}

TEST_F(Registry, BinaryReadsNeedTheExactSize)
{
    const uint8_t data[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", data, 4));

    uint8_t out[8] = {0};
    EXPECT_FALSE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", out, 8));
    EXPECT_EQ(0, std::memcmp(out, data, 4)); // a shorter value is still copied
    EXPECT_EQ(out[4], 0);

    uint8_t two[2] = {0x11, 0x22};
    EXPECT_FALSE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", two, 2));
    EXPECT_EQ(two[0], 0x11); // a longer value is not copied

    uint8_t exact[4] = {0};
    EXPECT_TRUE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", exact, 4));
    EXPECT_EQ(0, std::memcmp(exact, data, 4));

    EXPECT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "K\\empty", nullptr, 0));
    EXPECT_TRUE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\empty", out, 0));
}

TEST_F(Registry, StringReadsWantTextOfAtMost256Bytes)
{
    std::string text = "C:\\Games\\Data";
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, "App", "Path", REG_SZ, text.c_str(),
                                           static_cast<uint32_t>(text.size() + 1)));
    std::string unterminated = "abc";
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, "App", "Raw", REG_SZ, unterminated.data(), 3));
    uint32_t dword = 5;
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, "App", "Count", REG_DWORD, &dword, 4));
    std::string long_text(299, 'x');
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, "App", "Long", REG_SZ, long_text.c_str(), 300));
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "App\\Bin", "xy", 2));
    std::string full(255, 'y');
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, "App", "Full", REG_SZ, full.c_str(), 256));

    struct Case {
        const char *path;
        const char *expected; // null: fails, output untouched
    } cases[] = {
        {"App\\Path", "C:\\Games\\Data"},
        {"App/Path", "C:\\Games\\Data"},
        {"App\\Raw", "abc"},
        {"App\\Count", nullptr},
        {"App\\Long", nullptr},
        {"App\\Bin", nullptr},
        {"App\\Missing", nullptr},
        {"AppPath", nullptr},
    };
    for (const Case &c : cases) {
        std::string out = "before";
        EXPECT_EQ(Utils::GetRegistryValueString(HKEY_CURRENT_USER, c.path, out), c.expected != nullptr)
            << c.path;
        EXPECT_EQ(out, c.expected ? c.expected : "before") << c.path;
    }
    std::string out;
    EXPECT_TRUE(Utils::GetRegistryValueString(HKEY_CURRENT_USER, "App\\Full", out));
    EXPECT_EQ(out, full);
}

TEST_F(Registry, NamesAndTextsInAnyScript)
{
    const std::string key = "App\\\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87";             // App\Ключ
    const std::string name = "\xC3\x89t\xC3\xA9";                                // Été
    const std::string text = "C:\\Users\\J\xC3\xB6rg\\\xE6\x97\xA5\xE6\x9C\xAC"; // C:\Users\Jörg\日本
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                                           static_cast<uint32_t>(text.size() + 1)));
    std::string out;
    EXPECT_TRUE(Utils::GetRegistryValueString(HKEY_CURRENT_USER, key + "\\" + name, out));
    EXPECT_EQ(out, text);
#ifdef _WIN32
    // Kept as the registry's own UTF-16 text, for every other program.
    wchar_t stored[64];
    DWORD size = sizeof stored;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"App\\\u041a\u043b\u044e\u0447", L"\u00c9t\u00e9",
                           RRF_RT_REG_SZ, nullptr, stored, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(stored), L"C:\\Users\\J\u00f6rg\\\u65e5\u672c");
#endif

    // Binary values stay bytes; the 256-byte limit of texts counts UTF-8 bytes.
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, key + "\\bin", "\xC3\xA9", 2));
    char bytes[2] = {};
    EXPECT_TRUE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, key + "\\bin", bytes, 2));
    EXPECT_EQ(std::string(bytes, 2), "\xC3\xA9");
    std::string fits;
    for (int i = 0; i < 127; i++)
        fits += "\xC3\xA9";
    std::string too_long = fits + "\xC3\xA9";
    fits += "x";
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, key, "fits", REG_SZ, fits.c_str(),
                                           static_cast<uint32_t>(fits.size() + 1)));
    ASSERT_TRUE(Platform::RegistrySetValue(HKEY_CURRENT_USER, key, "long", REG_SZ, too_long.c_str(),
                                           static_cast<uint32_t>(too_long.size() + 1)));
    EXPECT_TRUE(Utils::GetRegistryValueString(HKEY_CURRENT_USER, key + "\\fits", out));
    EXPECT_EQ(out, fits);
    EXPECT_FALSE(Utils::GetRegistryValueString(HKEY_CURRENT_USER, key + "\\long", out));
}

#ifndef _WIN32
// The store that stands in for the registry away from Windows.

// Names that look like path syntax are stored as plain names inside the
// store and read back as such.
TEST_F(Registry, NamesNeverLeaveTheStore)
{
    const char *paths[] = {
        "..\\..\\..\\escape\\..",
        "..\\.",
        ".\\..",
        "a\\..\\..\\..\\b\\c",
        "%2e%2e\\%2E",
        "x/../../y/z",
        "key with blanks\\value:with*odd?chars",
        "\\rooted",
    };
    uint8_t i = 0;
    for (const char *path : paths) {
        ++i;
        ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, path, &i, 1)) << path;
        uint8_t back = 0;
        EXPECT_TRUE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, path, &back, 1)) << path;
        EXPECT_EQ(back, i) << path;
    }
    // Every file written sits below the store's folder.
    const std::string store_folder = "config/gamedata_converter/registry/HKEY_CURRENT_USER";
    size_t inside = 0;
    for (const std::string &entry : dir_.list()) {
        bool above = store_folder.rfind(entry, 0) == 0;
        bool below = entry.rfind(store_folder + "/", 0) == 0;
        EXPECT_TRUE(above || below) << entry;
        inside += below;
    }
    EXPECT_GE(inside, std::size(paths));
    EXPECT_FALSE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, std::string(300, 'k') + "\\v", &i, 1));
}

TEST_F(Registry, DamagedStoreFilesFailCleanly)
{
    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_TRUE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", data, 4));
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(store()))
        if (e.is_regular_file())
            files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);

    fs::resize_file(files[0], 2); // not even a type
    uint8_t out[4];
    EXPECT_FALSE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", out, 4));
    std::string text;
    EXPECT_FALSE(Utils::GetRegistryValueString(HKEY_CURRENT_USER, "K\\v", text));

    fs::remove(files[0]);
    fs::create_directory(files[0]); // a folder where a value should be
    EXPECT_FALSE(Utils::GetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", out, 4));
}

TEST_F(Registry, FailsWithoutAConfigurationFolder)
{
    set_env("XDG_CONFIG_HOME", "relative/path");
    set_env("HOME", "");
    uint8_t b = 1;
    EXPECT_FALSE(Utils::SetRegistryValueBinary(HKEY_CURRENT_USER, "K\\v", &b, 1));
    EXPECT_FALSE(fs::exists("relative"));
}
#endif

// ------------------------------------------------------------- processes

#ifndef _WIN32
// Arguments that a shell would take apart if they were not escaped, and one
// in several scripts (Été Ж 日 😀).
const char *const awkward_args[] = {
    "a b\"c",
    "two  blanks",
    "",
    "$HOME `id` $(id)",
    "back\\slash\\",
    "'single' \"double\"",
    ";|&<>*?",
    "\"",
    "\xC3\x89t\xC3\xA9 \xD0\x96 \xE6\x97\xA5 \xF0\x9F\x98\x80",
};

TEST(Process, EveryArgumentArrivesLiterally)
{
    TempDir dir;
    std::string out = dir.file("out.txt");
    for (const char *arg : awkward_args) {
        std::vector<std::string> args = {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", arg, out};
        ASSERT_EQ(Utils::RunProgram("/bin/sh", args, true), 0) << arg;
        EXPECT_EQ(dir.read("out.txt"), arg);
        ASSERT_EQ(Utils::RunCmd("/bin/sh", args), 0) << arg;
        EXPECT_EQ(dir.read("out.txt"), arg);
    }
}

TEST(Process, ExitCodesAndPrograms)
{
    EXPECT_EQ(Utils::RunProgram("/bin/sh", {"-c", "exit 3"}, true), 3);
    EXPECT_EQ(Utils::RunProgram("sh", {"-c", "exit 0"}, true), 0); // found on the path
    EXPECT_EQ(Utils::RunProgram("/bin/sh", {"-c", "kill -9 $$"}, true), -1);
    EXPECT_EQ(Utils::RunCmd("exit", {"5"}), 5);
    EXPECT_EQ(Utils::RunCmd("/bin/sh", {"-c", "exit 3"}), 3);

    for (bool wait : {true, false}) {
        EXPECT_EQ(Utils::RunProgram("/nonexistent/program", {}, wait), -1);
        EXPECT_EQ(Utils::RunProgram("gc-no-such-program-here", {"x"}, wait), -1);
        EXPECT_EQ(Utils::RunProgram("", {}, wait), -1);
    }
}

// The child waits for a line on a pipe that the test writes only once
// RunProgram has returned, so a RunProgram that waited would never return
// in time: the watchdog frees the child after 20 s with another line, and
// the child hands on whichever line it read.
TEST(Process, WithoutWaitingReturnsAtOnceAndLeavesNoChild)
{
    TempDir dir;
    const std::string gate = dir.file("gate"), out = dir.file("out");
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // Open for reading and writing, which never blocks on a pipe.
    const int gate_fd = open(gate.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(gate_fd, 0);
    std::mutex mutex;
    std::condition_variable released_cv;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!released_cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; })) {
            EXPECT_EQ(write(gate_fd, "watchdog\n", 9), 9);
        }
    });

    const int result = Utils::RunProgram(
        "/bin/sh", {"-c", "read line < \"$1\"; echo \"$line\" > \"$2\"", "sh", gate, out}, false);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    released_cv.notify_one();
    watchdog.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(write(gate_fd, "returned\n", 9), 9);

    for (int i = 0; i < 400 && ReadBytes(fs::u8path(out)) != "returned\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBytes(fs::u8path(out)), "returned\n");
    close(gate_fd);
    // Nothing is left for this process to reap.
    int status;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}
#endif

#ifdef _WIN32
// The helper program next to the test program (tests/windows/arg_echo.cpp),
// found from the folder the tests start in (taken before any test runs).
const std::string arg_echo_path = fs::absolute(GC_TEST_ARG_ECHO).string();

const std::string &arg_echo()
{
    return arg_echo_path;
}

// Arguments that the runtime's splitter or cmd.exe would take apart if they
// were not escaped, and one in several scripts (Été Ж 日 😀), which no ANSI
// code page holds whole.
const char *const awkward_args[] = {
    "a b\"c", "two  blanks",         "",           "back\\slash\\",
    "\\\"",   "'single' \"double\"", "&|<>^()",    "\"",
    "!x!",    "tab\there",           "\"quoted\"", "\xC3\x89t\xC3\xA9 \xD0\x96 \xE6\x97\xA5 \xF0\x9F\x98\x80",
};

TEST(Process, EveryArgumentArrivesLiterally)
{
    TempDir dir;
    const std::string out_name = "out \xD0\x96.txt"; // out Ж.txt
    std::string out = dir.file(out_name);
    for (const char *arg : awkward_args) {
        ASSERT_EQ(Utils::RunProgram(arg_echo(), {out, arg}, true), 0) << arg;
        EXPECT_EQ(dir.read(out_name), arg);
        ASSERT_EQ(Utils::RunCmd("\"" + arg_echo() + "\"", {out, arg}), 0) << arg;
        EXPECT_EQ(dir.read(out_name), arg);
    }
    // Started directly, a program gets even what cmd.exe cannot pass on.
    for (const char *arg : {"%PATH% %%", "two\nlines"}) {
        ASSERT_EQ(Utils::RunProgram(arg_echo(), {out, arg}, true), 0) << arg;
        EXPECT_EQ(dir.read(out_name), arg);
    }
    // cmd.exe expands %NAME% whatever the escaping and ends a command at a
    // line break: such arguments are refused rather than changed.
    EXPECT_EQ(Utils::RunCmd("\"" + arg_echo() + "\"", {out, "%PATH%"}), -1);
    EXPECT_EQ(Utils::RunCmd("\"" + arg_echo() + "\"", {out, "two\nlines"}), -1);
}

TEST(Process, ExitCodesAndPrograms)
{
    EXPECT_EQ(Utils::RunProgram(arg_echo(), {"--exit", "3"}, true), 3);
    EXPECT_EQ(Utils::RunProgram(arg_echo(), {"--exit", "-1"}, true), -1);
    EXPECT_EQ(Utils::RunProgram(arg_echo(), {}, true), 101); // the argument count arrives whole
    EXPECT_EQ(Utils::RunCmd("exit 5", {}), 5);
    EXPECT_EQ(Utils::RunCmd("\"" + arg_echo() + "\"", {"--exit", "3"}), 3);

    for (bool wait : {true, false}) {
        EXPECT_EQ(Utils::RunProgram("C:\\nonexistent\\program.exe", {}, wait), -1);
        EXPECT_EQ(Utils::RunProgram("gc-no-such-program-here", {"x"}, wait), -1);
        EXPECT_EQ(Utils::RunProgram("", {}, wait), -1);
    }
}

// The helper waits for a file that the test makes only once RunProgram has
// returned; a RunProgram that waited would see the helper give up after
// 20 s and write "timeout" instead.
TEST(Process, WithoutWaitingReturnsAtOnce)
{
    TempDir dir;
    const std::string gate = dir.file("gate"), out = dir.file("out");
    EXPECT_EQ(Utils::RunProgram(arg_echo(), {"--after", gate, out}, false), 0);
    dir.write("gate", "");
    for (int i = 0; i < 400 && ReadBytes(fs::u8path(out)) != "after"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBytes(fs::u8path(out)), "after");
}
#endif

} // namespace
