#!/usr/bin/python3
"""Plots a KiCad demo board to X2 Gerber files, an Excellon drill file and a Gerber job file,
with KiCad's own pcbnew module (Debian packages kicad and kicad-demos), as test fixtures of the
import roads. Run once; the outputs are committed, so the tests never need KiCad.

    scripts/plot_kicad_board.py [board.kicad_pcb] [output folder]

Beside the plots it writes nets.txt: the names of the board's nets that reach a pad, one a line,
as pcbnew lists them: an independent account of the nets the import must find.
"""
import os
import sys

import pcbnew

board_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/kicad/demos/ecc83/ecc83-pp.kicad_pcb"
out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                      os.path.join(os.path.dirname(__file__), "..", "tests", "app", "data", "kicad_ecc83"))
os.makedirs(out, exist_ok=True)

board = pcbnew.LoadBoard(board_path)
plotter = pcbnew.PLOT_CONTROLLER(board)
options = plotter.GetPlotOptions()
options.SetOutputDirectory(out)
options.SetUseGerberX2format(True)
options.SetIncludeGerberNetlistInfo(True)
options.SetCreateGerberJobFile(True)
options.SetUseGerberProtelExtensions(False)
options.SetUseAuxOrigin(False)
options.SetSubtractMaskFromSilk(False)
options.SetPlotFrameRef(False)

layers = [
    ("F_Cu", pcbnew.F_Cu), ("B_Cu", pcbnew.B_Cu),
    ("F_Mask", pcbnew.F_Mask), ("B_Mask", pcbnew.B_Mask),
    ("F_Silkscreen", pcbnew.F_SilkS), ("Edge_Cuts", pcbnew.Edge_Cuts),
]
job = pcbnew.GERBER_JOBFILE_WRITER(board)
for suffix, layer in layers:
    plotter.SetLayer(layer)
    plotter.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, suffix)
    plotter.PlotLayer()
    job.AddGbrFile(layer, os.path.basename(plotter.GetPlotFileName()))
plotter.ClosePlot()
name = os.path.splitext(os.path.basename(board_path))[0]
job.CreateJobFile(os.path.join(out, name + ".gbrjob"))

drill = pcbnew.EXCELLON_WRITER(board)
drill.SetOptions(False, False, board.GetDesignSettings().GetAuxOrigin(), True)
drill.SetFormat(True)
drill.CreateDrillandMapFilesSet(out, True, False)

nets = sorted({pad.GetNetname() for pad in board.GetPads() if pad.GetNetname()})
with open(os.path.join(out, "nets.txt"), "w") as f:
    for name in nets:
        f.write(name + "\n")
print("plotted into", out)
