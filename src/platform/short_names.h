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
  std::unordered_map<std::string, uint32_t> by_short;  // 8.3 name -> entry
  std::unordered_map<std::string, uint32_t> by_upper;  // upper-cased cp437 host name -> entry

  // The entry a name typed in code page 437 stands for: the host name itself,
  // then the 8.3 name, then the host name without regard to case. -1: none.
  int lookup(std::string_view typed) const;
  // The entry with exactly this host name; -1: none.
  int find_host(std::string_view host) const;
};

// Builds the listing of a set of host names (any order; "." and ".." are left out).
std::shared_ptr<const DirListing> build_listing(std::vector<std::string> names);

// The listing of a host directory, read again when the directory has changed
// since (its inode, modification or change time differ, or it changed too
// recently to tell). Null with *error set to the errno when it cannot be read.
std::shared_ptr<const DirListing> dir_listing(const std::string& host_dir, int* error);
// Forgets the cached listing of a directory this layer has just changed.
void invalidate_listing(const std::string& host_dir);

// The 8.3 name of one entry of a directory, also when the directory cannot be
// listed (then the name's own 8.3 form, or its alias with ~1).
std::string short_name_in(const std::string& host_dir, const std::string& host_name);

}  // namespace pc::dosfs
