// PROBE.COM RESULTS COPY CHILDENV: exercises SETUP.COM's platform services on the drives the
// test set up (A: with SUB\FILE.TXT, SUB\BIG.BIN and SUB\INNER\, C: with TARGET\, B: not
// mounted, the key "a" and then Left waiting in the keyboard buffer) and writes one line
// "check value" per result to the file RESULTS. COPY is the file that a command line copies
// FILE.TXT to; CHILDENV is where a command line's SET lists the interpreter's environment.
// Last, the screen kept across a critical error: INT 24h raised with our handler in front of a
// stand-in for DOS's, which paints its prompt; and across a diskette prompt that a stand-in in
// front of DOS paints during a disk call.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"
#include "tests/dos/tools/tool_support.h"

// critical_error_double.S
extern "C" void prompting_critical_error_handler();
extern "C" int16_t raise_critical_error();
extern "C" uint16_t critical_error_prompts;

// disk_prompt_double.S
extern "C" void prompt_at_disk_calls();
extern "C" void no_prompt_at_disk_calls();
extern "C" uint8_t disk_prompt_function;
extern "C" uint16_t disk_prompts;

namespace {

const uint16_t VIDEO_SEGMENT = 0xB800;
const uint16_t SCREEN_BYTES = 4000;
const uint16_t NO_SUCH_DRIVE = static_cast<uint16_t>(-64);

char results[2048];
int16_t results_length = 0;

void append(const char *text)
{
    copy_string(results + results_length, text);
    results_length = static_cast<int16_t>(results_length + string_length(text));
}

void append_number(int32_t number)
{
    char digits[12];
    int16_t count = 0;
    uint32_t magnitude = number < 0 ? static_cast<uint32_t>(-number) : static_cast<uint32_t>(number);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        append("-");
    char digit[2] = {0, 0};
    while (count > 0) {
        digit[0] = digits[--count];
        append(digit);
    }
}

void report(const char *check, int32_t number)
{
    append(check);
    append(" ");
    append_number(number);
    append("\r\n");
}

void report_text(const char *check, const char *text)
{
    append(check);
    append(" ");
    append(text != nullptr ? text : "(null)");
    append("\r\n");
}

void report_current_directory(const char *check, int16_t max_length)
{
    char buffer[80];
    report_text(check, get_current_directory(buffer, max_length));
}

// The names that a search with mask 0 finds, comma-separated, then the error that ended it.
void report_search(const char *check, const char *pattern)
{
    SearchRecord record;
    char names[200] = "";
    int16_t error = start_directory_search(pattern, 0, &record);
    for (; error == 0; error = continue_directory_search(&record)) {
        if (names[0] != '\0')
            copy_string(names + string_length(names), ",");
        copy_string(names + string_length(names), record.name);
    }
    copy_string(names + string_length(names), " ended by ");
    append(check);
    append(" ");
    append(names);
    append_number(error);
    append("\r\n");
}

void probe_drives()
{
    set_current_drive(1);
    report("drive_a", get_current_drive());
    set_current_drive(2);
    report("after_unmounted_b", get_current_drive());
    set_current_drive(NO_SUCH_DRIVE);
    report("after_drive_minus_64", get_current_drive());
}

void probe_directories()
{
    report("change_to_root", change_directory("A:\\"));
    report_current_directory("root_directory", 80);
    report("change_to_sub", change_directory("A:\\SUB"));
    report_current_directory("sub_directory", 80);
    report("change_to_missing", change_directory("A:\\NOPE"));
    report("change_on_c", change_directory("C:\\TARGET"));
    report("drive_after_change_on_c", get_current_drive());
    set_current_drive(3);
    report_current_directory("c_directory", 80);
    report_current_directory("c_directory_in_9_bytes", 9);
    report_current_directory("c_directory_in_10_bytes", 10);
    report("make_new", make_directory("C:\\MADE"));
    report("make_existing", make_directory("C:\\MADE"));
    report("make_without_parent", make_directory("C:\\NO\\MADE"));
    set_current_drive(1);
}

void probe_files()
{
    report("test_file", test_file("FILE.TXT"));
    report("test_directory", test_file("INNER"));
    report("test_missing", test_file("NONE.TXT"));
    report("size_small", get_file_size("FILE.TXT"));
    report("size_big", get_file_size("BIG.BIN"));
    report("size_missing", get_file_size("NONE.TXT"));
    report("test_wildcard", test_file("F*.TXT"));
    report("size_wildcard", get_file_size("F?LE.T*"));
    report("test_long_extension", test_file("FILE.TXTXYZ"));
    report("test_wildcard_directory", test_file("INN*"));
    report_search("search_all", "*.*");
    report_search("search_none", "*.XYZ");
}

void probe_command(const char *copy_target)
{
    char command_line[100];
    format_text(command_line, "copy FILE.TXT %s >NUL", copy_target);
    report("command", run_command_line(command_line));
    report("copied_size", get_file_size(copy_target));
    report("drive_after_command", get_current_drive());
    report_current_directory("directory_after_command", 80);
    report_search("search_after_command", "*.*");
}

void probe_child_environment(const char *listing)
{
    char command_line[100];
    format_text(command_line, "set >%s", listing);
    report("child_environment_command", run_command_line(command_line));
}

// After probe_directories made C:\MADE; C:\TARGET holds GONE.TXT.
void probe_removals()
{
    report("delete_file", delete_file("C:\\TARGET\\GONE.TXT"));
    report("delete_deleted_file", delete_file("C:\\TARGET\\GONE.TXT"));
    report("delete_directory", delete_file("INNER"));
    report("remove_empty_directory", remove_directory("C:\\MADE"));
    report("remove_removed_directory", remove_directory("C:\\MADE"));
    report("remove_full_directory", remove_directory("A:\\SUB"));
}

void probe_free_space()
{
    FreeSpace space = {};
    report("free_space", get_free_space("C:\\TARGET", &space));
    report("free_space_has_units", space.unit_size > 0 && space.free_units > 0);
    report("free_space_copy_keeps_old_file", space.copy_keeps_old_file);
    report("free_space_no_drive", get_free_space("Q:\\", &space));
}

void probe_keys()
{
    int16_t first = read_keyboard();
    int16_t second = read_keyboard();
    int16_t third = read_keyboard();
    report("key_a", first);
    report("key_left_first", second);
    report("key_left_second", third);
}

uint8_t screen_byte(int16_t row, int16_t column)
{
    uint8_t byte = 0;
    copy_from_far(&byte, VIDEO_SEGMENT, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2), 1);
    return byte;
}

void probe_screen()
{
    set_text_mode(3);
    set_text_position(1, 1);
    write_text("R");
    set_text_position(24, 1);
    write_text("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    uint8_t row = 0;
    uint8_t column = 0;
    read_cursor(&row, &column);
    report("cursor_row_after_80_on_24", row + 1);
    report("cursor_column_after_80_on_24", column + 1);
    report("cell_1_1_after_80_on_24", screen_byte(1, 1));
    report("cell_24_80_after_80_on_24", screen_byte(24, 80));
    report("cell_25_1_after_80_on_24", screen_byte(25, 1));
}

uint8_t screen_before[SCREEN_BYTES];
uint8_t screen_after[SCREEN_BYTES];

int16_t same_screen()
{
    copy_from_far(screen_after, VIDEO_SEGMENT, 0, SCREEN_BYTES);
    for (uint16_t index = 0; index < SCREEN_BYTES; ++index) {
        if (screen_before[index] != screen_after[index])
            return 0;
    }
    return 1;
}

uint16_t cursor()
{
    uint8_t row = 0;
    uint8_t column = 0;
    read_cursor(&row, &column);
    return static_cast<uint16_t>(row * 80 + column);
}

// DOS's handler stood in for by one that paints its prompt and answers Fail; ours in front of it.
void probe_critical_error()
{
    CpuRegisters registers = {};
    registers.ax = 0x2524;
    registers.dx = near_offset(reinterpret_cast<void *>(prompting_critical_error_handler));
    call_dos(&registers);
    keep_screen_across_critical_errors();
    set_text_position(12, 30);
    write_text("kept across a critical error");
    copy_from_far(screen_before, VIDEO_SEGMENT, 0, SCREEN_BYTES);
    const uint16_t cursor_before = cursor();

    report("critical_error_answer", raise_critical_error());
    report("critical_error_prompts", critical_error_prompts);
    report("critical_error_screen_kept", same_screen());
    report("critical_error_cursor_kept", cursor() == cursor_before);

    // While the screen is held, the holder gives it back.
    hold_text_screen();
    report("held_critical_error_answer", raise_critical_error());
    report("held_critical_error_screen_kept", same_screen());
    give_back_text_screen();
    report("held_critical_error_screen_given_back", same_screen());
    report("held_critical_error_cursor_given_back", cursor() == cursor_before);
    report("critical_error_prompts_in_all", critical_error_prompts);
}

// DOS asks for a diskette during the call of function (AH) that call makes: the screen and the
// cursor must be as they were once the call returns.
void probe_disk_prompt(const char *check, uint8_t function, void (*call)())
{
    set_text_position(14, 30);
    write_text(check);
    copy_from_far(screen_before, VIDEO_SEGMENT, 0, SCREEN_BYTES);
    const uint16_t cursor_before = cursor();
    const uint16_t prompts_before = disk_prompts;
    disk_prompt_function = function;
    call();
    disk_prompt_function = 0;
    char name[40];
    format_text(name, "%s_prompted", check);
    report(name, disk_prompts - prompts_before);
    format_text(name, "%s_screen_kept", check);
    report(name, same_screen());
    format_text(name, "%s_cursor_kept", check);
    report(name, cursor() == cursor_before);
}

void probe_disk_prompts()
{
    prompt_at_disk_calls();
    probe_disk_prompt("delete_prompt", 0x41, [] { delete_file("C:\\TARGET\\NONE.TXT"); });
    probe_disk_prompt("free_space_prompt", 0x36, [] {
        FreeSpace space;
        get_free_space("C:\\TARGET", &space);
    });
    probe_disk_prompt("size_prompt", 0x4E, [] { get_file_size("FILE.TXT"); });
    no_prompt_at_disk_calls();
}

}  // namespace

extern "C" int16_t dos_main()
{
    char tail[TAIL_SIZE];
    char results_name[TAIL_SIZE];
    char copy_target[TAIL_SIZE];
    char child_environment[TAIL_SIZE];
    read_command_tail(tail);
    take_word(take_word(take_word(tail, results_name), copy_target), child_environment);
    probe_drives();
    probe_directories();
    probe_files();
    probe_command(copy_target);
    probe_child_environment(child_environment);
    probe_removals();
    probe_free_space();
    probe_keys();
    probe_screen();
    probe_critical_error();
    probe_disk_prompts();
    return write_file(results_name, results, static_cast<uint16_t>(results_length)) ? 0 : 1;
}
