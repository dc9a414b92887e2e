#pragma once
// Helpers shared by the kernel sources only (not for other folders): the memory
// the machine can hold, and the lookup of libraries and programs in the program
// folder.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kernel_detail {

// Physical memory plus swap, in bytes: no request above this can ever be met.
uint64_t MachineMemoryBytes();

// Takes one forced failure from a test switch's counter; true when one was left.
bool ConsumeForcedFailure(std::atomic<int>& counter);

// True for a plain file name (UTF-8): not empty, not "." or "..", and without
// '/', '\\' or ':' (no folder and no drive).
bool IsBareFileName(const std::string& utf8);

// The program folder as UTF-8, ending in '/'.
std::string ProgramFolderUtf8();

// Full UTF-8 path of the first name found in the program folder, trying each
// name as spelled and then without regard to ASCII case; "" when none exists.
std::string FindInProgramFolder(std::initializer_list<std::string> names);

// True when name (UTF-8) ends in suffix, ignoring ASCII case.
bool EndsWithNoCase(const std::string& name, const char* suffix);

} // namespace kernel_detail
