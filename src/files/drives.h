// Drives and directories: the X Drive and Dir menus, change, make and remove
// directories, rename and delete under the cursor.
#pragma once
#include <cstddef>
#include <cstdint>

extern uint8_t current_drive;
extern uint8_t drive_count;
extern uint8_t drive_count_high;  // drive_count - 16, not below 0

// The path handed to the change-directory call: a backslash, the path, NUL. Room for
// the deepest current directory DOS reports (63 characters) plus a listed name.
extern char dir_path[80];

void DriveMenu();
void DirMenu();
void ChangeDirectory();
void EnterListedDirectory();
void MakeDirectory();
void RenameEntry();
void DeleteUnderCursor();

// The pull-down input loop shared by the File and Dir menus. The caller has drawn
// the menu, confined the mouse to its items and set the window's columns to the
// bar's; `count` items stand on every second row from `first_row`, item k's key
// letter is hot_keys[k - 1]. The bar starts on item 1; item_index names the item
// chosen.
enum PulldownResult : uint8_t { kPulldownAbort, kPulldownItem, kPulldownLeft, kPulldownRight };
PulldownResult run_pulldown(uint8_t first_row, uint8_t count, const char* hot_keys);

// The text of a typed answer up to its 0Dh, NUL-ended; false when the entry was
// cancelled or left empty.
bool typed_text(const uint8_t* buf, char* out, int out_size);
template <typename Buffer>
inline bool typed_text(const Buffer& b, char* out, int out_size) {
  return typed_text(&b.max, out, out_size);
}

// Small screen and text pieces shared by the file commands.
namespace fileops {

// The output position, attribute and window as a command found them; the output
// position is the file list's cursor slot.
struct SavedScreen {
  int8_t row;
  uint8_t col;
  uint8_t attr;
  uint8_t top, left, bottom, right;
};
SavedScreen save_screen();
void restore_screen(const SavedScreen& s);
void text_at(int row, int col, uint8_t attr, const char* s);
// Clears the rectangle in attr without saving it.
void clear_area(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
// Saves and clears a pop-up's rectangle in fill and frames it in frame_attr.
void open_box(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t fill,
              uint8_t frame_attr);
void char_at(int row, int col, uint8_t attr, uint8_t c);
// The join piece that opens a pull-down's top edge into its title box at row 4:
// BCh, `blanks` blanks, C8h from column col.
void draw_join(uint8_t col, int blanks);
// Confines the mouse to the cells of the rectangle.
void confine_mouse(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
// Waits for a key without spinning; returns its BIOS code.
uint16_t wait_key();
// Appends s to dst (of dst_size bytes), cutting what does not fit.
void append(char* dst, size_t dst_size, const char* s);

}  // namespace fileops
