#!/usr/bin/env python3
# The window start's timeline from kernel probes: each build's launcher is started with a copy of
# the arduino-uno board folder, ROUNDS times in turns (after one warming round) under an Xvfb of
# its own; user probes on the entries and returns of the start's functions (in a trace buffer of
# their own, removed at the end) give the medians of each step in ms from the launcher's exec.
# Run as root (tracefs): start_timeline.py ROUNDS NAME=BUILD_DIR [NAME=BUILD_DIR ...]
# START_TIMELINE_ARGS_<NAME> adds arguments before the board folder (e.g. /nosplash);
# START_TIMELINE_ENV_<NAME>="VAR=VALUE ..." adds to that start's environment (one build can then
# be named twice, NAME=DIR and OTHER=DIR, to compare two settings of it in the same rounds).
import os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

T = "/sys/kernel/tracing"
# One instance and probe group per run, so that runs beside each other keep their own probes.
GROUP = "quillon_start_%d" % os.getpid()
INST = T + "/instances/" + GROUP
FUNCS = [  # (label, mangled symbol, entry/return[, shared library of the system])
    ("start", "_start", "p"),
    ("main", "main", "p"),
    ("init", "_ZN8CTarnApp12InitInstanceEv", "p"),
    ("qt_in", "_ZN8CTarnApp9ensure_qtEb", "p"),
    ("qt_out", "_ZN8CTarnApp9ensure_qtEb", "r"),
    ("qt_in", "_ZN8CTarnApp9ensure_qtEbP15START_FILE_READ", "p"),
    ("qt_out", "_ZN8CTarnApp9ensure_qtEbP15START_FILE_READ", "r"),
    ("read_in", "_ZNSt6thread11_State_implINS_8_InvokerISt5tupleIJZN15START_FILE_READ5startEvEUlvE_EEEEE6_M_runEv", "p"),
    ("read_out", "_ZNSt6thread11_State_implINS_8_InvokerISt5tupleIJZN15START_FILE_READ5startEvEUlvE_EEEEE6_M_runEv", "r"),
    ("read_in", "_ZN15START_FILE_READ3runEv", "p"),
    ("read_out", "_ZN15START_FILE_READ3runEv", "r"),
    ("join_in", "_ZN15START_FILE_READ4joinEv", "p"),
    ("join_out", "_ZN15START_FILE_READ4joinEv", "r"),
    ("frame_in", "_ZN10CMainFrameC2ER13CommandRouter", "p"),
    ("frame_out", "_ZN10CMainFrameC2ER13CommandRouter", "r"),
    ("menus_in", "_ZN10CMainFrame11build_menusEv", "p"),
    ("menus_out", "_ZN10CMainFrame11build_menusEv", "r"),
    ("bars_in", "_ZN10CMainFrame11create_barsEv", "p"),
    ("bars_out", "_ZN10CMainFrame11create_barsEv", "r"),
    ("ui_in", "_ZN10CMainFrame16load_ui_settingsEPKc", "p"),
    ("ui_out", "_ZN10CMainFrame16load_ui_settingsEPKc", "r"),
    ("splash_in", "_ZN10CSplashWnd11show_splashEP7QWidgetd", "p"),
    ("splash_out", "_ZN10CSplashWnd11show_splashEP7QWidgetd", "r"),
    ("listen_in", "_ZN16ShellOpenChannel6listenERK7CStringSt8functionIFvS2_EE", "p"),
    ("listen_out", "_ZN16ShellOpenChannel6listenERK7CStringSt8functionIFvS2_EE", "r"),
    ("restore_in", "_ZN10CMainFrame15RestoreToolbarsEv", "p"),
    ("restore_out", "_ZN10CMainFrame15RestoreToolbarsEv", "r"),
    ("upd_in", "_Z21schedule_update_checkRK12PRODUCT_INFORK7CString", "p"),
    ("upd_out", "_Z21schedule_update_checkRK12PRODUCT_INFORK7CString", "r"),
    ("clip_in", "_Z25register_clipboard_formatPKc", "p"),
    ("clip_out", "_Z25register_clipboard_formatPKc", "r"),
    ("seams_in", "_Z20check_seams_at_start11SeamProgram", "p"),
    ("seams_out", "_Z20check_seams_at_start11SeamProgram", "r"),
    ("open_in", "_ZN8CTarnApp11open_or_newEv", "p"),
    ("open_out", "_ZN8CTarnApp11open_or_newEv", "r"),
    ("init_out", "_ZN8CTarnApp12InitInstanceEv", "r"),
    ("run_in", "_ZN8CTarnApp3RunEv", "p"),
    ("idle_in", "_ZN8CTarnApp6OnIdleEv", "p"),
    ("doc_open_in", "_ZN8CTarnDoc14OnOpenDocumentEPKc", "p"),
    ("doc_open_out", "_ZN8CTarnDoc14OnOpenDocumentEPKc", "r"),
    ("take_in", "_ZN8CTarnDoc15take_read_aheadERK7CStringNS_8OpenKindE", "p"),
    ("take_out", "_ZN8CTarnDoc15take_read_aheadERK7CStringNS_8OpenKindE", "r"),
    ("pics_in", "_ZN22COMMAND_PICTURES_AHEADC2ERKSt6vectorINS_7COMMANDESaIS1_EEi", "p"),
    ("pics_out", "_ZN22COMMAND_PICTURES_AHEADC2ERKSt6vectorINS_7COMMANDESaIS1_EEi", "r"),
    ("pics_thread_in", "_ZZN22COMMAND_PICTURES_AHEADC4ERKSt6vectorINS_7COMMANDESaIS1_EEiENUlPvE_4_FUNES6_", "p"),
    ("pics_thread_out", "_ZZN22COMMAND_PICTURES_AHEADC4ERKSt6vectorINS_7COMMANDESaIS1_EEiENUlPvE_4_FUNES6_", "r"),
    ("pics_take_in", "_ZN22COMMAND_PICTURES_AHEAD4takeEjRK7QStringi", "p"),
    ("pics_take_out", "_ZN22COMMAND_PICTURES_AHEAD4takeEjRK7QStringi", "r"),
    ("mem_in", "_ZN20FIRST_PICTURE_MEMORYC2Eii", "p"),
    ("mem_out", "_ZN20FIRST_PICTURE_MEMORYC2Eii", "r"),
    ("mem_thread_in", "_ZNSt17_Function_handlerIFvvEZN20FIRST_PICTURE_MEMORYC4EiiEUlvE_E9_M_invokeERKSt9_Any_data", "p"),
    ("mem_thread_out", "_ZNSt17_Function_handlerIFvvEZN20FIRST_PICTURE_MEMORYC4EiiEUlvE_E9_M_invokeERKSt9_Any_data", "r"),
    ("frame_wait_in", "_ZN20FIRST_PICTURE_MEMORY10take_frameEv", "p"),
    ("frame_wait_out", "_ZN20FIRST_PICTURE_MEMORY10take_frameEv", "r"),
    ("store_in", "_ZN20FIRST_PICTURE_MEMORY10give_storeEP7QWidget", "p"),
    ("store_out", "_ZN20FIRST_PICTURE_MEMORY10give_storeEP7QWidget", "r"),
    ("image_wait_in", "_ZN20FIRST_PICTURE_MEMORY10take_imageEv", "p"),
    ("image_wait_out", "_ZN20FIRST_PICTURE_MEMORY10take_imageEv", "r"),
    ("render_in", "_Z11render_viewR8RgbFrame", "p"),
    ("render_out", "_Z11render_viewR8RgbFrame", "r"),
    ("convert_in", "_ZN9CTarnView13convert_frameERK8RgbFrameR6QImage", "p"),
    ("convert_out", "_ZN9CTarnView13convert_frameERK8RgbFrameR6QImage", "r"),
    ("paint_in", "_ZN9CTarnView10paintEventEP11QPaintEvent", "p"),
    ("paint_out", "_ZN9CTarnView10paintEventEP11QPaintEvent", "r"),
    # The window's backing store: the first paint of all its widgets, then its flush to the
    # X server (the picture reaches the screen with the flush, not with the view's paint).
    # The font database, filled at the first font's metrics (the main window's status bar).
    ("fontdb_in", "_ZN19QFontconfigDatabase20populateFontDatabaseEv", "p", "libQt6Gui.so.6"),
    ("fontdb_out", "_ZN19QFontconfigDatabase20populateFontDatabaseEv", "r", "libQt6Gui.so.6"),
    ("fcinit_in", "FcInit", "p", "libfontconfig.so.1"),
    ("fcinit_out", "FcInit", "r", "libfontconfig.so.1"),
    ("pf_in", "_ZN21QWidgetRepaintManager13paintAndFlushEv", "p", "libQt6Widgets.so.6"),
    ("flush_in", "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", "p", "libQt6Gui.so.6"),
    ("flush_out", "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", "r", "libQt6Gui.so.6"),
]
# Widgets painted many times in the window's first paint: the sum of their paints' times from
# the window's paint to its first flush (the rows "sum ..."), each an entry and return pair.
SUMS = [(name, "_ZN%s10paintEventEP11QPaintEvent" % mangled) for name, mangled in (
    ("QToolBar", "8QToolBar"), ("QToolButton", "11QToolButton"), ("QMenuBar", "8QMenuBar"),
    ("QListView", "9QListView"), ("QComboBox", "9QComboBox"), ("QScrollBar", "10QScrollBar"),
    ("QLineEdit", "9QLineEdit"), ("QStatusBar", "10QStatusBar"), ("QDockWidget", "11QDockWidget"))]
FUNCS += [("sum_%s_%s" % (name, "in" if kind == "p" else "out"), sym, kind, "libQt6Widgets.so.6")
          for name, sym in SUMS for kind in ("p", "r")]
LIBS = "/lib/x86_64-linux-gnu"
BOARD = "/work/shared/testdata/tracespace/boards/arduino-uno"


def wr(path, text, mode="w"):
    fd = os.open(path, os.O_WRONLY | (os.O_APPEND if mode == "a" else os.O_TRUNC))
    try:
        os.write(fd, text.encode())
    finally:
        os.close(fd)


def symbols(binary, dynamic=False):
    out = subprocess.run(["nm"] + (["-D", "--defined-only"] if dynamic else []) + [binary],
                         capture_output=True, text=True).stdout
    syms = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            syms.setdefault(parts[2].split("@")[0], int(parts[0], 16))
    segs = []
    for line in subprocess.run(["readelf", "-lW", binary], capture_output=True,
                               text=True).stdout.splitlines():
        p = line.split()
        if p and p[0] == "LOAD":
            segs.append((int(p[1], 16), int(p[2], 16), int(p[5], 16)))
    return syms, segs


def file_offset(vaddr, segs):
    for off, va, size in segs:
        if va <= vaddr < va + size:
            return vaddr - va + off
    raise RuntimeError("no segment for %x" % vaddr)


def setup(builds):
    if not os.path.isdir(INST):
        os.mkdir(INST)
    defs = []
    libs = {}
    for name, d in builds:
        gui = os.path.join(d, "quillon-gui")
        syms, segs = symbols(gui)
        for label, sym, kind, *lib in FUNCS:
            # A library's probe fires in every build's start: each start reads its own names.
            binary = os.path.realpath(os.path.join(LIBS, lib[0])) if lib else gui
            if lib and binary not in libs:
                libs[binary] = symbols(binary, True) if os.path.exists(binary) else ({}, [])
            bsyms, bsegs = libs[binary] if lib else (syms, segs)
            if sym not in bsyms:
                continue
            defs.append("%s:%s/%s_%s %s:0x%x" % (kind, GROUP, name, label, binary,
                                                file_offset(bsyms[sym], bsegs)))
    for d in defs:
        wr(T + "/uprobe_events", d + "\n", "a")
    wr(INST + "/events/%s/enable" % GROUP, "1")
    wr(INST + "/events/sched/sched_process_exec/enable", "1")
    wr(INST + "/buffer_size_kb", "8192")


def teardown():
    try:
        wr(INST + "/events/%s/enable" % GROUP, "0")
        wr(INST + "/events/sched/sched_process_exec/enable", "0")
    except OSError:
        pass
    with open(T + "/uprobe_events") as f:
        mine = [l.split()[0].split(":", 1)[1] for l in f if (":%s/" % GROUP) in l]
    for ev in mine:
        wr(T + "/uprobe_events", "-:%s\n" % ev, "a")
    try:
        os.rmdir(INST)
    except OSError:
        pass


def one_start(name, build, env, board):
    wr(INST + "/trace", "")
    extra = os.environ.get("START_TIMELINE_ARGS_" + name, "")
    own = os.environ.get("START_TIMELINE_ENV_" + name, "")
    env = dict(env, **dict(kv.split("=", 1) for kv in own.split()))
    p = subprocess.Popen([os.path.join(build, "quillon")] + extra.split() + [board], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 5
    text = ""
    while time.time() < deadline:
        time.sleep(0.1)
        with open(INST + "/trace") as f:
            text = f.read()
        if "%s_paint_out" % name in text:
            time.sleep(0.3)
            with open(INST + "/trace") as f:
                text = f.read()
            break
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(3)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    t0 = None
    times = {}
    every = {}
    for line in text.splitlines():
        m = re.search(r"\s(\d+\.\d+): (\S+?):", line)
        if not m:
            continue
        ts, ev = float(m.group(1)), m.group(2)
        if ev == "sched_process_exec" and t0 is None and "/quillon " in line + " ":
            t0 = ts
        elif ev.startswith(name + "_"):
            label = ev[len(name) + 1:]
            times.setdefault(label, ts)
            every.setdefault(label, []).append(ts)
            if label == "paint_out" and "first_paint_count" not in times:
                times["first_paint_count"] = 1
    # The window's paint that holds the view's first paint, and the flush that follows it.
    for label in ("pf_in", "flush_in", "flush_out"):
        times.pop(label, None)
    if "paint_in" in times:
        before = [t for t in every.get("pf_in", []) if t <= times["paint_in"]]
        if before:
            times["pf_in"] = before[-1]
        after = [t for t in every.get("flush_in", []) if t >= times["paint_out"]]
        if after:
            times["flush_in"] = after[0]
            out = [t for t in every.get("flush_out", []) if t >= after[0]]
            if out:
                times["flush_out"] = out[0]
    sums = {}
    if "pf_in" in times and "flush_out" in times:
        for name, _ in SUMS:
            ins = [t for t in every.get("sum_%s_in" % name, [])
                   if times["pf_in"] <= t <= times["flush_out"]]
            outs = [t for t in every.get("sum_%s_out" % name, [])
                    if times["pf_in"] <= t <= times["flush_out"]]
            sums["sum " + name] = sum(b - a for a, b in zip(ins, outs)) * 1000
    for name, _ in SUMS:
        times.pop("sum_%s_in" % name, None)
        times.pop("sum_%s_out" % name, None)
    if t0 is None:
        for line in text.splitlines():
            if "sched_process_exec" in line:
                m = re.search(r"\s(\d+\.\d+): ", line)
                t0 = float(m.group(1))
                break
    return dict({k: (v - t0) * 1000 for k, v in times.items() if k != "first_paint_count"}, **sums)


def main():
    rounds = int(sys.argv[1])
    builds = [tuple(a.split("=", 1)) for a in sys.argv[2:]]
    scratch = tempfile.mkdtemp(prefix="start_timeline")
    board = os.path.join(scratch, "board")
    shutil.copytree(BOARD, board)
    home = os.path.join(scratch, "home")
    os.makedirs(home + "/.config")
    os.makedirs(scratch + "/settings")
    disp = ":%d" % (90 + os.getpid() % 9)
    xv = subprocess.Popen(["Xvfb", disp, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=disp, HOME=home, KORVATH_HOME=scratch + "/settings",
               XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share")
    env.pop("QT_QPA_PLATFORM", None)
    results = {n: [] for n, _ in builds}
    teardown()
    setup(builds)
    try:
        for r in range(rounds + 1):
            order = builds if r % 2 == 0 else builds[::-1]
            for name, d in order:
                res = one_start(name, d, env, board)
                if r > 0:  # the first round warms the caches and writes the settings
                    results[name].append(res)
    finally:
        teardown()
        xv.terminate()
        xv.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    steps = [("exec->_start", None, "start"), ("_start->main", "start", "main"), ("exec->main", None, "main"), ("main->init", "main", "init"),
             ("app object", "qt_in", "qt_out"), ("qt_out->frame", "qt_out", "frame_in"),
             ("frame ctor", "frame_in", "frame_out"), ("  menus", "menus_in", "menus_out"),
             ("  bars", "bars_in", "bars_out"), ("  font database", "fontdb_in", "fontdb_out"), ("    its FcInit", "fcinit_in", "fcinit_out"), ("frame->ui", "frame_out", "ui_in"),
             ("ui settings", "ui_in", "ui_out"), ("ui->splash", "ui_out", "splash_in"),
             ("splash", "splash_in", "splash_out"), ("listen", "listen_in", "listen_out"),
             ("listen->open", "listen_out", "open_in"), ("open_or_new", "open_in", "open_out"), ("open->init_out", "open_out", "init_out"), ("  clipboard", "clip_in", "clip_out"), ("  restore bars", "restore_in", "restore_out"), ("  update check", "upd_in", "upd_out"), ("seams check", "seams_in", "seams_out"), ("init_out->run", "init_out", "run_in"), ("frame_out->run", "frame_out", "run_in"),
             ("  read (worker)", "read_in", "read_out"), ("  join wait", "join_in", "join_out"),
             ("run->idle", "run_in", "idle_in"), ("open (idle)", "doc_open_in", "doc_open_out"),
             ("  take over", "take_in", "take_out"), ("  memory ahead", "mem_in", "mem_out"),
             ("  memory (thread)", "mem_thread_in", "mem_thread_out"),
             ("  frame wait", "frame_wait_in", "frame_wait_out"),
             ("  store made", "store_in", "store_out"),
             ("pictures ahead", "pics_in", "pics_out"),
             ("  pictures (thread)", "pics_thread_in", "pics_thread_out"),
             ("  first take", "pics_take_in", "pics_take_out"),
             ("  image wait", "image_wait_in", "image_wait_out"), ("open->render", "doc_open_out", "render_in"),
             ("idle->render", "idle_in", "render_in"), ("render", "render_in", "render_out"),
             ("render->convert", "render_out", "convert_in"), ("convert", "convert_in", "convert_out"),
             ("convert->paint", "convert_out", "paint_in"), ("render->paint", "render_out", "paint_in"),
             ("run->paint", "run_in", "paint_in"), ("paint", "paint_in", "paint_out"),
             ("FIRST PAINT END", None, "paint_out"), ("  widgets->view", "pf_in", "paint_in"),
             ("  view->flush", "paint_out", "flush_in"), ("FIRST FLUSH END", None, "flush_out")]
    steps += [("  " + name, None, name) for name in ["sum " + n for n, _ in SUMS]]
    print("%-18s" % "step" + "".join("%12s" % n for n, _ in builds))
    for label, a, b in steps:
        row = "%-18s" % label
        for n, _ in builds:
            vals = [x[b] - (x[a] if a else 0) for x in results[n] if b in x and (not a or a in x)]
            row += "%12s" % ("%.2f" % statistics.median(vals) if vals else "-")
        print(row)
    if os.environ.get("START_TIMELINE_ABS"):  # every probe's median time from the exec
        labels = sorted({k for n, _ in builds for x in results[n] for k in x},
                        key=lambda k: statistics.median(
                            [x[k] for n, _ in builds for x in results[n] if k in x]))
        for k in labels:
            print("%-18s" % ("@" + k) + "".join(
                "%12s" % ("%.2f" % statistics.median(v) if v else "-")
                for v in ([x[k] for x in results[n] if k in x] for n, _ in builds)))
    print("starts:", {n: len(v) for n, v in results.items()}, "load", open("/proc/loadavg").read().split()[:3])


main()
