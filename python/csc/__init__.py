# SPDX-License-Identifier: BSD-3-Clause
"""csc: colour-space conversion of numpy pixel arrays.

Arrays are height x width x 3 (R G B) or height x width x 4 (R G B A), of uint8, uint16, float16
or float32. Colour spaces are csc.ColorSpace values or their text: a predefined name (csc.names()),
"icc:PATH", "icc-equivalent:NAME" or "ocio:NAME".

    import csc, numpy
    pixels = numpy.ones((1080, 1920, 3), numpy.float32)
    pq = csc.convert(pixels, "BT.709", "BT.2100 PQ RGB Full")   # 0.58105: graphics white in PQ

Failures raise csc.Error (with the library's message and result code) or one of its subclasses.
csc.batch converts image sequences on a Dask cluster.
"""

from .errors import (
    ArgumentError,
    ArrayError,
    ColorSpaceError,
    ConversionError,
    Error,
    ImageFileError,
)
from ._csc import (
    RESULT_CODES,
    __version__,
    ColorSpace,
    DeltaITP,
    aliases,
    convert,
    delta_itp,
    display_view_space,
    itp,
    names,
    ocio_configuration,
    result_sentence,
    set_scene_preferred,
)
from .image_files import read_image, write_image

__all__ = [
    "RESULT_CODES",
    "ArgumentError",
    "ArrayError",
    "ColorSpace",
    "ColorSpaceError",
    "ConversionError",
    "DeltaITP",
    "Error",
    "ImageFileError",
    "aliases",
    "convert",
    "delta_itp",
    "display_view_space",
    "itp",
    "names",
    "ocio_configuration",
    "read_image",
    "result_sentence",
    "set_scene_preferred",
    "write_image",
]
