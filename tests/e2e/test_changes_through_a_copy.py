"""paste, apply and addon install change a copy of the file that takes the file's place once the change is complete;
create --from makes its file under a hidden name."""
import contextlib
import hashlib
import os
import pathlib
import re
import shutil
import signal
import sqlite3
import subprocess
import time
import xml.etree.ElementTree as ElementTree

import pytest

from conftest import BUILD, last_words
from test_apply import one_new_script
from test_transfer import kill_when, many_scripts

PAGE = 4096


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def integrity(path):
    """What an independent reader of the database finds wrong with it."""
    with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as database:
        return database.execute("pragma integrity_check").fetchone()[0]


def write_rows(name, numbers):
    pathlib.Path(name).write_text("".join(f"{number},name {number}\n" for number in numbers))


@pytest.fixture
def change(tessaform, shop):
    """The words of a paste, an apply or an add-on's install, the file that it changes and a script that it adds. The
    document is named by an absolute path, which holds from any folder."""
    def make(command):
        if command == "paste":
            pathlib.Path("change.xml").write_text(tessaform("copy", shop, "scripts", "Shout").stdout)
            return ["paste", "db.tfp12", str(pathlib.Path("change.xml").absolute())], "db.tfp12", "Shout"
        if command == "addon install":
            tessaform("addon", "pack", shop, "packages", "--title", "Kit")
            return ["addon", "install", "db.tfp12", str(pathlib.Path("packages/Kit").absolute())], "db.tfp12", "Shout"
        tessaform("save-xml", shop, "shop.xml")
        tessaform("create", "made.tfp12", "--from", "shop.xml")
        document = pathlib.Path(one_new_script("shop.xml", "TFSaveAsXML")).absolute()
        return ["apply", "made.tfp12", str(document)], "made.tfp12", "Hello"
    return make


def entries_left():
    """The names on the small disk, but for the log of the work, which a command adds to even when it fails."""
    return [name for name in pathlib.Path("entries.txt").read_text().split() if name != "Transfer.log"]


def on_small_disk(tessaform, size, file, words):
    """Runs the command on a copy of the file, where there is one, on a disk of that many bytes, mounted for it alone.
    Gives its exit status and the last line of its errors; the file that it left is copied back as left.tfp12, with
    a log that its closing could not bring into it, and the names on the disk are listed in entries.txt."""
    script = """
        size=$1 file=$2; shift 2
        rm -f left.tfp12 left.tfp12-wal && mkdir -p disk && mount -t tmpfs -o size="$size" tmpfs disk || exit 90
        if [ -e "$file" ]; then cp "$file" disk/ || exit 90; fi
        cd disk || exit 90
        "$@" 2>../errors.txt
        echo $? >../status.txt
        if [ -e "$file" ]; then cp "$file" ../left.tfp12; fi
        if [ -e "$file-wal" ]; then cp "$file-wal" ../left.tfp12-wal; fi
        ls -A >../entries.txt
    """
    program = [str(BUILD / "bin/tessaform"), *words]
    subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", str(size), file, *program], env=tessaform.environment,
                   check=True, timeout=300)
    errors = pathlib.Path("errors.txt").read_text().splitlines()
    return int(pathlib.Path("status.txt").read_text()), errors[-1] if errors else ""


@pytest.mark.skipif(os.geteuid() != 0, reason="mounting a small disk takes root")
@pytest.mark.parametrize("command, pages", [("paste", 64), ("apply", 64), ("addon install", 384)])
def test_a_full_disk_fails_the_change_and_leaves_the_file_as_it_was(tessaform, change, command, pages):
    words, file, script = change(command)
    before = digest(file)
    size = pathlib.Path(file).stat().st_size
    outcomes = set()
    # From a disk that holds the file and little more to one that holds it, its copy and both grown with the change,
    # in some 64 steps. The document is read from the larger disk beside the small one.
    for disk in range(size + PAGE, 2 * size + pages * PAGE, pages // 64 * PAGE):
        status, error = on_small_disk(tessaform, disk, file, words)
        assert integrity("left.tfp12") == "ok" and entries_left() == [file], disk
        if status == 0:
            assert script in tessaform("scripts", "left.tfp12").stdout.split(), disk
        else:
            assert error.endswith("(error 809)") and digest("left.tfp12") == before, (disk, error)
        outcomes.add(status)
    assert outcomes == {0, 1}


@pytest.mark.skipif(os.geteuid() != 0, reason="mounting a small disk takes root")
def test_a_creation_from_a_document_on_a_full_disk_fails_as_such_and_leaves_no_file(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    words = ["create", "made.tfp12", "--from", str(pathlib.Path("shop.xml").absolute())]
    outcomes = set()
    # From a disk that takes little of the file to one that takes it with the log of its making, in some 64 steps.
    for disk in range(2 * PAGE, 512 * PAGE, 8 * PAGE):
        status, error = on_small_disk(tessaform, disk, "made.tfp12", words)
        entries = entries_left()
        if status == 0:
            assert entries == ["made.tfp12"] and integrity("left.tfp12") == "ok", disk
        else:
            assert error.endswith("(error 809)") and entries == [], (disk, error, entries)
        outcomes.add(status)
    assert outcomes == {0, 1}


@pytest.mark.skipif(os.geteuid() != 0, reason="mounting a small disk takes root")
def test_a_pack_that_fills_the_disk_fails_as_such_and_leaves_nothing(tessaform):
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 900] for row in range(2000)])
    tessaform("addon", "pack", "db.tfp12", "packed")
    package = pathlib.Path("packed/db")
    copies = [package / f"records_{code}.xml" for code in ("de", "es", "fr", "it", "ja", "ko", "nl", "pt", "sv", "zh")]
    assert all(copy.exists() for copy in copies)
    records = copies[0].stat().st_size
    archive = pathlib.Path("packed/db.tfaddon").stat().st_size

    def pages(path):
        return -(-path.stat().st_size // PAGE) * PAGE
    # The file and its copy, and the package but for its records, which the copies share on this disk, and its
    # archive.
    before_records = 2 * pages(pathlib.Path("db.tfp12")) + sum(pages(path) for path in package.iterdir()
                                                               if path not in copies and path.name != "records_en.xml")
    before = digest("db.tfp12")
    # The disk fills halfway through the records, through the archive's heap beside them, and early in the archive.
    for full_at in (records // 2, records + archive // 2, records + archive + archive // 4):
        status, error = on_small_disk(tessaform, before_records + full_at, "db.tfp12",
                                      ["addon", "pack", "db.tfp12", "packed"])
        assert status == 1 and error.endswith("(error 809)") and "packed" in error, (full_at, error)
        assert entries_left() == ["db.tfp12"] and digest("left.tfp12") == before, full_at


@pytest.mark.parametrize("command, linked", [("paste", False), ("paste", True), ("apply", False),
                                             ("addon install", False)])
def test_the_rows_in_the_log_of_a_killed_import_are_kept(tessaform, change, command, linked):
    words, file, script = change(command)
    # The import makes its table, so the log holds pages of the key tree, which the change writes as well.
    write_rows("people.csv", range(1000))
    subprocess.run([BUILD / "tests/bin/leave_log", file, "people.csv", "people"], env=tessaform.environment, check=True)
    assert pathlib.Path(f"{file}-wal").stat().st_size > 0
    if linked:
        # The log lies beside the file that the link names.
        pathlib.Path("link.tfp12").symlink_to(file)
        words = [("link.tfp12" if word == file else word) for word in words]
    tessaform(*words)
    assert tessaform.rows(file, "people")[1:] == [[str(number), f"name {number}"] for number in range(1000)]
    assert script in tessaform("scripts", file).stdout.split()
    assert not pathlib.Path(f"{file}-wal").exists() and integrity(file) == "ok"


def test_a_change_adds_its_log_to_the_one_beside_the_file(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    before = pathlib.Path("Transfer.log").read_text()
    # The whole save again: its tables are there under their ids, and the log of the apply says so.
    tessaform.fails("apply", "made.tfp12", "shop.xml", code=10016, naming="shop.xml")
    log = pathlib.Path("Transfer.log").read_text()
    assert log.startswith(before)
    assert 'Table "Customers"' in log[len(before):] and "failed." in log[len(before):]


def outcome(process):
    """0 for a success, and 803 for a writer that found the file in use."""
    errors = process.communicate(timeout=300)[1]
    if process.returncode == 0:
        return 0
    assert process.returncode == 1 and errors.rstrip().endswith("(error 803)"), errors
    return 803


@pytest.fixture
def large(tessaform):
    """db.tfp12 with enough records that a copy of it takes a while."""
    write_rows("large.csv", range(300_000))
    tessaform("import", "db.tfp12", "large.csv", "--table", "large", "--no-header")
    return "db.tfp12"


def test_two_pastes_at_once_each_paste_all_or_find_the_file_in_use(tessaform, shop, large):
    for name in ("Shout", "Greet"):
        pathlib.Path(f"{name}.xml").write_text(tessaform("copy", shop, "scripts", name).stdout)
    first, second = (tessaform.start("paste", large, f"{name}.xml") for name in ("Shout", "Greet"))
    outcomes = {"Shout": outcome(first), "Greet": outcome(second)}
    scripts = tessaform("scripts", large).stdout.split()
    assert [name for name in ("Shout", "Greet") if name in scripts] == [name for name, status in outcomes.items()
                                                                        if status == 0]
    # The same paste twice: the second finds the file in use, or the script of the first already there.
    pathlib.Path("Omit.xml").write_text(tessaform("copy", shop, "scripts", "Omit").stdout)
    first, second = (tessaform.start("paste", large, "Omit.xml") for _ in range(2))
    errors = "".join(process.communicate(timeout=300)[1] for process in (first, second))
    assert sorted([first.returncode, second.returncode]) == [0, 1]
    assert "(error 10016)" in errors or "(error 803)" in errors
    assert integrity(large) == "ok"


@pytest.mark.parametrize("first", ["paste", "import"])
def test_a_paste_and_an_import_at_once_each_do_all_or_find_the_file_in_use(tessaform, shop, large, first):
    pathlib.Path("Shout.xml").write_text(tessaform("copy", shop, "scripts", "Shout").stdout)
    write_rows("more.csv", range(300_000, 600_000))
    words = {"paste": ("paste", large, "Shout.xml"), "import": ("import", large, "more.csv", "--table", "large",
                                                                 "--no-header")}
    processes = {command: tessaform.start(*words[command]) for command in sorted(words, key=lambda name: name != first)}
    pasted, imported = (outcome(processes[command]) for command in ("paste", "import"))
    assert ("Shout" in tessaform("scripts", large).stdout.split()) == (pasted == 0)
    rows = tessaform.rows(large, "large")[1:]
    assert [row[0] for row in rows] == [str(number) for number in range(600_000 if imported == 0 else 300_000)]
    assert integrity(large) == "ok"


@pytest.mark.skipif(os.geteuid() != 0, reason="mounting a small disk takes root")
def test_a_full_disk_is_named_by_the_file_on_it_not_by_the_file_that_is_read(tessaform):
    write_rows("rows.csv", range(20_000))
    source = str(pathlib.Path("rows.csv").absolute())
    # The database's disk fills as the rows come in, while the source lies on the larger disk.
    status, error = on_small_disk(tessaform, pathlib.Path("db.tfp12").stat().st_size + 16 * PAGE, "db.tfp12",
                                  ["import", "db.tfp12", source, "--table", "people", "--no-header"])
    assert status == 1 and error.endswith("(error 809)") and "rows.csv" not in error, error
    assert error.startswith('tessaform: File "') and '/disk/db.tfp12"' in error, error
    # It imported nothing, and the table made for the rows went with them, so only the failure is told.
    assert pathlib.Path("errors.txt").read_text().splitlines() == [error]
    # The log that the closing could not bring into the file is read with it.
    with contextlib.closing(sqlite3.connect("left.tfp12")) as database:
        assert database.execute("pragma integrity_check").fetchone()[0] == "ok"
    # A recovery reads the file on the larger disk, and its new file fills the small one.
    tessaform("import", "db.tfp12", source, "--table", "people", "--no-header")
    status, error = on_small_disk(tessaform, pathlib.Path("db.tfp12").stat().st_size // 3, "new.tfp12",
                                  ["recover", str(pathlib.Path("db.tfp12").absolute()), "new.tfp12"])
    assert status == 1 and error.endswith("(error 809)") and '/disk/new.tfp12"' in error, error
    assert entries_left() == []


@pytest.mark.parametrize("name", ["kept/db.tfp12", "kept/db"], ids=["by its name", "without its extension"])
def test_a_change_finds_its_file_and_the_other_files_of_its_data_sources_as_an_open_does(tessaform, name):
    """The copy that a paste changes lies in a hidden folder beside the file; the data source Other of the file leads
    to other.tfp12 beside the file, whose script Hello the document names by another script's id there."""
    pathlib.Path("kept").mkdir()
    tessaform("create", "kept/other.tfp12")
    pathlib.Path("other.xml").write_text(
        '<tfxmlsnippet type="TFObjectList">'
        + "".join(f'<Script id="{id}" name="{script}"><Step enable="True" id="89" name="# (comment)"><Text>{script}'
                  '</Text></Step></Script>' for id, script in ((1, "First"), (2, "Hello")))
        + "</tfxmlsnippet>", encoding="utf-8")
    tessaform("paste", "kept/other.tfp12", "other.xml")
    tessaform("create", "kept/db.tfp12")
    pathlib.Path("source.xml").write_text(
        '<TFObjectTransfer version="1"><ExternalDataSourceCatalog><ExternalDataSource name="Other" type="Tessaform" '
        'id="6"><File><UniversalPathList>file:other.tfp12</UniversalPathList></File></ExternalDataSource>'
        '</ExternalDataSourceCatalog></TFObjectTransfer>', encoding="utf-8")
    tessaform("paste", "kept/db.tfp12", "source.xml")
    pathlib.Path("call.xml").write_text(
        '<TFObjectTransfer version="1"><ScriptCatalog><Script id="1" name="Call"><ObjectList membercount="1">'
        '<Step index="0" id="1" name="Perform Script" enable="True"><Options>80</Options><ParameterValues>'
        '<List value="1" name="From list"><DataSourceReference id="6" name="Other"></DataSourceReference>'
        '<ScriptReference id="1" name="Hello"></ScriptReference></List></ParameterValues></Step></ObjectList>'
        '</Script></ScriptCatalog></TFObjectTransfer>', encoding="utf-8")
    assert tessaform("paste", name, "call.xml").stderr.splitlines()[-1].startswith('Pasted "')
    performed = ElementTree.fromstring(tessaform("copy", "kept/db.tfp12", "scripts", "Call").stdout)
    assert [each.get("name") for each in performed.iter("ScriptReference")] == ["Hello"]


# The calls that follow a file to the disk or give it a name, as strace writes them with the paths of their descriptors.
TRACED = re.compile(r"^\d+\s+(fsync|fdatasync|pwrite64|write|rename|renameat|renameat2)\((.*?)(?:\) += |\s*<unfinished)")


def traced(tessaform, *words):
    """Runs the program under strace: the syncs, writes and renames that it made, in order, each as its call and the
    paths that it names, the folders of relative ones given."""
    command = ["strace", "-f", "-qq", "-y", "-o", "calls.txt", "-e", "trace=fsync,fdatasync,pwrite64,write,rename,"
               "renameat,renameat2", BUILD / "bin/tessaform", *words]
    result = subprocess.run(command, env=tessaform.environment, capture_output=True, encoding="utf-8", timeout=300)
    if "ptrace" in result.stderr and result.returncode != 0:
        pytest.skip("this machine lets no process follow its child's system calls")
    assert result.returncode == 0, result.stderr
    calls = []
    for line in pathlib.Path("calls.txt").read_text().splitlines():
        if match := TRACED.match(line):
            call, arguments = match.groups()
            if call.startswith("rename"):
                paths = [os.path.abspath(path) for path in re.findall(r'"([^"]*)"', arguments)]
            else:
                paths = re.findall(r"^\d+<(.*?)>", arguments)
            calls.append((call, paths[0] if len(paths) == 1 else tuple(paths)))
    return calls


@pytest.fixture
def scripts_change(tessaform):
    """The words of a paste, an apply, an add-on's install or a creation that each bring 200 scripts, and the file that
    it makes or changes."""
    pathlib.Path("scripts.xml").write_text(many_scripts(200, 4), encoding="utf-8")

    def make(command):
        if command == "paste":
            return ["paste", "db.tfp12", "scripts.xml"], "db.tfp12"
        tessaform("save-xml", "db.tfp12", "empty.xml")
        shutil.copy("db.tfp12", "into.tfp12")
        tessaform("paste", "db.tfp12", "scripts.xml")
        tessaform("save-xml", "db.tfp12", "full.xml")
        if command == "apply":
            tessaform("patch", "empty.xml", "full.xml", "patch.xml")
            return ["apply", "into.tfp12", "patch.xml"], "into.tfp12"
        if command == "addon install":
            tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Kit")
            return ["addon", "install", "into.tfp12", "packages/Kit"], "into.tfp12"
        return ["create", "made.tfp12", "--from", "full.xml"], "made.tfp12"
    return make


@pytest.mark.skipif(not shutil.which("strace"), reason="following the system calls takes strace")
@pytest.mark.parametrize("command", ["paste", "apply", "addon install", "create --from"])
def test_a_change_syncs_its_new_file_once_whole_before_it_takes_its_place(tessaform, scripts_change, command):
    words, file = scripts_change(command)
    calls = traced(tessaform, *words)
    # Each of the 200 scripts commits on its own; none of those commits waits for the disk. A creation syncs its new
    # file a few times as it makes it empty, before the scripts come.
    syncs = [call for call in calls if call[0] in ("fsync", "fdatasync")]
    assert len(syncs) < 16, syncs
    target = os.path.abspath(file)
    renamed = max(at for at, (call, paths) in enumerate(calls) if call.startswith("rename") and paths[-1] == target)
    staged = calls[renamed][1][0]
    # The new file is on the disk, as it was last written, before it takes the target's name, and that name after.
    wrote = [at for at, (call, path) in enumerate(calls[:renamed]) if call.startswith(("write", "pwrite")) and
             path == staged]
    synced = [at for at, (call, path) in enumerate(calls[:renamed]) if call == "fsync" and path == staged]
    assert wrote and synced and synced[-1] > wrote[-1], (wrote, synced)
    assert ("fsync", os.path.dirname(target)) in calls[renamed:]
    assert not pathlib.Path(f"{file}-wal").exists() and integrity(file) == "ok"
    assert "Script 199" in tessaform("scripts", file).stdout.splitlines()


def test_a_paste_killed_before_its_copy_takes_the_files_place_leaves_the_file_as_it_was(tessaform, shop):
    pathlib.Path("scripts.xml").write_text(many_scripts(3000, 20), encoding="utf-8")
    before = digest(shop)
    # The copy's commits have begun once its log has grown.
    changing = lambda: any(log.stat().st_size > 0 for log in pathlib.Path().glob(".tessaform-*/shop.tfp12-wal"))
    assert kill_when(tessaform.start("paste", shop, "scripts.xml"), changing)
    assert digest(shop) == before and not pathlib.Path(f"{shop}-wal").exists() and integrity(shop) == "ok"
    # The next change removes what the killed one left, and takes the file's place whole.
    tessaform("paste", shop, "scripts.xml")
    assert not list(pathlib.Path().glob(".tessaform-*")) and integrity(shop) == "ok"
    assert "Script 2999" in tessaform("scripts", shop).stdout.splitlines()


def cancelled_while_held(tessaform, process):
    """Holds the process, interrupts it and lets it go on, and expects it to end cancelled: answers the bytes that it
    had written when it was held and those that it wrote from the interrupt to its end."""
    process.send_signal(signal.SIGSTOP)
    written = tessaform.written(process)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    stopped = tessaform.written(process, ended=True) - written
    errors = process.communicate(timeout=300)[1]
    assert process.returncode == 1 and last_words(errors).endswith("The action was canceled (error 1)"), errors
    return written, stopped


@pytest.mark.parametrize("command", ["paste", "apply"])
def test_a_change_of_thousands_of_members_stops_at_the_member_in_hand_and_takes_nothing_back(tessaform, command):
    pathlib.Path("scripts.xml").write_text(many_scripts(3000, 4), encoding="utf-8")
    if command == "apply":
        # A patch that replaces every script.
        tessaform("paste", "db.tfp12", "scripts.xml")
        tessaform("save-xml", "db.tfp12", "old.xml")
        changed = pathlib.Path("old.xml").read_text(encoding="utf-8").replace("über", "uber")
        pathlib.Path("new.xml").write_text(changed, encoding="utf-8")
        tessaform("patch", "old.xml", "new.xml", "patch.xml")
    before = digest("db.tfp12")
    process = tessaform.start(command, "db.tfp12", "scripts.xml" if command == "paste" else "patch.xml")
    # Held once its copy's log shows the work well under way, a good part of the paste's scripts in and the apply's
    # replacements begun: the commits that come before its replacements write far less than that.
    logged = 4_000_000 if command == "paste" else 1_000_000
    staged = lambda: sum(log.stat().st_size for log in pathlib.Path().glob(".tessaform-*/db.tfp12-wal"))
    while process.poll() is None and staged() < logged:
        time.sleep(0.001)
    written, stopped = cancelled_while_held(tessaform, process)
    # The copy goes unwritten: neither the members after the one in hand nor the taking back of those before it.
    assert stopped < written // 10, (stopped, written)
    assert digest("db.tfp12") == before and not list(pathlib.Path().glob(".tessaform-*"))
    assert not pathlib.Path("db.tfp12-wal").exists() and integrity("db.tfp12") == "ok"


def test_a_paste_of_a_copy_document_stopped_while_it_reads_the_steps_of_its_scripts_ends_at_the_script_in_hand(
        tessaform):
    # Scripts of many steps, whose steps are read once every script is in: the most of what the paste writes.
    pathlib.Path("scripts.xml").write_text(many_scripts(1000, 60), encoding="utf-8")
    tessaform("paste", "db.tfp12", "scripts.xml")
    pathlib.Path("copied.xml").write_text(tessaform("copy", "db.tfp12", "scripts").stdout, encoding="utf-8")
    tessaform("create", "new.tfp12")
    whole = tessaform.start("paste", "new.tfp12", "copied.xml")
    total = tessaform.written(whole, ended=True)
    assert whole.wait() == 0
    tessaform("create", "other.tfp12")
    before = digest("other.tfp12")
    process = tessaform.start("paste", "other.tfp12", "copied.xml")
    while process.poll() is None and tessaform.written(process) < total // 2:
        time.sleep(0.001)
    written, stopped = cancelled_while_held(tessaform, process)
    assert stopped < written // 10, (stopped, written, total)
    assert digest("other.tfp12") == before and not list(pathlib.Path().glob(".tessaform-*"))
