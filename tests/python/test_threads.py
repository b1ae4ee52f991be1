# SPDX-License-Identifier: BSD-3-Clause
"""Python threads converting at once, with the GIL released, get what one thread gets."""

import concurrent.futures

import numpy as np

import csc

THREADS = 8

# Different pairs, so the threads build and share several converters at once.
PAIRS = [
    ("BT.709 RGB Full", "BT.2100 PQ RGB Full"),
    ("BT.2100 PQ RGB Full", "BT.709 RGB Full"),
    ("sRGB", "BT.2100 HLG RGB Full"),
    ("BT.709", "BT.2020 RGB Full"),
]


def work(index):
    rng = np.random.default_rng(index)
    dtype = (np.float32, np.uint16, np.uint8, np.float16)[index % 4]
    pixels = (rng.random((96, 160, 4)) * (255 if dtype == np.uint8 else 65535 if dtype == np.uint16 else 1))
    return pixels.astype(dtype), PAIRS[index % len(PAIRS)]


def run(index):
    pixels, (source, target) = work(index)
    converted = csc.convert(pixels, source, target)
    measured = csc.itp(converted.astype(np.float32) if converted.dtype != np.float32 else converted, target,
                       [(0, 0), (159, 95)])
    return converted, measured


def test_eight_threads_give_what_one_thread_gives():
    tasks = list(range(4 * THREADS))
    alone = [run(index) for index in tasks]
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        together = list(pool.map(run, tasks))
    for (one_converted, one_measured), (converted, measured) in zip(alone, together):
        np.testing.assert_array_equal(converted, one_converted)
        np.testing.assert_array_equal(measured, one_measured)
