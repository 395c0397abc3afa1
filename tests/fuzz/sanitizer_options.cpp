// Linked into the host programs of the sanitizer build. A sanitizer's report would otherwise end
// the program with status 1, which is fontsetup's status at every ending, so a test could not
// tell the two apart; an abort shows as a signal instead.
extern "C" const char *__asan_default_options()
{
    return "abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char *__ubsan_default_options()
{
    return "abort_on_error=1:print_stacktrace=1";
}
