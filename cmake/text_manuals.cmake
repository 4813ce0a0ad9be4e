# The manual pages as text files for Windows, which has no man: rendered
# with the build machine's groff (see render_manual.cmake).
#
# Sets velm_text_manuals.

find_program(VELM_GROFF groff REQUIRED)
set(velm_text_manuals "")
foreach(page velm velm-link)
  set(text ${PROJECT_BINARY_DIR}/man/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${VELM_GROFF} -DPAGE=${PROJECT_BINARY_DIR}/man/${page}.1
      -DTEXT=${text} -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1 ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    VERBATIM)
  list(APPEND velm_text_manuals ${text})
endforeach()
add_custom_target(velm_text_manuals ALL DEPENDS ${velm_text_manuals})
