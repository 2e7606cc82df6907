import contextlib
import json
import pathlib
import shutil
import sqlite3

import pytest

# Made by the program as it was before accounts had an integrity value: `create`, then `import` of People.csv, whose
# two rows are Ada, 36 and Luis, 41. Its format is the first, and none of its accounts has a value.
FIRST_FORMAT = pathlib.Path(__file__).parent / "files/first-format.tfp12"
PEOPLE = [["Name", "Age"], ["Ada", "36"], ["Luis", "41"]]
READ = json.dumps({"action": "read", "layouts": "People"})


def format_version(path):
    with contextlib.closing(sqlite3.connect(path)) as database:
        return database.execute("PRAGMA user_version").fetchone()[0]


def test_a_file_of_the_first_format_is_read_written_and_recovered_with_its_accounts_as_it_kept_them(tessaform):
    shutil.copy(FIRST_FORMAT, "first.tfp12")
    assert format_version("first.tfp12") == 1
    assert tessaform.rows("first.tfp12", "People") == PEOPLE
    answer = json.loads(tessaform("request", "first.tfp12", READ).stdout)
    assert [row["fieldData"]["Name"] for row in answer["response"]["data"]] == ["Ada", "Luis"]
    # Its default login, Admin with full access, signs in as it did: a writer changes the file, which stays as it was
    # made, and so do its accounts.
    pathlib.Path("more.csv").write_text("Name,Age\nZoe,29\n")
    assert tessaform("import", "first.tfp12", "more.csv", "--table", "People").stderr == \
        'Imported 1 record into "People"\n'
    assert format_version("first.tfp12") == 1
    assert tessaform.rows("first.tfp12", "People") == PEOPLE + [["Zoe", "29"]]

    # Recovery keeps every account as it was, enabled, and adds no administrator; the new file is of the latest
    # format, in which every account has its value.
    told = tessaform("recover", "first.tfp12", "new.tfp12").stderr
    assert "changed outside" not in told and ", 0 items repaired" in told, told
    assert format_version("new.tfp12") == 2
    assert tessaform.rows("new.tfp12", "People") == PEOPLE + [["Zoe", "29"]]
    saved = tessaform("copy", "new.tfp12", "accounts").stdout
    assert saved.count("<Account ") == 2 and "Admin 2" not in saved, saved
    assert '<Account id="2" kind="0" type="Tessaform" enable="True">' in saved and "<AccountName>Admin<" in saved


@pytest.mark.parametrize("version, code", [(0, 815), (3, 806)])
def test_a_file_of_a_format_that_is_not_read_is_refused_by_its_version_and_left_as_it_was(tessaform, version, code):
    shutil.copy(FIRST_FORMAT, "other.tfp12")
    with contextlib.closing(sqlite3.connect("other.tfp12")) as database:
        database.execute(f"PRAGMA user_version = {version}")
    before = pathlib.Path("other.tfp12").read_bytes()
    for command in (["request", "other.tfp12", READ], ["recover", "other.tfp12", "new.tfp12"]):
        tessaform.fails(*command, code=code, naming="other.tfp12")
    assert pathlib.Path("other.tfp12").read_bytes() == before
    assert not pathlib.Path("new.tfp12").exists()
