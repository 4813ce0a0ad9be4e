# What Debian asks of a package beyond the programs, made in the build tree:
# the manual pages and the changelog compressed with gzip -9n (no name and no
# time inside, so a build of the same sources gives the same bytes), and the
# copyright file in Debian's machine-readable form, its terms taken from
# LICENSE.
#
# Sets velm_compressed_pages, velm_debian_copyright and velm_debian_changelog.

find_program(VELM_GZIP gzip REQUIRED)
set(debian_dir ${PROJECT_BINARY_DIR}/debian)

# The changelog records each release: its latest entry must be this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog latest_entry LIMIT_COUNT 1)
if(NOT latest_entry MATCHES "^velm \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog has no entry for velm ${PROJECT_VERSION} "
                      "at its top: ${latest_entry}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${debian_dir}/changelog COPYONLY)
set(velm_debian_changelog ${debian_dir}/changelog.gz)
add_custom_command(OUTPUT ${velm_debian_changelog}
  COMMAND ${VELM_GZIP} -9nkf ${debian_dir}/changelog
  DEPENDS ${debian_dir}/changelog
  VERBATIM)

set(velm_compressed_pages "")
foreach(page velm velm-link)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${VELM_GZIP} -9nkf ${PROJECT_BINARY_DIR}/man/${page}.1
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND velm_compressed_pages ${compressed})
endforeach()
# velm-link++ is velm-link under another name, and so is its page.
set(velm_link_cxx_page ${PROJECT_BINARY_DIR}/man/velm-link++.1.gz)
add_custom_command(OUTPUT ${velm_link_cxx_page}
  COMMAND ${CMAKE_COMMAND} -E create_symlink velm-link.1.gz ${velm_link_cxx_page}
  VERBATIM)
list(APPEND velm_compressed_pages ${velm_link_cxx_page})
add_custom_target(velm_debian_files ALL DEPENDS ${velm_compressed_pages} ${velm_debian_changelog})

# LICENSE is "Copyright (c) HOLDERS", an empty line, then the terms; Debian
# calls these terms Expat (its name MIT stands for several licenses).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE does not read \"Copyright (c) HOLDERS\", then the terms")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
# A field's text continues on lines that begin with a blank; " ." is an
# empty line.
string(REPLACE "\n\n" "\n.\n" license_terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_terms " ${license_terms}")
set(velm_debian_copyright ${debian_dir}/copyright)
file(CONFIGURE OUTPUT ${velm_debian_copyright} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velm

Files: *
Copyright: @copyright_holders@
License: Expat
Comment: The MIT license, as LICENSE in the source tree holds it.

License: Expat
@license_terms@
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE)
