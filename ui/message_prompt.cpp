/*
 * Sounds the bell and shows one of the installer's messages in red. The two questions use the
 * bottom rows 23 and 24, wait for a key, wipe those rows and hand the key to the caller to
 * interpret. The abort message instead replaces rows 1 to 24 and returns at once.
 */
#include "ui/message_prompt.h"

#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen_painting.h"
#include "ui/text_runs.h"

namespace {

const char BAD_DRIVE_TEXT[] = "Illegal fix drive name ! Press Q to quit, Press other key to try again";
const char DIR_EXISTS_TEXT[] = "Directory already exists !!!           Press Q to quit,";
const char DIR_EXISTS_CHOICES_TEXT[] =
    " Press I to continue installation,  Press any other key to re-select directory.";
const char ABORTED_TEXT[] = "    Ux Quillmax 7Q fonts installation aborted by user ...";
const char BELL[] = "\a";

int16_t show_abort_screen()
{
    // Blanking uses the colours in force, so it comes before red is set.
    blank_rows(1, 24);
    set_background_colour(COLOUR_RED);
    print_centered(ABORTED_TEXT, ' ', 1);
    set_background_colour(COLOUR_BLUE);
    return 1;
}

}  // namespace

int16_t message_prompt(int16_t kind)
{
    write_standard_output(BELL);
    if (kind == PROMPT_ABORTED)
        return show_abort_screen();

    set_background_colour(COLOUR_RED);
    if (kind == PROMPT_BAD_DRIVE) {
        // Row 23 keeps whatever it showed while the key is awaited.
        print_centered(BAD_DRIVE_TEXT, ' ', 24);
    } else {
        print_centered(DIR_EXISTS_TEXT, ' ', 23);
        print_centered(DIR_EXISTS_CHOICES_TEXT, ' ', 24);
    }
    // Blue must be back before blank_rows wipes the message, or the rows would stay red.
    set_background_colour(COLOUR_BLUE);
    const int16_t key = read_key();
    blank_rows(23, 24);
    return key;
}
