// DOS file handles: the layer's own table (0 to 4 the standard handles, 4 the
// printer; files and devices from 5 up), and open, create, read, write, seek,
// close and time stamps on it. Sizes and offsets are 64-bit inside.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/dos_internal.h"
#include "platform/printer.h"
#include "platform/short_names.h"
#include "platform/staged_file.h"
#include "platform/text_reading.h"

namespace pc {
namespace dosfs {
namespace {

constexpr uint16_t kFirstFileHandle = 5;

struct Handle {
  enum class Kind { kFree, kStandard, kFile, kPrinter };
  Kind kind = Kind::kFree;
  int fd = -1;
  std::unique_ptr<PrinterJob> job;  // kPrinter; handle 4 opens LPT1 at its first write
  bool text_utf8 = false;           // kPrinter: the text written is UTF-8
  // Files opened for reading only read ahead in large pieces, so a program that
  // reads small blocks (the print job's 3,200 bytes) costs few system calls.
  bool read_ahead = false;
  bool stamp_now = false;  // standard input: its date is the time it is read
  std::unique_ptr<char[]> ahead;
  uint32_t ahead_len = 0, ahead_at = 0;  // bytes held, and the next one to hand out
  uint32_t ahead_left() const { return ahead_len - ahead_at; }
  void drop_ahead() { ahead_len = ahead_at = 0; }
  std::string host;  // kFile: the host path it was opened by
  mode_t mode = 0;   // kFile: its permission bits when it was opened
  // kFile: the size and modification time seen at the open, good for the size
  // and the time stamp asked for by the file calls right after it, while no
  // other call has come between (the last of them at opened_at).
  struct timespec opened_mtime {};
  uint64_t opened_size = 0;
  uint64_t opened_at = 0;
  // A copy's destination (copy_create): the bytes go to a staged file in the
  // destination directory, which copy_commit names `name` there. Closed
  // without a commit, nothing of it stays.
  bool copy = false, replace = false;
  StagedFile staged;
  int own_dir_fd = -1;           // a directory opened for this copy alone (a link's), or -1
  std::shared_ptr<int> dir_ref;  // holds the copies' directory open while the copy is open
  std::string name, target_host;
};

constexpr uint32_t kReadAhead = 64 * 1024;  // bytes

Handle* table() {
  static Handle handles[kMaxHandles];
  static bool ready = false;
  if (!ready) {
    for (uint16_t h = 0; h < kStdPrinterHandle; ++h) handles[h].kind = Handle::Kind::kStandard;
    handles[kStdPrinterHandle].kind = Handle::Kind::kPrinter;
    ready = true;
  }
  return handles;
}

Handle* get(uint16_t h) {
  ++file_calls;
  if (h >= kMaxHandles || table()[h].kind == Handle::Kind::kFree) return nullptr;
  return &table()[h];
}

bool allocate(uint16_t* handle) {
  ++file_calls;
  for (uint16_t h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (table()[h].kind == Handle::Kind::kFree) {
      *handle = h;
      return true;
    }
  }
  return fail(kDosTooManyOpenFiles);
}

bool open_printer(const char* path, uint16_t* handle) {
  uint16_t h;
  if (!allocate(&h)) return false;
  uint16_t error = kDosOk;
  auto job = PrinterJob::open(printer_port_of(path), &error);
  if (!job) return fail(error);
  table()[h].kind = Handle::Kind::kPrinter;
  table()[h].job = std::move(job);
  *handle = h;
  return true;
}

// Opens a host file without blocking (a FIFO, a terminal) and keeps it only when
// it is a regular file.
bool open_host(const std::string& host, int flags, mode_t mode, uint16_t* handle) {
  uint16_t h;
  if (!allocate(&h)) return false;
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return fail_errno(errno == ENXIO ? EACCES : errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(kDosAccessDenied);
  }
  // O_NONBLOCK means nothing for a regular file; it stays.
  table()[h].kind = Handle::Kind::kFile;
  table()[h].fd = fd;
  table()[h].read_ahead = (flags & O_ACCMODE) == O_RDONLY;
  table()[h].stamp_now = false;
  table()[h].drop_ahead();
  table()[h].host = host;
  table()[h].mode = st.st_mode;
  table()[h].opened_mtime = st.st_mtim;
  table()[h].opened_size = static_cast<uint64_t>(st.st_size);
  table()[h].opened_at = file_calls;
  *handle = h;
  return true;
}

void close_copy_dirs(Handle* e) {
  if (e->own_dir_fd >= 0) ::close(e->own_dir_fd);
  e->own_dir_fd = -1;
  e->dir_ref.reset();
  e->copy = false;
}

// Plain reads of the host file until count bytes or its end.
bool read_host(Handle* e, char* p, uint32_t count, uint32_t* done) {
  while (*done < count) {
    ssize_t n = ::read(e->fd, p + *done, count - *done);
    if (n > 0) {
      *done += static_cast<uint32_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return fail_errno(errno == EBADF ? EACCES : errno);  // opened for writing only
    }
  }
  return true;
}

bool close_entry(Handle* e, bool keep_slot) {
  bool ok = true;
  if (e->kind == Handle::Kind::kFile) {
    if (e->copy) {  // a copy closed without its commit: it never takes the name
      drop_staged_file(&e->staged);
      close_copy_dirs(e);
    } else {
      ok = ::close(e->fd) == 0 || errno == EINTR;
      // Write-back that finds the disk full fails only here (NFS, quotas).
      if (!ok) last_error = errno == ENOSPC || errno == EDQUOT ? kDosDiskFull : kDosAccessDenied;
    }
    e->fd = -1;
    e->host.clear();
    e->opened_at = 0;
  } else if (e->kind == Handle::Kind::kPrinter && e->job) {
    ok = e->job->close();
    if (!ok) last_error = kDosAccessDenied;
    e->job.reset();
  }
  if (!keep_slot) e->kind = Handle::Kind::kFree;
  return ok;
}

// Whether the status seen at a file's open still stands: nothing of this
// program but questions of the same kind on that handle has come between the
// open and now. Each such question carries it on to the next call.
bool status_of_open(Handle* e) {
  if (e->opened_at == 0 || e->opened_at + 1 != file_calls) return false;
  e->opened_at = file_calls;
  return true;
}

}  // namespace

bool adopt_host_fd(int fd, bool read_ahead, bool stamp_now, uint16_t* handle) {
  uint16_t h;
  if (!allocate(&h)) {
    ::close(fd);
    return false;
  }
  table()[h].kind = Handle::Kind::kFile;
  table()[h].fd = fd;
  table()[h].read_ahead = read_ahead;
  table()[h].stamp_now = stamp_now;
  table()[h].drop_ahead();
  table()[h].opened_at = 0;
  *handle = h;
  return true;
}

namespace {

// The host path that read_only last found readable as well as writable, and the
// file call it was in: an open for reading in the very next call needs no
// check of its own. Only where the real and effective ids are the same, so that
// access() answers as the open would.
std::string readable_host;
uint64_t readable_at = 0;

bool same_ids() {
  static const bool same = getuid() == geteuid() && getgid() == getegid();
  return same;
}

bool readable_by_last_call(const std::string& host) {
  return readable_at != 0 && readable_at + 1 == file_calls && readable_host == host;
}

}  // namespace

bool read_only(const std::string& host, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & 0222) == 0) return true;
  // Asked together: most files may be both read and written, and the file
  // list then reads the file's stamp without a second look.
  if (same_ids() && access(host.c_str(), R_OK | W_OK) == 0) {
    readable_host = host;
    readable_at = file_calls;
    return false;
  }
  return access(host.c_str(), W_OK) != 0;
}

void dos_stamp(int64_t seconds, uint16_t* time, uint16_t* date) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1 January 1980
    return;
  }
  if (tm.tm_year > 207) {
    *time = (23 << 11) | (59 << 5) | 29;
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace dosfs

using namespace dosfs;

bool int21_open(const char* path, uint8_t mode, uint16_t* handle) {
  uint8_t access_mode = mode & 7;  // the sharing bits above mean nothing here
  if (access_mode > 2) return fail(kDosInvalidAccess);
  if (printer_port_of(path) != 0) return open_printer(path, handle);
  int bound_fd = -1;
  bool stamp_now = false;
  if (access_mode == 0 && open_bound_input(path, &bound_fd, &stamp_now)) {
    return bound_fd >= 0 && adopt_host_fd(bound_fd, true, stamp_now, handle);
  }
  Resolved r;
  // An open for reading and its fstat check the file again.
  r.stat_of_last_call = r.opens_and_checks = access_mode == 0;
  if (!resolve(path, Want::kExisting, &r)) return false;
  if (!r.listed_regular) {
    struct stat& st = r.st;
    if (!r.stat_taken && stat(r.host.c_str(), &st) != 0) return fail_errno(errno);
    if (!S_ISREG(st.st_mode)) return fail(kDosAccessDenied);
    if (access_mode != 0 && read_only(r.host, st)) return fail(kDosAccessDenied);
  }
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  return open_host(r.host, kFlags[access_mode], 0, handle);
}

bool int21_create(const char* path, uint8_t attr, uint16_t* handle) {
  if (printer_port_of(path) != 0) return open_printer(path, handle);
  if (attr & (kAttrVolume | kAttrDirectory)) return fail(kDosAccessDenied);
  Resolved r;
  if (!resolve(path, Want::kMaybeNew, &r)) return false;
  if (r.exists) {
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return fail_errno(errno);
    if (!S_ISREG(st.st_mode) || read_only(r.host, st)) return fail(kDosAccessDenied);
  }
  mode_t mode = (attr & kAttrReadOnly) ? 0444 : 0666;
  bool ok = open_host(r.host, O_RDWR | O_CREAT | O_TRUNC, mode, handle);
  if (!r.exists) invalidate_listing(r.parent_host);
  return ok;
}

bool int21_close(uint16_t handle) {
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind == Handle::Kind::kStandard) return true;
  return close_entry(e, handle <= kStdPrinterHandle);
}

bool int21_read(uint16_t handle, void* buf, uint32_t count, uint32_t* done) {
  *done = 0;
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind != Handle::Kind::kFile) return true;  // the console and the printer give nothing
  auto* p = static_cast<char*>(buf);
  if (!e->read_ahead) return read_host(e, p, count, done);
  while (*done < count) {
    if (e->ahead_left() == 0) {
      if (count - *done >= kReadAhead) return read_host(e, p, count, done);
      if (!e->ahead) e->ahead = std::make_unique<char[]>(kReadAhead);
      uint32_t got = 0;
      e->drop_ahead();
      if (!read_host(e, e->ahead.get(), kReadAhead, &got)) return false;
      e->ahead_len = got;
      if (got == 0) break;
    }
    const uint32_t n = std::min(count - *done, e->ahead_left());
    std::memcpy(p + *done, e->ahead.get() + e->ahead_at, n);
    e->ahead_at += n;
    *done += n;
  }
  return true;
}

bool int21_write(uint16_t handle, const void* buf, uint32_t count, uint32_t* done) {
  *done = 0;
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind == Handle::Kind::kStandard) {
    *done = count;  // the terminal belongs to the front end
    return true;
  }
  if (e->kind == Handle::Kind::kPrinter) {
    uint16_t error = kDosOk;
    if (!e->job) {
      e->job = PrinterJob::open(1, &error);
      if (!e->job) return fail(error);
      e->job->set_text_utf8(e->text_utf8);
    }
    if (!e->job->write(buf, count, &error)) return fail(error);
    *done = count;
    return true;
  }
  if (count == 0) {
    off_t pos = lseek(e->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(e->fd, pos) != 0) return fail_errno(errno == EBADF ? EACCES : errno);
    return true;
  }
  const auto* p = static_cast<const char*>(buf);
  while (*done < count) {
    ssize_t n = ::write(e->fd, p + *done, count - *done);
    if (n > 0) {
      *done += static_cast<uint32_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) {
      return true;  // a full disk: DOS reports the bytes that fit
    } else {
      return fail_errno(n < 0 && errno != EBADF ? errno : EACCES);
    }
  }
  return true;
}

bool printer_lays_out_sheets(uint16_t handle) {
  // Looked at without counting a file call: the print channel asks between an
  // open and the time stamp it may reuse.
  if (handle >= kMaxHandles) return false;
  const Handle& e = table()[handle];
  if (e.kind != Handle::Kind::kPrinter) return false;
  return e.job ? e.job->lays_out_sheets()
               : handle == kStdPrinterHandle && PrinterJob::port_lays_out_sheets(1);
}

void printer_sheet_end(uint16_t handle, bool next_page) {
  if (handle >= kMaxHandles) return;
  Handle& e = table()[handle];
  if (e.kind == Handle::Kind::kPrinter && e.job) e.job->sheet_end(next_page);
}

bool pdf_create(const char* dos_path, uint16_t* handle) {
  Resolved r;
  if (!resolve(dos_path, Want::kMaybeNew, &r)) {
    printer_set_failure(std::string(dos_path) + ": " + strerror(ENOENT));
    return false;
  }
  return dosfs::open_pdf_output(r.host, true, handle);
}

bool dosfs::open_pdf_output(const std::string& host_path, bool keep_empty, uint16_t* handle) {
  uint16_t h;
  if (!allocate(&h)) return false;
  uint16_t error = kDosOk;
  auto job = PrinterJob::open_pdf(host_path, keep_empty, &error);
  if (!job) return fail(error);
  table()[h].kind = Handle::Kind::kPrinter;
  table()[h].job = std::move(job);
  *handle = h;
  return true;
}

void printer_text_utf8(uint16_t handle, bool utf8) {
  Handle* e = get(handle);
  if (e == nullptr || e->kind != Handle::Kind::kPrinter) return;
  e->text_utf8 = utf8;
  if (e->job) e->job->set_text_utf8(utf8);
}

namespace {
PrinterJob* printer_job(uint16_t handle) {
  Handle* e = get(handle);
  return e != nullptr && e->kind == Handle::Kind::kPrinter ? e->job.get() : nullptr;
}
}  // namespace

bool printer_finish(uint16_t handle) {
  PrinterJob* job = printer_job(handle);
  return job == nullptr || job->finish();
}

bool printer_busy(uint16_t handle) {
  PrinterJob* job = printer_job(handle);
  return job != nullptr && job->busy();
}

bool printer_go_on(uint16_t handle) {
  PrinterJob* job = printer_job(handle);
  return job == nullptr || job->go_on() || fail(kDosAccessDenied);
}

void printer_drop_waiting(uint16_t handle) {
  if (PrinterJob* job = printer_job(handle)) job->drop_waiting();
}

void printer_cancel(uint16_t handle) {
  if (PrinterJob* job = printer_job(handle)) job->cancel();
}

TextReading file_text_reading(uint16_t handle) {
  const char* forced = getenv("QUILCODEPAGE");
  if (forced != nullptr && std::strcmp(forced, "437") == 0) return TextReading::kCp437;
  Handle* e = get(handle);
  if (e == nullptr || e->kind != Handle::Kind::kFile) return TextReading::kCp437;
  auto sample = std::make_unique<uint8_t[]>(kReadingSample);
  size_t got = 0;
  while (got < kReadingSample) {
    const ssize_t n = ::pread(e->fd, sample.get() + got, kReadingSample - got, off_t(got));
    if (n > 0) {
      got += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return reading_of_sample(sample.get(), got);
}

bool copy_block(uint16_t from, uint16_t to, void* buf, uint32_t count, uint32_t* got,
                uint32_t* put) {
  *got = 0;
  *put = 0;
  Handle* ef = get(from);
  Handle* et = get(to);
  if (ef != nullptr && et != nullptr && ef->kind == Handle::Kind::kFile &&
      et->kind == Handle::Kind::kFile && count > 0 && ef->ahead_left() == 0) {
    ssize_t n;
    do {
      n = copy_file_range(ef->fd, nullptr, et->fd, nullptr, count, 0);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
      *got = *put = static_cast<uint32_t>(n);
      return true;
    }
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
      *got = count;  // a full disk: nothing of the block fitted
      return true;
    }
    // Kernels and file systems that cannot copy in place: copy through the buffer.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return fail_errno(errno == EBADF ? EACCES : errno);
    }
  }
  if (!int21_read(from, buf, count, got)) return false;
  if (*got == 0) return true;
  return int21_write(to, buf, *got, put);
}

bool int21_seek(uint16_t handle, uint8_t whence, int64_t offset, uint64_t* new_pos) {
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (whence > 2) return fail(kDosInvalidFunction);
  if (e->kind != Handle::Kind::kFile) {
    *new_pos = 0;
    return true;
  }
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // The host position runs ahead of the program's by what is read ahead.
  if (whence == 1) offset -= e->ahead_left();
  e->drop_ahead();
  off_t pos = lseek(e->fd, static_cast<off_t>(offset), kWhence[whence]);
  if (pos < 0) return fail(kDosInvalidFunction);
  *new_pos = static_cast<uint64_t>(pos);
  return true;
}

bool int21_get_file_time(uint16_t handle, uint16_t* time, uint16_t* date) {
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind != Handle::Kind::kFile) return fail(kDosInvalidFunction);
  if (e->stamp_now) {
    DosDate d;
    DosTime t;
    int21_get_date(&d);
    int21_get_time(&t);
    *time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    *date = static_cast<uint16_t>(((d.year - 1980) << 9) | (d.month << 5) | d.day);
    return true;
  }
  if (status_of_open(e)) {
    dos_stamp(e->opened_mtime.tv_sec, time, date);
    return true;
  }
  struct stat st;
  if (fstat(e->fd, &st) != 0) return fail_errno(errno);
  dos_stamp(st.st_mtim.tv_sec, time, date);
  return true;
}

bool file_size_of(uint16_t handle, uint64_t* size) {
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind != Handle::Kind::kFile) {
    *size = 0;
    return true;
  }
  if (status_of_open(e)) {
    *size = e->opened_size;
    return true;
  }
  struct stat st;
  if (fstat(e->fd, &st) != 0) return fail_errno(errno);
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool read_open_stamp(const char* path, uint16_t* time, uint16_t* date) {
  if (printer_port_of(path) != 0 || is_bound_input(path)) {
    uint16_t handle;
    if (!int21_open(path, 0, &handle)) return false;
    if (!int21_get_file_time(handle, time, date)) *time = *date = 0;
    int21_close(handle);
    return true;
  }
  // int21_open's checks but for the host open and its fstat: a regular file
  // opens for reading when the user may read it. A file name's listing entry,
  // status and readability are those of the call just before where that looked
  // at the same name (the file list's attribute look).
  Resolved r;
  r.stat_of_last_call = true;
  if (!resolve(path, Want::kExisting, &r)) return false;
  struct stat& st = r.st;
  if (!r.stat_taken && stat(r.host.c_str(), &st) != 0) return fail_errno(errno);
  if (!S_ISREG(st.st_mode)) return fail(kDosAccessDenied);
  const bool readable = readable_by_last_call(r.host);
  uint16_t h;
  if (!allocate(&h)) return false;
  if (!readable && faccessat(AT_FDCWD, r.host.c_str(), R_OK, AT_EACCESS) != 0) {
    return fail_errno(errno);
  }
  dos_stamp(st.st_mtim.tv_sec, time, date);
  return true;
}

bool int21_set_file_time(uint16_t handle, uint16_t time, uint16_t date) {
  Handle* e = get(handle);
  if (e == nullptr) return fail(kDosInvalidHandle);
  if (e->kind != Handle::Kind::kFile) return fail(kDosInvalidFunction);
  struct tm tm {};
  tm.tm_year = ((date >> 9) & 0x7F) + 80;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_isdst = -1;
  // A copy of many files stamps them alike: the last stamp's host time is kept,
  // as mktime reads the time zone file each time.
  static uint32_t last_stamp = 0;
  static time_t last_t = -1;
  const uint32_t stamp = uint32_t(date) << 16 | time;
  time_t t = stamp == last_stamp && last_t != -1 ? last_t : mktime(&tm);
  if (t == static_cast<time_t>(-1)) return fail(kDosInvalidFunction);
  last_stamp = stamp;
  last_t = t;
  timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};  // the access time stays
  if (futimens(e->fd, times) != 0) return fail_errno(errno);
  return true;
}

bool same_file(uint16_t a, uint16_t b) {
  Handle* ea = get(a);
  Handle* eb = get(b);
  if (ea == nullptr || eb == nullptr) return fail(kDosInvalidHandle);
  // A path printer writes into a file too: printing that file onto itself counts.
  auto fd_of = [](const Handle* e) {
    if (e->kind == Handle::Kind::kFile) return e->fd;
    return e->kind == Handle::Kind::kPrinter && e->job ? e->job->path_fd() : -1;
  };
  const int fa = fd_of(ea), fb = fd_of(eb);
  if (fa < 0 || fb < 0) return false;
  struct stat sa, sb;
  if (fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) return false;
  // Only a regular file grows when printed onto itself (/dev/null does not).
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool copy_permissions(uint16_t from, uint16_t to) {
  Handle* ef = get(from);
  Handle* et = get(to);
  if (ef == nullptr || et == nullptr) return fail(kDosInvalidHandle);
  if (ef->kind != Handle::Kind::kFile || et->kind != Handle::Kind::kFile)
    return fail(kDosInvalidHandle);
  const mode_t want = ef->mode & 07777 & ~(S_ISUID | S_ISGID);
  if (et->copy && et->mode == want) return true;  // created with these bits
  if (fchmod(et->fd, want) != 0) return fail_errno(errno);
  et->mode = want;
  return true;
}

namespace {

// The destination directory of a run of copies, resolved at its first file and
// held until copy_end: the DOS path, the current directory it was resolved
// from, the host directory and a descriptor of it.
struct CopyDir {
  std::string dos;
  uint8_t drive = 0;  // the current drive then
  Drive named;        // the drive the path names, as it was then
  std::string host;
  std::shared_ptr<int> fd;
  bool unnamed = true;  // its file system may hold unnamed files (O_TMPFILE)
};
CopyDir copy_dir;

const Drive& named_drive(const char* dir) {
  uint8_t d;
  return drives[path_drive(dir, &d) ? d : current_drive];
}

bool same_drive(const Drive& a, const Drive& b) { return a.root == b.root && a.cwd == b.cwd; }

bool open_copy_dir(const char* dir) {
  if (copy_dir.fd && copy_dir.dos == dir && copy_dir.drive == current_drive &&
      same_drive(copy_dir.named, named_drive(dir))) {
    return true;
  }
  copy_dir = CopyDir{};
  Resolved r;
  if (!resolve(dir, Want::kExisting, &r)) {
    if (last_error == kDosFileNotFound) last_error = kDosPathNotFound;
    return false;
  }
  int fd = ::open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno == ENOTDIR ? ENOENT : errno);
  auto held = std::shared_ptr<int>(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
  copy_dir = CopyDir{dir, current_drive, named_drive(dir), r.host, std::move(held)};
  return true;
}

// The host name a copy of the file open on `source` keeps.
bool source_name(uint16_t source, std::string* name) {
  Handle* e = get(source);
  if (e == nullptr || e->kind != Handle::Kind::kFile || e->host.empty()) {
    return fail(kDosInvalidHandle);
  }
  const size_t slash = e->host.rfind('/');
  *name = e->host.substr(slash == std::string::npos ? 0 : slash + 1);
  return !name->empty() || fail(kDosInvalidHandle);
}

std::string join_host(const std::string& dir, const std::string& name) {
  return dir + (dir == "/" ? "" : "/") + name;
}

}  // namespace

bool copy_target(uint16_t source, const char* dir, char* short_name, bool* exists) {
  std::string name;
  if (!source_name(source, &name) || !open_copy_dir(dir)) return false;
  std::string alias;
  int error = 0;
  if (!bind_short_name(copy_dir.host, name, &alias, exists, &error)) return fail_errno(error);
  std::memcpy(short_name, alias.c_str(), std::min<size_t>(alias.size(), 12) + 1);
  short_name[12] = '\0';
  return true;
}

bool copy_create(uint16_t source, const char* dir, bool replace, uint16_t* handle) {
  std::string name;
  if (!source_name(source, &name) || !open_copy_dir(dir)) return false;
  uint16_t h;
  if (!allocate(&h)) return false;
  Handle& e = table()[h];
  e.dir_ref = copy_dir.fd;
  int dir_fd = *copy_dir.fd;
  bool* unnamed = &copy_dir.unnamed;
  bool own_unnamed = true;
  e.name = name;
  e.target_host = copy_dir.host;
  e.replace = replace;
  struct stat st;
  if (replace && fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    // A link to a file is followed, as a write through it would go: the copy
    // replaces the file it points to, made beside it.
    char real[PATH_MAX];
    if (realpath(join_host(copy_dir.host, name).c_str(), real) != nullptr) {
      std::string r(real);
      const size_t slash = r.rfind('/');
      e.target_host = slash == 0 ? "/" : r.substr(0, slash);
      e.name = r.substr(slash + 1);
      e.own_dir_fd = ::open(e.target_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (e.own_dir_fd < 0) {
        const int err = errno;
        close_copy_dirs(&e);
        return fail_errno(err);
      }
      e.dir_ref.reset();
      dir_fd = e.own_dir_fd;
      unnamed = &own_unnamed;
    }
  }
  if (replace && fstatat(dir_fd, e.name.c_str(), &st, 0) == 0) {
    if (!S_ISREG(st.st_mode) || read_only(join_host(e.target_host, e.name), st)) {
      close_copy_dirs(&e);
      return fail(kDosAccessDenied);
    }
  }
  // The source's permission bits from the start, where the umask lets them
  // through (copy_permissions then has nothing to do).
  const mode_t bits = get(source)->mode & 0777;
  static const mode_t mask = current_umask();
  int error = 0;
  if (!stage_file(dir_fd, bits, unnamed, &e.staged, &error)) {
    close_copy_dirs(&e);
    return fail_errno(error);
  }
  e.kind = Handle::Kind::kFile;
  e.fd = e.staged.fd;
  e.mode = bits & ~mask;
  e.read_ahead = false;
  e.drop_ahead();
  e.host = join_host(e.target_host, e.name);
  e.opened_at = 0;
  e.copy = true;
  *handle = h;
  return true;
}

bool copy_commit(uint16_t handle) {
  Handle* e = get(handle);
  if (e == nullptr || !e->copy) return fail(kDosInvalidHandle);
  // Only a file that is replaced goes to the disk first: a power cut then
  // leaves the old file or the new one. A new name has nothing to lose.
  int error = 0;
  const bool named =
      commit_staged_file(&e->staged, e->name.c_str(), e->replace ? Naming::kReplace : Naming::kNew,
                         e->replace, &error);
  invalidate_listing(e->target_host);
  close_copy_dirs(e);
  e->fd = -1;
  e->host.clear();
  e->kind = Handle::Kind::kFree;
  if (!named) {
    return fail(error == ENOSPC || error == EDQUOT ? uint16_t(kDosDiskFull) : from_errno(error));
  }
  return true;
}

void copy_end() { copy_dir = CopyDir{}; }

void dos_close_all() {
  copy_end();
  printer_set_ending(true);
  for (uint16_t h = kStdPrinterHandle; h < kMaxHandles; ++h) {
    Handle* e = &table()[h];
    if (e->kind != Handle::Kind::kFree) close_entry(e, h <= kStdPrinterHandle);
  }
  printer_set_ending(false);
}

}  // namespace pc
