// Whole-program time, peak memory and system calls of the object database's
// blob files, and of every other conversion, against the programs of an
// earlier revision of this repository (the yardstick), measured in the same
// run, each line printed with its target and verdict.
//
//   bench_blob_set [--yardstick PATH] [--program PATH] [--runs 5]
//                  [--work FOLDER] [--quick]
//
// --yardstick  the earlier revision's gamedata_converter_fast; without it
//              the bench runs scripts/build-yardstick.sh (which builds
//              revision fb16d6a once into build-yardstick/ of the source
//              tree and reuses that build afterwards)
// --program    the converter to measure (default: gamedata_converter_fast
//              of this build)
// --runs       runs of each measurement and of its yardstick, taking turns
//              (the order swapped every round); medians are reported
// --work       a folder to work in, kept afterwards (default: a new folder
//              in /dev/shm, or under the system's temporary folder where
//              there is no /dev/shm, removed afterwards)
// --quick      smaller inputs (2,000 and 10,000 blob files, 100,000 .oid
//              entries, 1 MB for the others) and 3 runs unless --runs says
//              otherwise: the verdicts then only hint at those of the sizes
//              the targets name
//
// Every run is a child process, as a user runs the program: in a fresh
// folder holding its input (and master.bin for an object database),
// standard input from /dev/null. Wall time is measured around the child and
// peak memory is its own (wait4's ru_maxrss). System calls are counted in
// one more run of each under strace -f -c, which is not timed; without
// strace those lines say so and have no verdict. Every file the program
// writes is compared byte for byte with what the yardstick wrote for the
// same input (the whole folder: XML file, blob folder, hidden names, binary
// and text outputs); a difference, or a run that fails, makes the bench exit
// with 1, since its figures would then compare different work. Verdicts
// never change the exit status.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/kidsobjdb_generate.h"
#include "bench/measure.h"
#include "common/coding.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KtidFile.h"
#include "converters/MtlFile.h"
#include "converters/bones_names.h"
#include "converters/crack_texture.h"
#include "converters/name_hash.h"
#include "converters/table_names.h"
#include "converters/word_lists.h"

namespace fs = std::filesystem;

namespace {

const char kDatabase[] = "db.kidsobjdb";
const char kXml[] = "db.kidsobjdb.xml";
const char kNames[] = "master.bin";
const char kBlobFolder[] = "db";
// The material and texture-id tables carry a model name, which the fast
// pass of their name recovery takes from the file name.
const char kMtl[] = "KASCOS005B.mtl";
const char kKtid[] = "KASCOS005B.ktid";
const char kOid[] = "bones.oid";
const char kModelHead[] = "KASCOS005B_";

// The targets: time and peak memory as a ratio to the yardstick's, system
// calls per blob file as a count.
const double kBlobDecompileTime = 1.05;
const double kBlobDecompilePeak = 1.1;
const double kBlobDecompileCalls = 6;
const double kOverTime = 1.05;
const double kOverOwnTime = 2.0;
const double kOverCalls = 9;
const double kCompileTime = 1.1;
const double kCompileCalls = 6;
const double kOidPeak = 1.0;
const double kOidTime = 1.1;
const double kOtherPeak = 1.1;
const double kOtherTime = 1.1;
// Said elsewhere of the program's blob set; printed here, not judged.
const double kSetBytesPerBlob = 150;

enum Who { kProgram = 0, kYardstick = 1 };
const char *const kWhoName[] = {"program", "yardstick"};

// ---------------------------------------------------------------------------
// Child modes: bench_blob_set --child generate KIND AMOUNT FOLDER.

void put32(std::string &bytes, uint32_t value)
{
    uint8_t word[4];
    EncodeFixed32(word, value);
    bytes.append(reinterpret_cast<const char *>(word), 4);
}

bool write_bytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

// A material table of about target bytes: every fourth material a name the
// fast pass finds for kMtl, the others hashes it does not.
bool generate_mtl(size_t target, const fs::path &path)
{
    std::mt19937 rng(4);
    MtlFile mtl;
    size_t size = 16;
    for (uint32_t n = 0; size < target; n++) {
        const std::string &word = small_dictionary[n % small_dictionary.size()];
        uint32_t hash =
            n % 4 == 0 ? name_hash(kCharacterPrefix + std::string(kModelHead) + word) : uint32_t(rng());
        std::vector<uint32_t> ids(1 + rng() % 3);
        for (uint32_t &id : ids)
            id = rng() % 64;
        mtl.material_hashes.push_back(hash);
        mtl.matpal_ids.push_back(ids);
        size += 8 + 4 * ids.size();
        if (n % 16 == 0) {
            mtl.cloth_pairs.push_back({rng() % 256, rng() % 256});
            mtl.ponytail_pairs.push_back({rng() % 256, rng() % 256});
            size += 16;
        }
    }
    return mtl.SaveToFile(path.string(), true, false);
}

// A texture-id table of about target bytes: every fourth texture a name the
// fast pass finds for kKtid.
bool generate_ktid(size_t target, const fs::path &path)
{
    std::mt19937 rng(5);
    KtidFile ktid;
    for (uint32_t n = 0; 8 * size_t(n) < target; n++) {
        const std::string &word = small_dictionary[n % small_dictionary.size()];
        const std::string &type = texture_types[n % texture_types.size()];
        uint32_t hash = n % 4 == 0 ? name_hash(kTextureOpen + std::string(kCharacterPrefix) + kModelHead +
                                               word + "_" + type + kTextureClose)
                                   : uint32_t(rng());
        ktid.texture_entries.push_back({n, hash});
    }
    return ktid.SaveToFile(path.string(), true, false);
}

// An object-id file of count entries: every third bone one of the built-in
// table, the others hashes it does not know.
bool generate_oid(size_t count, const fs::path &path)
{
    std::vector<uint32_t> bones;
    std::istringstream table(std::string(reinterpret_cast<const char *>(bones_names), bones_names_size));
    std::string line;
    while (std::getline(table, line))
        bones.push_back(uint32_t(std::strtoul(line.c_str(), nullptr, 16)));
    if (bones.empty())
        return false;
    std::mt19937 rng(6);
    std::string bytes;
    bytes.reserve(4 + 12 * count);
    put32(bytes, 0x12345678);
    for (size_t n = 0; n < count; n++) {
        put32(bytes, uint32_t(n));
        put32(bytes, n % 3 == 0 ? bones[n / 3 % bones.size()] : uint32_t(rng()));
        put32(bytes, uint32_t(rng()));
    }
    return write_bytes(path, bytes);
}

// Exit status 0 when the two are the same, 1 (with why on standard output)
// when not.
int child_same(const std::string &what, const fs::path &a, const fs::path &b)
{
    std::string why;
    bool same = what == "same-tree" ? bench::SameTree(a, b, why) : bench::SameFile(a, b, why);
    std::printf("%s", why.c_str());
    return same ? 0 : 1;
}

int child_generate(const std::string &kind, size_t amount, const fs::path &dir)
{
    if (kind == "mtl")
        return generate_mtl(amount, dir / kMtl) ? 0 : 1;
    if (kind == "ktid")
        return generate_ktid(amount, dir / kKtid) ? 0 : 1;
    if (kind == "oid")
        return generate_oid(amount, dir / kOid) ? 0 : 1;
    KidsObjDBFile file;
    std::vector<std::string> names;
    if (kind == "blobs")
        bench::GenerateBlobColumns(file, amount, names);
    else if (kind == "plain")
        bench::GenerateMixed(file, amount, names, false);
    else
        return 2;
    if (!file.SaveToFile((dir / kDatabase).string(), true, false) ||
        !bench::WriteNamesFile((dir / kNames).string(), names))
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Measuring.

struct Options {
    std::string yardstick;
    std::string program = GC_CONVERTER_FAST;
    unsigned runs = 5;
    bool runs_given = false;
    std::string work;
    bool quick = false;
};

struct Context {
    Options opts;
    std::string exe;    // this bench, for its child modes
    std::string strace; // empty when there is none
    fs::path work, logs;
    bool ok = true; // every run succeeded and every output matched

    const std::string &Program(Who who) const { return who == kProgram ? opts.program : opts.yardstick; }
    fs::path RunFolder(Who who) const { return work / (std::string("run_") + kWhoName[who]); }
};

// A measurement of the program and of the yardstick on the same input, and
// the system calls of one more run of each (-1 when not counted). Not ok
// when a run failed or the outputs differed: its figures then measure
// different work.
struct Pair {
    bench::Series series[2];
    double calls[2] = {-1, -1};
    bool ok = true;
};

std::string with_commas(uint64_t n)
{
    std::string digits = std::to_string(n), text;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string format(const char *pattern, double a, double b = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

// The order of the two in a round: the program first in even rounds.
std::vector<Who> turns(unsigned round)
{
    return round % 2 == 0 ? std::vector<Who>{kProgram, kYardstick} : std::vector<Who>{kYardstick, kProgram};
}

// Empties dir (made anew) and copies files from src into it.
void fresh_folder(const fs::path &dir, const fs::path &src, const std::vector<std::string> &files)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string &file : files)
        fs::copy_file(src / file, dir / file);
}

// One measured run of who on argument in its run folder.
bool run_timed(Context &ctx, Who who, bench::Series &series, const std::string &argument, const char *what)
{
    std::string label = std::string(kWhoName[who]) + "'s " + what;
    bool ok = bench::RunMeasured(series, {ctx.Program(who), argument}, ctx.RunFolder(who),
                                 ctx.logs / (std::string(kWhoName[who]) + ".out"),
                                 ctx.logs / (std::string(kWhoName[who]) + ".err"), label.c_str());
    ctx.ok = ctx.ok && ok;
    return ok;
}

// The total of system calls that strace -f -c counted, from its summary's
// last line ("100.00 seconds usecs/call calls [errors] total"); -1 when
// there is none.
double read_total_calls(const fs::path &summary)
{
    std::istringstream text(bench::ReadText(summary));
    std::string line, total;
    while (std::getline(text, line)) {
        if (line.find(" total") != std::string::npos)
            total = line;
    }
    std::istringstream fields(total);
    std::string percent, seconds, per_call;
    double calls = -1;
    if (!(fields >> percent >> seconds >> per_call >> calls))
        return -1;
    return calls;
}

// One run of who on argument under strace; stores its total of system
// calls in pair.calls[who].
bool run_traced(Context &ctx, Who who, Pair &pair, const std::string &argument, const char *what)
{
    fs::path summary = ctx.logs / "strace.txt";
    bench::Series untimed;
    std::string label = std::string(kWhoName[who]) + "'s " + what + " under strace";
    bool ok = bench::RunMeasured(
        untimed, {ctx.strace, "-f", "-c", "-o", summary.string(), ctx.Program(who), argument},
        ctx.RunFolder(who), ctx.logs / "strace.out", ctx.logs / "strace.err", label.c_str());
    pair.calls[who] = ok ? read_total_calls(summary) : -1;
    if (ok && pair.calls[who] < 0) {
        std::printf("  %s: no total in strace's summary %s\n", label.c_str(), summary.string().c_str());
        ok = false;
    }
    ctx.ok = ctx.ok && ok;
    return ok;
}

// Compares in a child process, so that this process stays small (a child's
// peak memory may count this process's pages): the two run folders, or
// with file the program's output and the original input. False after a
// message.
bool check_same(Context &ctx, const char *what, const std::string &file = std::string(),
                const fs::path &original = fs::path())
{
    const bool tree = file.empty();
    fs::path made = tree ? ctx.RunFolder(kProgram) : ctx.RunFolder(kProgram) / file;
    fs::path other = tree ? ctx.RunFolder(kYardstick) : original;
    bench::ChildRun result = bench::RunChild(
        {ctx.exe, "--child", tree ? "same-tree" : "same-file", made.string(), other.string()},
        ctx.logs.string(), (ctx.logs / "check.out").string(), (ctx.logs / "check.err").string());
    if (result.ended && result.exit_code == 0)
        return true;
    std::printf("  CHECK FAILED after the %s: %s: %s\n", what,
                tree ? "the program's files are not the yardstick's" : "the output is not the original input",
                bench::ReadText(ctx.logs / "check.out").c_str());
    ctx.ok = false;
    return false;
}

// Runs this bench's generator of kind into dir (made anew); false after a message.
bool generate(Context &ctx, const std::string &kind, size_t amount, const fs::path &dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    bench::Series untimed;
    bool ok = bench::RunMeasured(untimed,
                                 {ctx.exe, "--child", "generate", kind, std::to_string(amount), dir.string()},
                                 dir, ctx.logs / "generate.out", ctx.logs / "generate.err", "the generator");
    ctx.ok = ctx.ok && ok;
    return ok;
}

void print_series(const char *what, const bench::Series &series)
{
    if (series.runs.empty())
        return;
    std::printf("    %-10s %9.3f s (%.3f-%.3f)  cpu %8.3f s  peak %8.1f MB (most %.1f)\n", what,
                series.Wall(), series.MinWall(), series.MaxWall(), series.Cpu(), series.MedianPeak(),
                series.Peak());
}

void print_pair(const char *what, const Pair &pair)
{
    std::printf("  %s\n", what);
    for (Who who : {kProgram, kYardstick}) {
        print_series(kWhoName[who], pair.series[who]);
        if (pair.calls[who] >= 0)
            std::printf("    %-10s %9.0f system calls (strace -f)\n", kWhoName[who], pair.calls[who]);
    }
}

struct BlobSetResult {
    size_t blobs = 0;
    bool with_compile = false;
    double mean_name = 0; // bytes of a blob file's name, on average
    Pair fresh, over, compile;
};

double mean_name_length(const fs::path &dir)
{
    double total = 0, count = 0;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error)) {
        total += double(entry.path().filename().string().size());
        count++;
    }
    return count ? total / count : 0;
}

// Decompiles a database of result.blobs blob columns into an empty folder,
// then again over that first set, then (with_compile) compiles the XML back
// with the database removed: runs rounds, then one round under strace.
bool measure_blob_set(Context &ctx, BlobSetResult &result)
{
    std::string count = with_commas(result.blobs);
    fs::path gen = ctx.work / ("blobs_" + std::to_string(result.blobs));
    if (!generate(ctx, "blobs", result.blobs, gen))
        return false;
    std::printf("%s blob columns: database %.1f MB, master.bin present\n", count.c_str(),
                double(fs::file_size(gen / kDatabase)) / (1 << 20));
    std::fflush(stdout);

    bool ok = true;
    // The round after the measured ones counts system calls, where strace is.
    const unsigned rounds = ctx.opts.runs + (ctx.strace.empty() ? 0 : 1);
    for (unsigned round = 0; round < rounds && ok; round++) {
        const bool traced = round == ctx.opts.runs;
        for (Who who : {kProgram, kYardstick})
            fresh_folder(ctx.RunFolder(who), gen, {kDatabase, kNames});
        for (Who who : turns(round)) {
            ok = ok && (traced ? run_traced(ctx, who, result.fresh, kDatabase, "decompile")
                               : run_timed(ctx, who, result.fresh.series[who], kDatabase, "decompile"));
        }
        ok = ok && check_same(ctx, "decompile into an empty folder");
        if (ok && round == 0)
            result.mean_name = mean_name_length(ctx.RunFolder(kYardstick) / kBlobFolder);
        for (Who who : turns(round)) {
            ok = ok &&
                 (traced ? run_traced(ctx, who, result.over, kDatabase, "decompile over a set")
                         : run_timed(ctx, who, result.over.series[who], kDatabase, "decompile over a set"));
        }
        ok = ok && check_same(ctx, "decompile over an earlier set");
        if (ok && result.with_compile) {
            for (Who who : {kProgram, kYardstick})
                fs::remove(ctx.RunFolder(who) / kDatabase);
            for (Who who : turns(round)) {
                ok = ok && (traced ? run_traced(ctx, who, result.compile, kXml, "compile")
                                   : run_timed(ctx, who, result.compile.series[who], kXml, "compile"));
            }
            ok = ok && check_same(ctx, "compile") && check_same(ctx, "compile", kDatabase, gen / kDatabase);
        }
        for (Who who : {kProgram, kYardstick})
            fs::remove_all(ctx.RunFolder(who));
    }
    for (Pair *pair : {&result.fresh, &result.over, &result.compile})
        pair->ok = ok;
    print_pair("decompile into an empty folder", result.fresh);
    print_pair("decompile over an earlier set", result.over);
    if (result.with_compile)
        print_pair("compile", result.compile);
    if (ok)
        std::printf(
            "  checks: the XML file and blob folder of every run equal the yardstick's byte for byte%s\n",
            result.with_compile ? ", and so does the compiled database, which also equals the input" : "");
    std::printf("\n");
    std::fflush(stdout);
    fs::remove_all(gen);
    return ok;
}

// One conversion of the file argument, copied with the others of inputs
// from src into each run folder. The output (named output) of the
// yardstick's last run is kept in src, as the input of the conversion back;
// with original, the output must also equal that file of src.
struct Conversion {
    std::string label;
    fs::path src;
    std::vector<std::string> inputs;
    std::string output;
    std::string original;
    Pair pair;
};

bool measure_conversion(Context &ctx, Conversion &conversion)
{
    bool ok = true;
    const std::string &argument = conversion.inputs.front();
    for (unsigned round = 0; round < ctx.opts.runs && ok; round++) {
        for (Who who : {kProgram, kYardstick})
            fresh_folder(ctx.RunFolder(who), conversion.src, conversion.inputs);
        for (Who who : turns(round))
            ok = ok && run_timed(ctx, who, conversion.pair.series[who], argument, conversion.label.c_str());
        ok = ok && check_same(ctx, conversion.label.c_str());
        if (ok && !conversion.original.empty())
            ok = check_same(ctx, conversion.label.c_str(), conversion.output,
                            conversion.src / conversion.original);
        if (ok && round + 1 == ctx.opts.runs)
            fs::copy_file(ctx.RunFolder(kYardstick) / conversion.output, conversion.src / conversion.output,
                          fs::copy_options::overwrite_existing);
    }
    for (Who who : {kProgram, kYardstick})
        fs::remove_all(ctx.RunFolder(who));
    conversion.pair.ok = ok;
    print_pair(conversion.label.c_str(), conversion.pair);
    std::fflush(stdout);
    return ok;
}

// ---------------------------------------------------------------------------
// The table of targets.

void heading(const std::string &text)
{
    std::printf("%s\n", text.c_str());
}

// A line of the table: the program's figure, the one it is measured
// against, their ratio, the target and the verdict.
void row(const char *what, const std::string &program, const std::string &against, double ratio,
         const std::string &target, bool pass)
{
    std::printf("  %-34s %12s %12s %8.2f x   %-20s %s\n", what, program.c_str(), against.c_str(), ratio,
                target.c_str(), pass ? "PASS" : "FAIL");
}

void skipped(const char *what, const std::string &target, const char *why)
{
    std::printf("  %-34s %12s %12s %10s   %-20s %s\n", what, "-", "-", "-", target.c_str(), why);
}

bool measured(const Pair &pair)
{
    return pair.ok && !pair.series[kProgram].runs.empty() && !pair.series[kYardstick].runs.empty();
}

// Prints the heading of a measurement; false, after a note, when it has no
// figures to judge.
bool judged(const Pair &pair, const std::string &text)
{
    heading(text);
    if (measured(pair))
        return true;
    std::printf("  no verdict: a run failed or the outputs differed\n");
    return false;
}

void time_row(const Pair &pair, double limit)
{
    double p = pair.series[kProgram].Wall(), y = pair.series[kYardstick].Wall();
    row("time", format("%.3f s", p), format("%.3f s", y), p / y, format("<= %.2f x", limit), p / y <= limit);
}

void peak_row(const Pair &pair, double limit)
{
    double p = pair.series[kProgram].MedianPeak(), y = pair.series[kYardstick].MedianPeak();
    row("peak memory", format("%.1f MB", p), format("%.1f MB", y), p / y, format("<= %.2f x", limit),
        p / y <= limit);
}

void calls_row(const Context &ctx, const Pair &pair, size_t blobs, double limit, const char *what)
{
    std::string target = format("<= %.0f per blob", limit);
    if (ctx.strace.empty()) {
        skipped(what, target, "skipped: no strace");
        return;
    }
    if (pair.calls[kProgram] < 0 || pair.calls[kYardstick] < 0) {
        skipped(what, target, "not counted");
        return;
    }
    double p = pair.calls[kProgram] / double(blobs), y = pair.calls[kYardstick] / double(blobs);
    row(what, format("%.2f", p), format("%.2f", y), p / y, target, p <= limit);
}

void print_targets(const Context &ctx, const std::vector<BlobSetResult> &sets,
                   const std::vector<Conversion> &oid, const std::vector<Conversion> &others)
{
    std::printf("Targets, from the medians of this run (program against the yardstick unless said)\n");
    std::printf("  %-34s %12s %12s %10s   %-20s %s\n", "", "program", "against", "ratio", "target",
                "verdict");
    for (const BlobSetResult &set : sets) {
        std::string count = with_commas(set.blobs);
        if (judged(set.fresh, "Decompile of " + count + " blob files into an empty folder")) {
            time_row(set.fresh, kBlobDecompileTime);
            peak_row(set.fresh, kBlobDecompilePeak);
            calls_row(ctx, set.fresh, set.blobs, kBlobDecompileCalls, "system calls per blob file");
        }
        if (judged(set.over, "Decompile over an earlier set of " + count + " blob files")) {
            time_row(set.over, kOverTime);
            double over = set.over.series[kProgram].Wall(), own = set.fresh.series[kProgram].Wall();
            row("time against its own empty-folder", format("%.3f s", over), format("%.3f s", own),
                over / own, format("<= %.2f x", kOverOwnTime), over / own <= kOverOwnTime);
            calls_row(ctx, set.over, set.blobs, kOverCalls, "system calls per blob file");
        }
        if (set.with_compile &&
            judged(set.compile, "Compile of an XML file naming " + count + " blob files")) {
            time_row(set.compile, kCompileTime);
            calls_row(ctx, set.compile, set.blobs, kCompileCalls, "system calls per blob file");
        }
    }
    for (const Conversion &conversion : oid) {
        if (!judged(conversion.pair, conversion.label))
            continue;
        peak_row(conversion.pair, kOidPeak);
        time_row(conversion.pair, kOidTime);
    }
    for (const Conversion &conversion : others) {
        if (!judged(conversion.pair, conversion.label))
            continue;
        peak_row(conversion.pair, kOtherPeak);
        time_row(conversion.pair, kOtherTime);
    }
    if (sets.size() == 2 && measured(sets[0].fresh) && measured(sets[1].fresh)) {
        const BlobSetResult &small = sets[0], &large = sets[1];
        double blobs = double(large.blobs - small.blobs);
        double growth[2];
        for (Who who : {kProgram, kYardstick})
            growth[who] = (large.fresh.series[who].MedianPeak() - small.fresh.series[who].MedianPeak()) *
                          (1 << 20) / blobs;
        std::printf("Peak memory growth of the decompile from %s to %s blob files (median peaks)\n",
                    with_commas(small.blobs).c_str(), with_commas(large.blobs).c_str());
        std::printf("  program %.0f bytes per blob file, yardstick %.0f: the program spends %.0f bytes per "
                    "blob file more\n",
                    growth[kProgram], growth[kYardstick], growth[kProgram] - growth[kYardstick]);
        std::printf("  (reported, not judged: the set may cost %.0f bytes per blob file beyond its name; the "
                    "names here average %.1f bytes)\n",
                    kSetBytesPerBlob, large.mean_name);
    }
}

// ---------------------------------------------------------------------------

bool parse_options(int argc, char **argv, Options &opts)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        if (name == "--quick") {
            opts.quick = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        if (name == "--yardstick") {
            opts.yardstick = value;
        } else if (name == "--program") {
            opts.program = value;
        } else if (name == "--runs") {
            opts.runs = std::max(1u, unsigned(std::strtoul(value.c_str(), nullptr, 10)));
            opts.runs_given = true;
        } else if (name == "--work") {
            opts.work = value;
        } else {
            return false;
        }
    }
    if (opts.quick && !opts.runs_given)
        opts.runs = 3;
    return true;
}

// The first strace on PATH; empty when there is none.
std::string find_strace()
{
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::error_code error;
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / "strace";
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    return std::string();
}

// Builds the yardstick with the source tree's script and returns the path it
// prints; empty, after a message, when that fails.
std::string build_yardstick(Context &ctx)
{
    const fs::path script = fs::path(GC_SOURCE_DIR) / "scripts" / "build-yardstick.sh";
    std::printf("no --yardstick given: building it with %s (the first time takes a minute; later runs reuse "
                "the build)\n",
                script.string().c_str());
    std::fflush(stdout);
    bench::Series untimed;
    fs::path out = ctx.logs / "yardstick-build.out", err = ctx.logs / "yardstick-build.err";
    if (!bench::RunMeasured(untimed, {"/usr/bin/env", "bash", script.string()}, GC_SOURCE_DIR, out, err,
                            "scripts/build-yardstick.sh"))
        return std::string();
    std::istringstream lines(bench::ReadText(out));
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty())
            last = line;
    }
    return last;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "generate") == 0)
        return child_generate(argv[3], size_t(std::strtoull(argv[4], nullptr, 10)), argv[5]);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child_same(argv[2], argv[3], argv[4]);

    const auto start = std::chrono::steady_clock::now();
    Context ctx;
    if (!parse_options(argc, argv, ctx.opts)) {
        std::fprintf(stderr,
                     "usage: %s [--yardstick PATH] [--program PATH] [--runs 5] [--work FOLDER] [--quick]\n",
                     argv[0]);
        return 2;
    }
    Options &opts = ctx.opts;
    ctx.exe = bench::OwnExecutable();
    const bool own_work = opts.work.empty();
    std::error_code no_shm;
    fs::path temp = fs::is_directory("/dev/shm", no_shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
    ctx.work =
        own_work ? temp / ("blob_set_bench_" + std::to_string(std::random_device()())) : fs::path(opts.work);
    ctx.logs = ctx.work / "logs";
    fs::create_directories(ctx.logs);

    if (opts.yardstick.empty())
        opts.yardstick = build_yardstick(ctx);
    std::error_code error;
    if (opts.yardstick.empty() || !fs::is_regular_file(opts.yardstick, error)) {
        std::fprintf(
            stderr,
            "no yardstick program%s%s: build it with scripts/build-yardstick.sh (it prints the path) "
            "and pass that path with --yardstick\n",
            opts.yardstick.empty() ? "" : " at ", opts.yardstick.c_str());
        if (own_work)
            fs::remove_all(ctx.work);
        return 2;
    }
    ctx.strace = find_strace();
    // The children run in folders of their own.
    opts.program = fs::absolute(opts.program).string();
    opts.yardstick = fs::absolute(opts.yardstick).string();

    const size_t small_blobs = opts.quick ? 2000 : 20000;
    const size_t large_blobs = opts.quick ? 10000 : 100000;
    const size_t oid_entries = opts.quick ? 100000 : 1000000;
    const size_t other_bytes = size_t(opts.quick ? 1 : 4) << 20;

    std::printf("program   %s\nyardstick %s\nwork folder %s\n", opts.program.c_str(), opts.yardstick.c_str(),
                ctx.work.string().c_str());
    std::printf("load average at start: %s", bench::ReadText("/proc/loadavg").c_str());
    std::printf("%u run(s) of each, program and yardstick taking turns; medians of wall time and of peak "
                "memory, (min-max) of wall time\n",
                opts.runs);
    if (ctx.strace.empty())
        std::printf("no strace on PATH: system calls are not counted (Debian: strace)\n");
    else
        std::printf("system calls: one more run of each under %s -f -c\n", ctx.strace.c_str());
    if (opts.quick)
        std::printf("--quick: inputs smaller than those the targets name; the verdicts only hint\n");
    std::printf("\n");
    std::fflush(stdout);

    std::vector<BlobSetResult> sets(2);
    sets[0].blobs = small_blobs;
    sets[0].with_compile = true;
    sets[1].blobs = large_blobs;
    for (BlobSetResult &set : sets)
        measure_blob_set(ctx, set);

    std::vector<Conversion> oid(1), others;
    fs::path tables = ctx.work / "tables";
    if (generate(ctx, "oid", oid_entries, tables)) {
        oid[0] = {".oid of " + with_commas(oid_entries) + " entries to text",
                  tables,
                  {kOid},
                  kOid + std::string(".txt"),
                  "",
                  {}};
        std::printf(".oid: %.1f MB\n", double(fs::file_size(tables / kOid)) / (1 << 20));
        measure_conversion(ctx, oid[0]);
    }
    std::printf("\n");

    const std::string mb = with_commas(other_bytes >> 20) + " MB";
    struct Table {
        const char *kind, *file;
    };
    for (const Table &table : {Table{"mtl", kMtl}, Table{"ktid", kKtid}}) {
        fs::path dir = ctx.work / table.kind;
        if (!generate(ctx, table.kind, other_bytes, dir))
            continue;
        const std::string file = table.file, text = file + ".txt";
        others.push_back(
            {"." + std::string(table.kind) + " of " + mb + " to text", dir, {file}, text, "", {}});
        if (!measure_conversion(ctx, others.back()))
            continue;
        fs::rename(dir / file, dir / ("original_" + file));
        others.push_back({"text to ." + std::string(table.kind), dir, {text}, file, "original_" + file, {}});
        measure_conversion(ctx, others.back());
    }
    fs::path plain = ctx.work / "plain";
    if (generate(ctx, "plain", other_bytes, plain)) {
        others.push_back(
            {"object database of " + mb + " without blobs to XML", plain, {kDatabase, kNames}, kXml, "", {}});
        if (measure_conversion(ctx, others.back())) {
            fs::rename(plain / kDatabase, plain / ("original_" + std::string(kDatabase)));
            others.push_back({"XML to object database without blobs",
                              plain,
                              {kXml, kNames},
                              kDatabase,
                              "original_" + std::string(kDatabase),
                              {}});
            measure_conversion(ctx, others.back());
        }
    }
    std::printf("\n");
    double own_peak = bench::OwnPeakMb();
    if (own_work)
        fs::remove_all(ctx.work);

    print_targets(ctx, sets, oid, others);
    std::printf(
        "(the bench process itself peaked at %.1f MB, and a child's peak may include it; the whole bench "
        "took %.0f s; load average at the end: %.14s)\n",
        own_peak, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        bench::ReadText("/proc/loadavg").c_str());
    if (!ctx.ok)
        std::printf("\nA RUN OR A CHECK FAILED: the figures above are not to be trusted.\n");
    return ctx.ok ? 0 : 1;
}
