# tavra_module(NAME DEPENDS <modules...> QT <Qt components...>)
# One static library per source folder: every .cpp and .h in src/<NAME>/ (and below).
function(tavra_module name)
  cmake_parse_arguments(M "" "" "DEPENDS;QT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${name}/*.h")
  set(target tavra_${name})
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|h)$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()  # a folder whose first sources are still being written
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  foreach(d IN LISTS M_DEPENDS)
    target_link_libraries(${target} PUBLIC tavra_${d})
  endforeach()
  foreach(q IN LISTS M_QT)
    target_link_libraries(${target} PUBLIC Qt6::${q})
  endforeach()
  target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
endfunction()

# tavra_tests(NAME DEPENDS <modules...>): one test executable per folder of tests/.
function(tavra_tests name)
  cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp" "${CMAKE_SOURCE_DIR}/tests/${name}/*.h")
  set(target tests_${name})
  add_executable(${target} ${srcs} "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  foreach(d IN LISTS T_DEPENDS)
    target_link_libraries(${target} PRIVATE tavra_${d})
  endforeach()
  target_link_libraries(${target} PRIVATE GTest::gtest Qt6::Test)
  target_compile_definitions(${target} PRIVATE TAVRA_SCREENS_DIR="${TAVRA_SCREENS_DIR}"
                             TAVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h"
                            <gtest/gtest.h>)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       LABELS ${name})
endfunction()
