# Build helpers for the module libraries and their test executables.
#
# One precompiled header for the whole tree: tavra_pch (cmake/pch.h) and tavra_test_pch (the same
# plus GoogleTest) are tiny object libraries that build it once; every module and test target
# reuses theirs. All of them link the same Qt components, so their compile flags match the
# header's. Modules compile in parallel: a module's objects wait only for its own moc step, never
# for the libraries it links (AUTOGEN_ORIGIN_DEPENDS off), and link order is kept by the libraries
# themselves.
# DBus: the file manager is asked over the session bus to reveal items.
set(TAVRA_QT_COMMON Core Gui Widgets DBus)
# Unity builds: a module's sources compile in batches of eight, which halves the compile time of a
# cold build (most of a translation unit is Qt's headers).
option(TAVRA_UNITY "Compile each target's sources in batches (unity build)" ON)

function(tavra_pch_target name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
  set(stub "${CMAKE_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// Compiles the shared precompiled header once.\n")
  endif()
  add_library(${name} OBJECT "${stub}")
  foreach(q IN LISTS TAVRA_QT_COMMON)
    target_link_libraries(${name} PUBLIC Qt6::${q})
  endforeach()
  target_link_libraries(${name} PUBLIC ${P_LIBS})
  target_precompile_headers(${name} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h" ${P_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# tavra_module(NAME DEPENDS <modules...> QT <Qt components...>)
# One static library per source folder: every .cpp and .h in src/<NAME>/ (and below).
function(tavra_module name)
  cmake_parse_arguments(M "" "" "DEPENDS;QT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/${name}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${name}/*.h")
  set(target tavra_${name})
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|h)$")
  # src/<NAME>/ondemand/ holds the module's parts loaded at their first use (tavra_on_demand).
  list(FILTER srcs EXCLUDE REGEX "/src/${name}/ondemand/")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()  # a folder without sources makes no library
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  # A module links only modules below it in the layer order (cmake/TavraLayers.cmake). A module
  # whose folder has no sources makes no library; its users link nothing for it.
  list(FIND TAVRA_LAYERS ${name} own_layer)
  if(own_layer LESS 0)
    message(FATAL_ERROR "tavra_module: ${name} is not in TAVRA_LAYERS (cmake/TavraLayers.cmake)")
  endif()
  foreach(d IN LISTS M_DEPENDS)
    list(FIND TAVRA_LAYERS ${d} dep_layer)
    if(dep_layer LESS 0 OR NOT dep_layer LESS own_layer)
      message(FATAL_ERROR "tavra_module: ${name} may not link ${d}: only modules below it in TAVRA_LAYERS")
    endif()
  endforeach()
  foreach(d IN LISTS M_DEPENDS)
    target_link_libraries(${target} PUBLIC $<TARGET_NAME_IF_EXISTS:tavra_${d}>)
  endforeach()
  foreach(q IN LISTS TAVRA_QT_COMMON M_QT)
    target_link_libraries(${target} PUBLIC Qt6::${q})
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF UNITY_BUILD ${TAVRA_UNITY})
  target_precompile_headers(${target} REUSE_FROM tavra_pch)
  # The fuzz targets link the module libraries: their coverage guides libFuzzer.
  if(TAVRA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# tavra_on_demand(MODULE PART SOURCES <files...> LIBS <libraries...>)
# A part of MODULE over a large library of its own, built as the shared object
# libtavra-PART.so that the program loads at the part's first use (platform/OnDemandLibrary.h), so
# that a start maps none of LIBS. Its sources live in src/MODULE/ondemand/; they may call the
# program's own functions that every executable exports (cmake/program-exports.list names them),
# which the loader binds when the part is loaded. The object lands in <build>/modules, installed
# in lib/tavra; whatever links MODULE has it built first.
function(tavra_on_demand module part)
  cmake_parse_arguments(D "" "" "SOURCES;LIBS" ${ARGN})
  set(target tavra-${part})
  add_library(${target} MODULE ${D_SOURCES})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src")
  foreach(q IN LISTS TAVRA_QT_COMMON)
    target_link_libraries(${target} PRIVATE Qt6::${q})
  endforeach()
  target_link_libraries(${target} PRIVATE ${D_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules"
                        UNITY_BUILD OFF AUTOGEN_ORIGIN_DEPENDS OFF)
  add_dependencies(tavra_${module} ${target})
  install(TARGETS ${target} LIBRARY DESTINATION lib/tavra)
endfunction()

# tavra_tests(NAME DEPENDS <modules...>): one test executable per folder of tests/.
# By default ctest lists every test case as a test of its own (one process each, so a report
# names each case). With TAVRA_TEST_WHOLE_SUITES, ctest runs each executable once: the sanitized
# builds pay Qt's start-up once per suite, and GoogleTest's own output names a failing case.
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
  # Parameterised fixtures sit in anonymous namespaces; in a unity batch GCC warns about every one.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>
                         ${TAVRA_AUX_CXX_FLAGS})
  # A later -O wins: the reference computations keep the modules' optimisation. They compile apart
  # from the unity batches and without the shared header, which was made for the tests' level.
  if(TAVRA_REFERENCE_CXX_FLAGS)
    set(refs ${srcs})
    list(FILTER refs INCLUDE REGEX "References\\.cpp$")
    if(refs)
      set_source_files_properties(${refs} PROPERTIES COMPILE_OPTIONS "${TAVRA_REFERENCE_CXX_FLAGS}"
                                  SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE TAVRA_SCREENS_DIR="${TAVRA_SCREENS_DIR}"
                             TAVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF UNITY_BUILD ${TAVRA_UNITY})
  target_precompile_headers(${target} REUSE_FROM tavra_test_pch)
  # A suite may run under a launcher of its own (TAVRA_TEST_LAUNCHER_<name>: a command and its
  # arguments before the test executable), for the listing of its cases as for each run.
  set(launcher ${TAVRA_TEST_LAUNCHER_${name}})
  if(launcher)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  if(TAVRA_TEST_WHOLE_SUITES AND TAVRA_TEST_SHARDS_${name})
    # A suite that mostly waits (for a program under Xvfb) runs as shards, each a GoogleTest shard
    # of its cases: tests_<name>_0, _1, ... Each takes one "waiting" slot of the resources test.sh
    # gives ctest (tests/ctest-resources.json: two), so two of them wait beside the suites that
    # keep the CPUs busy.
    set(shards ${TAVRA_TEST_SHARDS_${name}})
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${target}_${i} COMMAND ${launcher} $<TARGET_FILE:${target}> --gtest_color=no)
      set_tests_properties(${target}_${i} PROPERTIES
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
                           RESOURCE_GROUPS "waiting:1" LABELS ${name})
    endforeach()
  elseif(TAVRA_TEST_WHOLE_SUITES)
    add_test(NAME ${target} COMMAND ${launcher} $<TARGET_FILE:${target}> --gtest_color=no)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         LABELS ${name})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         LABELS ${name})
  endif()
endfunction()
