# The bundled ITRF data is what its generators make from the transcribed tables and the
# PB2002 outlines (defined once for the folder).
if(NOT GEOKERN_ITRF_DATA_TESTS)
  set(GEOKERN_ITRF_DATA_TESTS ON)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_FOUND)
    add_test(NAME itrf_data_generated_manager_gps
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_manager_gps.py --compare
                     ${CMAKE_SOURCE_DIR}/data/manager.gps)
    add_test(NAME itrf_data_generated_plates
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_plates.py --compare
                     ${CMAKE_SOURCE_DIR}/data/plates/PB2002_plates.dig.txt
                     ${CMAKE_SOURCE_DIR}/data/plates/plate_list.txt
                     ${CMAKE_SOURCE_DIR}/data/plates/itrf_plat.txt)
  endif()
endif()
