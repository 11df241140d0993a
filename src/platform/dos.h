// DOS: the interrupt 21h file, directory, drive and process services, on the
// host's file system. Drive C: is the host root, further drives come from
// QUILDRIVES ("D=/mnt/usb;H=/home/me"); host names are seen through stable 8.3
// short names. Paths take '\' or '/', an optional drive, '.' and '..', and match
// without regard to case. Every call that can fail returns false and leaves the
// DOS error code in dos_error(), as DOS returns it in AX with the carry set.
#pragma once
#include <cstdint>

namespace pc {

enum DosErrorCode : uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 0x01,
  kDosFileNotFound = 0x02,
  kDosPathNotFound = 0x03,
  kDosTooManyOpenFiles = 0x04,
  kDosAccessDenied = 0x05,
  kDosInvalidHandle = 0x06,
  kDosInvalidAccess = 0x0C,  // an open mode other than 0, 1 or 2
  kDosInvalidDrive = 0x0F,
  kDosCurrentDirectory = 0x10,  // removing the current directory
  kDosNotSameDevice = 0x11,
  kDosNoMoreFiles = 0x12,
  kDosDiskFull = 0x27,
  kDosDriveNotReady = 0x15,  // a mapped drive whose host directory is missing
  kDosFileExists = 0x50,
};

enum DosAttribute : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Standard handles 0 to 4 (4 is the printer); files and devices from 5 up.
constexpr uint16_t kStdPrinterHandle = 4;
constexpr int kMaxHandles = 40;

uint16_t dos_error();

// Open modes (AL of 3Dh): 0 read, 1 write, 2 read and write. "LPT1", "LPT2"
// and "PRN" (any case, optional colon) open the printer ports.
bool int21_open(const char* path, uint8_t mode, uint16_t* handle);    // 3Dh
bool int21_create(const char* path, uint8_t attr, uint16_t* handle);  // 3Ch
bool int21_close(uint16_t handle);                                    // 3Eh
// 3Fh / 40h: *done may be less than count (end of file; a full disk on write).
// A write of 0 bytes truncates the file at the current position.
bool int21_read(uint16_t handle, void* buf, uint32_t count, uint32_t* done);
bool int21_write(uint16_t handle, const void* buf, uint32_t count, uint32_t* done);
// A block of a file copy: as int21_read of up to `count` bytes from `from` into
// buf and int21_write of what was read to `to`, done inside the kernel where
// the host can (then buf is not used). *put < *got means the disk is full.
bool copy_block(uint16_t from, uint16_t to, void* buf, uint32_t count, uint32_t* got,
                uint32_t* put);
// A file copy that keeps the source's host name and never destroys what it
// replaces. The destination is the file of the source's host name (the file
// open on `source`) in directory `dir`, a DOS path.
// copy_target: whether such a file exists there, and the 8.3 name it has there,
// or will have once copied (NUL-ended, 13 bytes).
bool copy_target(uint16_t source, const char* dir, char* short_name, bool* exists);
// copy_create (after copy_target on the same directory): a handle for the
// copy's bytes, open on a new file in that directory that no listing shows (an
// unnamed one where the file system allows it, so that even a kill leaves
// nothing). With `replace` the copy is to replace the file of that name
// (refused with 5 when that is read-only or no regular file; a link is
// followed). copy_commit closes the handle and only then gives the file the
// name, replacing a file of that name only when `replace`, and then only once
// the copy is on the disk; on any failure nothing of the copy stays and the
// name keeps what it had. int21_close on the handle, or the end of the
// program, drops the copy.
bool copy_create(uint16_t source, const char* dir, bool replace, uint16_t* handle);
bool copy_commit(uint16_t handle);
// Ends a run of copies: the destination directory that copy_target and
// copy_create resolved and held open for it is let go, so that nothing of this
// program keeps it busy (a stick can be unmounted).
void copy_end();
// 42h with 64-bit offsets: whence 0 start, 1 current, 2 end.
bool int21_seek(uint16_t handle, uint8_t whence, int64_t offset, uint64_t* new_pos);
// The size of an open file, as a seek to its end tells, without moving its
// pointer (0 for a device).
bool file_size_of(uint16_t handle, uint64_t* size);
// 5700h / 5701h: packed DOS time and date of an open file.
bool int21_get_file_time(uint16_t handle, uint16_t* time, uint16_t* date);
bool int21_set_file_time(uint16_t handle, uint16_t time, uint16_t date);
// What int21_open(path, 0), int21_get_file_time and int21_close give together,
// without a handle: false (with the open's DOS error) when that open fails,
// else the stamp (0 and 0 where the handle has none, as a printer port). A
// regular file is then checked for reading instead of opened.
bool read_open_stamp(const char* path, uint16_t* time, uint16_t* date);

bool int21_delete(const char* path);                  // 41h; read-only gives 5
bool int21_rename(const char* from, const char* to);  // 56h; also moves within a drive
bool int21_mkdir(const char* path);                   // 39h
bool int21_rmdir(const char* path);                   // 3Ah
// 3Bh; a drive in the path changes that drive's directory. A directory whose
// DOS path would pass 64 bytes becomes the root of a drive of its own (the
// first free letter from D:, as SUBST makes one), which becomes the current drive.
bool int21_chdir(const char* path);
bool int21_get_attr(const char* path, uint8_t* attr);  // 4300h
bool int21_set_attr(const char* path, uint8_t attr);   // 4301h

uint8_t int21_get_drive();               // 19h: 0 = A:
uint8_t int21_set_drive(uint8_t drive);  // 0Eh: returns the number of drive letters
// Whether a letter is mapped (an unmapped one fails every call with 0Fh).
bool drive_exists(uint8_t drive);
// 47h: drive 0 = default, 1 = A:; the path without drive and leading '\', NUL-ended, 64 bytes.
bool int21_get_cwd(uint8_t drive, char* buf64);
// 36h: free bytes of the drive (0 = default, 1 = A:), capped at FFFFFFFFh: those
// of the host file system that holds the drive's current directory.
bool int21_free_space(uint8_t drive, uint32_t* free_bytes);
// 7303h: free bytes of the file system that holds the directory a path names
// (or, for a file or a new name, the directory it lies in), capped as above.
bool free_space_at(const char* path, uint32_t* free_bytes);
// 7160h (long name): the host name of the entry a path names, in code page 437
// ('?' for what the code page lacks), NUL-ended within out_size; empty for a
// drive's root.
bool long_name(const char* path, char* out, uint32_t out_size);

// The 8.3 name (NUL-ended) of each entry of the current directory whose host
// name, as the host spells it (UTF-8), holds a match of `needle`, given to
// `hit` in the order of the host names. False when the directory cannot be read.
struct FindNeedle;
bool find_in_host_names(const FindNeedle& needle, void (*hit)(void* ctx, const char* name),
                        void* ctx);

// The disk transfer area of find first / find next (4Eh / 4Fh).
struct FindData {
  uint8_t attr;
  uint16_t time, date;  // packed DOS stamp, local time
  uint32_t size;        // capped at FFFFFFFFh
  uint64_t size64;      // the whole size
  char name[13];        // 8.3 name and its NUL; the bytes after the NUL are left as they were
  uint32_t search_id;   // platform's search state
  // Set by the caller before find first: only the name and the directory,
  // hidden and system bits are wanted. The host's directory read already tells
  // them, so no entry is looked up one by one (links, and entries of file
  // systems that tell no kind, still are): time, date, size and the read-only
  // bit are then 0.
  uint8_t kinds_only = 0;
};
// Attribute 0 lists normal files; 10h, 02h, 04h add directories, hidden and
// system entries. Names starting with '.' are hidden; devices, FIFOs, sockets
// and dangling links are system entries. Patterns match the 8.3 name field by
// field as DOS does: "*.*" every name, "*" names without an extension. Entries
// come in byte order of their host names, "." and ".." first (not in a root).
// No match, or no more: 12h; a missing directory: 3.
bool int21_find_first(const char* pattern, uint16_t attr, FindData* dta);
bool int21_find_next(FindData* dta);

// How the text written to a printer handle is encoded: UTF-8 while a UTF-8 file
// prints, else code page 437. Each port turns it into what its receiver takes
// (printer.h); other handles take no notice.
void printer_text_utf8(uint16_t handle, bool utf8);
// Whether the printer on `handle` lays the stream out on sheets itself (a PDF
// printer): printer codes are then not sent to it, and form feeds reach it as
// sheet ends between the bytes, `next_page` when the job's next page follows.
bool printer_lays_out_sheets(uint16_t handle);
void printer_sheet_end(uint16_t handle, bool next_page);
// Creates a PDF printer writing the file `dos_path` names (a redirect file
// ending in .PDF); it takes the name when its handle closes. False with the
// reason in printer_failure_text (no font, a directory that cannot be written).
bool pdf_create(const char* dos_path, uint16_t* handle);

// A printer that takes nothing for now keeps a write (function 40h) waiting
// only until a key or a click comes; meanwhile the screen is shown. The write
// then returns with all its bytes taken but some still on their way, so that the
// program can look at the key first (printer_busy); after that it sends them on
// (printer_go_on, which may return so again; false when the job fails), drops
// them (printer_drop_waiting), or ends the job for the user (printer_cancel: its
// command ends before its input does, so nothing of it prints as a job; later
// writes go nowhere and the close succeeds). Other handles are never busy.
// Likewise, printer_finish ends a printer job's input and waits for its command
// to finish (as the close would, up to 60 s) until a key or a click comes:
// false then, for the program to look at it; true when done (the close tells
// how it went). Other handles are done at once.
bool printer_finish(uint16_t handle);
bool printer_busy(uint16_t handle);
bool printer_go_on(uint16_t handle);
void printer_drop_waiting(uint16_t handle);
void printer_cancel(uint16_t handle);

// Whether two open handles are the same host file (device and inode), so a copy
// onto its own source can be refused however its path is spelled.
bool same_file(uint16_t a, uint16_t b);
// Gives the file open on `to` the permission bits of the one open on `from`, as
// cp does (set-id bits dropped).
bool copy_permissions(uint16_t from, uint16_t to);
// The host path a DOS path stands for (for messages and tests), the last name
// possibly new; false when it cannot be resolved (unmapped drive, missing directory).
bool host_path(const char* dos_path, char* out, uint32_t out_size);

uint16_t int21_get_version();  // 30h: major in the low byte, minor in the high byte
// The environment block: NUL-ended "NAME=value" strings, an empty one at the end.
const char* dos_environment_block(uint32_t* length);
// 4Ch: ends the process with the exit code; the front end restores the terminal.
[[noreturn]] void int21_exit(uint8_t code);

}  // namespace pc
