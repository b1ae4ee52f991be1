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


def write_image(path, array, space, *, depth=None, tags=True, compression="default", threads=None):
    """write_image(path, array, space, *, depth=None, tags=True, compression="default", threads=None)

    Writes array (as csc.convert takes it) as a PNG file at path, tagged with its colour space:
    cICP for colour spaces with ITU-T H.273 codes, iCCP holding the profile of an ICC one (with
    tags=False, none, and a reader takes the file for BT.709). The file's "Creator" chunk names the
    library, "csc VERSION", as the csc tool's files do. depth is
    8 or 16 bits a sample; by default 8 for uint8 arrays and 16 for the others. Samples are
    rounded to the nearest code once, as they are written (clamped to 0 to 1). R G B A arrays keep
    their alpha. compression is zlib's effort: "fast", "default" or "best" (as csc convert
    --compression); the image data is deflated in bands on up to threads threads (default: one a
    processor), as the csc tool does, which changes the time and never the bytes.

    The file is written whole under a temporary name beside path and renamed to it, so a failure,
    or a process that dies writing, never leaves a partial file at path.

    Raises csc.ImageFileError when the file cannot be written, csc.ArrayError for an array it
    cannot take.
    """
    path = os.fsdecode(path)
    if depth is None:
        depth = 8 if array.dtype.itemsize == 1 and array.dtype.kind == "u" else 16
    data = _csc._encode_png(array, space, depth, tags, compression, threads or 0)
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
