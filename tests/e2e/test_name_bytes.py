"""A file's name is its bytes: a name that is not UTF-8 is refused by name before any file is touched, and never leads
to the file whose name has U+FFFD in place of those bytes."""
import hashlib
import os
import pathlib
import shutil

import pytest

REPLACED = "clinic-\ufffd.tfp12"


def digest(name):
    return hashlib.sha256(pathlib.Path(os.fsdecode(name)).read_bytes()).hexdigest()


def refused(tessaform, *words, shown, **options):
    line = tessaform(*words, status=2, **options).stderr
    assert f'File "{shown}"' in line and "(error 11)" in line, line


def test_a_name_that_is_not_utf8_creates_no_file(tessaform):
    before = sorted(os.listdir(b"."))
    refused(tessaform, "create", b"clinic-\xe9.tfp12", shown="clinic-\\xE9.tfp12")
    assert sorted(os.listdir(b".")) == before


@pytest.mark.parametrize("words", [
    ("export", b"clinic-\xe8.tfp12", "rows.csv", "--layout", "people"),
    ("import", b"clinic-\xe8.tfp12", "people.csv"),
])
def test_a_name_that_is_not_utf8_opens_no_other_file(tessaform, words):
    tessaform.load("people", [["Name"], ["Ada"]])
    shutil.copy("db.tfp12", REPLACED)
    # The bytes of an existing file's name are refused too, not taken for a missing file.
    shutil.copy("db.tfp12", b"clinic-\xe8.tfp12")
    kept = {name: digest(name) for name in (REPLACED, b"clinic-\xe8.tfp12")}
    refused(tessaform, *words, shown="clinic-\\xE8.tfp12")
    assert {name: digest(name) for name in kept} == kept
    assert not os.path.exists("rows.csv")


def test_a_source_that_is_not_utf8_is_refused(tessaform):
    pathlib.Path("people-\ufffd.csv").write_text("Name\nAda\n")
    kept = digest("db.tfp12")
    refused(tessaform, "import", "db.tfp12", b"people-\xe9.csv", shown="people-\\xE9.csv")
    assert digest("db.tfp12") == kept


def test_a_name_in_a_folder_whose_name_is_not_utf8_is_refused_by_its_whole_path(tessaform):
    os.mkdir(b"d\xe9")
    refused(tessaform, "create", "x.tfp12", cwd=b"d\xe9", shown=f"{os.getcwd()}/d\\xE9/x.tfp12")
    assert os.listdir(b"d\xe9") == []


def test_an_addon_folder_that_is_not_utf8_is_refused(tessaform):
    tessaform("addon", "pack", "db.tfp12", "pkg-\ufffd")
    before = sorted(os.listdir(b"."))
    kept = digest("db.tfp12")
    refused(tessaform, "addon", "pack", "db.tfp12", b"pkg-\xe9", shown="pkg-\\xE9")
    refused(tessaform, "addon", "install", "db.tfp12", b"pkg-\xe9/db", shown="pkg-\\xE9/db")
    assert sorted(os.listdir(b".")) == before and digest("db.tfp12") == kept


@pytest.mark.parametrize("words", [
    ("import", "db.tfp12", "people.csv", "--table", b"people-\xe9"),
    ("import", "db.tfp12", "people.csv", "--type", b"Name\xe9=number"),
    ("export", "db.tfp12", "rows.csv", "--layout", b"people\xe9"),
    ("eval", "db.tfp12", b'"\xe9"'),
    ("copy", "db.tfp12", "tables", b"people\xe9"),
])
def test_a_text_that_is_not_utf8_names_no_other(tessaform, words):
    """A table, layout, field or formula of bytes that are not UTF-8 would be read with U+FFFD in their place, and
    name another one."""
    tessaform.load("people", [["Name"], ["Ada"]])
    kept = digest("db.tfp12")
    line = tessaform(*words, status=2).stderr
    assert '"' in line and "\\xE9" in line and "is not UTF-8" in line and "(error 17)" in line, line
    assert digest("db.tfp12") == kept and not os.path.exists("rows.csv")
