#pragma once

namespace velm {

// Why velm does not write a file, told by what stands at its name before the
// system is asked: the same texts on every system (see FileWrite).
inline constexpr const char* kIsSymbolicLink = "it is a symbolic link";
inline constexpr const char* kIsNotRegularFile = "it is not a regular file";
inline constexpr const char* kIsScriptFile = "it is the script file";
inline constexpr const char* kBelongsToAnotherUser = "it belongs to another user";
inline constexpr const char* kUsedByAnotherRun = "another velm run is using it";

}  // namespace velm
