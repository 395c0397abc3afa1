// The text of a screen's message bars: the rows painted on red or cyan, where every ending says
// what happened (the abort notice, the completion line, the failure lines).
#ifndef FONTSETUP_HOST_MESSAGE_BAR_LINES_H
#define FONTSETUP_HOST_MESSAGE_BAR_LINES_H

#include "platform/host/terminal/screen_model.h"

#include <string>
#include <vector>

// Each such row's text without its blanks at either end, in UTF-8 or in ASCII look-alikes.
std::vector<std::string> message_bar_lines(const ScreenModel &model, bool utf8);

#endif
