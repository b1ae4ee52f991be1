# SPDX-License-Identifier: BSD-3-Clause
"""Image files as arrays with their colour spaces: csc.read_image and csc.write_image."""

import os
import stat
import tempfile

from . import _csc
from .errors import ImageFileError

_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _problem(path):
    """Why path is no PNG file to decode; None when it is a regular file with the PNG signature."""
    try:
        # Opening never blocks, so a FIFO or a device is refused at once instead of waited for.
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        return f"cannot read {path}: {error.strerror}"
    try:
        status = os.fstat(descriptor)
        if stat.S_ISDIR(status.st_mode):
            return f"{path} is a directory, not a PNG file"
        if not stat.S_ISREG(status.st_mode):
            return f"{path} is not a regular file (a device, a FIFO or a socket), so it is not read"
        if status.st_size == 0:
            return f"{path} is empty, not a PNG file"
        if os.read(descriptor, len(_PNG_SIGNATURE)) != _PNG_SIGNATURE:
            return f"{path} is not a PNG file"
        return None
    finally:
        os.close(descriptor)


def read_image(path, *, from_space=None):
    """read_image(path, *, from_space=None) -> (numpy.ndarray, csc.ColorSpace)

    The pixels of the PNG file at path and its colour space: from its tags in the PNG third
    edition's order (cICP, iCCP, sRGB, gAMA with cHRM), else BT.709 (the default working space).
    from_space replaces the file's colour space. The array is height x width x 3, or x 4 when the
    file has transparency; uint8 for files of 8 bits or fewer, uint16 for 16-bit files (exactly
    their codes).

    Raises csc.ImageFileError, naming the file, when it cannot be read, is not a PNG file, is
    damaged, or embeds an ICC profile that cannot be used (unless from_space is given).
    """
    path = os.fsdecode(path)
    problem = _problem(path)
    if problem:
        raise ImageFileError(problem, _csc.RESULT_CODES["bad_argument"])
    array, space, _ = _csc._read_png(path, from_space)
    return array, space


def write_image(path, array, space, *, depth=None):
    """write_image(path, array, space, *, depth=None)

    Writes array (as csc.convert takes it) as a PNG file at path, tagged with its colour space:
    cICP for colour spaces with ITU-T H.273 codes, iCCP holding the profile of an ICC one. depth is
    8 or 16 bits a sample; by default 8 for uint8 arrays and 16 for the others. Samples are
    rounded to the nearest code once, as they are written (clamped to 0 to 1). R G B A arrays keep
    their alpha.

    The file is written whole under a temporary name beside path and renamed to it, so a failure,
    or a process that dies writing, never leaves a partial file at path.

    Raises csc.ImageFileError when the file cannot be written, csc.ArrayError for an array it
    cannot take.
    """
    path = os.fsdecode(path)
    if depth is None:
        depth = 8 if array.dtype.itemsize == 1 and array.dtype.kind == "u" else 16
    data = _csc._encode_png(array, space, depth)
    _write_whole(path, data)


def _write_whole(path, data):
    directory = os.path.dirname(path) or "."
    try:
        descriptor, temporary = tempfile.mkstemp(dir=directory, prefix="." + os.path.basename(path)[:200] + ".",
                                                 suffix=".csc-tmp")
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
