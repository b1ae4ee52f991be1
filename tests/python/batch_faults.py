# SPDX-License-Identifier: BSD-3-Clause
"""Faults for the csc.batch tests, importable by the workers of a test's cluster."""

import os
import signal

import csc.batch
import csc.image_files


class LoseWorkerMidFile:
    """Converts as csc.batch does, except for the first file any worker is given: that one it
    starts to write under a temporary name, and then its worker process is killed outright, as a
    machine that loses power would lose it."""

    def __init__(self, marker):
        self.marker = marker

    def __call__(self, source, target, options):
        try:
            os.close(os.open(self.marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
        except FileExistsError:
            return csc.batch.convert_file(source, target, options)
        descriptor, _ = csc.image_files.open_temporary_file(target)
        os.write(descriptor, b"\x89PNG\r\n\x1a\n and no more")
        os.kill(os.getpid(), signal.SIGKILL)
