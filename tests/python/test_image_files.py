# SPDX-License-Identifier: BSD-3-Clause
"""csc.read_image and csc.write_image: samples, depths and colour tags through the files."""

import os

import numpy as np
import pytest

import csc
import standards

PQ = "BT.2100 PQ RGB Full"


def codes(dtype, shape, seed=0):
    rng = np.random.default_rng(seed)
    return rng.integers(0, np.iinfo(dtype).max + 1, shape, dtype=dtype)


@pytest.mark.parametrize(
    "name, pixels",
    [
        ("rgb8.png", codes(np.uint8, (9, 13, 3))),
        ("rgba8.png", codes(np.uint8, (9, 13, 4))),
        ("rgb16.png", codes(np.uint16, (9, 13, 3))),
        ("rgba16.tif", codes(np.uint16, (9, 13, 4))),
        ("float.exr", np.random.default_rng(1).normal(0.5, 2, (9, 13, 3)).astype(np.float32)),
    ],
)
def test_samples_come_back_exactly(tmp_path, name, pixels):
    path = tmp_path / name
    csc.write_image(path, pixels, "BT.709 RGB Full", depth="32f" if pixels.dtype == np.float32 else None)
    read, _ = csc.read_image(path)
    assert read.dtype == pixels.dtype and read.shape == pixels.shape
    np.testing.assert_array_equal(read, pixels)


@pytest.mark.parametrize("name", ["BT.709", "BT.2020 RGB Full", PQ, "BT.2100 HLG RGB Full", "Image P3"])
def test_the_colour_space_is_tagged_and_read_back(tmp_path, name):
    path = tmp_path / "tagged.png"
    csc.write_image(path, codes(np.uint16, (4, 5, 3)), name)
    _, space, info = csc.read_image(path, info=True)
    assert info["color_source"] == "cICP chunk"
    assert space.codes[:2] == csc.ColorSpace(name).codes[:2]  # ITU-T H.273 primaries and transfer


def test_an_icc_colour_space_embeds_its_profile(tmp_path):
    space = csc.ColorSpace("icc-equivalent:sRGB")
    csc.write_image(tmp_path / "icc.png", codes(np.uint8, (4, 5, 3)), space)
    _, read, info = csc.read_image(tmp_path / "icc.png", info=True)
    assert info["color_source"] == "iCCP chunk" and read.icc_profile == space.icc_profile


def test_pq_files_carry_their_light_levels(tmp_path):
    # CTA-861.3: MaxCLL the brightest of any pixel's R, G, B; MaxFALL the mean of each pixel's brightest.
    signal = np.random.default_rng(4).random((6, 8, 3)).astype(np.float32) * 0.75
    csc.write_image(tmp_path / "pq.png", signal, PQ)
    _, _, info = csc.read_image(tmp_path / "pq.png", info=True)
    assert info["depth"] == "16"
    stored = np.round(signal.astype(np.float64) * 65535) / 65535  # what the 16-bit file holds
    brightest = standards.pq_eotf(stored).max(axis=2)
    level = info["content_light_level"]
    assert level["max_cll"] == pytest.approx(brightest.max(), abs=2e-4 * brightest.max())
    assert level["max_fall"] == pytest.approx(brightest.mean(), abs=2e-4 * brightest.max())
    assert info["mastering_display"]["max_luminance"] == pytest.approx(10000)


@pytest.mark.parametrize(
    "dtype, space, depth",
    [(np.uint8, "BT.709", "8"), (np.uint8, PQ, "16"), (np.uint16, "BT.709", "16"), (np.float32, "BT.709", "16")],
)
def test_default_depths(tmp_path, dtype, space, depth):
    csc.write_image(tmp_path / "d.png", np.zeros((2, 2, 3), dtype), space)
    assert csc.read_image(tmp_path / "d.png", info=True)[2]["depth"] == depth


def test_writing_replaces_a_file_whole_and_leaves_nothing_beside_it(tmp_path):
    path = tmp_path / "out.png"
    path.write_bytes(b"an older file")
    pixels = codes(np.uint8, (5, 7, 3))
    csc.write_image(path, pixels, "sRGB")
    np.testing.assert_array_equal(csc.read_image(path)[0], pixels)
    assert os.listdir(tmp_path) == ["out.png"]


@pytest.mark.parametrize(
    "make, words",
    [
        (lambda d: d / "missing.png", "missing.png"),
        (lambda d: d, "directory"),
        (lambda d: (d / "text.png").write_text("not a picture") and d / "text.png", "text.png"),
        (lambda d: (d / "empty.png").write_bytes(b"") or d / "empty.png", "empty.png"),
    ],
)
def test_unreadable_files_are_named(tmp_path, make, words):
    with pytest.raises(csc.ImageFileError) as raised:
        csc.read_image(make(tmp_path))
    assert words in str(raised.value) and isinstance(raised.value, OSError)


def test_damaged_and_oversized_files_are_refused(tmp_path):
    path = tmp_path / "big.png"
    csc.write_image(path, np.zeros((30, 40, 3), np.uint8), "sRGB")
    with pytest.raises(csc.ImageFileError, match="max_pixels 1000"):
        csc.read_image(path, max_pixels=1000)
    data = path.read_bytes()
    path.write_bytes(data[: len(data) - 40])
    with pytest.raises(csc.ImageFileError, match="big.png"):
        csc.read_image(path)


def test_refusals_on_writing_leave_nothing(tmp_path):
    with pytest.raises(csc.ImageFileError, match="JPEG"):
        csc.write_image(tmp_path / "deep.jpg", np.zeros((2, 2, 3), np.uint16), "sRGB", depth=16)
    with pytest.raises(csc.ImageFileError, match="cannot write"):
        csc.write_image(tmp_path / "no such folder" / "x.png", np.zeros((2, 2, 3), np.uint8), "sRGB")
    with pytest.raises(csc.ArgumentError, match="depth is one of"):
        csc.write_image(tmp_path / "x.png", np.zeros((2, 2, 3), np.uint8), "sRGB", depth=12)
    assert os.listdir(tmp_path) == []
