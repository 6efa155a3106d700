#ifndef COMMON_PLATFORM_FAULT_INJECTION_H
#define COMMON_PLATFORM_FAULT_INJECTION_H

// Platform: a seam through which a test makes the calls of Platform::Folder
// fail as though the system had answered them with an error of the test's
// choosing, so that what every caller does with each answer of the system
// can be shown in the test's own process, on every system and under the
// sanitizers, without a tracer.
//
// While a hook is set, each call named below asks it first, once, with the
// name the call acts on (the folder's path for Open and List, the source
// for Rename, else the entry's name). The hook answers 0 to let the
// call go to the system, or the error the system is to be taken to have
// given to the call's first system call: an errno value on POSIX, a
// GetLastError code on Windows. That system call is then not made, and its
// error goes through the very code that handles the system's own answer (on
// Windows through the translation of system errors into errno, which a test
// so exercises). A call that makes another one on its way asks for that one
// too: on Windows KeepAside, RemoveEmptyFolder and CreateReplacement (when
// it is to tell whether an entry stood) look at their entry with Kind first
// and MayBeAliasOfOther searches as IsAliasOfOther does first; on POSIX
// Remove asks Kind why a removal was refused. The lock (EntryLock) does not
// ask the hook.
//
// For tests only. Not thread-safe: a hook is set and cleared while no other
// thread uses the platform layer. Unset, it costs a call one test of a
// pointer.

#include <string>

namespace Platform {

// The calls of Platform::Folder that ask the hook.
enum class FaultCall {
    Open,              // Folder::Open: the open of the folder itself
    Kind,              // Folder::Kind
    Measure,           // Folder::Measure
    ReadWhole,         // Folder::ReadWhole: the open of the file
    CreateReplacement, // the creation of the new file, by CreateReplacement and WriteReplacement
    KeepAside,         // Folder::KeepAside: the link (POSIX) or the rename (Windows)
    Rename,            // Folder::Rename
    PutInPlace,        // Folder::PutInPlace: its first rename
    Remove,            // Folder::Remove: the removal (POSIX) or the look before it (Windows)
    RemoveEmptyFolder, // Folder::RemoveEmptyFolder: the removal
    List,              // Folder::List: the open of the listing
    AliasLook,         // the searches of IsAliasOfOther and MayBeAliasOfOther (Windows; POSIX makes none)
};

// A test's stand-in for the system: 0, or the error that call on name gets.
using FaultHook = unsigned long (*)(FaultCall call, const std::string &name);

// Sets hook (nullptr for none) and returns the one set before.
FaultHook SetFaultHook(FaultHook hook);

// For the platform layer: the error that the hook answers for call on
// name, or 0 (also when no hook is set).
unsigned long InjectedFault(FaultCall call, const std::string &name);

} // namespace Platform

#endif // COMMON_PLATFORM_FAULT_INJECTION_H
