// Inputs that need more memory than the program may have: the conversion
// ends with its own failure line and the program exits 0 as after any
// conversion it started, instead of aborting. The limit is an address-space
// limit set in the shell that starts the program (ulimit -v is setrlimit).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/sanitizers.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(AllocationFailure, EndsTheConversionWithItsFailureLine)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "the address-space limit is set for the Linux programs";

    std::string objects = "<KidsObjDB version=\"1\" platform=\"10\" name_file=\"0\">";
    for (int i = 0; i < (1 << 22); i++)
        objects += "<a/>";
    objects += "</KidsObjDB>";

    struct Case {
        const char *label;
        const char *file;
        uintmax_t sparse_size; // 0: the file holds text
        std::string text;
        const char *limit_kb;
        const char *err;
    } cases[] = {
        // The text alone is larger than the address space.
        {"XML text", "big.kidsobjdb.xml", uintmax_t(4) << 30, "", "1048576",
         "Out of memory.\nCompilation failed.\n"},
        // The text fits; TinyXML's tree of it does not (inside the parse,
        // on the parse's own thread).
        {"XML tree", "dom.kidsobjdb.xml", 0, objects, "262144", "Out of memory.\nCompilation failed.\n"},
        // The table's file is read whole (64 MiB); its entries (as many
        // bytes again) do not fit beside it.
        {"texture ids", "big.ktid", uintmax_t(64) << 20, "", "98304",
         "Out of memory.\nLoad of ktid BINARY file failed.\n"},
    };
    for (const Case &c : cases) {
        for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
            TempDir dir;
            if (c.sparse_size) {
                dir.write(c.file, "");
                std::filesystem::resize_file(dir.path() / c.file, c.sparse_size);
            } else {
                dir.write(c.file, c.text);
            }
            e2e::RunResult run = e2e::Run(
                "/bin/sh",
                {"-c", std::string("ulimit -v ") + c.limit_kb + " && exec \"$0\" \"$@\"", program, c.file},
                dir.path().string());
            EXPECT_EQ(run.exit_code, 0) << c.label << ": " << run.err;
            EXPECT_EQ(run.err, c.err) << c.label;
            EXPECT_EQ(run.out, e2e::kPrompt) << c.label;
            EXPECT_EQ(dir.list().size(), 1u) << c.label << ": no output file";
        }
    }
}

} // namespace

namespace {

TEST(DatabaseSize, TooLargeForTheBinaryFormIsRefusedBeforeABlobFileIsRead)
{
    // A 1.5 GiB blob file named three times: the third naming takes the
    // database past what its binary form holds. Under a limit of 1 GB of
    // address space, reading even one of them would fail differently.
    TempDir dir;
    std::string xml = "<KidsObjDB version=\"1\" platform=\"10\" name_file=\"0x0\">\n";
    for (const char *name : {"o1", "o2", "o3"})
        xml +=
            std::string("<Object version=\"1\" name=\"") + name +
            "\" type=\"t\"><Column name=\"c\" type=\"uint8\"><Rows binary=\"blob.bin\"/></Column></Object>\n";
    dir.write("big.kidsobjdb.xml", xml + "</KidsObjDB>\n");
    dir.write("big/blob.bin", "");
    std::error_code ec;
    fs::resize_file(dir.path() / "big" / "blob.bin", uint64_t(3) << 29, ec);
    if (ec)
        GTEST_SKIP() << "no sparse files here: " << ec.message();

    // AddressSanitizer and wine need more address space than the limit.
    bool limited = !kAddressSanitizer && !e2e::WindowsPrograms();
    for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
        e2e::RunResult run =
            limited
                ? e2e::Run("/bin/sh",
                           {"-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", program, "big.kidsobjdb.xml"},
                           dir.path().string())
                : e2e::Run(program, {"big.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err,
                  "Error in <Rows> at line 4. The file \"./big/blob.bin\" makes the database too large "
                  "for its binary form, which holds less than 4 GiB (column \"c\" of object \"o3\").\n"
                  "Compilation of file \"big.kidsobjdb.xml\" failed.\n"
                  "Compilation failed.\n");
        EXPECT_EQ(run.out, e2e::kPrompt);
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"big", "big.kidsobjdb.xml", "big/blob.bin"}));
    }
}

// The regular files of a folder and their bytes, by relative name.
using Files = std::map<std::string, std::string>;

Files Snapshot(const TempDir &dir)
{
    Files files;
    for (const auto &entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir.path()).generic_u8string()] =
                testing_support::ReadBytes(entry.path());
    }
    return files;
}

// One conversion of the command line: its input folder, the file it names,
// the lines that end it, and what the folder may hold afterwards.
struct ConversionKind {
    std::string label;
    Files files;
    std::string input;
    std::vector<std::string> success;
    std::vector<std::string> failure;             // standard error's last lines after a failed step
    std::vector<Files> results = {};              // after a success
    std::vector<Files> partial = {};              // after an earlier step of a failed conversion
    std::vector<std::string> success_errs = {""}; // standard error of a success
};

// The last lines of standard error when a step failed because memory ran
// out: the step says so, then the conversion prints its failure line.
std::string OutOfMemory(const std::string &failure_line)
{
    return "Out of memory.\n" + failure_line;
}

// The same after a whole-file read of path that could not have its buffer:
// the read says why, then fails as a read does.
std::string ReadFailure(const std::string &path, const std::string &failure_line)
{
    return "Out of memory.\nRead failure on file \"" + path + "\"\n" + failure_line;
}

struct LimitedRun {
    e2e::RunResult run;
    Files files;
};

// Runs program on a fresh copy of files, its address space limited to
// limit_kb (0: not limited).
LimitedRun RunLimited(const Files &files, const std::string &input, uint64_t limit_kb,
                      const std::string &program = e2e::Converter())
{
    TempDir dir;
    for (const auto &file : files)
        dir.write(file.first, file.second);
    std::string limit = limit_kb ? "ulimit -v " + std::to_string(limit_kb) + " && " : "";
    LimitedRun result;
    result.run =
        e2e::Run("/bin/sh", {"-c", limit + "exec \"$0\" \"$@\"", program, input}, dir.path().string());
    result.files = Snapshot(dir);
    return result;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when files holds every input as it was, and nothing else but files
// that one of results holds, with their bytes.
bool InputsAndPartsOf(const ConversionKind &kind, const Files &files, const std::vector<Files> &results)
{
    for (const auto &input : kind.files) {
        auto found = files.find(input.first);
        if (found == files.end() || found->second != input.second)
            return false;
    }
    for (const auto &file : files) {
        bool known = kind.files.count(file.first) != 0;
        for (const Files &result : results) {
            auto found = result.find(file.first);
            known = known || (found != result.end() && found->second == file.second);
        }
        if (!known)
            return false;
    }
    return true;
}

enum class Outcome { Success, Failure, Broken };

// How a run ended: its success line with the files of a success, the last
// lines of a failed step with its inputs kept and no other file written (or
// one that an earlier step wrote whole), or anything else (why says what).
Outcome Judge(const ConversionKind &kind, const LimitedRun &r, std::string *why)
{
    const e2e::RunResult &run = r.run;
    *why =
        "exit code " + std::to_string(run.exit_code) + ", out \"" + run.out + "\", err \"" + run.err + "\"";
    if (run.exit_code != 0 || !EndsWith(run.out, e2e::kPrompt))
        return Outcome::Broken;
    std::string out = run.out.substr(0, run.out.size() - std::string(e2e::kPrompt).size());
    for (const std::string &line : kind.success) {
        if (!EndsWith(out, line))
            continue;
        bool written = false;
        for (const Files &result : kind.results)
            written = written || r.files == result;
        if (!written) {
            *why += ": the files differ from those of a run without a limit";
            return Outcome::Broken;
        }
        for (const std::string &err : kind.success_errs) {
            if (run.err == err)
                return Outcome::Success;
        }
        *why += ": standard error is not that of a success";
        return Outcome::Broken;
    }
    for (const std::string &line : kind.failure) {
        if (!EndsWith(run.err, line))
            continue;
        if (InputsAndPartsOf(kind, r.files, kind.partial))
            return Outcome::Failure;
        *why += ": a failure changed an input or wrote a file";
        return Outcome::Broken;
    }
    return Outcome::Broken;
}

const char *const kTableSuccess[] = {"File saved succesfully.\n",
                                     "File was saved succesfully, but some strings couldn't be cracked.\n"};

// The conversion kinds, each with an input that takes some megabytes to
// convert: the binary files are built here, and the text, XML and blob
// inputs of the ways back are what the ways there write.
std::vector<ConversionKind> ConversionKinds()
{
    using namespace testing_support;
    std::vector<Material> materials;
    std::vector<std::pair<uint32_t, uint32_t>> textures;
    std::vector<std::vector<uint32_t>> objects;
    for (uint32_t i = 0; i < 500; i++) {
        uint32_t hash = 0x10000000u + i * 7919u; // names no pass finds
        materials.push_back({hash, {i % 50, i * 3 % 50}});
        textures.push_back({i, hash});
        objects.push_back({i, hash, 0});
    }
    const uint32_t kObjects = 1500;
    std::string records;
    for (uint32_t i = 0; i < kObjects; i++) {
        // An int32 column of 16 rows and a vector3 column of 4.
        std::string record = "IDOK" + std::string("1000") + U32(160) + U32(0x20000000u + i) + U32(2) +
                             U32(2) + U32(4) + U32(16) + U32(0x20) + U32(13) + U32(4) + U32(0x21);
        for (uint32_t row = 0; row < 16; row++)
            record += U32(i * row);
        for (int value = 0; value < 12; value++)
            record += F32(float(i) + float(value) * 0.25f);
        records += record;
    }
    for (const std::string &record : sample_db::Records()) // every byte form, a blob among them
        records += record;
    std::string database = "_DOK" + std::string("2000") + U32(28) + U32(10) + U32(kObjects + 3) +
                           U32(0x1234) + U32(uint32_t(28 + records.size())) + records;

    std::vector<ConversionKind> kinds;
    for (const char *format : {"mtl", "ktid"}) {
        std::string input = std::string("t.") + format;
        Files files = {{input, format == std::string("mtl") ? MtlBytes(materials) : KtidBytes(textures)}};
        ConversionKind there = {
            std::string(format) + " to text",
            files,
            input,
            {std::begin(kTableSuccess), std::end(kTableSuccess)},
            {OutOfMemory("Load of " + std::string(format) + " BINARY file failed.\n"),
             ReadFailure(input, "Load of " + std::string(format) + " BINARY file failed.\n"),
             OutOfMemory("Save of " + std::string(format) + " to TEXT file failed.\n")}};
        there.results.push_back(RunLimited(files, input, 0).files);
        // When the full pass fails, the text of the fast pass stays.
        there.partial.push_back(RunLimited(files, input, 0, e2e::ConverterFast()).files);

        Files text = there.results[0];
        text.erase(input);
        ConversionKind back = {
            std::string(format) + " text to binary",
            text,
            input + ".txt",
            {"File saved succesfully.\n"},
            {OutOfMemory("Load of " + std::string(format) + " TEXT file failed.\n"),
             ReadFailure(input + ".txt", "Load of " + std::string(format) + " TEXT file failed.\n"),
             OutOfMemory("Save of " + std::string(format) + " to BINARY file failed.\n")}};
        back.results.push_back(RunLimited(back.files, back.input, 0).files);
        kinds.push_back(there);
        kinds.push_back(back);
    }

    ConversionKind oid = {"oid to text",
                          {{"t.oid", OidBytes(objects)}},
                          "t.oid",
                          {std::begin(kTableSuccess), std::end(kTableSuccess)},
                          {OutOfMemory("Load of oid BINARY file failed.\n"),
                           ReadFailure("t.oid", "Load of oid BINARY file failed.\n"),
                           OutOfMemory("Save of oid to TEXT file failed.\n")}};
    oid.results.push_back(RunLimited(oid.files, oid.input, 0).files);
    kinds.push_back(oid);

    const Files without_names = {{"db.kidsobjdb", database}};
    ConversionKind decompile = {"database to XML",
                                {{"db.kidsobjdb", database}, {"master.bin", sample_db::MasterBin()}},
                                "db.kidsobjdb",
                                {"File successfully decompiled.\n"},
                                {OutOfMemory("Load failed.\n"), ReadFailure("db.kidsobjdb", "Load failed.\n"),
                                 OutOfMemory("Decompilation failed.\n")}};
    decompile.results.push_back(RunLimited(decompile.files, decompile.input, 0).files);
    // A names file that runs out of memory is dropped: the hashes show.
    decompile.results.push_back(RunLimited(without_names, decompile.input, 0).files);
    decompile.results.back()["master.bin"] = sample_db::MasterBin();
    const std::string kNoNames =
        "Warning: cannot load names file (master.bin).\nDecompiled file will be very cryptic.\n";
    decompile.success_errs = {"", OutOfMemory(kNoNames), ReadFailure("master.bin", kNoNames)};

    Files xml = decompile.results[0];
    xml.erase("db.kidsobjdb");
    xml.erase("master.bin");
    ConversionKind compile = {
        "XML to database",
        xml,
        "db.kidsobjdb.xml",
        {"File succesfully compiled.\n"},
        {OutOfMemory("Compilation failed.\n"),
         // A blob file whose buffer cannot be had.
         "Out of memory.\nRead failure on file \"./" + sample_db::kBlobFile +
             "\"\nCompilation of file \"db.kidsobjdb.xml\" failed.\nCompilation failed.\n",
         OutOfMemory("Save failed.\n")}};
    compile.results.push_back(RunLimited(compile.files, compile.input, 0).files);
    kinds.push_back(decompile);
    kinds.push_back(compile);
    return kinds;
}

TEST(AllocationFailure, EveryConversionEndsWithItsOutcomeLineUnderAnyLimit)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limits leave";
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "the address-space limit is set for the Linux programs";

    // Limits are searched to this step (KB).
    const uint64_t kStep = 64;
    // Below the smallest limit under which the program takes its command
    // line, the system cannot load it or its start-up tables do not fit:
    // no conversion can start there.
    auto starts = [](uint64_t limit_kb) {
        TempDir dir;
        e2e::RunResult run = e2e::Run(
            "/bin/sh", {"-c", "ulimit -v " + std::to_string(limit_kb) + " && exec \"$0\"", e2e::Converter()},
            dir.path().string());
        return run.exit_code == 255 && run.out == e2e::kPrompt;
    };
    uint64_t low = 1024, start = 128 * 1024;
    ASSERT_TRUE(starts(start));
    while (start - low > kStep) {
        uint64_t middle = (low + start) / 2;
        (starts(middle) ? start : low) = middle;
    }

    for (const ConversionKind &kind : ConversionKinds()) {
        SCOPED_TRACE(kind.label);
        ASSERT_FALSE(kind.results[0].empty());
        std::string why;
        auto outcome = [&](uint64_t limit_kb) {
            Outcome result = Judge(kind, RunLimited(kind.files, kind.input, limit_kb), &why);
            EXPECT_NE(result, Outcome::Broken) << "limit " << limit_kb << " KB: " << why;
            return result;
        };
        // The least the conversion needs, then limits spread below it.
        uint64_t fails = start, succeeds = start + 4096;
        while (outcome(succeeds) != Outcome::Success) {
            fails = succeeds;
            succeeds = start + (succeeds - start) * 2;
            ASSERT_LT(succeeds, uint64_t(4) << 20) << why;
        }
        while (succeeds - fails > kStep) {
            uint64_t middle = (fails + succeeds) / 2;
            (outcome(middle) == Outcome::Success ? succeeds : fails) = middle;
        }
        const uint64_t kLimits = 8;
        for (uint64_t i = 0; i < kLimits; i++)
            outcome(start + (fails - start) * i / kLimits);
    }
}

} // namespace
