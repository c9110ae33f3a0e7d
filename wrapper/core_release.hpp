// The release of the core this wrapper was built with: the size of libGeoKern.so as linked in
// the same build and the day it was made. Defined in a source generated after the core is
// linked (wrapper/core_release.cmake), so a matching pair loads without a question.
#ifndef GK_WRAPPER_CORE_RELEASE_HPP
#define GK_WRAPPER_CORE_RELEASE_HPP

namespace gk::wrapper {

extern const long kExpectedCoreSize;  // bytes
extern const int kExpectedCoreDay;
extern const int kExpectedCoreMonth;
extern const int kExpectedCoreYear;

}  // namespace gk::wrapper

#endif
