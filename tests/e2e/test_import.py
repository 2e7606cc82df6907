import contextlib
import csv
import datetime
import decimal
import fcntl
import gzip
import io
import os
import pathlib
import random
import resource
import signal
import sqlite3
import struct
import subprocess
import time

import dbfread
import openpyxl
import pytest

from conftest import SANITIZED, limit_memory_to, measures_memory
from tracing import follows_system_calls, interrupt_at_close, trace_me

PEOPLE = [["Id", "Name", "Price"], ["10", 'Zoë "Z", 日本', "303.60"], ["9", "", "007"]]


def test_a_missing_table_is_made_and_keeps_values_as_they_are_spelled(tessaform):
    assert 'Imported 2 records into "people"' in tessaform.load("people", PEOPLE, "--type", "price=number").stderr
    assert tessaform.rows("db.tfp12", "people") == PEOPLE
    assert tessaform("eval", "db.tfp12", 'FieldType("db"; "people::Price")').stdout.split()[1] == "Number"


def test_the_empty_first_table_takes_the_columns_of_a_source_with_its_name(tessaform):
    tessaform.load("db", PEOPLE)
    assert tessaform.rows("db.tfp12", "db") == PEOPLE


def test_blank_and_repeated_names_still_give_a_field_each(tessaform):
    tessaform.load("odd", [["a", "A", ""], ["1", "2", "3", "4"]])
    assert tessaform.rows("db.tfp12", "odd") == [["a", "A 2", "Field 3", "Field 4"], ["1", "2", "3", "4"]]


def test_columns_go_by_name_or_without_names_by_position(tessaform):
    tessaform.load("people", PEOPLE)
    assert '"Age"' in tessaform.load("more", [["Age", "NAME", "Id"], ["50", "Ann", "11"]], "--table", "people").stderr
    tessaform.load("bare", [["12", "Bob"]], "--table", "people", "--no-header")
    assert tessaform.rows("db.tfp12", "people")[3:] == [["11", "Ann", ""], ["12", "Bob", ""]]


def test_a_quote_within_a_field_is_a_character_of_it_as_pythons_csv_reads_it(tessaform):
    text = 'Item,Qty\n12" pizza,1\n5\'10" tall,2\n"a ""b"", c",3\n"x"y"z,4\n'
    pathlib.Path("menu.csv").write_text(text)
    assert 'Imported 4 records into "menu"' in tessaform("import", "db.tfp12", "menu.csv").stderr
    assert tessaform.rows("db.tfp12", "menu") == list(csv.reader(text.splitlines()))
    # A quoted field that never closes is still refused, naming its record.
    pathlib.Path("open.csv").write_text('Item,Qty\n"12 pizza,1\n5,2\n')
    line = tessaform.fails("import", "db.tfp12", "open.csv", code=700, naming="open.csv")
    assert "record 2" in line, line


def test_matching_sees_all_records_after_a_find_and_after_another_import(tessaform):
    tessaform.load("people", PEOPLE)
    tessaform.load("people", [["Id", "Name"], ["11", "Ann"]])
    assert len(tessaform.rows("db.tfp12", "people", "--find", "Name=Ann")) == 2
    matched = tessaform.load("people", [["Name", "Id"], ["Nina", "9"], ["Bob", "12"]], "--match", "Id")
    assert matched.stderr == 'Updated 1 record and added 1 record in "people"\n'
    assert tessaform.rows("db.tfp12", "people") == PEOPLE[:2] + [["9", "Nina", "007"], ["11", "Ann", ""], ["12", "Bob", ""]]
    # A record that several rows update counts once.
    matched = tessaform.load("people", [["Name", "Id"], ["N", "9"], ["Nia", "9"], ["Al", "1"], ["Bo", "2"]], "--match", "Id")
    assert matched.stderr == 'Updated 1 record and added 2 records in "people"\n'
    # A row whose match field is blank matches no record, and is refused by its row; with another match field that
    # is not blank it matches the records that agree in both, where the blank one is blank too.
    rows = [["Name", "Id", "Price"], ["Zed", "", "1"], ["Cy", "13", "2"], ["Nina", "", "007"]]
    with open("people.csv", "w", newline="") as text:
        csv.writer(text).writerows(rows)
    matched = tessaform("import", "db.tfp12", "people.csv", "--match", "Id", status=1)
    assert matched.stderr.splitlines()[:4] == [
        'Updated 0 records and added 1 record in "people"', "2 records and 0 values were refused",
        'Row 2, field "Id", is refused: The value to match is blank, and matches no record',
        'Row 4, field "Id", is refused: The value to match is blank, and matches no record'], matched.stderr
    assert matched.stderr.endswith("(error 729)\n")
    assert tessaform.rows("db.tfp12", "people")[-1:] == [["13", "Cy", "2"]]
    matched = tessaform.load("people", rows, "--match", "Id", "--match", "Price")
    assert matched.stderr == 'Updated 1 record and added 2 records in "people"\n'
    matched = tessaform("import", "db.tfp12", "people.csv", "--match", "Id", "--match", "Price")
    assert matched.stderr == 'Updated 3 records and added 0 records in "people"\n'


def test_a_row_that_holds_no_value_makes_no_record_and_is_no_refusal_on_any_road(tessaform):
    tessaform.load("people", PEOPLE)
    # Python's csv writes an empty row of two columns as a comma alone, and one of a single column as empty quotes.
    rows = [["Id", "Name"], ["", ""], ["10", "Zed"], ["", ""], ["14", "Al"], ["", "Cy"]]
    with open("people.csv", "w", newline="") as text:
        csv.writer(text).writerows(rows)
    matched = tessaform("import", "db.tfp12", "people.csv", "--match", "Id", status=1)
    assert matched.stderr.splitlines()[:3] == [
        'Updated 1 record and added 1 record in "people"', "1 record and 0 values were refused",
        'Row 6, field "Id", is refused: The value to match is blank, and matches no record'], matched.stderr
    assert tessaform.rows("db.tfp12", "people")[1:] == [["10", "Zed", "303.60"], ["9", "", "007"], ["14", "Al", ""]]
    matched = tessaform.load("people", rows[:5], "--match", "Id")
    assert matched.stderr == 'Updated 2 records and added 0 records in "people"\n'
    assert tessaform.load("added", rows[:5], "--table", "people").stderr == 'Imported 2 records into "people"\n'
    pathlib.Path("one.csv").write_text('Id\n""\n,\n""\x1d""\n15\n""')
    assert tessaform("import", "db.tfp12", "one.csv", "--table", "people").stderr == 'Imported 1 record into "people"\n'
    assert len(tessaform.rows("db.tfp12", "people")) == 1 + 6


def stored_match_import(source):
    """A script "Stored" of Import Records of the csv into db by its field Id, taking Name and Qty, without a dialog,
    as a clipboard of scripts gives it; it ends with its last error and the error's detail."""
    fields = "".join(f'<Field table="db" id="{id}" name="{name}" map="{map}"/>'
                     for id, name, map in [(1, "Id", "Match"), (2, "Name", "Import"), (3, "Qty", "Import")])
    return ('<tfxmlsnippet type="TFObjectList"><Script name="Stored"><Step enable="True" id="35" name="Import Records">'
            '<NoInteract state="True"/><Restore state="True"/><DataSourceType value="File"/><Profile FieldDelimiter="," '
            f'IsPredefined="-1" FieldNameRow="0" DataType="COMS"/><UniversalPathList>file:{source}</UniversalPathList>'
            '<ImportOptions CharacterSet="UTF-8" KeepOriginalData="False" PreserveContainer="False" '
            'MatchFieldNames="True" AutoEnter="False" SplitRepetitions="False" method="UpdateOnMatch" '
            f'AddRemainingRecords="True"/><Table id="1065089" name="db"/><TargetFields>{fields}</TargetFields></Step>'
            '<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; ": " &amp; '
            "Get(LastErrorDetail)</Calculation></Step></Script></tfxmlsnippet>")


def test_the_rows_and_values_that_an_import_refuses_or_keeps_otherwise_are_named_in_a_script_as_on_the_command_line(
        tessaform):
    tessaform.load("db", [["Id", "Name", "Qty"], ["1", "a", "1"], ["2", "b", "2"]], "--type", "Id=number",
                   "--type", "Qty=number")
    before = pathlib.Path("db.tfp12").read_bytes()
    pathlib.Path("more.csv").write_text('Id,Name,Qty\n,x,1\n1,"A\x1dB",2\n5,e,abc\n')
    named = ["1 record and 0 values were refused",
             'The field "Name" holds 1 repetition: the further repetitions of 1 value were left out',
             'Row 2, field "Id", is refused: The value to match is blank, and matches no record',
             'Row 4, field "Qty": "abc" is no number, and is kept as text',
             "1 value does not read as its field's type, and is kept as text"]
    failed = "Some records or values could not be imported"
    told = tessaform("import", "db.tfp12", "more.csv", "--table", "db", "--match", "Id", status=1).stderr
    assert told.splitlines() == ['Updated 1 record and added 1 record in "db"', *named,
                                 f'tessaform: File "{os.getcwd()}/more.csv": {failed} (error 729)']
    imported = tessaform.rows("db.tfp12", "db")

    # The step names the same, after its own line, and gives them as its error's detail.
    pathlib.Path("db.tfp12").write_bytes(before)
    tessaform("paste", "db.tfp12", stdin=stored_match_import("more.csv"))
    ran = tessaform("run", "db.tfp12", "Stored", status=1)
    assert ran.stderr.splitlines() == [f"db : Stored : 1 : Import Records: {failed} (error 729)", *named,
                                       f'tessaform: Script "Stored": {failed}: {named[0]} (error 729)']
    assert ran.stdout == "729: " + "\n".join(named) + "\n"
    assert tessaform.rows("db.tfp12", "db") == imported
    # A value kept as text fails nothing, and is named all the same.
    pathlib.Path("less.csv").write_text("Id,Name,Qty\n7,g,abc\n")
    tessaform("paste", "db.tfp12", stdin=stored_match_import("less.csv").replace('name="Stored"', 'name="Less"'))
    ran = tessaform("run", "db.tfp12", "Less")
    assert (ran.stdout, ran.stderr.splitlines()) == ("0: \n", [
        'Row 2, field "Qty": "abc" is no number, and is kept as text',
        "1 value does not read as its field's type, and is kept as text"])


@pytest.mark.parametrize("source, charset, stored, told", [
    # Bytes that are no UTF-8 down in the file, as a BLOB of the sqlite3 shell or a Latin-1 text has them.
    ("Id,Name\n7,ok\n8,caf\xe9\n".encode("latin-1"), "utf-8", "UTF-8",
     'Row 3, column "Name": the bytes from offset 18 on are no UTF-8'),
    ("Id,Name\n7,Zoë\n".encode("utf-16-be"), "utf-16", "Unicode", "The text reads as UTF-16 of the other byte order"),
    (b"Id,Name\n7,Ada\n", "utf-16be", "UnicodeBE", "The text reads as UTF-8, and as no UTF-16"),
])
def test_a_stored_import_reads_its_source_in_its_character_set_or_refuses_it_as_the_command_does(tessaform, source,
                                                                                                    charset, stored,
                                                                                                    told):
    tessaform.load("db", [["Id", "Name"], ["1", "a"]], "--type", "Id=number")
    pathlib.Path("more.csv").write_bytes(source)
    line = tessaform.fails("import", "db.tfp12", "more.csv", "--table", "db", "--charset", charset, code=17,
                           naming="more.csv")
    assert told in line, line
    step = stored_match_import("more.csv").replace('method="UpdateOnMatch" AddRemainingRecords="True"', 'method="Add"')
    tessaform("paste", "db.tfp12", stdin=step.replace('CharacterSet="UTF-8"', f'CharacterSet="{stored}"'))
    ran = tessaform("run", "db.tfp12", "Stored", status=1)
    assert ran.stdout.startswith(f"17: {told}"), ran.stdout
    assert ran.stderr.splitlines()[0] == ("db : Stored : 1 : Import Records: The text is not valid in its character "
                                          "encoding (error 17)")
    assert tessaform.rows("db.tfp12", "db") == [["Id", "Name"], ["1", "a"]]


def test_a_stored_import_reads_a_dbase_table_of_utf8_as_the_command_does(tessaform):
    tessaform.load("db", [["Id", "Name"], ["1", "a"]], "--type", "Id=number")
    write_dbase("more.dbf", [(b"ID", b"N", 4), (b"NAME", b"C", 10)], [[b"2", "Zoë".encode()]])
    step = stored_match_import("more.dbf").replace('method="UpdateOnMatch" AddRemainingRecords="True"', 'method="Add"')
    # The table's header names no code page, and the step stores a set of its own, which its bytes are not.
    step = step.replace('DataType="COMS"', 'DataType="DBF "').replace('CharacterSet="UTF-8"', 'CharacterSet="Windows"')
    tessaform("paste", "db.tfp12", stdin=step.replace('map="Match"', 'map="Import"'))
    assert tessaform("run", "db.tfp12", "Stored").stdout == "0: \n"
    tessaform("import", "db.tfp12", "more.dbf", "--table", "db")
    assert tessaform.rows("db.tfp12", "db") == [["Id", "Name"], ["1", "a"], ["2", "Zoë"], ["2", "Zoë"]]


def test_a_scripts_import_into_a_new_table_names_each_column_that_its_field_names_otherwise_as_the_command_does(
        tessaform):
    pathlib.Path("new.csv").write_text("Id,Na+me\n1,a\n")
    renamed = tessaform("import", "db.tfp12", "new.csv").stderr.splitlines()[0]
    assert renamed.startswith('Column "Na+me" goes into the field "Na_me", as ')
    tessaform("create", "other.tfp12")
    tessaform("paste", "other.tfp12", stdin=(
        '<tfxmlsnippet type="TFObjectList"><Script name="New"><Step enable="True" id="35" name="Import Records">'
        '<NoInteract state="True"/><Restore state="True"/><DataSourceType value="File"/><Profile FieldDelimiter="," '
        'IsPredefined="-1" FieldNameRow="0" DataType="COMS"/><UniversalPathList>file:new.csv</UniversalPathList>'
        '<ImportOptions CharacterSet="UTF-8" KeepOriginalData="False" PreserveContainer="False" '
        'MatchFieldNames="False" AutoEnter="False" SplitRepetitions="False" method="Add"/>'
        '<Table id="1" name="New table"/></Step></Script></tfxmlsnippet>'))
    assert tessaform("run", "other.tfp12", "New").stderr.splitlines() == [renamed]
    assert tessaform.rows("other.tfp12", "new") == tessaform.rows("db.tfp12", "new") == [["Id", "Na_me"], ["1", "a"]]


def test_values_that_do_not_read_as_their_type_are_kept_as_text_counted_and_the_first_named(tessaform):
    rows = [["N", "D", "T", "S"], ["1", "2026-02-28", "10:30", "2026-02-28 10:30"],
            ["two", "2026-02-31", "25:99", "never"], ["", "", "", ""]] + [["x"] * 4] * 3
    line = tessaform.load("kinds", rows, "--type", "N=number", "--type", "D=date", "--type", "T=time",
                          "--type", "S=timestamp").stderr.splitlines()
    # The row of empty values makes no record.
    assert line == ['Imported 5 records into "kinds"',
                    'Row 3, field "N": "two" is no number, and is kept as text',
                    'Row 3, field "D": "2026-02-31" is no date, and is kept as text',
                    'Row 3, field "T": "25:99" is no time, and is kept as text',
                    'Row 3, field "S": "never" is no timestamp, and is kept as text',
                    'Row 5, field "N": "x" is no number, and is kept as text',
                    "16 values do not read as their field's type, and are kept as text"]
    assert tessaform.rows("db.tfp12", "kinds")[2] == ["two", "2026-02-31", "25:99", "never"]
    # An import into text fields reads every value as it is.
    assert len(tessaform.load("texts", rows).stderr.splitlines()) == 1


def test_repetitions_of_a_text_file_make_a_repeating_field_and_those_beyond_a_field_are_named(tessaform):
    # Apart by the group separator, as an export writes the repetitions of a field.
    tessaform.load("tags", [["Name", "Tags"], ["Ann", "a\x1db\x1dc"], ["Bob", "x"]])
    assert tessaform.rows("db.tfp12", "tags") == [["Name", "Tags"], ["Ann", "a\x1db\x1dc"], ["Bob", "x\x1d\x1d"]]
    assert tessaform("eval", "db.tfp12", "tags::Tags[3]", "--layout", "tags").stdout == "c\n"
    # Into a field of fewer, the rest is named with the field and what it keeps; empty ones are no loss.
    told = tessaform.load("more", [["Name", "Tags"], ["Cy", "p\x1dq\x1dr\x1ds"], ["Di", "\x1d\x1d\x1d"],
                                   ["Ed", "1\x1d2\x1d3\x1d4\x1d5"]], "--table", "tags").stderr.splitlines()
    assert told[1:] == ['The field "Tags" holds 3 repetitions: the further repetitions of 2 values were left out'], told


def test_a_notice_quotes_a_long_value_or_column_name_by_its_first_200_characters(tessaform):
    # As a stray quote makes the rest of a file one value.
    long = "é" * 100_000
    said = tessaform.load("t", [[long + "+", "N"], ["a", long]], "--type", "N=number").stderr.splitlines()
    assert said[0].startswith('Column "' + "é" * 200 + '…" goes into the field "' + "é" * 100 + '", as'), said[0][:300]
    assert said[2] == 'Row 2, field "N": "' + "é" * 200 + '…" is no number, and is kept as text', said[2][:300]
    assert all(len(line) < 500 for line in said)


def test_a_value_kept_as_text_is_counted_only_where_its_record_is_stored(tessaform):
    # Values of a number field that must be unique: the record of the second "two" is refused, and its value with it.
    tessaform.load("v", [["N"], ["1"]], "--type", "N=number")
    tessaform("save-xml", "db.tfp12", "v.xml")
    schema = pathlib.Path("v.xml").read_text()
    checked = schema.replace('<Validation type="OnlyDuringDataEntry" allowOverride="True" notEmpty="False" '
                             'unique="False"', '<Validation type="Always" allowOverride="False" notEmpty="False" '
                             'unique="True"')
    assert checked != schema
    pathlib.Path("v.xml").write_text(checked)
    tessaform("create", "unique.tfp12", "--from", "v.xml")
    with open("w.csv", "w", newline="") as text:
        csv.writer(text).writerows([["N"], ["two"], ["two"], ["three"]])
    lines = tessaform("import", "unique.tfp12", "w.csv", "--table", "v", status=1).stderr.splitlines()
    # The refusal names its row, field and rule, as a value kept as text is named.
    assert lines[:6] == ['Imported 2 records into "v"', "1 record and 0 values were refused",
                         'Row 3, field "N", is refused: The value must be unique (error 504)',
                         'Row 2, field "N": "two" is no number, and is kept as text',
                         'Row 4, field "N": "three" is no number, and is kept as text',
                         "2 values do not read as their field's type, and are kept as text"], lines


# Per kind of field: a value that fits it, texts that an import reads into it, and those that it names as no such
# value, for they read only by passing over some of their characters.
PASSED_OVER = {
    # "1.234,50" would read as 1.2345 and "12,5" as 125 where the decimal separator is a point.
    "number": ("1", ["1.234,50", "12,5", "1,234.50", "303.60"], ["1.234,50", "12,5"]),
    # A timestamp would lose its time of day in a date field, and its day in a time field.
    "date": ("3/1/2023", ["3/4/2023 10:30:00 AM", "3/4/2023"], ["3/4/2023 10:30:00 AM"]),
    "time": ("9:00:00 AM", ["3/4/2023 10:30:00 AM", "10:30:00 AM"], ["3/4/2023 10:30:00 AM"]),
}


def write_values(road, tmp_path, values):
    """The values as text in a source of the road, in a column N; the words that import it."""
    if road == "csv":
        pathlib.Path("pay.csv").write_text("N\n" + "".join(f'"{value}"\n' for value in values))
    elif road == "tab":
        pathlib.Path("pay.tab").write_text("N\n" + "".join(f"{value}\n" for value in values))
    elif road == "xlsx":
        book = openpyxl.Workbook()
        for row in [["N"]] + [[value] for value in values]:
            book.active.append(row)
        book.save("pay.xlsx")
    elif road == "xml":
        pathlib.Path("pay.xml").write_text(result_document(values, "TEXT"))
    elif road == "dbf":
        write_dbase("pay.dbf", [(b"N", b"C", 24)], [[value.encode()] for value in values])
    else:
        sqlite3.connect("peer.db").executescript(
            "create table t(N text);" + "".join(f"insert into t values ('{value}');" for value in values))
        pathlib.Path("odbc.ini").write_text(f"[peer]\nDriver=SQLite3\nDatabase={tmp_path}/peer.db\n")
        return ["--odbc", "peer", "--query", "select N from t"]
    return [f"pay.{road}"]


@pytest.mark.parametrize("kind", PASSED_OVER)
@pytest.mark.parametrize("road", ["csv", "tab", "xlsx", "xml", "dbf", "odbc"])
def test_a_value_that_reads_only_by_passing_over_characters_is_named_as_no_such_value_on_every_road(tessaform, tmp_path,
                                                                                                    road, kind):
    fits, values, passed_over = PASSED_OVER[kind]
    tessaform.load("pay", [["N"], [fits]], "--type", f"N={kind}")
    tessaform.environment["ODBCINI"] = str(tmp_path / "odbc.ini")
    lines = tessaform("import", "db.tfp12", *write_values(road, tmp_path, values), "--table", "pay").stderr.splitlines()
    named = [line.split('": "', 1)[1].rsplit(f'" is no {kind}', 1)[0] for line in lines if f"is no {kind}" in line]
    count = f"{len(passed_over)} value{'s' * (len(passed_over) > 1)} "
    assert named == passed_over and lines[-1].startswith(count), lines
    # What is named as kept as text is what the field holds.
    assert tessaform.rows("db.tfp12", "pay")[1:] == [[fits]] + [[value] for value in values]


@pytest.mark.parametrize("good_rows", [0, 20000])
def test_text_in_another_character_set_is_refused_whole_until_that_is_named(tessaform, good_rows):
    pathlib.Path("old.txt").write_bytes(b"Name\n" + b"plain\n" * good_rows + b"caf\xe9 au lait\n")
    assert "--charset" in tessaform.fails("import", "db.tfp12", "old.txt", code=17, naming="old.txt")
    tessaform("import", "db.tfp12", "old.txt", "--charset", "Windows-1252")
    assert tessaform.rows("db.tfp12", "old")[1 + good_rows:] == [["café au lait"]]


@pytest.mark.parametrize("order", ["be", "le"])
def test_utf16_takes_its_byte_order_by_name_and_a_text_of_another_order_or_set_is_refused(tessaform, order):
    text = "Name,N\nZoë,1\nAda,2\n"
    pathlib.Path("u16.csv").write_bytes(text.encode(f"utf-16-{order}"))
    other = {"be": "le", "le": "be"}[order]
    tessaform("import", "db.tfp12", "u16.csv", "--charset", f"utf-16{order}")
    assert tessaform.rows("db.tfp12", "u16") == list(csv.reader(io.StringIO(text)))
    # Read in the other order the text would come in as other characters, whole, and without a record.
    for named in ("utf-16", f"utf-16{other}") if order == "be" else (f"utf-16{other}",):
        line = tessaform.fails("import", "db.tfp12", "u16.csv", "--charset", named, "--table", "wrong", code=17,
                               naming="u16.csv")
        assert f"reads as UTF-16 of the other byte order; name it with --charset utf-16{order}" in line, line
    pathlib.Path("plain.csv").write_text(text)
    line = tessaform.fails("import", "db.tfp12", "plain.csv", "--charset", f"utf-16{order}", "--table", "wrong",
                           code=17, naming="plain.csv")
    assert "reads as UTF-8" in line, line
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "wrong", code=105, naming='"wrong"')
    # A mark of its order has the last word.
    pathlib.Path("marked.csv").write_bytes(text.encode("utf-16"))
    tessaform("import", "db.tfp12", "marked.csv", "--charset", f"utf-16{other}")
    assert tessaform.rows("db.tfp12", "marked") == list(csv.reader(io.StringIO(text)))
    # An export writes little-endian alone.
    assert "utf-16be" in tessaform("export", "db.tfp12", "out.csv", "--layout", "marked", "--charset", "utf-16be",
                                   status=2).stderr


def test_bytes_of_a_text_file_that_are_no_utf8_are_named_by_their_row_and_column(tessaform):
    # The sqlite3 shell writes a BLOB as its bytes are.
    with contextlib.closing(sqlite3.connect("blobs.db")) as peer:
        peer.execute("create table t(id integer, name text, data blob)")
        peer.executemany("insert into t values (?, ?, ?)", [(1, "Ann", b"A"), (2, "Bob", b"A\xff\x10\xc3\xfe"), (3, "Cy", None)])
        peer.commit()
    with open("blobs.csv", "wb") as text:
        subprocess.run(["sqlite3", "-header", "-csv", "blobs.db", "select * from t"], stdout=text, check=True)
    for words, where in ((), 'Row 3, column "data"'), (("--no-header",), "Row 3, column 3"):
        line = tessaform.fails("import", "db.tfp12", "blobs.csv", *words, code=17, naming="blobs.csv")
        assert f"{where}: the bytes from offset 29 on are no UTF-8" in line, line
    # Far into a long file, past the part that the reader reads first.
    pathlib.Path("long.csv").write_bytes(b"Name,Note\n" + b'"a\nb",x\n' * 100_000 + b"c,caf\xe9\n")
    line = tessaform.fails("import", "db.tfp12", "long.csv", code=17, naming="long.csv")
    assert 'Row 100002, column "Note": the bytes from offset 800015 on' in line, line
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "long", code=105, naming='"long"')


def test_a_source_that_another_process_holds_is_read_all_the_same(tessaform):
    pathlib.Path("people.csv").write_text("Name\nAda\ncafé\n", encoding="utf-8")
    with open("people.csv", "rb") as writer:
        fcntl.flock(writer, fcntl.LOCK_EX)
        tessaform("import", "db.tfp12", "people.csv")
    assert tessaform.rows("db.tfp12", "people") == [["Name"], ["Ada"], ["café"]]


def test_a_source_without_a_known_extension_goes_by_its_content(tessaform):
    pathlib.Path("list.dat").write_text('"a","b"\n"1","2"\n')
    tessaform("import", "db.tfp12", "list.dat")
    assert tessaform.rows("db.tfp12", "list") == [["a", "b"], ["1", "2"]]


def write_dbase(path, fields, records, marks=None):
    """A dBase file of (name, type, length) fields; each record is marked live unless MARKS gives its first bytes."""
    size = 1 + sum(length for _, _, length in fields)
    header = struct.pack("<B3BIHH20x", 0x03, 126, 12, 28, len(records), 32 + 32 * len(fields) + 1, size)
    for name, kind, length in fields:
        header += struct.pack("<11sc4xB15x", name, kind, length)
    marks = marks or b" " * len(records)
    body = b"".join(bytes([mark]) + b"".join(value.ljust(length) for (_, _, length), value in zip(fields, record))
                    for mark, record in zip(marks, records))
    pathlib.Path(path).write_bytes(header + b"\r" + body + b"\x1a")


def test_a_dbase_number_of_asterisks_comes_in_empty_as_dbfread_reads_it(tessaform):
    fields = [(b"NAME", b"C", 6), (b"COUNT", b"N", 4)]
    write_dbase("stock.dbf", fields, [[b"Ann", b"   7"], [b"Bob", b"****"], [b"Cy", b"  -3"]])
    tessaform("import", "db.tfp12", "stock.dbf")
    table = dbfread.DBF("stock.dbf")
    read = [["" if value is None else str(value) for value in record.values()] for record in table]
    assert tessaform.rows("db.tfp12", "stock") == [table.field_names] + read == [
        ["NAME", "COUNT"], ["Ann", "7"], ["Bob", ""], ["Cy", "-3"]]


def test_a_dbase_logical_comes_in_as_a_number_of_its_truth_as_dbfread_reads_it(tessaform):
    fields = [(b"NAME", b"C", 6), (b"PAID", b"L", 1)]
    write_dbase("paid.dbf", fields, [[b"Ann", b"T"], [b"Bob", b"F"], [b"Cy", b"?"], [b"Di", b"y"], [b"Ed", b"n"],
                                     [b"Flo", b" "]])
    told = tessaform("import", "db.tfp12", "paid.dbf").stderr
    assert "is no number" not in told, told
    truth = {True: "1", False: "0", None: ""}
    read = [[record["NAME"], truth[record["PAID"]]] for record in dbfread.DBF("paid.dbf")]
    assert tessaform.rows("db.tfp12", "paid") == [["NAME", "PAID"]] + read
    assert read == [["Ann", "1"], ["Bob", "0"], ["Cy", ""], ["Di", "1"], ["Ed", "0"], ["Flo", ""]]
    assert tessaform("eval", "db.tfp12", 'FieldType("db"; "paid::PAID")').stdout.split()[1] == "Number"


def test_a_dbase_logical_keeps_its_letter_in_a_text_field_and_is_its_truth_in_a_number_field(tessaform):
    tessaform.load("ledger", [["NAME", "PAID", "DUE"], ["Zed", "x", "5"]], "--type", "DUE=number")
    fields = [(b"NAME", b"C", 6), (b"PAID", b"L", 1), (b"DUE", b"L", 1)]
    write_dbase("paid.dbf", fields, [[b"Ann", b"T", b"T"], [b"Bob", b"F", b"N"], [b"Cy", b"?", b"?"],
                                     [b"Di", b"y", b"y"], [b"Flo", b" ", b" "]])
    tessaform("import", "db.tfp12", "paid.dbf", "--table", "ledger")
    assert tessaform.rows("db.tfp12", "ledger") == [
        ["NAME", "PAID", "DUE"], ["Zed", "x", "5"], ["Ann", "T", "1"], ["Bob", "F", "0"], ["Cy", "?", ""],
        ["Di", "y", "1"], ["Flo", "", ""]]


# Marks of a logical that dbfread reads as true, false and unknown, in either case.
LOGICALS = b"TtYyFfNn? "


def generated_dbase(seed, path):
    """Writes a dBase table of seeded random columns of text, numbers, logicals and dates."""
    chance = random.Random(seed)
    kinds = [chance.choice("CNLD") for _ in range(chance.randint(1, 6))]
    widths = {"C": chance.randint(1, 20), "N": chance.randint(3, 12), "L": 1, "D": 8}
    fields = [(f"F{number}".encode(), kind.encode(), widths[kind]) for number, kind in enumerate(kinds, start=1)]

    def value(kind, width):
        if chance.random() < 0.1:
            return b""
        if kind == "C":
            text = "".join(chance.choice("abcxyz Zé12") for _ in range(chance.randint(1, width))).strip()
            while len(text.encode()) > width:
                text = text[:-1].strip()
            return text.encode()
        if kind == "N":
            number = chance.randint(-10 ** (width - 2), 10 ** (width - 1) - 1)
            text = str(number) if chance.random() < 0.5 or width < 5 else f"{number / 100:.2f}"
            return (text if len(text) <= width else "*" * width).rjust(width).encode()
        if kind == "L":
            return bytes([chance.choice(LOGICALS)])
        day = datetime.date(1900, 1, 1) + datetime.timedelta(days=chance.randint(0, 60_000))
        return day.strftime("%Y%m%d").encode()

    records = [[value(kind, widths[kind]) for kind in kinds] for _ in range(chance.randint(1, 30))]
    write_dbase(path, fields, records)


def dbfread_as_text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, datetime.date):
        return f"{value.month}/{value.day}/{value.year}"
    return value


@pytest.mark.parametrize("seed", range(int(os.environ.get("TF_DBASE_SEEDS", "6"))))
def test_a_generated_dbase_table_comes_in_as_dbfread_reads_it(tessaform, seed):
    generated_dbase(seed, "gen.dbf")
    told = tessaform("import", "db.tfp12", "gen.dbf").stderr
    assert "error" not in told and "kept as text" not in told, told
    table = dbfread.DBF("gen.dbf", encoding="utf-8")
    read = [[dbfread_as_text(value) for value in record.values()] for record in table]
    imported = tessaform.rows("db.tfp12", "gen")
    assert imported[0] == table.field_names
    for number, (ours, theirs) in enumerate(zip(imported[1:], read, strict=True), start=1):
        for field, mine, expected in zip(table.fields, ours, theirs, strict=True):
            if isinstance(expected, (int, float)):
                assert decimal.Decimal(mine) == decimal.Decimal(str(expected)), (number, field.name, ours, theirs)
            else:
                assert mine == expected, (number, field.name, ours, theirs)


def test_xml_of_any_shape_comes_in_through_a_stylesheet(tessaform):
    pathlib.Path("pets.xml").write_text('<pets><pet name="Rex"/></pets>')
    pathlib.Path("pets.xsl").write_text("""<TFPXMLRESULT xsl:version="1.0" xmlns="urn:tessaform:tfpxmlresult"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><METADATA><FIELD NAME="Pet" TYPE="TEXT"/></METADATA>
        <RESULTSET><ROW><COL><DATA><xsl:value-of select="//@name"/></DATA></COL></ROW></RESULTSET></TFPXMLRESULT>""")
    tessaform("import", "db.tfp12", "pets.xml", "--xslt", "pets.xsl")
    assert tessaform.rows("db.tfp12", "pets") == [["Pet"], ["Rex"]]
    # Through a pipe, and packed by gzip, as the document and stylesheet that they hold.
    tessaform("import", "db.tfp12", "pets.xml", "--xslt", "/dev/stdin", stdin=pathlib.Path("pets.xsl").read_text())
    pathlib.Path("packed.xml").write_bytes(gzip.compress(pathlib.Path("pets.xml").read_bytes()))
    pathlib.Path("packed.xsl").write_bytes(gzip.compress(pathlib.Path("pets.xsl").read_bytes()))
    tessaform("import", "db.tfp12", "packed.xml", "--xslt", "packed.xsl", "--table", "pets")
    assert tessaform.rows("db.tfp12", "pets") == [["Pet"], ["Rex"], ["Rex"], ["Rex"]]
    # Named for what it is, it comes in as the plain one, into the table of that name.
    pathlib.Path("pets.XML.gz").write_bytes(pathlib.Path("packed.xml").read_bytes())
    tessaform("import", "db.tfp12", "pets.XML.gz", "--xslt", "pets.xsl")
    assert tessaform.rows("db.tfp12", "pets") == [["Pet"], ["Rex"], ["Rex"], ["Rex"], ["Rex"]]
    line = tessaform.fails("import", "db.tfp12", "pets.xml", "--xslt", "/dev/null", code=719, naming="pets.xml")
    assert "The stylesheet /dev/null is neither a file nor a pipe." in line


def result_document(values, kind="NUMBER"):
    """A records document of one field named N."""
    rows = "".join(f"<ROW><COL><DATA>{value}</DATA></COL></ROW>" for value in values)
    return (f'<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="N" TYPE="{kind}"/></METADATA>'
            f"<RESULTSET>{rows}</RESULTSET></TFPXMLRESULT>")


def test_a_packed_document_cut_anywhere_imports_nothing(tessaform):
    packed = gzip.compress(result_document(range(2000)).encode())
    pathlib.Path("whole.xml").write_bytes(packed)
    tessaform("import", "db.tfp12", "whole.xml", "--table", "n")
    before = tessaform.rows("db.tfp12", "n")
    assert len(before) == 2001
    # The trailer is the last 8 bytes; the header the first 10.
    for kept in [2, 10, len(packed) // 2] + [len(packed) - lost for lost in range(1, 10)]:
        pathlib.Path("cut.xml").write_bytes(packed[:kept])
        line = tessaform.fails("import", "db.tfp12", "cut.xml", "--table", "n", code=718, naming="cut.xml")
        assert "cut short" in line, kept
    assert tessaform.rows("db.tfp12", "n") == before
    # A packed stylesheet, and the template of a new file, are refused as cut too.
    pathlib.Path("pets.xml").write_text('<pets><pet name="Rex"/></pets>')
    stylesheet = gzip.compress(b"""<TFPXMLRESULT xsl:version="1.0" xmlns="urn:tessaform:tfpxmlresult"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><METADATA><FIELD NAME="Pet" TYPE="TEXT"/></METADATA>
        <RESULTSET><ROW><COL><DATA><xsl:value-of select="//@name"/></DATA></COL></ROW></RESULTSET></TFPXMLRESULT>""")
    pathlib.Path("cut.xsl").write_bytes(stylesheet[:-1])
    assert "cut short" in tessaform.fails("import", "db.tfp12", "pets.xml", "--xslt", "cut.xsl", code=719,
                                          naming="pets.xml")
    tessaform("save-xml", "db.tfp12", "saved.xml")
    pathlib.Path("saved.xml").write_bytes(gzip.compress(pathlib.Path("saved.xml").read_bytes())[:-1])
    assert "cut short" in tessaform.fails("create", "new.tfp12", "--from", "saved.xml", code=718, naming="saved.xml")
    assert not os.path.exists("new.tfp12")


def test_a_stylesheet_reads_no_document_but_its_own(tessaform):
    pathlib.Path("pets.xml").write_text('<pets><pet name="Rex"/></pets>')
    pathlib.Path("secret.xml").write_text("<secret>s</secret>")
    pathlib.Path("pry.xsl").write_text("""<TFPXMLRESULT xsl:version="1.0" xmlns="urn:tessaform:tfpxmlresult"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><METADATA><FIELD NAME="Pet" TYPE="TEXT"/></METADATA>
        <RESULTSET><ROW><COL><DATA><xsl:value-of select="document('secret.xml')"/></DATA></COL></ROW></RESULTSET>
        </TFPXMLRESULT>""")
    before = sorted(os.listdir())
    tessaform.fails("import", "db.tfp12", "pets.xml", "--xslt", "pry.xsl", code=719, naming="pets.xml")
    assert sorted(os.listdir()) == before


# Ten million nodes in 39 KB packed: the reading stops once it holds a million, within a read of the bound.
@measures_memory
@pytest.mark.parametrize("road", ["plain", "packed", "pipe", "imported", "included"])
def test_a_stylesheet_of_too_many_nodes_is_refused_while_it_is_read(tessaform, road):
    pathlib.Path("pets.xml").write_text('<pets><pet name="Rex"/></pets>')
    sheet = (b"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>"
             b"<r>" + b"<a/>" * 10_000_000 + b"</r></xsl:template></xsl:stylesheet>")
    pathlib.Path("big.xsl").write_bytes(gzip.compress(sheet) if road == "packed" else sheet)
    for element in ("import", "include"):
        pathlib.Path(f"{element}s.xsl").write_text("<xsl:stylesheet version='1.0' "
                                                   "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                                   f"<xsl:{element} href='big.xsl'/></xsl:stylesheet>")
    del sheet
    stylesheet = {"pipe": "/dev/stdin", "imported": "imports.xsl", "included": "includes.xsl"}.get(road, "big.xsl")
    words = ("import", "db.tfp12", "pets.xml", "--xslt", stylesheet)
    with open("big.xsl", "rb") as pipe:
        line = tessaform.fails(*words, code=719, naming="pets.xml", stdin=pipe.read().decode() if road == "pipe" else "",
                               preexec_fn=limit_memory_to(2 << 30))
    assert "The stylesheet and what it imports or includes hold more than 1000000 nodes" in line, line
    with open("big.xsl", "rb") as pipe:
        status, peak = tessaform.peak(*words, stdin=pipe if road == "pipe" else subprocess.DEVNULL,
                                      preexec_fn=limit_memory_to(2 << 30))
    # Measured: 165 MB, a million nodes and their names, where the whole of it took 1.29 GB before it was refused.
    assert status == 1 and peak < 300_000_000, peak
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "pets", code=105, naming='"pets"')


# 100 MB of nodes packed in 100 KB held 3 GB as a tree; a plain document of many nodes reads as before.
@measures_memory
def test_the_input_of_a_stylesheet_holds_a_bound_of_nodes_for_the_bytes_of_its_file(tessaform):
    pathlib.Path("pets.xsl").write_text("""<TFPXMLRESULT xsl:version="1.0" xmlns="urn:tessaform:tfpxmlresult"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><METADATA><FIELD NAME="Pet" TYPE="TEXT"/></METADATA>
        <RESULTSET><ROW><COL><DATA><xsl:value-of select="count(//a)"/></DATA></COL></ROW></RESULTSET>
        </TFPXMLRESULT>""")
    with gzip.open("flood.xml.gz", "wb") as flood:
        flood.write(b"<pets>")
        for _ in range(100):
            flood.write(b"<a/>" * 250_000)
        flood.write(b"</pets>")
    words = ("import", "db.tfp12", "flood.xml.gz", "--xslt", "pets.xsl", "--table", "pets")
    line = tessaform.fails(*words, code=719, naming="flood.xml.gz", preexec_fn=limit_memory_to(2 << 30))
    assert "The input holds more than 1000000 nodes beyond 8 for each byte of its file." in line, line
    status, peak = tessaform.peak(*words, preexec_fn=limit_memory_to(2 << 30))
    # Measured: 231 MB, as for a packed megabyte of them, which held about 30 GB.
    assert status == 1 and peak < 400_000_000, peak
    pathlib.Path("plain.xml").write_bytes(b"<pets>" + b"<a/>" * 2_000_000 + b"</pets>")
    tessaform("import", "db.tfp12", "plain.xml", "--xslt", "pets.xsl", "--table", "pets")
    assert tessaform.rows("db.tfp12", "pets") == [["Pet"], ["2000000"]]


def test_the_rows_of_an_odbc_query(tessaform, tmp_path):
    sqlite3.connect("peer.db").executescript("create table t(n integer, s text); insert into t values (1, 'é')")
    pathlib.Path("odbc.ini").write_text(f"[peer]\nDriver=SQLite3\nDatabase={tmp_path}/peer.db\n")
    tessaform.environment["ODBCINI"] = str(tmp_path / "odbc.ini")
    tessaform("import", "db.tfp12", "--odbc", "peer", "--query", "select * from t", "--table", "T")
    assert tessaform.rows("db.tfp12", "T") == [["n", "s"], ["1", "é"]]
    wrong = tessaform("import", "db.tfp12", "--odbc", "peer", "--query", "select * from u", "--table", "U", status=1)
    assert '"peer"' in wrong.stderr and "no such table" in wrong.stderr
    # A source that the driver manager does not know is told as that, in its own words.
    line = tessaform.fails("import", "db.tfp12", "--odbc", "absent", "--query", "select 1", "--table", "A", code=1404,
                           naming='Data source "absent"')
    assert "The ODBC connection could not be made: [IM002]" in line and "Data source name not found" in line, line


def test_an_odbc_value_is_of_its_columns_type_only_where_the_whole_is_one(tessaform, tmp_path):
    rows = [("1-2", "2026-01-01 13:45:00", "2026-01-01 13:45:00"), ("2026-01-01", "2026-01-02", "13:45:00.5"),
            ("7", "2026-01-03 00:00:00", "10:00:00")]
    with contextlib.closing(sqlite3.connect("peer.db")) as peer:
        peer.execute("create table t(n integer, d date, t time)")
        peer.executemany("insert into t values (?, ?, ?)", rows)
        peer.commit()
    pathlib.Path("odbc.ini").write_text(f"[peer]\nDriver=SQLite3\nDatabase={tmp_path}/peer.db\n")
    tessaform.environment["ODBCINI"] = str(tmp_path / "odbc.ini")
    lines = tessaform("import", "db.tfp12", "--odbc", "peer", "--query", "select * from t", "--table", "T").stderr
    # As the same values of a text file are named, and kept whole.
    assert lines.splitlines()[1:] == ['Row 1, field "n": "1-2" is no number, and is kept as text',
                                      'Row 1, field "d": "2026-01-01 13:45:00" is no date, and is kept as text',
                                      'Row 1, field "t": "2026-01-01 13:45:00" is no time, and is kept as text',
                                      'Row 2, field "n": "2026-01-01" is no number, and is kept as text',
                                      "4 values do not read as their field's type, and are kept as text"], lines
    assert tessaform.rows("db.tfp12", "T") == [["n", "d", "t"], list(rows[0]), ["2026-01-01", "1/2/2026", "1:45:00.5 PM"],
                                               ["7", "1/3/2026", "10:00:00 AM"]]


def test_a_table_of_another_file_is_read_by_its_name(tessaform):
    tessaform("create", "shop.tfp12")
    for name, rows in ("Customers", [["Name"], ["Ann"]]), ("Orders", [["Item", "Qty"], ["Tea", "3"], ["Cake", "4"]]):
        with open(f"{name}.csv", "w", newline="") as text:
            csv.writer(text).writerows(rows)
        tessaform("import", "shop.tfp12", f"{name}.csv")
    # The file's own first table has no fields, and the one after it is not the one named.
    read = tessaform("import", "db.tfp12", "shop.tfp12", "--table", "Orders")
    assert 'Imported 2 records into "Orders"' in read.stderr
    assert tessaform.rows("db.tfp12", "Orders") == [["Item", "Qty"], ["Tea", "3"], ["Cake", "4"]]
    line = tessaform.fails("import", "db.tfp12", "shop.tfp12", "--table", "Invoices", code=106, naming='"Invoices"')
    assert "shop.tfp12" in line
    # Without a name the first table is read, not the one that the import before remembered.
    tessaform.fails("import", "db.tfp12", "shop.tfp12", code=2009, naming="shop.tfp12")
    for refused in "Invoices", "shop":
        tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", refused, code=105, naming=f'"{refused}"')


def test_errors_name_what_is_wrong(tessaform):
    tessaform.load("people", PEOPLE)
    tessaform.fails("import", "db.tfp12", "absent.csv", code=100, naming="absent.csv")
    tessaform.fails("import", "db.tfp12", "people.csv", "--match", "Age", code=102, naming='"Age"')
    tessaform.fails("import", "db.tfp12", "people.csv", "--type", "Age=date", code=102, naming='"Age"')
    assert tessaform.rows("db.tfp12", "people") == PEOPLE


def test_refused_records_fail_the_import_and_the_others_stay(tessaform, shop):
    pathlib.Path("Customers.csv").write_text("Name,City\nNo city,\nEdsger,Austin\n")
    result = tessaform("import", shop, "Customers.csv", status=1)
    assert "Imported 1 record into" in result.stderr and "1 record and 0 values were refused" in result.stderr
    assert 'Row 2, field "City", is refused: ' in result.stderr, result.stderr
    assert "(error 729)" in result.stderr
    assert tessaform.rows(shop, "Customers", "--field", "Name")[4:] == [["Edsger"]]


@pytest.mark.parametrize("how", [signal.SIGKILL, signal.SIGINT])
def test_an_import_that_is_stopped_leaves_whole_records_and_all_earlier_data(tessaform, how):
    def row(number):
        return [str(number), f"name {number}", str(number * 3)]

    tessaform.load("people", PEOPLE)
    with open("many.csv", "w") as text:
        text.writelines(",".join(row(number)) + "\n" for number in range(1_000_000))
    process = tessaform.start("import", "db.tfp12", "many.csv", "--table", "people", "--no-header")
    while process.poll() is None and sum(part.stat().st_size for part in pathlib.Path().glob("db.tfp12-wal")) < 200_000:
        time.sleep(0.002)
    time.sleep(random.uniform(0, 0.1))
    process.send_signal(how)
    errors = process.communicate()[1]
    if how == signal.SIGINT:
        assert process.returncode == 1 and "(error 1)" in errors and not os.path.exists("db.tfp12-wal")

    rows = tessaform.rows("db.tfp12", "people")
    assert 3 < len(rows) < 1_000_000
    assert rows == PEOPLE + [row(number) for number in range(len(rows) - 3)]


@follows_system_calls
@pytest.mark.parametrize("signals", [[signal.SIGINT], [signal.SIGTERM], [signal.SIGINT, signal.SIGINT]])
def test_an_interrupt_once_the_import_is_done_leaves_its_close_whole_and_its_result(tessaform, signals):
    tessaform.load("people", PEOPLE)
    tessaform.load("more", [["Id", "Name", "Price"], ["11", "Ada", "1"]])
    process = tessaform.start("import", "db.tfp12", "more.csv", "--table", "people", stdin=subprocess.DEVNULL,
                              preexec_fn=trace_me)
    assert interrupt_at_close(process, 'Imported 1 record into "people"', signals)
    errors = process.communicate(timeout=60)[1]
    assert process.returncode == 0 and errors == 'Imported 1 record into "people"\n', errors
    with contextlib.closing(sqlite3.connect("db.tfp12")) as database:
        assert database.execute("pragma integrity_check").fetchone()[0] == "ok"
    assert tessaform.rows("db.tfp12", "people") == PEOPLE + [["11", "Ada", "1"]]


def test_an_import_that_fails_before_it_stores_a_record_leaves_no_table_behind(tessaform):
    def fill_disk():
        resource.setrlimit(resource.RLIMIT_FSIZE, (1_000_000, 1_000_000))

    tessaform.load("kept", [["Text"], ["a"]])
    pathlib.Path("large.csv").write_text("Text\n" + "x" * 3_000_000 + "\n")
    # The limit of the file's size is told as such, of the file.
    failed = tessaform("import", "db.tfp12", "large.csv", status=1, preexec_fn=fill_disk).stderr
    assert 'db.tfp12": The file would grow past the largest size' in failed and "(error 20411)" in failed, failed
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "large", code=105, naming='"large"')
    # The name is free, and the file takes the same import whole.
    assert 'Imported 1 record into "large"' in tessaform("import", "db.tfp12", "large.csv").stderr
    csv.field_size_limit(4_000_000)
    assert tessaform.rows("db.tfp12", "large") == [["Text"], ["x" * 3_000_000]]
    assert tessaform.rows("db.tfp12", "kept") == [["Text"], ["a"]]


def test_an_import_whose_every_record_is_refused_leaves_no_new_table_and_keeps_the_others(tessaform):
    # A record marked neither live nor deleted is refused.
    write_dbase("stock.dbf", [(b"NAME", b"C", 6)], [[b"Ann"], [b"Bob"]], marks=b"??")
    result = tessaform("import", "db.tfp12", "stock.dbf", status=1)
    assert "2 records and 0 values were refused" in result.stderr and result.stderr.endswith("(error 729)\n")
    # The summary names no table that is not there.
    assert result.stderr.startswith('Imported no record, so that no table "stock" was made\n'), result.stderr
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "stock", code=105, naming='"stock"')
    # A table that was there before stays, however empty, and so does a new one that took a record.
    assert 'Imported 0 records into "db"' in tessaform("import", "db.tfp12", "stock.dbf", "--table", "db",
                                                       status=1).stderr
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "db", code=401, naming="rows.csv")
    write_dbase("stock.dbf", [(b"NAME", b"C", 6)], [[b"Ann"], [b"Bob"]], marks=b"? ")
    assert 'Imported 1 record into "stock"' in tessaform("import", "db.tfp12", "stock.dbf", status=1).stderr
    assert tessaform.rows("db.tfp12", "stock") == [["NAME"], ["Bob"]]


@measures_memory
def test_a_value_of_100_mb_costs_an_import_about_three_times_its_size(tessaform):
    pathlib.Path("small.csv").write_text("Text\nx\n")
    with open("long.csv", "w") as text:
        text.write("Text\n")
        for _ in range(100):
            text.write("x" * 1_000_000)
        text.write("\n")
    small = tessaform.peak("import", "db.tfp12", "small.csv")
    long = tessaform.peak("import", "db.tfp12", "long.csv")
    # Read as UTF-16 the value takes twice its size in the file, and its cell once more while it is stored.
    assert small[0] == long[0] == 0 and long[1] < small[1] + 350_000_000, (small, long)


@pytest.mark.skipif(SANITIZED, reason="a sanitizer reserves more address space than the limit leaves")
def test_an_import_that_runs_out_of_memory_before_it_stores_a_record_leaves_no_table_behind(tessaform):
    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))

    tessaform.load("kept", [["Text"], ["a"]])
    with open("long.csv", "w") as source:
        source.write("Text\n" + "x" * 80_000_000 + "\n")
    failed = tessaform("import", "db.tfp12", "long.csv", status=1, preexec_fn=limit_memory).stderr
    assert "long.csv" in failed and "(error 2)" in failed, failed
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "long", code=105, naming='"long"')
    assert tessaform.rows("db.tfp12", "kept") == [["Text"], ["a"]]


# Once its last batch is committed the import is whole: the stop ends the fold, and the import as a success, with the
# log folded in whole as the file closes. The batch of 25 long rows is slow, and is committed as its last record is
# stored rather than after the source's end.
@pytest.mark.parametrize("table, rows", [("kept", 1), ("long", 1), ("kept", 25)],
                         ids=["existing table", "new table", "batch committed with its last record"])
def test_an_import_stopped_while_its_last_commit_folds_the_log_into_the_file_ends_as_made_with_one_file(tessaform,
                                                                                                         table, rows):
    tessaform.load("kept", [["Text"], ["a"]])
    value = 200_000_000
    with open("long.csv", "w") as source:
        source.write("Text\n" + ("x" * (value // rows) + "\n") * rows)
    file, log = pathlib.Path("db.tfp12"), pathlib.Path("db.tfp12-wal")
    start = file.stat().st_size
    process = tessaform.start("import", "db.tfp12", "long.csv", "--table", table)
    # The file itself grows only once the committed log is folded into it: the process is held there.
    while process.poll() is None and file.stat().st_size < start + 8_000_000:
        time.sleep(0.001)
    process.send_signal(signal.SIGSTOP)
    assert log.stat().st_size > value and file.stat().st_size < start + value // 2
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    errors = process.communicate(timeout=60)[1]
    records = "1 record" if rows == 1 else f"{rows} records"
    assert process.returncode == 0 and errors == f'Imported {records} into "{table}"\n', errors
    # What the stopped fold did not copy is folded in by the close, which leaves no log.
    assert not log.exists() and file.stat().st_size > start + value
    with contextlib.closing(sqlite3.connect(f"file:{file}?mode=ro", uri=True)) as database:
        assert database.execute("pragma integrity_check").fetchone()[0] == "ok"
    before = ['"a"'] if table == "kept" else []
    tessaform("export", "db.tfp12", "rows.csv", "--layout", table)
    assert pathlib.Path("rows.csv").read_text().split() == ["Text", *before] + [f'"{"x" * (value // rows)}"'] * rows
    # An import that nobody stops leaves no log either.
    tessaform.load("more", [["Text"], ["b" * 50_000_000]], "--table", table)
    assert not log.exists()
    tessaform("export", "db.tfp12", "rows.csv", "--layout", table)
    expected = ["Text", *before] + ['"x'] * rows + ['"b']
    assert [row[:2] for row in pathlib.Path("rows.csv").read_text().split()] == [row[:2] for row in expected]


def test_an_import_stopped_while_it_stores_one_long_value_fails_and_leaves_no_table(tessaform):
    tessaform.load("kept", [["Text"], ["a"]])
    value = 100_000_000
    with open("long.csv", "w") as source:
        source.write("Text\n" + "x" * value + "\n")
    log = pathlib.Path("db.tfp12-wal")
    process = tessaform.start("import", "db.tfp12", "long.csv")
    # Its pages go to the log while the row is written, the most of them before the commit: the process is held there.
    while process.poll() is None and (log.stat().st_size if log.exists() else 0) < 8_000_000:
        time.sleep(0.001)
    process.send_signal(signal.SIGSTOP)
    assert log.stat().st_size < value // 2
    before = tessaform.written(process)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    # The stop ends the writing of the row: the rest of the value never goes to the log.
    after = tessaform.written(process, ended=True)
    errors = process.communicate(timeout=60)[1]
    assert process.returncode == 1 and "(error 1)" in errors and "Imported" not in errors, errors
    assert after - before < value // 10, after - before
    assert not log.exists()
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "long", code=105, naming='"long"')
    assert tessaform.rows("db.tfp12", "kept") == [["Text"], ["a"]]
