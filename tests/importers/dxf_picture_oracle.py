#!/usr/bin/python3
"""Pictures of DXF drawings drawn by ezdxf's drawing add-on (Debian python3-ezdxf and
python3-matplotlib) for the DXF reader's picture test.

Argument: a JSON file holding a list of jobs {"dxf": path, "png": path, "librecad_png": path
or "", "x0", "y0", "w", "h", "dpi", "stroke", "skip_layers": [names]}: the window's lower-left corner in drawing units
(millimetres), its size in pixels, the pixels per drawing unit and the width, in drawing units,
given to every stroke without a thickness of its own; the entities of the skipped layers are left
out (inserted ones by their own layer or, on layer 0, by their INSERT's). Writes each picture (black on white,
antialiased: the test reads gray levels below 128 as dark) and prints a JSON list, one record a
job ({} or {"failure": text}).

ezdxf expands the blocks, arrays, polylines, ellipses, splines and hatches itself; only the pen
is set here, as the reader's picture draws it: every line, arc, circle and curve is stroked with
round ends and joins, a LINE with a thickness as wide as its thickness and every other stroke
as wide as "stroke". Wide polylines, donuts, solids and hatches are filled by ezdxf as drawn.

LibreCAD's picture (Debian librecad 2.2, whose "dxf2pdf" command takes only the scale, margins and
the centre/fit/monochrome switches: its paper, output and resolution options take no value) is
drawn from a copy of the drawing in which every entity has the same pen as a lineweight (LibreCAD
prints lineweights in millimetres at scale 1:1) and a thin frame lies 2 mm outside the window:
"dxf2pdf -m -c -s 1" centres the frame on its A3 page; pdftoppm (poppler-utils) draws the page at
the window's resolution, and the window is cut out about the frame's centre.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from oracle_jobs import run_jobs  # noqa: E402

import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.config import Configuration
from ezdxf.addons.drawing.properties import Properties

FIGURE_DPI = 100.0


class PenFrontend(Frontend):
    """Every entity black; the stroke width (drawing units) carried in the lineweight."""

    def __init__(self, ctx, out, config, stroke, skip_layers):
        super().__init__(ctx, out, config=config)
        self.stroke = stroke
        self.skip_layers = set(skip_layers)

    def override_properties(self, entity, properties: Properties) -> None:
        if properties.layer in self.skip_layers:
            properties.is_visible = False
        properties.color = "#000000"
        thickness = entity.dxf.get("thickness", 0.0) if entity.dxftype() == "LINE" else 0.0
        properties.lineweight = thickness if thickness > 0 else self.stroke


def make_backend(ax, per_unit):
    from matplotlib.collections import LineCollection
    from matplotlib.lines import Line2D
    from matplotlib.patches import Circle, PathPatch
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    def points(properties):
        # Drawing units to matplotlib points at the figure's pixels per inch.
        return properties.lineweight * per_unit * 72.0 / FIGURE_DPI

    class RoundPenBackend(MatplotlibBackend):
        def draw_point(self, pos, properties):
            self.ax.add_patch(Circle((pos.x, pos.y), properties.lineweight / 2, linewidth=0,
                                     color=properties.color, zorder=self._get_z()))

        def draw_line(self, start, end, properties):
            if start.isclose(end):
                self.draw_point(start, properties)
                return
            self.ax.add_line(Line2D((start.x, end.x), (start.y, end.y),
                                    linewidth=points(properties), color=properties.color,
                                    solid_capstyle="round", solid_joinstyle="round",
                                    zorder=self._get_z()))

        def draw_solid_lines(self, lines, properties):
            segments = []
            for s, e in lines:
                if s.isclose(e):
                    self.draw_point(s, properties)
                else:
                    segments.append(((s.x, s.y), (e.x, e.y)))
            self.ax.add_collection(LineCollection(segments, linewidths=points(properties),
                                                  color=properties.color, capstyle="round",
                                                  joinstyle="round", zorder=self._get_z()))

        def draw_path(self, path, properties):
            self.ax.add_patch(PathPatch(ezdxf.path.to_matplotlib_path([path]),
                                        linewidth=points(properties), fill=False,
                                        color=properties.color, capstyle="round",
                                        joinstyle="round", zorder=self._get_z()))

    return RoundPenBackend(ax, adjust_figure=False)


def render(job):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    matplotlib.rcParams["patch.antialiased"] = True
    matplotlib.rcParams["lines.antialiased"] = True
    doc = ezdxf.readfile(job["dxf"])
    # A tenth of a pixel more, so that the canvas, which truncates, has w x h pixels; the axes
    # span the same tenth, so the scale stays job["dpi"].
    w, h = job["w"] + 0.1, job["h"] + 0.1
    fig = plt.figure(figsize=(w / FIGURE_DPI, h / FIGURE_DPI), dpi=FIGURE_DPI)
    fig.patch.set_facecolor("#FFFFFF")
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ax.set_facecolor("#FFFFFF")
    ctx = RenderContext(doc)
    ctx.set_current_layout(doc.modelspace())
    # Curves flattened to a twentieth of a pixel.
    config = Configuration.defaults().with_changes(max_flattening_distance=0.05 / job["dpi"])
    out = make_backend(ax, job["dpi"])
    PenFrontend(ctx, out, config, job["stroke"], job.get("skip_layers", [])).draw_layout(doc.modelspace(), finalize=False)
    x0, y0 = job["x0"], job["y0"]
    ax.set_xlim(x0, x0 + w / job["dpi"])
    ax.set_ylim(y0, y0 + h / job["dpi"])
    ax.set_aspect("auto")
    fig.savefig(job["png"], dpi=FIGURE_DPI, facecolor="#FFFFFF")
    plt.close(fig)


# The lineweights a DXF file may name (hundredths of a millimetre).
LINEWEIGHTS = (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120,
               140, 158, 200, 211)


def lineweight(mm):
    value = round(mm * 100)
    if value not in LINEWEIGHTS:
        raise ValueError(f"no DXF lineweight of {mm} mm")
    return value


def render_librecad(job):
    from PIL import Image

    doc = ezdxf.readfile(job["dxf"])
    if doc.header.get("$INSUNITS", 4) != 4:
        raise ValueError("LibreCAD's picture needs a drawing in millimetres")
    layouts = [doc.modelspace()] + [b for b in doc.blocks if not b.name.startswith("*")]
    skip = set(job.get("skip_layers", []))
    for layout in layouts:
        for e in list(layout):
            if e.dxf.get("layer", "0") in skip:
                layout.delete_entity(e)
                continue
            thickness = e.dxf.get("thickness", 0.0) if e.dxftype() == "LINE" else 0.0
            if e.dxf.is_supported("lineweight"):
                e.dxf.lineweight = lineweight(thickness if thickness > 0 else job["stroke"])
            if e.dxf.is_supported("color"):
                e.dxf.color = 7
    per = job["dpi"]
    x0, y0 = job["x0"] - 2, job["y0"] - 2
    x1, y1 = job["x0"] + job["w"] / per + 2, job["y0"] + job["h"] / per + 2
    msp = doc.modelspace()
    for a, b in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)),
                 ((x0, y1), (x0, y0))):
        msp.add_line(a, b, dxfattribs={"lineweight": 0, "color": 7})
    folder = os.path.dirname(job["librecad_png"])
    stem = os.path.splitext(os.path.basename(job["librecad_png"]))[0]
    doc.saveas(os.path.join(folder, stem + ".dxf"))
    # Its settings and runtime files go to the private folder too.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder, HOME=folder,
               XDG_CONFIG_HOME=folder)
    # The PDF is written to the working folder, named after the drawing.
    subprocess.run(["librecad", "dxf2pdf", "-m", "-c", "-s", "1", stem + ".dxf"], cwd=folder,
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    page = os.path.join(folder, stem + "_page")
    subprocess.run(["pdftoppm", "-r", repr(per * 25.4), "-gray", "-png", "-singlefile",
                    os.path.join(folder, stem + ".pdf"), page], check=True, timeout=600)
    image = Image.open(page + ".png").convert("L")
    # The frame: the outermost dark pixels; the window lies about its centre.
    dark = image.point(lambda v: 255 if v < 128 else 0)
    box = dark.getbbox()
    if box is None:
        raise ValueError("LibreCAD drew nothing")
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    left, top = round(cx - job["w"] / 2), round(cy - job["h"] / 2)
    image.crop((left, top, left + job["w"], top + job["h"])).save(job["librecad_png"])


def render_job(job):
    render(job)
    if job.get("librecad_png"):
        render_librecad(job)


if __name__ == "__main__":
    # At most three drawings at a time: each LibreCAD run is a whole program.
    run_jobs(render_job, max_workers=3)
