# SPDX-License-Identifier: BSD-3-Clause
"""The exceptions of the csc module.

Every failure is a ``csc.Error`` with the library's message and result code; the subclasses say
which argument or step failed, and derive from the built-in exception a Python caller would catch
for that (``ValueError`` for arguments, ``OSError`` for files).
"""

class Error(Exception):
    """A failure of the library or of a call into it.

    ``message`` says what went wrong; ``code`` is the library's result code as an unsigned 32-bit
    number (``hex(error.code)`` reads as the library documents it, ``0x80000000``; the table is
    ``csc.RESULT_CODES``, and ``csc.result_sentence(code)`` says what a code means).
    """

    def __init__(self, message, code=None):
        super().__init__(message)
        self.message = message
        self.code = code

    def __str__(self):
        return self.message


class ArgumentError(Error, ValueError):
    """An argument does not fit: a graphics white, test points, a depth, sizes that differ."""


class ArrayError(ArgumentError):
    """An array the call cannot take: its shape, its dtype, or an ``out`` array that does not match."""


class ColorSpaceError(ArgumentError):
    """A colour space that cannot be had (unknown name, unusable profile) or used for the call."""


class ConversionError(Error):
    """The library could not convert or measure the pixels; ``code`` is its result."""


class ImageFileError(Error, OSError):
    """An image file that cannot be read, decoded or written; the message names the file."""
