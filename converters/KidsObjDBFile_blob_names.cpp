// The names of blob files and of their folder, and what keeps them apart.
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "common/Utils.h"
#include "common/platform/folder.h"
#include "common/platform/paths.h"
#include "converters/KidsObjDBFile.h"
#include "converters/names.h"

namespace {

// File names longer than this (before ".bin" and a clash suffix) would pass
// the 255-byte limit of common file systems; the hash texts are used then.
const size_t kMaxBlobStem = 200;

const char kBlobExtension[] = ".bin";
const size_t kBlobExtensionLength = sizeof(kBlobExtension) - 1;

// Claim counts clashes in an unsigned: "_" and at most as many digits as its
// largest value has.
const size_t kMaxClashSuffix = 1 + std::numeric_limits<unsigned>::digits10 + 1;

// No blob file name is longer: a stem at the limit, the underscore after a
// device name, the longest clash suffix and ".bin" (200 + 1 + 11 + 4 = 216
// bytes where unsigned has 32 bits).
const size_t kMaxBlobFileName = kMaxBlobStem + 1 + kMaxClashSuffix + kBlobExtensionLength;

bool is_unsafe_file_char(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// Windows opens a device instead of a file for these names, in any letter
// case, whatever follows them after a dot: the names of its devices, and
// COM and LPT followed by a digit or by a superscript 1, 2 or 3.
bool is_device_name(const std::string &stem)
{
    static const char *const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    static const char *const ports[] = {"com", "lpt"};
    static const char *const superscripts[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}; // ¹ ² ³
    std::string lower = Utils::ToLowerCase(stem);
    while (!lower.empty() && (lower.back() == ' ' || lower.back() == '.'))
        lower.pop_back();
    for (const char *device : devices) {
        if (lower == device)
            return true;
    }
    for (const char *port : ports) {
        if (lower.compare(0, 3, port) != 0)
            continue;
        std::string number = lower.substr(3);
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9')
            return true;
        for (const char *superscript : superscripts) {
            if (number == superscript)
                return true;
        }
    }
    return false;
}

// The part of a name up to its first '.', which Windows compares with the
// names of its devices.
std::string first_part(const std::string &name)
{
    return name.substr(0, name.find('.'));
}

// True when stem, whose characters are all safe, is what
// kidsobjdb_blob_file_name makes of a joined text of at most kMaxBlobStem
// bytes (which holds the joining '_'): that text itself, or the text with
// '_' after a first part that names a device.
bool is_blob_stem(std::string stem)
{
    const std::string first = first_part(stem);
    if (is_device_name(first))
        return false;
    if (stem.size() > kMaxBlobStem && !first.empty() && first.back() == '_' &&
        is_device_name(first.substr(0, first.size() - 1)))
        stem.erase(first.size() - 1, 1);
    return stem.size() <= kMaxBlobStem && stem.find('_') != std::string::npos;
}

// Where the clash suffix that Claim puts at the end of stem starts ("_N",
// N from 2 up to the largest unsigned, without leading zeros); npos when
// stem ends in none.
size_t clash_suffix_start(const std::string &stem)
{
    const size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == stem.size() || stem[underscore + 1] == '0')
        return std::string::npos;
    const char *digits = stem.data() + underscore + 1;
    const char *end = stem.data() + stem.size();
    unsigned number = 0;
    std::from_chars_result read = std::from_chars(digits, end, number);
    return read.ec == std::errc() && read.ptr == end && number >= 2 ? underscore : std::string::npos;
}

} // namespace

// A name that is empty, "." or ".." is another folder (the XML file's own,
// or the one above it); on Windows a name with ':' is a drive or a stream of
// another file; a name the system changes is the folder of another XML file.
// The name is what follows the folder part, which on Windows may be a drive
// alone ("C:db").
const char *kidsodb_blob_folder_refusal(const std::string &blob_dir)
{
    std::string name = blob_dir.substr(Platform::FolderPartLength(blob_dir));
    if (!Platform::IsSingleName(name)) {
        if (name.find(':') != std::string::npos) // a single name elsewhere
            return "its name holds \":\", which Windows reads as a drive or a stream";
        return "its name is empty, \".\" or \"..\"";
    }
    if (!Platform::KeepsNameAsGiven(name))
        return "Windows drops the dots and blanks at the end of a folder name";
    return nullptr;
}

std::string KidsODBBlobNames::Claim(const std::string &file_name,
                                    const std::function<bool(const std::string &)> &taken)
{
    std::string upper;
    auto is_free = [this, &taken, &upper](const std::string &candidate) {
        upper = Utils::SimpleUpperCaseUtf8(candidate);
        return used_.count(upper) == 0 && !(taken && taken(candidate));
    };
    if (is_free(file_name)) {
        used_.insert(upper);
        return file_name;
    }
    // Suffixes below next_ of a stem are all handed out (or taken), and stay
    // so: the search for a stem goes on where it last stopped.
    std::string stem = file_name.substr(0, file_name.size() - kBlobExtensionLength);
    unsigned &n = next_.emplace(Utils::SimpleUpperCaseUtf8(stem), 2).first->second;
    for (;; n++) {
        std::string candidate = stem + "_" + std::to_string(n) + kBlobExtension;
        if (is_free(candidate)) {
            used_.insert(upper);
            n++;
            return candidate;
        }
    }
}

std::string kidsobjdb_blob_file_name(const std::string &object_text, const std::string &column_text)
{
    std::string stem = object_text + "_" + column_text;
    if (stem.size() > kMaxBlobStem) // name texts read back to their hashes
        stem = unresolved_xml_name(hash_or_name(object_text)) + "_" +
               unresolved_xml_name(hash_or_name(column_text));
    for (char &c : stem) {
        if (is_unsafe_file_char(static_cast<unsigned char>(c)))
            c = '_';
    }
    std::string first = first_part(stem);
    if (is_device_name(first))
        stem.insert(first.size(), "_");
    return stem + kBlobExtension;
}

// Name texts are valid UTF-8 without NUL or "&#x" (kidsobjdb_xml_safe), and
// neither the joining nor the replacing of characters makes one. A device
// name before the first '.' is refused with the stem: a first part that
// goes past the stem holds the joining '_', which no device name does.
bool kidsobjdb_is_blob_file_name(const std::string &name)
{
    if (name.size() > kMaxBlobFileName || name.size() < kBlobExtensionLength ||
        name.compare(name.size() - kBlobExtensionLength, kBlobExtensionLength, kBlobExtension) != 0)
        return false;
    for (char c : name) {
        if (is_unsafe_file_char(static_cast<unsigned char>(c)))
            return false;
    }
    if (!kidsobjdb_xml_safe(name))
        return false;
    const std::string stem = name.substr(0, name.size() - kBlobExtensionLength);
    if (is_blob_stem(stem))
        return true;
    const size_t suffix = clash_suffix_start(stem);
    return suffix != std::string::npos && is_blob_stem(stem.substr(0, suffix));
}

std::string kidsobjdb_blob_dir(const std::string &path, const std::string &suffix)
{
    const size_t split = Platform::FolderPartLength(path);
    std::string file = path.substr(split);
    size_t pos = Utils::ToLowerCase(file).rfind(suffix);
    if (pos != std::string::npos)
        file.erase(pos);
    else
        file += "_BIN";
    if (split == 0)
        return Utils::MakePathString("./", file);
    // Without a final separator the folder part is a drive alone ("C:name"
    // on Windows), the current folder of that drive: the name follows it
    // directly, as "C:/" would be its root.
    const char last = path[split - 1];
    if (last != '/' && last != '\\')
        return path.substr(0, split) + file;
    // The folder part keeps its final separator, so that the folder of a
    // path from the root ("/db", on Windows "\db" on the current drive)
    // stays at the root. Such a path (one separator at its start) also keeps
    // the separator it starts with: Windows reads "/" and "\" alike there,
    // but wine takes a path that starts with "/" for one of the Unix file
    // system, not of the current drive.
    std::string dir = Utils::MakePathString(path.substr(0, split), file);
    if (path.find_first_of("/\\") == 0 && path.find_first_of("/\\", 1) != 1)
        dir[0] = path[0];
    return dir;
}
