# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified functions, the stack protector, format
# checks, read-only relocations bound at load time. The optimisation and
# debug flags stay the build type's, and path mapping is left out so that
# file names in messages stay whole. Not for the sanitizer or fuzzing
# builds, nor for a Debug build, where fortifying has no optimiser to work
# with.
if(QUINDLE_SANITIZE OR QUINDLE_FUZZ)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags (package dpkg-dev) not found: building without Debian's hardening flags")
  return()
endif()

function(quindle_debian_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O)|^-f(file|debug|macro)-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

quindle_debian_flags(CPPFLAGS cpp_flags)
quindle_debian_flags(CXXFLAGS cxx_flags)
quindle_debian_flags(LDFLAGS ld_flags)
set(QUINDLE_HARDENING_FLAGS ${cpp_flags} ${cxx_flags})
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${QUINDLE_HARDENING_FLAGS}>")
add_link_options(${ld_flags})
message(STATUS "Debian hardening flags: ${QUINDLE_HARDENING_FLAGS} ${ld_flags}")
