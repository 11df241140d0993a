// 8.3 short names for host directory entries: which host names keep their own
// name, the stable BASE~N.EXT aliases of the others, and a cache of each
// directory's names keyed by its host path.
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstddef>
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

// One entry of a listing, as views into it (valid while the listing lives).
struct NameEntry {
  std::string_view host;        // the name on the host, bytes as readdir gives them
  std::string_view short_name;  // its 8.3 name: upper case, "NAME.EXT" or "NAME"
};

// The entries of a listing, stored compactly: a huge directory costs its
// names' bytes and a few words an entry, no allocation per name.
struct NameTable {
  std::vector<char> host_bytes;                   // host names, each ended by a NUL
  std::vector<uint32_t> host_at;                  // where entry i's host name begins
  std::vector<std::array<char, 12>> short_names;  // 8.3 names, NUL-padded

  size_t size() const { return host_at.size(); }
  bool empty() const { return host_at.empty(); }
  std::string_view host(size_t i) const { return host_bytes.data() + host_at[i]; }
  std::string_view short_name(size_t i) const {
    const std::array<char, 12>& s = short_names[i];
    size_t n = 0;
    while (n < s.size() && s[n] != '\0') ++n;
    return std::string_view(s.data(), n);
  }
  NameEntry operator[](size_t i) const { return NameEntry{host(i), short_name(i)}; }
};

// A hash table of entry numbers keyed by a name computed from the entry:
// open addressing, at most three quarters of the slots used.
struct NameIndex {
  static constexpr uint32_t kFree = 0xFFFFFFFF;
  std::vector<uint32_t> slots;
};

// The names of one directory, sorted by host name (byte order), each with its
// 8.3 name, unique within the directory.
struct DirListing {
  NameTable entries;
  // The kind of each entry as the directory read told it (DT_DIR, DT_REG, ...;
  // DT_UNKNOWN when it did not), with kDotName added for a host name that
  // begins with a dot; empty for a listing built from names alone.
  std::vector<uint8_t> kinds;
  static constexpr uint8_t kDotName = 0x80;
  NameIndex by_short;          // 8.3 name -> entry
  mutable NameIndex by_upper;  // upper-cased cp437 host name -> entry, made at its first use
  // 8.3 names given in this run to host names the directory does not hold now
  // (files gone since, names bound for a copy): 8.3 name -> host name.
  std::shared_ptr<const std::unordered_map<std::string, std::string>> absent;
  // Entries this layer has removed from the directory since it was read (see
  // listing_removed): they are passed over and found by nothing; empty when none.
  mutable std::vector<bool> removed;
  bool is_removed(size_t i) const { return i < removed.size() && removed[i]; }

  // The entry a name typed in code page 437 stands for: the 8.3 name exactly as
  // given, then the host name itself, then the 8.3 name and the host name without
  // regard to case. An 8.3 name whose file is gone finds nothing: -1, and
  // *absent_host (when given) gets the host name it was given to.
  int lookup(std::string_view typed, std::string* absent_host = nullptr) const;
  // The entry with exactly this host name; -1: none.
  int find_host(std::string_view host) const;
};

// The most threads a large directory's listing is built on (4), and the names
// each thread takes at least (131,072). Every count gives the same listing; one
// thread builds it in order, which the tests compare the others with.
extern unsigned listing_threads;
extern size_t listing_names_a_thread;

// Builds the listing of a set of host names (any order; "." and ".." are left
// out), as the first listing of a directory in a run, with the kind of each
// name when `kinds` is given (one per name).
std::shared_ptr<const DirListing> build_listing(std::vector<std::string> names,
                                                std::vector<uint8_t> kinds = {});

// What a listing is wanted for. A listing that this layer's own changes have
// patched (listing_removed) serves a look-up while the directory shows no other
// change; a scan gets a listing as read unless the patched one is old enough
// that any other change would show in the directory's times.
enum class ListingUse { kLookup, kScan };

// The listing of a host directory, read again when the directory has changed
// since (its inode, modification or change time differ, or it changed too
// recently to tell). Null with *error set to the errno when it cannot be read.
// Within a run an 8.3 name, once given to a host name of a directory, stays
// with it while it exists and is never given to another.
std::shared_ptr<const DirListing> dir_listing(const std::string& host_dir, int* error,
                                              ListingUse use = ListingUse::kLookup);
// The host name that a directory's cached listing gives to an 8.3 name, looked
// up exactly, without checking the directory: false when none is cached or it
// holds no such 8.3 name. An 8.3 name stays with its host name while that
// exists, so a host name found here that exists now is the entry dir_listing
// would give. *kind (when given) gets the entry's kind as the directory read
// told it (DT_UNKNOWN when it did not).
bool cached_short_entry(const std::string& host_dir, std::string_view short_name,
                        std::string* host_name, uint8_t* kind = nullptr);
// Counts the changes to the cached listings (a listing read, forgotten or
// dropped): while it stays the same, cached_short_entry gives the same answers.
uint64_t listing_changes();
// Forgets the cached listing of a directory this layer has just changed.
void invalidate_listing(const std::string& host_dir);
// Tells the cached listing of a directory that this layer has just removed the
// entry `host_name` from it, `dir_before` being the directory's status taken
// just before. A listing that was up to date then stays cached without the
// entry, whose 8.3 name now finds nothing, so removing many files of a large
// directory reads it no more; any other listing is forgotten.
void listing_removed(const std::string& host_dir, const std::string& host_name,
                     const struct stat& dir_before);
// The names the run remembers of directories whose listings are not cached:
// those whose 8.3 name is not their own, within a bound for all directories.
size_t remembered_names();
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
