// The BIOS keyboard (interrupt 16h): a ring of 16-bit key codes filled by the
// front end, and the shift-state word.
#include "platform/keyboard.h"

#include <deque>

#include "platform/frontend.h"
#include "platform/keyboard_buffer.h"

namespace pc {
namespace keyboard_detail {
size_t keys_waiting = 0;
uint32_t quick_peeks_left = 0;
}  // namespace keyboard_detail

namespace {

// An entry is a key code, a pasted character with kPasted set, or a character
// beyond the keys with kChar set (its code point in the low bits).
constexpr uint32_t kPasted = 0x10000;
constexpr uint32_t kChar = 0x80000000;
constexpr uint32_t kCharBits = 0x1FFFFF;
uint32_t ring[keyboard::kBufferKeys];
size_t head = 0;
size_t& count = keyboard_detail::keys_waiting;
std::deque<uint32_t> backlog;
uint16_t shift_state = 0;

void Refill() {
  while (count < keyboard::kBufferKeys && !backlog.empty()) {
    ring[(head + count) % keyboard::kBufferKeys] = backlog.front();
    backlog.pop_front();
    ++count;
  }
}

uint32_t Pop() {
  const uint32_t entry = ring[head];
  head = (head + 1) % keyboard::kBufferKeys;
  --count;
  Refill();
  return entry;
}

// Pasted text that reaches anything but the line editor is ignored.
void DropPasted() {
  while (count != 0 && (ring[head] & (kPasted | kChar))) Pop();
}

bool Push(uint32_t entry) {
  if (count < keyboard::kBufferKeys && backlog.empty()) {
    ring[(head + count) % keyboard::kBufferKeys] = entry;
    ++count;
    return true;
  }
  if (backlog.size() >= keyboard::kBacklogKeys) return false;
  backlog.push_back(entry);
  return true;
}

}  // namespace

namespace keyboard {

bool push(uint16_t code) { return Push(code); }
bool push_pasted(uint8_t c) { return Push(kPasted | c); }
bool push_char(char32_t c) { return Push(kChar | (uint32_t(c) & kCharBits)); }

size_t pending() { return count + backlog.size(); }

}  // namespace keyboard

uint16_t int16_read_key() {
  for (DropPasted(); count == 0; DropPasted()) frontend::hooks().wait_for_key();
  return uint16_t(Pop());
}

bool int16_peek_key(uint16_t* code) {
  DropPasted();
  if (count == 0) frontend::hooks().poll();
  DropPasted();
  if (count == 0) return false;
  if (code) *code = uint16_t(ring[head]);
  return true;
}

bool take_pasted(uint8_t* c) {
  if (count == 0) frontend::hooks().poll();
  if (count == 0 || (ring[head] & kChar) || !(ring[head] & kPasted)) return false;
  *c = uint8_t(Pop());
  return true;
}

bool take_char(char32_t* c) {
  if (count == 0) frontend::hooks().poll();
  if (count == 0 || !(ring[head] & kChar)) return false;
  *c = char32_t(Pop() & kCharBits);
  return true;
}

void bios_flush_keys() {
  head = 0;
  count = 0;
  backlog.clear();
}

uint16_t bios_get_shift_state() { return shift_state; }
void bios_set_shift_state(uint16_t flags) { shift_state = flags; }

}  // namespace pc
