# Helpers shared by every folder's CMakeLists.

# velmora_add_test(NAME name SOURCES ... LIBS ... [QT_WIDGETS] [LABELS ...]
#                  [RESOURCE_LOCK name])
# One GoogleTest executable; every test case becomes its own ctest test and
# runs in its own process with fresh XDG folders (see tests/support).
function(velmora_add_test)
  cmake_parse_arguments(T "QT_WIDGETS" "NAME;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE velmora_test_main_widgets)
  else()
    target_link_libraries(${T_NAME} PRIVATE velmora_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The thread sanitizer slows a program five to fifteen times; a test's
  # limit is there to end a hang, not to time it.
  if(VELMORA_SANITIZE STREQUAL "thread")
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  # The offscreen platform unless the test names a platform of its own.
  set(env ${T_ENVIRONMENT})
  if(NOT "${T_ENVIRONMENT}" MATCHES "(^|;)QT_QPA_PLATFORM=")
    list(PREPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  foreach(label IN LISTS T_LABELS)
    set_property(GLOBAL APPEND PROPERTY VELMORA_LABEL_${label} ${T_NAME})
  endforeach()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  # gtest_discover_tests expands its PROPERTIES as lists more than once, so
  # a list value (the environment, the labels) keeps only its first entry unless it is
  # escaped once per expansion, and that count differs between CMake
  # versions: each test gets them from a file ctest reads right
  # after the discovered tests.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(CONFIGURE OUTPUT "${env_file}" CONTENT [=[
foreach(velmora_test IN LISTS @T_NAME@_TESTS)
  set_tests_properties("${velmora_test}" PROPERTIES ENVIRONMENT [==[@env@]==]
                      LABELS [==[@T_LABELS@]==])
endforeach()
]=] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()

# velmora_add_benchmark(NAME name SOURCES ... LIBS ...): built with the
# project, run by scripts/bench.sh, never by ctest.
function(velmora_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY VELMORA_BENCHMARKS ${B_NAME})
endfunction()

# velmora_add_fuzzer(NAME name SOURCES ... LIBS ...): one fuzz target (see
# fuzz/). In the sanitizer build (VELMORA_FUZZ) it links libFuzzer and
# scripts/fuzz.sh runs it; in the ordinary build it links the replay entry
# point and ctest runs it over fuzz/corpus/<name>, its committed seeds and
# regression inputs.
function(velmora_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  # One or two files each: nothing to batch, and gcc breaks merging the
  # replay entry point into a batch.
  set_target_properties(${F_NAME} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${F_NAME} PRIVATE velmora_fuzz_support ${F_LIBS})
  if(VELMORA_FUZZ)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZERS ${F_NAME})
  else()
    target_sources(${F_NAME} PRIVATE ${VELMORA_FUZZ_DIR}/ReplayMain.cpp)
    set(corpus ${VELMORA_FUZZ_DIR}/corpus/${F_NAME})
    if(EXISTS ${corpus})
      add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME} ${corpus})
      set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES TIMEOUT 120 LABELS fuzz)
      set_property(GLOBAL APPEND PROPERTY VELMORA_LABEL_fuzz ${F_NAME})
    endif()
  endif()
endfunction()

# velmora_label_targets(label ...): a target tests_<label> that builds just
# the tests of that ctest label, for running part of the suite in a build of
# its own (the address-sanitizer part of CI). Call once every test is added.
function(velmora_label_targets)
  foreach(label IN LISTS ARGN)
    get_property(targets GLOBAL PROPERTY VELMORA_LABEL_${label})
    if(targets)
      add_custom_target(tests_${label} DEPENDS ${targets})
    endif()
  endforeach()
endfunction()
