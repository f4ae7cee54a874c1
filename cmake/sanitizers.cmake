# Two build kinds that check the core under the sanitizers, each in a build
# folder of its own (they change how every object is compiled):
#   ORVANE_SANITIZE=ON  the core and its unit tests with AddressSanitizer and
#                       UndefinedBehaviorSanitizer (scripts/test runs them in build-asan);
#   ORVANE_FUZZ=ON      the core and the libFuzzer targets of fuzz/ (needs clang;
#                       scripts/fuzz builds them in build-fuzz).
# Neither builds the platform layer, the program or the real-window tests.
option(ORVANE_SANITIZE "Build only the core and its unit tests, with ASan and UBSan" OFF)
option(ORVANE_FUZZ "Build only the core and the libFuzzer targets (clang)" OFF)

if(ORVANE_SANITIZE AND ORVANE_FUZZ)
  message(FATAL_ERROR "ORVANE_SANITIZE and ORVANE_FUZZ need separate build folders")
endif()

# Light optimisation and line tables only: enough for the sanitizers' stack
# traces, and much cheaper to compile than full debug information. The scripts
# configure these folders with the build type `Sanitize`, which adds no flags of
# its own (so assertions stay on).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(orvane_line_tables -gline-tables-only)
else()
  set(orvane_line_tables -g1)
endif()

# Any undefined behaviour ends the program at once, so a test or fuzz run fails on it.
set(ORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    ${orvane_line_tables})

if(ORVANE_SANITIZE)
  # Unoptimised: the unit tests run in a few minutes either way, and the
  # instrumented tree compiles in about half the time it takes at -O1.
  add_compile_options(${ORVANE_SANITIZER_FLAGS} -O0)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang: cmake -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage for libFuzzer in every object; the fuzz targets link the fuzzer's main.
  # Optimised, since a fuzz run's worth is its executions per second.
  add_compile_options(${ORVANE_SANITIZER_FLAGS} -O1 -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
endif()
