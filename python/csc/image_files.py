# SPDX-License-Identifier: BSD-3-Clause
"""Image files as arrays with their colour spaces: csc.read_image and csc.write_image."""

import os
import tempfile

from . import _csc
from .errors import ImageFileError

def read_image(path, *, from_space=None, max_pixels=None, info=False):
    """read_image(path, *, from_space=None, max_pixels=None, info=False) -> (numpy.ndarray, csc.ColorSpace)

    The pixels of the image file at path and its colour space. The format follows the file's
    content: PNG through the library's own codec; OpenEXR, TIFF, DPX and JPEG through OpenImageIO.
    The colour space comes from the file's tags (PNG cICP, iCCP, sRGB, gAMA with cHRM in the PNG
    third edition's order; the embedded profile of a TIFF or JPEG; OpenEXR chromaticities; the DPX
    codes), else the format's default (BT.709); from_space replaces it.

    The array is height x width x 3, or x 4 when the file has alpha: uint8 for files of 8 bits a
    sample or fewer, uint16 for 16-bit integer files (exactly their codes), float32 for the others
    (10-bit codes as fractions of 1023, half and float samples as they are, unclamped).

    max_pixels refuses larger images before they are decoded (a budget for files from elsewhere).
    With info=True a third value says what the file held: {"format", "depth" ("8", "10", "16",
    "16f" or "32f"), "alpha", "color_source" (the tag that gave the colour space),
    "mastering_display", "content_light_level", "warnings"}.

    Raises csc.ImageFileError, naming the file, when it cannot be read, is of no format the library
    reads, is damaged or too large, or embeds an ICC profile that cannot be used (unless from_space
    is given).
    """
    array, space, details = _csc._read_image(os.fsdecode(path), from_space, max_pixels or 0)
    return (array, space, details) if info else (array, space)


def write_image(path, array, space, *, depth=None, tags=True, compression="default", threads=None):
    """write_image(path, array, space, *, depth=None, tags=True, compression="default", threads=None)

    Writes array (as csc.convert takes it) as an image file at path, in the format its extension
    names (.png, .exr, .tif or .tiff, .dpx, .jpg or .jpeg; any other is PNG), tagged with its
    colour space as csc convert tags its outputs: PNG cICP for colour spaces with ITU-T H.273
    codes, iCCP holding the profile of an ICC one, and mDCV and cLLI (MaxCLL and MaxFALL of these
    pixels, CTA-861.3) for PQ and HLG; the other formats' tags as read_image reads them back. With
    tags=False, none. The file's "Creator" names the library, "csc VERSION", as the tool's do.

    depth is 8, 10, 16, "16f" or "32f" where the format holds it (16 is half float for OpenEXR); by
    default the array's (float16 as half, float32 as float) as the format holds it, and 16 bits for
    8-bit PQ and HLG. Samples are rounded to the nearest code once, as they are written (clamped to
    0 to 1 for integer depths; float depths keep every value). R G B A arrays keep their alpha.
    compression is zlib's effort for PNG: "fast", "default" or "best" (as csc convert
    --compression); the image data is deflated in bands on up to threads threads (default: one a
    processor), as the tool does, which changes the time and never the bytes.

    The file is written whole under a temporary name beside path and renamed to it, so a failure,
    or a process that dies writing, never leaves a partial file at path.

    Raises csc.ImageFileError when the file cannot be encoded (a depth its format does not hold) or
    written, csc.ArrayError for an array it cannot take.
    """
    path = os.fsdecode(path)
    data = _csc._encode_image(path, array, space, None if depth is None else str(depth), tags, compression,
                              threads or 0)
    _write_whole(path, data)


_TEMPORARY_SUFFIX = ".csc-tmp"
# A file name has at most 255 bytes; the temporary one adds its dot, mkstemp's 8 characters and the suffix.
_TEMPORARY_STEM_BYTES = 230


def _temporary_prefix(path):
    name = os.fsencode(os.path.basename(path))[:_TEMPORARY_STEM_BYTES]
    return "." + os.fsdecode(name) + "."


def open_temporary_file(path):
    """A new temporary file beside path, named so that temporary_files_of(path) finds it: (open
    descriptor, name)."""
    return tempfile.mkstemp(dir=os.path.dirname(path) or ".", prefix=_temporary_prefix(path), suffix=_TEMPORARY_SUFFIX)


def temporary_files_of(path):
    """The temporary files that writing path made and did not rename (a process that died writing
    leaves its own)."""
    directory = os.path.dirname(path) or "."
    prefix = _temporary_prefix(path)
    try:
        names = os.listdir(directory)
    except OSError:
        return []
    return [os.path.join(directory, name) for name in names
            if name.startswith(prefix) and name.endswith(_TEMPORARY_SUFFIX)
            and len(name) == len(prefix) + 8 + len(_TEMPORARY_SUFFIX)]


def _write_whole(path, data):
    try:
        descriptor, temporary = open_temporary_file(path)
    except OSError as error:
        raise ImageFileError(f"cannot write {path}: {error.strerror}", _csc.RESULT_CODES["failure"]) from None
    try:
        with os.fdopen(descriptor, "wb") as file:
            file.write(data)
            file.flush()
            # The permissions a newly created file gets, not mkstemp's private ones.
            mask = os.umask(0)
            os.umask(mask)
            os.fchmod(file.fileno(), 0o666 & ~mask)
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except OSError as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise ImageFileError(f"cannot write {path}: {error.strerror}", _csc.RESULT_CODES["failure"]) from None
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
