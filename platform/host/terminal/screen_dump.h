// The screen as a text file, for tests and scripts (--screen-dump): lines 1-25 the characters
// of rows 1-25 in UTF-8, 80 to a line, nothing trimmed; lines 26-50 the attributes of rows 1-25
// as 80 upper-case two-digit hex numbers each; line 51 "cursor ROW COLUMN", counted from 1.
#ifndef FONTSETUP_HOST_SCREEN_DUMP_H
#define FONTSETUP_HOST_SCREEN_DUMP_H

#include "platform/host/terminal/screen_model.h"

#include <string>

std::string format_screen_dump(const ScreenModel &model);

#endif
