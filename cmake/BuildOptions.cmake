# Warnings and optional sanitizers, carried by one interface target that every
# target of ours links privately; nothing goes into the global flags.
option(RQ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RQ_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" OFF)

add_library(rq_options INTERFACE)
add_library(rq::options ALIAS rq_options)
target_compile_features(rq_options INTERFACE cxx_std_17)
target_compile_options(rq_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow>)
# The Windows programs start on Windows 7 and later: told so, the system's
# headers declare no call that came after it, and such a call must be looked
# up at run time, with a fallback (the zip's test reads what the programs
# import). The tests run under Wine alone and also check what the newer
# systems do: a folder or target with RQ_ANY_WINDOWS set sees every call.
if(WIN32)
  define_property(DIRECTORY PROPERTY RQ_ANY_WINDOWS INHERITED
    BRIEF_DOCS "Code of this folder may call what Windows 7 lacks")
  define_property(TARGET PROPERTY RQ_ANY_WINDOWS INHERITED
    BRIEF_DOCS "This target may call what Windows 7 lacks")
  set(rq_windows $<IF:$<BOOL:$<TARGET_PROPERTY:RQ_ANY_WINDOWS>>,0x0A00,0x0601>)
  target_compile_definitions(rq_options INTERFACE _WIN32_WINNT=${rq_windows} WINVER=${rq_windows})
endif()

if(RQ_SANITIZE)
  target_compile_options(rq_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(rq_options INTERFACE -fsanitize=address,undefined)
endif()

# Debian's flags for a build that is packaged: what dpkg-buildflags gives
# (fortify, stack protector, relro), with bind-now too, as every hardening
# feature is asked for unless DEB_BUILD_MAINT_OPTIONS names its own. Taken
# when the build is configured, on the same interface target; CMake's build
# type still sets the rest, and the later -O2 of these flags wins. Without
# dpkg-buildflags (dpkg-dev, which the package needs anyway) the programs
# are built without them.
option(RQ_DEBIAN_FLAGS "Build with Debian's flags from dpkg-buildflags (hardening)" OFF)
if(RQ_DEBIAN_FLAGS)
  find_program(RQ_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT RQ_DPKG_BUILDFLAGS)
    message(STATUS "No dpkg-buildflags (Debian package dpkg-dev): built without Debian's flags")
  endif()
endif()
if(RQ_DEBIAN_FLAGS AND RQ_DPKG_BUILDFLAGS)
  set(rq_maintainer_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(NOT rq_maintainer_options MATCHES "hardening=")
    string(STRIP "hardening=+all ${rq_maintainer_options}" rq_maintainer_options)
  endif()
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${rq_maintainer_options}
        ${RQ_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE rq_flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(rq_debian_${kind} UNIX_COMMAND "${rq_flags}")
  endforeach()
  target_compile_options(rq_options INTERFACE ${rq_debian_CPPFLAGS} ${rq_debian_CXXFLAGS})
  target_link_options(rq_options INTERFACE ${rq_debian_LDFLAGS})
endif()
