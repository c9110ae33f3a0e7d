# Control tests: the registry test is a pure client (it reaches the control only through the
# registry file and the module's path); the others use the module directly.
if(name STREQUAL "test_control_registry_test")
  target_link_libraries(${name} PRIVATE gkcom)
  add_dependencies(${name} GEOXFOCX)
else()
  target_link_libraries(${name} PRIVATE GEOXFOCX GEOXFLIB gkcom)
endif()
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/control ${CMAKE_SOURCE_DIR}/wrapper)
target_compile_definitions(${name} PRIVATE GEOXFOCX_MODULE="$<TARGET_FILE:GEOXFOCX>"
                           GEOKERN_BUILD_DIR="${CMAKE_BINARY_DIR}")
