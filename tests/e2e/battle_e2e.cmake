# The battle from end to end: the battle driver (the lobby driver's commands plus the battle's) as two
# real clients against the real server.
if(TARGET skarn_client_core AND TARGET Skarn_Server)
  add_executable(battle_e2e_client ${CMAKE_CURRENT_SOURCE_DIR}/battle_e2e_client.cpp)
  set_target_properties(battle_e2e_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(battle_e2e_client PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,skarn_client_core>")
  target_include_directories(battle_e2e_client PRIVATE ${CMAKE_SOURCE_DIR})

  add_executable(battle_e2e_tests ${CMAKE_CURRENT_SOURCE_DIR}/battle_two_clients_test.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/battle_steps.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/lobby_client_process.cpp)
  set_target_properties(battle_e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(battle_e2e_tests PRIVATE skarn_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(battle_e2e_tests PRIVATE SKARN_BIN_DIR="${SKARN_BIN_DIR}"
                                                      SKARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                      SKARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(battle_e2e_tests battle_e2e_client lobby_e2e_client Skarn_Server)
  if(TARGET skarn_assets)
    add_dependencies(battle_e2e_tests skarn_assets)
  endif()
  gtest_discover_tests(battle_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS battle_e2e_tests TIMEOUT 180)
endif()
