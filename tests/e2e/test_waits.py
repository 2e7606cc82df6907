"""Processes that wait for each other's file: each waits as long as it is told, a writer gets in behind readers, Ctrl-C
ends a wait, and a process kept out says who kept it out."""
import fcntl
import hashlib
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import tempfile
import time

import pytest

from conftest import BUILD

NOBODY = 65534


def state(folder="."):
    """The database files in the folder, with their contents and modes."""
    return sorted((path.name, path.stat().st_mode, hashlib.sha256(path.read_bytes()).hexdigest())
                  for path in pathlib.Path(folder).glob("*.tfp12*"))


def count(tessaform, file, *options):
    return int(tessaform("eval", file, "Get(FoundCount)", "--layout", "people", *options).stdout)


# struct flock: its kind, whence, start, length and process, as fcntl() reads and writes it.
FLOCK = "hhqqi4x"
F_OFD_GETLK = getattr(fcntl, "F_OFD_GETLK", 36)


def gate_closed(file):
    """Whether a writer that waits has closed the gate to new readers: a write lock of an open file (one that no process
    holds, so reported as of process -1) on some byte of the file, asked of the file itself rather than of /proc."""
    with open(file, "rb") as probe:
        asked = struct.pack(FLOCK, fcntl.F_RDLCK, os.SEEK_SET, 0, 0, 0)
        kind, _, _, _, holder = struct.unpack(FLOCK, fcntl.fcntl(probe, F_OFD_GETLK, asked))
    return kind == fcntl.F_WRLCK and holder == -1


def reader_in_line(file):
    """Whether an opener waits for a writer to let go of the file past the gate: a read lock of an open file on some byte
    of it, asked of the file itself."""
    with open(file, "rb") as probe:
        asked = struct.pack(FLOCK, fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        kind, _, _, _, holder = struct.unpack(FLOCK, fcntl.fcntl(probe, F_OFD_GETLK, asked))
    return kind == fcntl.F_RDLCK and holder == -1


def held(file):
    """Whether some process holds a lock of the whole file, as a reader or a writer does."""
    with open(file, "rb") as probe:
        try:
            fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return True
        fcntl.flock(probe, fcntl.LOCK_UN)
        return False


def wait_until(condition, what):
    deadline = time.monotonic() + 60
    while not condition():
        assert time.monotonic() < deadline, what
        time.sleep(0.01)


def wait_until_open(process, file):
    """Waits until the process has the file open, and so has its handlers of Ctrl-C."""
    target = pathlib.Path(file).resolve()
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None:
        for descriptor in pathlib.Path(f"/proc/{process.pid}/fd").iterdir():
            try:
                if pathlib.Path(os.readlink(descriptor)) == target:
                    return
            except OSError:
                pass
        time.sleep(0.01)
    pytest.fail(f"the process never opened {file}")


def test_a_writer_waits_for_readers_as_long_as_it_is_told_and_keeps_new_ones_out(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    with open("db.tfp12", "rb") as reader:
        fcntl.flock(reader, fcntl.LOCK_SH)
        # Each says who keeps it out, how long it waited, and how to wait longer.
        line = tessaform.fails("--wait", "0", "import", "db.tfp12", "people.csv", code=803,
                               naming="other processes are reading it;")
        assert "--wait SECONDS" in line and "within" not in line, line
        writer = tessaform.start("--wait", "60", "import", "db.tfp12", "people.csv")
        # Past the second that a writer waits unless it is told otherwise, with the gate to new readers closed.
        time.sleep(1.5)
        assert writer.poll() is None, writer.communicate()
        wait_until(lambda: gate_closed("db.tfp12"), "the writer closes no gate")
        line = tessaform.fails("--wait", "0.3", "eval", "db.tfp12", "1", code=803,
                               naming="another process is waiting to write it, and did not get it within 0.3 seconds")
        assert "--wait SECONDS" in line, line
        fcntl.flock(reader, fcntl.LOCK_UN)
        errors = writer.communicate(timeout=60)[1]
        assert writer.returncode == 0 and errors.startswith("Imported 1 record"), errors
        fcntl.flock(reader, fcntl.LOCK_EX)
        tessaform.fails("eval", "db.tfp12", "1", "--wait", "1", code=803,
                        naming="another process is writing it, and did not let it go within 1 second")
    assert count(tessaform, "db.tfp12") == 2


def test_a_writer_gets_in_behind_a_stream_of_long_readers(tessaform, tmp_path):
    rows = 600_000
    pathlib.Path("people.csv").write_text("Name\n" + "".join(f"Person {row}\n" for row in range(rows)))
    tessaform("import", "db.tfp12", "people.csv", "--table", "people")
    pathlib.Path("more.csv").write_text("Name\nAda\n")
    database = str(pathlib.Path("db.tfp12").resolve())
    # Sorted exports of a second or more each, two at a time, one starting whenever another ends, so that some reader
    # always has the file.
    readers = []

    def start_reader():
        folder = tmp_path / f"reader{len(readers)}"
        folder.mkdir()
        readers.append(tessaform.start("--wait", "120", "export", database, "out.xlsx", "--layout", "people", "--sort",
                                       "Name:desc", cwd=folder))

    # The first reader is alone, so that a lock of the file is its own; the second one opens the file as the first
    # reads, and gets in beside it unless the writer that follows closes the gate first.
    start_reader()
    wait_until(lambda: held(database) or readers[0].poll() is not None, "the first reader never had the file")
    assert readers[0].poll() is None, "the first reader ended before a second one came"
    time.sleep(0.5)
    start_reader()
    wait_until_open(readers[1], database)
    time.sleep(0.2)
    writer = tessaform.start("--wait", "120", "import", database, "more.csv", "--table", "people")
    wait_until(lambda: gate_closed(database) or writer.poll() is not None, "the writer closes no gate")
    started = time.monotonic()
    while writer.poll() is None:
        assert time.monotonic() - started < 240, "the writer never got in"
        # A reader that comes behind the closed gate at once, and more whenever fewer than two run.
        if len(readers) == 2 or sum(process.poll() is None for process in readers) < 2:
            start_reader()
        time.sleep(0.05)
    assert writer.returncode == 0, writer.stderr.read()
    # Those that came after the writer waited for it.
    for number, process in enumerate(readers):
        errors = process.communicate(timeout=300)[1]
        assert process.returncode == 0, errors
        assert number < 2 or errors.startswith(f"Exported {rows + 1} records"), (number, errors)
    assert len(readers) > 2 and count(tessaform, "db.tfp12") == rows + 1


def test_an_export_waits_for_the_readers_of_its_target_as_a_writer_does(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    tessaform("create", "target.tfp12")
    before = state()
    # One that writes it, as another export does while it makes sure that nobody reads it, is waited for too.
    with open("target.tfp12", "rb") as writer:
        fcntl.flock(writer, fcntl.LOCK_EX)
        tessaform.fails("--wait", "0.3", "export", "db.tfp12", "target.tfp12", "--layout", "people", code=803,
                        naming="another process is writing it, and did not let it go within 0.3 seconds")
    with open("target.tfp12", "rb") as reader:
        fcntl.flock(reader, fcntl.LOCK_SH)
        line = tessaform.fails("--wait", "0.3", "export", "db.tfp12", "target.tfp12", "--layout", "people", code=803,
                               naming="other processes are reading it, and did not let it go within 0.3 seconds")
        assert "--wait SECONDS" in line, line
        assert state() == before
        exporting = tessaform.start("--wait", "60", "export", "db.tfp12", "target.tfp12", "--layout", "people")
        time.sleep(1.5)
        assert exporting.poll() is None, exporting.communicate()
        fcntl.flock(reader, fcntl.LOCK_UN)
        errors = exporting.communicate(timeout=60)[1]
    assert exporting.returncode == 0 and errors.startswith("Exported 1 record"), errors
    assert tessaform.rows("target.tfp12", "target") == [["Name"], ["Ada"]]
    # The exporting program itself holds its source.
    tessaform.fails("--wait", "0", "export", "db.tfp12", "db.tfp12", "--layout", "people", code=803,
                    naming="this program itself has it open")


@pytest.mark.parametrize("target", ["target.csv", "target.xlsx"])
def test_an_export_waits_for_a_writer_of_its_plain_target_as_long_as_it_is_told(tessaform, target):
    tessaform.load("people", [["Name"], ["Ada"]])
    pathlib.Path(target).write_bytes(b"Kept\n")
    # As another export holds it while it puts its own file in place.
    with open(target, "rb") as writer:
        fcntl.flock(writer, fcntl.LOCK_EX)
        line = tessaform.fails("--wait", "0.3", "export", "db.tfp12", target, "--layout", "people", code=803,
                               naming="another process is writing it, and did not let it go within 0.3 seconds")
        assert "--wait SECONDS" in line, line
        exporting = tessaform.start("--wait", "60", "export", "db.tfp12", target, "--layout", "people")
        wait_until(lambda: reader_in_line(target) or exporting.poll() is not None, "the export never waits")
        assert exporting.poll() is None, exporting.communicate()
        assert pathlib.Path(target).read_bytes() == b"Kept\n"
        fcntl.flock(writer, fcntl.LOCK_UN)
        errors = exporting.communicate(timeout=60)[1]
    assert exporting.returncode == 0 and errors.startswith("Exported 1 record"), errors
    assert pathlib.Path(target).read_bytes() != b"Kept\n"


def test_recover_reads_its_file_beside_other_readers(tessaform):
    tessaform.load("people", [["Name"], ["Ada"], ["Bob"]])
    before = state()
    with open("db.tfp12", "rb") as reader:
        fcntl.flock(reader, fcntl.LOCK_SH)
        assert "0 stretches lost" in tessaform("--wait", "0", "recover", "db.tfp12", "new.tfp12").stderr
        fcntl.flock(reader, fcntl.LOCK_EX)
        tessaform.fails("--wait", "0.2", "recover", "db.tfp12", "other.tfp12", code=803,
                        naming="another process is writing it")
    assert count(tessaform, "new.tfp12") == 2
    assert [entry[0] for entry in state()] == ["db.tfp12", "new.tfp12"]
    assert [entry for entry in state() if entry[0] == "db.tfp12"] == before


@pytest.mark.parametrize("words, holding", [(("scripts", "db.tfp12"), fcntl.LOCK_EX),
                                            (("import", "db.tfp12", "people.csv"), fcntl.LOCK_SH)],
                         ids=["reader", "writer"])
def test_ctrl_c_ends_a_wait_at_once_as_cancelled(tessaform, words, holding):
    tessaform.load("people", [["Name"], ["Ada"]])
    before = state()
    with open("db.tfp12", "rb") as holder:
        fcntl.flock(holder, holding)
        waiting = tessaform.start("--wait", "60", *words)
        try:
            wait_until_open(waiting, "db.tfp12")
            time.sleep(0.2)
            waiting.send_signal(signal.SIGINT)
            errors = waiting.communicate(timeout=10)[1]
        finally:
            waiting.kill()
    assert waiting.returncode == 1 and errors.rstrip().endswith("The action was canceled (error 1)"), errors
    assert state() == before


def test_a_file_of_two_names_is_only_read_until_it_has_one(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    # A killed writer leaves its log beside the one name, and the file gets a second.
    pathlib.Path("killed.csv").write_text("Bob\n")
    subprocess.run([BUILD / "tests/bin/leave_log", "db.tfp12", "killed.csv", "people"], env=tessaform.environment,
                   check=True)
    os.link("db.tfp12", "other.tfp12")
    before = state()
    # A reader through either name reads the killed writer's commit, whose log lies beside the other.
    assert count(tessaform, "other.tfp12") == count(tessaform, "db.tfp12") == 2
    for name, other in (("other.tfp12", "db.tfp12"), ("db.tfp12", "other.tfp12")):
        # Each names the other name, and how to give the file one.
        naming = f'it has 2 names (hard links), "{pathlib.Path(other).absolute()}" among them'
        line = tessaform.fails("import", name, "people.csv", code=6, naming=naming)
        assert "copy it and move the copy over it" in line, line
        tessaform.fails("paste", name, "people.csv", code=6, naming=naming)
        # A command that changes the file only as it is asked opens it read-only.
        assert tessaform("request", name, '{"layouts": "people", "query": [{"Name": "*"}]}').stdout
    assert state() == before
    assert count(tessaform, "db.tfp12") == 2

    os.unlink("other.tfp12")
    tessaform("import", "db.tfp12", "people.csv")
    assert count(tessaform, "db.tfp12") == 3


def test_a_file_backed_up_by_links_names_its_backup_and_takes_one_name_again_from_a_copy(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    os.mkdir("shop")
    os.rename("db.tfp12", "shop/db.tfp12")
    subprocess.run(["cp", "-al", "shop", "backup"], check=True)
    line = tessaform.fails("import", "shop/db.tfp12", "people.csv", code=6,
                           naming=f'it has 2 names (hard links), "{pathlib.Path("backup/db.tfp12").absolute()}" among them')
    assert line.endswith("to give it one, copy it and move the copy over it (error 6)"), line
    # As it says.
    shutil.copy("shop/db.tfp12", "shop/copy.tfp12")
    os.replace("shop/copy.tfp12", "shop/db.tfp12")
    tessaform("import", "shop/db.tfp12", "people.csv")
    assert count(tessaform, "shop/db.tfp12") == 2 and count(tessaform, "backup/db.tfp12") == 1


@pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("setpriv"),
                    reason="a log that its user may not use takes another user than root, through setpriv")
def test_a_log_that_its_user_may_not_use_is_named(tessaform):
    # The temporary folders of the tests are root's alone.
    with tempfile.TemporaryDirectory() as shared:
        folder = pathlib.Path(shared)
        (folder / "home").mkdir()
        os.chown(folder / "home", NOBODY, NOBODY)
        tessaform("create", folder / "db.tfp12")
        (folder / "more.csv").write_text("Ada\n")
        subprocess.run([BUILD / "tests/bin/leave_log", folder / "db.tfp12", folder / "more.csv", "people"],
                       env=tessaform.environment, check=True)
        as_nobody = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", BUILD / "bin/tessaform"]
        for folder_mode, mode, log_mode, words, denied in [
                (0o755, 0o644, 0o600, ("eval", "db.tfp12", "1"), "read"),
                (0o777, 0o666, 0o644, ("import", "db.tfp12", "more.csv"), "write")]:
            folder.chmod(folder_mode)
            (folder / "db.tfp12").chmod(mode)
            (folder / "db.tfp12-wal").chmod(log_mode)
            before = state(folder)
            result = subprocess.run([*as_nobody, *words], cwd=folder,
                                    env={**tessaform.environment, "HOME": str(folder / "home")},
                                    stdin=subprocess.DEVNULL, capture_output=True, encoding="utf-8", timeout=60)
            line = result.stderr.splitlines()[-1]
            assert result.returncode == 1 and line.endswith(
                f'The file could not be opened: this user may not {denied} its log "{folder}/db.tfp12-wal" '
                "(error 802)"), line
            assert state(folder) == before
