# SPDX-License-Identifier: BSD-3-Clause
"""The published formulas the module's results are checked against, in numpy (float64)."""

import numpy as np

# Chromaticities x, y: ITU-R BT.709-6 Part 1 items 1.3-1.4, ITU-R BT.2020-2 Table 3 (D65 both).
BT709_PRIMARIES = ((0.640, 0.330), (0.300, 0.600), (0.150, 0.060))
BT2020_PRIMARIES = ((0.708, 0.292), (0.170, 0.797), (0.131, 0.046))
D65 = (0.3127, 0.3290)

REFERENCE_WHITE = 203.0  # cd/m2, ITU-R BT.2408
PQ_PEAK = 10000.0  # cd/m2, SMPTE ST 2084

# ITU-R BT.2100-2 Table 4 (SMPTE ST 2084).
PQ_M1 = 2610 / 16384
PQ_M2 = 2523 / 4096 * 128
PQ_C1 = 3424 / 4096
PQ_C2 = 2413 / 4096 * 32
PQ_C3 = 2392 / 4096 * 32

# ITU-R BT.2100-2 Table 6 (RGB to LMS) and Table 7 (L'M'S' to ICtCp, PQ).
LMS_FROM_BT2020 = np.array([[1688, 2146, 262], [683, 2951, 462], [99, 309, 3688]]) / 4096
ICTCP_FROM_LMS_PQ = np.array([[2048, 2048, 0], [6610, -13613, 7003], [17933, -17390, -543]]) / 4096


def _xyz(x, y):
    return np.array([x / y, 1.0, (1 - x - y) / y])


def narrow_range_10_bit_step(signal):
    """A signal on the nearest step of a 10-bit narrow-range code (ITU-R BT.2100 Table 9: 876 steps)."""
    return np.round(876 * signal) / 876


def rgb_to_xyz(primaries, white=D65):
    """The RGB to XYZ matrix of a set of primaries and a white point (SMPTE RP 177)."""
    columns = np.column_stack([_xyz(*p) for p in primaries])
    scale = np.linalg.solve(columns, _xyz(*white))
    return columns * scale


BT2020_FROM_BT709 = np.linalg.solve(rgb_to_xyz(BT2020_PRIMARIES), rgb_to_xyz(BT709_PRIMARIES))
BT709_FROM_BT2020 = np.linalg.inv(BT2020_FROM_BT709)


def pq_inverse_eotf(luminance):
    """Display light in cd/m2 to the PQ signal."""
    y = np.asarray(luminance, np.float64) / PQ_PEAK
    p = np.power(y, PQ_M1)
    return np.power((PQ_C1 + PQ_C2 * p) / (1 + PQ_C3 * p), PQ_M2)


def pq_eotf(signal):
    """The PQ signal to display light in cd/m2."""
    p = np.power(np.asarray(signal, np.float64), 1 / PQ_M2)
    return PQ_PEAK * np.power(np.maximum(p - PQ_C1, 0) / (PQ_C2 - PQ_C3 * p), 1 / PQ_M1)


# Linear 1.0 of an SDR signal is the graphics white, placed where a 10-bit PQ signal codes the
# reference white: PQ 509/876, 203.7 cd/m2.
GRAPHICS_WHITE = float(pq_eotf(narrow_range_10_bit_step(pq_inverse_eotf(REFERENCE_WHITE))))


def _odd_power(value, exponent):
    # Light a hair below 0, from rounding at a gamut's edge, is mirrored rather than lost.
    value = np.asarray(value, np.float64)
    return np.sign(value) * np.power(np.abs(value), exponent)


def bt1886_eotf(signal):
    """ITU-R BT.1886 with a black of 0: the signal to light relative to white."""
    return _odd_power(signal, 2.4)


def bt1886_inverse_eotf(light):
    return _odd_power(light, 1 / 2.4)


def apply(matrix, rgb):
    """A 3x3 matrix applied to the last axis of R G B samples."""
    return np.einsum("ij,...j->...i", matrix, rgb)


def bt709_to_pq(rgb):
    """BT.709 R'G'B' (graphics white at 1) to BT.2100 PQ R'G'B'."""
    linear = apply(BT2020_FROM_BT709, bt1886_eotf(rgb))
    return pq_inverse_eotf(linear * GRAPHICS_WHITE)


def pq_to_bt709(rgb):
    """BT.2100 PQ R'G'B' to BT.709 R'G'B', light beyond graphics white kept above 1."""
    linear = apply(BT709_FROM_BT2020, pq_eotf(rgb) / GRAPHICS_WHITE)
    return bt1886_inverse_eotf(linear)


def itp_of_bt2020_light(light):
    """I T P (ITU-R BT.2124) of BT.2020 linear light in cd/m2."""
    lms = pq_inverse_eotf(apply(LMS_FROM_BT2020, light))
    ictcp = apply(ICTCP_FROM_LMS_PQ, lms)
    return ictcp * np.array([1.0, 0.5, 1.0])


def itp_of_bt709(rgb):
    """I T P of BT.709 R'G'B' (graphics white at 1)."""
    return itp_of_bt2020_light(apply(BT2020_FROM_BT709, bt1886_eotf(rgb)) * GRAPHICS_WHITE)


def delta_e_itp(itp_a, itp_b):
    """ITU-R BT.2124: 720 times the distance in ITP."""
    return 720 * np.sqrt(np.sum((np.asarray(itp_a) - np.asarray(itp_b)) ** 2, axis=-1))
