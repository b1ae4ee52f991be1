# SPDX-License-Identifier: BSD-3-Clause
"""csc.batch: image files converted on a Dask distributed cluster, one task a file.

As a command (``python3 -m csc.batch`` or the installed ``csc-batch``), with the options of
``csc convert --out-dir``::

    csc-batch --to "BT.2100 PQ RGB Full" --out-dir pq/ shots/*.png
    csc-batch --to "BT.2100 PQ RGB Full" --out-dir pq/ --frames 1001-1100 shots/shot.%04d.png
    csc-batch --scheduler tcp://render-01:8786 --to ... --out-dir /shared/pq /shared/shots/*.png

Without --scheduler it starts a cluster of its own on this machine (loopback only). Each output is
written whole under a temporary name beside it and renamed, so a worker lost in the middle of a
file leaves nothing at the output's name, and the task that Dask runs again on another worker
writes it cleanly; temporary files a lost worker leaves are removed when the batch ends. A file
that fails is reported with its message and the others go on; the exit status is 1 if any failed.
"""

import argparse
import collections
import os
import re
import sys

from . import _csc
from .errors import Error
from .image_files import read_image, temporary_files_of, write_image

DEFAULT_WHITE = 203.0  # cd/m2, ITU-R BT.2408 reference white
DEFAULT_QUALITY = 4
QUALITIES = range(1, 6)
DEPTHS = ("8", "16", "32f")
# Images of more pixels are refused before they are decoded, as csc convert refuses them.
DEFAULT_MAX_PIXELS = 1 << 26
COMPRESSIONS = ("fast", "default", "best")

FileResult = collections.namedtuple("FileResult", "source target error")
FileResult.__doc__ = """One file of a batch: where it was read and written, and the message of its
failure (None when it was converted)."""

Options = collections.namedtuple("Options", "to_space from_space white quality depth compression max_pixels")
Options.__doc__ = """What every file of a batch is converted with (see convert_file)."""


def convert_file(source, target, options):
    """Converts one file as ``csc convert`` does, to the same bytes: read with its colour space (or
    from_space), converted to to_space, written at its own depth as the output's format holds it
    (16 bits for 8-bit PQ and HLG), or the depth asked for, with its tags.

    Returns None, or the failure's message, naming the file: a task never raises for a file, so a
    bad one is reported and does not count against the worker. quality is the render quality of
    the copy, as csc convert takes it; pictures keep their size, so no filter is ever used.
    """
    try:
        pixels, space, info = read_image(source, from_space=options.from_space, max_pixels=options.max_pixels,
                                         info=True)
        depth = _csc._converted_depth(target, info["depth"], options.to_space, options.depth)
        # Rounded once, as it is written: to 8-bit codes straight away only when both ends are 8-bit.
        dtype = None if depth == "8" and pixels.dtype.itemsize == 1 else "float32"
        result = _csc.convert(pixels, space, options.to_space, white=options.white, dtype=dtype)
        # One thread a task: a worker's tasks are one core's work each, and Dask runs as many at once
        # as the worker has threads.
        write_image(target, result, options.to_space, depth=depth, compression=options.compression, threads=1)
        return None
    except Error as error:
        message = str(error)
        return message if source in message else f"{source}: {message}"
    except Exception as error:  # noqa: BLE001 - a task reports every failure as its file's
        return f"{source}: {type(error).__name__}: {error}"


_FRAME_NUMBER = re.compile(r"%0?\d*d")


def frame_sequence(pattern, first, last):
    """The names of frames first to last of a printf-style pattern with one %d (%04d, ...)."""
    if len(_FRAME_NUMBER.findall(pattern)) != 1 or "%" in _FRAME_NUMBER.sub("", pattern).replace("%%", ""):
        raise ValueError(f"'{pattern}' is not a frame pattern with one %d (such as shot.%04d.png)")
    if first > last:
        raise ValueError(f"the frames {first}-{last} are in the wrong order")
    return [pattern % number for number in range(first, last + 1)]


def _outputs(sources, out_dir):
    """(source, target) for each source, with the failures of those that must not be written: an
    output that would replace its own input, or the output of an earlier input of the same name."""
    jobs, refused, written = [], [], set()
    for source in sources:
        target = os.path.join(out_dir, os.path.basename(source))
        real = os.path.realpath(target)
        if os.path.exists(target) and os.path.exists(source) and os.path.samefile(source, target):
            refused.append(FileResult(source, target, f"{source}: the output {target} would replace the input itself"))
        elif real in written:
            refused.append(FileResult(source, target,
                                      f"{source}: {target} is the output of an earlier input of the same name"))
        else:
            written.add(real)
            jobs.append((source, target))
    return jobs, refused


_LOOPBACK = "127.0.0.1"


def _local_cluster(workers):
    import distributed

    # One thread a worker process: a conversion keeps its core busy, and a lost process loses one file.
    # Every server of the cluster (scheduler, workers, and the HTTP servers each starts even without
    # a dashboard) listens on the loopback address only: nothing of it is reachable from elsewhere.
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host=_LOOPBACK,
                                    dashboard_address=f"{_LOOPBACK}:0", worker_dashboard_address=f"{_LOOPBACK}:0",
                                    silence_logs=40)


def convert_files(sources, out_dir, to_space, *, from_space=None, white=DEFAULT_WHITE, quality=DEFAULT_QUALITY,
                  depth=None, compression="default", max_pixels=DEFAULT_MAX_PIXELS, scheduler=None, workers=None,
                  progress=False, converter=convert_file):
    """Converts image files on a Dask cluster into out_dir, each under its own name, one task a
    file; returns a FileResult for each source, in order.

    to_space, from_space, white, depth ("8", "16" or "32f"), compression and max_pixels are as
    csc.convert, csc.write_image and csc.read_image take them (colour spaces by value or by text);
    from_space replaces each file's own colour space. scheduler is the
    address of a running Dask scheduler (tcp://host:8786); without it a cluster of ``workers``
    processes (default: the machine's cores) is started on this machine, listening on 127.0.0.1
    only, and closed afterwards. progress shows Dask's progress bar. converter(source, target,
    options) converts one file (default convert_file), returning None or a failure's message.

    Raises csc.Error for colour spaces or settings that cannot be used, before any file is read.
    """
    import distributed

    to_space = to_space if isinstance(to_space, _csc.ColorSpace) else _csc.ColorSpace(to_space)
    if from_space is not None and not isinstance(from_space, _csc.ColorSpace):
        from_space = _csc.ColorSpace(from_space)
    if quality not in QUALITIES:
        raise ValueError(f"quality is a whole number from 1 to 5, not {quality!r}")
    if depth is not None and str(depth) not in DEPTHS:
        raise ValueError(f"depth is one of {', '.join(DEPTHS)}, not {depth!r}")
    if compression not in COMPRESSIONS:
        raise ValueError(f"compression is one of {', '.join(COMPRESSIONS)}, not {compression!r}")
    _csc._settings_of(white)  # a white out of range fails here, not once a file
    options = Options(to_space, from_space, float(white), quality, None if depth is None else str(depth), compression,
                      max_pixels)

    # Workers may run elsewhere, in another folder: they are given whole paths.
    out_dir = os.path.abspath(os.fsdecode(out_dir))
    os.makedirs(out_dir, exist_ok=True)
    sources = [os.path.abspath(os.fsdecode(source)) for source in sources]
    jobs, refused = _outputs(sources, out_dir)
    results = {result.source: result for result in refused}

    cluster = None if scheduler else _local_cluster(workers or os.cpu_count() or 1)
    try:
        with distributed.Client(scheduler or cluster) as client:
            futures = client.map(converter, [s for s, _ in jobs], [t for _, t in jobs], [options] * len(jobs),
                                 pure=False)
            if progress:
                distributed.progress(futures)
            errors = client.gather(futures)
        for (source, target), error in zip(jobs, errors):
            results[source] = FileResult(source, target, error)
    finally:
        # Whatever a lost worker left half written; every task that could still write has ended.
        for _, target in jobs:
            for temporary in temporary_files_of(target):
                try:
                    os.unlink(temporary)
                except OSError:
                    pass
        if cluster is not None:
            cluster.close()
    return [results[source] if source in results else FileResult(source, None, "not converted") for source in sources]


def _frames(text):
    match = re.fullmatch(r"(\d+)-(\d+)", text)
    if not match:
        raise argparse.ArgumentTypeError(f"--frames needs FIRST-LAST, such as 1001-1100, not '{text}'")
    return int(match.group(1)), int(match.group(2))


def _parser():
    parser = argparse.ArgumentParser(
        prog="csc-batch",
        description="Converts image files into another colour space on a Dask cluster, one task a file, as "
                    "csc convert --out-dir does: each file at its own depth (or --depth), tagged with its colour "
                    "space, written whole under a temporary name and renamed. A file that fails is reported and "
                    "the others go on; the exit status is 1 if any failed.")
    parser.add_argument("inputs", nargs="+", metavar="IN",
                        help="image files, or with --frames one printf-style pattern such as shot.%%04d.png")
    parser.add_argument("--to", required=True, metavar="SPACE",
                        help="the colour space to convert into: a predefined name, icc:PATH, icc-equivalent:NAME or "
                             "ocio:NAME, as csc convert takes it")
    parser.add_argument("--out-dir", required=True, metavar="DIR", help="where each output goes, under its input's name "
                                                                         "(created)")
    parser.add_argument("--from", dest="from_space", metavar="SPACE",
                        help="replaces the colour space each file brings (its tags, else BT.709)")
    parser.add_argument("--white", type=float, default=DEFAULT_WHITE, metavar="N",
                        help="graphics white in cd/m2, 1 to 10000 (default 203, ITU-R BT.2408)")
    parser.add_argument("--quality", type=int, default=DEFAULT_QUALITY, choices=QUALITIES, metavar="N",
                        help="render quality 1-5, as csc convert takes it (default 4)")
    parser.add_argument("--depth", choices=DEPTHS,
                        help="bits a sample of the outputs: 8, 16, or 32f (float) where the format holds it (default: "
                             "the input's; 16 for PQ and HLG)")
    parser.add_argument("--compression", choices=COMPRESSIONS, default="default",
                        help="zlib's level 1, 6 or 9 for the files written (default: default)")
    parser.add_argument("--frames", type=_frames, metavar="FIRST-LAST",
                        help="the frames of the pattern IN to convert")
    parser.add_argument("--max-pixels", type=int, default=DEFAULT_MAX_PIXELS, metavar="N",
                        help=f"refuses images of more pixels before decoding them (default {DEFAULT_MAX_PIXELS})")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler, such as tcp://host:8786 (default: a cluster of this machine's "
                             "own, on 127.0.0.1)")
    parser.add_argument("--workers", type=int, metavar="N",
                        help="worker processes of the cluster of this machine's own (default: one a core)")
    parser.add_argument("--quiet", action="store_true", help="no progress bar")
    return parser


def main(argv=None):
    parser = _parser()
    arguments = parser.parse_args(argv)
    sources = arguments.inputs
    if arguments.frames:
        if len(sources) != 1:
            parser.error("--frames takes one pattern IN")
        try:
            sources = frame_sequence(sources[0], *arguments.frames)
        except ValueError as error:
            parser.error(str(error))
    if arguments.workers is not None and arguments.workers < 1:
        parser.error("--workers needs a whole number of 1 or more")
    if arguments.max_pixels < 1:
        parser.error("--max-pixels needs a whole number of 1 or more")
    try:
        results = convert_files(sources, arguments.out_dir, arguments.to, from_space=arguments.from_space,
                                white=arguments.white, quality=arguments.quality, depth=arguments.depth,
                                compression=arguments.compression, max_pixels=arguments.max_pixels,
                                scheduler=arguments.scheduler, workers=arguments.workers,
                                progress=not arguments.quiet and sys.stdout.isatty())
    except (Error, ValueError, OSError) as error:
        print(f"csc-batch: {error}", file=sys.stderr)
        return 1
    failed = [result for result in results if result.error]
    for result in failed:
        print(f"csc-batch: {result.error}", file=sys.stderr)
    if failed and len(results) > 1:
        names = ", ".join(result.source for result in failed)
        print(f"csc-batch: {len(failed)} of {len(results)} files failed: {names}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
