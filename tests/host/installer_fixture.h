// An installer run inside the test process: drive A: a scratch copy of the sample disk, drive C:
// a scratch target, on the real host platform and its screen model.
#ifndef FONTSETUP_TESTS_INSTALLER_FIXTURE_H
#define FONTSETUP_TESTS_INSTALLER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "drive_map_fixture.h"
#include "installer/phases.h"
#include "platform/host/disk/drive_map.h"
#include "platform/host/terminal/screen_model.h"
#include "platform/platform.h"
#include "program_run.h"
#include "ui/screen_painting.h"

class InstallerFixture : public DriveMapFixture {
protected:
    void SetUp() override
    {
        reset_screen_model();
        DriveMapFixture::SetUp();
        ASSERT_TRUE(mapped('A', disk.str()));
        ASSERT_TRUE(mapped('C', target.str()));
        // The screen and colours as start-up leaves them for the later phases.
        show_title_screen();
    }

    // The state as target selection leaves it for target_path on drive C, run from A:\.
    RunState state_for_target(const char *target_path)
    {
        RunState state = {};
        copy_string(state.program_dir, "A:\\");
        state.program_drive = 1;
        copy_string(state.target_path, target_path);
        state.target_drive = 3;
        return state;
    }

    // The same with the disk's font files listed and the program's drive and directory current,
    // as start-up leaves them.
    RunState listed_state(const char *target_path)
    {
        RunState state = state_for_target(target_path);
        set_current_drive(state.program_drive);
        change_directory(state.program_dir);
        EXPECT_EQ(list_font_files(&state), 0);
        return state;
    }

    // The DOS form of the current directory of the current drive.
    std::string current_directory()
    {
        char buffer[80];
        return get_current_directory(buffer, sizeof buffer) ? buffer : "";
    }

    ScratchDirectory disk;
    ScratchDirectory target;
};

#endif
