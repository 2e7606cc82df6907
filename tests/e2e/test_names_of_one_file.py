"""One file reached by two names of one link, as a bind mount gives it to a container: every reported commit is kept,
whichever name a writer came through, since the file itself says where its writer's log lies."""
import hashlib
import os
import pathlib
import shutil
import sys
import subprocess

import pytest

from conftest import BUILD

needs_namespace = pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("unshare"),
                                     reason="mounting in a mount namespace of its own takes root and unshare")


def in_namespace(tessaform, script):
    """Runs the script in a mount namespace of its own, where `run NAME COMMAND...` keeps each command's status and
    standard error as NAME.status and NAME.err, and `tessaform` and `leave_log` are the built programs."""
    prelude = f"""
        set -e
        tessaform() {{ "{BUILD}/bin/tessaform" "$@"; }}
        leave_log() {{ "{BUILD}/tests/bin/leave_log" "$@"; }}
        run() {{ name=$1; shift; set +e; "$@" >"$name.out" 2>"$name.err"; echo $? >"$name.status"; set -e; }}
        # A folder of the container's own, whose files go when it goes, and the shared file under a second name in it.
        layer() {{ mkdir -p other; mount -t tmpfs layer other; touch other/db.tfp12; mount --bind db.tfp12 other/db.tfp12; }}
    """
    subprocess.run(["unshare", "-m", "sh", "-c", prelude + script], env=tessaform.environment, check=True, timeout=300)


def outcome(name):
    errors = pathlib.Path(f"{name}.err").read_text().splitlines()
    return int(pathlib.Path(f"{name}.status").read_text()), errors[-1] if errors else ""


def names(tessaform, file):
    return [row[0] for row in tessaform.rows(file, "people")[1:]]


def digest(file):
    return hashlib.sha256(pathlib.Path(file).read_bytes()).hexdigest()


@pytest.fixture
def people(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    # The killed writer reads no row of names.
    pathlib.Path("bob.csv").write_text("Bob\n")
    for name in ("Carol", "Dave"):
        pathlib.Path(f"{name.lower()}.csv").write_text(f"Name\n{name}\n")
    return tessaform


@needs_namespace
def test_writers_through_either_name_keep_every_commit(people):
    # A writer through the second name is killed; one through the first commits Carol, and one through the second
    # again Dave: neither folds an older log over what the other committed.
    in_namespace(people, """
        mkdir other; touch other/db.tfp12; mount --bind db.tfp12 other/db.tfp12
        leave_log other/db.tfp12 bob.csv people
        run carol tessaform import db.tfp12 carol.csv --table people
        run dave tessaform import other/db.tfp12 dave.csv --table people
        ls -A other >entries.txt
    """)
    assert outcome("carol") == (0, 'Imported 1 record into "people"')
    assert outcome("dave") == (0, 'Imported 1 record into "people"')
    assert sorted(names(people, "db.tfp12")) == ["Ada", "Bob", "Carol", "Dave"]
    # Each clean close took its log away, wherever it lay.
    assert pathlib.Path("entries.txt").read_text().split() == ["db.tfp12"]
    assert not pathlib.Path("db.tfp12-wal").exists()


@needs_namespace
def test_a_log_that_went_with_its_name_is_named_and_nothing_is_read_or_written_without_it(people):
    in_namespace(people, """
        layer
        leave_log other/db.tfp12 bob.csv people
        cp other/db.tfp12-wal kept-log
        # The container goes, and its log with it.
        umount other/db.tfp12; umount other
        sha256sum db.tfp12 >before.txt
        run carol tessaform import db.tfp12 carol.csv --table people
        run read tessaform eval db.tfp12 "Get(FoundCount)" --layout people
        run request tessaform request db.tfp12 '{"layouts": "people", "query": [{"Name": "*"}]}'
        sha256sum db.tfp12 >after.txt
        run recover tessaform recover db.tfp12 recovered.tfp12
        # A new container with the log in its layer again: the file is whole.
        layer
        cp kept-log other/db.tfp12-wal
        run again tessaform import db.tfp12 carol.csv --table people
    """)
    log = pathlib.Path("other/db.tfp12-wal").absolute()
    refusal = (f'its log "{log}", which holds commits that the file lacks, is not there: where the log was moved away, '
               "put it back beside the file, or open the file by the name that the log lies beside; where a backup was "
               "copied over the file, recover what the file itself holds, which makes a new file of it (error 802)")
    for name in ("carol", "read", "request"):
        status, line = outcome(name)
        assert status == 1 and line.endswith(refusal), (name, line)
    assert pathlib.Path("after.txt").read_text() == pathlib.Path("before.txt").read_text()
    assert not pathlib.Path("db.tfp12-wal").exists()

    # A recovery makes a file of what the file itself holds, and says that the log is lost.
    status, _ = outcome("recover")
    errors = pathlib.Path("recover.err").read_text()
    assert status != 0 and f'The log "{log}", which held commits that the file lacks, is not there' in errors, errors
    assert names(people, "recovered.tfp12") == ["Ada"]

    assert outcome("again") == (0, 'Imported 1 record into "people"')
    assert sorted(names(people, "db.tfp12")) == ["Ada", "Bob", "Carol"]


def test_a_copy_of_a_file_whose_log_is_elsewhere_holds_what_the_file_held(people):
    # A killed writer's file, copied without its log, is a file of its own: the mark names the file copied.
    subprocess.run([BUILD / "tests/bin/leave_log", "db.tfp12", "bob.csv", "people"], env=people.environment, check=True)
    shutil.copy("db.tfp12", "copy.tfp12")
    assert names(people, "copy.tfp12") == ["Ada"]
    people("import", "copy.tfp12", "carol.csv", "--table", "people")
    assert sorted(names(people, "copy.tfp12")) == ["Ada", "Carol"]
    assert sorted(names(people, "db.tfp12")) == ["Ada", "Bob"]



# A writer through the second name, killed as it marked the file, with the mark's commit in its log and not yet in the
# file; or killed as it closed, with its log still there, though all that it held, the close among it, is in the file.
KILLED = """
import os, sqlite3, sys
name, moment = sys.argv[1:]
db = sqlite3.connect(name, isolation_level=None)
# As the library's writer does, it keeps its log's index in memory.
db.execute("PRAGMA locking_mode = EXCLUSIVE")
mark = (os.stat(name).st_ino, os.path.realpath(name) + "-wal")
if moment == "marking-before-states":
    # A file and a writer of the time before the file's state was kept beside its mark.
    db.execute("DELETE FROM log_mark WHERE file < 0")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (?, ?)", mark)
else:
    # The mark comes with a new number of the file's state, which the log that follows begins with.
    db.execute("BEGIN")
    db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (?, ?)", mark)
    db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (-1, 'state 1')")
    db.execute("COMMIT")
if moment == "closing":
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (-2, 'state 1')")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.execute("DELETE FROM log_mark WHERE file NOT IN (-1, -2)")
    db.execute("INSERT INTO log_mark (file, log) VALUES (0, 'closed 1')")
    db.execute("PRAGMA wal_checkpoint(PASSIVE)")
os._exit(0)
"""


@needs_namespace
@pytest.mark.parametrize("moment", ["marking", "marking-before-states", "closing"])
def test_a_log_that_a_kill_left_with_nothing_of_the_file_is_not_read_over_later_commits(people, moment):
    pathlib.Path("killed.py").write_text(KILLED)
    # Enough rows that the file grows past the size that the killed writer's log knew.
    pathlib.Path("many.csv").write_text("Name\n" + "".join(f"Carol {n:04} {'x' * 100}\n" for n in range(2000)))
    in_namespace(people, f"""
        layer
        "{sys.executable}" killed.py other/db.tfp12 {moment}
        test -s other/db.tfp12-wal
        run carol tessaform import db.tfp12 many.csv --table people
        run read tessaform export other/db.tfp12 read.csv --layout people
        run recover tessaform recover other/db.tfp12 recovered.tfp12
        run dave tessaform import other/db.tfp12 dave.csv --table people
        ls -A other >entries.txt
    """)
    assert outcome("carol") == (0, 'Imported 2000 records into "people"')
    assert outcome("read")[0] == 0, outcome("read")
    assert len(pathlib.Path("read.csv").read_text().splitlines()) == 1 + 1 + 2000
    assert outcome("recover")[0] == 0, outcome("recover")
    assert len(names(people, "recovered.tfp12")) == 1 + 2000
    assert outcome("dave") == (0, 'Imported 1 record into "people"')
    kept = names(people, "db.tfp12")
    assert len(kept) == 1 + 2000 + 1 and "Dave" in kept
    assert pathlib.Path("entries.txt").read_text().split() == ["db.tfp12"]


def test_a_file_moved_with_its_log_after_a_kill_is_read_with_it(people):
    # The mark names the log where it lay; the folder that held both was renamed since.
    subprocess.run([BUILD / "tests/bin/leave_log", "db.tfp12", "bob.csv", "people"], env=people.environment, check=True)
    os.mkdir("moved")
    for name in ("db.tfp12", "db.tfp12-wal"):
        os.rename(name, f"moved/{name}")
    assert sorted(names(people, "moved/db.tfp12")) == ["Ada", "Bob"]
    people("recover", "moved/db.tfp12", "recovered.tfp12")
    assert sorted(names(people, "recovered.tfp12")) == ["Ada", "Bob"]
    people("import", "moved/db.tfp12", "carol.csv", "--table", "people")
    assert sorted(names(people, "moved/db.tfp12")) == ["Ada", "Bob", "Carol"]
    assert os.listdir("moved") == ["db.tfp12"]


@needs_namespace
def test_a_file_of_two_names_is_told_by_its_other_name_and_not_by_a_mount_that_shows_it(people):
    # A backup made by links in a folder beside the file's; a view of the file mounted beside it is searched first.
    in_namespace(people, """
        mkdir work backup; cp db.tfp12 work/db.tfp12; ln work/db.tfp12 backup/db.tfp12
        touch work/view.tfp12; mount --bind work/db.tfp12 work/view.tfp12
        run carol tessaform import work/db.tfp12 carol.csv --table people
    """)
    status, line = outcome("carol")
    other = pathlib.Path("backup/db.tfp12").absolute()
    assert status == 1 and f'it has 2 names (hard links), "{other}" among them' in line and line.endswith("(error 6)"), line
