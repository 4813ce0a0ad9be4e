# Fails when a file of src/ includes what its layer may not:
#
# - a folder above its own: every folder stands on the ones below it,
#     base < platform < core < console < script < depend < make < driver,
#   with velm_link beside driver (a program of its own on the same floors)
#   and main.cpp on top;
# - outside src/platform, a platform header other than the interfaces at the
#   top of src/platform (the programs' main files build a system's parts);
# - a POSIX or Linux header outside src/platform/posix/, or a Windows header
#   outside src/platform/windows/: everything else stays portable.
#
# cmake -DSOURCE_DIR=<tree> -P check_layers.cmake

set(layers base platform core console script depend make driver)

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

# The rank of a folder of src/: its place in `layers`; velm_link stands
# beside driver, and main.cpp above everything.
function(rank_of folder out)
  if(folder STREQUAL "velm_link")
    set(folder driver)
  endif()
  list(FIND layers "${folder}" rank)
  if(folder STREQUAL "main.cpp")
    list(LENGTH layers rank)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX REPLACE "^src/([^/]+).*" "\\1" folder "${source}")
  rank_of("${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND violations "${source}: a folder of no layer")
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "/.*" "" included "${header}")
      if(NOT EXISTS ${SOURCE_DIR}/src/${header})
        continue()  # beside the file, or a generated header
      endif()
      rank_of("${included}" included_rank)
      if(included_rank GREATER rank)
        list(APPEND violations "${source}: \"${header}\" (${included} is above ${folder})")
      elseif(included_rank EQUAL rank AND NOT included STREQUAL folder)
        list(APPEND violations "${source}: \"${header}\" (${included} stands beside ${folder})")
      endif()
      if(included STREQUAL "platform" AND NOT folder STREQUAL "platform"
         AND header MATCHES "^platform/.+/")
        if(NOT (source STREQUAL "src/main.cpp" OR folder STREQUAL "velm_link")
           OR NOT header MATCHES "^platform/parts/")
          list(APPEND violations "${source}: \"${header}\" (inside the platform)")
        endif()
      endif()
    elseif(line MATCHES "<([^>]+)>")
      string(TOLOWER "${CMAKE_MATCH_1}" header)
      if(header MATCHES "^(${posix_pattern})$" AND NOT source MATCHES "^src/platform/posix/")
        list(APPEND violations "${source}: <${header}> (POSIX)")
      endif()
      if(header MATCHES "^(${windows_pattern})$" AND NOT source MATCHES "^src/platform/windows/")
        list(APPEND violations "${source}: <${header}> (Windows)")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "The layers hold in ${count} files")
