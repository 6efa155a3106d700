/*
 * Checks MemoryStream's file calls against real files in a temporary folder. LoadFromFile replaces
 * the contents but keeps the position, clamped to the new size. SaveToFile writes the contents,
 * and with its last flag it first makes any missing folders. A failed load prints one line to
 * stderr, or nothing when its second argument is false, and it leaves the stream's data and
 * position untouched.
 */
#include "common/MemoryStream.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Every load failure message starts with this text, and the tests compare the captured stderr
// exactly.
const char kLoadSignature[] = "virtual bool MemoryStream::LoadFromFile(const string&, bool)";

TEST(MemoryStreamFiles, LoadAndSave)
{
    TempDir dir;
    // The length is given explicitly, so the embedded zero stays in the data and checks that loads
    // are binary rather than text.
    dir.write("in.bin", std::string("hello\0world", 11));
    MemoryStream s;
    ASSERT_TRUE(s.Write("xyz", 3));
    ASSERT_TRUE(s.LoadFromFile(dir.file("in.bin"), true));
    EXPECT_EQ(s.GetSize(), 11u);
    EXPECT_EQ(s.Tell(), 3u); // the position is kept
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 11), std::string("hello\0world", 11));

    ASSERT_TRUE(s.SaveToFile(dir.file("out.bin"), true, false));
    EXPECT_EQ(dir.read("out.bin"), std::string("hello\0world", 11));

    // An empty file empties the stream; an empty stream writes an empty file.
    dir.write("empty.bin", std::string());
    ASSERT_TRUE(s.LoadFromFile(dir.file("empty.bin"), true));
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.Tell(), 0u);
    MemoryStream empty;
    ASSERT_TRUE(empty.SaveToFile(dir.file("made.bin"), true, false));
    EXPECT_TRUE(dir.exists("made.bin"));
    EXPECT_EQ(dir.read("made.bin"), "");

    // build_path creates the missing folders.
    ASSERT_TRUE(empty.Write("ab", 2));
    ASSERT_TRUE(empty.SaveToFile(dir.file("sub/deeper/x.bin"), true, true));
    EXPECT_EQ(dir.read("sub/deeper/x.bin"), "ab");
}

TEST(MemoryStreamFiles, LoadFailureMessages)
{
    TempDir dir;
    MemoryStream s;
    ASSERT_TRUE(s.Write("keep", 4));
    const std::string missing = dir.file("missing.bin");

    // A missing file fails at the size lookup, so the message reads "Cannot stat" rather than
    // "Cannot open".
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.LoadFromFile(missing, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(kLoadSignature) + ": Cannot stat file \"" + missing + "\"\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.LoadFromFile(missing, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Neither failed load replaced the four bytes written before.
    EXPECT_EQ(s.GetSize(), 4u);

    // A folder has a size but cannot be opened as a file: refused before the
    // stream is touched.
    dir.write("folder/inside.bin", "x");
    const std::string folder = dir.file("folder");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.LoadFromFile(folder, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(kLoadSignature) + ": Cannot open file \"" + folder + "\".\n");
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_EQ(s.Tell(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 4), "keep");
}

} // namespace
