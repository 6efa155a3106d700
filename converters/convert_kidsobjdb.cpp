// The object database's two conversions and the directory-walk callback.
#include "converters/convert_kidsobjdb.h"

#include <new>
#include <optional>

#include "common/Utils.h"
#include "common/debug.h"
#include "converters/KidsObjDBFile.h"
#include "converters/conversions.h"
#include "converters/names.h"

namespace {

// Loads the binary names file. When memory runs out half way, the names
// table is emptied (in the program it holds nothing before this load): the
// decompiled file then shows hashes, as the warning that follows says, and
// the load that comes next has the memory back.
bool load_names_file(const std::string &path)
{
    try {
        return KidsObjDBFile::LoadNamesFileBin(path);
    } catch (const std::bad_alloc &) {
        NamesMap().swap(names_map);
        throw;
    }
}

} // namespace

void DecompileKidsObjDB(const std::string &input, const std::string &output, const ConversionOptions &options)
{
    std::optional<KidsObjDBFile> file(std::in_place);
    // Looked up in the current folder, not beside the input; without it
    // every name is written as its hash.
    if (!RunStep([] { return load_names_file("master.bin"); }))
        DebugPrintf("Warning: cannot load names file (master.bin).\nDecompiled file will be very cryptic.\n");

    if (!RunStep(file, [&] { return file->SmartLoad(input, true, false); })) {
        DebugPrintf("Load failed.\n");
        return;
    }
    if (!RunStep(file, [&] {
            if (options.sort)
                file->SortByName();
            return file->SmartSave(output, true, false);
        })) {
        DebugPrintf("Decompilation failed.\n");
        return;
    }
    UserPrintf("File successfully decompiled.\n");
}

void CompileKidsObjDB(const std::string &input, const std::string &output, const ConversionOptions &options)
{
    std::optional<KidsObjDBFile> file(std::in_place);
    if (!RunStep(file, [&] { return file->SmartLoad(input, true, false); })) {
        DebugPrintf("Compilation failed.\n");
        return;
    }
    if (!RunStep(file, [&] {
            if (options.sort)
                file->SortByHash();
            return file->SmartSave(output, true, false);
        })) {
        DebugPrintf("Save failed.\n");
        return;
    }
    UserPrintf("File succesfully compiled.\n");
}

bool kidsobj_visitor(const std::string &path, bool, void *)
{
    if (!Utils::EndsWith(path, ".kidsobjdb", false))
        return true;

    std::string output = "TESTOKIDSOBJDB/" + Utils::GetFileNameString(path) + ".xml";
    DebugPrintf("Testing file %s...\n", path.c_str());

    KidsObjDBFile file;
    if (!file.LoadFromFile(path, true)) {
        DebugPrintf("Load failed.\n");
        return false;
    }
    file.SortByName();
    if (!file.DecompileToFile(output, true, false)) {
        DebugPrintf("Decompile failed.\n");
        return false;
    }
    return true;
}
