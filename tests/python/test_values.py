# SPDX-License-Identifier: BSD-3-Clause
"""Conversions and measurements against the published formulas (standards.py)."""

import numpy as np
import pytest

import csc
import standards

BT709 = "BT.709 RGB Full"
PQ = "BT.2100 PQ RGB Full"

# The library's fast BT.709 paths keep within a hundredth of a 10-bit code of the formulas.
SIGNAL_TOLERANCE = 1e-5


@pytest.mark.parametrize("dtype", [np.float32, np.float16])
def test_bt709_to_pq_follows_bt2100(picture, dtype):
    pixels = picture.astype(dtype)
    result = csc.convert(pixels, BT709, PQ)
    assert result.dtype == np.float32
    np.testing.assert_allclose(result, standards.bt709_to_pq(pixels), rtol=0, atol=SIGNAL_TOLERANCE)


def test_graphics_white_is_the_10_bit_pq_reference_white():
    white = csc.convert(np.ones((1, 1, 3), np.float32), BT709, PQ)
    np.testing.assert_allclose(white, 509 / 876, rtol=0, atol=1e-6)


def test_pq_to_bt709_follows_bt2100(picture):
    pq = standards.bt709_to_pq(picture).astype(np.float32)
    result = csc.convert(pq, PQ, BT709)
    # Compared as light: near black the BT.1886 signal's slope has no bound, and the rounding of
    # float light a millionth from 0 moves it by a thousandth.
    light = standards.bt1886_eotf(result)
    np.testing.assert_allclose(light, standards.bt1886_eotf(standards.pq_to_bt709(pq)), rtol=0, atol=SIGNAL_TOLERANCE)
    np.testing.assert_allclose(light, standards.bt1886_eotf(picture), rtol=0, atol=SIGNAL_TOLERANCE)


def test_float_results_keep_light_above_graphics_white():
    # PQ 1 is 10000 cd/m2, about 49 times the graphics white: far above 1 in BT.709, not clipped.
    peak = np.ones((1, 1, 4), np.float32)
    result = csc.convert(peak, PQ, BT709)
    expected = standards.bt1886_inverse_eotf(standards.PQ_PEAK / standards.GRAPHICS_WHITE)
    np.testing.assert_allclose(result[..., :3], expected, rtol=1e-5)
    assert result[0, 0, 3] == 1


def test_itp_follows_bt2124(picture):
    result = csc.itp(picture, BT709)
    assert result.shape == picture.shape and result.dtype == np.float32
    np.testing.assert_allclose(result, standards.itp_of_bt709(picture), rtol=0, atol=2e-6)


def test_itp_at_points_reads_top_row_first(picture):
    points = [(0, 0), (39, 0), (5, 23), (0, 1)]
    result = csc.itp(picture, BT709, points)
    expected = [standards.itp_of_bt709(picture[y, x]) for x, y in points]
    np.testing.assert_allclose(result, expected, rtol=0, atol=2e-6)


def test_delta_itp_follows_bt2124(picture):
    rng = np.random.default_rng(7)
    other = np.clip(picture + rng.normal(0, 0.01, picture.shape), 0, 1).astype(np.float32)
    measured = csc.delta_itp(picture, other, BT709)
    expected = standards.delta_e_itp(standards.itp_of_bt709(picture), standards.itp_of_bt709(other))
    assert measured.map.shape == picture.shape[:2]
    np.testing.assert_allclose(measured.map, expected, rtol=0, atol=1e-3)

    # The statistics the tool prints, of the map it gives.
    values = np.sort(measured.map.ravel())
    assert measured.count == values.size
    assert measured.mean == pytest.approx(values.mean(), rel=1e-6)
    assert measured.standard_deviation == pytest.approx(values.std(), rel=1e-5)
    assert measured.percentile_95 == values[int(np.ceil(0.95 * values.size)) - 1]
    assert measured.percentile_99 == values[int(np.ceil(0.99 * values.size)) - 1]
    assert measured.maximum == values[-1]
    x, y = measured.maximum_at
    assert measured.map[y, x] == values[-1]
    assert measured.share_at_or_above_1 == pytest.approx(np.mean(values >= 1))


def test_delta_itp_of_one_step_in_i():
    # BT.2124: a difference in I alone of 0.01 is 7.2.
    grey = np.full((1, 1, 3), 0.5, np.float32)
    light = standards.apply(standards.BT2020_FROM_BT709, standards.bt1886_eotf(grey)) * standards.GRAPHICS_WHITE
    itp = standards.itp_of_bt2020_light(light)
    brighter_i = itp[0, 0, 0] + 0.01
    # Grey stays grey in LMS, so a step of I is a step of the PQ signal of each of L, M and S.
    brighter = standards.pq_eotf(brighter_i) / standards.GRAPHICS_WHITE
    other = standards.bt1886_inverse_eotf(np.full((1, 1, 3), brighter)).astype(np.float32)
    assert csc.delta_itp(grey, other, BT709).map[0, 0] == pytest.approx(7.2, abs=2e-3)


def test_delta_itp_across_colour_spaces_compares_the_light(picture):
    pq = standards.bt709_to_pq(picture).astype(np.float32)
    measured = csc.delta_itp(picture, pq, BT709, PQ)
    assert measured.maximum < 0.01


def test_the_whole_frame_map_holds_the_values_at_each_point(picture):
    other = picture[::-1].copy()
    whole = csc.delta_itp(picture, other, BT709).map
    points = [(x, y) for y in range(0, 24, 5) for x in range(0, 40, 7)]
    at_points = csc.delta_itp(picture, other, BT709, points=points).map
    np.testing.assert_array_equal(at_points, [whole[y, x] for x, y in points])
