// GEOXFOCX: the coordinate transformation control, a gkcom server module (libGEOXFOCX.so).
//
// A client creates the control by its ProgID "GEOXFOCX.GEOXFLIBCtrl.1" (gk::com client helper),
// sets InputProjection, OutputProjection and XI, YI, ZI, calls Transform and reads XO, YO, ZO.
// Everything goes through the dispatch interface _DGEOXFLIB, by id or by name; the ids, class
// ids and resource numbers below are fixed for clients. Coordinates are in the labels' units
// (metres; radians for geographic labels), x easting/longitude first, as the wrapper orders them.
#ifndef GK_CONTROL_GEOXFOCX_HPP
#define GK_CONTROL_GEOXFOCX_HPP

#include "gkcom.hpp"

namespace geoxfocx {

// Stable identifiers, published with the first release.
inline constexpr gk::com::Guid LIBID_GEOXFOCXLib{0x4C872B5A, 0x8907, 0x42C0, {0x99, 0xAF, 0xE3, 0xCF, 0xB4, 0xC5, 0x59, 0x18}};
inline constexpr gk::com::Guid DIID__DGEOXFLIB{0x48F7A570, 0x6762, 0x43B5, {0xB6, 0x01, 0x3E, 0xA2, 0xAC, 0xC6, 0x89, 0xE0}};
inline constexpr gk::com::Guid DIID__DGEOXFLIBEvents{0x562AB150, 0x9720, 0x47CB, {0xAA, 0xBA, 0x97, 0x31, 0x87, 0x36, 0x93, 0x29}};
inline constexpr gk::com::Guid CLSID_GEOXFLIB{0xC33EA781, 0xB0F8, 0x4475, {0xA0, 0xD8, 0xEA, 0xA0, 0x1F, 0x72, 0x6E, 0xF4}};
inline constexpr gk::com::Guid CLSID_GEOXFLIBPropPage{0x5E7CE214, 0xDB4E, 0x4C4F, {0xBD, 0x28, 0x55, 0x51, 0xAE, 0xC1, 0xBD, 0xC7}};

inline constexpr const char* kProgIdControl = "GEOXFOCX.GEOXFLIBCtrl.1";
inline constexpr const char* kProgIdPropPage = "GEOXFOCX.GEOXFLIBPropPage.1";

// Members of _DGEOXFLIB.
enum DispIds : gk::com::DispId {
  DISPID_XI = 1,
  DISPID_YI = 2,
  DISPID_ZI = 3,
  DISPID_XO = 4,
  DISPID_YO = 5,
  DISPID_ZO = 6,
  DISPID_InputProjection = 7,
  DISPID_OutputProjection = 8,
  DISPID_Transform = 9,
  DISPID_InitGeoidLibrary = 10,
};

// Property page dialog: resource and edit-field ids.
enum PageIds : int {
  IDD_PROPPAGE_GEOXFLIB = 200,
  IDS_GEOXFLIB_PPG_CAPTION = 200,
  IDC_INPUT_PROJECTION = 201,
  IDC_XI = 202,
  IDC_YI = 203,
  IDC_ZI = 204,
  IDC_OUTPUT_PROJECTION = 209,
  IDC_XO = 210,
  IDC_YO = 211,
  IDC_ZO = 212,
};

// String and bitmap resources.
enum Resources : int { IDS_GEOXFLIB = 1, IDS_GEOXFLIB_PPG = 2, IDB_GEOXFLIB = 1 };

// The module's version resource.
struct VersionInfo {
  const char* file_description;
  const char* product_name;
  const char* internal_name;
  const char* original_filename;
  const char* file_version;
  bool ole_self_register;
};

}  // namespace geoxfocx

// Exports of the module: the gkcom server set (gkcom.hpp) and two resource look-ups.
#define GEOXFOCX_API __attribute__((visibility("default")))
extern "C" {
GEOXFOCX_API gk::com::Result DllGetClassObject(const gk::com::Guid* clsid, const gk::com::Guid* iid, void** out);
GEOXFOCX_API gk::com::Result DllCanUnloadNow();
// SELFREG_E_TYPELIB or SELFREG_E_CLASS when the registry file cannot take the entries.
GEOXFOCX_API gk::com::Result DllRegisterServer();
GEOXFOCX_API gk::com::Result DllUnregisterServer();
// Module start (GEOXF_InitLibrary; its failure refuses the module) and end.
GEOXFOCX_API gk::com::Result DllModuleAttach();
GEOXFOCX_API void DllModuleDetach();
// The embedded type library is resource 1.
GEOXFOCX_API const gk::com::TypeLibInfo* DllGetTypeLib(int resource);
// Resource string by number ("" when none).
GEOXFOCX_API const char* DllLoadString(int id);
GEOXFOCX_API const geoxfocx::VersionInfo* DllGetVersionInfo();
}

#endif
