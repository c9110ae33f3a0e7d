# Installation: the core library with its header, CMake package and pkg-config file, the
# wrapper, the control module, the programs, the bundled data under share/geokern and the
# manual page of geoxf.
#   cmake --install build --prefix PREFIX        (or: make install PREFIX=...)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GEOKERN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/geokern)
set(GEOKERN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/GeoKern)
set(GEOKERN_INSTALL_PCDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The installed core and wrapper find the installed data from their own files, so the tree
# works wherever it is put; these are the relative ways from the library and program folders.
file(RELATIVE_PATH GEOKERN_DATA_FROM_LIB /${CMAKE_INSTALL_LIBDIR} /${GEOKERN_INSTALL_DATADIR})
file(RELATIVE_PATH GEOKERN_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${GEOKERN_INSTALL_DATADIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/core/tables/tabdir.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  GEOKERN_DATA_FROM_LIB="${GEOKERN_DATA_FROM_LIB}" GEOKERN_DATA_FROM_BIN="${GEOKERN_DATA_FROM_BIN}")
target_compile_definitions(GEOXFLIB PRIVATE GEOXF_DATA_FROM_LIB="${GEOKERN_DATA_FROM_LIB}")

target_include_directories(GeoKern PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS GeoKern EXPORT GeoKernTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)
install(FILES ${CMAKE_SOURCE_DIR}/core/include/geokern.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT GeoKernTargets NAMESPACE GeoKern:: DESTINATION ${GEOKERN_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/GeoKernConfig.cmake.in
  ${CMAKE_BINARY_DIR}/GeoKernConfig.cmake INSTALL_DESTINATION ${GEOKERN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/GeoKernConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/GeoKernConfig.cmake ${CMAKE_BINARY_DIR}/GeoKernConfigVersion.cmake
  DESTINATION ${GEOKERN_INSTALL_CMAKEDIR})

# pkg-config: the prefix is taken from where the file lies, so a moved tree stays right.
file(RELATIVE_PATH GEOKERN_PC_TO_PREFIX /${GEOKERN_INSTALL_PCDIR} /)
string(REGEX REPLACE "/$" "" GEOKERN_PC_TO_PREFIX "${GEOKERN_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/geokern.pc.in ${CMAKE_BINARY_DIR}/geokern.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/geokern.pc DESTINATION ${GEOKERN_INSTALL_PCDIR})

# The wrapper loads libGeoKern.so beside itself; the control and the demonstration program
# find the wrapper beside themselves or in ../lib. The core carries no run path: the wrapper
# checks its size against the core of the same build, so it is installed unchanged.
set_target_properties(GEOXFOCX PROPERTIES INSTALL_RPATH "$ORIGIN")
file(RELATIVE_PATH GEOKERN_LIB_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(trdemo PROPERTIES INSTALL_RPATH "$ORIGIN/${GEOKERN_LIB_FROM_BIN}")
install(TARGETS GEOXFLIB GEOXFOCX LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/wrapper/geoxflib.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS trdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(src ${TOOL_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  target_compile_definitions(${name} PRIVATE GEOKERN_VERSION="${PROJECT_VERSION}")
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${GEOKERN_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/geoxf.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
