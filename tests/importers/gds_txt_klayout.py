"""KLayout's reading of a GDS-TXT file, for the GDS-TXT tests; run by `klayout -b -r` (Debian
klayout) with the variables ours (our GDS-TXT file), reference (a GDSII stream of the same
polygons written by gdspy: gds_txt_gdspy.py) and text_out (where KLayout writes its own GDS2 text
of its reading).

Prints a JSON object: the database unit KLayout took from our file, and per layer number the
merged area and polygon count of our file as KLayout reads it, and the area of the XOR with the
reference (0 when KLayout reads our text as the polygons we meant).
"""
import json

import pya

ours_layout = pya.Layout()
ours_layout.read(ours)
reference_layout = pya.Layout()
reference_layout.read(reference)

result = {"dbu": ours_layout.dbu, "reference_dbu": reference_layout.dbu, "layers": {}}


def region_of(layout, layer):
    index = layout.find_layer(layer, 0)
    top = layout.top_cell()
    if index is None or top is None:
        return pya.Region()
    return pya.Region(top.begin_shapes_rec(index))


numbers = sorted({info.layer for info in ours_layout.layer_infos()} |
                 {info.layer for info in reference_layout.layer_infos()})
for number in numbers:
    a = region_of(ours_layout, number)
    b = region_of(reference_layout, number)
    result["layers"][str(number)] = {
        "polygons": a.count(),
        "reference_polygons": b.count(),
        "area": a.area(),
        "xor_area": (a ^ b).area(),
    }

options = pya.SaveLayoutOptions()
options.format = "GDS2Text"
ours_layout.write(text_out, options)
print(json.dumps(result))
