#!/usr/bin/env python3
"""Every member of the automation interface, called through quillon-cmd on a real board.

One windowless server (`quillon /Automation`, offscreen) is started; a copy of the arduino-uno
board is imported and saved once. Then, for each of the interface's members in dispid order,
the job is loaded again, layer 1 selected and LastErrorNumber reset, and the member is called
twice with quillon-cmd: with a valid set of arguments and with one wrong set. The arguments
come from tests/automation/data/member_calls.json, else from defaults by parameter type and
name. Each call has a watchdog of 60 s. The check fails when a call times out, when a valid
call exits otherwise than the table says (0 unless it says why not; a call that ran but was too
large to record for undo exits 1 with LastErrorNumber 142, as scripts are told), when a wrong
call does not
exit 1 with LastErrorNumber set (or 2, refused before it ran, where the table says the
declared types leave nothing wrong to pass), or when the server's log says that a window was
shown or left visible (the server checks Qt's top-level widget list after every call).

It starts about 2,500 short client processes and runs each member twice on a small board: it
takes about a minute, which is why it is a script check of its own.

Usage: automation_all_members_check.py <quillon-cmd> <scratch folder> <testdata folder> <table>
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import time
import zipfile

WATCHDOG = 60


def main():
    cmd, work, data, table_path = sys.argv[1:5]
    cmd = os.path.realpath(cmd)
    program = os.path.join(os.path.dirname(cmd), "quillon")
    with open(table_path) as f:
        table = json.load(f)
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("home/cfg", "run", "boards", "out"):
        os.makedirs(os.path.join(work, sub))
    shutil.copytree(os.path.join(data, "tracespace/boards/arduino-uno"),
                    os.path.join(work, "boards/arduino-uno"))
    # The board comes without a netlist: a KiCad one for the netlist import.
    shutil.copy(os.path.join(data, "kicad9/StickHub/StickHub.d356"), os.path.join(work, "boards"))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        os.environ.pop(name, None)
    socket_path = os.path.join(work, "run/quillon/automation.sock")
    os.environ.update({
        "HOME": os.path.join(work, "home"),
        "KORVATH_HOME": os.path.join(work, "home/cfg"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
        "QUILLON_AUTOMATION_SOCKET": socket_path,
        "QUILLON_AUTOMATION_IDLE": "120",
        "QT_QPA_PLATFORM": "offscreen",
    })
    log_path = os.path.join(work, "server.log")
    log = open(log_path, "w")
    server = subprocess.Popen([program, "/Automation"], stdin=subprocess.DEVNULL,
                              stdout=log, stderr=log)
    failures = []
    try:
        client = connect(socket_path, server)
        failures = sweep(client, cmd, work, table)
        client.request({"kind": "quit"})
        server.wait(timeout=WATCHDOG)
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
        log.close()
    with open(log_path) as f:
        for line in f:
            if "window" in line and "windowless server" in line:
                failures.append("server: " + line.strip())
    if failures:
        for failure in failures:
            print("FAIL:", failure, file=sys.stderr)
        print(f"{len(failures)} failure(s); server log: {log_path}", file=sys.stderr)
        return 1
    print("every member answered in time, failed with LastErrorNumber, and showed no window")
    return 0


class Client:
    """A connection of our own for the setup between the calls (no process per step)."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.next_id = 100

    def request(self, request):
        self.next_id += 1
        request = dict(request, id=self.next_id)
        self.sock.sendall((json.dumps(request) + "\n").encode())
        deadline = time.monotonic() + WATCHDOG
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                answer = json.loads(line)
                if answer.get("id") == self.next_id and "progress" not in answer:
                    return answer
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no answer to {request} in {WATCHDOG} s")
            self.sock.settimeout(left)
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the server closed the connection")
            self.buffer += chunk

    def call(self, member, *args, kind="call"):
        answer = self.request({"member": member, "kind": kind, "args": list(args)})
        if "fault" in answer:
            raise RuntimeError(f"{member}: {answer}")
        return answer


def connect(path, server):
    deadline = time.monotonic() + WATCHDOG
    while time.monotonic() < deadline:
        if server.poll() is not None:
            raise RuntimeError("the server ended at its start")
        try:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            client = Client(sock)
            client.request({"kind": "attach"})
            return client
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("the server did not listen")


def param_text(name, work, member):
    lower = name.lower()
    if "file" in lower or "path" in lower or lower in ("name", "basename"):
        return os.path.join(work, "out", f"{member}_{name}.txt")
    if "layer" in lower:
        return "1"
    if lower in ("mode", "action"):
        return "New"
    return ""


def default_valid(info, work):
    args = []
    for param in info["params"]:
        name, kind = param["name"], param["type"]
        lower = name.lower()
        if kind in ("long", "short"):
            args.append(1 if ("layer" in lower or "tool" in lower) else
                        10 if "dcode" in lower else 0)
        elif kind == "double":
            args.append(0.01)
        elif kind == "Boolean":
            args.append("False")
        else:
            args.append(param_text(name, work, info["name"]))
    return args


def default_wrong(info, work):
    """Arguments that every member must refuse: the first parameter whose type allows a value
    that is wrong for any member of its kind, everything else valid; None when there is none."""
    args = default_valid(info, work)
    for i, param in enumerate(info["params"]):
        name, kind = param["name"].lower(), param["type"]
        # A "ClearDestLayer" or "LeaveName" long is a flag: every value is right.
        if kind in ("long", "short") and "layer" in name and not name.startswith("clear"):
            args[i] = 999
            return args
        if kind == "double":
            args[i] = -1e15
            return args
        if kind == "text" and ("file" in name or "path" in name):
            args[i] = os.path.join(work, "nowhere", "missing.txt")
            return args
    return None


def substitute(args, places):
    """"@work", "@board" and "@base" in a table's texts name the scratch folder, the board's copy
    and the saved job."""
    out = []
    for a in args:
        if isinstance(a, str):
            for key, value in places.items():
                a = a.replace(key, value)
        out.append(a)
    return out


def quillon_cmd(cmd, info, access, args):
    if info["kind"] == "method":
        line = [cmd, info["name"]]
    else:
        line = [cmd, "--" + access, info["name"]]
    line += [a if isinstance(a, str) else json.dumps(a) for a in args]
    started = time.monotonic()
    try:
        done = subprocess.run(line, capture_output=True, text=True, timeout=WATCHDOG)
    except subprocess.TimeoutExpired:
        return None, "", "", WATCHDOG
    return done.returncode, done.stdout.strip(), done.stderr.strip(), time.monotonic() - started


def sweep(client, cmd, work, table):
    failures = []
    client.call("NewJob")
    listing = client.call("ImportDirectory", os.path.join(work, "boards/arduino-uno"))
    if not listing["result"] or listing["error"]:
        return [f"the board did not import: {listing}"]
    base = os.path.join(work, "base.bin")
    client.call("SaveJob", base)
    board = os.path.join(work, "boards/arduino-uno")
    places = {"@work": work, "@board": board, "@base": base}
    with zipfile.ZipFile(os.path.join(work, "board.zip"), "w") as archive:
        archive.write(os.path.join(board, "arduino-uno.sol"), "arduino-uno.sol")
    # Files of the program's own kinds for the members that read them.
    client.call("ExportBrantleyEnv", os.path.join(work, "base.env"), 3)
    client.call("ExportGDS_TXT", os.path.join(work, "out/board.txt"), "1")
    client.call("ExportPackagesKorvath", os.path.join(work, "out/packages.krvpkg"))
    # Questions are asked as a user's run would ask them: the windowless server answers them.
    client.call("MessagesMode", "Interactive", kind="put")
    members = client.request({"kind": "typeinfo"})["result"]["interface"]["members"]
    if len(members) != 417:
        failures.append(f"{len(members)} members, not 417")
    seen = set()
    slowest = []
    for info in members:
        name = info["name"]
        seen.add(name)
        row = table.get(name, {})
        cases = []
        if info["kind"] == "method":
            cases.append(("call", "valid", row.get("valid", default_valid(info, work))))
        else:
            index = row.get("index", [1] * len(info["params"]))
            cases.append(("get", "valid", index))
            if info.get("access") == "read and write":
                # Writing back what was read is valid unless the table gives a value.
                value = row["put"] if "put" in row else None
                cases.append(("put", "valid", index + [value]))
        wrong = row.get("wrong", default_wrong(info, work) if info["kind"] == "method" else None)
        if info["kind"] != "method" and "wrong_put" in row:
            wrong = row.get("index", [1] * len(info["params"])) + [row["wrong_put"]]
        refused = row.get("refused", wrong is None)
        if refused and "wrong" not in row:
            wrong = None
        if wrong is None:
            # Nothing of the declared types is wrong: one argument too many is refused.
            wrong = (default_valid(info, work) if info["kind"] == "method" else
                     row.get("index", [1] * len(info["params"]))) + ["1", "1"]
        access = "call" if info["kind"] == "method" else ("put" if "wrong_put" in row else "get")
        cases.append((access, "wrong", wrong))
        for access, case, args in cases:
            client.call("LoadJob", base)
            if access == "put" and args and args[-1] is None:
                read = client.call(name, *args[:-1], kind="get")["result"]
                args = args[:-1] + ["True" if read is True else "False" if read is False
                                    else read]
            client.call("SelectLayers", row.get("select", "1"))
            for before in row.get("before", []):
                client.call(before[0], *before[2:], kind=before[1])
            client.call("LastErrorNumber", 0, kind="put")
            client.call("LastWarningNumber", 0, kind="put")
            args = substitute(args, places)
            status, out, err, seconds = quillon_cmd(cmd, info, access, args)
            what = f"{name} {access} {case} {args}"
            if status is None:
                return failures + [f"{what}: no answer within {WATCHDOG} s"]
            error = client.call("LastErrorNumber", kind="get")["result"]
            if case == "valid":
                wanted = row.get("valid_exit", 0)
                # The whole board at the default undo memory: the member ran, and the script is
                # told that it cannot be undone.
                undo_too_large = wanted == 0 and status == 1 and error == 142
                if status != wanted and not undo_too_large:
                    failures.append(f"{what}: exit {status}, expected {wanted} "
                                    f"(LastErrorNumber {error}): {err[-300:]}")
            else:
                wanted = 2 if refused else 1
                if status != wanted or (wanted == 1 and not error):
                    failures.append(f"{what}: exit {status} with LastErrorNumber {error}, "
                                    f"expected {wanted}: {out[-100:]} {err[-300:]}")
            slowest.append((seconds, what))
    # The slowest calls, for whoever looks for a call that waits on something.
    for seconds, what in sorted(slowest, reverse=True)[:5]:
        print(f"note: {what} took {seconds:.1f} s", file=sys.stderr)
    for name in table:
        if name not in seen and not name.startswith("#"):
            failures.append(f"the table names {name}, which is no member")
    return failures


if __name__ == "__main__":
    sys.exit(main())
