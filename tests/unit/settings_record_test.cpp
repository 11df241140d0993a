#include <gtest/gtest.h>
#include "start/settings_record.h"
TEST(SettingsRecord, IsPacked) { EXPECT_EQ(sizeof(SettingsRecord), 316u); }
