# SPDX-License-Identifier: BSD-3-Clause
"""Many calls leave resident memory where it was: nothing a call allocates outlives it."""

import os

import numpy as np
import pytest

import csc

CALLS = 10000
PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE


def calls(count):
    pixels = np.random.default_rng(5).random((32, 48, 4), dtype=np.float32)
    codes = (pixels * 255).astype(np.uint8)
    space = csc.ColorSpace("BT.2100 PQ RGB Full")
    out = np.empty_like(pixels)
    for i in range(count):
        csc.convert(pixels, "BT.709 RGB Full", space, out=out)
        csc.convert(codes[:, ::-1], space, "BT.709 RGB Full")
        if i % 10 == 0:
            csc.itp(pixels, "BT.709 RGB Full", [(1, 2)])
            with pytest.raises(csc.Error):
                csc.convert(pixels, "BT.709 RGB Full", "no such name")


def test_ten_thousand_calls_leak_nothing():
    calls(CALLS // 10)  # converters, caches and the allocator's pools settle
    before = resident_bytes()
    calls(CALLS)
    growth = resident_bytes() - before
    # One leaked output array a call would be 250 MB; a leaked exception or colour space, a few MB.
    assert growth < 2 * 1024 * 1024, f"resident memory grew by {growth / 1024:.0f} KiB over {CALLS} calls"
