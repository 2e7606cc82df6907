"""A killed writer's log beside a file that is not the one it was written on, or a file moved from its log: nothing is
read with a log that is not the file's, nothing is refused for a log that holds no commit, and every refusal says
where the log lies and what to do."""
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD


def names(tessaform, file, layout="people"):
    return sorted(row[0] for row in tessaform.rows(file, layout)[1:])


def digest(file):
    path = pathlib.Path(file)
    return hashlib.sha256(path.read_bytes()).hexdigest() if path.exists() else None


def leave_log(tessaform, file, source, table):
    subprocess.run([BUILD / "tests/bin/leave_log", file, source, table], env=tessaform.environment, check=True)


@pytest.fixture
def people(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    # The killed writer reads no row of names.
    pathlib.Path("bob.csv").write_text("Bob\n")
    pathlib.Path("carol.csv").write_text("Name\nCarol\n")
    return tessaform


def put_back(backup, file, how):
    if how == "copied over":
        # The file keeps its inode, as `cp backup.tfp12 shop.tfp12` leaves it.
        shutil.copyfile(backup, file)
    else:
        shutil.copyfile(backup, "copy.tfp12")
        os.rename("copy.tfp12", file)


@pytest.mark.parametrize("how", ["copied over", "moved onto its name"])
@pytest.mark.parametrize("logged", ["rows", "a table"])
def test_a_backup_put_back_beside_a_newer_log_is_refused_until_the_log_is_moved_away(people, how, logged):
    shutil.copyfile("db.tfp12", "backup.tfp12")
    people("import", "db.tfp12", "carol.csv", "--table", "people")
    if logged == "rows":
        leave_log(people, "db.tfp12", "bob.csv", "people")
    else:
        # A table that only the log holds, of more rows than the backup has pages.
        pathlib.Path("many.csv").write_text("".join(f"Dave {n:04} {'x' * 100}\n" for n in range(2000)))
        leave_log(people, "db.tfp12", "many.csv", "others")
    put_back("backup.tfp12", "db.tfp12", how)
    before = digest("db.tfp12"), digest("db.tfp12-wal")

    log = os.path.realpath("db.tfp12-wal")
    refusal = (f'its log "{log}" was written on another state of the file, as when a backup took the file\'s place, '
               "and is not read with it: to open the file as it is, move the log away (error 802)")
    for words in (["export", "db.tfp12", "out.csv", "--layout", "people"],
                  ["import", "db.tfp12", "carol.csv", "--table", "people"],
                  ["request", "db.tfp12", '{"layouts": "people", "query": [{"Name": "*"}]}']):
        line = people(*words, status=1).stderr.splitlines()[-1]
        assert line.endswith(refusal), (words, line)
        assert (digest("db.tfp12"), digest("db.tfp12-wal")) == before, words

    # A recovery keeps what the file holds, the backup, and says what it left out.
    errors = people("recover", "db.tfp12", "recovered.tfp12", status=3).stderr
    assert f'The log "{log}" beside the file was written on another state of it, and nothing of it is kept' in errors
    assert names(people, "recovered.tfp12") == ["Ada"]
    assert (digest("db.tfp12"), digest("db.tfp12-wal")) == before

    os.rename("db.tfp12-wal", "newer.tfp12-wal")
    assert names(people, "db.tfp12") == ["Ada"]
    people("import", "db.tfp12", "carol.csv", "--table", "people")
    assert names(people, "db.tfp12") == ["Ada", "Carol"]


def test_a_file_put_back_beside_its_own_log_reads_with_it(people):
    # A copy of the file as its killed writer left it is the file that the log was written on.
    leave_log(people, "db.tfp12", "bob.csv", "people")
    shutil.copyfile("db.tfp12", "backup.tfp12")
    put_back("backup.tfp12", "db.tfp12", "moved onto its name")
    assert names(people, "db.tfp12") == ["Ada", "Bob"]
    people("import", "db.tfp12", "carol.csv", "--table", "people")
    assert names(people, "db.tfp12") == ["Ada", "Bob", "Carol"]
    assert not pathlib.Path("db.tfp12-wal").exists()


# A writer killed once its mark was in the file and before its first commit of its own: its log holds no commit, with
# no byte at all or with a header alone.
KILLED = """
import os, sqlite3, sys
name, moment = sys.argv[1:]
db = sqlite3.connect(name, isolation_level=None)
# As the library's writer does, it keeps its log's index in memory.
db.execute("PRAGMA locking_mode = EXCLUSIVE")
db.execute("BEGIN")
db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (?, ?)", (os.stat(name).st_ino, os.path.realpath(name) + "-wal"))
db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (-1, 'state 1')")
db.execute("COMMIT")
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
if moment == "header":
    db.execute("INSERT OR REPLACE INTO log_mark (file, log) VALUES (1, 'x')")
    os.truncate(name + "-wal", 32)
os._exit(0)
"""


@pytest.mark.parametrize("moment", ["empty", "header"])
@pytest.mark.parametrize("move", ["folder renamed", "file alone moved", "both moved elsewhere"])
def test_a_marked_file_whose_log_holds_no_commit_is_read_and_written_wherever_it_went(people, moment, move):
    pathlib.Path("killed.py").write_text(KILLED)
    os.mkdir("shop")
    os.rename("db.tfp12", "shop/db.tfp12")
    subprocess.run([sys.executable, "killed.py", "shop/db.tfp12", moment], check=True)
    assert os.path.getsize("shop/db.tfp12-wal") == (0 if moment == "empty" else 32)
    if move == "folder renamed":
        os.rename("shop", "moved")
    else:
        os.mkdir("moved")
        for name in ["db.tfp12"] + (["db.tfp12-wal"] if move == "both moved elsewhere" else []):
            os.rename(f"shop/{name}", f"moved/{name}")
    assert names(people, "moved/db.tfp12") == ["Ada"]
    people("import", "moved/db.tfp12", "carol.csv", "--table", "people")
    assert names(people, "moved/db.tfp12") == ["Ada", "Carol"]
    assert os.listdir("moved") == ["db.tfp12"]


def test_a_file_moved_away_from_its_log_is_told_to_go_back_beside_it(people):
    leave_log(people, "db.tfp12", "bob.csv", "people")
    os.mkdir("moved")
    os.rename("db.tfp12", "moved/db.tfp12")
    before = digest("moved/db.tfp12"), digest("db.tfp12-wal")

    log, file = os.path.realpath("db.tfp12-wal"), os.path.realpath("db.tfp12")
    refusal = (f'its log "{log}", which holds commits that the file lacks, lies where the file is not: move the file '
               f'back beside it, as "{file}", or recover what the file itself holds (error 802)')
    for words in (["export", "moved/db.tfp12", "out.csv", "--layout", "people"],
                  ["import", "moved/db.tfp12", "carol.csv", "--table", "people"]):
        line = people(*words, status=1).stderr.splitlines()[-1]
        assert line.endswith(refusal), (words, line)
    assert (digest("moved/db.tfp12"), digest("db.tfp12-wal")) == before
    errors = people("recover", "moved/db.tfp12", "recovered.tfp12", status=3).stderr
    assert f'The log "{log}", which holds commits that the file lacks, lies where the file is not' in errors, errors

    os.rename("moved/db.tfp12", "db.tfp12")
    assert names(people, "db.tfp12") == ["Ada", "Bob"]


def test_a_backup_put_back_over_the_file_once_its_log_was_folded_in_says_what_to_do_in_each_case(people):
    # The copy is taken while a killed writer's log lies beside the file, and names that log.
    leave_log(people, "db.tfp12", "bob.csv", "people")
    shutil.copyfile("db.tfp12", "backup.tfp12")
    # The next writer folds the log in and removes it.
    people("import", "db.tfp12", "carol.csv", "--table", "people")
    assert not pathlib.Path("db.tfp12-wal").exists()
    put_back("backup.tfp12", "db.tfp12", "copied over")
    log = os.path.realpath("db.tfp12-wal")
    line = people("export", "db.tfp12", "out.csv", "--layout", "people", status=1).stderr.splitlines()[-1]
    assert line.endswith(f'its log "{log}", which holds commits that the file lacks, is not there: where the log was '
                         "moved away, put it back beside the file, or open the file by the name that the log lies "
                         "beside; where a backup was copied over the file, recover what the file itself holds, which "
                         "makes a new file of it (error 802)"), line
    # Both roads that it names lead somewhere: a recovery makes a file of what the backup holds.
    people("recover", "db.tfp12", "recovered.tfp12", status=3)
    assert names(people, "recovered.tfp12") == ["Ada"]
