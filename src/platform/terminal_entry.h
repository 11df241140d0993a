// The terminal description the front end gives ncurses.
#pragma once
#include <string>

namespace terminal_entry {

// The compiled terminfo entry of `term` as ncurses would find it, with its
// scroll region (csr) marked absent when the entry can delete and insert
// lines. ncurses then scrolls part of the screen by deleting a line at the top
// and inserting one at the bottom (14 bytes for the viewer's one-line scroll)
// instead of setting a scroll region, scrolling it and restoring it (29 bytes).
// Rows outside the scrolled block stay where they are either way.
//
// While an object lives, TERMINFO points at a private directory holding the
// edited entry; the destructor removes it and gives TERMINFO its old value.
// Nothing changes when the entry is not found, is not understood or has no
// line editing.
class WithoutScrollRegion {
 public:
  explicit WithoutScrollRegion(const char* term);
  ~WithoutScrollRegion();
  WithoutScrollRegion(const WithoutScrollRegion&) = delete;
  WithoutScrollRegion& operator=(const WithoutScrollRegion&) = delete;

  bool active() const { return !dir_.empty(); }
  // The entry's own csr, for setting the whole screen as the scroll region
  // (ncurses no longer does, and a region left by another program would
  // confine the line edits); empty when the entry was not edited.
  const std::string& scroll_region_cap() const { return csr_; }

 private:
  std::string dir_, file_, sub_, csr_;
  bool had_terminfo_ = false;
  std::string old_terminfo_;
};

// Marks the string capability csr absent in a compiled entry held in `entry`,
// when the entry also has delete-line and insert-line (dl1 or dl, il1 or il),
// and gives csr's string in `csr`. False (and `entry` unchanged) when the
// format is not understood or nothing is to be done.
bool drop_scroll_region(std::string* entry, std::string* csr);

}  // namespace terminal_entry
