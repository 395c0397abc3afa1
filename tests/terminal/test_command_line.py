"""What a newcomer meets before a run: --help, --version, and the program and manual page that
`cmake --install` puts in place."""

import os
import re
import shutil
import subprocess
import tempfile

from installer_screens import COMPANIONS, SAMPLE_FONTS, start_installer, wait_for_directory_prompt
from tmux_session import PaneRun, check, main_of

OPTIONS = ["--drive L=DIR", "--source DIR", "--screen-dump FILE", "--last-dir FILE", "--help", "--version"]


def output_of(command, **settings):
    done = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False, **settings)
    return done.returncode, done.stdout, done.stderr


def help_example(help_text):
    """The indented command lines under "Example:" in the help text."""
    lines = help_text.splitlines()
    start = next(index for index, line in enumerate(lines) if line.startswith("Example:"))
    commands = []
    for line in lines[start + 1:]:
        if line.startswith("  "):
            commands.append(line.strip())
        elif commands:
            break
    return commands


def help_is_actionable(settings):
    status, help_text, _ = output_of([settings.binary, "--help"])
    check(status == 0, "--help ends with status %d" % status)
    long_lines = [line for line in help_text.splitlines() if len(line) > 80]
    check(long_lines == [], "help lines wider than the terminal", long_lines)
    for option in OPTIONS:
        check(any(line.strip().startswith(option) for line in help_text.splitlines()),
              "the help has no line for " + option)
    check("Esc" in help_text and "Enter" in help_text, "the help does not name the keys")
    top = os.path.dirname(os.path.dirname(os.path.abspath(settings.disk)))
    in_tree = re.search(r"man (\./\S+)", help_text)
    check(in_tree is not None, "the help does not say how to read the manual page in the source tree")
    with open(os.path.join(top, in_tree.group(1))) as page:
        title = page.readline()
        check(title.startswith(".TH FONTSETUP 1"), "the help names no manual page: " + in_tree.group(1))
        check("fontsetup %s" % settings.version in title, "the page in the source tree has no version", title)

    # Do what the example says, in a pane: its commands with fontsetup on the PATH, from the
    # project's top directory, and a scratch file in place of its /tmp/d.
    scratch = tempfile.mkdtemp(prefix="fontsetup-help-")
    try:
        script = "\n".join(help_example(help_text)).replace("/tmp/d", os.path.join(scratch, "last-dir"))
        path = os.path.dirname(os.path.abspath(settings.binary)) + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        with PaneRun("sh", ["-c", "export PATH=%s; cd %s; %s" % (path, top, script)]) as run:
            run.wait_for_text("Enter fix drive designator", row=10)
            run.keys("Enter")
            wait_for_directory_prompt(run)
            run.keys("Enter")
            run.wait_for_exit()
            listed = " ".join(run.rows())
            check(all(name in listed for name in SAMPLE_FONTS + COMPANIONS),
                  "the example's ls does not list the installed files", run.screen_text())
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def version_matches(settings):
    status, text, _ = output_of([settings.binary, "--version"])
    check(status == 0 and text == "fontsetup %s\n" % settings.version, "--version says %r" % text)
    with start_installer(settings) as run:  # and on a terminal: printed, no screen painted
        run.tmux("respawn-pane", "-k", "%s --version; exec sleep 600" % settings.binary)
        run.wait_for_text("fontsetup " + settings.version, row=1)
        check(run.rows()[1].strip() == "", "more than the version on the terminal", run.screen_text())


def install_puts_program_and_manual(settings):
    prefix = tempfile.mkdtemp(prefix="fontsetup-install-")
    try:
        status, out, err = output_of(["cmake", "--install", settings.build, "--prefix", prefix])
        check(status == 0, "cmake --install failed", out, err)
        program = os.path.join(prefix, "bin", "fontsetup")
        manual = os.path.join(prefix, "share", "man", "man1", "fontsetup.1")
        check(os.access(program, os.X_OK), "no executable bin/fontsetup")
        check(output_of([program, "--version"])[1] == "fontsetup %s\n" % settings.version, "installed program's version")
        expect_installed_program_finds_the_disk_it_runs_in(settings, program)
        with open(manual) as page:
            source = page.read()
        check(source.startswith(".TH FONTSETUP 1") and settings.version in source.splitlines()[0],
              "the manual page has no .TH with the version", source.splitlines()[0])
        check("@" not in source.splitlines()[0], "an unfilled placeholder in the manual page")
        if shutil.which("man") is None:
            print("man is not installed: only the page's source was checked")
            return
        environment = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8")
        environment.pop("LC_ALL", None)
        status, text, warnings = output_of(["man", "--warnings", "-P", "cat", "-l", manual], env=environment)
        check(status == 0, "man -l failed", warnings)
        check(warnings.strip() == "", "man warns about the page", warnings)
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS"):
            check(heading in text.splitlines(), "the rendered page has no " + heading)
        check("fontsetup - install printer soft fonts" in text, "the rendered page has no NAME line")
        check(max(len(line) for line in text.splitlines()) <= 80, "the rendered page is wider than 80 columns")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def expect_installed_program_finds_the_disk_it_runs_in(settings, program):
    """Run bare in the disk's directory, the installed program (whose own directory holds no
    companion files) takes the working directory as its source and installs from it."""
    scratch = tempfile.mkdtemp(prefix="fontsetup-installed-")
    try:
        disk = os.path.join(scratch, "disk")
        shutil.copytree(settings.disk, disk)
        target = os.path.join(scratch, "c")
        os.mkdir(target)
        done = subprocess.run([program, "--drive", "C=" + target], input=b"\r\r", cwd=disk,
                              capture_output=True, check=False)
        check(done.returncode == 1, "the installed program's run ends with %d" % done.returncode, done.stderr)
        installed = sorted(os.listdir(os.path.join(target, "KFONT")))
        check(installed == sorted(SAMPLE_FONTS + COMPANIONS), "the installed program did not install the disk",
              installed, done.stderr)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


SCENARIOS = {
    "help_is_actionable": help_is_actionable,
    "version_matches": version_matches,
    "install_puts_program_and_manual": install_puts_program_and_manual,
}

if __name__ == "__main__":
    main_of(SCENARIOS, __doc__)
