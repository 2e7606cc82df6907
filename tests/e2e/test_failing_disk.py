"""What the program does when the disk fails one of its calls, as strace's fault injection makes it fail, and what it
writes beside a file that others may plant links beside."""
import os
import pathlib
import shutil
import subprocess

import pytest

from conftest import BUILD

# Marks a test that fails the program's system calls.
fails_system_calls = pytest.mark.skipif(not shutil.which("strace"), reason="failing system calls takes strace")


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
