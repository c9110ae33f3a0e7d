# Lays out the wrapper test fixtures in DIR from the built WRAPPER and CORE:
#   fake/      wrapper + fake core (built there)       noexport/  wrapper + core without settabdir
#   fakebatch/ wrapper + fake core with gd_trans_n
#   foreign/   wrapper + the real core with a line added (another size, still loadable)
#   renamed/   the real core + the wrapper under another name (no look beside itself)
file(MAKE_DIRECTORY "${DIR}/foreign" "${DIR}/renamed" "${DIR}/fakebatch")
foreach(d fake noexport foreign fakebatch)
  file(COPY_FILE "${WRAPPER}" "${DIR}/${d}/libGEOXFLIB.so")
endforeach()
file(COPY_FILE "${CORE}" "${DIR}/foreign/libGeoKern.so")
file(APPEND "${DIR}/foreign/libGeoKern.so" "GEOXFLIB test fixture: foreign size\n")
file(COPY_FILE "${CORE}" "${DIR}/renamed/libGeoKern.so")
file(COPY_FILE "${WRAPPER}" "${DIR}/renamed/libGEOXFLIB_other.so")
file(TOUCH "${DIR}/fixtures.stamp")
