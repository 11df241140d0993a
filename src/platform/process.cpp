// DOS process services: the version, the environment block and the exit.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/environment.h"
#include "platform/frontend.h"

extern char** environ;

namespace pc {
namespace {

constexpr uint16_t kDosVersion = 0x1606;  // 6.22: major low, minor high

std::string block;
bool block_set = false;

void BuildBlock(const std::vector<std::string>& entries) {
  block.clear();
  for (const std::string& e : entries) {
    if (e.empty()) continue;  // an empty string would end the block early
    block += process::to_dos_text(e);
    block += '\0';
  }
  block += '\0';
  block_set = true;
}

}  // namespace

namespace process {

void set_environment(const std::vector<std::string>& entries) { BuildBlock(entries); }

std::string to_dos_text(const std::string& host_text) {
  std::string out;
  out.reserve(host_text.size());
  for (size_t i = 0; i < host_text.size();) {
    const auto u = static_cast<unsigned char>(host_text[i]);
    if (u < 0x80) {
      out += char(u);
      ++i;
      continue;
    }
    char32_t c = 0;
    uint8_t byte = 0;
    const size_t n = utf8_decode(host_text.data() + i, host_text.size() - i, &c);
    if (n == 0 || !unicode_to_cp437(c, &byte) || byte < 0x80) return host_text;
    out += char(byte);
    i += n;
  }
  return out;
}

}  // namespace process

uint16_t int21_get_version() { return kDosVersion; }

const char* dos_environment_block(uint32_t* length) {
  if (!block_set) {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
    BuildBlock(entries);
  }
  if (length) *length = uint32_t(block.size());
  return block.data();
}

[[noreturn]] void int21_exit(uint8_t code) {
  dos_close_all();
  frontend::hooks().exit(code);
  _Exit(code);  // a front end's exit does not return; this is the guard
}

}  // namespace pc
