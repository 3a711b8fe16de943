#!/usr/bin/python3
# Runs an interactive bash on a new terminal and in it the program three
# times, each stopped while its report command runs: by a typed Ctrl-Z;
# by SIGSTOP from elsewhere, then bg; by SIGSTOP, then fg. Each time the
# program must write its report and end, and the shell must still hold
# the terminal's foreground and answer.
# Usage: terminal_stop.py PROGRAM WORK-DIR (the command writes its
# program's pid into WORK-DIR/program-pid). Exit status 0, or 1 with FAIL
# lines on standard output.
import os
import pty
import select
import signal
import subprocess
import sys
import time

exe, work = sys.argv[1], sys.argv[2]
pid_file = os.path.join(work, "program-pid")

shell, fd = pty.fork()
if shell == 0:
    os.environ["PS1"] = "ready$ "
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])

seen = b""
failed = False


def fail(text):
    global failed
    failed = True
    print("FAIL: " + text, flush=True)


def read_until(marker, seconds=20):
    """Reads the terminal until marker appears; keeps what follows it."""
    global seen
    deadline = time.time() + seconds
    while marker not in seen and time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    found = marker in seen
    if found:
        seen = seen[seen.index(marker) + len(marker):]
    return found


def wait_for(predicate, seconds=20):
    deadline = time.time() + seconds
    while not predicate() and time.time() < deadline:
        read_until(b"\0", 0.05)
    return predicate()


def ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split(") ")[1][0] == "Z"
    except OSError:
        return True


shell_status = None


def shell_ended():
    global shell_status
    if shell_status is None:
        done, status = os.waitpid(shell, os.WNOHANG)
        if done:
            shell_status = status
    return shell_status is not None


def shell_answers(name):
    if shell_ended():
        fail(name + ": the shell has ended")
        return False
    # The shell takes the terminal back once it has reaped its foreground
    # job; a program that took it after the shell would keep it for good.
    if not wait_for(lambda: os.tcgetpgrp(fd) == shell, 10):
        fail(name + ": the terminal's foreground is %d, not the shell's" % os.tcgetpgrp(fd))
    os.write(fd, b"echo answer-$((6 * 7))\n")
    if not read_until(b"answer-42", 10):
        fail(name + ": the shell does not answer")
        return False
    return True


def run(name, stop):
    if os.path.exists(pid_file):
        os.unlink(pid_file)
    out = os.path.join(work, "out." + name)
    read_until(b"ready$ ", 10)
    os.write(fd, ("'%s' --json >'%s' 2>'%s.err'\n" % (exe, out, out)).encode())
    if not wait_for(lambda: os.path.exists(pid_file)):
        fail(name + ": the report command did not start")
        return
    program = int(open(pid_file).read())
    stop(program)
    if not wait_for(lambda: ended(program), 30):
        fail(name + ": the program did not end")
        return
    lines = open(out).read().count("\n") if os.path.exists(out) else 0
    if lines != 3:
        fail(name + ": %d components written, not 3" % lines)
    print(name + ": report written, program ended", flush=True)
    shell_answers(name)


def typed_stop(program):
    time.sleep(0.2)
    os.write(fd, b"\x1a")


def stop_then(word):
    def stop(program):
        os.kill(program, signal.SIGSTOP)
        if not read_until(b"Stopped", 10):
            fail("bash did not report the stopped job")
        os.write(fd, word + b"\n")
    return stop


try:
    run("ctrl-z", typed_stop)
    run("stop-bg", stop_then(b"bg"))
    run("stop-fg", stop_then(b"fg"))
    os.write(fd, b"exit\n")
    if not wait_for(lambda: shell_ended(), 10):
        fail("the shell did not exit")
finally:
    if not shell_ended():
        subprocess.run(["pkill", "-KILL", "-s", str(shell)])
        os.waitpid(shell, 0)
sys.exit(1 if failed else 0)
