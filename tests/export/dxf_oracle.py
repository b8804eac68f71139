#!/usr/bin/python3
"""Reads DXF files with ezdxf (Debian python3-ezdxf) for the DXF writer's tests.

Argument: a JSON file holding a list of jobs {"dxf": path, "png": path or "", "x0", "y0",
"w", "h", "dpi"}: the window's lower-left corner in drawing units, its size in pixels and the
pixels per drawing unit. Writes a JSON list to stdout, one record a job: the audit's error count
and texts, the INSERT count of every block name, the block names defined, and, when a PNG path is
given, the drawing rendered by ezdxf's drawing add-on (matplotlib, black on white, antialiased:
the test reads gray levels below 128 as dark) over exactly that window.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from oracle_jobs import run_jobs  # noqa: E402

import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.config import Configuration
from ezdxf.addons.drawing.properties import Properties


class BlackFrontend(Frontend):
    """Every entity drawn black, whatever its layer colour."""

    def override_properties(self, entity, properties: Properties) -> None:
        properties.color = "#000000"


def collecting_backend():
    """ezdxf's matplotlib back end with its filled polygons (the traces of wide polylines, most of
    a Gerber layer) kept and added as one collection at the end: matplotlib adds a single patch
    per polygon at a cost far above its drawing (the axes' limits are updated patch by patch),
    which made a large layer take minutes. Agg draws the collection's polygons one by one, as it
    drew the patches, all black: the picture is the same."""
    from matplotlib.collections import PolyCollection
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    class CollectingBackend(MatplotlibBackend):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self._polygons = {}

        def draw_filled_polygon(self, points, properties):
            self._polygons.setdefault(properties.color, []).append(
                [(p.x, p.y) for p in points]
            )

        def flush(self):
            for color, polygons in self._polygons.items():
                self.ax.add_collection(
                    PolyCollection(
                        polygons,
                        facecolors=color,
                        edgecolors="none",
                        linewidths=0,
                        closed=True,
                    ),
                    autolim=False,
                )
            self._polygons = {}

    return CollectingBackend


def render(doc, job):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # Antialiased: a pixel read as dark when at least half of it is covered (gray below 128)
    # is the pixel-centre rule of our own renderer; Agg's plain fill takes every pixel touched.
    matplotlib.rcParams["patch.antialiased"] = True
    matplotlib.rcParams["lines.antialiased"] = True
    dpi = 100.0
    # A tenth of a pixel more, so that the canvas, which truncates, has w x h pixels; the axes
    # span the same tenth, so the scale stays job["dpi"].
    w, h = job["w"] + 0.1, job["h"] + 0.1
    fig = plt.figure(figsize=(w / dpi, h / dpi), dpi=dpi)
    fig.patch.set_facecolor("#FFFFFF")
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ax.set_facecolor("#FFFFFF")
    ctx = RenderContext(doc)
    ctx.set_current_layout(doc.modelspace())
    out = collecting_backend()(ax, adjust_figure=False)
    # Curves flattened to a twentieth of a pixel; lines without a width (the polylines of width
    # 0) drawn one pixel wide, as our renderer draws zero-width strokes (matplotlib's line
    # widths are points: 72 / 100 at the figure's 100 pixels per inch). The bulges of wide
    # polylines (the round ends of traces, which ezdxf builds in Python, most of this oracle's
    # time) have 32 segments a circle instead of 64: a trace end of radius r pixels is then
    # within r / 200 of a pixel of its arc (0.05 pixels for the widest traces drawn here), and
    # the largest layer's dark pixels change by 0.03 % while its oracle time halves.
    config = Configuration.defaults().with_changes(
        max_flattening_distance=0.05 / job["dpi"],
        min_lineweight=72.0 / dpi,
        lineweight_scaling=0.0,
        circle_approximation_count=64,
    )
    BlackFrontend(ctx, out, config=config).draw_layout(doc.modelspace(), finalize=False)
    out.flush()
    x0, y0 = job["x0"], job["y0"]
    ax.set_xlim(x0, x0 + w / job["dpi"])
    ax.set_ylim(y0, y0 + h / job["dpi"])
    ax.set_aspect("auto")
    fig.savefig(job["png"], dpi=dpi, facecolor="#FFFFFF")
    plt.close(fig)


def check(job):
    doc = ezdxf.readfile(job["dxf"])
    auditor = doc.audit()
    inserts = {}
    for e in doc.modelspace().query("INSERT"):
        inserts[e.dxf.name] = inserts.get(e.dxf.name, 0) + 1
    nested = {}
    for block in doc.blocks:
        for e in block.query("INSERT"):
            nested[e.dxf.name] = nested.get(e.dxf.name, 0) + 1
    record = {
        "errors": len(auditor.errors),
        "error_texts": [str(e.message) for e in auditor.errors][:5],
        "inserts": inserts,
        "block_inserts": nested,
        "blocks": [b.name for b in doc.blocks],
        "layers": [l.dxf.name for l in doc.layers],
    }
    if job.get("png"):
        render(doc, job)
    return record


if __name__ == "__main__":
    # The jobs are independent and the large drawings take minutes each in matplotlib: they
    # run in worker processes, one per processor.
    run_jobs(check)
