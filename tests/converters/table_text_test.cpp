// The text form shared by the tables: the lines a reader looks at, and the
// file written with CR LF line ends.
#include "converters/table_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using testing_support::TempDir;

TEST(TableText, ByteOrderMark)
{
    const std::string mark = kByteOrderMark;
    EXPECT_EQ(mark, "\xEF\xBB\xBF");
    EXPECT_EQ(WithoutByteOrderMark(mark + ";\r\n"), ";\r\n");
    EXPECT_EQ(WithoutByteOrderMark(mark + mark + "a"), mark + "a"); // one mark only
    EXPECT_EQ(WithoutByteOrderMark("a" + mark), "a" + mark);        // only at the start
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(WithoutByteOrderMark(""), "");
}

TEST(TableText, ReadsTheLinesThatCarryData)
{
    TempDir dir;
    const std::string mark = kByteOrderMark;
    // A mark at the start, CR LF and LF, blank, "NULL" and comment lines, a
    // mark before a later line, blanks around fields, empty and "NULL" fields.
    dir.write("t.txt", mark + ";\r\n; a,b\r\n\r\n  \t\r\nNULL\n 1 , x y ,\r\n" + mark + ";\n;x,y\n#\n" +
                           std::string("NULL,,2\0\nb,c", 12));
    std::vector<TableLine> lines;
    auto keep = [&](const TableLine &line) {
        lines.push_back(line);
        return true;
    };
    ASSERT_TRUE(ReadTableLines(dir.file("t.txt"), keep));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "1 , x y ,");
    EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"1", "x y", ""}));
    EXPECT_EQ(lines[1].text, mark + ";"); // a mark is no blank: not a comment here
    EXPECT_EQ(lines[2].text, "#");
    EXPECT_EQ(lines[3].fields, (std::vector<std::string>{"", "", "2"}));
    EXPECT_EQ(lines[3].text, "NULL,,2"); // the text ends at its first NUL

    // The reader stops at its first false, and so does the reading.
    int calls = 0;
    EXPECT_FALSE(ReadTableLines(dir.file("t.txt"), [&](const TableLine &) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);

    lines.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadTableLines(dir.file("none.txt"), keep));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("none.txt"), std::string::npos);
    EXPECT_TRUE(lines.empty());
}

TEST(TableText, WritesCrLfAndReplacesOnlyWhenWhole)
{
    TempDir dir;
    dir.write("t.txt", "earlier");
    auto write = [](Utils::TextFileWriter &out) {
        out.Write(";\n1,a\r\n\n");
        out.WriteLine("2,b");
        out.WriteLine(std::string(300 * 1024, 'c')); // longer than the writer's buffer
        out.WriteLine("");
    };
    EXPECT_EQ(WriteTableText(dir.file("t.txt"), write), TableWrite::Written);
    // Every LF, and nothing else, becomes CR LF; every line ends in one.
    EXPECT_EQ(dir.read("t.txt"), ";\r\n1,a\r\r\n\r\n2,b\r\n" + std::string(300 * 1024, 'c') + "\r\n\r\n");

    EXPECT_EQ(WriteTableText(dir.file("none/t.txt"), write), TableWrite::NotOpened);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"t.txt"}));
}
