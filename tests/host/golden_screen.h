// The final screens of the endings, kept once in tests/golden/ in the --screen-dump format and
// read by every suite; tests/golden/README.md says how to add or regenerate one.
#ifndef FONTSETUP_TESTS_GOLDEN_SCREEN_H
#define FONTSETUP_TESTS_GOLDEN_SCREEN_H

#include <string>
#include <vector>

// A value for a placeholder of a golden screen: {"FILE", "PRESETS.PJL"} fills in {FILE}.
struct GoldenValue {
    std::string placeholder;
    std::string value;
};
using GoldenValues = std::vector<GoldenValue>;

// The golden screen name (tests/golden/NAME.txt) as a screen dump, its placeholders filled in.
std::string golden_screen(const std::string &name, const GoldenValues &values = {});

// Expects dump to be the golden screen name, text, attributes and cursor. With
// FONTSETUP_UPDATE_GOLDEN=1 in the environment it writes dump there instead, each value put
// back as its placeholder.
void expect_golden_screen(const std::string &dump, const std::string &name, const GoldenValues &values = {});

// Expects the rows (1-25) of dump, their text and their attributes, to be those of the golden
// screen name: for a screen that differs from the golden one elsewhere, such as the message bar
// of a failure ending over another disk's progress bar.
void expect_golden_rows(const std::string &dump, const std::string &name, const std::vector<int> &rows,
                        const GoldenValues &values = {});

#endif
