#!/usr/bin/python3
# Reference timing for bench_monomerge: OpenCV's nearest-neighbour warps of the
# four 16000 x 16000 sources as 8-bit images, each into its own footprint at
# 0.1 m, with the same placements (easting, northing of NW, NE, SW, SE).
#   /usr/bin/python3 bench/reference/monomerge_opencv.py [threads]
import sys
import time

import cv2
import numpy as np

SIDE = 16000
PIXEL = 0.1
QUADS = [
    ((0, 1600), (1600, 1600), (0, 0), (1600, 0)),
    ((1700, 1650), (3290, 1790), (1840, 60), (3430, 200)),
    ((0, 3300), (1650, 3350), (80, 1700), (1560, 1780)),
    ((1750, 3400), (3350, 3300), (1700, 1800), (3380, 1650)),
]


def source(k):
    y = np.arange(SIDE)[:, None] // 40
    b = np.arange(SIDE)[None, :] // 40
    return np.where((y + b + k) % 7 == 0, 0, 255).astype(np.uint8)


def main():
    cv2.setNumThreads(int(sys.argv[1]) if len(sys.argv) > 1 else cv2.getNumberOfCPUs())
    total = 0.0
    for k, q in enumerate(QUADS):
        img = source(k)
        e0 = min(c[0] for c in q)
        e1 = max(c[0] for c in q)
        n0 = min(c[1] for c in q)
        n1 = max(c[1] for c in q)
        w, h = int(np.ceil((e1 - e0) / PIXEL)), int(np.ceil((n1 - n0) / PIXEL))
        src = np.float32([[-0.5, -0.5], [SIDE - 0.5, -0.5], [-0.5, SIDE - 0.5], [SIDE - 0.5, SIDE - 0.5]])
        dst = np.float32([[(c[0] - e0) / PIXEL - 0.5, (n1 - c[1]) / PIXEL - 0.5] for c in q])
        parallelogram = np.allclose(dst[1] - dst[0], dst[3] - dst[2])
        start = time.perf_counter()
        if parallelogram:
            m = cv2.getAffineTransform(src[:3], dst[:3])
            cv2.warpAffine(img, m, (w, h), flags=cv2.INTER_NEAREST, borderValue=255)
        else:
            m = cv2.getPerspectiveTransform(src, dst)
            cv2.warpPerspective(img, m, (w, h), flags=cv2.INTER_NEAREST, borderValue=255)
        total += time.perf_counter() - start
        print(f"source {k}: {'affine' if parallelogram else 'perspective'} {w} x {h}")
    print(f"OpenCV nearest warps of the four sources: {total * 1000:.0f} ms")


if __name__ == "__main__":
    main()
