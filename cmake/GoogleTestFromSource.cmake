# GoogleTest for a system other than the build machine's: Debian's googletest
# package has the sources; they are built here with the cross compiler,
# nothing is downloaded. It makes GTest::gtest and GTest::gtest_main, as
# find_package(GTest) does.
set(RQ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${RQ_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${RQ_GOOGLETEST_SOURCE}: apt-get install googletest")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${RQ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The programs run under an emulator: list their cases when CTest starts
# rather than right after each link, so that building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
