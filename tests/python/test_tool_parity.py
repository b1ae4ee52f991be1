# SPDX-License-Identifier: BSD-3-Clause
"""The module measures and converts files as the csc tool does: the same numbers for the same files."""

import json
import os
import subprocess

import numpy as np
import pytest

import csc

TOOL = os.environ.get("CSC_TOOL")
pytestmark = pytest.mark.skipif(not TOOL, reason="CSC_TOOL names no csc tool to compare with")


def tool(*arguments):
    return subprocess.run([TOOL, *map(str, arguments)], check=True, capture_output=True, text=True, timeout=60).stdout


@pytest.fixture
def pair(tmp_path):
    """A BT.709 picture and its PQ grade, each tagged in its file."""
    rng = np.random.default_rng(8)
    sdr = rng.integers(0, 256, (20, 30, 3), dtype=np.uint8)
    csc.write_image(tmp_path / "sdr.png", sdr, "BT.709")
    tool("convert", tmp_path / "sdr.png", tmp_path / "pq.png", "--to", "BT.2100 PQ RGB Full")
    return tmp_path / "sdr.png", tmp_path / "pq.png"


def test_delta_itp_statistics_are_the_tools(pair):
    report = json.loads(tool("delta-itp", *pair, "--json"))
    (a, space_a), (b, space_b) = csc.read_image(pair[0]), csc.read_image(pair[1])
    measured = csc.delta_itp(a, b, space_a, space_b)
    assert measured.count == report["count"]
    for key in ("mean", "standard_deviation", "percentile_95", "percentile_99", "share_at_or_above_1"):
        # The report prints nine significant digits.
        assert getattr(measured, key) == pytest.approx(report[key], rel=1e-8, abs=1e-12), key
    assert measured.maximum == pytest.approx(report["maximum"]["delta_itp"], rel=1e-8)
    assert measured.maximum_at == (report["maximum"]["x"], report["maximum"]["y"])


def test_itp_values_are_the_tools(pair):
    points = [(0, 0), (29, 19), (4, 11)]
    lines = tool("itp", pair[1], "--points", " ".join(f"{x},{y}" for x, y in points)).split("\n")
    expected = [[float(v) for v in line.split()[1:]] for line in lines if line]
    pixels, space = csc.read_image(pair[1])
    np.testing.assert_array_equal(csc.itp(pixels, space, points), np.float32(expected))


def test_converted_files_are_the_tools(pair, tmp_path):
    pixels, space = csc.read_image(pair[0])
    converted = csc.convert(pixels, space, "BT.2100 PQ RGB Full", dtype=np.float32)
    csc.write_image(tmp_path / "mine.png", converted, "BT.2100 PQ RGB Full")
    assert (tmp_path / "mine.png").read_bytes() == pair[1].read_bytes()  # the tool's 16-bit PQ file
