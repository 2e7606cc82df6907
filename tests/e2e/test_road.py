"""The road of docs/text-solutions.md on the solution that MakeShop.cpp makes through the library: changed in each
catalog in turn, saved, patched, and the patch applied to a copy made from the first save."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

CHANGE_SHOP = pathlib.Path(os.environ["TF_BUILD_DIR"]).resolve() / "tests/bin/change_shop"

# In this order: each later change may name what an earlier one renamed. "import" and "pack" are the program's own; a
# package gives the catalogs UUIDs, which the saves before it lack, and the fields change after it.
CHANGES = [
    "sources",  # a new data source
    "source-path",  # the data source changed
    "file-access",  # a file that may use this one
    "file-access",  # its names changed
    "tables",  # Invoices renamed Bills
    "occurrences",  # Customers renamed Clients
    "relationships",
    "functions",
    "value-lists",  # a new list
    "value-lists",  # the list changed
    "scripts",  # one new, one with another step
    "layouts",  # Board renamed Dashboard, a text added to Customers
    "themes",  # a named style of the theme
    "library",  # a picture on a layout
    "library",  # another beside it
    "library",  # the first gone
    "themes",  # the named style renamed
    "persistent-stores",  # a value that a script keeps
    "persistent-stores",  # the value changed
    "privileges",  # Readers tightened, Clerks new
    "extended-privileges",  # a built-in one for Readers, and one of the solution's own
    "menus",  # a new menu
    "menus",  # its title changed
    "accounts",  # Reader's switched off, Clerk's new
    "import",  # a table added by an import
    "pack",  # an add-on package of the file
    "fields",  # a field added, another renamed
    # Again in catalogs that the package gave UUIDs.
    "library",
    "file-access",
    "persistent-stores",
]


def identity_aside(path):
    """The document without what each file gives its members anew: the times and the UUIDs, and the hashes of them."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    text = re.sub(r' (timestamp|File|UUID|modifications|accountName|userName|hash)="[^"]*"', "", text)
    text = re.sub(r"<UUID[^>]*>[^<]*</UUID>", "<UUID/>", text)
    return re.sub(r"<SourceUUID>[^<]*</SourceUUID>", "", text)


def change(tessaform, file, word):
    if word == "import":
        pathlib.Path("Things.csv").write_text("Thing,Count\nbolt,12\n")
        tessaform("import", file, "Things.csv")
    elif word == "pack":
        tessaform("addon", "pack", file, "packages")
    else:
        subprocess.run([CHANGE_SHOP, file, word], env=tessaform.environment, check=True)


def patched(tessaform, older, newer, file):
    """The save of `file` after the patch from `older` to `newer` was applied to it."""
    made = tessaform("patch", older, newer, "upgrade.xml")
    assert 'Wrote the patch "' in made.stderr
    assert "Applied" in tessaform("apply", file, "upgrade.xml").stderr
    saved = f"{pathlib.Path(file).stem}.xml"
    tessaform("save-xml", file, saved)
    return identity_aside(saved)


def test_each_change_of_a_solution_reaches_a_copy_made_from_its_first_save(tessaform, shop):
    tessaform("save-xml", shop, "first.xml")
    # The deployed copy follows release by release; each fresh copy takes the patch from the first save at once.
    tessaform("create", "deployed.tfp12", "--from", "first.xml")
    tessaform("save-xml", "deployed.tfp12", "deployed.xml")
    assert identity_aside("deployed.xml") == identity_aside("first.xml")
    previous = "first.xml"
    for step, word in enumerate(CHANGES):
        change(tessaform, shop, word)
        later = f"save-{step}.xml"
        tessaform("save-xml", shop, later)
        expected = identity_aside(later)
        if word != "pack":
            assert expected != identity_aside(previous), f"{word} changed nothing that a save shows"

        fresh = f"fresh-{step}.tfp12"
        tessaform("create", fresh, "--from", "first.xml")
        assert patched(tessaform, "first.xml", later, fresh) == expected, f"the patch up to {word}"
        assert patched(tessaform, previous, later, "deployed.tfp12") == expected, f"the release of {word}"
        previous = later
    assert tessaform("scripts", "deployed.tfp12").stdout == tessaform("scripts", shop).stdout
    assert tessaform("scripts", "deployed.tfp12", "Tally").stdout == tessaform("scripts", shop, "Tally").stdout


# Commands that only read, each given to a fresh copy of the shop that nothing has read before.
READERS = [
    ("copy", "{file}", "layouts"),
    ("copy", "{file}", "scripts"),
    ("copy", "{file}", "tables", "--classic"),
    ("export", "{file}", "rows.csv", "--layout", "Customers"),
    ("export", "{file}", "rows.xlsx", "--layout", "Invoices"),
    ("request", "{file}", '{"action":"read","layouts":"Customers","query":[{"City":"*"}]}'),
    ("request", "{file}", '{"action":"read","layouts":"Invoices"}'),
    ("request", "{file}", '{"action":"metaData","layouts":"Invoices"}'),
    ("run", "{file}", "Tally"),
    ("run", "{file}", "Shout", "x"),
    ("scripts", "{file}", "Tally"),
    ("css", "{file}", "Board"),
    ("eval", "{file}", "Customers::Name", "--layout", "Customers"),
]


@pytest.mark.parametrize("file", ["db.tfp12", "shop.tfp12"])
def test_saves_in_a_row_of_an_unchanged_file_are_the_same_document(tessaform, shop, file):
    for name in ("one.xml", "two.xml", "three.xml"):
        tessaform("save-xml", file, name)
    assert pathlib.Path("one.xml").read_bytes() == pathlib.Path("two.xml").read_bytes()
    assert pathlib.Path("two.xml").read_bytes() == pathlib.Path("three.xml").read_bytes()


@pytest.mark.parametrize("words", READERS, ids=lambda words: " ".join(words[:1] + words[2:3]))
def test_a_command_that_only_reads_changes_no_member(tessaform, master_shop, words):
    shutil.copy(master_shop, "fresh.tfp12")
    tessaform("save-xml", "fresh.tfp12", "untouched.xml")
    shutil.copy(master_shop, "fresh.tfp12")
    tessaform(*["fresh.tfp12" if word == "{file}" else word for word in words])
    tessaform("save-xml", "fresh.tfp12", "read.xml")
    assert pathlib.Path("read.xml").read_text(encoding="utf-8") == pathlib.Path("untouched.xml").read_text(
        encoding="utf-8")


def test_an_apply_names_a_file_access_entry_by_the_file_that_it_lets_in(tessaform, shop):
    """An entry that lets in another file than before names both."""
    tessaform("save-xml", shop, "first.xml")
    tessaform("create", "deployed.tfp12", "--from", "first.xml")
    for step, expected in enumerate(['Added the file access entry "Archive"',
                                     'The file access entry "Archive" lets in "Archive, Archive 2024" now']):
        change(tessaform, shop, "file-access")
        tessaform("save-xml", shop, f"save-{step}.xml")
        tessaform("patch", "first.xml" if step == 0 else "save-0.xml", f"save-{step}.xml", "upgrade.xml")
        applied = tessaform("apply", "deployed.tfp12", "upgrade.xml").stderr
        assert expected in applied
        assert 'entry ""' not in applied
