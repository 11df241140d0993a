// The destination of a copy or move: how the typed text becomes dest_path, and
// the test that refuses the current directory as a destination.
#include "files/copy_move.h"

#include <gtest/gtest.h>

#include <string>

#include "files/drives.h"

namespace {

constexpr uint8_t kDriveA = 0, kDriveC = 2, kNoDrive = 0xFF;

struct PrepareCase {
  const char* typed;
  const char* path;
  uint8_t drive;
  bool has_drive;
};

TEST(PrepareDestination, RootsPathsWithoutDriveAndEndsThemWithBackslash) {
  const PrepareCase cases[] = {
      {"DOCS", "\\DOCS\\", kDriveC, false},  // from the root, whatever the directory
      {"DOCS\\", "\\DOCS\\", kDriveC, false},
      {"\\DOCS", "\\DOCS\\", kDriveC, false},
      {"a:", "a:\\", kDriveA, true},        // the root of A:
      {"a:sub", "a:sub\\", kDriveA, true},  // A:'s own current directory
      {"C:\\X", "C:\\X\\", kDriveC, true},
      {"", "\\", kDriveC, false},
      {"/tmp/x", "\\tmp\\x\\", kDriveC, false},  // '/' as a separator
      {":X", ":X\\", kNoDrive, true},
  };
  for (const PrepareCase& c : cases) {
    current_drive = kDriveC;
    PrepareDestination(c.typed);
    EXPECT_EQ(std::string(dest_path), c.path) << c.typed;
    EXPECT_EQ(dest_drive, c.drive) << c.typed;
    EXPECT_EQ(dest_has_drive != 0, c.has_drive) << c.typed;
    EXPECT_EQ(dest_name_at, std::string(c.path).size()) << c.typed;
  }
}

struct SameCase {
  const char* typed;
  const char* cwd;
  bool same;
  const char* path_after;  // dest_path after the test
};

TEST(SameDirectoryAsCurrent, ComparesWithoutCaseFromTheRootOfTheCurrentDrive) {
  const SameCase cases[] = {
      {"docs", "DOCS", true, "\\docs\\"},
      {"\\Docs\\", "DOCS", true, "\\Docs\\"},
      {"c:\\docs", "DOCS", true, "\\docs\\"},     // the current drive's letter drops
      {"C:docs", "DOCS", true, "\\docs\\"},       // and the path counts from the root
      {"A:\\DOCS", "DOCS", false, "A:\\DOCS\\"},  // another drive: no test, no change
      {"DOCS\\SUB", "DOCS", false, "\\DOCS\\SUB\\"},
      {"DOC", "DOCS", false, "\\DOC\\"},
      {"\\", "DOCS", false, "\\"},
      {"", "", true, "\\"},  // the root
      {"C:", "", true, "\\"},
      {"docs\\a", "DOCS\\A", true, "\\docs\\a\\"},
  };
  for (const SameCase& c : cases) {
    current_drive = kDriveC;
    PrepareDestination(c.typed);
    EXPECT_EQ(SameDirectoryAsCurrent(c.cwd), c.same) << c.typed << " in " << c.cwd;
    EXPECT_EQ(std::string(dest_path), c.path_after) << c.typed;
    EXPECT_EQ(dest_name_at, std::string(c.path_after).size()) << c.typed;
  }
}

}  // namespace
