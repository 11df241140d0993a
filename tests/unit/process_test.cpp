// DOS process services: the environment block and the version.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/environment.h"

namespace pc {
namespace {

TEST(Process, EnvironmentBlockIsNulSeparatedAndEndsWithAnEmptyString) {
  process::set_environment({"QUILDATA=C:\\CFG", "", "HOME=/home/J\xc3\xbcrgen"});
  uint32_t length = 0;
  const char* block = dos_environment_block(&length);
  const std::string want =
      std::string("QUILDATA=C:\\CFG") + '\0' + "HOME=/home/J\x81rgen" + '\0' + '\0';
  EXPECT_EQ(std::string(block, length), want);
}

TEST(Process, HostTextToDosText) {
  EXPECT_EQ(process::to_dos_text("A=\xc3\xa9t\xc3\xa9"), "A=\x82t\x82");
  // Text code page 437 cannot show is kept as it is, whole.
  EXPECT_EQ(process::to_dos_text("A=\xe2\x82\xac\xc3\xa9"), "A=\xe2\x82\xac\xc3\xa9");
  EXPECT_EQ(process::to_dos_text("A=\xff"), "A=\xff");
}

TEST(Process, VersionIs622) {
  const uint16_t v = int21_get_version();
  EXPECT_EQ(v & 0xFF, 6);
  EXPECT_EQ(v >> 8, 22);
}

}  // namespace
}  // namespace pc
