# Build conventions shared by every deliverable.
#
#   native: the portable core as static libraries, its tests under ASan/UBSan
#   win64:  the product (DLLs without "lib" prefix, one program folder), tests under Wine
#   fuzz:   libFuzzer targets over the portable core (clang)

set(SOMNARA_SOURCE_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

# Unity builds of the test programs: each program's sources compiled a batch at a time, so that
# GoogleTest and the headers they share are read once a batch. The product's libraries and DLLs
# are built a source at a time, as they ship. A test source that cannot share a batch sets
# SKIP_UNITY_BUILD_INCLUSION beside its target.
option(SOMNARA_UNITY "Compile each test program's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
include_directories(${SOMNARA_SOURCE_ROOT} ${SOMNARA_SOURCE_ROOT}/include)

if(SOMNARA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "the fuzz build needs clang")
  endif()
  # Optimised as libFuzzer advises: unoptimised code runs the harnesses several times slower,
  # and the asserts stay (the build type keeps Debug). Undefined behaviour stops the run, so the
  # corpus replay of the test run fails on it as it does on a memory fault.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(WIN32)
  # No debug information unless asked for (-DSOMNARA_DEBUG_INFO=ON): it made most of the
  # build's time and size.
  option(SOMNARA_DEBUG_INFO "Windows build: debug information in the programs and DLLs" OFF)
  if(NOT SOMNARA_DEBUG_INFO)
    foreach(lang C CXX RC)
      string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    endforeach()
  endif()
  # One folder laid out as the installed program folder, so DLLs load by name.
  set(SOMNARA_BIN ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SOMNARA_BIN})
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SOMNARA_BIN})
  set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  file(MAKE_DIRECTORY ${SOMNARA_BIN}/COND/DEFAULT ${SOMNARA_BIN}/HELP)
  # No toolchain DLL travels with the binaries.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # GoogleTest's own sources keep the default character set (<chrono> holds characters
  # that code page 932 lacks), so it is added before our compile options.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(SOMNARA_GTEST gtest gtest_main)
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932 -Wall -Wextra)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
else()
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932 -Wall -Wextra)
  if(SOMNARA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  find_package(GTest REQUIRED)
  set(SOMNARA_GTEST GTest::gtest GTest::gtest_main)
endif()

enable_testing()

# Pictures of windows and pages (tests, tools/run) are PNG files deflated by zlib, linked
# statically in the cross build so that no zlib1.dll travels with the binaries.
if(WIN32 AND NOT SOMNARA_FUZZ)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_library(pngwriter STATIC ${SOMNARA_SOURCE_ROOT}/tools/screenshot/png.cpp)
  target_link_libraries(pngwriter PUBLIC ZLIB::ZLIB)
endif()

# somnara_core(<name> SOURCES ... [LIBS ...]): portable code, a static library in every build.
function(somnara_core name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# somnara_dll(<NAME> DEF <file> SOURCES ... [LIBS ...] [CORE <target>]): a product DLL (cross
# build only).
#   [CORE <target>]: the DLL holds every source of that portable core, compiled with the same
#   options: it takes the core's objects instead of compiling them a second time.
function(somnara_dll name)
  cmake_parse_arguments(A "" "DEF;CORE" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  if(A_CORE)
    get_target_property(core_sources ${A_CORE} SOURCES)
    foreach(src IN LISTS core_sources)
      list(FIND A_SOURCES ${src} at)
      if(at LESS 0)
        message(FATAL_ERROR "${name}: ${src} of ${A_CORE} is not one of its sources")
      endif()
      list(REMOVE_AT A_SOURCES ${at})
    endforeach()
    list(APPEND A_SOURCES $<TARGET_OBJECTS:${A_CORE}>)
  endif()
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} IMPORT_PREFIX "" IMPORT_SUFFIX ".dll.a")
  # Each DLL's export table is checked against its .def under Wine.
  configure_file(${A_DEF} ${SOMNARA_BIN}/defs/${name}.def COPYONLY)
  add_test(NAME exports.${name} COMMAND exportcheck ${name}.dll defs/${name}.def WORKING_DIRECTORY ${SOMNARA_BIN})
  set_tests_properties(exports.${name} PROPERTIES TIMEOUT 60)
endfunction()

# The test programs' own code in the cross build: unoptimised, as in the native build (the
# product's DLLs and libraries that they test keep their optimisation).
set(SOMNARA_TEST_OPTIONS "")
if(WIN32 AND NOT SOMNARA_DEBUG_INFO)
  set(SOMNARA_TEST_OPTIONS -O0)
endif()

# The headers every test program reads, precompiled once a build: GoogleTest, and for the
# window tests of the cross build the Windows headers too.
if(NOT SOMNARA_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/somnara_test_pch.cpp "")
  add_library(somnara_test_pch STATIC ${CMAKE_BINARY_DIR}/somnara_test_pch.cpp)
  target_link_libraries(somnara_test_pch PRIVATE ${SOMNARA_GTEST})
  target_compile_options(somnara_test_pch PRIVATE ${SOMNARA_TEST_OPTIONS})
  target_precompile_headers(somnara_test_pch PRIVATE <gtest/gtest.h>)
  if(WIN32)
    add_library(somnara_test_pch_win STATIC ${CMAKE_BINARY_DIR}/somnara_test_pch.cpp)
    target_link_libraries(somnara_test_pch_win PRIVATE ${SOMNARA_GTEST})
    target_compile_options(somnara_test_pch_win PRIVATE ${SOMNARA_TEST_OPTIONS})
    target_precompile_headers(somnara_test_pch_win PRIVATE <windows.h> <gtest/gtest.h>)
  endif()
endif()

# somnara_test(<name> SOURCES ... [LIBS ...] [NATIVE_ONLY] [WIN_ONLY]): one GoogleTest program, one CTest entry.
function(somnara_test name)
  cmake_parse_arguments(A "NATIVE_ONLY;WIN_ONLY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(SOMNARA_FUZZ OR (A_NATIVE_ONLY AND WIN32) OR (A_WIN_ONLY AND NOT WIN32))
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${SOMNARA_GTEST})
  if(SOMNARA_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  if(A_WIN_ONLY)
    target_precompile_headers(${name} REUSE_FROM somnara_test_pch_win)
  else()
    target_precompile_headers(${name} REUSE_FROM somnara_test_pch)
  endif()
  if(WIN32)
    target_compile_options(${name} PRIVATE ${SOMNARA_TEST_OPTIONS})
    set(wd ${SOMNARA_BIN})
  else()
    set(wd ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${wd})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  # A program given more than the usual time is one of the long ones: CTest starts it first, so
  # that it does not run alone at the end of a run with no times of an earlier run to go by.
  if(A_TIMEOUT GREATER 300)
    set_tests_properties(${name} PROPERTIES COST ${A_TIMEOUT})
  endif()
endfunction()

# somnara_own_desktop(<test> ...): Wine tests that need the desktop to themselves (the focus, the
# activation, mouse capture, the clipboard, a window class looked for on the desktop). Each runs
# with a Wine server and prefix of its own, one of the test run's desktops (the CTest resource
# "desktops"), so that such tests still run side by side. Run without the test command's resource
# file, cmake/wine-run runs them one at a time.
function(somnara_own_desktop)
  foreach(test ${ARGN})
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "desktops:1" ENVIRONMENT SOMNARA_OWN_DESKTOP=1)
  endforeach()
endfunction()

# somnara_on_screen(<program> <WIDTHxHEIGHT> <filter>): the tests of a Wine program that <filter>
# names (the pictures of windows that fit their screen) once more on a screen of that size, as
# the CTest entry <program>.<WIDTHxHEIGHT> (cmake/wine-run; the run itself is on 1024x768). A
# screen of another size is the whole prefix's, so the entry takes the prefix of the "screens"
# resource, which no other test uses.
function(somnara_on_screen program size filter)
  if(NOT TEST ${program})
    return()
  endif()
  set(test ${program}.${size})
  add_test(NAME ${test} COMMAND ${program} --gtest_brief=1 --gtest_filter=${filter} WORKING_DIRECTORY ${SOMNARA_BIN})
  set_tests_properties(${test} PROPERTIES TIMEOUT 300 RESOURCE_GROUPS "screens:1" ENVIRONMENT_MODIFICATION
                                          "SOMNARA_SCREEN_SIZE=set:${size}")
endfunction()

# somnara_uses_demo_night(<test> ...): Wine tests that open the native build's demo night, read
# through the Z: drive (SOMNARA_DEMO_NIGHT).
function(somnara_uses_demo_night)
  foreach(test ${ARGN})
    target_compile_definitions(${test} PRIVATE SOMNARA_DEMO_NIGHT="Z:${SOMNARA_SOURCE_ROOT}/build/native/demo-night.DAT")
  endforeach()
endfunction()

# somnara_under_test(<var> DLL <targets> CORE <targets>): what a test that goes through the
# exports links: the product DLLs in the cross build (run under Wine), the portable cores natively.
function(somnara_under_test var)
  cmake_parse_arguments(A "" "" "DLL;CORE" ${ARGN})
  if(WIN32)
    set(${var} ${A_DLL} PARENT_SCOPE)
  else()
    set(${var} ${A_CORE} PARENT_SCOPE)
  endif()
endfunction()

# somnara_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>): a fuzz target. The fuzz build
# (clang) links it with libFuzzer, for fuzzing runs (tools/fuzz); the native sanitizer build
# links the same harness with a small driver that runs each corpus input once, the test run's
# corpus replay. Both list it with its corpus in fuzzers.txt.
function(somnara_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(SOMNARA_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(NOT WIN32)
    add_executable(${name} ${A_SOURCES} ${SOMNARA_SOURCE_ROOT}/platform/fuzzing/replay.cpp)
  else()
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY SOMNARA_FUZZERS "$<TARGET_FILE:${name}> ${A_CORPUS}")
endfunction()
