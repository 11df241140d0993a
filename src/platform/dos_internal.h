// Shared by the DOS layer's sources: the drive table, DOS path resolution to
// host paths, and the error state.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace pc::dosfs {

constexpr int kDriveLetters = 26;
constexpr int kMinDriveLetters = 5;  // A: to E: exist even when unmapped
constexpr size_t kMaxCwd = 63;       // DOS form of a current directory, without its NUL

struct Drive {
  bool mapped = false;
  std::string root;              // host directory, absolute, no trailing '/' (but "/")
  std::vector<std::string> cwd;  // host names from the root down
  bool deep = false;             // made for a directory too deep for DOS's paths
};

extern Drive drives[kDriveLetters];
// The process's file mode creation mask (read without changing it).
mode_t current_umask();
// The drive a DOS path names: its letter's, else the current one; false for a
// letter that is none.
bool path_drive(std::string_view path, uint8_t* drive);
extern uint8_t current_drive;
extern uint16_t last_error;
// Counts the calls that name a file or use a handle (resolve, and the handle
// table's lookups), so a status taken by one call is known to be the latest
// this program can have caused when the next one comes.
extern uint64_t file_calls;

// Sets the error code and returns false, for `return fail(kDosAccessDenied);`.
inline bool fail(uint16_t code) {
  last_error = code;
  return false;
}
// The DOS error code of a host errno.
uint16_t from_errno(int error);
inline bool fail_errno(int error) { return fail(from_errno(error)); }

// The host path of a drive's directory given by host names.
std::string host_join(const Drive& drive, const std::vector<std::string>& comps);

enum class Want {
  kExisting,  // the named entry must exist
  kMaybeNew,  // the last name may be new (create, mkdir, rename target)
  kPattern,   // the last name is a search pattern; the directory must exist
};

struct Resolved {
  uint8_t drive = 0;
  std::vector<std::string> comps;  // host names of the entry (kPattern: of its directory)
  bool exists = false;             // kMaybeNew: whether the last name was found
  std::string leaf;                // kMaybeNew, new: the host name to create; kPattern: the pattern
  std::string host;                // host path of comps
  std::string parent_host;         // host path of the directory holding the entry
  // kExisting: the entry's status (stat) when resolve took it, as the caller
  // would take it next (then stat_taken).
  bool stat_taken = false;
  struct stat st {};
  // Set by the caller: a status resolve took of the same entry in the call just
  // before may stand for the one it would take (an open for reading, which
  // checks the file it opens anyway; read_open_stamp, right after the file
  // list's look at the same file).
  bool stat_of_last_call = false;
  // Set by the caller: it opens the entry without blocking and checks what it
  // opened (an open for reading), so a plain name that the cached listing read
  // as a regular file needs no status first. Such an entry comes back with
  // listed_regular set and no status taken.
  bool opens_and_checks = false;
  bool listed_regular = false;
};

// Resolves a DOS path; false with the error code set when it cannot (0Fh for an
// unmapped drive, 3 for a missing directory or a bad new name, 2 for a missing
// entry).
bool resolve(const char* path, Want want, Resolved* out);
// Whether a host path is a drive's current directory or lies above one.
bool holds_a_cwd(const std::string& host);
// Makes a drive's current directory the nearest one that still exists.
void revalidate_cwd(Drive* drive);

// A regular file the user may not change: no write permission for anyone (so
// also for root), or none for this user.
bool read_only(const std::string& host, const struct stat& st);
// The DOS attribute of a host entry named `name` (its last component); false when
// it is gone. *st gets its status (of the link itself for a dangling link).
// With stat_taken, *st already holds the entry's status (stat) just taken.
bool entry_attr(const std::string& host, std::string_view name, uint8_t* attr, struct stat* st,
                bool stat_taken = false);
// Packed DOS time and date of a host time, in local time, clamped to 1980-2107.
void dos_stamp(int64_t seconds, uint16_t* time, uint16_t* date);

// Gives an open host descriptor a DOS handle (which then owns it). A handle
// with `stamp_now` reports the current date and time as its file's stamp.
bool adopt_host_fd(int fd, bool read_ahead, bool stamp_now, uint16_t* handle);
// A printer handle writing a PDF file (pdf_printer.h) at `host_path`; false with
// the reason in printer_failure_reason.
bool open_pdf_output(const std::string& host_path, bool keep_empty, uint16_t* handle);
// Opening a name bound to a host input (host_files.h): true when `path` is that
// name; then *fd is a descriptor for a fresh read (-1 with the error set).
bool open_bound_input(const char* path, int* fd, bool* stamp_now);
// Whether `path` is the name bound to a host input.
bool is_bound_input(const char* path);
// The host path behind a bound name; false when `path` is not bound to a file.
bool bound_host_path(const char* path, std::string* host);

}  // namespace pc::dosfs
