target_link_libraries(${name} PRIVATE gkplatform)
# A real shared library to load: the core as built here.
add_dependencies(${name} GeoKern)
target_compile_definitions(${name} PRIVATE GK_TEST_CORE_FILE="$<TARGET_FILE:GeoKern>")
