/*
 * Fails when a field or padding changes the record's 316-byte size.
 */
#include "state/settings_record.h"

#include <gtest/gtest.h>
TEST(SettingsRecord, IsPacked) { EXPECT_EQ(sizeof(SettingsRecord), 316u); }
