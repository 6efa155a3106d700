// Throughput and peak memory of the object database's four operations on a
// generated database: binary load and save, decompile to XML (with blob
// files) and compile back. Prints one line per operation.
//
//   bench_kidsobjdb [size in MB, default 64] [work folder, default a new one
//   under the system's temporary folder, removed afterwards]
//
// Peak memory is the process's high-water mark, reset before each operation
// where the system allows it (Linux: /proc/self/clear_refs); elsewhere it is
// printed as "n/a".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"

namespace
{

// The high-water mark of resident memory in MB; -1 when unknown.
double peak_mb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

void reset_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename F> double timed(F &&f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A database of about target bytes: objects of a dozen columns, most of the
// bytes in rows of every type, some in strings and large byte columns.
void generate(KidsObjDBFile &file, size_t target)
{
    std::mt19937 rng(1);
    size_t size = 28;
    uint32_t n = 0;
    while (size < target) {
        KidsODBObject object;
        object.name = uint32_t(rng());
        object.type = rng() % 64;
        object.version = n % 10000;
        size += 24;
        for (uint32_t c = 0; c < 12; c++) {
            KidsODBColumn column;
            column.name = uint32_t(rng());
            size += 12;
            switch (c % 6) {
            case 0:
                column.type = KIDSODB_VECTOR4;
                column.values128.resize(40);
                for (KidsODBValue128 &v : column.values128)
                    for (float &f : v.v)
                        f = float(rng() % 100000) / 7.0f;
                size += 40 * 16;
                break;
            case 1:
                column.type = KIDSODB_FLOAT;
                for (int i = 0; i < 40; i++)
                    column.values32.push_back({uint32_t(rng())});
                size += 40 * 4;
                break;
            case 2:
                column.type = KIDSODB_UINT32;
                for (int i = 0; i < 20; i++)
                    column.values32.push_back({uint32_t(rng())});
                size += 20 * 4;
                break;
            case 3: {
                column.type = KIDSODB_UINT8;
                std::string text = "model_part_" + std::to_string(rng() % 100000);
                for (char ch : text)
                    column.values8.push_back({uint8_t(ch)});
                column.values8.push_back({0});
                size += text.size() + 1;
                break;
            }
            case 4:
                column.type = KIDSODB_UINT8; // a large byte column: a blob file
                column.values8.resize(n % 8 == 0 ? 16384 : 64);
                for (KidsODBValue8 &b : column.values8)
                    b.value = uint8_t(rng());
                size += column.values8.size();
                break;
            default:
                column.type = KIDSODB_INT16;
                for (int i = 0; i < 30; i++)
                    column.values16.push_back({uint16_t(rng())});
                size += 60;
                break;
            }
            object.columns.push_back(std::move(column));
        }
        size = (size + 3) & ~size_t(3);
        file.objects.push_back(std::move(object));
        n++;
    }
}

} // namespace

int main(int argc, char **argv)
{
    size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 64;
    namespace fs = std::filesystem;
    bool own_dir = argc <= 2;
    fs::path dir =
        own_dir ? fs::temp_directory_path() / ("kidsobjdb_bench_" + std::to_string(std::random_device()()))
                : fs::path(argv[2]);
    fs::create_directories(dir);
    std::string bin = (dir / "bench.kidsobjdb").string();
    std::string xml = bin + ".xml";

    {
        KidsObjDBFile source;
        generate(source, megabytes << 20);
        if (!source.SaveToFile(bin, true, false))
            return 1;
    }
    double mb = double(fs::file_size(bin)) / (1 << 20);

    // The results go to standard error; standard output, where every load
    // prints its objects-read line, is silenced.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    KidsObjDBFile file;
    reset_peak();
    double t_load = timed([&] { file.LoadFromFile(bin, true); });
    double p_load = peak_mb();
    reset_peak();
    double t_save = timed([&] { file.SaveToFile(bin + ".out", true, false); });
    double p_save = peak_mb();
    reset_peak();
    double t_decompile = timed([&] { file.DecompileToFile(xml, true, false); });
    double p_decompile = peak_mb();
    KidsObjDBFile compiled;
    reset_peak();
    double t_compile = timed([&] { compiled.CompileFromFile(xml, true, false); });
    double p_compile = peak_mb();
    bool same = compiled.SaveToFile(bin + ".again", true, false) && read_all(bin + ".again") == read_all(bin);
    double xml_mb = double(fs::file_size(xml)) / (1 << 20);

    std::FILE *out = stderr;
    std::fprintf(out, "database %.1f MB binary, %.1f MB XML (MB/s of the binary size)\n", mb, xml_mb);
    auto line = [&](const char *what, double t, double peak) {
        std::fprintf(out, "%-10s %8.3f s %9.1f MB/s   peak RSS %s\n", what, t, mb / t,
                     peak < 0 ? "n/a" : (std::to_string(int(peak)) + " MB").c_str());
    };
    line("load", t_load, p_load);
    line("save", t_save, p_save);
    line("decompile", t_decompile, p_decompile);
    line("compile", t_compile, p_compile);
    std::fprintf(out, "round trip %s\n", same ? "byte for byte" : "DIFFERS");
    if (own_dir)
        fs::remove_all(dir);
    return same ? 0 : 1;
}
