// Whole-program speed and memory of the object database's decompile and
// compile, each against a yardstick measured in the same run, and the other
// targets of the converter's speed work, each printed with its verdict.
//
//   bench_kidsobjdb [--sizes 1,4,16,64] [--column-mb 4] [--runs 3]
//                   [--start-runs 101] [--crack-samples 2000]
//                   [--program PATH] [--work FOLDER]
//
// --sizes       mixed databases to measure, in MB of their binary form
//               (an empty list measures none)
// --column-mb   size of the one-object database of one int8 column (one
//               "Row" element per byte); 0 leaves it out
// --runs        runs of each database measurement; medians are reported
// --start-runs  runs of each small-file conversion (0 leaves them out)
// --crack-samples  hashes timed per cracker (0 leaves them out)
// --program     the converter to measure (default: gamedata_converter_fast
//               of this build)
// --work        a folder to work in, kept afterwards (default: a new folder
//               in /dev/shm, or under the system's temporary folder where
//               there is no /dev/shm, removed afterwards)
//
// Every program and yardstick runs as a child process, as a user runs it:
// the converter on a file in a folder of its own that holds master.bin,
// standard input from /dev/null. Wall time is measured around each child,
// peak memory is the child's own (wait4), so each figure is one process's.
// The files live in memory (/dev/shm) by default: on a disk that other work
// keeps busy, the time of a large write is mostly the wait for the disk,
// the same for the program and its yardstick, and it hides their own cost.
// The yardsticks are modes of this executable:
//   - decompile: a straight buffered writer of the same XML bytes and blob
//     files (checked byte for byte against the program's output);
//   - compile: pugixml's parse of the same XML file with every value
//     converted as the compile converts it (when pugixml was found).
// Target verdicts never change the exit status; a failed check of the
// outputs (which would make the figures meaningless) does.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/crack_timing.h"
#include "bench/kidsobjdb_generate.h"
#include "bench/kidsobjdb_straight_writer.h"
#include "bench/measure.h"
#include "converters/KidsObjDBFile.h"
#include "converters/MtlFile.h"
#include "converters/word_lists.h"
#if GC_BENCH_PUGIXML
#include "bench/kidsobjdb_pugixml.h"
#endif

namespace fs = std::filesystem;

namespace {

const char kDatabase[] = "db.kidsobjdb";
const char kXml[] = "db.kidsobjdb.xml";
const char kNames[] = "master.bin";

// Decompile targets: time against the straight writer, peak memory against
// the binary input. Compile: time against the pugixml yardstick. The small
// files: a one-entry ".mtl" against a four-byte ".oid".
const double kDecompileTimeRatio = 2.0;
const double kDecompilePeakInputs = 2.0;
const double kDecompilePeakSlackMb = 64.0;
const double kCompileTimeRatio = 2.5;
const double kMtlOidRatio = 1.5;

double mb_of(uint64_t bytes)
{
    return double(bytes) / (1 << 20);
}

// ---------------------------------------------------------------------------
// Child modes: bench_kidsobjdb --child MODE ARGS...

int child_generate(const std::string &kind, size_t amount, const std::string &dir)
{
    KidsObjDBFile file;
    std::vector<std::string> names;
    if (kind == "mixed")
        bench::GenerateMixed(file, amount, names);
    else
        bench::GenerateInt8Column(file, amount, names);
    if (!file.SaveToFile((fs::path(dir) / kDatabase).string(), true, false) ||
        !bench::WriteNamesFile((fs::path(dir) / kNames).string(), names))
        return 1;
    std::printf("objects %zu names %zu\n", file.objects.size(), names.size());
    return 0;
}

// Loads names and database as the program does, then writes straight.
int child_write(const std::string &names, const std::string &database, const std::string &xml)
{
    if (!KidsObjDBFile::LoadNamesFileBin(names))
        return 1;
    KidsObjDBFile file;
    if (!file.LoadFromFile(database, true))
        return 1;
    bench::StraightCounts counts = bench::WriteStraight(file, xml, kidsobjdb_blob_dir(xml, ".kidsobjdb.xml"));
    if (!counts.ok)
        return 1;
    std::printf("rows %" PRIu64 " forms %" PRIu64 " blobs %" PRIu64 "\n", counts.rows, counts.rows_forms,
                counts.blob_files);
    return 0;
}

int child_pugixml(const std::string &xml)
{
#if GC_BENCH_PUGIXML
    bench::ParsedCounts counts = bench::ParseWithPugixml(xml, kidsobjdb_blob_dir(xml, ".kidsobjdb"));
    if (!counts.ok) {
        std::fprintf(stderr, "pugixml yardstick: %s\n", counts.error.c_str());
        return 1;
    }
    std::printf("rows %" PRIu64 " forms %" PRIu64 " blobs %" PRIu64 " checksum %" PRIu64 "\n", counts.rows,
                counts.rows_forms, counts.blob_files, counts.checksum);
    return 0;
#else
    (void)xml;
    return 1;
#endif
}

int child_main(const std::vector<std::string> &args)
{
    if (args.size() == 4 && args[0] == "generate")
        return child_generate(args[1], size_t(std::strtoull(args[2].c_str(), nullptr, 10)), args[3]);
    if (args.size() == 4 && args[0] == "write")
        return child_write(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == "pugixml")
        return child_pugixml(args[1]);
    std::fprintf(stderr, "unknown child mode\n");
    return 2;
}

// ---------------------------------------------------------------------------
// Measuring.

struct Options {
    std::vector<unsigned> sizes = {1, 4, 16, 64};
    unsigned column_mb = 4;
    unsigned runs = 3;
    unsigned start_runs = 101;
    unsigned crack_samples = 2000;
    std::string program = GC_CONVERTER_FAST;
    std::string work;
};

using bench::Series;

// Runs a child whose streams go to out.txt and err.txt in dir; false, after
// a message, when it did not exit with 0.
bool run(Series &series, const std::vector<std::string> &argv, const fs::path &dir, const char *what)
{
    return bench::RunMeasured(series, argv, dir, dir / "out.txt", dir / "err.txt", what);
}

struct Counts {
    uint64_t rows = 0, forms = 0, blobs = 0;
    bool operator==(const Counts &o) const { return rows == o.rows && forms == o.forms && blobs == o.blobs; }
};

Counts read_counts(const fs::path &out)
{
    Counts counts;
    // The line the child prints last, after what the converters print.
    std::string text = bench::ReadText(out);
    size_t line = text.rfind("rows ");
    if (line == std::string::npos)
        return counts;
    std::sscanf(text.c_str() + line, "rows %" SCNu64 " forms %" SCNu64 " blobs %" SCNu64, &counts.rows,
                &counts.forms, &counts.blobs);
    return counts;
}

struct DatabaseResult {
    std::string label;
    double binary_mb = 0, xml_mb = 0;
    Counts counts;
    Series decompile, writer, compile, pugixml;
    bool checked = false;
};

// A verdict line: the value, its limit and PASS or FAIL.
void verdict(const std::string &what, const std::string &figures, bool pass)
{
    std::printf("  %-24s %-56s %s\n", what.c_str(), figures.c_str(), pass ? "PASS" : "FAIL");
}

std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

void print_series(const char *what, const Series &series)
{
    if (series.runs.empty())
        return;
    std::printf("  %-16s %9.3f s (%.3f-%.3f)  cpu %8.3f s  peak %8.1f MB\n", what, series.Wall(),
                series.MinWall(), series.MaxWall(), series.Cpu(), series.Peak());
}

// Generates one database, then runs the program and both yardsticks on it
// opts.runs times, checking every output.
bool measure_database(const Options &opts, const std::string &exe, const fs::path &dir,
                      const std::string &kind, size_t amount, DatabaseResult &result)
{
    fs::path gen = dir / "gen", prog = dir / "prog", writer = dir / "writer";
    for (const fs::path &d : {gen, prog, writer})
        fs::create_directories(d);
    Series generate;
    if (!run(generate, {exe, "--child", "generate", kind, std::to_string(amount), gen.string()}, gen,
             "generate"))
        return false;
    unsigned long objects = 0, names = 0;
    std::sscanf(bench::ReadText(gen / "out.txt").c_str(), "objects %lu names %lu", &objects, &names);
    fs::copy_file(gen / kDatabase, prog / kDatabase, fs::copy_options::overwrite_existing);
    fs::copy_file(gen / kNames, prog / kNames, fs::copy_options::overwrite_existing);
    result.binary_mb = mb_of(fs::file_size(gen / kDatabase));
    std::printf("%s: binary %.1f MB, %lu objects; master.bin present (%lu names)\n", result.label.c_str(),
                result.binary_mb, objects, names);
    std::fflush(stdout);

    bool ok = true;
    for (unsigned r = 0; r < opts.runs && ok; r++) {
        ok = run(result.decompile, {opts.program, kDatabase}, prog, "the decompile") &&
             run(result.writer,
                 {exe, "--child", "write", (gen / kNames).string(), (gen / kDatabase).string(),
                  (writer / kXml).string()},
                 writer, "the straight writer");
        std::string why;
        if (ok && !(bench::SameFile(prog / kXml, writer / kXml, why) &&
                    bench::SameTree(prog / "db", writer / "db", why))) {
            std::printf("  CHECK FAILED: the straight writer's output is not the program's: %s\n",
                        why.c_str());
            ok = false;
        }
        if (!ok)
            break;
        Counts counts = read_counts(writer / "out.txt");
        result.counts = counts;
        result.xml_mb = mb_of(fs::file_size(prog / kXml));

        ok = run(result.compile, {opts.program, kXml}, prog, "the compile");
        if (ok && !bench::SameFile(prog / kDatabase, gen / kDatabase, why)) {
            std::printf("  CHECK FAILED: the compiled database is not the input: %s\n", why.c_str());
            ok = false;
        }
#if GC_BENCH_PUGIXML
        if (ok)
            ok = run(result.pugixml, {exe, "--child", "pugixml", (prog / kXml).string()}, prog,
                     "the pugixml yardstick");
        if (ok && !(read_counts(prog / "out.txt") == counts)) {
            std::printf("  CHECK FAILED: the pugixml yardstick counted other elements than the writer\n");
            ok = false;
        }
#endif
    }
    result.checked = ok;
    std::printf("  XML %.1f MB: %" PRIu64 " Row, %" PRIu64 " Rows elements, %" PRIu64 " blob files\n",
                result.xml_mb, result.counts.rows, result.counts.forms, result.counts.blobs);
    print_series("decompile", result.decompile);
    print_series("straight writer", result.writer);
    print_series("compile", result.compile);
    print_series("pugixml", result.pugixml);
    if (ok)
        std::printf("  checks: XML and blob files equal the writer's byte for byte; the compiled database "
                    "equals the input%s\n",
                    result.pugixml.runs.empty() ? "" : "; both yardsticks counted the same elements");
    std::printf("\n");
    std::fflush(stdout);
    return ok;
}

struct StartResult {
    Series mtl, oid;
};

// A one-entry ".mtl" and a four-byte ".oid" converted by the program, runs
// times each, taking turns.
bool measure_small_files(const Options &opts, const fs::path &dir, StartResult &result)
{
    fs::create_directories(dir);
    MtlFile mtl;
    mtl.material_hashes = {0x12345678}; // no guess of the fast pass matches it
    mtl.matpal_ids = {{0}};
    std::string mtl_name = "KASCOS005B.mtl", oid_name = "example.oid";
    if (!mtl.SaveToFile((dir / mtl_name).string(), true, false))
        return false;
    {
        std::ofstream oid(dir / oid_name, std::ios::binary);
        oid.write("\x78\x56\x34\x12", 4); // the header word alone
    }
    Series warm_up;
    for (unsigned i = 0; i < opts.start_runs + 3; i++) {
        bool counted = i >= 3;
        if (!run(counted ? result.mtl : warm_up, {opts.program, mtl_name}, dir, "the .mtl conversion") ||
            !run(counted ? result.oid : warm_up, {opts.program, oid_name}, dir, "the .oid conversion"))
            return false;
    }
    if (!fs::exists(dir / (mtl_name + ".txt")) || !fs::exists(dir / (oid_name + ".txt"))) {
        std::printf("  CHECK FAILED: a small file was not converted\n");
        return false;
    }
    std::printf("Small files (%u runs each, taking turns, after 3 unmeasured):\n", opts.start_runs);
    print_series("one-entry .mtl", result.mtl);
    print_series("four-byte .oid", result.oid);
    std::printf("\n");
    return true;
}

bool parse_list(const std::string &text, std::vector<unsigned> &list)
{
    list.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        char *stop = nullptr;
        unsigned long value = std::strtoul(text.c_str() + start, &stop, 10);
        if (stop != text.c_str() + end || value == 0)
            return false;
        list.push_back(unsigned(value));
        start = end + 1;
    }
    return true;
}

bool parse_options(int argc, char **argv, Options &opts)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        unsigned number = unsigned(std::strtoul(value.c_str(), nullptr, 10));
        if (name == "--sizes") {
            if (!parse_list(value, opts.sizes))
                return false;
        } else if (name == "--column-mb") {
            opts.column_mb = number;
        } else if (name == "--runs") {
            opts.runs = std::max(1u, number);
        } else if (name == "--start-runs") {
            opts.start_runs = number;
        } else if (name == "--crack-samples") {
            opts.crack_samples = number;
        } else if (name == "--program") {
            opts.program = value;
        } else if (name == "--work") {
            opts.work = value;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child_main(std::vector<std::string>(argv + 2, argv + argc));

    Options opts;
    if (!parse_options(argc, argv, opts)) {
        std::fprintf(stderr,
                     "usage: %s [--sizes 1,4,16,64] [--column-mb 4] [--runs 3] [--start-runs 101] "
                     "[--crack-samples 2000] [--program PATH] [--work FOLDER]\n",
                     argv[0]);
        return 2;
    }
    std::string exe = bench::OwnExecutable();
    bool own_work = opts.work.empty();
    std::error_code no_shm;
    fs::path temp = fs::is_directory("/dev/shm", no_shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path work =
        own_work ? temp / ("kidsobjdb_bench_" + std::to_string(std::random_device()())) : fs::path(opts.work);
    fs::create_directories(work);

    std::printf("program %s\nwork folder %s\n", opts.program.c_str(), work.string().c_str());
    std::printf("load average at start: %s", bench::ReadText("/proc/loadavg").c_str());
    std::printf("%u run(s) per database; medians, (min-max) of wall time; peak is the most of any run\n\n",
                opts.runs);
    std::fflush(stdout);

    bool ok = true;
    std::vector<DatabaseResult> databases;
    struct Job {
        std::string label, kind;
        size_t amount;
    };
    std::vector<Job> jobs;
    for (unsigned mb : opts.sizes)
        jobs.push_back({"mixed " + std::to_string(mb) + " MB", "mixed", size_t(mb) << 20});
    if (opts.column_mb)
        jobs.push_back(
            {"int8 column " + std::to_string(opts.column_mb) + " MB", "int8", size_t(opts.column_mb) << 20});
    for (const Job &job : jobs) {
        DatabaseResult result;
        result.label = job.label;
        fs::path dir = work / ("db_" + job.kind + "_" + std::to_string(job.amount >> 20));
        ok = measure_database(opts, exe, dir, job.kind, job.amount, result) && ok;
        databases.push_back(result);
        if (own_work)
            fs::remove_all(dir);
    }

    StartResult small;
    if (opts.start_runs)
        ok = measure_small_files(opts, work / "small", small) && ok;
    // This process stays small: a child's figure may count pages it shared.
    double own_peak = bench::OwnPeakMb();

    // Last, in this process, once no child is left to start: the crackers' tables are large.
    double material_us = 0, texture_us = 0;
    if (opts.crack_samples) {
        MaterialCracker material(small_dictionary, char_codes);
        TextureCracker texture(small_dictionary, texture_types, char_codes);
        std::vector<uint32_t> misses = bench::CrackMisses(material, texture, opts.crack_samples);
        material_us = bench::Median(bench::TimeMaterialFull(material, misses));
        texture_us = bench::Median(bench::TimeTextureFull(texture, misses));
    }
    if (own_work)
        fs::remove_all(work);

    std::printf("Targets, from the figures of this run (wall-time medians; the processor-time ratio beside "
                "for comparison)\n");
    std::printf("Decompile time <= %.1f x the straight writer\n", kDecompileTimeRatio);
    for (const DatabaseResult &db : databases) {
        if (db.decompile.runs.empty() || db.writer.runs.empty())
            continue;
        double ratio = db.decompile.Wall() / db.writer.Wall();
        verdict(db.label,
                format("%.3f s / %.3f s = %.2f x", db.decompile.Wall(), db.writer.Wall(), ratio) +
                    format(" (cpu %.2f x)", db.decompile.Cpu() / db.writer.Cpu()),
                ratio <= kDecompileTimeRatio);
    }
    std::printf("Decompile peak memory <= %.0f x the binary input + %.0f MB\n", kDecompilePeakInputs,
                kDecompilePeakSlackMb);
    for (const DatabaseResult &db : databases) {
        if (db.decompile.runs.empty())
            continue;
        double limit = kDecompilePeakInputs * db.binary_mb + kDecompilePeakSlackMb;
        verdict(db.label,
                format("%.1f MB, limit %.1f MB = %.2f x the limit", db.decompile.Peak(), limit,
                       db.decompile.Peak() / limit),
                db.decompile.Peak() <= limit);
    }
    std::printf("Compile time <= %.1f x pugixml's parse and conversion\n", kCompileTimeRatio);
#if !GC_BENCH_PUGIXML
    std::printf("  no verdict: pugixml was not found when the bench was built (install libpugixml-dev and "
                "configure again)\n");
#endif
    for (const DatabaseResult &db : databases) {
        if (db.compile.runs.empty() || db.pugixml.runs.empty())
            continue;
        double ratio = db.compile.Wall() / db.pugixml.Wall();
        verdict(db.label,
                format("%.3f s / %.3f s = %.2f x", db.compile.Wall(), db.pugixml.Wall(), ratio) +
                    format(" (cpu %.2f x)", db.compile.Cpu() / db.pugixml.Cpu()),
                ratio <= kCompileTimeRatio);
    }
    std::printf("Compile peak memory (reported; no limit)\n");
    for (const DatabaseResult &db : databases) {
        if (db.compile.runs.empty())
            continue;
        std::printf("  %-24s %.1f MB for %.1f MB of XML", db.label.c_str(), db.compile.Peak(), db.xml_mb);
        if (!db.pugixml.runs.empty())
            std::printf(" (pugixml %.1f MB, %.2f x)", db.pugixml.Peak(),
                        db.compile.Peak() / db.pugixml.Peak());
        std::printf("\n");
    }
    if (!small.mtl.runs.empty() && !small.oid.runs.empty()) {
        std::printf("A one-entry .mtl <= %.1f x a four-byte .oid (the program's whole process)\n",
                    kMtlOidRatio);
        double ratio = small.mtl.Wall() / small.oid.Wall();
        verdict("small files",
                format("%.2f ms / %.2f ms = %.2f x", small.mtl.Wall() * 1e3, small.oid.Wall() * 1e3, ratio) +
                    format(" (cpu %.2f x)", small.mtl.Cpu() / small.oid.Cpu()),
                ratio <= kMtlOidRatio);
    }
    if (opts.crack_samples) {
        std::printf("Crackers' full pass on a miss (median of %u hashes)\n", opts.crack_samples);
        verdict("material", format("%.1f us, limit %.0f us", material_us, bench::kMaterialFullLimitUs),
                material_us <= bench::kMaterialFullLimitUs);
        verdict("texture", format("%.1f us, limit %.0f us", texture_us, bench::kTextureFullLimitUs),
                texture_us <= bench::kTextureFullLimitUs);
    }
    std::printf("(the bench process itself peaked at %.1f MB)\n", own_peak);
    if (!ok)
        std::printf("\nA CHECK FAILED: the figures above are not to be trusted.\n");
    return ok ? 0 : 1;
}
