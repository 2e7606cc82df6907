"""A file that its user may read but not write: the commands that read it work and change nothing in it or beside it,
and those that would change it say so before they start."""
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile

import pytest

from conftest import BUILD

NOBODY = 65534

pytestmark = pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("setpriv"),
                                reason="running as a user without the right to write the file takes root and setpriv")


def state(folder):
    """Every name in the folder but the reader's home, with its contents, mode and time of change."""
    def entry(path):
        status = path.stat()
        return path.name, status.st_mode, status.st_mtime_ns, hashlib.sha256(path.read_bytes()).hexdigest()
    return sorted(entry(path) for path in pathlib.Path(folder).iterdir() if path.name != "home")


class Reader:
    """The program, run as a user who may read the folder of its files but write only its own home."""

    def __init__(self, folder):
        self.folder = folder
        self.home = folder / "home"
        self.home.mkdir()
        os.chown(self.home, NOBODY, NOBODY)
        self.environment = {"PATH": os.environ["PATH"], "HOME": str(self.home), "TMPDIR": str(self.home), "TZ": "UTC"}

    def __call__(self, *words, status=0):
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                   BUILD / "bin/tessaform", *words]
        result = subprocess.run(command, cwd=self.folder, env=self.environment, encoding="utf-8",
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        assert result.returncode == status, result.stderr
        return result


@pytest.fixture
def reader(tessaform, shop):
    """A copy of the shop, made by root in a folder that others may read, and the program run by another user. The
    temporary folders of the tests are root's alone."""
    folder = pathlib.Path(tempfile.mkdtemp())
    try:
        folder.chmod(0o755)
        # The file as it was made, before any command read it, with a table of enough records for a find to want an
        # index of them, which an export's find does not keep.
        pathlib.Path("visitors.csv").write_text("Name\n" + "".join(f"Person {number}\n" for number in range(20)))
        tessaform("import", shop, "visitors.csv", "--table", "Visitors")
        shutil.copy(shop, folder)
        tessaform("save-xml", shop, "shop.xml")
        pathlib.Path("Shout.xml").write_text(tessaform("copy", shop, "scripts", "Shout").stdout)
        for name in ("shop.xml", "Shout.xml"):
            shutil.copy(name, folder)
        (folder / "rows.csv").write_text("Name\nZoe\n")
        yield Reader(folder)
    finally:
        shutil.rmtree(folder)


READS = [
    (["eval", "shop.tfp12", "Get(FoundCount)", "--layout", "Customers"], lambda out, home: out == "3\n"),
    (["scripts", "shop.tfp12"], lambda out, home: "Shout" in out.split()),
    (["scripts", "shop.tfp12", "Shout"], lambda out, home: out.startswith("1. Exit Script")),
    (["css", "shop.tfp12", "Customers"], lambda out, home: ".xwp-layout-container" in out),
    (["copy", "shop.tfp12", "scripts", "Shout"], lambda out, home: "<TFObjectTransfer" in out),
    # A layout's copy holds its table view, which is made as the layout is read when the file has none.
    (["copy", "shop.tfp12", "layouts"], lambda out, home: out.count("<TableView>") == 4),
    (["run", "shop.tfp12", "Shout", "é"], lambda out, home: out == "É\n3\n"),
    # A script that goes to another layout leaves the layout that the file opens on as it was.
    (["run", "shop.tfp12", "Tally"], lambda out, home: out.endswith(" 12 Invoices\n")),
    (["request", "shop.tfp12", json.dumps({"action": "read", "layouts": "Customers", "query": [{"City": "Helsinki"}]})],
     lambda out, home: json.loads(out)["response"]["dataInfo"]["foundCount"] == 1),
    (["request", "shop.tfp12", json.dumps({"action": "metaData", "layouts": "Visitors"})],
     lambda out, home: json.loads(out)["messages"][0]["code"] == "0"),
    (["export", "shop.tfp12", "home/names.csv", "--layout", "Customers", "--sort", "Name", "--field", "Name"],
     lambda out, home: (home / "names.csv").read_text().split() == ["Name", '"Ada"', '"Grace"', '"Linus"']),
    (["export", "shop.tfp12", "home/found.xlsx", "--layout", "Visitors", "--find", "Name=Person 12"],
     lambda out, home: (home / "found.xlsx").stat().st_size > 1000),
    (["save-xml", "shop.tfp12", "home/plain.xml"], lambda out, home: "<LayoutCatalog" in (home / "plain.xml").read_text()),
    (["save-xml", "shop.tfp12", "home/saved.xml", "--records"],
     lambda out, home: (home / "saved.xml").stat().st_size > 1000 and (home / "records_en.xml").exists()),
    (["addon", "list", "shop.tfp12"], lambda out, home: "installed" not in out),
    (["addon", "pack", "shop.tfp12", "home/packages", "--title", "Kit"], lambda out, home: packed(home / "packages")),
]


def packed(folder):
    """Whether the folder holds the shop's package, with a UUID for each catalog and member: the package gives those
    that the file lacks their own."""
    template = (folder / "Kit/template.xml").read_text()
    return ("<LayoutCatalog" in template and not re.search(r"<UUID[^>]*></UUID>", template)
            and (folder / "Kit.tfaddon").exists())


@pytest.mark.parametrize("mode, owned", [(0o644, False), (0o444, True), (0o644, True)],
                         ids=["a folder it may not write", "a file it may not write in its own folder",
                              "a file that it may write"])
def test_a_command_that_reads_the_file_works_and_leaves_it_byte_for_byte(reader, mode, owned):
    file = reader.folder / "shop.tfp12"
    file.chmod(mode)
    if owned:
        os.chown(reader.folder, NOBODY, NOBODY)
        os.chown(file, NOBODY, NOBODY)
    before = state(reader.folder)
    for words, holds in READS:
        out = reader(*words).stdout
        assert holds(out, reader.home), (words, out)
        assert state(reader.folder) == before, words
    if mode & 0o200:
        return
    # A change that a request asks for fails as the file's, before anything is written.
    create = json.dumps({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe"}})
    answer = reader("request", "shop.tfp12", create, status=1)
    assert json.loads(answer.stdout)["messages"][0]["code"] == "6" and "(error 6)" in answer.stderr
    assert state(reader.folder) == before


def test_a_reader_reads_the_log_that_a_killed_process_left_and_leaves_it(reader):
    (reader.folder / "people.csv").write_text("".join(f"{number},name {number}\n" for number in range(100)))
    subprocess.run([BUILD / "tests/bin/leave_log", "shop.tfp12", "people.csv", "people"], cwd=reader.folder,
                   env=reader.environment, check=True)
    (reader.folder / "shop.tfp12-wal").chmod(0o644)
    before = state(reader.folder)
    assert reader("eval", "shop.tfp12", "Get(FoundCount)", "--layout", "people").stdout == "100\n"
    assert state(reader.folder) == before


@pytest.mark.parametrize("words", [
    ["import", "shop.tfp12", "rows.csv"],
    ["paste", "shop.tfp12", "Shout.xml"],
    ["apply", "shop.tfp12", "shop.xml"],
    ["addon", "install", "shop.tfp12", "home/absent.tfaddon"],
    ["addon", "uninstall", "shop.tfp12", "Kit"],
], ids=lambda words: " ".join(words[:2]))
def test_a_change_of_a_file_that_may_only_be_read_is_refused_before_it_starts(reader, words):
    before = state(reader.folder)
    line = reader(*words, status=1).stderr.splitlines()[-1]
    assert line == f'tessaform: File "{reader.folder / "shop.tfp12"}": The file is read-only (error 6)'
    assert state(reader.folder) == before
    assert os.listdir(reader.home) == []


def test_a_target_that_its_user_may_only_read_is_refused_as_read_only_and_kept(reader):
    for name, words in (("names.csv", ["export", "shop.tfp12", "home/names.csv", "--layout", "Customers"]),
                        ("saved.xml", ["save-xml", "shop.tfp12", "home/saved.xml"])):
        target = reader.home / name
        target.write_text("kept\n")
        os.chown(target, NOBODY, NOBODY)
        target.chmod(0o444)
        line = reader(*words, status=1).stderr.splitlines()[-1]
        assert line == f'tessaform: File "{target}": The file is read-only (error 6)'
        assert target.read_text() == "kept\n"


def test_an_import_source_that_its_user_may_not_read_is_named_as_such_and_changes_nothing(reader):
    shutil.copy(reader.folder / "shop.tfp12", reader.home)
    os.chown(reader.home / "shop.tfp12", NOBODY, NOBODY)
    (reader.folder / "secret.csv").write_text("Name\nZoe\n")
    (reader.folder / "secret.csv").chmod(0o600)
    (reader.folder / "locked").mkdir(mode=0o700)
    (reader.folder / "locked/rows.csv").write_text("Name\nZoe\n")
    before = state(reader.home)
    for source in ("secret.csv", "locked/rows.csv"):
        line = reader("import", "home/shop.tfp12", source, "--table", "People", status=1).stderr.splitlines()[-1]
        assert line == (f'tessaform: File "{reader.folder / source}": '
                        "The file could not be opened, since this user may not read it (error 802)")
        assert state(reader.home) == before


def test_a_recovery_of_a_file_whose_log_its_user_may_not_read_names_the_log_and_keeps_what_the_file_holds(reader):
    folder = reader.folder
    (folder / "bob.csv").write_text("Bob\n")
    subprocess.run([BUILD / "tests/bin/leave_log", folder / "shop.tfp12", folder / "bob.csv", "Visitors"],
                   check=True, capture_output=True)
    log = folder / "shop.tfp12-wal"
    log.chmod(0o600)
    result = reader("recover", "shop.tfp12", "home/new.tfp12", status=3)
    assert f'This user may not read the log "{log}" beside the file, and nothing of it is kept' in result.stderr
    assert "header" not in result.stderr, result.stderr
    # What the file itself holds is all there.
    names = subprocess.run([BUILD / "bin/tessaform", "export", reader.home / "new.tfp12", reader.home / "v.csv",
                            "--layout", "Visitors"], env=reader.environment, capture_output=True, encoding="utf-8")
    assert names.returncode == 0, names.stderr
    assert len((reader.home / "v.csv").read_text().splitlines()) == 21


def test_a_writer_whose_log_it_may_read_but_not_write_changes_nothing_and_names_the_log(reader):
    folder = reader.folder
    (folder / "bob.csv").write_text("Bob\n")
    subprocess.run([BUILD / "tests/bin/leave_log", folder / "shop.tfp12", folder / "bob.csv", "Visitors"],
                   check=True, capture_output=True)
    # The file and its folder are the writer's; the log, which it may read, is another user's.
    for path in (folder, folder / "shop.tfp12"):
        os.chown(path, NOBODY, NOBODY)
    log = folder / "shop.tfp12-wal"
    log.chmod(0o644)
    before = state(folder)
    create = json.dumps({"action": "create", "layouts": "Visitors", "fieldData": {"Name": "Zoe"}})
    for words in (["import", "shop.tfp12", "rows.csv", "--table", "Visitors"], ["paste", "shop.tfp12", "Shout.xml"],
                  ["request", "shop.tfp12", create], ["run", "shop.tfp12", "Shout", "x"]):
        line = reader(*words, status=1).stderr.splitlines()[-1]
        assert line.endswith(f'this user may not write its log "{log}" (error 802)'), (words, line)
        assert state(folder) == before, words


def test_a_script_of_a_reader_exports_a_stored_calculation_that_no_writer_stored_as_the_tables_own(tessaform, reader):
    """In a file that it may only read, the script's every road gives an account that may not read what the stored
    calculation reads the values that a writer would store."""
    from test_rights import SHOWN_BY_SCRIPT, exported_shown, make_shown
    make_shown(tessaform, folder=f"{reader.home}/")
    shutil.copy("db.tfp12", reader.folder / "db.tfp12")
    reader.environment["TESSAFORM_PASSWORD"] = ""
    before = state(reader.folder)
    assert reader("run", "db.tfp12", "Shown", "--account", "Reader").stderr == ""
    assert exported_shown(reader.home) == SHOWN_BY_SCRIPT
    assert state(reader.folder) == before
