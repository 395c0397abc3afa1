// Command lines run by a second copy of the command interpreter, as "COMMAND /c line".
#include "platform/platform.h"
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
const int16_t CHILD_ENVIRONMENT_SIZE = 1024;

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

// Our environment with COPYCMD=/Y, for the interpreter: the segment of a block in the .bss, which
// start-up keeps, or 0 (EXEC then copies ours unchanged) when ours is too long to add it. Nothing
// changes our environment during a run, so the block is made once.
uint16_t child_environment_segment()
{
    static char block[CHILD_ENVIRONMENT_SIZE] __attribute__((aligned(16)));
    static int16_t made = 0;  // 1 once made, -1 when ours did not fit
    if (made == 0)
        made = copy_environment_with(COPY_WITHOUT_ASKING, block, sizeof block) ? 1 : -1;
    if (made < 0)
        return 0;
    return static_cast<uint16_t>(data_segment() + (near_offset(block) >> 4));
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

// COPY writes its errors to standard error, which the line's >NUL leaves on the screen: the child
// inherits our handle 2 pointed at NUL. Returns a copy of the old handle 2, or -1 when it was left.
int16_t silence_standard_error()
{
    static const char NULL_DEVICE[] = "NUL";
    const int16_t saved = duplicate_handle(STANDARD_ERROR);
    if (saved < 0)
        return -1;
    CpuRegisters registers = {};
    registers.ax = 0x3D01;
    registers.dx = near_offset(NULL_DEVICE);
    if (call_dos(&registers) != 0) {
        close_handle(saved);
        return -1;
    }
    const int16_t null_device = static_cast<int16_t>(registers.ax);
    redirect_handle(null_device, STANDARD_ERROR);
    close_handle(null_device);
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
    char tail[LONGEST_TAIL + 2];
    compose_tail(command_line, tail);
    uint16_t segment = data_segment();
    ExecParameters parameters = {child_environment_segment(), near_offset(tail), segment,
                                 near_offset(BLANK_FCB), segment, near_offset(BLANK_FCB), segment};
    // What DOS or the child prints over the screen, a critical-error prompt included, goes again.
    hold_text_screen();
    const int16_t saved_standard_error = silence_standard_error();
    const int16_t error = execute_program(interpreter, &parameters);
    restore_standard_error(saved_standard_error);
    give_back_text_screen();
    if (error != 0)
        return COMMAND_NOT_STARTED;
    const uint8_t ending = how_child_ended();
    if (ending == ENDED_BY_CTRL_C || ending == ENDED_BY_CRITICAL_ERROR)
        return COMMAND_INTERRUPTED;
    return COMMAND_DONE;
}
