# Warnings and optional sanitizers, carried by one interface target that every
# target of ours links privately; nothing goes into the global flags.
option(RQ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RQ_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" OFF)

add_library(rq_options INTERFACE)
add_library(rq::options ALIAS rq_options)
target_compile_features(rq_options INTERFACE cxx_std_17)
target_compile_options(rq_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow>)
if(RQ_SANITIZE)
  target_compile_options(rq_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(rq_options INTERFACE -fsanitize=address,undefined)
endif()
