# SPDX-License-Identifier: BSD-3-Clause
"""Fixtures of the csc module's tests: small pictures whose values the tests know."""

import numpy as np
import pytest


@pytest.fixture
def picture():
    """A 24 x 40 R G B float32 picture of BT.709 colours: random ones, a grey ramp and the primaries."""
    rng = np.random.default_rng(2124)
    pixels = rng.random((24, 40, 3), dtype=np.float32)
    ramp = np.linspace(0, 1, 40, dtype=np.float32)
    pixels[0] = ramp[:, None]
    pixels[1, :6] = np.array(
        [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 0], [0, 1, 1], [1, 0, 1]], np.float32)
    return pixels
