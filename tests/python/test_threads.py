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


def convert(index):
    pixels, (source, target) = work(index)
    return csc.convert(pixels, source, target)


def measure(index):
    pixels, (source, _) = work(index)
    return csc.itp(pixels, source, [(0, 0), (159, 95), (7, 40)]), csc.delta_itp(pixels, pixels[::-1], source).map


def concurrently(call, tasks):
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        return list(pool.map(call, tasks))


def test_eight_threads_converting_give_what_one_thread_gives():
    tasks = list(range(4 * THREADS))
    for alone, together in zip([convert(index) for index in tasks], concurrently(convert, tasks)):
        np.testing.assert_array_equal(together, alone)


# Measurements are apart: while one runs, the library converts everything in the process on its
# exact path instead of the fast one (see csc.itp), so conversions beside them may differ in the
# last digits.
def test_eight_threads_measuring_give_what_one_thread_gives():
    tasks = list(range(2 * THREADS))
    for alone, together in zip([measure(index) for index in tasks], concurrently(measure, tasks)):
        np.testing.assert_array_equal(together[0], alone[0])
        np.testing.assert_array_equal(together[1], alone[1])
