// A test that maps drive letters onto scratch directories. The map is reset before and after
// each test, so no test sees a drive that an earlier one mapped.
#ifndef FONTSETUP_TESTS_DRIVE_MAP_FIXTURE_H
#define FONTSETUP_TESTS_DRIVE_MAP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "platform/host/disk/drive_map.h"

class DriveMapFixture : public ::testing::Test {
protected:
    void SetUp() override { reset_drive_map(); }
    void TearDown() override { reset_drive_map(); }

    // Maps letter onto host_directory; for ASSERT_TRUE, which then shows map_drive's reason.
    static ::testing::AssertionResult mapped(char letter, const std::string &host_directory)
    {
        std::string error;
        if (map_drive(letter, host_directory, &error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "drive " << letter << ": " << error;
    }
};

#endif
