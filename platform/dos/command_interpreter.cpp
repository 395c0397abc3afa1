// Command lines run by a second copy of the command interpreter, as "COMMAND /c line".
#include "platform/platform.h"
#include "platform/dos/break_watch.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/environment.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"

namespace {

const int16_t PATH_SIZE = 128;
const int16_t LONGEST_TAIL = 126;
const char INTERPRETER_NAME[] = "COMMAND.COM";
const char SWITCH[] = " /c ";

// MS-DOS 6.2 and later COPY asks before it overwrites unless COPYCMD holds /Y; behind >NUL
// that question would wait unseen for a key. Older versions reject /Y but ignore the variable.
const char COPY_WITHOUT_ASKING[] = "COPYCMD=/Y";

// Drive 0 and a blank name: the interpreter parses its tail itself.
const uint8_t BLANK_FCB[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0};

const int16_t HIDDEN_AND_SYSTEM = 0x06;
const uint8_t ENDED_BY_CTRL_C = 1;
const uint8_t ENDED_BY_CRITICAL_ERROR = 2;

// A hidden or system file counts too: some set-ups hide COMMAND.COM.
bool interpreter_exists(const char *path)
{
    SearchRecord record;
    return start_directory_search(path, HIDDEN_AND_SYSTEM, &record) == 0;
}

// Tries COMMAND.COM in each directory of the semicolon-separated list, in order.
bool find_interpreter_on_path(const char *directories, char *interpreter)
{
    while (*directories != '\0') {
        int16_t length = 0;
        while (directories[length] != '\0' && directories[length] != ';' && length < PATH_SIZE - 14) {
            interpreter[length] = directories[length];
            ++length;
        }
        const char *next = find_first_char(directories, ';');
        directories = next != nullptr ? next + 1 : directories + string_length(directories);
        if (length == 0)
            continue;
        if (interpreter[length - 1] != '\\' && interpreter[length - 1] != ':')
            interpreter[length++] = '\\';
        copy_string(interpreter + length, INTERPRETER_NAME);
        if (interpreter_exists(interpreter))
            return true;
    }
    return false;
}

// COMSPEC's program when it exists, else COMMAND.COM in the current directory, else on PATH.
bool find_interpreter(char *interpreter)
{
    if (find_environment_value("COMSPEC", interpreter, PATH_SIZE) && interpreter_exists(interpreter))
        return true;
    copy_string(interpreter, INTERPRETER_NAME);
    if (interpreter_exists(interpreter))
        return true;
    char directories[256];
    return find_environment_value("PATH", directories, sizeof directories) &&
           find_interpreter_on_path(directories, interpreter);
}

// The tail as DOS hands it over: a count byte, the text, a carriage return not counted.
void compose_tail(const char *command_line, char tail[LONGEST_TAIL + 2])
{
    const char *parts[] = {SWITCH, command_line};
    int16_t length = 0;
    for (const char *part : parts) {
        for (; *part != '\0' && length < LONGEST_TAIL; ++part)
            tail[1 + length++] = *part;
    }
    tail[0] = static_cast<char>(length);
    tail[1 + length] = '\r';
}

// Our environment with COPYCMD=/Y, for the interpreter: the segment of a block of its own size,
// or 0 (EXEC then copies ours unchanged) when DOS has no memory for it. Nothing changes our
// environment during a run, so the block is made once.
uint16_t child_environment_segment()
{
    static const uint16_t segment = make_environment_with(COPY_WITHOUT_ASKING);
    return segment;
}

// The interpreter's path, looked for at the first command line of the run; null when none exists.
const char *interpreter_path()
{
    static char interpreter[PATH_SIZE];
    static bool searched = false;
    static bool found = false;
    if (!searched) {
        found = find_interpreter(interpreter);
        searched = true;
    }
    return found ? interpreter : nullptr;
}

// The child's handle 2 is the console, whatever ours is: an interpreter's critical-error handler
// asks "Abort, Retry, Fail?" and reads the answer through it, so on NUL a write-protected disk
// would wait for an answer for ever. What COPY writes there goes with the held screen. Returns a
// copy of the old handle 2, or -1 when it was left as it was.
int16_t give_console_as_standard_error()
{
    static const char CONSOLE_DEVICE[] = "CON";
    const int16_t saved = duplicate_handle(STANDARD_ERROR);
    if (saved < 0)
        return -1;
    CpuRegisters registers = {};
    registers.ax = 0x3D02;
    registers.dx = near_offset(CONSOLE_DEVICE);
    if (call_dos(&registers) != 0) {
        close_handle(saved);
        return -1;
    }
    const int16_t console = static_cast<int16_t>(registers.ax);
    redirect_handle(console, STANDARD_ERROR);
    close_handle(console);
    return saved;
}

void restore_standard_error(int16_t saved)
{
    if (saved < 0)
        return;
    redirect_handle(saved, STANDARD_ERROR);
    close_handle(saved);
}

// DOS's function 4Dh: AH tells how the child ended.
uint8_t how_child_ended()
{
    CpuRegisters registers = {};
    registers.ax = 0x4D00;
    call_dos(&registers);
    return static_cast<uint8_t>(registers.ax >> 8);
}

}  // namespace

int16_t run_command_line(const char *command_line)
{
    const char *interpreter = interpreter_path();
    if (interpreter == nullptr)
        return COMMAND_NOT_STARTED;
    // A Ctrl-C typed while SETUP worked may still wait in the keyboard buffer.
    if (user_asked_to_stop())
        return COMMAND_INTERRUPTED;
    char tail[LONGEST_TAIL + 2];
    compose_tail(command_line, tail);
    uint16_t segment = data_segment();
    ExecParameters parameters = {child_environment_segment(), near_offset(tail), segment,
                                 near_offset(BLANK_FCB), segment, near_offset(BLANK_FCB), segment};
    // What DOS or the child prints over the screen, a critical-error prompt included, goes again.
    hold_text_screen();
    const int16_t saved_standard_error = give_console_as_standard_error();
    child_running = 1;
    watch_keyboard_for_break();
    const int16_t error = execute_program(interpreter, &parameters);
    stop_watching_keyboard();
    child_running = 0;
    restore_standard_error(saved_standard_error);
    give_back_text_screen();
    if (error != 0)
        return COMMAND_NOT_STARTED;
    // The child's ending cannot tell a Ctrl-C: an interpreter may take it and end normally, or
    // never look and leave it in the keyboard buffer.
    const uint8_t ending = how_child_ended();
    if (user_asked_to_stop() || ending == ENDED_BY_CTRL_C)
        return COMMAND_INTERRUPTED;
    // Abort answered at the child's critical-error prompt: the copy failed.
    if (ending == ENDED_BY_CRITICAL_ERROR)
        return COMMAND_FAILED;
    return COMMAND_DONE;
}
