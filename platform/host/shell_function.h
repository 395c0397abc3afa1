// The shell function that `fontsetup --shell NAME` prints: it runs the program with --last-dir
// and then changes the shell to the directory the run left current, as DOS leaves its user.
#ifndef FONTSETUP_HOST_SHELL_FUNCTION_H
#define FONTSETUP_HOST_SHELL_FUNCTION_H

#include <string>

// The function named fontsetup for shell ("bash", "zsh" or "fish"), calling program by its
// path. It changes directory only when the run ended with exit status 1 and named one.
std::string shell_function(const std::string &shell, const std::string &program);

#endif
