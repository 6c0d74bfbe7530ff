# Helpers shared by every folder's CMakeLists.

# Precompiled Qt headers for the targets that include many of them; keeps the
# full build fast on two cores.
function(velmora_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>)
endfunction()

# velmora_add_test(NAME name SOURCES ... LIBS ... [QT_WIDGETS] [LABELS ...])
# One GoogleTest executable; every test case becomes its own ctest test and
# runs in its own process with fresh XDG folders (see tests/support).
function(velmora_add_test)
  cmake_parse_arguments(T "QT_WIDGETS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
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
  set(env "QT_QPA_PLATFORM=offscreen" ${T_ENVIRONMENT})
  # The list goes through gtest_discover_tests' PROPERTIES as one value.
  string(REPLACE ";" "\\;" env "${env}")
  set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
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
