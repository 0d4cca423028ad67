# Build conventions shared by every deliverable.
#
#   native: the portable core as static libraries, its tests under ASan/UBSan
#   win64:  the product (DLLs without "lib" prefix, one program folder), tests under Wine
#   fuzz:   libFuzzer targets over the portable core (clang)

set(SOMNARA_SOURCE_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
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

# somnara_dll(<NAME> DEF <file> SOURCES ... [LIBS ...]): a product DLL (cross build only).
function(somnara_dll name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} IMPORT_PREFIX "" IMPORT_SUFFIX ".dll.a")
  # Each DLL's export table is checked against its .def under Wine.
  configure_file(${A_DEF} ${SOMNARA_BIN}/defs/${name}.def COPYONLY)
  add_test(NAME exports.${name} COMMAND exportcheck ${name}.dll defs/${name}.def WORKING_DIRECTORY ${SOMNARA_BIN})
  set_tests_properties(exports.${name} PROPERTIES TIMEOUT 60)
endfunction()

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
  if(WIN32)
    set(wd ${SOMNARA_BIN})
  else()
    set(wd ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${wd})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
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

# somnara_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>): a libFuzzer target (fuzz build only).
function(somnara_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT SOMNARA_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SOMNARA_FUZZERS "$<TARGET_FILE:${name}> ${A_CORPUS}")
endfunction()
