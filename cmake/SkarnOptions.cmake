# Warnings, sanitizers and the helper that every library target uses.
add_compile_options(-Wall -Wextra)

if(SKARN_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(SKARN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(SKARN_SANITIZE)
  message(FATAL_ERROR "SKARN_SANITIZE must be address, thread or empty")
endif()

if(SKARN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SKARN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# skarn_library(NAME DIR [EXCLUDE file...]): a static library of every .cpp below DIR (none while DIR has no sources).
function(skarn_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# skarn_test(NAME DIR LIBS...): one GoogleTest program of every .cpp below DIR.
function(skarn_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE SKARN_BIN_DIR="${SKARN_BIN_DIR}" SKARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             SKARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()

# skarn_imgui_backends(TARGET): Dear ImGui's SDL2 and OpenGL3 back ends, built into TARGET against the
# installed headers; OpenGL comes from epoxy, so the back end's own loader stays out.
function(skarn_imgui_backends target)
  set(backend_dir /usr/share/doc/libimgui-dev/examples/backends)
  set(backend_sources ${backend_dir}/imgui_impl_sdl.cpp ${backend_dir}/imgui_impl_opengl3.cpp)
  target_sources(${target} PRIVATE ${backend_sources})
  set_source_files_properties(${backend_sources} PROPERTIES COMPILE_OPTIONS "-w")
  set_source_files_properties(${backend_dir}/imgui_impl_opengl3.cpp PROPERTIES
    COMPILE_DEFINITIONS IMGUI_IMPL_OPENGL_LOADER_CUSTOM COMPILE_OPTIONS "-w;-include;epoxy/gl.h")
  target_include_directories(${target} PUBLIC /usr/include/imgui/backends)
endfunction()
