#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""csc.batch on a local Dask cluster of 2 worker processes against 1, on 20 1080p 8-bit PNG files
converted BT.709 to BT.2100 PQ: the speed-up of 2 workers over 1, the ratio of the medians of 5
runs each, measured in one run (the runs alternate, so both see the same machine). The clusters
are started before the timing; each run converts every file into a folder of its own.

    PYTHONPATH=build/python python3 bench/batch_bench.py [--files 20] [--runs 5]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

import numpy as np

import csc
import csc.batch

WIDTH, HEIGHT = 1920, 1080
TO = "BT.2100 PQ RGB Full"


def make_files(folder, count):
    """Frames of a moving picture: smooth ramps with a little grain, as camera frames compress."""
    rng = np.random.default_rng(1)
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float32)
    names = []
    for frame in range(count):
        phase = frame / count
        rgb = np.stack([(x / WIDTH + phase) % 1, y / HEIGHT, 0.5 + 0.5 * np.sin(6 * x / WIDTH + 9 * phase)], axis=2)
        rgb += rng.normal(0, 0.01, rgb.shape).astype(np.float32)
        name = os.path.join(folder, f"frame.{frame:04d}.png")
        csc.write_image(name, (np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8), "BT.709", tags=False)
        names.append(name)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--files", type=int, default=20)
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    import distributed

    with tempfile.TemporaryDirectory() as work:
        files = make_files(work, arguments.files)
        clusters = {workers: csc.batch._local_cluster(workers) for workers in (1, 2)}
        try:
            times = {workers: [] for workers in clusters}
            for run in range(arguments.runs):
                for workers, cluster in clusters.items():
                    out = os.path.join(work, f"out-{workers}-{run}")
                    start = time.perf_counter()
                    results = csc.batch.convert_files(files, out, TO, scheduler=cluster.scheduler_address)
                    times[workers].append(time.perf_counter() - start)
                    assert all(result.error is None for result in results), results
        finally:
            for cluster in clusters.values():
                cluster.close()
    one, two = statistics.median(times[1]), statistics.median(times[2])
    print(f"{arguments.files} files of {WIDTH}x{HEIGHT}, {arguments.runs} runs each, load average "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} processors (distributed {distributed.__version__})")
    for workers in (1, 2):
        print(f"  {workers} worker{'s' if workers > 1 else ' '}: median {statistics.median(times[workers]):.2f} s "
              f"(runs: {', '.join(f'{t:.2f}' for t in times[workers])})")
    print(f"  speed-up of 2 workers over 1 (baseline: 1 worker): {one / two:.2f}x (target at least 1.6x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
