/*
 * Keeps the registry as a sorted map in memory and moves it to and from a text file. Readers load
 * it through read_registry(). Writers go through update_registry(), which holds a lock file while
 * it loads, runs the caller's change and saves. The sort order of the map is what lets a key and
 * the keys below it be found as a range.
 */
#include "registry.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef GKCOM_DEFAULT_REGISTRY
#define GKCOM_DEFAULT_REGISTRY "com-registry"
#endif

namespace gk::com {

std::string registry_path() {
  if (const char* env = std::getenv("GEOXF_COM_REGISTRY"); env != nullptr && *env != '\0') return env;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.geoxf/com-registry";
  return GKCOM_DEFAULT_REGISTRY;
}

namespace {

// A raw newline in a value would end its line early, and the rest would be read as another entry.
// unescape() reverses exactly these three forms.
std::string escape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

bool unescape(std::string_view v, std::string* out) {
  out->clear();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\') {
      *out += v[i];
      continue;
    }
    // A backslash at the very end has no partner, so the value is rejected rather than shortened.
    if (++i == v.size()) return false;
    switch (v[i]) {
      case '\\': *out += '\\'; break;
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      default: return false;
    }
  }
  return true;
}

// Creates the parent folder of the default location; a folder that cannot be made shows up as
// a failing write later.
void make_parent(const std::string& path) {
  // Only the last folder is made: for "/home/u/.geoxf/com-registry" that is "/home/u/.geoxf". A
  // path without a folder, or directly under the root, needs none.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  ::mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

Result Registry::load(const std::string& path) {
  path_ = path;
  entries_.clear();
  struct stat st {};
  // Checked before opening because the stream alone would not tell a missing file, which is a
  // valid empty registry, from one that cannot be reached.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? S_OK : REGDB_E_READREGDB;
  std::ifstream in(path, std::ios::binary);
  if (!in) return REGDB_E_READREGDB;
  std::string line, value;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    // The line is split at its first tab and the key must not be empty. If a key occurs twice, the
    // later line wins.
    if (tab == std::string::npos || tab == 0 || !unescape(std::string_view(line).substr(tab + 1), &value)) {
      entries_.clear();
      return REGDB_E_READREGDB;
    }
    entries_[line.substr(0, tab)] = value;
  }
  if (in.bad()) {
    entries_.clear();
    return REGDB_E_READREGDB;
  }
  return S_OK;
}

Result Registry::save() const {
  if (path_.empty()) return REGDB_E_WRITEREGDB;
  // The temporary file sits in the same folder, since rename() can replace a file atomically only
  // within one file system. The process id keeps two processes from sharing a name.
  const std::string tmp = path_ + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return REGDB_E_WRITEREGDB;
    out << "# gkcom registry: key<TAB>value per line\n";
    for (const auto& [k, v] : entries_) out << k << '\t' << escape(v) << '\n';
    // Flushing first brings buffered write errors, such as a full disk, to light before the old
    // file is replaced.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return REGDB_E_WRITEREGDB;
    }
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    std::remove(tmp.c_str());
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

// The pointer refers into the map: it is valid until that entry is erased, and set() on the same
// key changes the text it shows.
const std::string* Registry::get(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// Keys are saved without escaping, so a key must hold no tab or newline, and must not be empty or
// begin with '#'.
void Registry::set(std::string_view key, std::string_view value) {
  entries_.insert_or_assign(std::string(key), std::string(value));
}

size_t Registry::erase_tree(std::string_view key) {
  size_t n = 0;
  const std::string below = std::string(key) + "/";
  // Unrelated keys can sort between `key` and its children because '.' and '-' come before '/'.
  // Erasing "ProgID/Geo" meets "ProgID/Geo.1" before "ProgID/Geo/CLSID", so it must step over the
  // former and stop only past the "ProgID/Geo/" range.
  for (auto it = entries_.lower_bound(key); it != entries_.end();) {
    if (it->first == key || it->first.starts_with(below)) {
      it = entries_.erase(it);
      ++n;
    } else if (it->first > below && !it->first.starts_with(below)) {
      break;
    } else {
      ++it;
    }
  }
  return n;
}

std::vector<std::string> Registry::keys_below(std::string_view key) const {
  std::vector<std::string> out;
  const std::string below = std::string(key) + "/";
  for (auto it = entries_.lower_bound(below); it != entries_.end() && it->first.starts_with(below); ++it)
    out.push_back(it->first);
  return out;
}

Result read_registry(Registry* out) { return out->load(registry_path()); }

Result update_registry(const std::function<Result(Registry&)>& change) {
  const std::string path = registry_path();
  // The default location's folder may not exist yet; a set location is the caller's to provide.
  if (const char* env = std::getenv("GEOXF_COM_REGISTRY"); env == nullptr || *env == '\0')
    make_parent(path);
  // The lock is on a separate file because save() replaces the registry file itself, and a lock
  // held on the replaced file would no longer exclude others. `change` must not call
  // update_registry() again, as the second lock would wait for the first forever.
  const std::string lock_path = path + ".lock";
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return REGDB_E_WRITEREGDB;
  Result r = S_OK;
  if (::flock(fd, LOCK_EX) != 0) {
    r = REGDB_E_WRITEREGDB;
  } else {
    Registry reg;
    r = reg.load(path);
    if (succeeded(r)) r = change(reg);
    if (succeeded(r)) {
      const Result w = reg.save();
      if (failed(w)) r = w;
    }
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return r;
}

}  // namespace gk::com
