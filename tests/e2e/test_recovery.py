"""Files that the program made and that were then changed behind its back: what reads them, and what recovery keeps."""
import contextlib
import hashlib
import json
import os
import pathlib
import sqlite3

import pytest

from conftest import measures_memory

CREATE = json.dumps({"action": "create", "layouts": "t", "fieldData": {"N": "new"}})
ROWS = [["N"], ["a"], ["b"]]


def change(path, *statements):
    with contextlib.closing(sqlite3.connect(path)) as database:
        for statement in statements:
            database.execute(statement)
        database.commit()


def records_tables(path):
    with contextlib.closing(sqlite3.connect(path)) as database:
        return [name for (name,) in database.execute("SELECT name FROM sqlite_schema WHERE name LIKE 'records_%'")]


def records_table(path):
    (name,) = records_tables(path)
    return name


def redefine(path, table, definition, columns):
    """Gives the table another definition, with its rows copied column by column."""
    change(path, f"ALTER TABLE {table} RENAME TO old", definition.format(table=table),
           f"INSERT INTO {table} ({columns}) SELECT {columns} FROM old", "DROP TABLE old")


def what_it_holds(tessaform, file):
    return tessaform("scripts", file).stdout, tessaform.rows(file, "Customers"), tessaform.rows(file, "Invoices")


@pytest.mark.parametrize("table, definition, columns", [
    ("tree", "CREATE TABLE {table} (value BLOB, path BLOB NOT NULL UNIQUE)", "path, value"),
    ("tree", "CREATE TABLE {table} (path BLOB NOT NULL UNIQUE, value BLOB, note TEXT)", "path, value"),
    ("records", "CREATE TABLE {table} (cells BLOB NOT NULL, id INTEGER PRIMARY KEY)", "id, cells"),
], ids=["tree-in-other-order", "tree-with-another-column", "records-in-other-order"])
def test_tables_with_their_columns_in_another_order_or_one_more_are_read_and_recovered_by_name(
        tessaform, shop, table, definition, columns):
    whole = what_it_holds(tessaform, shop)
    for name in records_tables(shop) if table == "records" else [table]:
        redefine(shop, name, definition, columns)

    assert what_it_holds(tessaform, shop) == whole
    errors = tessaform("recover", shop, "new.tfp12").stderr
    assert ", 0 stretches lost, 0 items repaired" in errors
    assert ("The column 'note' of the stored table 'tree' was left out." in errors) == ("note" in definition)
    assert what_it_holds(tessaform, "new.tfp12") == whole
    # Both files take changes where their columns are, not where they stand.
    update = json.dumps({"action": "update", "layouts": "Customers", "recordId": 2, "fieldData": {"City": "Oulu"}})
    for file in (shop, "new.tfp12"):
        tessaform("request", file, update)
        assert any("Oulu" in row for row in tessaform.rows(file, "Customers"))
        assert tessaform("scripts", file).stdout == whole[0]


def test_a_file_that_keeps_its_text_in_utf16_is_recovered_whole(tessaform, shop):
    whole = what_it_holds(tessaform, shop)
    with contextlib.closing(sqlite3.connect(shop)) as source, contextlib.closing(sqlite3.connect("u.tfp12")) as copy:
        copy.execute("PRAGMA encoding = 'UTF-16le'")
        for pragma in ("application_id", "user_version"):
            copy.execute(f"PRAGMA {pragma} = {source.execute(f'PRAGMA {pragma}').fetchone()[0]}")
        tables = source.execute("SELECT name, sql FROM sqlite_schema WHERE type = 'table'").fetchall()
        for name, sql in tables:
            copy.execute(sql)
            rows = source.execute(f"SELECT * FROM {name}").fetchall()
            if rows:
                copy.executemany(f"INSERT INTO {name} VALUES ({', '.join('?' * len(rows[0]))})", rows)
        copy.commit()
    assert what_it_holds(tessaform, "u.tfp12") == whole

    assert ", 0 stretches lost, 0 items repaired" in tessaform("recover", "u.tfp12", "new.tfp12").stderr
    assert what_it_holds(tessaform, "new.tfp12") == whole


STAND_INS = {
    "tree-as-fts5": ["CREATE TABLE kept AS SELECT * FROM tree", "DROP TABLE tree",
                     "CREATE VIRTUAL TABLE tree USING fts5(path, value)", "INSERT INTO tree SELECT * FROM kept"],
    "tree-as-view": ["ALTER TABLE tree RENAME TO kept", "CREATE VIEW tree AS SELECT * FROM kept"],
    "records-as-fts5": ["CREATE TABLE kept AS SELECT * FROM {records}", "DROP TABLE {records}",
                        "CREATE VIRTUAL TABLE {records} USING fts5(id, cells)",
                        "INSERT INTO {records} SELECT * FROM kept"],
    "records-without-row-ids": ["ALTER TABLE {records} RENAME TO kept",
                                "CREATE TABLE {records} (id INTEGER, cells BLOB NOT NULL)",
                                "INSERT INTO {records} SELECT * FROM kept"],
}


@pytest.mark.parametrize("stand_in", STAND_INS)
def test_a_view_or_a_virtual_table_in_the_place_of_a_table_of_ours_is_damage_and_recovery_keeps_what_it_can(
        tessaform, stand_in):
    tessaform.load("t", ROWS)
    records = records_table("db.tfp12")
    change("db.tfp12", *[statement.format(records=records) for statement in STAND_INS[stand_in]])
    content = pathlib.Path("db.tfp12").read_bytes()

    commands = [("export", "db.tfp12", "o.csv", "--layout", "t"), ("request", "db.tfp12", CREATE),
                ("eval", "db.tfp12", "Count ( t::N )", "--layout", "t")]
    # A stand-in is refused as the file opens; a table of records of other columns, once it is read.
    if stand_in != "records-without-row-ids":
        commands.append(("scripts", "db.tfp12"))
    for command in commands:
        tessaform.fails(*command, code=805, naming="db.tfp12")
        assert pathlib.Path("db.tfp12").read_bytes() == content and not pathlib.Path("o.csv").exists()

    if stand_in.startswith("tree"):
        # Without the key tree nothing of the file's catalogs is left, so there is nothing to recover.
        line = tessaform.fails("recover", "db.tfp12", "new.tfp12", code=805, naming="db.tfp12")
        errors = tessaform("recover", "db.tfp12", "new.tfp12", status=1).stderr
        assert "None of the file's items could be read, so no new file was made. (error 805)" in errors, errors
        assert "'tree'" in errors and not pathlib.Path("new.tfp12").exists(), line
        return
    if stand_in == "records-as-fts5":
        # Its rows are never read, so none of the table's records is kept, and the new file has the table empty.
        errors = tessaform("recover", "db.tfp12", "new.tfp12", status=3).stderr
        for line in (f"The stored table '{records}' does not hold rows of its own, and was left out.",
                     "None of the records of the table 't' could be kept: 2 records left out, with rows that could "
                     "not be read. (error 805)"):
            assert line in errors, errors
        tessaform("request", "new.tfp12", CREATE)
        assert tessaform.rows("new.tfp12", "t") == [["N"], ["new"]]
        return
    tessaform("recover", "db.tfp12", "new.tfp12")
    tessaform("request", "new.tfp12", CREATE)
    assert tessaform.rows("new.tfp12", "t") == ROWS + [["new"]]


def test_recovery_names_the_stored_objects_that_it_leaves_out(tessaform):
    tessaform.load("t", ROWS)
    change("db.tfp12", "CREATE TABLE 'odd name' (a)", "INSERT INTO 'odd name' VALUES (1)",
           "CREATE VIEW shown AS SELECT 1", "CREATE TRIGGER noted AFTER INSERT ON tree BEGIN SELECT 1; END")

    errors = tessaform("recover", "db.tfp12", "new.tfp12").stderr
    for line in ("The stored table 'odd name' was left out.", "The stored view 'shown' was left out.",
                 "The stored trigger 'noted' was left out.", ", 1 stretch lost, 0 items repaired"):
        assert line in errors, errors
    assert tessaform.rows("new.tfp12", "t") == ROWS


def deleting_below(prefix):
    """Takes away the rows of a node of the key tree, as a destroyed page would."""
    return f"DELETE FROM tree WHERE substr(path, 1, {len(prefix)}) = x'{prefix.hex()}'"


# The members of a catalog lie below its key and KItems: those of the layouts, the scripts, the table occurrences, the
# fields of the first table, Customers, and the accounts.
@pytest.mark.parametrize("damage, line", [
    (deleting_below(b"\x42\x12"), "Nothing of the file's 'Layouts' could be kept, and the new file has none."),
    (deleting_below(b"\x43\x12"), "Nothing of the file's 'Scripts' could be kept, and the new file has none."),
    (deleting_below(b"\xFF\x05\x12"),
     "Nothing of the file's 'Table Occurrences' could be kept, and the new file has none."),
    (deleting_below(b"\xFF\x04\x80\x02"),
     "None of the fields of the table 'Customers' could be kept, and the new file has none."),
    ("DELETE FROM records_130", "None of the records of the table 'Customers' could be kept: 3 records left out"),
], ids=["layouts", "scripts", "occurrences", "fields", "records"])
def test_a_recovery_that_keeps_nothing_of_a_catalog_or_of_a_table_s_records_makes_the_file_of_all_the_rest(
        tessaform, shop, damage, line):
    invoices = tessaform.rows(shop, "Invoices")
    change(shop, damage)
    os.chmod(shop, 0o600)
    content = pathlib.Path(shop).read_bytes()

    result = tessaform("recover", shop, "new.tfp12", status=3)
    errors = result.stderr.splitlines()
    assert any(f"{line}" in each and each.endswith("(error 805)") for each in errors), errors
    made = pathlib.Path("new.tfp12").absolute()
    assert errors[-2].startswith(f'Recovered "{made}": ')
    assert errors[-1] == (f'tessaform: File "{made}": The new file holds all that could be read, but lacks 1 part of '
                          "the damaged file, each named above (error 812)"), errors
    assert any(line in each and "\t805\t" in each for each in pathlib.Path("Recovery.log").read_text().splitlines())
    # It names what the damaged file holds, for those who may read that file.
    assert pathlib.Path("Recovery.log").stat().st_mode & 0o077 == 0
    assert pathlib.Path(shop).read_bytes() == content
    # What the damaged file still held is in the new one, which opens as any other.
    if damage.startswith("DELETE FROM records"):
        assert tessaform.rows("new.tfp12", "Invoices") == invoices and len(invoices) > 1
        assert tessaform("eval", "new.tfp12", "Get ( FoundCount )", "--layout", "Customers").stdout == "0\n"
    tessaform("save-xml", "new.tfp12", "new.xml")
    # The records of a table whose fields were lost keep their values, which a later recovery tells of again.
    again = tessaform("recover", "new.tfp12", "again.tfp12", status=3 if "fields" in line else 0).stderr
    assert (line in again) == ("fields" in line) and ", 0 stretches lost, 0 items repaired" in again, again


# Every file has accounts, so one that shows none lost them all: a new file would open with an administrator that
# recovery made, without a password. So it is the guest, which recovery writes again, and no account of the file kept.
@pytest.mark.parametrize("damage", [deleting_below(b"\xFF\x0A\x12"), deleting_below(b"\xFF\x0A")],
                         ids=["accounts", "all-accounts"])
def test_a_recovery_that_would_keep_no_account_fails_and_makes_no_file(tessaform, shop, damage):
    change(shop, damage)
    content = pathlib.Path(shop).read_bytes()

    line = tessaform.fails("recover", shop, "new.tfp12", code=805, naming=shop)
    assert line == (f'tessaform: File "{pathlib.Path(shop).absolute()}": The file cannot be recovered, and no new file was made; a backup of it '
                    "is the way back (error 805)")
    errors = tessaform("recover", shop, "new.tfp12", status=1).stderr
    assert ("Nothing of the file's 'Accounts' could be kept, so no new file was made: the new file would open with an "
            "administrator that has no password. (error 805)") in errors, errors
    assert "recover it" not in errors
    # Nor any file under a hidden name, nor a scratch copy of the damaged one, nor a log.
    assert not [name for name in os.listdir() if "new.tfp12" in name] and pathlib.Path(shop).read_bytes() == content
    assert not pathlib.Path("Recovery.log").exists()


def test_an_empty_file_is_no_file_of_ours_to_recover(tessaform):
    pathlib.Path("empty.tfp12").write_bytes(b"")
    before = sorted(os.listdir())
    line = tessaform.fails("recover", "empty.tfp12", "new.tfp12", code=807, naming="empty.tfp12")
    assert "not a database file" in line, line
    assert sorted(os.listdir()) == before and pathlib.Path("empty.tfp12").read_bytes() == b""


def test_a_file_that_never_had_some_catalog_and_a_table_that_has_records_but_no_fields_recover_whole(tessaform):
    # A file of one table and no scripts, value lists or relationships, whose only field is then deleted.
    tessaform.load("t", ROWS)
    tessaform("save-xml", "db.tfp12", "old.xml")
    document = pathlib.Path("old.xml").read_text()
    start = document.index('<Field id="1" name="N"')
    pathlib.Path("new.xml").write_text(document[:start] + document[document.index("</Field>", start) + 8:])
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    tessaform("apply", "db.tfp12", "patch.xml")

    assert ", 0 stretches lost, 0 items repaired" in tessaform("recover", "db.tfp12", "new.tfp12").stderr
    assert tessaform("eval", "new.tfp12", "Get ( FoundCount )", "--layout", "t").stdout == "2\n"


def test_a_recovery_that_keeps_part_of_a_catalog_names_the_members_that_it_could_not_read(tessaform, shop):
    scripts = tessaform("scripts", shop).stdout.split()
    # The second and the third script, whose entries in the list of names are left.
    change(shop, deleting_below(b"\x43\x12\x02"), deleting_below(b"\x43\x12\x03"))

    errors = tessaform("recover", shop, "new.tfp12", status=3).stderr
    assert errors.endswith("lacks 2 parts of the damaged file, each named above (error 812)\n"), errors
    for name in scripts[1:3]:
        assert f"The item '{name.lower()}' of 'Scripts' could not be read, and was left out. (error 805)" in errors
    assert tessaform("scripts", "new.tfp12").stdout.split() == scripts[:1] + scripts[3:]


# The accounts catalog: its default login's name, and the values of the account that it names, Admin.
DEFAULT_LOGIN_NAME = bytes([0xFF, 0x0A, 0x01, 0x10])
ADMIN = bytes([0xFF, 0x0A, 0x12, 0x02])


@pytest.mark.parametrize("path, damage", [
    (ADMIN + b"\x06", lambda value: value[:2]),
    (ADMIN + b"\x04", lambda value: value[:-1]),
    (ADMIN + b"\xFF\x0B", lambda value: bytes([value[0], value[1] ^ 0x01])),
    (ADMIN + b"\x10", lambda value: value[:4]),
    (DEFAULT_LOGIN_NAME, lambda value: value[:-1]),
], ids=["integrity-value", "password", "privilege-set", "account-name", "default-login-name"])
def test_a_damaged_value_of_the_accounts_is_damage_and_not_a_wrong_password(tessaform, path, damage):
    tessaform.load("t", ROWS)
    with contextlib.closing(sqlite3.connect("db.tfp12")) as database:
        (value,) = database.execute("SELECT value FROM tree WHERE path = ?", (path,)).fetchone()
        database.execute("UPDATE tree SET value = ? WHERE path = ?", (damage(value), path))
        database.commit()

    line = tessaform.fails("eval", "db.tfp12", "1", code=805, naming="db.tfp12")
    assert "The file is damaged; recover it" in line
    tessaform("recover", "db.tfp12", "new.tfp12")
    # Without the name of the account that it opens with, the file asks for one.
    account = ("--account", "Admin") if path == DEFAULT_LOGIN_NAME else ()
    assert tessaform.rows("new.tfp12", "t", *account) == ROWS


def var_int(number):
    encoded = bytearray()
    while number >= 0x80:
        encoded, number = encoded + bytes([number & 0x7F | 0x80]), number >> 7
    return bytes(encoded + bytes([number]))


# A long record: its text fills this many mebibytes, or one mebibyte in each of as many records.
MEGABYTES = 48
# The first byte of a stored value: what it holds, and a text.
ASCII, SCSU, STYLED = b"\x11", b"\x21", b"\x31"
# A cell of field 2 whose value is of a kind that no value has.
DAMAGED_CELL = b"\x04\x01\xff"


def plant_texts(path, records, megabytes, kind=ASCII, tail=b"", end=b""):
    """Gives each record a count of changes and a text of field 1 that fills `megabytes` and ends in the bytes of `end`,
    written a piece at a time so as not to lend the program this memory, then the bytes of `tail`. The text of SCSU is
    the euro sign's, each written in two bytes after a switch to them."""
    switch, unit = (b"\x0f", b"\x20\xac") if kind == SCSU else (b"", b"v")
    size = len(kind + switch) + (megabytes << 20) + len(end)
    tail = end + tail
    head = b"\x00\x01\x01\x02" + var_int(size) + kind + switch
    table = records_table(path)
    with contextlib.closing(sqlite3.connect(path)) as database:
        for record in records:
            database.execute(f"UPDATE {table} SET cells = zeroblob(?) WHERE id = ?", (len(head) + (megabytes << 20)
                                                                                       + len(tail), record))
            with database.blobopen(table, "cells", record) as cells:
                cells.write(head)
                for _ in range(megabytes):
                    cells.write(unit * ((1 << 20) // len(unit)))
                cells.write(tail)
        database.commit()
    return (unit * ((megabytes << 20) // len(unit))).decode("utf-16-be" if kind == SCSU else "ascii")


def exported_text(tessaform, file):
    """The text of the second record, exported."""
    tessaform("export", file, "o.csv", "--layout", "t")
    return pathlib.Path("o.csv").read_bytes().split(b"\r")[2].strip(b'"').decode()


@measures_memory
@pytest.mark.parametrize("tail", [b"", DAMAGED_CELL], ids=["sound", "with-a-damaged-cell"])
def test_a_long_record_is_recovered_whole_in_memory_far_below_its_size(tessaform, tail):
    # The same text in many records of a mebibyte each fills the same caches.
    tessaform.load("t", [["N"]] + [[str(record)] for record in range(MEGABYTES)])
    plant_texts("db.tfp12", range(1, MEGABYTES + 1), 1)
    status, spread = tessaform.peak("recover", "db.tfp12", "spread.tfp12")
    assert status == 0

    tessaform("create", "long.tfp12")
    tessaform("import", "long.tfp12", "t.csv")
    text = plant_texts("long.tfp12", [2], MEGABYTES, tail=tail)
    status, peak = tessaform.peak("recover", "long.tfp12", "new.tfp12")
    assert status == 0 and peak < spread + (MEGABYTES << 20) // 4, (peak, spread)
    assert exported_text(tessaform, "new.tfp12") == text
    # The damaged cell is cut off, and the image is made anew in its place: the file does not grow by it twice.
    assert pathlib.Path("new.tfp12").stat().st_size < pathlib.Path("long.tfp12").stat().st_size + (4 << 20)
    assert tessaform("recover", "new.tfp12", "again.tfp12").stderr.endswith(", 0 stretches lost, 0 items repaired\n")


# A container value of field 1 in no library yet: one stream of the master type, of this many mebibytes.
CONTAINER_MEGABYTES = 80


def plant_container(path, record, megabytes):
    """Gives the record a count of changes and such a container value, written a piece at a time; answers a digest of
    the record's stored bytes."""
    stream = megabytes << 20
    value = b"\xf5\x66JPEG\x01JPEG" + stream.to_bytes(4, "big")
    head = b"\x00\x01\x01\x02" + var_int(len(value) + stream) + value
    piece = bytes(range(256)) * 4096
    digest = hashlib.sha256(head)
    table = records_table(path)
    with contextlib.closing(sqlite3.connect(path)) as database:
        database.execute(f"UPDATE {table} SET cells = zeroblob(?) WHERE id = ?", (len(head) + stream, record))
        with database.blobopen(table, "cells", record) as cells:
            cells.write(head)
            for _ in range(megabytes):
                cells.write(piece)
                digest.update(piece)
        database.commit()
    return digest.hexdigest()


def stored_digest(path, record):
    table = records_table(path)
    digest = hashlib.sha256()
    with contextlib.closing(sqlite3.connect(path)) as database:
        with database.blobopen(table, "cells", record, readonly=True) as cells:
            while piece := cells.read(1 << 20):
                digest.update(piece)
    return digest.hexdigest()


@measures_memory
def test_a_long_container_value_is_checked_as_it_is_read_and_kept_byte_for_byte(tessaform):
    tessaform.load("t", [["N"]] + [[str(record)] for record in range(CONTAINER_MEGABYTES)])
    plant_texts("db.tfp12", range(1, CONTAINER_MEGABYTES + 1), 1)
    status, spread = tessaform.peak("recover", "db.tfp12", "spread.tfp12")
    assert status == 0

    tessaform("create", "long.tfp12")
    tessaform("import", "long.tfp12", "t.csv")
    digest = plant_container("long.tfp12", 2, CONTAINER_MEGABYTES)
    status, peak = tessaform.peak("recover", "long.tfp12", "new.tfp12")
    assert status == 0 and peak < spread + (CONTAINER_MEGABYTES << 20) // 4, (peak, spread)
    assert stored_digest("new.tfp12", 2) == digest
    errors = tessaform("recover", "new.tfp12", "again.tfp12").stderr
    assert errors.endswith(", 0 stretches lost, 0 items repaired\n"), errors


REPAIRED = ", 0 stretches lost, 1 item repaired"


# Records of more than 16 MiB are read a piece at a time; a value that cannot be checked so is read whole up to 64 MiB.
@pytest.mark.parametrize("megabytes, kind, tail, end, kept, lines", [
    (24, SCSU, b"", b"", True, [", 0 stretches lost, 0 items repaired"]),
    (24, SCSU, DAMAGED_CELL, b"", True, [REPAIRED]),
    # The text ends halfway through a character.
    (24, SCSU, b"", b"\x20", False, [REPAIRED]),
    (24, ASCII, b"", b"\xc3", False, [REPAIRED]),
    (24, STYLED, b"", b"", False, [REPAIRED]),
    (72, STYLED, b"", b"", False,
     ["Table 't': the value of the field 'N' in the record 2 was left out, too long to check.", ", 1 stretch lost, "]),
], ids=["other-characters", "other-characters-with-a-damaged-cell", "damaged-text", "damaged-utf8",
        "damaged-styled-text", "too-long-to-check"])
def test_a_long_text_is_checked_as_it_is_read_and_a_value_that_cannot_be_is_left_out_and_named(
        tessaform, megabytes, kind, tail, end, kept, lines):
    tessaform.load("t", ROWS)
    text = plant_texts("db.tfp12", [2], megabytes, kind, tail, end)
    errors = tessaform("recover", "db.tfp12", "new.tfp12").stderr
    assert all(line in errors for line in lines), errors
    assert exported_text(tessaform, "new.tfp12") == (text if kept else "")
