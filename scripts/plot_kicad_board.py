#!/usr/bin/python3
"""Plots a KiCad demo board to X2 Gerber files, an Excellon drill file and a Gerber job file,
and its board outline (Edge.Cuts) also as a DXF drawing, with KiCad's own pcbnew module (Debian
packages kicad and kicad-demos), as test fixtures of the import roads. Run once; the outputs are
committed, so the tests never need KiCad.

    scripts/plot_kicad_board.py [--outline-only] [board.kicad_pcb] [output folder]

--outline-only writes the Edge.Cuts layer alone, as Gerber and as DXF: a board whose outline has
arcs gives the DXF reader's arcs a second account (StickHub into tests/app/data/kicad_stickhub).
The DXF is in millimetres with outlines as lines and arcs (not polygons), in plotter coordinates:
Y grows downwards on the board and is written negated, as in the Gerber files.

Beside the plots it writes nets.txt: the names of the board's nets that reach a pad, one a line,
as pcbnew lists them: an independent account of the nets the import must find.
"""
import os
import sys

import pcbnew

args = sys.argv[1:]
outline_only = "--outline-only" in args
args = [a for a in args if a != "--outline-only"]
board_path = args[0] if len(args) > 0 else "/usr/share/kicad/demos/ecc83/ecc83-pp.kicad_pcb"
out = os.path.abspath(args[1] if len(args) > 1 else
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
options.SetDXFPlotUnits(pcbnew.DXF_UNITS_MILLIMETERS)
options.SetDXFPlotPolygonMode(False)  # lines and arcs along their centres, not outlined shapes

layers = [
    ("F_Cu", pcbnew.F_Cu), ("B_Cu", pcbnew.B_Cu),
    ("F_Mask", pcbnew.F_Mask), ("B_Mask", pcbnew.B_Mask),
    ("F_Silkscreen", pcbnew.F_SilkS), ("Edge_Cuts", pcbnew.Edge_Cuts),
]
if outline_only:
    layers = [("Edge_Cuts", pcbnew.Edge_Cuts)]
job = pcbnew.GERBER_JOBFILE_WRITER(board)
for suffix, layer in layers:
    plotter.SetLayer(layer)
    plotter.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, suffix)
    plotter.PlotLayer()
    job.AddGbrFile(layer, os.path.basename(plotter.GetPlotFileName()))
# The outline again as a DXF drawing, beside its Gerber file.
plotter.SetLayer(pcbnew.Edge_Cuts)
plotter.OpenPlotfile("Edge_Cuts", pcbnew.PLOT_FORMAT_DXF, "Edge_Cuts")
plotter.PlotLayer()
plotter.ClosePlot()
if outline_only:
    print("plotted the outline into", out)
    sys.exit(0)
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
