// The PDF printer: the file it writes, and the module that draws the sheets
// (pdf_module.h), opened at the first PDF of a run.
#include "platform/pdf_printer.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/pdf_module.h"
#include "platform/short_names.h"
#include "platform/staged_file.h"

namespace pc {
namespace {

Sheet chosen_sheet{};
bool sheet_chosen = false;

constexpr size_t kOutBuffer = 256 * 1024;  // bytes gathered before each write(2)
constexpr char kModuleName[] = "quillmate-pdf.so";
constexpr size_t kReasonSize = 512;

// ---------------------------------------------------------------------------
// The file: a staged file in the directory of its name (unnamed where the file
// system allows it), which takes the name once complete; a job that fails or
// is killed leaves nothing behind, and the file it would replace as it was.
class OutputFile {
 public:
  ~OutputFile() { abandon(); }

  bool create(const std::string& path, std::string* reason) {
    const size_t slash = path.rfind('/');
    dir_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    base_ = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    int error = 0;
    if (base_.empty() || (exists && S_ISDIR(st.st_mode))) {
      error = EISDIR;
    } else if (exists && access(path.c_str(), W_OK) != 0) {
      error = errno;  // an existing file is replaced only where it could be written
    } else if ((dir_fd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
      error = errno;
    } else {
      bool unnamed = true;
      if (!dosfs::stage_file(dir_fd_, 0666, &unnamed, &staged_, &error)) abandon();
    }
    if (error != 0) {
      *reason = strerror(error);
      return false;
    }
    replace_ = exists;
    buf_.reserve(kOutBuffer);
    return true;
  }

  bool write(const unsigned char* p, size_t n) {
    if (error_ != 0) return false;
    if (buf_.size() + n > kOutBuffer && !flush()) return false;
    if (n >= kOutBuffer) return put(p, n);
    buf_.insert(buf_.end(), p, p + n);
    return true;
  }

  bool commit(std::string* reason) {
    int error = flush() ? 0 : error_;
    // A file replaced goes to the disk first, so a power cut leaves the old PDF
    // or the new one; a new name has nothing to lose.
    if (error == 0 && !dosfs::commit_staged_file(&staged_, base_.c_str(), dosfs::Naming::kEither,
                                                 replace_, &error)) {
      if (error == 0) error = EIO;
    }
    abandon();
    dosfs::invalidate_listing(dir_);
    if (error != 0) *reason = strerror(error);
    return error == 0;
  }

  void abandon() {
    if (staged_.fd >= 0) dosfs::drop_staged_file(&staged_);
    if (dir_fd_ >= 0) ::close(dir_fd_);
    dir_fd_ = -1;
  }

  int error() const { return error_; }

 private:
  bool put(const unsigned char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(staged_.fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error_ = w < 0 ? errno : ENOSPC;
        return false;
      }
      p += w;
      n -= size_t(w);
    }
    return true;
  }

  bool flush() {
    if (error_ != 0) return false;
    const bool ok = put(buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }

  std::string dir_, base_;
  int dir_fd_ = -1;
  dosfs::StagedFile staged_;
  bool replace_ = false;
  int error_ = 0;
  std::vector<unsigned char> buf_;
};
// ---------------------------------------------------------------------------
// The module: beside the program (a build tree), else in the package's
// directory of libraries beside the program's bin/ (where it is installed,
// wherever that is). Opened once a run; a failure is kept as the reason of
// every PDF after it.
const QuilPdfModule* Module(std::string* reason) {
  static const QuilPdfModule* module = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string();
    dir.erase(dir.rfind('/') + 1);  // npos + 1 is 0: no directory at all
    for (const std::string& path :
         {dir + kModuleName, dir + "../" QUIL_PDF_MODULE_DIR "/" + kModuleName}) {
      if (access(path.c_str(), F_OK) != 0) continue;
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        failure = dlerror();  // a library it needs is missing, say
        continue;
      }
      const auto entry = reinterpret_cast<QuilPdfModuleEntry>(dlsym(handle, "quil_pdf_module"));
      const QuilPdfModule* m = entry != nullptr ? entry() : nullptr;
      if (m == nullptr || m->size != sizeof(QuilPdfModule)) {
        failure = path + " is not this version's PDF module";
        dlclose(handle);
        continue;
      }
      module = m;
      break;
    }
    if (module == nullptr && failure.empty()) {
      failure = std::string("the PDF module ") + kModuleName + " is not installed";
    }
  }
  if (module == nullptr) *reason = failure;
  return module;
}

}  // namespace

void pdf_set_sheet(const Sheet& sheet) {
  chosen_sheet = sheet;
  sheet_chosen = true;
}

struct PdfPrinter::State {
  std::string path;
  bool keep_empty = false;
  bool started = false, failed = false, utf8 = false;
  OutputFile out;
  const QuilPdfModule* module = nullptr;
  void* doc = nullptr;

  ~State() {
    if (doc != nullptr) module->destroy(doc);
  }

  static int Out(void* closure, const unsigned char* data, unsigned n) {
    return static_cast<State*>(closure)->out.write(data, n) ? 1 : 0;
  }
};

PdfPrinter::PdfPrinter(std::string host_path, bool keep_empty) : s_(new State) {
  s_->path = std::move(host_path);
  s_->keep_empty = keep_empty;
}

PdfPrinter::~PdfPrinter() = default;

bool PdfPrinter::start() {
  State& s = *s_;
  if (s.started) return !s.failed;
  s.started = true;
  s.failed = true;
  // cairo allocates and frees each page's record anew: kept in the heap, its
  // memory is not handed back and faulted in again at every page.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  const Sheet sheet = sheet_chosen ? chosen_sheet : system_sheet();
  s.module = Module(&reason_);
  if (s.module == nullptr) return false;
  s.doc = s.module->create(sheet.width, sheet.height, State::Out, &s);
  char why[kReasonSize] = "";
  if (!s.module->load_fonts(s.doc, why, sizeof why)) {
    reason_ = why;
    return false;
  }
  if (!s.out.create(s.path, &reason_)) return false;
  if (s.utf8) s.module->set_text_utf8(s.doc, 1);
  s.failed = false;
  return true;
}

void PdfPrinter::copy_begins(uint16_t page_lines, uint16_t columns, const std::string& title) {
  if (!start()) return;
  s_->module->copy_begins(s_->doc, page_lines, columns, title.c_str());
}

bool PdfPrinter::write(const char* data, size_t n) {
  if (!start()) return false;
  return s_->module->write(s_->doc, data, n) != 0 && s_->out.error() == 0;
}

void PdfPrinter::set_text_utf8(bool utf8) {
  State& s = *s_;
  if (s.utf8 == utf8) return;
  s.utf8 = utf8;
  if (s.started && !s.failed) s.module->set_text_utf8(s.doc, utf8 ? 1 : 0);
}

void PdfPrinter::sheet_end(bool next_page) {
  if (!start()) return;
  s_->module->sheet_end(s_->doc, next_page ? 1 : 0);
}

bool PdfPrinter::close() {
  State& s = *s_;
  if (!s.started) {
    if (!s.keep_empty) return true;  // nothing was printed: the file stays as it was
    if (!start()) return false;
  }
  if (s.failed) return false;
  char why[kReasonSize] = "";
  const int done = s.module->finish(s.doc, s.keep_empty ? 1 : 0, why, sizeof why);
  if (done == 0) {  // no sheet, and none wanted: the file stays as it was
    s.out.abandon();
    return true;
  }
  if (done < 0) {
    reason_ = s.out.error() != 0 ? strerror(s.out.error()) : why;
    s.out.abandon();
    s.failed = true;
    return false;
  }
  if (!s.out.commit(&reason_)) {
    s.failed = true;
    return false;
  }
  return true;
}

}  // namespace pc
