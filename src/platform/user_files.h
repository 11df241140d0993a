// Files that must survive anything, kept where the host keeps a user's
// settings: replacing a file's whole content at once, the user's settings
// directory, and the host path behind a DOS path for messages.
#pragma once
#include <cstdint>

namespace pc {

// Makes `size` bytes the whole content of the file at a DOS path so that it
// holds its old bytes or all the new ones, whatever happens: a temporary file
// in the same directory is written, flushed to the disk and renamed over the
// old one (through a symbolic link to the file it names). A read-only or
// non-regular target is refused as a create refuses it. On failure the old
// file is as it was, no temporary file is left, and dos_error() says why (27h
// for a full disk or quota).
bool replace_file(const char* dos_path, const void* data, uint32_t size);

// The user's settings directory of this program as a DOS path ending in '\':
// $XDG_CONFIG_HOME/quillmate, or $HOME/.config/quillmate when XDG_CONFIG_HOME
// is unset, empty or not absolute. False when neither gives an absolute
// directory, when it lies outside every drive, or when the path does not fit.
bool user_config_dir(char* dos_path, uint32_t size);

// Creates a directory named by a DOS path and its missing parents, for the
// user alone (mode 0700). True when it exists afterwards.
bool make_private_dirs(const char* dos_path);

// The host path a DOS path stands for, in DOS text, also when its directories
// do not exist (the part that resolves, then the rest of the names as given).
// A path longer than the buffer keeps its end behind "...". False for an
// unmapped drive.
bool display_host_path(const char* dos_path, char* out, uint32_t out_size);

// For tests: every write of replace_file() fails with this host error (ENOSPC
// for a full disk) until it is set back to 0.
void set_replace_write_fault(int error);

}  // namespace pc
