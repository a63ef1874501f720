# Real clients over a test link (delay, jitter, stalls) against the real server, and the program that
# measures logins and frame rates over such links for scripts/link_figures.sh.
if(TARGET skarn_client_core AND TARGET Skarn_Server)
  foreach(program link_e2e_tests link_figures)
    if(program STREQUAL link_e2e_tests)
      add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/link_e2e_test.cpp)
      target_link_libraries(${program} PRIVATE GTest::gtest_main)
    else()
      add_executable(${program} ${CMAKE_CURRENT_SOURCE_DIR}/link_figures.cpp)
    endif()
    target_sources(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/battle_steps.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/lobby_client_process.cpp)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${program} PRIVATE skarn_test_support GTest::gtest Threads::Threads)
    target_compile_definitions(${program} PRIVATE SKARN_BIN_DIR="${SKARN_BIN_DIR}"
                                                  SKARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  SKARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(${program} battle_e2e_client lobby_e2e_client Skarn_Server)
    if(TARGET skarn_assets)
      add_dependencies(${program} skarn_assets)
    endif()
  endforeach()
  gtest_discover_tests(link_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS link_e2e_tests TIMEOUT 240)
endif()
