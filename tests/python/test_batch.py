# SPDX-License-Identifier: BSD-3-Clause
"""csc.batch on a local Dask cluster of two worker processes, on loopback only."""

import concurrent.futures
import os
import subprocess
import sys

import numpy as np
import pytest

import batch_faults
import csc
import csc.batch

distributed = pytest.importorskip("distributed")
pytestmark = pytest.mark.filterwarnings("ignore::DeprecationWarning:tornado")

TO = "BT.2100 PQ RGB Full"
FILES = 20
# Every wait on the cluster is bounded, so a fault that hangs fails the test instead.
SECONDS = 90


def worker_pids(cluster):
    with distributed.Client(cluster, timeout=SECONDS) as client:
        return set(client.run(os.getpid).values())


def listening_addresses(pids):
    import psutil

    return {(pid, c.laddr.ip) for pid in pids for c in psutil.Process(pid).connections("inet")
            if c.status == psutil.CONN_LISTEN}


@pytest.fixture(scope="module")
def cluster():
    """The cluster csc.batch starts when it is given no scheduler: two worker processes."""
    pids = set()
    with csc.batch._local_cluster(2) as local:
        pids |= worker_pids(local)
        yield local
        pids |= worker_pids(local)  # the ones started again for lost workers too
    # Every worker process the cluster started has ended with it.
    for pid in pids:
        with pytest.raises(ProcessLookupError):
            os.kill(pid, 0)


def bounded(call, *arguments, **keywords):
    """call's result, or a failure after SECONDS (the cluster's teardown then ends the call)."""
    pool = concurrent.futures.ThreadPoolExecutor(1)
    try:
        return pool.submit(call, *arguments, **keywords).result(timeout=SECONDS)
    finally:
        pool.shutdown(wait=False)


@pytest.fixture
def sequence(tmp_path):
    """Twenty small 8-bit frames, a few with alpha, named as a frame sequence."""
    rng = np.random.default_rng(26)
    folder = tmp_path / "shots"
    folder.mkdir()
    names = []
    for frame in range(1, FILES + 1):
        channels = 4 if frame % 5 == 0 else 3
        pixels = rng.integers(0, 256, (24 + frame, 40, channels), dtype=np.uint8)
        name = str(folder / f"shot.{frame:04d}.png")
        csc.write_image(name, pixels, "BT.709", tags=False)
        names.append(name)
    return names


def tool_outputs(files, folder):
    """The bytes csc convert writes for the files, by name."""
    tool = os.environ.get("CSC_TOOL")
    if not tool:
        pytest.skip("CSC_TOOL names no csc tool to compare with")
    subprocess.run([tool, "convert", "--to", TO, "--out-dir", str(folder), *files], check=True, timeout=SECONDS)
    return {name: (folder / name).read_bytes() for name in os.listdir(folder)}


def outputs(folder):
    return {name: (folder / name).read_bytes() for name in os.listdir(folder)}


def test_the_cluster_listens_on_loopback_only(cluster):
    import psutil

    workers = worker_pids(cluster)
    assert len(workers) == 2
    nannies = {psutil.Process(pid).ppid() for pid in workers}
    addresses = listening_addresses(workers | nannies | {os.getpid()})
    assert addresses and {ip for _, ip in addresses} == {"127.0.0.1"}, addresses


def test_converts_to_the_bytes_of_the_tool(cluster, sequence, tmp_path):
    expected = tool_outputs(sequence, tmp_path / "tool")
    results = bounded(csc.batch.convert_files, sequence, tmp_path / "batch", TO, scheduler=cluster.scheduler_address)
    assert [r.error for r in results] == [None] * FILES
    assert [r.source for r in results] == sequence
    assert outputs(tmp_path / "batch") == expected


def test_a_worker_lost_mid_file_leaves_every_file_whole(cluster, sequence, tmp_path):
    expected = tool_outputs(sequence, tmp_path / "tool")
    lose = batch_faults.LoseWorkerMidFile(str(tmp_path / "lost"))
    results = bounded(csc.batch.convert_files, sequence, tmp_path / "batch", TO,
                      scheduler=cluster.scheduler_address, converter=lose)
    assert (tmp_path / "lost").exists(), "no worker was lost"
    assert [r.error for r in results] == [None] * FILES
    # Every output whole and right, and no temporary file beside them.
    assert outputs(tmp_path / "batch") == expected


def test_a_damaged_file_is_reported_by_name_and_the_others_finish(cluster, sequence, tmp_path):
    damaged = sequence[6]
    with open(damaged, "r+b") as file:
        file.truncate(60)
    results = bounded(csc.batch.convert_files, sequence, tmp_path / "batch", TO, scheduler=cluster.scheduler_address)
    failed = [r for r in results if r.error]
    assert [r.source for r in failed] == [damaged]
    assert damaged in failed[0].error and "damaged" in failed[0].error
    assert sorted(outputs(tmp_path / "batch")) == sorted(os.path.basename(n) for n in sequence if n != damaged)


COMMANDS = {"module": [sys.executable, "-m", "csc.batch"], "csc-batch": [os.environ.get("CSC_BATCH_COMMAND")]}


@pytest.mark.parametrize("command", COMMANDS.keys())
def test_the_command_runs_a_frame_sequence_on_a_cluster_of_its_own(command, sequence, tmp_path):
    if not all(COMMANDS[command]):
        pytest.skip("CSC_BATCH_COMMAND names no csc-batch")
    with open(sequence[2], "wb") as file:
        file.write(b"not a picture")
    pattern = os.path.join(os.path.dirname(sequence[0]), "shot.%04d.png")
    out = tmp_path / "out"
    command = COMMANDS[command] + ["--to", TO, "--out-dir", str(out), "--frames", "2-5", "--workers", "2", "--quiet",
                                   pattern]
    run = subprocess.run(command, capture_output=True, text=True, timeout=SECONDS)
    assert run.returncode == 1, run.stderr
    assert f"{sequence[2]} is not an image file" in run.stderr
    assert "1 of 4 files failed" in run.stderr
    assert sorted(os.listdir(out)) == ["shot.0002.png", "shot.0004.png", "shot.0005.png"]


@pytest.mark.parametrize(
    "arguments, words",
    [
        (["--to", "No Such Space", "--out-dir", "o", "a.png"], "unknown colour-space name 'No Such Space'"),
        (["--to", TO, "--out-dir", "o", "--white", "0", "a.png"], "outside 1 to 10000"),
        (["--to", TO, "--out-dir", "o", "--frames", "1-3", "shot.png"], "one %d"),
        (["--to", TO, "--out-dir", "o", "--frames", "9-3", "shot.%d.png"], "wrong order"),
    ],
)
def test_the_command_refuses_what_it_cannot_run(arguments, words, tmp_path):
    run = subprocess.run([sys.executable, "-m", "csc.batch", *arguments], capture_output=True, text=True,
                         timeout=60, cwd=tmp_path)
    assert run.returncode in (1, 2) and words in run.stderr
    assert not (tmp_path / "o").exists()


def test_frame_sequences_follow_printf():
    assert csc.batch.frame_sequence("a/shot.%04d.png", 8, 10) == ["a/shot.0008.png", "a/shot.0009.png",
                                                                 "a/shot.0010.png"]
    assert csc.batch.frame_sequence("%d%%.png", 1, 1) == ["1%.png"]


def test_progress_is_dasks_own_bar(cluster, sequence, tmp_path, capsys):
    results = bounded(csc.batch.convert_files, sequence[:3], tmp_path / "batch", TO,
                      scheduler=cluster.scheduler_address, progress=True)
    assert [r.error for r in results] == [None] * 3
    assert "100% Completed" in capsys.readouterr().out
