#pragma once
// Starting the sibling programs of the program folder: the path rule, the
// existence test that enables their menu entries, and the launch with its
// failure message.

#include "platform/base/CString.h"

#include <vector>

// The program folder followed by name, with ".exe" appended unless name ends in
// exactly ".exe" (compared byte for byte: ".EXE" still gets ".exe").
void BuildSiblingProgramPath(const char* name, CString& path);
// True when the program of name lies in the program folder, as named by
// BuildSiblingProgramPath or by the name without the appended ".exe".
bool SiblingProgramExists(const char* name);
// Starts the program name (its file name and extension only: any folder in the
// name is dropped) from the program folder, never through a shell. argument,
// when given, reaches the program as one argument. workFolder, when given, is
// the program's working folder; ours stays. A failure shows
// "<reason> [ code : <n> ]"; nothing else is reported. True when started.
bool LaunchSiblingProgram(const char* name, const char* argument, const char* workFolder = nullptr);
// Starts the program as LaunchSiblingProgram does and says nothing: above 32
// when started, else the start's failure code (2 no such program, 3 no such
// working folder, ...).
int StartSiblingProgram(const char* name, const std::vector<CString>& arguments, const char* workFolder = nullptr);
// The same with several arguments, each reaching the program as one.
bool LaunchSiblingProgram(const char* name, const std::vector<CString>& arguments, const char* workFolder = nullptr);
// True when a window of windowClass exists (its program runs): it is brought forward.
bool BringSiblingProgramForward(const char* windowClass);
// Brings the window of windowClass forward when its program runs, else starts
// name as StartSiblingProgram does. Above 32 when the program runs (brought
// forward or started), else the start's failure code.
int ShowOrStartSiblingProgram(const char* windowClass, const char* name, const std::vector<CString>& arguments,
                              const char* workFolder = nullptr);

// The sibling section programs of the cross-section and longitudinal files:
// window class and program.
constexpr char CROSS_SECTION_CLASS[] = "KEZ_PELMO";
constexpr char CROSS_SECTION_PROGRAM[] = "PELMO.exe";
constexpr char LONG_SECTION_CLASS[] = "KEZ_VORIK";
constexpr char LONG_SECTION_PROGRAM[] = "VORIK.exe";
