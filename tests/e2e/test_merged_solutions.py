"""A solution kept as text under git by two people: saves made in two folders, branches joined with git merge, the
joined folder made into a file, and the change from the merge base brought to a live file by patch."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from test_generated_solutions import build, comparable, fields_patch

# The records of the solution's tables, by the fields that both branches leave alone.
ROWS = [("AllT1", ["--field", "Id", "--field", "Name", "--field", "Amount"]),
        ("AllT2", ["--field", "Id", "--field", "Ref", "--field", "Note"])]


def documents(folder):
    """The documents of a split save, by name, as bytes."""
    return {path.name: path.read_bytes() for path in sorted(pathlib.Path(folder).iterdir())}


@pytest.mark.parametrize("seed", range(2))
def test_a_save_holds_nothing_of_the_folder_that_the_file_stands_in(tessaform, seed):
    build(tessaform, seed)
    saves = []
    for folder in "one", "deeper/two":
        os.makedirs(folder)
        file = shutil.copy("db.tfp12", folder)
        tessaform("save-xml", file, f"{folder}/split", "--split", "--records")
        tessaform("save-xml", file, f"{folder}/whole.xml", "--records")
        saves.append({**documents(f"{folder}/split"), "whole.xml": pathlib.Path(f"{folder}/whole.xml").read_bytes()})
    assert saves[0].keys() == saves[1].keys()
    for name, saved in saves[0].items():
        assert saved == saves[1][name], name
        # The file is named as beside its documents, and no folder of the machine goes into them.
        assert os.getcwd().encode() not in saved, name
    assert b' File="file:db.tfp12" ' in saves[0]["whole.xml"]


# Git as it comes, whatever the settings of the machine's user.
GIT = {**os.environ, "GIT_CONFIG_GLOBAL": os.devnull, "GIT_CONFIG_NOSYSTEM": "1"}


def git(*words, cwd="."):
    return subprocess.run(["git", *words], cwd=cwd, check=True, capture_output=True, encoding="utf-8", env=GIT).stdout


def clone(origin, folder):
    git("clone", "-q", origin, folder)
    git("config", "user.email", "dev@example.org", cwd=folder)
    git("config", "user.name", "Dev", cwd=folder)


def edited(tessaform, file, edits):
    """The file changed as a whole save edited by hand says, through a patch from the save to the edited one."""
    tessaform("save-xml", file, "before.xml")
    text = pathlib.Path("before.xml").read_text(encoding="utf-8")
    for old, new in edits:
        changed = re.sub(old, new, text, count=1, flags=re.S)
        assert changed != text, old
        text = changed
    pathlib.Path("after.xml").write_text(text, encoding="utf-8")
    tessaform("patch", "before.xml", "after.xml", "edit.xml")
    tessaform("apply", file, "edit.xml")


# One element to a line, so that git sees the members of a document apart; a document holds no control character.
REFLOWED = "\x01\n"


def join(folder, name):
    """Settles a document that both branches changed, as whoever merges does: the two changes are taken member by
    member, both where each added members at the same place, and where both changed what a catalog says of its own
    last change, ours is kept."""
    sides = []
    for stage in 1, 2, 3:
        text = git("show", f":{stage}:{name}", cwd=folder)
        sides.append(pathlib.Path(folder, f"{name}.{stage}"))
        sides[-1].write_text(text.replace("><", ">" + REFLOWED + "<"), encoding="utf-8")
    merged = subprocess.run(["git", "merge-file", "-p", "--diff3", str(sides[1]), str(sides[0]), str(sides[2])],
                            capture_output=True, encoding="utf-8", env=GIT).stdout
    for side in sides:
        side.unlink()
    hunks = re.split(r"^<<<<<<< [^\n]*\n(.*?)^\|\|\|\|\|\|\| [^\n]*\n(.*?)^=======\n(.*?)^>>>>>>> [^\n]*\n", merged,
                     flags=re.S | re.M)
    settled = hunks[0]
    for at in range(1, len(hunks), 4):
        ours, base, theirs = hunks[at:at + 3]
        if not base:
            settled += ours + theirs + hunks[at + 3]
            continue
        for lines in ours, theirs:
            assert re.fullmatch(r"(<UUID modifications=[^>]*>[^<]*</UUID>\x01\n)*", lines), (name, ours, theirs)
        settled += ours + hunks[at + 3]
    pathlib.Path(folder, name).write_text(settled.replace(REFLOWED, ""), encoding="utf-8")
    git("add", name, cwd=folder)


def work_on_branch(tessaform, made, origin, side):
    """A person's branch: the solution's file in a folder of their own, a copy of it or, for the second person, made
    from the repository; changed, and saved into their clone."""
    os.makedirs(f"{side}/work")
    clone(origin, f"{side}/solution")
    file = f"{side}/work/db.tfp12"
    if side == "one":
        shutil.copy("db.tfp12", file)
    else:
        tessaform("create", file, "--from", f"{side}/solution/split")
    (table, fields), edits = made.branch(side)
    tessaform("apply", file, stdin=fields_patch(table, fields))
    edited(tessaform, file, edits)
    shutil.rmtree(f"{side}/solution/split")
    tessaform("save-xml", file, f"{side}/solution/split", "--split", "--records")
    git("add", "-A", cwd=f"{side}/solution")
    git("commit", "-qm", side, cwd=f"{side}/solution")
    git("push", "-q", "origin", f"HEAD:{side}", cwd=f"{side}/solution")
    return file


# What production changes in the live file meanwhile: a script and a layout that the first branch changes too.
PRODUCTION = [('<Comment value="start">', '<Comment value="start, in production">'),
              ('(<Layout [^>]*)name="AllT1"', r'\1name="AllT1 (live)"')]


@pytest.mark.parametrize("seed, production", [(0, False), (1, True)])
def test_a_git_merge_of_two_branches_reaches_the_live_file_through_a_patch(tessaform, seed, production):
    made = build(tessaform, seed)
    for document in made.shared():
        tessaform("paste", "db.tfp12", stdin=document)
    # The solution goes into a repository; the live file, with its records, is made from the same save.
    git("init", "-q", "--bare", "--initial-branch=main", "origin.git")
    clone("origin.git", "base")
    tessaform("save-xml", "db.tfp12", "base/split", "--split", "--records")
    git("add", "-A", cwd="base")
    git("commit", "-qm", "base", cwd="base")
    git("push", "-q", "origin", "HEAD:main", cwd="base")
    tessaform("create", "live.tfp12", "--from", "base/split")
    records = [tessaform.rows("live.tfp12", layout, *fields) for layout, fields in ROWS]
    assert all(len(rows) > 1 for rows in records)

    files = [work_on_branch(tessaform, made, "origin.git", side) for side in ("one", "two")]
    # The second person takes in the first one's branch.
    git("fetch", "-q", "origin", cwd="two/solution")
    base = git("merge-base", "HEAD", "origin/one", cwd="two/solution").strip()
    merging = subprocess.run(["git", "merge", "-q", "--no-edit", "origin/one"], cwd="two/solution",
                             capture_output=True, encoding="utf-8", env=GIT)
    conflicted = git("diff", "--name-only", "--diff-filter=U", cwd="two/solution").split()
    # Only the documents of catalogs that both branches changed meet.
    assert (merging.returncode != 0) == bool(conflicted)
    assert set(conflicted) <= {"split/FieldCatalog.xml", "split/ScriptCatalog.xml", "split/ValueListCatalog.xml",
                               "split/LayoutCatalog.xml", "split/records_en.xml"}, conflicted
    for name in conflicted:
        join("two/solution", name)
    git("commit", "-qm", "joined", cwd="two/solution")

    # The joined folder becomes a file, which keeps what the folder says of each member: its split save is the folder
    # again, byte for byte. The patch from the merge base's save to its save holds what the branches did.
    os.makedirs("joined")
    tessaform("create", "joined/db.tfp12", "--from", "two/solution/split")
    tessaform("save-xml", "joined/db.tfp12", "joined/split", "--split", "--records")
    assert documents("joined/split") == documents("two/solution/split")
    tessaform("save-xml", "joined/db.tfp12", "joined.xml")
    git("worktree", "add", "-q", "../../merge-base", base, cwd="two/solution")
    tessaform("create", "base.tfp12", "--from", "merge-base/split")
    tessaform("save-xml", "base.tfp12", "base.xml")
    tessaform("patch", "base.xml", "joined.xml", "upgrade.xml")
    upgrade = pathlib.Path("upgrade.xml").read_text(encoding="utf-8")
    assert "<DeleteAction" not in upgrade
    replaced = sorted(re.findall(r'<replace [^>]*type="(\w+)"', upgrade))
    assert replaced == ["Layout", "Layout", "Script", "Script", "ValueList", "ValueList"], replaced
    added = re.findall(r'<Field [^>]*name="(\w+)"', upgrade.split("<ReplaceAction")[0])
    assert sorted(added) == ["One1", "One2", "Two1"], added

    # The live file, with its records, becomes the joined solution and keeps every record; apply names each member that
    # it replaced whole though the file had changed it since the merge base.
    if production:
        edited(tessaform, "live.tfp12", PRODUCTION)
    applied = tessaform("apply", "live.tfp12", "upgrade.xml")
    said = ['Replaced the steps of Script "Run", which the file had changed since the patch\'s earlier version',
            'Replaced Layout "AllT1 (live)", which the file had changed since the patch\'s earlier version']
    assert applied.stderr.splitlines()[1:] == (said if production else []), applied.stderr
    tessaform("save-xml", "live.tfp12", "live-after.xml")
    assert comparable(pathlib.Path("live-after.xml").read_text(encoding="utf-8")) == \
        comparable(pathlib.Path("joined.xml").read_text(encoding="utf-8"))
    # The second branch renamed the layout of T2.
    after = [("T2 list" if layout == "AllT2" else layout, fields) for layout, fields in ROWS]
    assert [tessaform.rows("live.tfp12", layout, *fields) for layout, fields in after] == records


def test_a_merge_that_gives_one_id_to_two_fields_is_refused_and_makes_no_file(tessaform):
    made = build(tessaform, 0)
    git("init", "-q", "--bare", "--initial-branch=main", "origin.git")
    clone("origin.git", "base")
    tessaform("save-xml", "db.tfp12", "base/split", "--split")
    git("add", "-A", cwd="base")
    git("commit", "-qm", "base", cwd="base")
    git("push", "-q", "origin", "HEAD:main", cwd="base")
    # Each branch adds a field to the same table, which each file numbers the same.
    for side, name in ("one", "Mine"), ("two", "Yours"):
        os.makedirs(f"{side}/work")
        clone("origin.git", f"{side}/solution")
        file = shutil.copy("db.tfp12", f"{side}/work/db.tfp12")
        tessaform("apply", file, stdin=fields_patch("T1", [made.normal_field(name)]))
        shutil.rmtree(f"{side}/solution/split")
        tessaform("save-xml", file, f"{side}/solution/split", "--split")
        git("add", "-A", cwd=f"{side}/solution")
        git("commit", "-qm", side, cwd=f"{side}/solution")
        git("push", "-q", "origin", f"HEAD:{side}", cwd=f"{side}/solution")
    git("fetch", "-q", "origin", cwd="two/solution")
    subprocess.run(["git", "merge", "-q", "--no-edit", "origin/one"], cwd="two/solution", capture_output=True, env=GIT)
    for name in git("diff", "--name-only", "--diff-filter=U", cwd="two/solution").split():
        join("two/solution", name)
    joined = pathlib.Path("two/solution/split/FieldCatalog.xml").read_text(encoding="utf-8")
    assert 'name="Mine"' in joined and 'name="Yours"' in joined
    before = documents("two/solution/split")
    line = tessaform.fails("create", "joined.tfp12", "--from", "two/solution/split", code=10016, naming="Yours")
    assert not os.path.exists("joined.tfp12"), line
    assert documents("two/solution/split") == before


def test_a_merge_in_which_a_rename_meets_a_new_reference_names_the_formula_with_its_records_or_without(tessaform):
    """One branch renames a field while the other adds a calculation that reads it by its old name: the joined folder
    makes a file that keeps that formula as a comment, and says so, whether or not its records document is beside it."""
    build(tessaform, 0)
    git("init", "-q", "--bare", "--initial-branch=main", "origin.git")
    clone("origin.git", "base")
    tessaform("save-xml", "db.tfp12", "base/split", "--split", "--records")
    git("add", "-A", cwd="base")
    git("commit", "-qm", "base", cwd="base")
    git("push", "-q", "origin", "HEAD:main", cwd="base")
    twice = ('<Field name="Twice" fieldtype="Calculated" datatype="Number"><Calculation><Text>Amount * 2</Text>'
             "</Calculation></Field>")
    for side in "one", "two":
        os.makedirs(f"{side}/work")
        clone("origin.git", f"{side}/solution")
        file = shutil.copy("db.tfp12", f"{side}/work/db.tfp12")
        if side == "one":
            edited(tessaform, file, [(r'(<Field id="\d+" name=)"Amount"', r'\1"Due"')])
        else:
            tessaform("apply", file, stdin=fields_patch("T1", [twice]))
        shutil.rmtree(f"{side}/solution/split")
        tessaform("save-xml", file, f"{side}/solution/split", "--split", "--records")
        git("add", "-A", cwd=f"{side}/solution")
        git("commit", "-qm", side, cwd=f"{side}/solution")
        git("push", "-q", "origin", f"HEAD:{side}", cwd=f"{side}/solution")
    git("fetch", "-q", "origin", cwd="two/solution")
    subprocess.run(["git", "merge", "-q", "--no-edit", "origin/one"], cwd="two/solution", capture_output=True, env=GIT)
    for name in git("diff", "--name-only", "--diff-filter=U", cwd="two/solution").split():
        join("two/solution", name)
    joined = pathlib.Path("two/solution/split/FieldCatalog.xml").read_text(encoding="utf-8")
    assert 'name="Due"' in joined and 'name="Twice"' in joined

    shutil.copytree("two/solution/split", "without")
    os.remove("without/records_en.xml")
    for folder in "two/solution/split", "without":
        made = tessaform("create", f"{folder.replace('/', '-')}.tfp12", "--from", folder, status=3)
        kept = [line for line in made.stderr.splitlines() if "kept as a comment:" in line]
        assert len(kept) == 1 and "Twice" in kept[0] and "Amount" in kept[0], (folder, made.stderr)
        assert made.stderr.splitlines()[-1].endswith("1 formula kept as a comment (error 813)"), made.stderr
