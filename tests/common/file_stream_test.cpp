/*
 * Tests FileStream, a stream over an open file that can be narrowed to a window (SetRegion) in
 * which GetSize, Tell, Seek, Resize and Save work relative to the window start. Each fixture test
 * loads a 100-byte file whose byte values equal their offsets, so any byte read back reveals the
 * absolute file offset. The later tests cover writing modes, the generic Copy/Align operations,
 * switching between reading and writing, and a stream whose file failed to load. Reset is called
 * before reading a written file back from disk.
 */
#include "common/FileStream.h"
#include "common/MemoryStream.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A 100-byte file whose byte i is i.
std::string hundred_bytes()
{
    // Values 0..99 fit in a char, so byte i of the file equals its file offset.
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's LoadFromFile calls pass true as the second argument. In the last test,
        // true prints a "Cannot open" message to stderr on failure and false stays silent.
        dir_.write("data.bin", hundred_bytes());
        ASSERT_TRUE(stream_.LoadFromFile(dir_.file("data.bin"), true));
    }

    // The next byte read, or -1 when the read fails.
    int next_byte()
    {
        uint8_t b;
        // Returning -1 on failure keeps a failed read distinct from any byte value 0..255.
        return stream_.Read(&b, 1) ? b : -1;
    }

    TempDir dir_;
    // The stream is opened read-only, so the fixture tests never change data.bin.
    FileStream stream_{"rb"};
};

TEST_F(FileStreamTest, RegionWindowsPositionsAndSeeks)
{
    EXPECT_EQ(stream_.GetSize(), 100u);
    EXPECT_EQ(stream_.Tell(), 0u);

    // Window 10..30 of the file, so window position p is file offset 10 + p.
    ASSERT_TRUE(stream_.SetRegion(10, 20));
    EXPECT_EQ(stream_.GetSize(), 20u);
    EXPECT_EQ(stream_.Tell(), 0u);
    EXPECT_EQ(next_byte(), 10);

    struct Case {
        int64_t offset;
        // 0, 1 and 2 measure from the window start, the current position and the window end. 3 is
        // not a valid origin.
        int whence;
        bool ok;
        int byte_after; // file byte read next; the position is 5 before each case
    } cases[] = {
        {20, 0, true, 30},  {21, 0, false, 15},        {-1, 0, false, 15},        {0, 2, true, 30},
        {-20, 2, true, 10}, {-21, 2, false, 15},       {5, 1, true, 20},          {-5, 1, true, 10},
        {-6, 1, false, 15}, {INT64_MAX, 1, false, 15}, {INT64_MIN, 2, false, 15}, {0, 3, false, 15},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(stream_.Seek(5, 0));
        EXPECT_EQ(stream_.Seek(c.offset, c.whence), c.ok) << c.offset << " " << c.whence;
        EXPECT_EQ(next_byte(), c.byte_after) << c.offset << " " << c.whence;
    }
}

TEST_F(FileStreamTest, SetRegionMustLieWithinTheFile)
{
    struct Case {
        uint64_t start, length;
        bool ok;
    } cases[] = {
        {90, 20, false}, {90, 10, true},         {100, 0, true},         {101, 0, false},
        {0, 101, false}, {UINT64_MAX, 2, false}, {2, UINT64_MAX, false}, {UINT64_MAX, UINT64_MAX, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(stream_.SetRegion(10, 20));
        ASSERT_TRUE(stream_.Seek(3, 0));
        EXPECT_EQ(stream_.SetRegion(c.start, c.length), c.ok) << c.start << " " << c.length;
        // A successful SetRegion moves the position to the start of the new window.
        if (c.ok) {
            EXPECT_EQ(stream_.GetSize(), c.length);
            EXPECT_EQ(stream_.Tell(), 0u);
        } else {
            // A rejected region leaves the old window and the position 3 untouched: 10 + 3 = byte
            // 13.
            EXPECT_EQ(stream_.GetSize(), 20u) << "window kept";
            EXPECT_EQ(next_byte(), 13) << "position kept";
        }
    }
}

TEST_F(FileStreamTest, ResizeStaysWithinTheLimitAndMovesTheFileToo)
{
    ASSERT_TRUE(stream_.SetRegion(10, 20));
    // Resize cannot grow past the region length 20 fixed by SetRegion, because the file is
    // read-only.
    EXPECT_FALSE(stream_.Resize(30));
    ASSERT_TRUE(stream_.Seek(15, 0));
    // Shrinking below the position 15 pulls the position back to the new end 5.
    EXPECT_TRUE(stream_.Resize(5));
    EXPECT_EQ(stream_.GetSize(), 5u);
    EXPECT_EQ(stream_.Tell(), 5u);
    EXPECT_EQ(next_byte(), 15); // file offset 10 + 5
    EXPECT_TRUE(stream_.Resize(20));
    // Resizing only changes the window; the file on disk keeps its 100 bytes.
    EXPECT_EQ(fs::file_size(dir_.file("data.bin")), 100u);
}

TEST_F(FileStreamTest, ReadsPassTheWindowButNotTheFile)
{
    ASSERT_TRUE(stream_.SetRegion(10, 20));
    std::vector<uint8_t> out(30);
    // A read may run past the window end (20) as long as it stays inside the file: the 30 bytes
    // are file offsets 10..39.
    ASSERT_TRUE(stream_.Read(out.data(), 30));
    EXPECT_EQ(out[29], 39);
    EXPECT_EQ(stream_.Tell(), 30u);
    // Once the position is beyond the window end, even a zero seek from the current position
    // fails. Seeking back to 20 works.
    EXPECT_FALSE(stream_.Seek(0, 1));
    EXPECT_TRUE(stream_.Seek(-10, 1));
    EXPECT_EQ(next_byte(), 30);

    ASSERT_TRUE(stream_.SetRegion(0, 100));
    ASSERT_TRUE(stream_.Seek(95, 0));
    // This read would need offsets 95..104, beyond the 100-byte file. It fails without moving the
    // position, so the next read still starts at 95.
    EXPECT_FALSE(stream_.Read(out.data(), 10));
    EXPECT_EQ(stream_.Tell(), 95u);
    ASSERT_TRUE(stream_.Read(out.data(), 5)); // the file was put back
    EXPECT_EQ(out[0], 95);
    EXPECT_EQ(out[4], 99);
    // A zero-length read succeeds.
    EXPECT_TRUE(stream_.Read(out.data(), 0));
}

TEST_F(FileStreamTest, SaveCopiesTheWindow)
{
    ASSERT_TRUE(stream_.SetRegion(10, 20));
    ASSERT_TRUE(stream_.Seek(7, 0));
    size_t size = 0;
    // Save returns a new[] buffer holding the whole window, regardless of the position. The caller
    // frees it with delete[].
    uint8_t *copy = stream_.Save(&size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(std::string(copy, copy + size), hundred_bytes().substr(10, 20));
    delete[] copy;
    // Save leaves the position at 7, so the next read returns 10 + 7 = byte 17.
    EXPECT_EQ(stream_.Tell(), 7u);
    EXPECT_EQ(next_byte(), 17);

    // Also when a read had left the position past the window.
    uint8_t skip[10];
    ASSERT_TRUE(stream_.Read(skip, 10)); // position 8 -> 18
    ASSERT_TRUE(stream_.Read(skip, 10)); // 28, beyond the window
    copy = stream_.Save(&size);
    ASSERT_NE(copy, nullptr);
    delete[] copy;
    EXPECT_EQ(stream_.Tell(), 28u);
    EXPECT_EQ(next_byte(), 38);

    ASSERT_TRUE(stream_.SetRegion(50, 0));
    size = 99;
    // An empty window yields nullptr and leaves *size untouched, here still 99.
    EXPECT_EQ(stream_.Save(&size), nullptr);
    EXPECT_EQ(size, 99u);
}

TEST_F(FileStreamTest, SaveToFileWritesExactlyTheWindow)
{
    ASSERT_TRUE(stream_.SetRegion(10, 20));
    ASSERT_TRUE(stream_.Seek(4, 0));
    // With the last argument true, the missing folders out/deep are created.
    ASSERT_TRUE(stream_.SaveToFile(dir_.file("out/deep/region.bin"), true, true));
    EXPECT_EQ(dir_.read("out/deep/region.bin"), hundred_bytes().substr(10, 20));
    EXPECT_EQ(stream_.Tell(), 4u);
    EXPECT_EQ(next_byte(), 14);

    testing::internal::CaptureStderr();
    // With false, a missing folder makes the open fail. The error names the file in the format
    // shown.
    EXPECT_FALSE(stream_.SaveToFile(dir_.file("missing/region.bin"), true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "virtual bool FileStream::SaveToFile(const string&, bool, bool): Cannot open/create file \"" +
                  dir_.file("missing/region.bin") + "\"\n");

    // Saving over the stream's own file would empty it first.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(stream_.SaveToFile(dir_.file("data.bin"), false, false));
    // With a false second argument, the failure prints nothing to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir_.read("data.bin"), hundred_bytes());
}

TEST(FileStream, WritingModeCreatesFoldersAndGrowsTheWindow)
{
    TempDir dir;
    FileStream out("wb");
    // Opening with "wb" creates the missing folders a/b and starts with an empty window.
    ASSERT_TRUE(out.LoadFromFile(dir.file("a/b/new.bin"), true));
    EXPECT_EQ(out.GetSize(), 0u);
    const char text[] = "hello, stream";
    ASSERT_TRUE(out.Write(text, 5));
    ASSERT_TRUE(out.Write(text + 5, 8));
    EXPECT_EQ(out.GetSize(), 13u);
    EXPECT_EQ(out.Tell(), 13u);
    ASSERT_TRUE(out.Seek(0, 0));
    ASSERT_TRUE(out.Write("H", 1));
    // Overwriting bytes inside the window does not grow it.
    EXPECT_EQ(out.GetSize(), 13u);
    EXPECT_TRUE(out.Resize(13));
    // After writing, Resize can reach the written size 13 but not go beyond it.
    EXPECT_FALSE(out.Resize(14));

    // Reopen keeps the same file and window under a new mode. In "rb" a Write fails and does not
    // move the position.
    ASSERT_TRUE(out.Reopen("rb"));
    EXPECT_EQ(out.GetSize(), 13u);
    char back[13];
    ASSERT_TRUE(out.Read(back, 13));
    EXPECT_EQ(std::string(back, 13), "Hello, stream");
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_EQ(out.Tell(), 13u);
}

// The generic stream operations work on a file through Read and Write.
TEST(FileStream, CopyAndAlignThroughTheStreamInterface)
{
    TempDir dir;
    MemoryStream source;
    ASSERT_TRUE(source.Write("abcdef", 6));
    ASSERT_TRUE(source.Seek(1, 0));

    FileStream out("wb");
    ASSERT_TRUE(out.LoadFromFile(dir.file("copy.bin"), true));
    // The copy starts at the source position 1, so it takes "bcdef".
    ASSERT_TRUE(out.Copy(&source, 5));
    // Align pads the position 5 up to the next multiple of 4 (8) with zero bytes, which also grows
    // the window.
    ASSERT_TRUE(out.Align(4));
    EXPECT_EQ(out.Tell(), 8u);
    EXPECT_EQ(out.GetSize(), 8u);
    // The source has no sixth byte left, so Copy fails.
    EXPECT_FALSE(out.Copy(&source, 1)); // the source is used up
    out.Reset();
    EXPECT_EQ(dir.read("copy.bin"), std::string("bcdef\0\0\0", 8));
}

TEST(FileStream, SwitchingBetweenReadingAndWriting)
{
    TempDir dir;
    dir.write("rw.bin", std::string("0123456789"));
    FileStream s("r+b");
    ASSERT_TRUE(s.LoadFromFile(dir.file("rw.bin"), true));
    char buf[4] = {};
    // Reads and writes alternate on one "r+b" stream with no Seek by the caller in between.
    ASSERT_TRUE(s.Read(buf, 3));
    // The write starts where the read stopped and replaces bytes 3 and 4.
    ASSERT_TRUE(s.Write("ab", 2));
    ASSERT_TRUE(s.Read(buf, 2));
    EXPECT_EQ(std::string(buf, 2), "56");
    ASSERT_TRUE(s.Write("XYZ", 3)); // past the end: the window grows
    EXPECT_EQ(s.GetSize(), 10u);
    // Writing at position 10, the window end, extends the window to 11.
    ASSERT_TRUE(s.Write("!", 1));
    EXPECT_EQ(s.GetSize(), 11u);
    ASSERT_TRUE(s.Seek(0, 0));
    char all[11];
    ASSERT_TRUE(s.Read(all, 11));
    EXPECT_EQ(std::string(all, 11), "012ab56XYZ!");
    s.Reset();
    EXPECT_EQ(dir.read("rw.bin"), "012ab56XYZ!");
}

TEST(FileStream, WithoutAFileEverythingButSizeAndTellFails)
{
    TempDir dir;
    FileStream never("rb");
    // A stream that never loaded a file has nothing to reopen.
    EXPECT_FALSE(never.Reopen("rb"));

    dir.write("ten.bin", std::string(10, 'x'));
    dir.write("folder/inside.bin", "x");
    // A folder fails to open as a missing file does, in every reading mode.
    for (const char *mode : {"rb", "r+b"}) {
        for (const char *name : {"missing.bin", "folder"}) {
            const std::string what = std::string(mode) + " " + name;
            FileStream s(mode);
            // The file is loaded and the stream is positioned at 4, so a later failed load can be
            // seen to keep the old size and position.
            ASSERT_TRUE(s.LoadFromFile(dir.file("ten.bin"), false)) << what;
            ASSERT_TRUE(s.Seek(4, 0));

            testing::internal::CaptureStderr();
            EXPECT_FALSE(s.LoadFromFile(dir.file(name), true)) << what;
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "virtual bool FileStream::LoadFromFile(const string&, bool): Cannot open file \"" +
                          dir.file(name) + "\"\n");
            testing::internal::CaptureStderr();
            EXPECT_FALSE(s.LoadFromFile(dir.file(name), false)) << what;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

            // After the failed load, GetSize and Tell still report the old 10 and 4, but every
            // other operation fails.
            EXPECT_EQ(s.GetSize(), 10u) << what;
            EXPECT_EQ(s.Tell(), 4u) << what;
            char b;
            size_t size;
            EXPECT_FALSE(s.Read(&b, 1)) << what;
            EXPECT_FALSE(s.Write(&b, 1)) << what;
            EXPECT_FALSE(s.Seek(0, 0)) << what;
            EXPECT_EQ(s.Save(&size), nullptr) << what;
            EXPECT_FALSE(s.SaveToFile(dir.file("copy.bin"), true, true)) << what;
            // The failed SaveToFile creates no output file.
            EXPECT_FALSE(dir.exists("copy.bin")) << what;
            EXPECT_FALSE(s.Reopen("rb")) << what;

            // Reset clears the size and position back to 0.
            s.Reset();
            EXPECT_EQ(s.GetSize(), 0u);
            EXPECT_EQ(s.Tell(), 0u);
        }
    }
    // None of the failed operations touched the previously loaded file.
    EXPECT_EQ(dir.read("ten.bin"), std::string(10, 'x'));
}

} // namespace
