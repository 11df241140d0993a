// Placeholder definitions until this module is written.
#include "platform/dos.h"
#include "platform/dos_host.h"

namespace pc {
// Value-initialised to 0, even straight after a call below has returned false.
uint16_t dos_error() { return {}; }
// `{}` gives false and the pointer is never written through, so the caller's variable keeps its
// old value.
bool int21_open(const char*, uint8_t, uint16_t*) { return {}; }
bool int21_create(const char*, uint8_t, uint16_t*) { return {}; }
bool int21_close(uint16_t) { return {}; }
// The count is not zeroed either: a read loop must stop on false, not on a count of 0.
bool int21_read(uint16_t, void*, uint32_t, uint32_t*) { return {}; }
bool int21_write(uint16_t, const void*, uint32_t, uint32_t*) { return {}; }
bool int21_seek(uint16_t, uint8_t, int64_t, uint64_t*) { return {}; }
bool int21_get_file_time(uint16_t, uint16_t*, uint16_t*) { return {}; }
bool int21_set_file_time(uint16_t, uint16_t, uint16_t) { return {}; }
bool int21_delete(const char*) { return {}; }
bool int21_rename(const char*, const char*) { return {}; }
bool int21_mkdir(const char*) { return {}; }
bool int21_rmdir(const char*) { return {}; }
bool int21_chdir(const char*) { return {}; }
bool int21_get_attr(const char*, uint8_t*) { return {}; }
bool int21_set_attr(const char*, uint8_t) { return {}; }
uint8_t int21_get_drive() { return {}; }
uint8_t int21_set_drive(uint8_t) { return {}; }
bool drive_exists(uint8_t) { return {}; }
bool int21_get_cwd(uint8_t, char*) { return {}; }
bool int21_free_space(uint8_t, uint32_t*) { return {}; }
// With both searches false, a find loop ends before its first entry and must not look at FindData.
bool int21_find_first(const char*, uint16_t, FindData*) { return {}; }
bool int21_find_next(FindData*) { return {}; }
// False even when a number is compared with itself.
bool same_file(uint16_t, uint16_t) { return {}; }
bool host_path(const char*, char*, uint32_t) { return {}; }
void dos_configure(const std::string&, const std::vector<std::pair<char, std::string>>&, const std::string&) {}
// The pointer is never read, so null also gives an empty list.
std::vector<std::pair<char, std::string>> parse_drive_setting(const char*) { return {}; }
void dos_close_all() {}
}  // namespace pc
