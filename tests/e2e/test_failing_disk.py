"""What the program does when the disk fails one of its calls, as strace's fault injection makes it fail, and what it
writes beside a file that others may plant links beside."""
import contextlib
import os
import pathlib
import shutil
import sqlite3
import subprocess

import pytest

from conftest import BUILD, WITHOUT_LEAK_CHECK

# The leak check cannot stop the threads of a program that strace follows, so the runs under strace go without it.
# Marks a test that fails the program's system calls.
fails_system_calls = pytest.mark.skipif(not shutil.which("strace"), reason="failing system calls takes strace")
# The code that each failure of the disk is told with.
TOLD = {"EIO": 20410, "ENOSPC": 809, "EDQUOT": 809, "EFBIG": 20411}


def failing(tessaform, words, call, path, error="EIO", when=1):
    """Runs the program with its `when`-th call `call` on `path` failed with `error`, as the disk fails it; answers
    what it printed and its exit status, once strace has said that the call was failed."""
    command = ["strace", "-f", "-qq", "-o", "faults.txt", "-P", os.path.abspath(path), "-e", f"trace={call}", "-e",
               f"inject={call}:error={error}:when={when}", BUILD / "bin/tessaform", *words]
    result = subprocess.run(command, env={**tessaform.environment, **WITHOUT_LEAK_CHECK}, capture_output=True,
                            encoding="utf-8", timeout=300)
    if "ptrace" in result.stderr and result.returncode != 0:
        pytest.skip("this machine lets no process follow its child's system calls")
    assert "(INJECTED)" in pathlib.Path("faults.txt").read_text(), (words, call, path, when)
    return result


def told(result, error):
    """Whether the command failed with the code of the disk's failure, on its last line."""
    return result.returncode == 1 and result.stderr.rstrip().endswith(f"(error {TOLD[error]})")


def hidden_or_new(*names):
    """What stands at the names, or under a hidden name beside them."""
    return sorted(entry.name for entry in pathlib.Path().iterdir()
                  if entry.name in names or (entry.name.startswith(".") and entry.name.lstrip(".").startswith(names)))


def test_a_log_beside_the_file_follows_no_link_planted_at_its_name(tessaform, shop):
    tessaform("save-xml", "db.tfp12", "save.xml")
    pathlib.Path("scripts.xml").write_text(tessaform("copy", shop, "scripts", "Shout").stdout)
    victim = pathlib.Path("victim.txt")
    for words, log in [(["create", "new.tfp12", "--from", "save.xml"], "Transfer.log"),
                       (["recover", "db.tfp12", "recovered.tfp12"], "Recovery.log"),
                       (["paste", "db.tfp12", "scripts.xml"], "Transfer.log")]:
        victim.write_text("the user's own\n")
        victim.chmod(0o600)
        pathlib.Path(log).unlink(missing_ok=True)
        pathlib.Path(log).symlink_to(victim.name)
        tessaform(*words)
        assert victim.read_text() == "the user's own\n" and victim.stat().st_mode & 0o777 == 0o600, words
        assert pathlib.Path(log).is_symlink(), words


@pytest.mark.parametrize("extension", ["csv", "xlsx", "tfp12", "dbf", "html", "tab", "xml"])
def test_an_export_is_no_more_readable_than_its_file(tessaform, extension):
    tessaform.load("items", [["Name"], ["pen"]])
    os.chmod("db.tfp12", 0o600)
    tessaform("export", "db.tfp12", f"new.{extension}", "--layout", "items")
    # One that replaces a file that others could read takes the bits that the database lacks from it too.
    pathlib.Path(f"old.{extension}").write_text("earlier")
    os.chmod(f"old.{extension}", 0o644)
    tessaform("export", "db.tfp12", f"old.{extension}", "--layout", "items")
    for name in (f"new.{extension}", f"old.{extension}"):
        assert os.stat(name).st_mode & 0o777 == 0o600, name


@fails_system_calls
@pytest.mark.parametrize("kind, name", [("XLXE", "people.xlsx"), ("TFPR", "people.tfp12"), ("MRGE", "people.mer")])
def test_a_scripts_export_is_made_no_more_readable_than_its_file(tessaform, shop, kind, name):
    tessaform("save-xml", shop, "shop.xml", "--records")
    document = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    document = document.replace('fileType="MRGE" membercount="1"><ObjectList><Location><![CDATA[file:people.mer]]>',
                                f'fileType="{kind}" membercount="1"><ObjectList><Location><![CDATA[file:{name}]]>')
    pathlib.Path("shop.xml").write_text(document.replace('fileType="MRGE"></DataSourceReference>',
                                                         f'fileType="{kind}"></DataSourceReference>'), encoding="utf-8")
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    os.chmod("made.tfp12", 0o600)
    subprocess.run(["strace", "-f", "-qq", "-o", "opens.txt", "-e", "trace=openat", BUILD / "bin/tessaform", "run",
                    "made.tfp12", "Transfer"], env={**tessaform.environment, **WITHOUT_LEAK_CHECK}, capture_output=True)
    opens = [line for line in pathlib.Path("opens.txt").read_text().splitlines() if f'/{name}"' in line]
    # The open that makes the export, and each that makes it anew, lets nobody in whom the file does not.
    making = [line for n, line in enumerate(opens) if "O_CREAT" in line and (n == 0 or "O_EXCL" in line)]
    assert making and all(line.split(", ")[-1].startswith("0600)") for line in making), opens
    assert os.stat(name).st_mode & 0o777 == 0o600


@fails_system_calls
@pytest.mark.parametrize("error", ["EIO", "ENOSPC", "EDQUOT"])
def test_a_creation_whose_write_the_disk_fails_fails_and_leaves_nothing(tessaform, shop, error):
    tessaform("save-xml", shop, "shop.xml")
    log = ".new.tfp12.creating-wal"
    # Writes of the tables, of the layouts, of the scripts and of the accounts.
    for when in (5, 60, 120, 240, 400):
        result = failing(tessaform, ["create", "new.tfp12", "--from", "shop.xml"], "pwrite64", log, error, when)
        assert told(result, error) and 'File "' in result.stderr, (when, result.stderr)
        assert hidden_or_new("new.tfp12") == [], when
        # The log names the member that the disk lost, and says of none after it that it was read without errors; the
        # fifth write is of the file's own tables, before any member is read.
        if when == 5:
            continue
        lines = pathlib.Path("Transfer.log").read_text().splitlines()
        lost = next(n for n, line in enumerate(lines)
                    if "\tNot written into the file: " in line and line.endswith(f" (error {TOLD[error]})."))
        assert not any(line.endswith("Read without errors.") for line in lines[lost:]), (when, lines[lost:])
        pathlib.Path("Transfer.log").unlink()


@fails_system_calls
@pytest.mark.parametrize("words", [["create", "new.tfp12", "--from", "shop.xml"],
                                   ["recover", "shop.tfp12", "new.tfp12"]])
def test_a_creation_whose_name_the_folder_cannot_keep_fails_and_leaves_nothing(tessaform, shop, words):
    tessaform("save-xml", shop, "shop.xml")
    # Each sync of the folder, as its logs are made, before the new file takes its name and after.
    syncs = subprocess.run(["strace", "-f", "-qq", "-o", "syncs.txt", "-y", "-e", "trace=fsync,fdatasync",
                            BUILD / "bin/tessaform", *words], env={**tessaform.environment, **WITHOUT_LEAK_CHECK},
                           capture_output=True)
    assert syncs.returncode == 0, syncs.stderr
    folder = os.getcwd()
    lines = [line.split()[1] for line in pathlib.Path("syncs.txt").read_text().splitlines() if f"<{folder}>)" in line]
    calls = [(call, when) for call in ("fsync", "fdatasync")
             for when in range(1, sum(line.startswith(call + "(") for line in lines) + 1)]
    assert ("fsync", 2) in calls, lines
    for name in ("new.tfp12", "Recovery.log", "Transfer.log"):
        pathlib.Path(name).unlink(missing_ok=True)
    for call, when in calls:
        result = failing(tessaform, words, call, folder, "EIO", when)
        assert told(result, "EIO"), (call, when, result.stderr)
        assert hidden_or_new("new.tfp12") == [], (call, when)


@fails_system_calls
def test_an_import_whose_sync_the_disk_fails_says_so_and_not_that_it_imported(tessaform):
    tessaform.load("items", [["Name"], ["pen"]])
    pathlib.Path("more.csv").write_text("Name\n" + "".join(f"item {n}\n" for n in range(400)))
    result = failing(tessaform, ["import", "db.tfp12", "more.csv", "--table", "items"], "fdatasync",
                     "db.tfp12-wal")
    assert told(result, "EIO") and 'db.tfp12": The disk failed to write the file' in result.stderr, result.stderr
    assert "Imported" not in result.stderr, result.stderr


WALK = ('<tfxmlsnippet type="TFObjectList"><Script name="Walk">'
        '<Step enable="True" id="16" name="Go to Record/Request/Page"><NoInteract state="True"></NoInteract>'
        '<RowPageLocation value="First"></RowPageLocation></Step><Step enable="True" id="71" name="Loop"></Step>'
        '<Step enable="True" id="76" name="Set Field"><Calculation>db::N + 1</Calculation>'
        '<Field table="db" id="2" name="N"></Field></Step>'
        '<Step enable="True" id="16" name="Go to Record/Request/Page"><NoInteract state="True"></NoInteract>'
        '<Exit state="True"></Exit><RowPageLocation value="Next"></RowPageLocation></Step>'
        '<Step enable="True" id="73" name="End Loop"></Step></Script></tfxmlsnippet>')


@fails_system_calls
def test_a_scripts_walk_that_commits_each_record_syncs_them_together_and_a_failed_sync_fails_the_run(tessaform):
    tessaform.load("db", [["Name", "N"]] + [[f"item {n}", n] for n in range(300)], "--type", "N=number")
    tessaform("paste", "db.tfp12", stdin=WALK)
    # Each record is committed as the walk leaves it; the log is synced for them as the run ends, and for the folds
    # of the log into the file and for the opening and the close, but not once for each.
    def traced(*options):
        """The syncs of the log in a run of the walk, each with what strace told of it."""
        log = os.path.abspath("db.tfp12-wal")
        run = subprocess.run(["strace", "-f", "-qq", *options, "-o", "syncs.txt", "-P", log, "-e", "trace=fdatasync",
                              BUILD / "bin/tessaform", "run", "db.tfp12", "Walk"],
                             env={**tessaform.environment, **WITHOUT_LEAK_CHECK}, capture_output=True)
        return pathlib.Path("syncs.txt").read_text().split(" fdatasync(")[1:] if run.returncode == 0 else None

    syncs = traced()
    assert syncs is not None and 0 < len(syncs) < 30, syncs
    assert [int(row[1]) for row in tessaform.rows("db.tfp12", "db")[1:]] == list(range(1, 301))
    # Where the disk fails any of them up to the one that the walk's commits were left to, the run fails as the disk
    # failed it; those of the close come after every commit is on the disk.
    stacks = traced("-k")
    grouped = [number for number, call in enumerate(stacks or [], 1) if "SyncGroup::Flush" in call]
    if not grouped:
        pytest.skip("strace tells no function of a call's stack here")
    for when in range(1, grouped[0] + 1):
        result = failing(tessaform, ["run", "db.tfp12", "Walk"], "fdatasync", "db.tfp12-wal", when=when)
        assert told(result, "EIO") and "The disk failed to write the file" in result.stderr, (when, result.stderr)


@contextlib.contextmanager
def unwritable(kind):
    """A full device, or a pipe whose reader has gone."""
    if kind == "full":
        with open("/dev/full", "w") as full:
            yield full
        return
    reading, writing = os.pipe()
    os.close(reading)
    try:
        yield writing
    finally:
        os.close(writing)


@pytest.mark.parametrize("kind", ["full", "closed pipe"])
def test_a_change_whose_answer_standard_output_cannot_take_says_that_it_was_made(tessaform, kind):
    tessaform.load("items", [["Name"], ["pen"]])
    create = '{"action": "create", "layouts": "items", "fieldData": {"Name": "ink"}}'
    with unwritable(kind) as output:
        result = tessaform("request", "db.tfp12", create, status=1, stdout=output)
    assert result.stderr.rstrip().endswith("the change is in the file, and only its answer was lost, so do not make it "
                                           "again (error 20403)"), result.stderr
    assert tessaform.rows("db.tfp12", "items") == [["Name"], ["pen"], ["ink"]]
    # An answer that changed nothing is only lost.
    with unwritable(kind) as output:
        result = tessaform("request", "db.tfp12", '{"layouts": "items"}', status=1, stdout=output)
    assert result.stderr.rstrip().endswith("Standard output could not take the answer (error 20403)"), result.stderr


@pytest.mark.parametrize("kind", ["full", "closed pipe"])
def test_a_recovery_whose_standard_error_cannot_take_its_lines_makes_its_file_whole(tessaform, kind):
    tessaform.load("items", [["Name"], ["pen"]])
    with contextlib.closing(sqlite3.connect("db.tfp12")) as database:
        database.executescript("CREATE TABLE odd (a); CREATE VIEW shown AS SELECT 1;")
    # The lines of what it left out come as it works, and none of them can be written.
    with unwritable(kind) as errors:
        process = tessaform.start("recover", "db.tfp12", "new.tfp12", stderr=errors)
        process.communicate(timeout=300)
    assert process.returncode == 0
    # Nothing hidden is left beside it (".local" is the home folder's).
    assert sorted(os.listdir()) == [".local", "Recovery.log", "db.tfp12", "items.csv", "new.tfp12"]
    assert "The stored view 'shown' was left out." in pathlib.Path("Recovery.log").read_text()
    assert tessaform.rows("new.tfp12", "items") == [["Name"], ["pen"]]


def digests(folder="."):
    """Every name in the folder with its bytes, but for the logs that tell of the work, which a failed change adds to."""
    return {entry.name: entry.read_bytes() for entry in pathlib.Path(folder).iterdir()
            if entry.is_file() and entry.name not in ("Transfer.log", "faults.txt", "syncs.txt")}


@fails_system_calls
@pytest.mark.parametrize("words", [["paste", "db.tfp12", "scripts.xml"],
                                   ["export", "db.tfp12", "rows.csv", "--layout", "items"],
                                   ["export", "db.tfp12", "rows.tfp12", "--layout", "items"],
                                   ["save-xml", "db.tfp12", "db.xml"]], ids=lambda words: " ".join(words[::2]))
def test_every_sync_that_the_disk_fails_fails_the_change_and_leaves_every_file_as_it_was(tessaform, shop, words):
    tessaform.load("items", [["Name"], ["pen"]])
    pathlib.Path("scripts.xml").write_text(tessaform("copy", shop, "scripts", "Shout").stdout)
    os.remove(shop)
    # The syncs of the change, made on a copy of the file.
    shutil.copy("db.tfp12", "kept.tfp12")
    syncs = subprocess.run(["strace", "-f", "-qq", "-o", "syncs.txt", "-e", "trace=fsync,fdatasync",
                            BUILD / "bin/tessaform", *words], env={**tessaform.environment, **WITHOUT_LEAK_CHECK},
                           capture_output=True)
    assert syncs.returncode == 0, syncs.stderr
    os.replace("kept.tfp12", "db.tfp12")
    lines = pathlib.Path("syncs.txt").read_text().splitlines()
    calls = [(call, when) for call in ("fsync", "fdatasync")
             for when in range(1, sum(line.split()[1].startswith(call + "(") for line in lines) + 1)]
    assert calls
    for name in ("rows.csv", "rows.tfp12", "db.xml"):
        pathlib.Path(name).unlink(missing_ok=True)
    before = digests()
    for call, when in calls:
        command = ["strace", "-f", "-qq", "-o", "faults.txt", "-e", f"trace={call}", "-e",
                   f"inject={call}:error=EIO:when={when}", BUILD / "bin/tessaform", *words]
        result = subprocess.run(command, env={**tessaform.environment, **WITHOUT_LEAK_CHECK}, capture_output=True,
                                encoding="utf-8")
        assert told(result, "EIO"), (call, when, result.stderr)
        assert digests() == before, (call, when)
        hidden = [entry.name for entry in pathlib.Path().iterdir() if entry.name.startswith(".") and entry.is_file()]
        assert hidden == [] and not list(pathlib.Path().glob(".tessaform-*")), (call, when, hidden)
