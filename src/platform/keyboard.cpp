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

uint16_t ring[keyboard::kBufferKeys];
size_t head = 0;
size_t& count = keyboard_detail::keys_waiting;
std::deque<uint16_t> backlog;
uint16_t shift_state = 0;

void Refill() {
  while (count < keyboard::kBufferKeys && !backlog.empty()) {
    ring[(head + count) % keyboard::kBufferKeys] = backlog.front();
    backlog.pop_front();
    ++count;
  }
}

}  // namespace

namespace keyboard {

bool push(uint16_t code) {
  if (count < kBufferKeys && backlog.empty()) {
    ring[(head + count) % kBufferKeys] = code;
    ++count;
    return true;
  }
  if (backlog.size() >= kBacklogKeys) return false;
  backlog.push_back(code);
  return true;
}

size_t pending() { return count + backlog.size(); }

}  // namespace keyboard

uint16_t int16_read_key() {
  while (count == 0) frontend::hooks().wait_for_key();
  const uint16_t code = ring[head];
  head = (head + 1) % keyboard::kBufferKeys;
  --count;
  Refill();
  return code;
}

bool int16_peek_key(uint16_t* code) {
  if (count == 0) frontend::hooks().poll();
  if (count == 0) return false;
  if (code) *code = ring[head];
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
