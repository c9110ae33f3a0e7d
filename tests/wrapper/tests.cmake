# Wrapper tests: linked to GEOXFLIB, which finds the core built here beside itself. Fixture
# directories hold copies of the wrapper next to other cores (the fake core of fake_core.cpp,
# one without settabdir, one with the batch entry gd_trans_n, the real core with bytes added,
# the real core beside a renamed wrapper); the tests load those copies at run time. Defined
# once for the folder.
set(GEOXF_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/wrapper_fixtures)
if(NOT TARGET wrapper_fixtures)
  foreach(variant fake noexport fakebatch)
    add_library(wrapper_core_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_core.cpp)
    set_target_properties(wrapper_core_${variant} PROPERTIES OUTPUT_NAME GeoKern
                          LIBRARY_OUTPUT_DIRECTORY ${GEOXF_FIXTURES}/${variant})
    target_include_directories(wrapper_core_${variant} PRIVATE ${CMAKE_SOURCE_DIR}/core/include)
  endforeach()
  target_compile_definitions(wrapper_core_noexport PRIVATE FAKE_CORE_WITHOUT_SETTABDIR)
  target_compile_definitions(wrapper_core_fakebatch PRIVATE FAKE_CORE_WITH_TRANS_N)
  add_custom_command(
    OUTPUT ${GEOXF_FIXTURES}/fixtures.stamp
    COMMAND ${CMAKE_COMMAND} -DWRAPPER=$<TARGET_FILE:GEOXFLIB> -DCORE=$<TARGET_FILE:GeoKern>
            -DDIR=${GEOXF_FIXTURES} -P ${CMAKE_CURRENT_LIST_DIR}/fixtures.cmake
    DEPENDS GEOXFLIB GeoKern ${CMAKE_CURRENT_LIST_DIR}/fixtures.cmake
    COMMENT "Wrapper test fixtures"
    VERBATIM)
  add_custom_target(wrapper_fixtures DEPENDS ${GEOXF_FIXTURES}/fixtures.stamp)
  add_dependencies(wrapper_fixtures wrapper_core_fake wrapper_core_noexport
                   wrapper_core_fakebatch)
endif()
target_link_libraries(${name} PRIVATE GEOXFLIB ${CMAKE_DL_LIBS})
# RUNPATH, not RPATH: the program's search path must not reach the wrapper's run-time loads.
target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
add_dependencies(${name} wrapper_fixtures)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/wrapper)
target_compile_definitions(${name} PRIVATE GEOXF_TEST_FIXTURES="${GEOXF_FIXTURES}"
                           GEOXF_TEST_CORE="$<TARGET_FILE:GeoKern>")
