# The layer check fails on each planted fault, and passes the tree it was
# planted in: an include of a folder above, a system header outside its
# system's folder, a platform implementation header used by a stage.
#
# cmake -DCHECK=<check_layers.cmake> -DSCRATCH=<folder> -P check_layers_catches_planted.cmake

set(planted
  "src/core/options.h|#include \"make/compile_stage.h\""
  "src/base/ascii.h|#include \"platform/files.h\""
  "src/depend/depfile_check.cpp|#include <unistd.h>"
  "src/script/parser.cpp|#include <windows.h>"
  "src/make/link_stage.cpp|#include \"platform/posix/spawn.h\""
  "src/driver/main_flow.cpp|#include \"velm_link/driver_argv.h\"")

function(make_tree fault)
  file(REMOVE_RECURSE ${SCRATCH})
  foreach(file src/core/options.h src/make/compile_stage.h src/base/ascii.h src/platform/files.h
               src/depend/depfile_check.cpp src/script/parser.cpp src/make/link_stage.cpp
               src/platform/posix/spawn.h src/driver/main_flow.cpp src/velm_link/driver_argv.h)
    file(WRITE ${SCRATCH}/${file} "#pragma once\n")
  endforeach()
  if(fault)
    string(REPLACE "|" ";" parts "${fault}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    file(APPEND ${SCRATCH}/${file} "${line}\n")
  endif()
endfunction()

function(run_check out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

make_tree("")
run_check(result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check fails a tree without a fault")
endif()
foreach(fault IN LISTS planted)
  make_tree("${fault}")
  run_check(result)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passes a planted fault: ${fault}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
