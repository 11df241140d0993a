// The display adapter and the DOS version found at start-up.
#include "start/video_detect.h"

#include "platform/dos.h"
#include "platform/video.h"

void detect_adapter() {
  video_adapter = pc::video_adapter_code();
  const uint16_t version = pc::int21_get_version();
  dos_major = uint8_t(version & 0xFF);
  dos_minor = uint8_t(version >> 8);
}
