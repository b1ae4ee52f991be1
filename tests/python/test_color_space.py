# SPDX-License-Identifier: BSD-3-Clause
"""csc.ColorSpace: parsed once from the forms the csc tool takes, compared by the library's identity."""

import pickle

import pytest

import csc


# ITU-T H.273 codes: primaries, transfer characteristics, matrix coefficients, full range.
@pytest.mark.parametrize(
    "name, codes",
    [
        ("BT.709", (1, 1, 1, False)),
        ("BT.709 RGB Full", (1, 1, 0, True)),
        ("sRGB", (1, 13, 0, True)),
        ("BT.2020 NCL", (9, 14, 9, False)),
        ("BT.2100 PQ RGB Full", (9, 16, 0, True)),
        ("BT.2100 HLG", (9, 18, 9, False)),
        ("BT.2100 ICtCp PQ", (9, 16, 14, False)),
        ("BT.2020 Linear RGB Full", (9, 8, 0, True)),
    ],
)
def test_predefined_names_carry_their_h273_codes(name, codes):
    space = csc.ColorSpace(name)
    assert space.kind == "model" and space.codes == codes and space.name == name
    assert space.icc_profile is None


def test_every_listed_name_parses_and_names_itself():
    names = csc.names()
    assert len(names) == len(set(names)) == 45
    for name in names:
        space = csc.ColorSpace(name)
        assert space.name == name or (space.kind, name) == ("ocio", "ACES"), name


def test_values_compare_by_identity_and_survive_pickling():
    pq = csc.ColorSpace("BT.2100 PQ RGB Full")
    assert pq == csc.ColorSpace("BT.2100 PQ RGB Full") and hash(pq) == hash(csc.ColorSpace("BT.2100 PQ RGB Full"))
    assert pq != csc.ColorSpace("BT.2100 PQ") and pq != "BT.2100 PQ RGB Full"
    assert pickle.loads(pickle.dumps(pq)) == pq
    assert repr(pq) == "csc.ColorSpace('BT.2100 PQ RGB Full')"


def test_icc_forms_read_profiles(tmp_path):
    equivalent = csc.ColorSpace("icc-equivalent:sRGB")
    assert equivalent.kind == "icc" and equivalent.codes is None
    profile = equivalent.icc_profile
    assert profile[36:40] == b"acsp"  # ICC.1 profile file signature
    path = tmp_path / "srgb.icc"
    path.write_bytes(profile)
    from_file = csc.ColorSpace(f"icc:{path}")
    assert from_file.icc_profile == profile and from_file.equivalent(equivalent)
    assert pickle.loads(pickle.dumps(from_file)) == from_file
    assert from_file.name.startswith("ICC profile '")


def test_other_kinds():
    assert csc.ColorSpace("ocio:ACEScg").kind == "ocio" and csc.ColorSpace("ocio:ACEScg").name == "ocio:ACEScg"
    assert csc.ColorSpace("Non Color Managed").kind == "non-colour-managed"


def test_equivalence_is_the_library_answer():
    assert csc.ColorSpace("BT.709").equivalent("BT.709 RGB Full")
    assert not csc.ColorSpace("BT.709").equivalent("BT.2100 PQ RGB Full")


@pytest.mark.parametrize(
    "state",
    [(), ("x", 99, "x", False, None, "", ""), ("x", 2, "x", False, None, "", ""), ("x", 1, "x", False, b"p", "", "")],
)
def test_a_state_that_no_value_had_is_refused(state):
    # As pickle.loads restores a value: a new object, then its state.
    value = csc.ColorSpace.__new__(csc.ColorSpace)
    with pytest.raises(csc.ColorSpaceError, match="not the state"):
        value.__setstate__(state)
