#ifndef COMMON_PLATFORM_SYSTEM_H
#define COMMON_PLATFORM_SYSTEM_H

// Platform: cryptographic random bytes, registry store, running programs.

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
// The registry's types and root keys come from windows.h, taken without
// its rarely used parts and without the min and max macros, which would
// clash with names of every caller (byte, small, min, max...).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
// Registry root keys carry the values of the Windows constants, so code that
// names them builds unchanged on every system.
struct HKEY__;
typedef HKEY__ *HKEY;
#define GC_REGISTRY_ROOT(value) (reinterpret_cast<HKEY>(static_cast<uintptr_t>(value)))
#define HKEY_CLASSES_ROOT GC_REGISTRY_ROOT(0x80000000u)
#define HKEY_CURRENT_USER GC_REGISTRY_ROOT(0x80000001u)
#define HKEY_LOCAL_MACHINE GC_REGISTRY_ROOT(0x80000002u)
#define HKEY_USERS GC_REGISTRY_ROOT(0x80000003u)
#define HKEY_CURRENT_CONFIG GC_REGISTRY_ROOT(0x80000005u)

// Registry value types, numbered as on Windows.
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u
#endif

namespace Platform {

// Outcome of a draw from the system's cryptographic random source.
enum class RandomResult {
    Ok,
    SourceUnavailable, // the source could not be opened
    ReadFailed,        // the source was opened but gave too few bytes
};

// Fills buffer with size bytes from the system's cryptographic source.
RandomResult GetCryptoRandom(void *buffer, uint64_t size);

// Reads the value name of the key key_path below root (components separated
// by '\'; an empty key_path is the root itself, an empty name the key's
// default value). *size is the room on entry and the value's length on
// return. Fails when the key or the value does not exist, when the value is
// longer than the room (nothing copied, *size then gives the length needed)
// or when the store cannot be read. type, when not null, receives the type.
// Key paths, names and the texts of string values are UTF-8 (Windows keeps
// them in UTF-16: the sizes here count the UTF-8 bytes).
bool RegistryQueryValue(HKEY root, const std::string &key_path, const std::string &name, void *data,
                        uint32_t *size, uint32_t *type);

// Stores size bytes of data with type under name in key_path below root,
// creating the missing keys. False when the key path or the name cannot be
// stored or the store cannot be written.
bool RegistrySetValue(HKEY root, const std::string &key_path, const std::string &name, uint32_t type,
                      const void *data, uint32_t size);

// Runs program with args through the system's command interpreter, every
// argument quoted so that it arrives as one literal argument. Returns the
// command's exit code, or -1 when the interpreter could not be run or the
// command did not end normally.
int RunShellCommand(const std::string &program, const std::vector<std::string> &args);

// Starts program directly (searched on the executable path when it names
// no folder) with args as its arguments, no interpreter in between. With
// wait, returns its exit code once it ended (-1 when it did not end
// normally); without, returns 0 at once and the program is never left as a
// zombie. -1 when the program cannot be started.
int StartProgram(const std::string &program, const std::vector<std::string> &args, bool wait);

// Makes a write that the system refuses end in an error the caller sees,
// never in the end of the process: a write to a pipe that nobody reads
// (EPIPE, instead of SIGPIPE) and a write past the file-size limit (EFBIG,
// instead of SIGXFSZ). For the start of a program; children started later
// inherit it. Windows raises neither signal: nothing to do there.
void KeepRunningOnRefusedWrites();

} // namespace Platform

#endif // COMMON_PLATFORM_SYSTEM_H
