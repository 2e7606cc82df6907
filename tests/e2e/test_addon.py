import fcntl
import hashlib
import os
import pathlib
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

import pytest

from conftest import BUILD, WITHOUT_LEAK_CHECK, last_words
from test_transfer import broken_in_the_middle


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def lines(result):
    return [line.split("\t") for line in result.stdout.splitlines()]


@pytest.fixture
def kit(tessaform, shop):
    """The shop packed as the add-on "Shop Kit" in the user's add-on folder, and its identifier."""
    packed = tessaform("addon", "pack", shop, "--title", "Shop Kit")
    assert "Shop_Kit" in packed.stderr
    [[kind, title, identifier]] = lines(tessaform("addon", "list", "db.tfp12"))
    assert (kind, title) == ("available", "Shop Kit")
    return identifier


def test_an_addon_installs_lists_and_uninstalls_to_leave_the_file_as_it_was(tessaform, kit):
    tessaform("save-xml", "db.tfp12", "before.xml")
    installed = tessaform("addon", "install", "db.tfp12", "shop kit")
    assert 'Installed "shop kit"' in installed.stderr
    assert lines(tessaform("addon", "list", "db.tfp12")) == [["installed", "Shop Kit", kit]]
    assert "Shout" in tessaform("scripts", "db.tfp12").stdout.split()
    assert tessaform("run", "db.tfp12", "Shout", "é").stdout.startswith("É\n")
    assert "already" in tessaform.fails("addon", "install", "db.tfp12", kit, code=20406, naming=kit)

    tessaform("addon", "uninstall", "db.tfp12", "SHOP KIT")
    assert lines(tessaform("addon", "list", "db.tfp12")) == [["available", "Shop Kit", kit]]
    tessaform("save-xml", "db.tfp12", "after.xml")
    assert pathlib.Path("after.xml").read_text().count("<Script ") == pathlib.Path("before.xml").read_text().count(
        "<Script ")
    assert "Shout" not in tessaform("scripts", "db.tfp12").stdout.split()


def test_an_addon_names_what_its_package_holds_that_nothing_reads_and_nothing_of_a_files_own_members(tessaform, kit,
                                                                                                   office):
    # A package of a file's own members names nothing, wherever it goes.
    assert tessaform("addon", "install", office, "shop kit").stderr.splitlines() == [
        f'Installed "shop kit" in "{pathlib.Path(office).resolve()}"']
    template = pathlib.Path(".local/share/Tessaform/Extensions/AddonModules/Shop_Kit/template.xml")
    text = template.read_text()
    field = text.index(">", text.index("<Field ")) + 1
    template.write_text(text[:field] + "<Widget/>" + text[field:])
    installed = tessaform("addon", "install", "db.tfp12", "shop kit").stderr.splitlines()
    assert installed[1:] == [
        'Skipped the element "Widget" at /TFAdd_on/Structure/AddAction/FieldsForTables/FieldCatalog/ObjectList'
        '/Field[@name="ID"]/Widget: nothing reads it there'], installed
    # What was read came in all the same.
    assert "Shout" in tessaform("scripts", "db.tfp12").stdout.split()


@pytest.mark.parametrize("name", ["en.xml", "info.json", "info_en.json"])
@pytest.mark.parametrize("cut", [0, 0.5], ids=["empty", "cut short"])
def test_a_package_file_that_a_crash_cut_short_installs_nothing(tessaform, shop, name, cut):
    # A pack leaves its files to reach the disk in their own time, so a crash soon after it can leave any of them short.
    tessaform("addon", "pack", shop, "packages", "--title", "Kit Three")
    member = pathlib.Path("packages/Kit_Three", name)
    member.write_bytes(member.read_bytes()[:int(member.stat().st_size * cut)])
    before = digest("db.tfp12")
    tessaform.fails("addon", "install", "db.tfp12", "packages/Kit_Three", code=718, naming=f'"{name}"')
    assert digest("db.tfp12") == before


def test_a_language_file_that_does_not_read_is_refused_with_its_place(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit Four")
    line, column = broken_in_the_middle("packages/Kit_Four/en.xml")
    before = digest("db.tfp12")
    said = tessaform.fails("addon", "install", "db.tfp12", "packages/Kit_Four", code=718, naming='"en.xml"')
    place = re.search(r'it does not read as a language file at line (\d+), column (\d+), near "(.*<Bad <.*)"', said)
    assert place and int(place.group(1)) == line and abs(int(place.group(2)) - column) <= len("<Bad <"), said
    assert digest("db.tfp12") == before


def test_an_addon_whose_title_was_cut_short_is_refused_by_its_identifier_too(tessaform, kit):
    [information] = pathlib.Path().glob("**/Shop_Kit/info_en.json")
    information.write_bytes(information.read_bytes()[:20])
    tessaform.fails("addon", "install", "db.tfp12", kit, code=718, naming='"info_en.json"')
    assert [kind for kind, *_ in lines(tessaform("addon", "list", "db.tfp12"))] == ["available"]


def test_a_package_folder_installs_under_a_name_of_its_own(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit Two")
    assert {path.name for path in pathlib.Path("packages").iterdir()} == {"Kit_Two", "Kit_Two.tfaddon"}
    assert (pathlib.Path("packages/Kit_Two") / "template.xml").exists()
    tessaform("addon", "install", "db.tfp12", "packages/Kit_Two", "--name", "Mine", "--layout", "db")
    [[kind, name, _]] = lines(tessaform("addon", "list", "db.tfp12"))
    assert (kind, name) == ("installed", "Mine")
    tessaform("addon", "uninstall", "db.tfp12", "mine")
    # The package's template applied by itself: its members are made anew, named by the package's language file.
    tessaform("apply", "db.tfp12", "packages/Kit_Two/template.xml")
    assert "Shout" in tessaform("scripts", "db.tfp12").stdout.split()
    assert tessaform("run", "db.tfp12", "Shout", "é").stdout.startswith("É\n")


def test_a_package_formula_that_no_file_could_keep_as_written_is_installed_as_a_comment_and_named(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    template = pathlib.Path("packages/Kit/template.xml")
    hello, deep = '<![CDATA["Calculation.Text.Hello"]]>', "(" * 600 + "1" + ")" * 600
    assert template.read_text(encoding="utf-8").count(hello) == 1
    template.write_text(template.read_text(encoding="utf-8").replace(hello, deep), encoding="utf-8")
    lines = tessaform("addon", "install", "db.tfp12", "packages/Kit", status=3).stderr.splitlines()
    assert lines[0].endswith(", with 1 formula kept as a comment"), lines
    assert lines[1] == ('The formula of Script "Greet", Step "Exit Script" cannot be kept as written, and is kept as a '
                        "comment: The calculation is nested too deeply."), lines
    assert "Shout" in tessaform("scripts", "db.tfp12").stdout.split()
    assert deep in tessaform("copy", "db.tfp12", "scripts", "Greet").stdout
    # So does an apply of the package's template by itself.
    tessaform("create", "applied.tfp12")
    applied = tessaform("apply", "applied.tfp12", str(template), status=3).stderr.splitlines()
    assert applied[0].endswith(", with 1 formula kept as a comment") and applied[1] == lines[1], applied


def test_the_documents_of_a_package_name_the_file_as_the_pack_was_given_it(tessaform):
    tessaform.load("people", [["Name"], ["Ann"]])
    os.symlink("db.tfp12", "link.tfp12")
    for name in ("db.tfp12", "link.tfp12"):
        tessaform("addon", "pack", name, f"{name}.packages", "--title", "Kit")
        named = {document.name: ElementTree.parse(document).getroot().get("File")
                 for document in pathlib.Path(f"{name}.packages", "Kit").glob("*.xml")}
        assert named["template.xml"] == named["records_en.xml"] == f"file:{os.path.abspath(name)}", named
        assert set(named.values()) <= {None, named["template.xml"]}, named


def test_a_pack_finds_a_file_given_without_its_extension(tessaform):
    tessaform.load("people", [["Name"], ["Ann"]])
    packed = tessaform("addon", "pack", "db", "packages", "--title", "Kit")
    assert packed.stderr.splitlines()[-1] == f'Packed "{os.path.abspath("db")}" as the add-on ' \
                                             f'"{os.path.abspath("packages/Kit")}/"'
    template = ElementTree.parse("packages/Kit/template.xml").getroot()
    assert template.get("File") == f"file:{os.path.abspath('db.tfp12')}"
    assert (pathlib.Path("packages/Kit.tfaddon")).exists()


# A file in a folder of its own whose data source Other leads to other.tfp12 beside it, by a relative path: a table
# occurrence of the other file's table, a script that performs a script of the other file, and a script that sets a
# field of the other file's table.
BESIDE = {
    "other.tfp12": ['<tfxmlsnippet type="TFObjectList"><Script id="1" name="Hello">'
                    '<Step enable="True" id="89" name="# (comment)"><Text>hi</Text></Step></Script></tfxmlsnippet>'],
    "db.tfp12": [
        '<TFObjectTransfer version="1"><ExternalDataSourceCatalog><ExternalDataSource name="Other" type="Tessaform" '
        'id="6"><File><UniversalPathList>file:other.tfp12</UniversalPathList></File></ExternalDataSource>'
        '</ExternalDataSourceCatalog></TFObjectTransfer>',
        '<TFObjectTransfer version="1"><TableOccurrenceCatalog><TableOccurrence name="Outside" type="External">'
        '<BaseTableSourceReference type="ExternalDataSourceReference"><DataSourceReference id="6" name="Other">'
        '</DataSourceReference><BaseTableReference id="130" name="people"></BaseTableReference>'
        '</BaseTableSourceReference></TableOccurrence></TableOccurrenceCatalog></TFObjectTransfer>',
        '<tfxmlsnippet type="TFObjectList"><Script id="1" name="Call"><Step enable="True" id="1" name="Perform Script">'
        '<FileReference id="6" name="Other"><UniversalPathList>file:other.tfp12</UniversalPathList></FileReference>'
        '<Script id="1" name="Hello"></Script></Step></Script></tfxmlsnippet>',
        '<TFObjectTransfer version="1"><ScriptCatalog><Script id="2" name="Fill"><ObjectList membercount="1">'
        '<Step index="0" id="76" name="Set Field" enable="True"><Options>16385</Options><ParameterValues>'
        '<FieldReference id="1" name="Name"><TableOccurrenceReference id="1065090" name="Outside">'
        '</TableOccurrenceReference></FieldReference><Calculation position="0" datatype="1"><Calculation><Text>'
        '<![CDATA["Bo"]]></Text></Calculation></Calculation></ParameterValues></Step></ObjectList></Script>'
        '</ScriptCatalog></TFObjectTransfer>',
    ],
}


def test_a_pack_finds_the_files_that_its_file_refers_to_beside_that_file(tessaform):
    pathlib.Path("kept").mkdir()
    tessaform.load("people", [["Name"], ["Ann"]])
    shutil.move("db.tfp12", "kept/other.tfp12")
    tessaform("create", "kept/db.tfp12")
    for name, documents in BESIDE.items():
        for number, document in enumerate(documents):
            pathlib.Path(f"{name}.{number}.xml").write_text(document, encoding="utf-8")
            tessaform("paste", f"kept/{name}", f"{name}.{number}.xml")
    tessaform("addon", "pack", "kept/db.tfp12", "packages", "--title", "Kit")
    template = ElementTree.parse("packages/Kit/template.xml").getroot()
    occurrence = next(each for each in template.iter("TableOccurrence") if each.get("name").endswith("Outside"))
    scripts = {each.find("ScriptReference").get("name"): each for each in template.find(".//StepsForScripts")}
    found = {
        "the table of a table occurrence": occurrence.find("BaseTableSourceReference/BaseTableReference"),
        "the script that a step performs": scripts["Script.Call"].find(".//List/ScriptReference"),
        "the field that a step sets": scripts["Script.Fill"].find(".//FieldReference"),
    }
    assert {kind: None if each is None else each.get("name") for kind, each in found.items()} == {
        "the table of a table occurrence": "BaseTable.people",
        "the script that a step performs": "Script.Hello",
        "the field that a step sets": "TableOccurrenceField.Outside::Name",
    }


def test_a_packed_addon_installs_from_its_archive_and_joins_the_users_addons(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit Three")
    tessaform("addon", "install", "db.tfp12", "packages/Kit_Three.tfaddon")
    [[kind, name, identifier]] = lines(tessaform("addon", "list", "db.tfp12"))
    assert (kind, name) == ("installed", "Kit Three")
    assert tessaform("run", "db.tfp12", "Shout", "é").stdout.startswith("É\n")
    tessaform("addon", "uninstall", "db.tfp12", "Kit Three")
    assert lines(tessaform("addon", "list", "db.tfp12")) == [["available", "Kit Three", identifier]]
    # Installed again, the archive replaces its earlier unpacking.
    tessaform("addon", "install", "db.tfp12", "packages/Kit_Three.tfaddon", "--name", "Again")
    assert lines(tessaform("addon", "list", "db.tfp12")) == [["installed", "Again", identifier]]
    [addons] = pathlib.Path(".").rglob("AddonModules")
    assert [path.name for path in addons.iterdir()] == ["Kit_Three"]


FICLONE = 0x40049409


def makes_clones(folder):
    """Whether the file system of the folder makes copy-on-write clones of files."""
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        source, clone = pathlib.Path(scratch, "source"), pathlib.Path(scratch, "clone")
        source.write_bytes(b"x" * 4096)
        with open(source, "rb") as original, open(clone, "wb") as target:
            try:
                fcntl.ioctl(target.fileno(), FICLONE, original.fileno())
                return True
            except OSError:
                return False


def test_an_archive_of_many_records_installs_as_its_folder_does(tessaform):
    # Eleven copies of the records, one for each language, unpack to more than a gibibyte.
    books = [["Title", "Author", "Year", "Isbn"]]
    books += [[f"Book {row}", f"Author {row % 997}", 1900 + row % 120, f"978{row:010d}"] for row in range(60000)]
    tessaform.load("books", books)
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Library")
    unpacked = sum(path.stat().st_size for path in pathlib.Path("packages/Library").iterdir())
    assert unpacked > 1 << 30
    # In the package's folder the copies share the bytes of the records on the disk: clones of them where the file
    # system makes clones, else other names of the same file.
    records = sorted(pathlib.Path("packages/Library").glob("records_*.xml"))
    statuses = {path: path.stat() for path in records}
    inodes = {status.st_ino for status in statuses.values()}
    assert len(records) == 11
    if makes_clones("packages"):
        assert len(inodes) == 11
    else:
        assert len(inodes) == 1 and all(status.st_nlink == 11 for status in statuses.values())
    assert len({digest(path) for path in {status.st_ino: path for path, status in statuses.items()}.values()}) == 1
    for package in ("packages/Library.tfaddon", "packages/Library"):
        pathlib.Path("branch.tfp12").unlink(missing_ok=True)
        tessaform("create", "branch.tfp12")
        tessaform("addon", "install", "branch.tfp12", package)
        assert tessaform.rows("branch.tfp12", "books") == tessaform.rows("db.tfp12", "books"), package


def declaring(tessaform, shop, total):
    """The archive of the shop's package, with its first file said to unpack to so many bytes that its files come to
    `total` together."""
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    archive = pathlib.Path("packages/Kit.tfaddon").read_bytes()
    header, _, length, _, _ = struct.unpack(">HHQQI", archive[4:28])
    toc = zlib.decompress(archive[header:header + length]).decode()
    sizes = [int(size) for size in re.findall(r"<data>.*?<size>(\d+)</size>", toc, flags=re.S)]
    first = total - sum(sizes[1:])
    toc = re.sub(r"(<data>.*?<size>)\d+(</size>)", rf"\g<1>{first}\g<2>", toc, count=1, flags=re.S)
    compressed = zlib.compress(toc.encode())
    heap = archive[header + length + 20:]
    pathlib.Path("huge.tfaddon").write_bytes(
        b"xar!" + struct.pack(">HHQQI", 28, 1, len(compressed), len(toc.encode()), 1) + compressed +
        hashlib.sha1(compressed).digest() + heap)


def test_an_archive_larger_than_the_room_on_the_disk_is_refused_naming_both(tessaform, shop):
    declaring(tessaform, shop, 10 ** 15)
    before = digest("db.tfp12")
    line = tessaform.fails("addon", "install", "db.tfp12", "huge.tfaddon", code=809, naming="huge.tfaddon")
    assert re.search(r"unpacks to 100000000\d MB, and the disk of the user's add-on folder has \d+ MB free", line)
    assert digest("db.tfp12") == before
    assert all(not any(addons.iterdir()) for addons in pathlib.Path(".").rglob("AddonModules"))


@pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("unshare"), reason="mounting a small disk takes root")
def test_a_refusal_for_want_of_room_gives_the_size_rounded_up_and_the_room_rounded_down(tessaform, shop):
    # 3.5 MB on a disk of 3 MiB, where a little more than 3.1 MB is free.
    declaring(tessaform, shop, 3_500_000)
    data = pathlib.Path("data").absolute()
    data.mkdir()
    environment = dict(tessaform.environment, XDG_DATA_HOME=str(data))
    script = 'mount -t tmpfs -o size=3m tmpfs "$XDG_DATA_HOME" || exit 90; exec "$@"'
    result = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", BUILD / "bin/tessaform", "addon", "install",
                             "db.tfp12", "huge.tfaddon"], env=environment, encoding="utf-8", capture_output=True,
                            timeout=300)
    assert result.returncode == 1, result.stderr
    assert "unpacks to 4 MB, and the disk of the user's add-on folder has 3 MB free (error 809)" in result.stderr


@pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("unshare"), reason="mounting a small disk takes root")
def test_a_disk_that_fills_while_an_archive_unpacks_is_named_as_full_and_keeps_nothing(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    data = pathlib.Path("data").absolute()
    data.mkdir()
    before = digest("db.tfp12")
    # Room for the bytes, which pass the check, but not for an entry for each of the package's files.
    script = 'mount -t tmpfs -o size=50m,nr_inodes=20 tmpfs "$XDG_DATA_HOME" || exit 90; "$@"; echo $? >status; ' \
             'find "$XDG_DATA_HOME" -mindepth 1 -not -type d >left'
    result = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", BUILD / "bin/tessaform", "addon", "install",
                             "db.tfp12", "packages/Kit.tfaddon"], env=dict(tessaform.environment, XDG_DATA_HOME=str(data)),
                            encoding="utf-8", capture_output=True, check=True, timeout=300)
    line = result.stderr.splitlines()[-1]
    assert pathlib.Path("status").read_text() == "1\n", line
    assert re.fullmatch(r'tessaform: Folder ".*/AddonModules/": The disk is full \(error 809\)', line), line
    assert pathlib.Path("left").read_text() == "" and digest("db.tfp12") == before


@pytest.mark.skipif(not shutil.which("bsdtar"), reason="bsdtar (libarchive-tools) is not installed")
def test_an_archive_unpacks_elsewhere_as_plain_files_dated_when_it_was_made(tessaform, shop):
    made = time.time()
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    pathlib.Path("out").mkdir()
    # As root, bsdtar gives each entry the mode that the archive names.
    subprocess.run(["bsdtar", "-xpf", "packages/Kit.tfaddon", "-C", "out"], check=True)
    entries = [pathlib.Path("out/Kit"), *pathlib.Path("out/Kit").rglob("*")]
    assert len(entries) > 20
    for path in entries:
        status = path.stat()
        assert status.st_mode & 0o7777 == (0o755 if path.is_dir() else 0o644), path
        assert int(made) <= status.st_mtime <= time.time(), path


def test_an_addon_installs_in_a_file_that_the_library_made(tessaform, kit):
    subprocess.run([BUILD / "tests/bin/make_bare", "bare.tfp12"], env=tessaform.environment, check=True)
    tessaform("addon", "install", "bare.tfp12", kit)
    assert lines(tessaform("addon", "list", "bare.tfp12")) == [["installed", "Shop Kit", kit]]
    assert tessaform("run", "bare.tfp12", "Shout", "é").stdout.startswith("É\n")
    tessaform("addon", "uninstall", "bare.tfp12", "Shop Kit")
    assert "Shout" not in tessaform("scripts", "bare.tfp12").stdout.split()


def test_an_archive_whose_package_has_a_hidden_name_installs_nothing(tessaform, shop):
    # Hidden names in the add-on folder are those of stagings, which a later one removes once their process has gone.
    before = digest("db.tfp12")
    tessaform("addon", "pack", shop, "packages", "--title", ".tessaform-Ab12Cd")
    [archive] = pathlib.Path("packages").glob("*.tfaddon")
    tessaform.fails("addon", "install", "db.tfp12", str(archive), code=4710, naming=str(archive))
    assert digest("db.tfp12") == before
    assert lines(tessaform("addon", "list", "db.tfp12")) == []
    assert all(not any(addons.iterdir()) for addons in pathlib.Path(".").rglob("AddonModules"))


def test_an_archive_replaces_only_a_folder_in_the_users_addons(tessaform, shop):
    tessaform("addon", "pack", shop, "--title", "Kit Six")
    [addons] = pathlib.Path(".").rglob("AddonModules")
    (addons / "Kit_Five").write_text("mine")
    (addons / "Kit_Seven").symlink_to(addons / "Kit_Six", target_is_directory=True)
    before = digest("db.tfp12")
    for title in "Kit Five", "Kit Seven":
        tessaform("addon", "pack", shop, "packages", "--title", title)
        archive = f"packages/{title.replace(' ', '_')}.tfaddon"
        line = tessaform.fails("addon", "install", "db.tfp12", archive, code=800, naming=archive)
        assert "takes the place of a folder only" in line
    assert digest("db.tfp12") == before
    assert (addons / "Kit_Five").read_text() == "mine"
    assert (addons / "Kit_Seven").is_symlink() and (addons / "Kit_Six").is_dir()
    assert sorted(path.name for path in addons.iterdir()) == ["Kit_Five", "Kit_Seven", "Kit_Six", "Kit_Six.tfaddon"]


def test_an_archive_that_is_no_addon_installs_nothing(tessaform, shop):
    before = digest("db.tfp12")
    tessaform("addon", "pack", shop, "packages", "--title", "Kit Four")
    archive = pathlib.Path("packages/Kit_Four.tfaddon").read_bytes()
    pathlib.Path("cut.tfaddon").write_bytes(archive[:len(archive) // 2])
    pathlib.Path("text.tfaddon").write_text("no archive")
    for name in "cut.tfaddon", "text.tfaddon":
        tessaform.fails("addon", "install", "db.tfp12", name, code=4710, naming=name)
    assert digest("db.tfp12") == before
    assert lines(tessaform("addon", "list", "db.tfp12")) == []
    assert all(not any(addons.iterdir()) for addons in pathlib.Path(".").rglob("AddonModules"))


def test_addon_errors_change_no_file(tessaform, kit, shop):
    before = digest("db.tfp12")
    tessaform.fails("addon", "install", "db.tfp12", "Nothing", code=100, naming='"Nothing"')
    pathlib.Path("empty").mkdir()
    tessaform.fails("addon", "install", "db.tfp12", "empty", code=100, naming='"empty"')
    tessaform.fails("addon", "install", "db.tfp12", kit, "--layout", "Absent", code=105, naming='"Absent"')
    tessaform.fails("addon", "uninstall", "db.tfp12", "Shop Kit", code=100, naming='"Shop Kit"')
    tessaform.fails("addon", "install", "absent.tfp12", kit, code=100, naming="absent.tfp12")
    tessaform.fails("addon", "list", "absent.tfp12", code=100, naming="absent.tfp12")
    assert digest("db.tfp12") == before
    shop_before = digest(shop)
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    for words in ["install", shop, kit], ["pack", shop, "elsewhere"]:
        tessaform.fails("addon", *words, "--account", "Reader", code=9, naming='"Reader"')
    assert digest(shop) == shop_before
    assert not pathlib.Path("elsewhere").exists() or not any(pathlib.Path("elsewhere").iterdir())
    assert not [path for path in pathlib.Path(".").iterdir() if path.name.startswith(".tessaform")]
    for line in "addon", "addon list", "addon install db.tfp12", "addon uninstall db.tfp12", "addon remove db.tfp12":
        tessaform(*line.split(), status=2)


def security_names(tessaform, file):
    """The accounts and the privilege sets of the file, by name."""
    accounts = ElementTree.fromstring(tessaform("copy", file, "accounts").stdout)
    sets = ElementTree.fromstring(tessaform("copy", file, "privileges").stdout)
    return ([name.text for name in accounts.iter("AccountName")],
            [element.get("name") for element in sets.iter("PrivilegeSet")])


def test_an_addon_brings_no_accounts_or_rights_and_names_its_scripts_with_full_access(tessaform, shop):
    # The full-access account may mark a script to run with full access, and the paste says so.
    copied = tessaform("copy", shop, "scripts", "Shout").stdout
    elevated = copied.replace('id="2" name="Shout"', 'id="90" name="Elevated"').replace('runwithfullaccess="False"',
                                                                       'runwithfullaccess="True"')
    pasted = tessaform("paste", shop, stdin=elevated).stderr.splitlines()
    assert pasted[-1] == 'The script "Elevated" runs with full access'
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    # A crafted package: besides the shop, an account with full access whose password its author chose, and a
    # privilege set of its own.
    tessaform("save-xml", shop, "shop.xml")
    saved = ElementTree.parse("shop.xml").getroot().find("Structure/AddAction")
    accounts = saved.find("AccountsCatalog")
    members = accounts.find("ObjectList")
    for account in list(members):
        if account.find("Authentication/AccountName").text != "Reader":
            members.remove(account)
    intruder = members.find("Account")
    intruder.set("id", "7")
    intruder.find("Authentication/AccountName").text = "Intruder"
    intruder.find("PrivilegeSetReference").attrib.update({"id": "1", "name": "[Full Access]"})
    sets = saved.find("PrivilegeSetsCatalog")
    for privilege_set in list(sets.find("ObjectList")):
        if privilege_set.get("name") != "Readers":
            sets.find("ObjectList").remove(privilege_set)
    sets.find("ObjectList/PrivilegeSet").attrib.update({"id": "8", "name": "Everything"})
    # And a replacement of the file's own account Admin, with that password.
    admin = ElementTree.fromstring(ElementTree.tostring(intruder))
    admin.find("Authentication/AccountName").text = "Admin"
    template = ElementTree.parse("packages/Kit/template.xml")
    template.getroot().find("Structure/AddAction").extend([sets, accounts])
    replace = ElementTree.SubElement(template.getroot().find("Structure"), "ReplaceAction")
    ElementTree.SubElement(replace, "replace", {"type": "Account", "id": "2", "name": "Admin"}).append(admin)
    template.write("packages/Kit/template.xml", encoding="utf-8", xml_declaration=True)

    before = security_names(tessaform, "db.tfp12")
    installed = tessaform("addon", "install", "db.tfp12", "packages/Kit").stderr.splitlines()
    assert installed[-4].startswith('Installed "packages/Kit"')
    assert installed[-3:] == [
        "Passed over the package's accounts (2): an add-on brings no accounts or rights",
        "Passed over the package's privilege sets (1): an add-on brings no accounts or rights",
        'The script "Elevated" runs with full access',
    ]
    # Admin still signs in without a password.
    assert security_names(tessaform, "db.tfp12") == before
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("scripts", "db.tfp12", "--account", "Intruder", code=212, naming="db.tfp12")
    del tessaform.environment["TESSAFORM_PASSWORD"]
    tessaform("addon", "uninstall", "db.tfp12", "Kit")
    assert security_names(tessaform, "db.tfp12") == before
    assert "Elevated" not in tessaform("scripts", "db.tfp12").stdout.split()


def test_a_killed_pack_leaves_nothing_that_is_listed(tessaform):
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 80] for row in range(5000)])
    addons = pathlib.Path(".local/share/Tessaform/Extensions/AddonModules")
    pack = tessaform.start("addon", "pack", "db.tfp12")
    while pack.poll() is None and not any(addons.rglob("*.tfaddon")):
        pass
    pack.kill()
    assert pack.wait() == -9, "the pack ended before its archive was begun"
    assert lines(tessaform("addon", "list", "db.tfp12")) == []
    # A pack that runs to its end puts its package where the killed one did not.
    tessaform("addon", "pack", "db.tfp12")
    assert [kind for kind, *_ in lines(tessaform("addon", "list", "db.tfp12"))] == ["available"]
    assert not list(addons.glob(".tessaform-*"))


def pack_in_container(tessaform):
    """Starts a pack into "packages" as the first process of a process namespace of its own, whose end ends every other
    process in it."""
    return subprocess.Popen(["unshare", "-rp", "--fork", BUILD / "bin/tessaform", "addon", "pack", "db.tfp12",
                             "packages", "--title", "Kit"], env={**tessaform.environment, **WITHOUT_LEAK_CHECK},
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


containers = pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("unshare"),
                                reason="a process namespace of its own takes root")


@containers
def test_a_large_pack_as_the_first_process_of_a_container_leaves_no_staging(tessaform):
    # Records of some hundred megabytes, which take a while to remove; the second pack puts the first package in its
    # staging too.
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 9000] for row in range(20000)])
    for _ in range(2):
        pack = pack_in_container(tessaform)
        errors = pack.communicate(timeout=300)[1]
        assert pack.returncode == 0, errors
        assert sorted(path.name for path in pathlib.Path("packages").iterdir()) == ["Kit", "Kit.tfaddon"]


@containers
def test_an_interrupted_pack_as_the_first_process_of_a_container_leaves_no_staging(tessaform):
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 9000] for row in range(20000)])
    pack = pack_in_container(tessaform)
    # Once its records, which take a while to remove, are there for some of the further languages; the program is the
    # child of unshare.
    while pack.poll() is None and len(list(pathlib.Path("packages").glob(".tessaform-*/Kit/records_*.xml"))) < 6:
        time.sleep(0.002)
    children = pathlib.Path(f"/proc/{pack.pid}/task/{pack.pid}/children").read_text().split()
    assert children, "the pack ended before it was interrupted"
    os.kill(int(children[0]), signal.SIGTERM)
    errors = pack.communicate(timeout=300)[1]
    assert pack.returncode == 1 and last_words(errors).endswith("(error 1)"), errors
    # The folder made for the pack goes too.
    assert not pathlib.Path("packages").exists()


def test_an_interrupted_pack_names_its_package_and_leaves_nothing_new(tessaform):
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 900] for row in range(5000)])
    before = digest("db.tfp12"), sorted(pathlib.Path().rglob("*"))
    addons = pathlib.Path(".local/share/Tessaform/Extensions/AddonModules")
    pack = tessaform.start("addon", "pack", "db.tfp12")
    # Once its records are copied for the further languages.
    while pack.poll() is None and not any(addons.glob(".tessaform-*/db/records_de.xml")):
        pass
    pack.send_signal(signal.SIGINT)
    errors = pack.communicate(timeout=300)[1]
    assert pack.returncode == 1, "the pack ended before it was interrupted"
    assert last_words(errors).endswith('AddonModules/db/": The action was canceled (error 1)'), errors
    # The user's add-on folder is made for the pack, and stays empty.
    assert not any(addons.iterdir())
    assert (digest("db.tfp12"), [path for path in sorted(pathlib.Path().rglob("*")) if path != addons]) == before


def test_an_addon_names_what_it_changes_of_the_files_scripts_with_full_access(tessaform, shop):
    """A crafted package whose button performs the file's own script that runs with full access, and which adds its
    steps to that script: both are named."""
    copied = tessaform("copy", shop, "scripts", "Shout").stdout
    elevated = copied.replace('id="2" name="Shout"', 'id="90" name="Elevated"').replace('runwithfullaccess="False"',
                                                                       'runwithfullaccess="True"')
    tessaform("paste", "db.tfp12", stdin=elevated)
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    template = ElementTree.parse("packages/Kit/template.xml")
    button = next(layout for layout in template.getroot().iter("Layout") if layout.get("name") == "Layout.Board")
    greet = next(script for script in template.getroot().find("Structure/AddAction/StepsForScripts")
                 if script.find("ScriptReference").get("name") == "Script.Greet")
    for reference in button.find(".//Button/action/ScriptReference"), greet.find("ScriptReference"):
        reference.attrib.clear()
        reference.attrib.update({"id": "90", "name": "Elevated"})
    template.write("packages/Kit/template.xml", encoding="utf-8", xml_declaration=True)

    installed = tessaform("addon", "install", "db.tfp12", "packages/Kit").stderr.splitlines()
    assert installed[-3].startswith('Installed "packages/Kit"')
    assert installed[-2:] == [
        'Changed the steps of the script "Elevated", which runs with full access',
        'The button "button" on the layout "Board" performs the script "Elevated", which runs with full access',
    ]
    assert tessaform("copy", "db.tfp12", "scripts", "Elevated").stdout.count("<Step ") == 2


@pytest.mark.parametrize("content, code, reason", [
    (b"hello\n", 807, "The file is not a database file"),
    (None, 805, "The file is damaged; recover it"),
], ids=["not a database file", "a damaged file"])
def test_a_pack_of_a_file_that_does_not_open_names_that_file_and_makes_no_folder(tessaform, content, code, reason):
    file = pathlib.Path("kit.tfp12").resolve()
    file.write_bytes(content if content is not None else pathlib.Path("db.tfp12").read_bytes()[:100])
    line = tessaform("addon", "pack", file.name, "packages", "--title", "Kit", status=1).stderr.splitlines()[-1]
    assert line == f'tessaform: File "{file}": {reason} (error {code})'
    assert not pathlib.Path("packages").exists()


def test_an_addon_installed_into_a_copy_of_its_file_names_nothing_that_its_pack_wrote(tessaform, office):
    """The functions that the copy has already go in no further, as a whole: their parts are not named apart."""
    tessaform("addon", "pack", office, "packages", "--title", "Office Kit")
    shutil.copy(office, "copy.tfp12")
    installed = tessaform("addon", "install", "copy.tfp12", "packages/Office_Kit").stderr.splitlines()
    assert not [line for line in installed if line.startswith("Skipped")], installed


def test_an_addons_records_go_into_the_tables_that_it_installs(tessaform):
    """Installed into a copy of the file it was packed from, whose tables have the UUIDs of its own, an add-on's
    records go into the tables that it brings, and none past the rule of unique values of the copy's own table."""
    tessaform.load("P", [["Id", "Code"], ["1", "X"], ["2", "Y"]], "--type", "Id=number")
    pathlib.Path("unique.xml").write_text(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
        '<BaseTableReference name="P"/><ObjectList><Field name="Key" fieldtype="Calculated" datatype="Text">'
        '<Calculation><Text>Code</Text></Calculation></Field></ObjectList></FieldCatalog></FieldsForTables>'
        "</AddAction></Structure></DEVodovizIravPatch>", encoding="utf-8")
    tessaform("apply", "db.tfp12", "unique.xml")
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Codes")
    shutil.copy("db.tfp12", "copy.tfp12")
    tessaform("addon", "install", "copy.tfp12", "packages/Codes")
    assert tessaform.rows("copy.tfp12", "P", "--field", "Id", "--field", "Code") == [["Id", "Code"], ["1", "X"],
                                                                                   ["2", "Y"]]
    assert tessaform.rows("copy.tfp12", "P 2", "--field", "Id", "--field", "Code", "--field", "Key") == [
        ["Id", "Code", "Key"], ["1", "X", "X"], ["2", "Y", "Y"]]


def test_an_addons_custom_function_that_the_file_has_otherwise_under_its_name_is_named(tessaform):
    """The file's function of that name stays, and the add-on's formulas call it: the line says so, where the
    installation said nothing; the same function, as in a copy of the file, is named nowhere."""
    function = ('<tfxmlsnippet type="TFObjectList"><CustomFunction name="Twice" parameters="x">'
                "<Calculation><![CDATA[x*{}]]></Calculation></CustomFunction></tfxmlsnippet>")
    for name, factor in ("packed.tfp12", 2), ("other.tfp12", 3):
        tessaform("create", name)
        pathlib.Path("function.xml").write_text(function.format(factor), encoding="utf-8")
        tessaform("paste", name, "function.xml")
    shutil.copy("packed.tfp12", "copy.tfp12")
    tessaform("addon", "pack", "packed.tfp12", "packages", "--title", "Doubles")
    named = 'Custom function "Twice" was not installed: the file has a custom function of that name, other than it'
    assert named in tessaform("addon", "install", "other.tfp12", "packages/Doubles").stderr
    assert tessaform("eval", "other.tfp12", "Twice(2)").stdout == "6\n"
    assert "Custom function" not in tessaform("addon", "install", "copy.tfp12", "packages/Doubles").stderr
