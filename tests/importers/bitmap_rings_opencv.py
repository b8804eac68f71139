#!/usr/bin/python3
"""The rings a traced picture should have, by OpenCV (Debian python3-opencv), for the bitmap
import's tests: the dark pixels of a black-and-white picture (value below 128) are split into
components joined along pixel sides (corner-touching pixels apart, as the tracer keeps them), and
each component encloses the light components, joined also across corners, that do not reach
the border of the component's box (its holes). Components are labelled rather than
traced with findContours, which joins dark pixels across corners where the tracer does not.

Argument: the picture (any format OpenCV reads). Writes to stdout a JSON list, sorted, of
[width, height, dark pixels, pixels of its holes] per component, in pixels. (The pixels of the
holes, not their number: a tracer may split a hole pinched at a corner into rings that touch.)
"""
import json
import sys

import cv2
import numpy as np


def main(path):
    image = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
    if image is None:
        sys.exit("cannot read " + path)
    dark = (image < 128).astype(np.uint8)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(dark, connectivity=4)
    out = []
    for k in range(1, count):
        x, y, w, h, pixels = (int(v) for v in stats[k])
        box = labels[y:y + h, x:x + w] == k
        light = np.pad((~box).astype(np.uint8), 1, constant_values=1)
        n, light_labels = cv2.connectedComponents(light, connectivity=8)
        # The padding ring's label is the outside; every other light component is a hole.
        outside = light_labels[0, 0]
        holes = int(np.count_nonzero((light_labels != outside) & (light == 1)))
        out.append([w, h, pixels, holes])
    out.sort()
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
