# SPDX-License-Identifier: BSD-3-Clause
"""What the module refuses, and how: csc.Error subclasses with a message that says why and a code."""

import numpy as np
import pytest

import csc

PIXELS = np.zeros((2, 3, 3), np.float32)
BAD_ARGUMENT = csc.RESULT_CODES["bad_argument"]


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda: csc.convert(PIXELS, "Rec.2021", "sRGB"), csc.ColorSpaceError, "unknown colour-space name 'Rec.2021'"),
        (lambda: csc.convert(PIXELS, "Rec.2021", "sRGB"), csc.ColorSpaceError, "did you mean 'BT.2020"),
        (lambda: csc.convert(PIXELS, "sRGB", "icc:/nonexistent.icc"), csc.ColorSpaceError, "/nonexistent.icc"),
        (lambda: csc.convert(PIXELS, "sRGB", "icc-equivalent:BT.2020 NCL"), csc.ColorSpaceError, "no ICC equivalent"),
        (lambda: csc.convert(PIXELS, "sRGB", "ocio:"), csc.ColorSpaceError, "needs a colour-space name"),
        (lambda: csc.convert(PIXELS, "sRGB", "ocio:No Such Space"), csc.ColorSpaceError,
         "no colour space 'No Such Space' in the OpenColorIO configuration"),
        (lambda: csc.convert(PIXELS, 709, "sRGB"), csc.ColorSpaceError, "from_space must be a csc.ColorSpace"),
        (lambda: csc.convert(np.zeros((2, 3), np.float32), "BT.709", "sRGB"), csc.ArrayError, "shape (2, 3)"),
        (lambda: csc.convert(np.zeros((2, 3, 5), np.float32), "BT.709", "sRGB"), csc.ArrayError, "x 4 (R G B A)"),
        (lambda: csc.convert(np.zeros((0, 3, 3), np.float32), "BT.709", "sRGB"), csc.ArrayError, "holds no pixel"),
        (lambda: csc.convert(np.zeros((2, 3, 3)), "BT.709", "sRGB"), csc.ArrayError, "dtype float64"),
        (lambda: csc.convert(np.zeros((2, 3, 3), np.int32), "BT.709", "sRGB"), csc.ArrayError, "dtype int32"),
        (lambda: csc.convert([[[0, 0, 0]]], "BT.709", "sRGB"), csc.ArrayError, "not list"),
        (lambda: csc.convert(PIXELS, "BT.709", "sRGB", out=np.zeros((2, 3, 4), np.float32)), csc.ArrayError,
         "shape of the array"),
        (lambda: csc.convert(PIXELS, "BT.709", "sRGB", out=np.zeros((2, 3, 3), np.uint8)), csc.ArrayError,
         "out must be float32"),
        (lambda: csc.convert(PIXELS, "BT.709", "sRGB", out=np.zeros((2, 3, 3), ">f4")), csc.ArrayError,
         "byte order"),
        (lambda: csc.convert(PIXELS, "BT.709", "sRGB", white=0), csc.ArgumentError, "outside 1 to 10000"),
        (lambda: csc.convert(PIXELS, "BT.2100 PQ", "sRGB", tone_map="reinhard"), csc.ArgumentError,
         "tone_map is one of none, bt2390"),
        (lambda: csc.convert(PIXELS, "BT.2100 PQ", "sRGB", tone_map="bt2390", peak=20000), csc.ArgumentError,
         "peak is a luminance from 1 to 10000"),
        (lambda: csc.convert(PIXELS, "ocio:ACEScg", "sRGB", display="sRGB"), csc.ArgumentError, "go together"),
        (lambda: csc.display_view_space("No Display", "No View"), csc.ColorSpaceError, "'No Display'"),
        (lambda: csc.itp(PIXELS, "BT.709", [(3, 0)]), csc.ArgumentError, "(3, 0) lies outside the 3 x 2 picture"),
        (lambda: csc.itp(PIXELS, "BT.709", [(1, 0, 2)]), csc.ArgumentError, "point 0 is not a pair"),
        (lambda: csc.itp(PIXELS, "BT.709", []), csc.ArgumentError, "holds no point"),
        (lambda: csc.itp(PIXELS, "BT.709", white=203.5), csc.ArgumentError, "whole number"),
        (lambda: csc.delta_itp(PIXELS, PIXELS[:1], "BT.709"), csc.ArgumentError, "one size"),
    ],
)
def test_refusals_say_why(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
    assert isinstance(raised.value, (csc.Error, ValueError))
    assert raised.value.code is not None


def test_argument_errors_carry_the_bad_argument_code():
    with pytest.raises(ValueError) as raised:
        csc.ColorSpace("no such space")
    assert raised.value.code == BAD_ARGUMENT
    assert "an argument does not fit" in csc.result_sentence(raised.value.code)


def test_a_read_only_out_is_refused_and_left_alone():
    out = np.full((2, 3, 3), 7, np.float32)
    out.flags.writeable = False
    with pytest.raises(csc.ArrayError, match="read-only"):
        csc.convert(PIXELS, "BT.709", "sRGB", out=out)
    assert (out == 7).all()


def test_a_conversion_the_library_refuses_carries_its_code_and_sentence():
    # A display and view render OpenColorIO sources only: the library refuses them for BT.709.
    with pytest.raises(csc.ConversionError) as raised:
        csc.convert(PIXELS, "BT.709", "sRGB", display="sRGB", view="Raw")
    error = raised.value
    assert error.code == BAD_ARGUMENT
    assert csc.result_sentence(error.code) in str(error) and "0xA00F000E" in str(error)
    assert "BT.709" in str(error) and "sRGB" in str(error)


def test_result_codes_are_the_library_table():
    assert csc.RESULT_CODES["success"] == 0
    assert csc.RESULT_CODES["failure"] == 0x80000000
    assert csc.result_sentence(0x12345) == "an unexpected result code"
