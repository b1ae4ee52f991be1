# SPDX-License-Identifier: BSD-3-Clause
"""Conversions across the kinds of colour space, the tone map and OpenColorIO display/view rendering."""

import numpy as np
import pytest

import csc
import standards

PQ = "BT.2100 PQ RGB Full"
BT709 = "BT.709 RGB Full"
GRAPHICS_WHITE_PQ = 509 / 876  # standards.GRAPHICS_WHITE as a PQ signal


@pytest.mark.parametrize("source", ["ocio:ACEScg", "ocio:Linear Rec.2020", "icc-equivalent:BT.2100 PQ"])
def test_white_crosses_kinds_as_the_graphics_white(source):
    # Across kinds linear 1.0 (or an ICC profile's media white) is the graphics white.
    white = np.ones((2, 2, 3), np.float32) if source.startswith("ocio") else np.full((2, 2, 3), GRAPHICS_WHITE_PQ,
                                                                                        np.float32)
    result = csc.convert(white, source, PQ)
    np.testing.assert_allclose(result, GRAPHICS_WHITE_PQ, atol=2e-4)
    back = csc.convert(result, PQ, source)
    np.testing.assert_allclose(back, white, atol=2e-4)


def test_linear_rec2020_in_opencolorio_is_bt2020_light(picture):
    light = standards.apply(standards.BT2020_FROM_BT709, standards.bt1886_eotf(picture)).astype(np.float32)
    result = csc.convert(light, "ocio:Linear Rec.2020", PQ)
    np.testing.assert_allclose(result, standards.pq_inverse_eotf(light * standards.GRAPHICS_WHITE), atol=1e-4)


def test_the_bt2390_tone_map_rolls_pq_off_into_sdr():
    signal = np.linspace(0, 1, 257, dtype=np.float32)
    ramp = np.repeat(signal[None, :, None], 3, axis=2)
    mapped = csc.convert(ramp, PQ, BT709, tone_map="bt2390", peak=10000)[0, :, 0]
    clipped = csc.convert(ramp, PQ, BT709)[0, :, 0]
    assert np.all(np.diff(mapped) >= 0)
    # The source peak lands on the target peak, graphics white, where without the map it is 5 times it.
    assert mapped[-1] == pytest.approx(1, abs=1e-4) and clipped[-1] > 5
    # Light well below the knee passes as it is.
    dark = signal < 0.3
    np.testing.assert_allclose(mapped[dark], clipped[dark], atol=1e-5)


def test_the_tone_map_leaves_sdr_sources_alone(picture):
    np.testing.assert_array_equal(csc.convert(picture, BT709, "sRGB", tone_map="bt2390"),
                                  csc.convert(picture, BT709, "sRGB"))


def test_the_raw_view_renders_the_samples_as_they_are(picture):
    configuration = csc.ocio_configuration()
    display = next(iter(configuration["displays"]))
    assert "Raw" in configuration["displays"][display] and "ACEScg" in configuration["color_spaces"]
    raw = csc.display_view_space(display, "Raw")
    np.testing.assert_allclose(csc.convert(picture, "ocio:ACEScg", raw, display=display, view="Raw"), picture,
                               atol=1e-6)
