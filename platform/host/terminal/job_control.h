// Ctrl-Z and SIGTSTP as a shell's job control expects: the terminal is given back (modes,
// colours, cursor, keypad) before the program stops; when the job goes on, raw mode returns
// and the whole screen is painted again. SIGCONT after any stop asks for the repaint.
#ifndef FONTSETUP_HOST_JOB_CONTROL_H
#define FONTSETUP_HOST_JOB_CONTROL_H

// Installs the handlers; call after install_terminal_restore. Idempotent.
void install_job_control();

#endif
