#!/usr/bin/env python3
"""Runs one compile or link command and appends its CPU time to a log.

Used by scripts/ci_cost.sh as CMake's compiler and linker launcher:
    cpu_launcher.py LOG KIND command args...
Each line of LOG is "KIND<TAB>user seconds<TAB>system seconds<TAB>output".
The command's exit status is passed on unchanged.
"""
import os
import sys


def main() -> int:
    log, kind, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    output = ""
    if "-o" in command:
        index = command.index("-o")
        if index + 1 < len(command):
            output = command[index + 1]
    with open(log, "a", encoding="utf-8") as f:
        f.write(f"{kind}\t{usage.ru_utime:.3f}\t{usage.ru_stime:.3f}\t{output}\n")
    return os.waitstatus_to_exitcode(status) if status else 0


if __name__ == "__main__":
    sys.exit(main())
