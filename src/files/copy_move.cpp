// Copy, move and delete of the marked files of the page: the File pull-down,
// the destination prompt, the copy loop with its questions and messages, the
// delete loop and the disk-full window.
#include "files/copy_move.h"

#include <algorithm>
#include <cstring>

#include "files/directory.h"
#include "files/drives.h"
#include "files/file_list.h"
#include "files/file_screen.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "screen/input.h"
#include "screen/line_entry.h"
#include "screen/screen_writer.h"
#include "screen/slot_page.h"
#include "screen/windows.h"
#include "state/program_state.h"
#include "state/selection.h"
#include "state/settings_record.h"

uint8_t file_op_copy_or_move = 0;
uint8_t file_op_delete_all = 0;
uint8_t short_write = 0;
char dest_path[96] = {};
uint8_t dest_name_at = 0;
uint8_t dest_drive = 0;
uint8_t dest_has_drive = 0;
uint16_t deleted_count = 0;

using namespace fileops;

namespace {

constexpr uint8_t kSlotColumns[6] = {1, 14, 27, 40, 53, 66};
constexpr uint8_t kNoDrive = 0xFF;  // a colon without a drive letter before it

alignas(4096) uint8_t transfer_buffer[kTransferSize];

// An open DOS handle of the copy, or none.
struct OpenFile {
  uint16_t handle = 0;
  bool open = false;
};
OpenFile source, dest;
uint64_t source_size = 0, dest_size = 0;
uint16_t source_time = 0, source_date = 0;

// Whether CopyMarked is to run the copy: 1 while AskDestination runs it, 2 after
// AskDestination has finished (a CopyMarked that follows has nothing to do), 0
// when CopyMarked is called on its own and must ask for the destination first.
uint8_t copy_stage = 0;

bool moving() { return file_op_copy_or_move == 'M'; }

// Waits for one of the keys in `accepted` (upper case, Esc as 1Bh); others are ignored.
uint8_t wait_answer(const char* accepted) {
  for (;;) {
    const uint8_t ch = to_upper(uint8_t(wait_key() & 0xFF));
    if (ch && std::strchr(accepted, ch)) return ch;
  }
}

void wait_key_or_click_released() {
  wait_key_or_click();
  wait_release();
}

// The slot walk of the marked files: the slot found, and the next slot in fill
// order; false at the page end (AdvanceSlot leaves the cursor where it was).
bool advance_from(int8_t row, uint8_t col) {
  go_to(row, col);
  AdvanceSlot();
  return !(cur_row == row && cur_col == col);
}

// Every slot of the grid painted by its kind.
void repaint_grid() {
  for (int r = kListTop; r <= kListBottom; ++r) {
    for (uint8_t c : kSlotColumns) {
      go_to(r, c);
      PaintSlot(settings.color_normal);
    }
  }
}

// A key waiting is read; true when it was Esc (other keys are dropped).
bool esc_waiting() {
  while (peek_key()) {
    if ((read_key() & 0xFF) == 0x1B) return true;
  }
  return false;
}

// --- Messages of the copy loop -----------------------------------------------

void clear_progress() { clear_area(1, 1, 3, 78, settings.color_highlight); }

// Files larger than this show the share copied at the end of the progress line.
constexpr uint64_t kShowPercentFrom = 8u * 1024 * 1024;  // bytes
constexpr size_t kPercentCells = 5;                      // " 100%"
uint8_t percent_col = 0;  // where the share goes; 0: not shown for this file

void show_progress(bool with_percent) {
  clear_progress();
  text_at(2, 3, settings.color_highlight, moving() ? "Moving  to: " : "Copying to: ");
  // The path stops at the area's right edge; a longer one shows its end.
  const size_t room = 78 - 15 + 1 - (with_percent ? kPercentCells : 0);
  const size_t n = std::strlen(dest_path);
  if (n <= room) {
    write_text(dest_path);
  } else {
    write_text("...");
    write_text(dest_path + n - (room - 3));
  }
  percent_col = with_percent ? uint8_t(cur_col) : 0;
}

void show_percent(uint64_t done, uint64_t total) {
  if (percent_col == 0 || total == 0) return;
  const uint32_t pct = uint32_t(std::min<uint64_t>(done, total) * 100 / total);
  char cells[kPercentCells + 1] = "    %";
  cells[3] = char('0' + pct % 10);
  if (pct >= 10) cells[2] = char('0' + pct / 10 % 10);
  if (pct >= 100) cells[1] = '1';
  text_at(2, percent_col, settings.color_highlight, cells);
}

void refuse_copy_to_itself() {
  clear_progress();
  text_at(2, 3, settings.color_highlight, "Cannot copy file to itself!");
  beep(kToneError);
  delay(90);
}

// A framed box over rows 5-7 with a text at row 6, column 9.
void open_question_box(const char* text) {
  open_box(5, 1, 7, 78, settings.color_highlight, settings.color_highlight);
  text_at(6, 9, settings.color_highlight, text);
}

void show_no_room() {
  open_question_box(moving() ? "No room to move file!" : "No room to copy file!");
  beep(kToneError);
  delay(90);
  close_window();
}

void show_write_error(uint16_t error) {
  clear_progress();
  text_at(2, 3, settings.color_highlight,
          error == pc::kDosAccessDenied ? "WRITE PROTECT ON / Too many Files"
                                        : "WRITE ERROR!  Disk in drive? ");
  wait_key_or_click_released();
}

// --- One file ----------------------------------------------------------------

enum FileOutcome : uint8_t {
  kCopied,   // the destination is a complete, closed copy
  kSkipped,  // not copied; go on with the next file
  kStopAll,  // not copied; the operation ends
};

void close_file(OpenFile& f) {
  if (f.open) pc::int21_close(f.handle);
  f.open = false;
}

// A destination that is not a complete copy never takes the name: closing its
// handle drops it, and whatever had the name stays.
void abandon_dest() { close_file(dest); }

// Whether a failed write or close means the disk is full rather than broken
// (the extended error "disk full"; a full disk normally shows as a short write).
bool disk_full_error(uint16_t error) { return error == pc::kDosDiskFull; }

// The source is missing: the user picks the next file or quits.
FileOutcome report_missing_source(uint16_t error) {
  clear_progress();
  text_at(2, 3, settings.color_highlight,
          error == pc::kDosFileNotFound ? "Can't find file!" : "Path not found");
  write_text(" [N]ext file   [Q]uit");
  return wait_answer("NQ\x1B") == 'N' ? kSkipped : kStopAll;
}

// The destination directory, dest_path without the file's name.
void dest_dir(char* out) {
  std::memcpy(out, dest_path, dest_name_at);
  out[dest_name_at] = '\0';
}

// Free space of the file system that holds the destination directory; on
// failure free_bytes stays as it was.
void read_dest_free_space() {
  char dir[sizeof dest_path];
  dest_dir(dir);
  uint32_t bytes = 0;
  if (pc::free_space_at(dir, &bytes)) free_bytes = bytes;
}

// Asks before an existing destination is overwritten and tests the room for
// it; refuses a destination that is the source itself, however it is named.
FileOutcome check_existing_dest() {
  dest_size = 0;
  uint16_t probe = 0;
  if (pc::int21_open(dest_path, 0, &probe)) {
    const bool same = pc::same_file(source.handle, probe);
    pc::file_size_of(probe, &dest_size);
    pc::int21_close(probe);
    if (same) {
      refuse_copy_to_itself();
      return kStopAll;
    }
  }
  open_question_box(" File Exist!  Overwrite? (y/n)");
  const uint8_t answer = wait_answer("YN\x1B");
  close_window();
  if (answer == 0x1B) return kStopAll;
  if (answer == 'N') return kSkipped;
  read_dest_free_space();
  // A free space of FFFFFFFFh is the cap: at least that much is free.
  if (source_size > dest_size && source_size > free_bytes && free_bytes != 0xFFFFFFFFu) {
    show_no_room();
    return kSkipped;
  }
  return kCopied;
}

// Opens the handle the copy's bytes go to; the destination itself changes
// only at the commit.
FileOutcome open_dest(bool replace) {
  char dir[sizeof dest_path];
  dest_dir(dir);
  if (!pc::copy_create(source.handle, dir, replace, &dest.handle)) {
    show_write_error(pc::dos_error());
    return kStopAll;
  }
  dest.open = true;
  return kCopied;
}

// The bytes of the open source into the destination's handle, then its stamp,
// and the commit that gives the copy its name. Between blocks the screen and
// the keyboard are served; a failure leaves the destination as it was.
FileOutcome transfer() {
  uint64_t copied = 0;
  // Until a read brings nothing: a short read is no proof of the end, and a
  // copy cut short must never stand for the whole file.
  for (;;) {
    uint32_t got = 0, put = 0;
    const bool wrote =
        pc::copy_block(source.handle, dest.handle, transfer_buffer, kTransferSize, &got, &put);
    const uint16_t error = wrote ? 0 : pc::dos_error();
    if (wrote && got == 0) break;
    if (!wrote && !disk_full_error(error)) {
      abandon_dest();
      show_write_error(error);
      return kStopAll;
    }
    if (!wrote || put < got) {
      short_write = 1;
      abandon_dest();
      show_no_room();
      return kSkipped;
    }
    copied += put;
    show_percent(copied, source_size);
    pc::work_poll();
  }
  if (settings.copy_new_date != 1) {
    pc::int21_set_file_time(dest.handle, source_time, source_date);
  }
  pc::copy_permissions(source.handle, dest.handle);  // as cp: a read-only source, a read-only copy
  dest.open = false;
  if (!pc::copy_commit(dest.handle)) {
    const uint16_t error = pc::dos_error();
    if (disk_full_error(error)) {
      short_write = 1;
      show_no_room();
      return kSkipped;
    }
    show_write_error(error);
    return kStopAll;
  }
  return kCopied;
}

// The file's name after the destination directory: the 8.3 name the source's
// host name has there, or will have once copied.
bool name_dest(bool* exists) {
  char dir[sizeof dest_path];
  dest_dir(dir);
  char name[13];
  if (!pc::copy_target(source.handle, dir, name, exists)) return false;
  dest_path[dest_name_at] = '\0';
  append(dest_path, sizeof dest_path, name);
  return true;
}

// One marked file, current_name, to the file of its host name in the
// destination directory.
FileOutcome copy_one() {
  if (!pc::int21_open(current_name, 0, &source.handle)) {
    return report_missing_source(pc::dos_error());
  }
  source.open = true;
  // The stamp and the size as the open saw them.
  pc::int21_get_file_time(source.handle, &source_time, &source_date);
  if (!pc::file_size_of(source.handle, &source_size)) source_size = 0;
  bool exists = false;
  if (!name_dest(&exists)) {
    show_progress(false);
    show_write_error(pc::dos_error());
    close_file(source);
    return kStopAll;
  }
  uint8_t attr = 0;
  // A directory of that name is no file to overwrite; creating over it fails.
  if (exists && pc::int21_get_attr(dest_path, &attr) && (attr & pc::kAttrDirectory)) exists = false;
  show_progress(source_size > kShowPercentFrom);
  pc::work_poll();
  FileOutcome outcome = exists ? check_existing_dest() : kCopied;
  if (outcome == kCopied) {
    // The user may have taken a while over the question: the stamp as it is now.
    if (exists) pc::int21_get_file_time(source.handle, &source_time, &source_date);
    outcome = open_dest(exists);
  }
  if (outcome == kCopied) outcome = transfer();
  close_file(source);
  return outcome;
}

// The copy or move of every marked file of the page to dest_path.
void copy_marked_files() {
  short_write = 0;
  char cwd[64];
  if (!pc::int21_get_cwd(0, cwd)) cwd[0] = '\0';
  if (SameDirectoryAsCurrent(cwd)) {
    refuse_copy_to_itself();
    return;
  }
  PaintSlot(settings.color_normal);
  go_to(kListTop, 1);
  while (NextMarkedSlot()) {
    const int8_t row = cur_row;
    const uint8_t col = cur_col;
    if (esc_waiting()) break;
    dest_path[dest_name_at] = '\0';
    append(dest_path, sizeof dest_path, current_name);
    const FileOutcome outcome = copy_one();
    go_to(row, col);
    if (outcome == kStopAll) break;
    if (outcome == kCopied) {
      ToggleMark();
      PaintSlot(settings.color_normal);
      if (moving()) {
        // The copy is complete and closed: only now may the source go.
        if (!pc::int21_delete(current_name)) beep(kToneError);
        rescan_request = 1;
      }
    }
    if (!advance_from(row, col)) break;
  }
  PaintSlot(settings.color_normal);
}

}  // namespace

void PrepareDestination(const char* typed) {
  dest_path[0] = '\0';
  append(dest_path, sizeof dest_path, typed);
  for (char* p = dest_path; *p; ++p) {
    if (*p == '/') *p = '\\';
  }
  size_t n = std::strlen(dest_path);
  if (n == 0 || dest_path[n - 1] != '\\') append(dest_path, sizeof dest_path, "\\");
  const char* colon = std::strchr(dest_path, ':');
  dest_has_drive = colon != nullptr;
  if (colon) {
    const uint8_t letter = colon > dest_path ? to_upper(uint8_t(colon[-1])) : 0;
    dest_drive = letter >= 'A' && letter <= 'Z' ? uint8_t(letter - 'A') : kNoDrive;
  } else {
    dest_drive = current_drive;
    if (dest_path[0] != '\\') {
      // A path without a drive counts from the root of the current drive.
      char rooted[sizeof dest_path] = "\\";
      append(rooted, sizeof rooted, dest_path);
      std::memcpy(dest_path, rooted, sizeof dest_path);
    }
  }
  dest_name_at = uint8_t(std::strlen(dest_path));
}

bool SameDirectoryAsCurrent(const char* cwd) {
  if (dest_has_drive && dest_drive != current_drive) return false;
  char form[sizeof dest_path] = "";
  const char* colon = std::strchr(dest_path, ':');
  const char* rest = colon ? colon + 1 : dest_path;
  if (rest[0] != '\\') append(form, sizeof form, "\\");
  append(form, sizeof form, rest);
  std::memcpy(dest_path, form, sizeof dest_path);
  dest_name_at = uint8_t(std::strlen(dest_path));

  char here[80] = "\\";
  if (cwd[0]) {
    append(here, sizeof here, cwd);
    append(here, sizeof here, "\\");
  }
  if (std::strlen(here) != std::strlen(dest_path)) return false;
  for (size_t i = 0; here[i]; ++i) {
    if (to_upper(uint8_t(here[i])) != to_upper(uint8_t(dest_path[i]))) return false;
  }
  return true;
}

void FileMenu() {
  menu_choice = kMenuFile;
  file_op_copy_or_move = 0;
  file_op_delete_all = 0;
  copy_stage = 0;
  ReadSlotName();
  const SavedScreen saved = save_screen();
  open_box(4, 30, 15, 60, bar_attr, settings.color_normal);
  draw_join(31, 6);
  confine_mouse(7, 30, 13, 60);
  win_left = 31;
  text_at(7, 31, bar_attr,
          "  [\x01"
          "C]opy   mark files\r\r"
          "  [\x01"
          "M]ove   mark files\r\r"
          "  [\x01"
          "D]elete mark files\r\r"
          "  [\x01"
          "Esc]    Abort");
  set_window(4, 31, 15, 60);  // the bar covers columns 31-59
  const PulldownResult result = run_pulldown(7, 4, "CMD\x1B");
  close_window();
  restore_screen(saved);
  mouse_default_area();
  skip_cursor_paint = 1;  // the cursor bar is still there under the restored menu
  if (result == kPulldownLeft) menu_choice = kMenuPrint;
  if (result == kPulldownRight) menu_choice = kMenuGap;
  if (result == kPulldownItem) {
    if (item_index == 1) file_op_copy_or_move = 'C';
    if (item_index == 2) file_op_copy_or_move = 'M';
    if (item_index == 3) file_op_delete_all = 1;
  }
}

void AskDestination() {
  const SavedScreen saved = save_screen();
  open_box(14, 25, 18, 72, settings.color_highlight, settings.color_highlight);
  text_at(15, 26, settings.color_highlight,
          moving() ? "Enter path to move files to:" : "Enter path to copy to:");
  settings.scratch_13b = 1;
  if (!moving()) go_to(16, 26);
  set_cursor();
  cursor_show();
  read_line(path_buffer_target);
  cursor_hide();
  close_window();
  if (path_buffer_target.count != kCancelled) {
    char typed[66];
    typed_text(path_buffer_target, typed, sizeof typed);
    PrepareDestination(typed);
    restore_screen(saved);
    copy_stage = 1;
    CopyMarked();
  }
  copy_stage = 2;
  restore_screen(saved);
  PaintSlot(settings.color_cursor);
  settings.scratch_13b = 0;
  RedrawStatus();
  DrawPathLine();
  restore_screen(saved);
}

void CopyMarked() {
  if (copy_stage == 2) {
    copy_stage = 0;
    return;
  }
  if (copy_stage == 0) {
    AskDestination();
    copy_stage = 0;
    return;
  }
  const SavedScreen saved = save_screen();
  set_window(1, 1, 3, 78);
  cur_attr = settings.color_highlight;
  open_window();
  restore_screen(saved);
  copy_marked_files();
  close_file(source);
  close_file(dest);
  pc::copy_end();
  repaint_grid();
  close_window();
  restore_screen(saved);
}

void DeleteMarked() {
  const SavedScreen saved = save_screen();
  auto frame_area = [] {
    clear_area(1, 1, 4, 78, settings.color_highlight);
    cur_attr = settings.color_cursor;
    draw_frame();
  };
  set_window(1, 1, 4, 78);
  cur_attr = settings.color_highlight;
  open_window();
  cur_attr = settings.color_cursor;
  draw_frame();
  text_at(3, 3, settings.color_highlight, "DELETE ALL OF THE MARK FILES !! (y/n)");
  beep(kToneError);
  beep(kToneError);
  if (wait_answer("YN\x1B") == 'Y') {
    restore_screen(saved);
    go_to(kListTop, 1);
    deleted_count = 0;
    while (NextMarkedSlot()) {
      const int8_t row = cur_row;
      const uint8_t col = cur_col;
      frame_area();
      text_at(2, 6, settings.color_highlight, " DELETING FILE ...");
      write_text(current_name);
      write_text(" Press [Esc] to abort");
      if (esc_waiting()) break;
      go_to(row, col);
      ToggleMark();
      PaintSlot(settings.color_normal);
      if (pc::int21_delete(current_name)) ++deleted_count;
      rescan_request = 1;
      if (!advance_from(row, col) || (cur_row == kListTop && cur_col == 1)) break;
    }
    frame_area();
    go_to(3, 6);
    cur_attr = settings.color_highlight;
    write_3digits(deleted_count);
    write_text(" File(s) Deleted.");
    delay(90);
  }
  close_window();
  restore_screen(saved);
  PaintSlot(settings.color_cursor);
}

void ShowDiskFull() {
  if (!short_write) return;
  const SavedScreen saved = save_screen();
  open_box(1, 1, 3, 78, settings.color_highlight, settings.color_highlight);
  text_at(2, 4, settings.color_highlight, " DISK FULL! Save not complete.");
  beep(kToneError);
  scroll_delay();
  wait_key_or_click_released();
  close_window();
  restore_screen(saved);
  short_write = 0;
}
