# The build options every project target shares and the functions that create the targets.

set(SKARN_SANITIZERS "" address thread)
set(sanitize_help "Sanitizer build: empty for none, address (ASan + UBSan) or thread")
# Build folders configured while this was a boolean option hold OFF.
get_property(sanitize_type CACHE SKARN_SANITIZE PROPERTY TYPE)
if(sanitize_type STREQUAL "BOOL")
  set(SKARN_SANITIZE "" CACHE STRING "${sanitize_help}" FORCE)
endif()
set(SKARN_SANITIZE "" CACHE STRING "${sanitize_help}")
set_property(CACHE SKARN_SANITIZE PROPERTY STRINGS ${SKARN_SANITIZERS})
if(NOT SKARN_SANITIZE IN_LIST SKARN_SANITIZERS)
  message(FATAL_ERROR "SKARN_SANITIZE is '${SKARN_SANITIZE}'; it must be empty, address or thread")
endif()
if(SKARN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SKARN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# Linked by every target below: warnings, the sanitizer, and SKARN_ASSERT aborting in debug, sanitizer
# and fuzz builds (test runs ask for it through SKARN_ASSERT=abort in the environment).
add_library(skarn_build_options INTERFACE)
target_compile_options(skarn_build_options INTERFACE -Wall -Wextra)
if(SKARN_SANITIZE STREQUAL "address")
  set(sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(SKARN_SANITIZE STREQUAL "thread")
  set(sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
endif()
target_compile_options(skarn_build_options INTERFACE ${sanitizer_flags})
target_link_options(skarn_build_options INTERFACE ${sanitizer_flags})
if(SKARN_SANITIZE OR SKARN_FUZZ)
  target_compile_definitions(skarn_build_options INTERFACE SKARN_ASSERT_ABORTS)
else()
  target_compile_definitions(skarn_build_options INTERFACE $<$<CONFIG:Debug>:SKARN_ASSERT_ABORTS>)
endif()

# skarn_library(NAME DIR [EXCLUDE file...]): a static library of every .cpp below DIR.
function(skarn_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "skarn_library(${name}): no sources below ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE skarn_build_options)
endfunction()

# skarn_program(NAME SOURCES file... [LIBS lib...] [OUTPUT_DIRECTORY dir]): an executable (in the
# program folder unless told otherwise).
function(skarn_program name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} skarn_build_options)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
endfunction()

# skarn_test_program(NAME SOURCES file... LIBS lib... [DEPENDS target...] [LABEL l] [TIMEOUT s]
# [RUN_SERIAL]): a GoogleTest program in build/tests whose tests ctest runs with SKARN_ASSERT=abort,
# labelled NAME unless told.
function(skarn_test_program name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "TIMEOUT;LABEL" "SOURCES;LIBS;DEPENDS" ${ARGN})
  skarn_program(${name} SOURCES ${ARG_SOURCES} OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                LIBS ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE SKARN_BIN_DIR="${SKARN_BIN_DIR}" SKARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             SKARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  set(properties LABELS ${ARG_LABEL} ENVIRONMENT SKARN_ASSERT=abort)
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# skarn_test(NAME DIR LIBS...): one GoogleTest program of every .cpp below DIR.
function(skarn_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "skarn_test(${name}): no tests below ${dir}")
  endif()
  skarn_test_program(${name} SOURCES ${sources} LIBS ${ARGN})
endfunction()

# skarn_process_test(NAME SOURCES file... [DRIVERS target...] ...): a GoogleTest program that starts
# the real server and, for end-to-end tests, the real client drivers; both are built before it.
function(skarn_process_test name)
  cmake_parse_arguments(ARG "" "" "DRIVERS" ${ARGN})
  skarn_test_program(${name} ${ARG_UNPARSED_ARGUMENTS} DEPENDS ${ARG_DRIVERS} Skarn_Server skarn_assets)
endfunction()

# skarn_imgui_backends(TARGET): Dear ImGui's SDL2 and OpenGL3 back ends, built into TARGET against the
# installed headers; OpenGL comes from epoxy, so the back end's own loader stays out. Debian ships the
# back end sources with libimgui-dev's examples.
function(skarn_imgui_backends target)
  find_path(SKARN_IMGUI_BACKEND_INCLUDE_DIR imgui_impl_sdl.h HINTS ${IMGUI_INCLUDE_DIRS}
            PATH_SUFFIXES backends imgui/backends)
  find_file(SKARN_IMGUI_SDL_SOURCE imgui_impl_sdl.cpp PATHS /usr/share/doc/libimgui-dev/examples
            PATH_SUFFIXES backends)
  find_file(SKARN_IMGUI_OPENGL3_SOURCE imgui_impl_opengl3.cpp PATHS /usr/share/doc/libimgui-dev/examples
            PATH_SUFFIXES backends)
  foreach(found SKARN_IMGUI_BACKEND_INCLUDE_DIR SKARN_IMGUI_SDL_SOURCE SKARN_IMGUI_OPENGL3_SOURCE)
    if(NOT ${found})
      message(FATAL_ERROR "Dear ImGui's SDL2 and OpenGL3 back ends were not found (${found}); install "
                          "libimgui-dev (scripts/setup.sh) or set ${found}")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${SKARN_IMGUI_SDL_SOURCE} ${SKARN_IMGUI_OPENGL3_SOURCE})
  set_source_files_properties(${SKARN_IMGUI_SDL_SOURCE} PROPERTIES COMPILE_OPTIONS "-w")
  set_source_files_properties(${SKARN_IMGUI_OPENGL3_SOURCE} PROPERTIES
    COMPILE_DEFINITIONS IMGUI_IMPL_OPENGL_LOADER_CUSTOM COMPILE_OPTIONS "-w;-include;epoxy/gl.h")
  target_include_directories(${target} PUBLIC ${SKARN_IMGUI_BACKEND_INCLUDE_DIR})
endfunction()
