# Fails when a file outside src/platform/posix/ (and src/main.cpp) includes a
# POSIX or Linux header, or one outside src/platform/windows/ includes a
# Windows header: everything else must stay portable.
#
# cmake -DSOURCE_DIR=<tree> -P check_platform_boundary.cmake

set(posix_headers
  "unistd\\.h" "fcntl\\.h" "sys/[a-z_/]+\\.h" "spawn\\.h" "dirent\\.h" "termios\\.h"
  "signal\\.h" "poll\\.h" "pthread\\.h" "dlfcn\\.h" "pwd\\.h" "grp\\.h" "sched\\.h"
  "linux/[a-z_/]+\\.h" "strings\\.h" "libgen\\.h" "glob\\.h" "fnmatch\\.h"
  "syslog\\.h" "utime\\.h" "wait\\.h" "pty\\.h" "utmp\\.h" "netinet/[a-z_/]+\\.h"
  "arpa/[a-z_/]+\\.h")
set(windows_headers
  "windows\\.h" "winbase\\.h" "winnt\\.h" "wincon\\.h" "fileapi\\.h"
  "processthreadsapi\\.h" "synchapi\\.h" "handleapi\\.h" "io\\.h" "direct\\.h"
  "shellapi\\.h" "tlhelp32\\.h")
list(JOIN posix_headers "|" posix_pattern)
list(JOIN windows_headers "|" windows_pattern)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(violations "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "<([^>]+)>" header "${line}")
    set(header "${CMAKE_MATCH_1}")
    string(TOLOWER "${header}" header)
    if(header MATCHES "^(${posix_pattern})$"
       AND NOT source MATCHES "^src/platform/posix/" AND NOT source STREQUAL "src/main.cpp")
      list(APPEND violations "${source}: <${header}> (POSIX)")
    endif()
    if(header MATCHES "^(${windows_pattern})$" AND NOT source MATCHES "^src/platform/windows/")
      list(APPEND violations "${source}: <${header}> (Windows)")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Operating-system headers outside the platform code:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "The platform boundary holds in ${count} files")
