// A new file that no directory shows until its content is complete: the
// copies' destinations and the settings file take their names through it, so
// that a kill, a full disk or a power cut never leaves half a file under a name.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace pc::dosfs {

// Unnamed (O_TMPFILE) where the file system allows it, so that a kill leaves
// nothing behind; elsewhere under a hidden name, ".quil-" and six random
// characters, that the commit renames.
struct StagedFile {
  int fd = -1;
  int dir_fd = -1;   // the directory it is made in and named in (not owned)
  std::string temp;  // the hidden name; empty while the file has none
};

// How a staged file takes its name.
enum class Naming : uint8_t {
  kNew,      // the name must be free: a file that has taken it meanwhile stays
  kReplace,  // the file of that name is replaced
  kEither,   // the file of that name, if there is one, is replaced
};

// Opens a new file for reading and writing in the directory open on dir_fd,
// with the permission bits `mode` less the umask. With *unnamed it is made
// unnamed; *unnamed turns false when the file system cannot, so that the next
// file made there goes to a hidden name at once. False with the errno value in
// *error.
bool stage_file(int dir_fd, mode_t mode, bool* unnamed, StagedFile* f, int* error);

// Gives a complete staged file the name `name` in its directory and closes it.
// An unnamed file that takes a free name is linked to it, with no rename; one
// that replaces a file is linked to a hidden name and renamed over it. With
// `flush` the content reaches the disk before the file takes the name, so that
// a power cut leaves the old file or the new one. On failure the staged file is
// gone, the name keeps what it had, and *error holds the errno value (EEXIST:
// kNew found the name taken).
bool commit_staged_file(StagedFile* f, const char* name, Naming naming, bool flush, int* error);

// Closes a staged file that is never to take a name; nothing of it stays.
void drop_staged_file(StagedFile* f);

// For tests: called just before a complete staged file takes its name (a kill
// at the last moment); null: none.
void set_staged_commit_hook(void (*hook)());
// For tests: false gives every staged file a hidden name, as a file system
// without unnamed files does.
void set_staged_unnamed(bool allowed);

}  // namespace pc::dosfs
