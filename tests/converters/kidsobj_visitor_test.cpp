// The directory-walk callback that decompiles databases into a fixed folder.
#include <string>

#include <gtest/gtest.h>

#include "converters/convert_kidsobjdb.h"
#include "converters/kidsobjdb_fixtures.h"
#include "support/console_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace odb_test;

// Runs the visitor with dir as the current folder, capturing its output.
struct VisitResult {
    // True when the visitor lets the directory walk go on; a failed load or save makes it false.
    bool go_on;
    std::string out;
    std::string err;
};

VisitResult Visit(const testing_support::TempDir &dir, const std::string &path)
{
    bool go_on = false;
    // Running inside dir makes the relative input path and the output folder TESTOKIDSOBJDB
    // resolve under the temporary folder.
    testing_support::Printed printed =
        testing_support::RunInFolder(dir.path(), [&] { go_on = kidsobj_visitor(path, false, nullptr); });
    return VisitResult{go_on, printed.out, printed.err};
}

// Builds one object with no columns, or with one uint8 column of 130 rows named 0x3. The visitor
// writes rows like these to a .bin file, and that write is what creates the output folder.
std::string Database(bool with_blob)
{
    OdbBuilder builder(1);
    if (with_blob)
        builder.Object(0x1, 0x2, 1).Column(KIDSODB_UINT8, 130, 0x3).Rows(std::string(130, 'b'));
    else
        builder.Object(0x1, 0x2, 0);
    return builder.End().Bytes();
}

TEST(KidsObjVisitor, PassesOverOtherFiles)
{
    testing_support::TempDir dir;
    // A path ending in .xml is not a database, so the visitor skips it: the walk goes on, nothing
    // is printed and no file appears.
    VisitResult r = Visit(dir, "a.kidsobjdb.xml");
    EXPECT_TRUE(r.go_on);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.list().empty());
}

TEST(KidsObjVisitor, DecompilesIntoTheTestFolder)
{
    testing_support::TempDir dir;
    dir.write("in/a.KIDSOBJDB", Database(false));
    // Makes the output folder beforehand, since a database without blob columns does not create
    // it.
    dir.write("TESTOKIDSOBJDB/.keep", std::string());
    VisitResult r = Visit(dir, "in/a.KIDSOBJDB");
    EXPECT_TRUE(r.go_on);
    EXPECT_EQ(r.out, "1 objects read.\n");
    EXPECT_EQ(r.err, "Testing file in/a.KIDSOBJDB...\n");
    // The XML keeps the input's file name, case included, adds .xml and drops the in/ folder.
    EXPECT_TRUE(dir.exists("TESTOKIDSOBJDB/a.KIDSOBJDB.xml"));
}

TEST(KidsObjVisitor, BlobFilesCreateTheFolder)
{
    testing_support::TempDir dir;
    dir.write("b.kidsobjdb", Database(true));
    VisitResult r = Visit(dir, "b.kidsobjdb");
    EXPECT_TRUE(r.go_on) << r.err;
    EXPECT_TRUE(dir.exists("TESTOKIDSOBJDB/b.kidsobjdb.xml"));
    // The blob file is named by object 0x1 and column 0x3, each as eight hex digits. It sits
    // inside a folder named after the input without its extension.
    EXPECT_TRUE(dir.exists("TESTOKIDSOBJDB/b/0x00000001_0x00000003.bin"));
}

TEST(KidsObjVisitor, StopsTheWalkOnFailure)
{
    testing_support::TempDir dir;
    VisitResult r = Visit(dir, "missing.kidsobjdb");
    // A file that cannot be opened stops the walk. The system's error text runs straight into
    // "Load failed." with no newline between them.
    EXPECT_FALSE(r.go_on);
    EXPECT_EQ(r.err,
              "Testing file missing.kidsobjdb...\nCannot open file \"missing.kidsobjdb\" for reading.\n"
              "Error given by the system: No such file or directoryLoad failed.\n");

    // Without blobs nothing creates the folder, so the document cannot be saved.
    dir.write("c.kidsobjdb", Database(false));
    r = Visit(dir, "c.kidsobjdb");
    EXPECT_FALSE(r.go_on);
    EXPECT_EQ(r.err,
              "Testing file c.kidsobjdb...\nCannot create/write file \"TESTOKIDSOBJDB/c.kidsobjdb.xml\"\n"
              "Decompile failed.\n");
}

} // namespace
