// 8.3 short names for host directory entries: which host names keep their own
// name, the stable BASE~N.EXT aliases of the others, and a cache of each
// directory's names keyed by its host path.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc::dosfs {

// Upper case in code page 437: ASCII letters and the accented letters that have
// a capital in the code page.
uint8_t cp437_upper(uint8_t b);
// Whether DOS allows the byte in a file name (blank, dot and " * + , / : ; < = > ?
// [ \ ] | and controls are not).
bool dos_name_char(uint8_t b);
// A host name (UTF-8) in code page 437; false when it is not valid UTF-8 or has a
// character the code page lacks.
bool host_to_cp437(std::string_view utf8, std::string* out);
// The upper-cased code page 437 form of a host name when it fits 8.3 as it is.
bool fits_8_3(std::string_view host_name, std::string* short_name);

struct NameEntry {
  std::string host;        // the name on the host, bytes as readdir gives them
  std::string short_name;  // its 8.3 name: upper case, "NAME.EXT" or "NAME"
};

// The names of one directory, sorted by host name (byte order), each with its
// 8.3 name, unique within the directory.
struct DirListing {
  std::vector<NameEntry> entries;
  // The kind of each entry as the directory read told it (DT_DIR, DT_REG, ...;
  // DT_UNKNOWN when it did not); empty for a listing built from names alone.
  std::vector<uint8_t> kinds;
  std::unordered_map<std::string, uint32_t> by_short;  // 8.3 name -> entry
  std::unordered_map<std::string, uint32_t> by_upper;  // upper-cased cp437 host name -> entry
  // 8.3 names given in this run to host names the directory does not hold now
  // (files gone since, names bound for a copy): 8.3 name -> host name.
  std::shared_ptr<const std::unordered_map<std::string, std::string>> absent;

  // The entry a name typed in code page 437 stands for: the 8.3 name exactly as
  // given, then the host name itself, then the 8.3 name and the host name without
  // regard to case. An 8.3 name whose file is gone finds nothing: -1, and
  // *absent_host (when given) gets the host name it was given to.
  int lookup(std::string_view typed, std::string* absent_host = nullptr) const;
  // The entry with exactly this host name; -1: none.
  int find_host(std::string_view host) const;
};

// Builds the listing of a set of host names (any order; "." and ".." are left
// out), as the first listing of a directory in a run.
std::shared_ptr<const DirListing> build_listing(std::vector<std::string> names);

// The listing of a host directory, read again when the directory has changed
// since (its inode, modification or change time differ, or it changed too
// recently to tell). Null with *error set to the errno when it cannot be read.
// Within a run an 8.3 name, once given to a host name of a directory, stays
// with it while it exists and is never given to another.
std::shared_ptr<const DirListing> dir_listing(const std::string& host_dir, int* error);
// Forgets the cached listing of a directory this layer has just changed.
void invalidate_listing(const std::string& host_dir);
// Forgets every listing and every 8.3 name given (a new run).
void forget_listings();

// The 8.3 name of one entry of a directory, also when the directory cannot be
// listed (then the name's own 8.3 form, or its alias with ~1).
std::string short_name_in(const std::string& host_dir, const std::string& host_name);

// The 8.3 name a host name has in a directory, or, when the directory does not
// hold it, the one it will have once created there (kept for it from now on).
// *exists tells whether the directory holds the name. False when the directory
// cannot be listed (*error set).
bool bind_short_name(const std::string& host_dir, const std::string& host_name,
                     std::string* short_name, bool* exists, int* error);

}  // namespace pc::dosfs
