// Inputs that need more memory than the program may have: the conversion
// ends with its own failure line and the program exits 0 as after any
// conversion it started, instead of aborting. The limit is an address-space
// limit set in the shell that starts the program (ulimit -v is setrlimit).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/sanitizers.h"
#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace {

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
        {"XML text", "big.kidsobjdb.xml", uintmax_t(4) << 30, "", "1048576", "Compilation failed.\n"},
        // The text fits; TinyXML's tree of it does not (inside the parse,
        // on the parse's own thread).
        {"XML tree", "dom.kidsobjdb.xml", 0, objects, "262144", "Compilation failed.\n"},
        // The table loads (its file and its entries: some 130 MiB at once);
        // its text does not fit (some 90 MB, which grows by doubling: the
        // entries, the text and its larger copy need some 240 MiB).
        {"texture ids", "big.ktid", uintmax_t(64) << 20, "", "196608", "Save of ktid to TEXT file failed.\n"},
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
