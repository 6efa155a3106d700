// A stopped run's record names the files it was putting in place. One that
// names, in the blob folder, a file that this program never writes (a name
// its blob naming cannot give: a device, a wildcard, a trailing dot or
// blank, a path, a name too long) is not acted on: every conversion of the
// set names it and stops, and nothing changes, on every system alike.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs.
#ifndef _WIN32

#include "e2e/blob_set_support.h"
#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace {

const std::string kTag = e2e::kPlantedTag;

// The record of a decompile of db.kidsobjdb.xml stopped in its commit,
// whose only blob file was to take the name target.
std::string commit_record(const std::string &target)
{
    return e2e::StoppedCommitRecord({target, "db.kidsobjdb.xml"});
}

} // namespace

TEST(BlobSetRecord, EntryThatNoRunOfThisProgramWritesIsNeverActedOn)
{
    const std::string first_blob = "0x00000abc_0x00001000.bin";
    struct Case {
        const char *what;
        std::string target;
    };
    const Case cases[] = {
        {"a trailing dot", first_blob + "."},
        {"a trailing blank", first_blob + " "},
        {"a device", "CON"},
        {"a device before the extension", "nul.bin"},
        {"a port", "COM1"},
        {"a device with a suffix", "com1.bin"},
        {"a wildcard", "*.bin"},
        {"a question mark", "0x00000abc_0x0000100?.bin"},
        {"another extension", "0x00000abc_0x00001000.txt"},
        {"an extension in capitals", "AB_C~VMC.BIN"},
        {"a name longer than the naming makes", std::string(213, 'a') + "_.bin"},
        {"a control character", "a_\x01.bin"},
        {"a name that is not UTF-8", "a_\xff.bin"},
        {"a quote", "a_\".bin"},
    };
    const std::string refusal = "The hidden file \".db.kidsobjdb.xml.commit\" does not hold a record this "
                                "program can act on; it was left as it is. Removing it lets the set be "
                                "converted again and gives up whatever stopped conversion it may record, "
                                "whose hidden files then stay.\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        e2e::EarlierSet set(3);
        set.dir.write(".db.kidsobjdb.xml.commit", commit_record(c.target));
        // What the stopped run would have left: the new files, whole.
        set.dir.write("db/." + c.target + "." + kTag + "-0.tmp", "planted");
        set.dir.write(".db.kidsobjdb.xml." + std::string(kTag) + "-1.tmp", "planted xml");
        const std::map<std::string, std::string> before = testing_support::Snapshot(set.dir.path());
        e2e::RunResult decompile = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, set.dir.path().string());
        EXPECT_EQ(decompile.err, e2e::kNoNamesFile + refusal + "Decompilation failed.\n");
        e2e::RunResult compile = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, set.dir.path().string());
        EXPECT_EQ(compile.err, refusal + "Compilation failed.\n");
        EXPECT_EQ(testing_support::Snapshot(set.dir.path()), before);
    }
}

#endif // _WIN32
