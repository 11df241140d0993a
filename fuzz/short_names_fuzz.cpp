// Any set of host names (invalid UTF-8 included): every name gets an 8.3 name
// of valid DOS characters, unique in its directory, and both it and the host
// name find the entry again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/short_names.h"

namespace {

bool Valid83(const std::string& s) {
  const size_t dot = s.find('.');
  const std::string base = s.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string::npos) return false;
  for (char c : base + ext)
    if (c != '~' && !pc::dosfs::dos_name_char(uint8_t(c))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Names separated by '/' (which a host name can never hold); NUL is dropped too.
  std::vector<std::string> names;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '/') {
      if (!cur.empty() && cur != "." && cur != "..") names.push_back(cur);
      cur.clear();
    } else if (data[i] != 0) {
      cur.push_back(char(data[i]));
    }
  }
  if (!cur.empty() && cur != "." && cur != "..") names.push_back(cur);
  auto listing = pc::dosfs::build_listing(names);
  for (size_t i = 0; i < listing->entries.size(); ++i) {
    const auto e = listing->entries[i];
    if (!Valid83(std::string(e.short_name))) abort();
    if (listing->lookup(e.short_name) != int(i)) abort();
    if (listing->find_host(e.host) != int(i)) abort();
  }
  return 0;
}
