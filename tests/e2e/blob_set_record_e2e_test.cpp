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
// whose blob files were to take the names targets, then the XML file (or,
// with xml_twice, the XML file twice).
std::string commit_record(const std::vector<std::string> &targets, bool xml_twice = false)
{
    std::vector<std::string> all = targets;
    for (int i = 0; i < (xml_twice ? 2 : 1); i++)
        all.push_back("db.kidsobjdb.xml");
    return e2e::StoppedCommitRecord(all);
}

} // namespace

TEST(BlobSetRecord, EntryThatNoRunOfThisProgramWritesIsNeverActedOn)
{
    const std::string first_blob = "0x00000abc_0x00001000.bin";
    struct Case {
        const char *what;
        std::vector<std::string> targets;
        bool xml_twice;
        // A name that differs only where the case's own rule looks, which a
        // stopped run may have written: acted on, so that the case is
        // refused by that rule and no other.
        std::string control;
    };
    std::vector<Case> cases = {
        {"a trailing dot", {first_blob + "."}, false, ""},
        {"a trailing blank", {first_blob + " "}, false, ""},
        {"a device", {"nul.a_b.bin"}, false, "nulx.a_b.bin"},
        {"a device in capitals", {"CON.a_b.bin"}, false, "CONX.a_b.bin"},
        {"a port", {"COM1.0x00000abc_0x00001000.bin"}, false, "COM10.0x00000abc_0x00001000.bin"},
        {"a port with a superscript", {"lpt\xc2\xb9.a_b.bin"}, false, "lpt\xc2\xb9x.a_b.bin"},
        {"the console's output", {"conout$.a_b.bin"}, false, "conout$x.a_b.bin"},
        {"a wildcard", {"*.bin"}, false, ""},
        {"a question mark", {"0x00000abc_0x0000100?.bin"}, false, ""},
        {"another extension", {"0x00000abc_0x00001000.txt"}, false, ""},
        {"an extension in capitals", {"AB_C~VMC.BIN"}, false, ""},
        {"a name longer than the naming makes", {std::string(213, 'a') + "_.bin"}, false, ""},
        {"a control character", {"a_\x01.bin"}, false, ""},
        {"a name that is not UTF-8", {"a_\xff.bin"}, false, ""},
        {"a quote", {"a_\".bin"}, false, ""},
        // One file named twice: one entry's new file would replace another's.
        {"one blob file twice", {first_blob, first_blob}, false, ""},
        {"the XML file twice", {first_blob}, true, ""},
    };
    // Where letter case makes no other name, two spellings are one file.
    if (e2e::WindowsPrograms())
        cases.push_back({"one blob file twice in other letters", {"ab_c.bin", "AB_C.bin"}, false, ""});
    const std::string refusal = "The hidden file \".db.kidsobjdb.xml.commit\" does not hold a record this "
                                "program can act on; it was left as it is. Removing it lets the set be "
                                "converted again and gives up whatever stopped conversion it may record, "
                                "whose hidden files then stay.\n";
    // What the stopped run would have left beside its record: the new files,
    // whole.
    auto plant = [](e2e::EarlierSet &set, const std::vector<std::string> &targets, bool xml_twice) {
        set.dir.write(".db.kidsobjdb.xml.commit", commit_record(targets, xml_twice));
        size_t number = 0;
        for (const std::string &target : targets)
            set.dir.write("db/." + target + "." + kTag + "-" + std::to_string(number++) + ".tmp", "planted");
        set.dir.write(".db.kidsobjdb.xml." + std::string(kTag) + "-" + std::to_string(number) + ".tmp",
                      "planted xml");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        e2e::EarlierSet set(3);
        plant(set, c.targets, c.xml_twice);
        const std::map<std::string, std::string> before = testing_support::Snapshot(set.dir.path());
        e2e::RunResult decompile = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, set.dir.path().string());
        EXPECT_EQ(decompile.err, e2e::kNoNamesFile + refusal + "Decompilation failed.\n");
        e2e::RunResult compile = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, set.dir.path().string());
        EXPECT_EQ(compile.err, refusal + "Compilation failed.\n");
        EXPECT_EQ(testing_support::Snapshot(set.dir.path()), before);
        if (c.control.empty())
            continue;
        e2e::EarlierSet control(3);
        plant(control, {c.control}, false);
        e2e::RunResult acted = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, control.dir.path().string());
        EXPECT_EQ(acted.err, e2e::kNoNamesFile) << c.control;
        EXPECT_FALSE(control.dir.exists(".db.kidsobjdb.xml.commit")) << c.control;
    }
}

// A decompile of db.kidsobjdb stopped in its commit, then the XML file
// given in other letters: Windows takes both spellings for one name, so
// the stopped run's record is the set's own, and the compile completes it
// first.
TEST(BlobSetRecord, StoppedCommitIsCompletedWhateverTheLettersOfTheXmlFile)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "only Windows takes a name in other letters for the same";
    e2e::EarlierSet set(3);
    // The new set, as the stopped decompile had made it under hidden names.
    testing_support::TempDir fresh;
    fresh.write("db.kidsobjdb", set.newer);
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, fresh.path().string()).exit_code, 0);
    std::vector<std::string> blobs;
    for (const std::string &name : fresh.list()) {
        if (name.compare(0, 3, "db/") == 0)
            blobs.push_back(name.substr(3));
    }
    ASSERT_EQ(blobs.size(), 3u);
    for (size_t number = 0; number < blobs.size(); number++)
        set.dir.write("db/." + blobs[number] + "." + kTag + "-" + std::to_string(number) + ".tmp",
                      fresh.read("db/" + blobs[number]));
    set.dir.write(".db.kidsobjdb.xml." + std::string(kTag) + "-3.tmp", fresh.read("db.kidsobjdb.xml"));
    set.dir.write(".db.kidsobjdb.xml.commit", commit_record(blobs));

    e2e::RunResult compile = e2e::Run(e2e::Converter(), {"DB.KIDSOBJDB.XML"}, set.dir.path().string());
    EXPECT_EQ(compile.err, "");
    EXPECT_EQ(compile.out, e2e::kCompiled + std::string(e2e::kPrompt));
    EXPECT_FALSE(set.dir.exists(".db.kidsobjdb.xml.commit"));
    EXPECT_EQ(set.Compiled(), "new");
    EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
}

#endif // _WIN32
