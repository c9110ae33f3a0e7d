// The registry file of gkcom: where class ids, ProgIDs and type libraries are registered.
//
// Location (a setting): the environment variable GEOXF_COM_REGISTRY when set and not empty;
// otherwise "$HOME/.geoxf/com-registry"; without HOME, "com-registry" in the build directory
// (GKCOM_DEFAULT_REGISTRY). The file is trusted configuration, like a system registry: the
// server paths it holds are loaded as they stand.
//
// Format: Latin-1 text, one entry per line, "key<TAB>value". Keys are paths joined by '/'
// ("CLSID/{...}/InprocServer"); a value may be empty; in values backslash, tab and newline are
// written as "\\", "\t" and "\n". Lines starting with '#' are comments. Any other line is an
// error: a damaged file is reported (REGDB_E_READREGDB), never half read.
//
// Keys written by registration (selfreg):
//   CLSID/{clsid}                   type name
//   CLSID/{clsid}/InprocServer      absolute path of the server module
//   CLSID/{clsid}/ThreadingModel    "Apartment"
//   CLSID/{clsid}/ProgID            the ProgID
//   CLSID/{clsid}/Control           "" (present for controls)
//   CLSID/{clsid}/MiscStatus        decimal status flags (controls)
//   CLSID/{clsid}/ToolboxBitmap     "<module path>,<resource>" (controls)
//   CLSID/{clsid}/TypeLib, /Version the type library and its version "1.0"
//   ProgID/<progid>                 type name
//   ProgID/<progid>/CLSID           {clsid}
//   TypeLib/{libid}/<maj.min>       library name; below it Path, Resource, HelpString, HelpFile,
//                                   HelpDir
//   Interface/{iid}                 interface name; below it TypeLib and Version
#ifndef GK_PLATFORM_COM_REGISTRY_HPP
#define GK_PLATFORM_COM_REGISTRY_HPP

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gkcom.hpp"

namespace gk::com {

// The registry file's path by the rules above.
std::string registry_path();

class Registry {
 public:
  // Reads `path`; a missing file is an empty registry. REGDB_E_READREGDB on an unreadable or
  // malformed file.
  Result load(const std::string& path);
  // Writes the whole registry to the path it was loaded from, replacing the file atomically.
  Result save() const;

  const std::string* get(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  // Removes `key` and every key below it; returns the number removed.
  size_t erase_tree(std::string_view key);
  // Keys directly or indirectly below `key`.
  std::vector<std::string> keys_below(std::string_view key) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::string path_;
  std::map<std::string, std::string, std::less<>> entries_;
};

// Reads the registry file at registry_path().
Result read_registry(Registry* out);
// Read, change and write back under an exclusive lock on "<path>.lock", so that two registering
// processes never lose each other's entries. A failing `change` leaves the file as it was.
Result update_registry(const std::function<Result(Registry&)>& change);

}  // namespace gk::com

#endif
