// How the DOS drives meet the host: set by the front end before the program starts.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pc {

// C: is `drive_c_root` (the host root "/" on a real terminal, a test directory in
// scenarios), `extra` maps further letters; the current drive and directory start
// at `start_host_dir` (which lies inside one of the drives; else C:\).
void dos_configure(const std::string& drive_c_root,
                   const std::vector<std::pair<char, std::string>>& extra,
                   const std::string& start_host_dir);
// "D=/mnt/usb;H=/home/me" -> {{'D', "/mnt/usb"}, {'H', "/home/me"}}; bad items skipped.
std::vector<std::pair<char, std::string>> parse_drive_setting(const char* value);
// Closes every DOS handle (printer jobs end); the front end calls it at exit.
void dos_close_all();

}  // namespace pc
