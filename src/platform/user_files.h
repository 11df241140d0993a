// Files that must survive anything, kept where the host keeps a user's
// settings: their host paths, reading one and replacing its whole content at
// once, safe from files and links that other users plant, and the user's
// settings directory.
#pragma once
#include <cstdint>

namespace pc {

// The host path of the file that a settings path names. A path that starts
// with a drive letter is a DOS path, resolved through the drives (its last
// names may not exist yet); any other is a host path, whatever the current
// drive: '\\' and '/' both separate its names, and a relative one counts from
// the current DOS directory. The text is DOS text, as the environment block
// holds it. False for an unmapped drive or a path longer than `size`.
bool user_file_path(const char* path, char* host_path, uint32_t size);

// A settings file is trusted as the kernel trusts links in a shared
// directory: a symbolic link is followed only when it and the file it names
// belong to the user who runs the program, and another user's file is taken
// only from a directory that no one else (root aside) can write. The two calls
// below refuse anything else, and what is not a regular file.

// Reads up to `size` bytes from the start of the file at a host path; *done
// gets the count read. False with dos_error() and user_file_failure() set.
bool read_user_file(const char* host_path, void* data, uint32_t size, uint32_t* done);

// Makes `size` bytes the whole content of the file at a host path so that it
// holds its old bytes or all the new ones, whatever happens: a temporary file
// in the same directory is written, flushed to the disk and renamed over the
// old one (through a symbolic link to the file it names). A read-only or
// non-regular target is refused as a create refuses it. On failure the old
// file is as it was, no temporary file is left, and dos_error() and
// user_file_failure() say why (27h for a full disk or quota).
bool replace_file(const char* host_path, const void* data, uint32_t size);

// Why the last call of this file's that failed did, in the host's words
// ("Read-only file system"), as DOS text.
const char* user_file_failure();

// The user's settings directory of this program as a host path ending in '/':
// $XDG_CONFIG_HOME/quillmate, or $HOME/.config/quillmate when XDG_CONFIG_HOME
// is unset, empty or not absolute. False when neither gives an absolute
// directory or when the path does not fit.
bool user_config_dir(char* host_path, uint32_t size);

// Creates a directory named by a host path and its missing parents, for the
// user alone (mode 0700). True when it exists afterwards.
bool make_private_dirs(const char* host_path);

// A host path as DOS text, for messages. A path longer than the buffer keeps
// its end behind "...".
void display_host_path(const char* host_path, char* out, uint32_t out_size);

// For tests: every write of replace_file() fails with this host error (ENOSPC
// for a full disk) until it is set back to 0.
void set_replace_write_fault(int error);

}  // namespace pc
