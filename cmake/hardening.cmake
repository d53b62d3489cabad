# Debian's hardening flags, taken from dpkg-buildflags as a package built by Debian's own tools gets them
# (stack protector, fortified libc calls, format checks, read-only relocations bound at start). Every target
# gets them, so the libraries linked into the program are hardened too. Sanitizer, fuzz and debug builds
# keep their own flags: fortification wants an optimised build and fights the sanitizers' interceptors.
option(MENDERY_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(MENDERY_DPKG_BUILDFLAGS dpkg-buildflags)
if(MENDERY_HARDENING AND MENDERY_DPKG_BUILDFLAGS AND NOT MENDERY_SANITIZE AND NOT MENDERY_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # +all adds bindnow, which Debian's defaults leave out.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${MENDERY_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses optimisation and debug information. The prefix map is for reproducible
    # archives, not hardening, and would turn __FILE__ relative: tests find their fixtures through it.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$|^-ffile-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    string(JOIN " " shown ${flags})
    message(STATUS "dpkg-buildflags ${kind}: ${shown}")
  endforeach()
elseif(NOT EMSCRIPTEN)
  message(STATUS "hardening flags of dpkg-buildflags: not used in this build")
endif()
