# SPDX-License-Identifier: BSD-3-Clause
"""Every dtype, channel count and memory layout gives what the float32 contiguous array gives."""

import tracemalloc

import numpy as np
import pytest

import csc

FROM, TO = "BT.709 RGB Full", "BT.2100 PQ RGB Full"

LARGEST_CODE = {np.uint8: 255, np.uint16: 65535}


def samples(picture, dtype):
    """The picture's values in a dtype: codes for integers, light for floats."""
    if dtype in LARGEST_CODE:
        return np.round(picture * LARGEST_CODE[dtype]).astype(dtype)
    return picture.astype(dtype)


def expected(pixels):
    """The float32 contiguous result, rounded into an integer input's codes (half up, clamped)."""
    dtype = pixels.dtype.type
    if dtype not in LARGEST_CODE:
        return csc.convert(np.ascontiguousarray(pixels, np.float32), FROM, TO)
    largest = np.float32(LARGEST_CODE[dtype])
    light = csc.convert(np.ascontiguousarray(pixels).astype(np.float32) / largest, FROM, TO)
    return (np.clip(light * largest, 0, largest) + np.float32(0.5)).astype(dtype)


# Each layout holds the same picture in memory another way.
def strided(a):
    bigger = np.zeros((2 * a.shape[0], 3 * a.shape[1], a.shape[2]), a.dtype)
    bigger[::2, ::3] = a
    return bigger[::2, ::3]


LAYOUTS = {
    "contiguous": lambda a: a,
    "fortran": np.asfortranarray,
    "strided": strided,
    "rows reversed": lambda a: a[::-1].copy()[::-1],
    "pixels reversed": lambda a: a[:, ::-1].copy()[:, ::-1],
    "planar": lambda a: np.moveaxis(np.ascontiguousarray(np.moveaxis(a, 2, 0)), 0, 2),
    "byte-swapped": lambda a: a.astype(a.dtype.newbyteorder()),
}


@pytest.fixture(params=[3, 4], ids=["rgb", "rgba"])
def channels(request):
    return request.param


@pytest.fixture
def pixels_of(picture, channels):
    def make(dtype):
        values = picture
        if channels == 4:
            alpha = np.linspace(0, 1, picture.shape[0] * picture.shape[1], dtype=np.float32)
            values = np.concatenate([picture, alpha.reshape(picture.shape[:2] + (1,))], axis=2)
        return samples(values, dtype)

    return make


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.float16, np.float32])
@pytest.mark.parametrize("layout", LAYOUTS.keys())
def test_layouts_and_dtypes(pixels_of, dtype, layout):
    pixels = pixels_of(dtype)
    arranged = LAYOUTS[layout](pixels)
    assert np.array_equal(arranged, pixels)
    result = csc.convert(arranged, FROM, TO)
    assert result.dtype == (dtype if dtype in LARGEST_CODE else np.float32)
    assert result.shape == pixels.shape
    np.testing.assert_array_equal(result, expected(pixels))
    if pixels.shape[2] == 4:
        np.testing.assert_array_equal(result[..., 3], pixels[..., 3].astype(result.dtype))


def test_integer_results_are_rounded_and_clamped_to_their_codes():
    codes = np.array([[[0, 0, 0], [255, 255, 255]]], np.uint8)
    # Graphics white is PQ 509/876: 148.2 of 255.
    np.testing.assert_array_equal(csc.convert(codes, FROM, TO), [[[0, 0, 0], [148, 148, 148]]])
    # PQ's peak, 10000 cd/m2, is about 49 times graphics white in BT.709: the largest code.
    peak = np.full((1, 1, 3), 65535, np.uint16)
    np.testing.assert_array_equal(csc.convert(peak, TO, FROM), peak)


@pytest.mark.parametrize("layout", ["contiguous", "strided", "planar"])
def test_out_receives_the_result(pixels_of, layout):
    pixels = pixels_of(np.float32)
    out = LAYOUTS[layout](np.zeros_like(pixels))
    returned = csc.convert(pixels, FROM, TO, out=out)
    assert returned is out
    np.testing.assert_array_equal(out, expected(pixels))


def test_out_may_be_the_input_itself(pixels_of):
    pixels = pixels_of(np.uint16)
    want = expected(pixels)
    assert csc.convert(pixels, FROM, TO, out=pixels) is pixels
    np.testing.assert_array_equal(pixels, want)


@pytest.mark.parametrize("shift", [1, -1])
def test_out_overlapping_the_input_gets_the_result_of_the_input_as_it_was(pixels_of, shift):
    pixels = pixels_of(np.float32)
    want = expected(pixels[1:] if shift == 1 else pixels[:-1])
    source, target = (pixels[1:], pixels[:-1]) if shift == 1 else (pixels[:-1], pixels[1:])
    csc.convert(source, FROM, TO, out=target)
    np.testing.assert_array_equal(target, want)


def test_strided_input_is_read_where_it_is():
    # No copy of the input: a copy of these 12 MB would show in numpy's traced allocations.
    bigger = np.random.default_rng(3).random((1024, 2048, 3), dtype=np.float32)
    view = bigger[:, ::2]
    out = np.empty(view.shape, np.float32)
    tracemalloc.start()
    try:
        csc.convert(view, FROM, TO, out=out)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < view.nbytes // 8


def test_equivalent_colour_spaces_give_the_pixels_as_they_are(pixels_of):
    pixels = pixels_of(np.uint8)
    result = csc.convert(pixels, "BT.709 RGB Full", "BT.709")
    np.testing.assert_array_equal(result, pixels)
    assert result is not pixels


@pytest.fixture(params=["scalar", "avx2", "avx512"])
def instruction_set(request):
    csc._csc._cap_instruction_set(request.param)
    yield request.param
    csc._csc._cap_instruction_set("avx512")


@pytest.mark.parametrize("channels", [3, 4])
@pytest.mark.parametrize("width", [1, 2, 3, 7, 8, 9, 17])
def test_vector_row_kernels_give_what_the_sample_loop_gives(instruction_set, channels, width):
    # Packed float rows take the vector kernels of the widest instruction set allowed; a strided
    # view of the same pixels takes the sample-by-sample loop.
    pixels = np.random.default_rng(width).normal(0.5, 1, (5, width, channels)).astype(np.float32)
    np.testing.assert_array_equal(csc.convert(pixels, FROM, TO), csc.convert(strided(pixels), FROM, TO))
    out = np.full_like(pixels, np.nan)
    csc.convert(pixels, FROM, TO, out=out)
    np.testing.assert_array_equal(out, csc.convert(strided(pixels), FROM, TO))


@pytest.mark.parametrize("channels", [3, 4])
def test_arrays_larger_than_the_caches_are_written_whole(instruction_set, channels):
    # 1100 x 1920 float pixels are written with streaming stores, a row at a time.
    pixels = np.random.default_rng(channels).random((1100, 1920, channels), dtype=np.float32)
    result = csc.convert(pixels, FROM, TO)
    np.testing.assert_array_equal(result, csc.convert(strided(pixels), FROM, TO))
    misaligned = np.frombuffer(np.zeros(pixels.nbytes + 4, np.uint8), np.float32, pixels.size, 4).reshape(pixels.shape)
    csc.convert(pixels, FROM, TO, out=misaligned)
    np.testing.assert_array_equal(misaligned, result)
