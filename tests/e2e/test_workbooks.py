import datetime
import itertools
import os
import pathlib
import random
import re
import zipfile

import openpyxl
import openpyxl.utils.escape
import pytest
import xlrd
import xlwt

from conftest import measures_memory

# Workbooks as other programs write them, made by the folder's make.py.
FILES = pathlib.Path(__file__).resolve().parent.parent / "engine/impexp/spreadsheet/files"

PEOPLE = [["Id", "Name", "Price"], ["10", 'Zoë "Z", 日本', "303.60"], ["9", "", "007"]]


def test_an_exported_workbook_opens_with_its_values_and_imports_again(tessaform):
    tessaform.load("people", PEOPLE, "--type", "price=number")
    assert "Exported 2 records" in tessaform("export", "db.tfp12", "people.xlsx", "--layout", "people").stderr
    sheet = openpyxl.load_workbook("people.xlsx").active
    assert [[cell.value for cell in row] for row in sheet.iter_rows()] == [
        ["Id", "Name", "Price"], ["10", 'Zoë "Z", 日本', 303.6], ["9", None, 7]]

    tessaform("export", "db.tfp12", "bare.xlsx", "--layout", "people", "--no-header")
    assert [cell.value for cell in openpyxl.load_workbook("bare.xlsx").active[1]] == ["10", 'Zoë "Z", 日本', 303.6]

    tessaform("import", "db.tfp12", "people.xlsx", "--table", "copy")
    assert tessaform.rows("db.tfp12", "copy") == [["Id", "Name", "Price"], ["10", 'Zoë "Z", 日本', "303.6"],
                                                  ["9", "", "7"]]


def test_sheets_of_new_and_legacy_workbooks_are_chosen_by_name(tessaform):
    book = openpyxl.Workbook()
    book.active.append(["first"])
    second = book.create_sheet("Sales")
    second.append(["Item", "Day"])
    second.append(["Tea", datetime.date(2023, 3, 15)])
    book.save("sales.xlsx")
    tessaform("import", "db.tfp12", "sales.xlsx", "--table", "sales", "--sheet", "Sales")
    assert tessaform.rows("db.tfp12", "sales") == [["Item", "Day"], ["Tea", "3/15/2023"]]

    legacy = xlwt.Workbook()
    legacy.add_sheet("Intro").write(0, 0, "skip")
    old = legacy.add_sheet("Old")
    for column, value in enumerate(["Item", "Count"]):
        old.write(0, column, value)
    old.write(1, 0, "Jam")
    old.write(1, 1, 3)
    legacy.save("old.xls")
    tessaform("import", "db.tfp12", "old.xls", "--table", "old", "--sheet", "Old")
    assert tessaform.rows("db.tfp12", "old") == [["Item", "Count"], ["Jam", "3"]]

    tessaform.fails("import", "db.tfp12", "old.xls", "--sheet", "Nope", code=715, naming='Sheet "Nope"')
    tessaform.fails("import", "db.tfp12", "sales.xlsx", "--sheet", "Nope", code=715, naming='Sheet "Nope"')


def test_a_sheet_that_states_a_single_cell_comes_in_whole_as_openpyxl_reads_it(tessaform):
    assert "Imported 150 records" in tessaform("import", "db.tfp12", FILES / "stated-a1.xlsx", "--table", "stock").stderr
    sheet = openpyxl.load_workbook(FILES / "stated-a1.xlsx").active
    assert tessaform.rows("db.tfp12", "stock") == [[str(cell.value) for cell in row] for row in sheet.iter_rows()]


def as_written(value):
    """A value that openpyxl read, as the program writes it in English."""
    def clock(time):
        fraction = f".{time.microsecond:06}".rstrip("0") if time.microsecond else ""
        return (f"{(time.hour + 11) % 12 + 1}:{time.minute:02}:{time.second:02}{fraction} "
                f"{'AM' if time.hour < 12 else 'PM'}")
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, datetime.timedelta):
        # A length of time, which shows on a clock while it is less than a day.
        if value < datetime.timedelta(days=1):
            return clock((datetime.datetime.min + value).time())
        seconds = int(value.total_seconds())
        return f"{seconds // 3600}:{seconds // 60 % 60:02}:{seconds % 60:02}"
    if isinstance(value, datetime.datetime):
        day = f"{value.month}/{value.day}/{value.year}"
        return day if value.time() == datetime.time() else f"{day} {clock(value.time())}"
    if isinstance(value, datetime.time):
        return clock(value)
    return str(value)


def test_a_date_or_time_among_numbers_comes_in_as_the_date_or_time_that_openpyxl_reads(tessaform):
    tessaform("import", "db.tfp12", FILES / "mixed-column.xlsx", "--table", "mixed")
    sheet = openpyxl.load_workbook(FILES / "mixed-column.xlsx").active
    assert tessaform.rows("db.tfp12", "mixed") == [[as_written(cell.value) for cell in row] for row in sheet.iter_rows()]


def test_times_keep_their_fractions_of_a_second_and_elapsed_times_are_lengths_of_time(tessaform):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["Time", "Stamp", "Hours", "Minutes"])
    rows = [(datetime.time(23, 59, 59, 914000), datetime.datetime(2026, 2, 28, 23, 59, 59, 914000), 1.5, "[hh]:mm:ss"),
            (datetime.time(13, 38, 16, 500000), datetime.datetime(2026, 2, 28, 13, 38, 16, 500000), 0.75, "[h]:mm"),
            (datetime.time(9, 0), datetime.datetime(2026, 3, 1, 9, 0), 2.25, "[h]:mm:ss")]
    for row, (time, stamp, days, elapsed) in enumerate(rows, start=2):
        sheet.cell(row=row, column=1, value=time).number_format = "hh:mm:ss.000"
        sheet.cell(row=row, column=2, value=stamp).number_format = "yyyy-mm-dd hh:mm:ss.000"
        sheet.cell(row=row, column=3, value=days).number_format = elapsed
        sheet.cell(row=row, column=4, value=days).number_format = "[mm]:ss"
    book.save("times.xlsx")
    assert "kept as text" not in tessaform("import", "db.tfp12", "times.xlsx").stderr
    read = [[as_written(cell.value) for cell in row] for row in openpyxl.load_workbook("times.xlsx").active.iter_rows()]
    assert tessaform.rows("db.tfp12", "times") == read
    assert read[1][1:3] == ["2/28/2026 11:59:59.914 PM", "36:00:00"]
    types = [tessaform("eval", "db.tfp12", f'FieldType("db"; "times::{name}")').stdout.split()[1] for name in read[0]]
    assert types == ["Time", "Timestamp", "Time", "Time"]
    # A time field goes out as a length of time and comes back as the time it was, with its fraction.
    tessaform("export", "db.tfp12", "out.xlsx", "--layout", "times")
    tessaform("import", "db.tfp12", "out.xlsx", "--table", "again")
    assert tessaform.rows("db.tfp12", "again") == read
    assert tessaform("eval", "db.tfp12", 'FieldType("db"; "again::Time")').stdout.split()[1] == "Time"


def test_a_legacy_sheet_reads_elapsed_times_and_fractions_of_a_second_as_xlrd_reads_them(tessaform):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Hours")
    for column, name in enumerate(["Time", "Hours", "Minutes"]):
        sheet.write(0, column, name)
    styles = [xlwt.easyxf(num_format_str=code) for code in ("hh:mm:ss.000", "[hh]:mm:ss", "[mm]:ss")]
    # xlwt writes a time to the second: the serial is written as it is.
    for row, (seconds, days) in enumerate([(49096.5, 1.5), (32400, 0.75)], start=1):
        sheet.write(row, 0, seconds / 86400, styles[0])
        sheet.write(row, 1, days, styles[1])
        sheet.write(row, 2, days, styles[2])
    book.save("hours.xls")
    read = xlrd.open_workbook("hours.xls", formatting_info=True).sheet_by_index(0)
    assert [read.book.format_map[read.book.xf_list[read.cell_xf_index(1, column)].format_key].format_str
            for column in range(3)] == ["hh:mm:ss.000", "[hh]:mm:ss", "[mm]:ss"]
    tessaform("import", "db.tfp12", "hours.xls")
    # xlrd gives the serials: a time of 13:38:16.5, and lengths of 1.5 and 0.75 days.
    assert round(read.cell_value(1, 0) * 86400, 3) == 49096.5
    assert [read.cell_value(row, 1) for row in (1, 2)] == [1.5, 0.75]
    assert tessaform.rows("db.tfp12", "hours") == [["Time", "Hours", "Minutes"], ["1:38:16.5 PM", "36:00:00", "36:00:00"],
                                                   ["9:00:00 AM", "6:00:00 PM", "6:00:00 PM"]]


def test_a_legacy_column_of_formulas_without_results_makes_a_text_field_that_a_saved_file_takes_again(tessaform):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sums")
    sheet.write(0, 0, "Double")
    sheet.write(0, 1, "N")
    for row in range(1, 4):
        sheet.write(row, 0, xlwt.Formula(f"B{row + 1}*2"))
        sheet.write(row, 1, row)
    book.save("sums.xls")
    # xlwt keeps no result of a formula: xlrd reads each as an empty text.
    read = xlrd.open_workbook("sums.xls").sheet_by_index(0)
    assert read.col_values(0)[1:] == [""] * 3 and read.col_types(0)[1:] == [xlrd.XL_CELL_TEXT] * 3
    tessaform("import", "db.tfp12", "sums.xls")
    types = [tessaform("eval", "db.tfp12", f'FieldType("db"; "sums::{name}")').stdout.split()[1] for name in ("Double", "N")]
    assert types == ["Text", "Number"]
    tessaform("save-xml", "db.tfp12", "sums.xml", "--records")
    assert 'datatype="Invalid"' not in pathlib.Path("sums.xml").read_text()
    tessaform("create", "again.tfp12", "--from", "sums.xml")
    assert tessaform.rows("again.tfp12", "sums") == [["Double", "N"], ["", "1"], ["", "2"], ["", "3"]]


def test_a_legacy_sheet_named_in_its_code_page_is_found_and_read_as_xlrd_reads_it(tessaform):
    book = xlrd.open_workbook(FILES / "shift-jis.xls")
    assert book.sheet_names() == ["Intro", "売上"]
    tessaform("import", "db.tfp12", FILES / "shift-jis.xls", "--table", "sales", "--sheet", "売上")
    sheet = book.sheet_by_name("売上")
    read = [[f"{value:g}" if isinstance(value, float) else value for value in sheet.row_values(row)]
            for row in range(sheet.nrows)]
    assert tessaform.rows("db.tfp12", "sales") == read == [["品名", "数量"], ["お茶", "3"], ["東京の水", "12.5"]]


def test_comments_in_a_workbook_cost_next_to_no_memory(tessaform):
    book = openpyxl.Workbook()
    book.active.append(["Item"])
    book.active.append(["Tea"])
    book.save("plain.xlsx")
    # Three million comments in the workbook part, some 40 KB of archive.
    with zipfile.ZipFile("plain.xlsx") as plain, zipfile.ZipFile("noted.xlsx", "w", zipfile.ZIP_DEFLATED,
                                                                 compresslevel=9) as noted:
        for name in plain.namelist():
            part = plain.read(name)
            if name == "xl/workbook.xml":
                part = part.replace(b"<sheets>", b"<!---->" * 3_000_000 + b"<sheets>", 1)
            noted.writestr(name, part)
    assert pathlib.Path("noted.xlsx").stat().st_size < 50_000
    plain, noted = (tessaform.peak("import", "db.tfp12", f"{name}.xlsx", "--table", name) for name in ("plain", "noted"))
    assert plain[0] == noted[0] == 0
    assert noted[1] < plain[1] + (64 << 20), (plain, noted)
    assert tessaform.rows("db.tfp12", "noted") == tessaform.rows("db.tfp12", "plain") == [["Item"], ["Tea"]]


def workbook(path, sheet_data, strings=None, comments=None):
    """A package of one sheet whose data and shared strings are written as given; `comments` names a part and how
    many comments come before its last end tag."""
    relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                               '<Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels": f'<Relationships><Relationship Id="rId1" Type="{relationships}/officeDocument" '
                       'Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns:r="{relationships}"><sheets><sheet name="S" r:id="rId1"/></sheets>'
                           "</workbook>",
        "xl/_rels/workbook.xml.rels": f'<Relationships><Relationship Id="rId1" Type="{relationships}/worksheet" '
                                      'Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/styles.xml": '<styleSheet><cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>',
        "xl/worksheets/sheet1.xml": f"<worksheet><sheetData>{sheet_data}</sheetData></worksheet>",
    }
    if strings is not None:
        parts["xl/sharedStrings.xml"] = strings
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        for name, text in parts.items():
            text = text.encode()
            end = text.rindex(b"</")
            # Written a million at a time: a test that held them would lend its memory to the program that it starts.
            with package.open(name, "w") as part:
                part.write(text[:end])
                for start in range(0, (comments or {}).get(name, 0), 1_000_000):
                    part.write(b"<!---->" * min(1_000_000, comments[name] - start))
                part.write(text[end:])


def test_an_inline_string_reads_as_the_shared_one_of_its_text_and_escaped_literals_come_back_whole(tessaform):
    texts = ["_x0041__x0041_", "a_x000D_b\nc", "__x0042_", "_x005F_x0041_"]
    cells = "".join(f'<row r="{row}"><c r="A{row}" t="inlineStr"><is><r><t>{text[:3]}</t></r><r><t>{text[3:]}</t></r>'
                    f'</is></c><c r="B{row}" t="s"><v>{row - 1}</v></c></row>' for row, text in enumerate(texts, 1))
    workbook("both.xlsx", cells, strings="<sst>" + "".join(f"<si><t>{text}</t></si>" for text in texts) + "</sst>")
    tessaform("import", "db.tfp12", "both.xlsx", "--table", "both", "--no-header")
    # As openpyxl's rule reads the escapes; a line break is exported as a vertical tab.
    read = [openpyxl.utils.escape.unescape(text).replace("\r", "\v").replace("\n", "\v") for text in texts]
    assert read == ["AA", "a\vb\vc", "_B", "_x0041_"]
    assert tessaform.rows("db.tfp12", "both", "--no-header") == [[text, text] for text in read]
    # Our own export writes a literal underscore of an escape as one, and the literal comes back.
    tessaform.load("literal", [["S"], ["_x0041__x0041_"], ["A_x005F_B"]])
    tessaform("export", "db.tfp12", "literal.xlsx", "--layout", "literal")
    tessaform("import", "db.tfp12", "literal.xlsx", "--table", "back")
    assert tessaform.rows("db.tfp12", "back") == [["S"], ["_x0041__x0041_"], ["A_x005F_B"]]


def test_a_cell_that_names_a_shared_string_that_is_not_there_comes_in_empty_and_is_named(tessaform):
    cells = "".join(f'<c r="{column}2" t="s"><v>{index}</v></c>'
                    for column, index in zip("ABCD", ["1", "x", "18446744073709551616", "-1"]))
    workbook("strings.xlsx", f'<row r="1"><c r="A1"><v>a</v></c></row><row r="2">{cells}</row>',
             "<sst><si><t>zero</t></si><si><t>one</t></si></sst>")
    notices = tessaform("import", "db.tfp12", "strings.xlsx", "--no-header", "--table", "strings",
                        status=1).stderr.splitlines()
    assert notices[:4] == [
        'Cell B2 names the shared string "x", which the workbook does not have, and comes in empty',
        'Cell C2 names the shared string "18446744073709551616", which the workbook does not have, and comes in empty',
        'Cell D2 names the shared string "-1", which the workbook does not have, and comes in empty',
        'Imported 2 records into "strings"']
    assert notices[4] == "0 records and 3 values were refused" and notices[-1].endswith("(error 729)")
    assert tessaform.rows("db.tfp12", "strings", "--no-header") == [["a", "", "", ""], ["one", "", "", ""]]


def test_a_part_that_uses_an_entity_of_its_own_fails_the_import_naming_it(tessaform):
    declared = '<!DOCTYPE sst [<!ENTITY co "and Co">]>'
    # Declared and not used, an entity costs nothing.
    workbook("declared.xlsx", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>', f"{declared}<sst><si><t>Smith</t></si></sst>")
    tessaform("import", "db.tfp12", "declared.xlsx", "--no-header", "--table", "declared")
    for name, data, strings in [
        ("strings", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>', f"{declared}<sst><si><t>Smith &co;</t></si></sst>"),
        ("inline", '<row r="1"><c r="A1" t="inlineStr"><is><t>Smith &co;</t></is></c></row>', None),
    ]:
        workbook(f"{name}.xlsx", data, strings)
        if strings is None:
            with zipfile.ZipFile(f"{name}.xlsx") as package:
                parts = {item: package.read(item) for item in package.namelist()}
            sheet = "xl/worksheets/sheet1.xml"
            parts[sheet] = declared.replace("sst", "worksheet").encode() + parts[sheet]
            with zipfile.ZipFile(f"{name}.xlsx", "w") as package:
                for item, data in parts.items():
                    package.writestr(item, data)
        line = tessaform.fails("import", "db.tfp12", f"{name}.xlsx", "--no-header", "--table", name, code=2048,
                               naming=f"{name}.xlsx")
        assert 'uses the entity "co"' in line, line
        tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", name, code=105, naming=name)


def test_a_workbook_cut_short_anywhere_imports_nothing(tessaform):
    workbook("whole.xlsx", '<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>',
             "<sst><si><t>Name</t></si><si><t>Ann</t></si></sst>")
    tessaform("import", "db.tfp12", "whole.xlsx", "--table", "whole")
    assert tessaform.rows("db.tfp12", "whole") == [["Name"], ["Ann"]]
    whole = pathlib.Path("whole.xlsx").read_bytes()
    with zipfile.ZipFile("whole.xlsx") as package:
        strings = package.getinfo("xl/sharedStrings.xml")
    data = strings.header_offset + 30 + len(strings.filename)
    # Within the header of the last part, within its data, within the list of parts and within the record that ends it.
    for kept in [strings.header_offset + 10, data + 2, len(whole) - 30, len(whole) - 1]:
        pathlib.Path("cut.xlsx").write_bytes(whole[:kept])
        line = tessaform.fails("import", "db.tfp12", "cut.xlsx", "--table", "cut", code=2048, naming="cut.xlsx")
        assert "cut short" in line, kept
    tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", "cut", code=105, naming="cut")


def test_a_cell_or_row_past_the_largest_sheet_fails_the_import_at_once_and_makes_no_table(tessaform):
    for name, data, what in [
        ("row", '<row r="1048577"><c r="XFD1048577"><v>2</v></c></row>', "Row 1048577"),
        ("cell", '<row r="1"><c r="XFE1"><v>2</v></c></row>', "Cell XFE1"),
    ]:
        workbook(f"{name}.xlsx", '<row r="1"><c r="A1"><v>1</v></c></row>' + data)
        line = tessaform.fails("import", "db.tfp12", f"{name}.xlsx", "--table", name, code=2048, naming=name)
        assert what in line
        tessaform.fails("export", "db.tfp12", "rows.csv", "--layout", name, code=105, naming=name)


@measures_memory
def test_a_workbook_of_many_records_is_exported_in_little_more_memory_than_one_of_few(tessaform):
    names = [f"F{number}" for number in range(10)]
    for name, count in (("few", 1_000), ("many", 200_000)):
        # Made as they are written: rows held here would count in the peak of the program that the test starts.
        rows = ([str(row % 7 + column) for column in range(10)] for row in range(count))
        tessaform.load(name, itertools.chain([names], rows))
    few, many = (tessaform.peak("export", "db.tfp12", f"{name}.xlsx", "--layout", name) for name in ("few", "many"))
    assert few[0] == many[0] == 0
    # Its sheet alone is some 60 MB.
    assert many[1] < few[1] + (24 << 20), (few, many)
    with zipfile.ZipFile("many.xlsx") as package:
        assert package.getinfo("xl/worksheets/sheet1.xml").file_size > 50 << 20


@measures_memory
def test_comments_cost_next_to_no_memory_in_any_part_of_a_workbook(tessaform):
    rows = '<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>'
    strings = "<sst><si><t>Item</t></si><si><t>Tea</t></si></sst>"
    workbook("plain.xlsx", rows, strings)
    plain = tessaform.peak("import", "db.tfp12", "plain.xlsx", "--table", "plain")
    assert plain[0] == 0
    parts = ["xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
             "xl/_rels/workbook.xml.rels", "_rels/.rels", "[Content_Types].xml"]
    for number, part in enumerate(parts):
        # Three million comments, some 40 KB of archive.
        workbook("noted.xlsx", rows, strings, {part: 3_000_000})
        assert pathlib.Path("noted.xlsx").stat().st_size < 50_000
        noted = tessaform.peak("import", "db.tfp12", "noted.xlsx", "--table", f"noted{number}")
        assert noted[0] == 0 and noted[1] < plain[1] + (64 << 20), (part, plain, noted)
        assert tessaform.rows("db.tfp12", f"noted{number}") == [["Item"], ["Tea"]], part

    # A sheet of more comments than it may hold inflated is refused before it takes much memory.
    workbook("bomb.xlsx", rows, strings, {"xl/worksheets/sheet1.xml": 26_000_000})
    status, peak = tessaform.peak("import", "db.tfp12", "bomb.xlsx", "--table", "bomb")
    assert status == 1 and peak < 300 << 20, peak


def test_a_date_whose_format_is_written_in_capitals_comes_in_as_the_day_that_it_shows(tessaform):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["D", "E", "F", "T", "N"])
    sheet.append([datetime.date(1980, 3, 13)] * 3 + [datetime.time(14, 5), 0.25])
    for cell, code in zip(sheet[2], ["DD.MM.YYYY", "YYYY-MM-DD", "MM/DD/YYYY", "HH:MM", '0%" DONE"']):
        cell.number_format = code
    book.save("capitals.xlsx")
    for name, options in [("plain", ()), ("typed", ("--type", "D=date"))]:
        tessaform("import", "db.tfp12", "capitals.xlsx", "--table", name, *options)
        assert tessaform.rows("db.tfp12", name)[1] == ["3/13/1980"] * 3 + ["2:05:00 PM", "0.25"]


def test_a_workbook_without_styles_is_read_and_one_whose_part_does_not_read_is_refused_naming_it(tessaform):
    rows = '<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" s="1"><v>29293</v></c></row>'
    workbook("plain.xlsx", rows, "<sst><si><t>Day</t></si></sst>")
    with zipfile.ZipFile("plain.xlsx") as package:
        parts = {name: package.read(name) for name in package.namelist()}

    def repacked(name, **changed):
        with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as package:
            for part, data in {**parts, **changed}.items():
                if data is not None:
                    package.writestr(part, data)

    # Without styles, every cell comes in as it stands.
    repacked("bare.xlsx", **{"xl/styles.xml": None})
    tessaform("import", "db.tfp12", "bare.xlsx", "--table", "bare")
    assert tessaform.rows("db.tfp12", "bare") == [["Day"], ["29293"]]
    for name, changed, reason in [
        ("styles", {"xl/styles.xml": b"<styleSheet><cellXfs>"}, "The part xl/styles.xml is not well-formed XML"),
        ("nosheet", {"xl/worksheets/sheet1.xml": None}, "The workbook has no part xl/worksheets/sheet1.xml"),
        ("noworkbook", {"xl/workbook.xml": None}, "The workbook has no part xl/workbook.xml"),
        ("norelations", {"xl/_rels/workbook.xml.rels": None}, "The workbook has no part xl/_rels/workbook.xml.rels"),
        # 70 MB that take some 70 KB.
        ("bomb", {"xl/sharedStrings.xml": b"<sst>" + b"<si><t>" + b"x" * 70_000_000 + b"</t></si></sst>"},
         "The part xl/sharedStrings.xml inflates to more than 256 times what it takes in the archive"),
    ]:
        repacked(f"{name}.xlsx", **changed)
        before = pathlib.Path("db.tfp12").read_bytes()
        line = tessaform.fails("import", "db.tfp12", f"{name}.xlsx", "--table", name, code=2048, naming=reason)
        assert f"{name}.xlsx" in line
        assert pathlib.Path("db.tfp12").read_bytes() == before, name
    # A name of any length, of a part or in a part, is quoted by its first 200 characters.
    sheet = parts["xl/worksheets/sheet1.xml"]
    for name, changed, reason in [
        ("part", {"xl/_rels/workbook.xml.rels": parts["xl/_rels/workbook.xml.rels"].replace(b"sheet1", b"e" * 100_000)},
         "The workbook has no part xl/worksheets/" + "e" * 186 + "…"),
        ("entity", {"xl/worksheets/sheet1.xml": sheet.replace(b"<v>29293", b"<v>&" + b"e" * 40_000 + b";29293")},
         'The document uses the entity "' + "e" * 200 + '…": no entity is read'),
        ("tag", {"xl/worksheets/sheet1.xml": sheet.replace(b"</sheetData>", b"</sheetData><" + b"e" * 40_000 + b">")},
         "Opening and ending tag mismatch: " + "e" * 167 + "…"),
    ]:
        repacked(f"{name}.xlsx", **changed)
        line = tessaform.fails("import", "db.tfp12", f"{name}.xlsx", "--table", name, code=2048, naming=reason)
        assert len(line) < 600, line[:600]


@measures_memory
def test_shared_strings_that_no_cell_names_cost_next_to_no_memory(tessaform):
    rows = '<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>'
    workbook("plain.xlsx", rows, "<sst><si><t>Name</t></si><si><t>Ann</t></si></sst>")
    plain = tessaform.peak("import", "db.tfp12", "plain.xlsx", "--table", "plain")
    # 256 MB of strings, some 1.5 MB of archive, of which the cells name the first two.
    chance = random.Random(1)
    items = b"".join(b"<si><t>" + bytes(chance.choice(b"ab") for _ in range(8)) + b"x" * 990 + b"</t></si>"
                     for _ in range(1000))
    with zipfile.ZipFile("plain.xlsx") as package, zipfile.ZipFile("many.xlsx", "w", zipfile.ZIP_DEFLATED) as many:
        for name in package.namelist():
            if name != "xl/sharedStrings.xml":
                many.writestr(name, package.read(name))
        with many.open("xl/sharedStrings.xml", "w", force_zip64=True) as strings:
            strings.write(b"<sst><si><t>Name</t></si><si><t>Ann</t></si>")
            for _ in range(256):
                strings.write(items)
            strings.write(b"</sst>")
    assert pathlib.Path("many.xlsx").stat().st_size < 2_000_000
    many = tessaform.peak("import", "db.tfp12", "many.xlsx", "--table", "many")
    assert plain[0] == many[0] == 0
    assert many[1] < plain[1] + (64 << 20), (plain, many)
    assert tessaform.rows("db.tfp12", "many") == tessaform.rows("db.tfp12", "plain") == [["Name"], ["Ann"]]


def test_a_value_of_another_kind_than_its_column_comes_in_as_the_workbook_shows_it(tessaform):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["Day", "Time"])
    for day in (1, 2, 3):
        sheet.append([datetime.date(2023, 3, day), datetime.time(9, day)])
    # A number among dates, and a date with its time among times.
    sheet.append([45000, datetime.datetime(2023, 3, 4, 10, 30)])
    book.save("kinds.xlsx")
    told = tessaform("import", "db.tfp12", "kinds.xlsx", "--table", "kinds").stderr
    # Each is kept as the text that the workbook shows, and named, where the number came in as a count of days
    # and the time field took the time alone without a word.
    assert 'Row 5, field "Day": "45000" is no date, and is kept as text' in told, told
    assert 'Row 5, field "Time": "3/4/2023 10:30:00 AM" is no time, and is kept as text' in told, told
    # What the notice says is what the field holds: the time field keeps the day too.
    assert tessaform.rows("db.tfp12", "kinds")[4] == ["45000", "3/4/2023 10:30:00 AM"]

def state_extent(path, extent):
    """Has the workbook's sheet state the extent, as some programs write it from A1 whatever it holds."""
    with zipfile.ZipFile(path) as package:
        parts = {name: package.read(name) for name in package.namelist()}
    sheet = "xl/worksheets/sheet1.xml"
    parts[sheet] = parts[sheet].replace(b"<worksheet>", f'<worksheet><dimension ref="{extent}"/>'.encode())
    with zipfile.ZipFile(path, "w") as package:
        for name, data in parts.items():
            package.writestr(name, data)


def test_a_blank_row_makes_no_record_and_the_names_are_those_of_the_first_row_that_holds_any(tessaform):
    pathlib.Path("blank.csv").write_text("\n\nName,Age\n\nAnn,30\r\n\r\nBob,two\n,\n\n")
    tessaform("import", "db.tfp12", "blank.csv", "--type", "Age=number")
    # A line of separators alone holds no value either.
    assert tessaform.rows("db.tfp12", "blank") == [["Name", "Age"], ["Ann", "30"], ["Bob", "two"]]
    # A notice counts the rows as the file does.
    told = tessaform("import", "db.tfp12", "blank.csv", "--table", "again", "--type", "Age=number").stderr
    assert 'Row 7, field "Age": "two" is no number' in told, told

    rows = ('<row r="2"><c r="A2" t="inlineStr"><is><t>Name</t></is></c></row>'
            '<row r="3"><c r="A3" s="0"/><c r="B3" t="inlineStr"><is><t></t></is></c></row>'
            '<row r="4"><c r="A4" t="inlineStr"><is><t>Ann</t></is></c></row>')
    workbook("blank.xlsx", rows)
    state_extent("blank.xlsx", "A1:B4")
    tessaform("import", "db.tfp12", "blank.xlsx", "--table", "sheet")
    assert tessaform.rows("db.tfp12", "sheet") == [["Name", "Field 2"], ["Ann", ""]]

    legacy = xlwt.Workbook()
    old = legacy.add_sheet("Old")
    for row, name in [(0, "Name"), (2, "Ann"), (4, "Bob")]:
        old.write(row, 0, name)
    legacy.save("blank.xls")
    tessaform("import", "db.tfp12", "blank.xls", "--table", "old")
    assert tessaform.rows("db.tfp12", "old") == [["Name"], ["Ann"], ["Bob"]]


def test_a_far_cell_costs_what_a_near_one_does(tessaform):
    # The sheet states an extent from A1 to its far cell, as some programs write it: its million rows between hold
    # nothing, and make no records.
    workbook("far.xlsx", '<row r="1"><c r="A1" t="inlineStr"><is><t>Name</t></is></c></row>'
                         '<row r="2"><c r="A2"><v>5</v></c></row><row r="1048576"><c r="B1048576"><v>1</v></c></row>')
    state_extent("far.xlsx", "A1:B1048576")
    assert "Imported 2 records" in tessaform("import", "db.tfp12", "far.xlsx", "--table", "far").stderr
    assert tessaform.rows("db.tfp12", "far") == [["Name", "Field 2"], ["5", ""], ["", "1"]]

# Number format codes of each kind, as spreadsheet programs write them. Each is written in small letters, in capitals
# or mixed, at random: codes do not depend on case.
GENERATED_FORMATS = {
    "number": ["General", "0", "0.00", "#,##0.00", "0%", "0.00%", "0.00E+00", "# ?/?", '0.0" kg"', "[Red]0.00",
               "[$-409]#,##0", "0;-0;\\d"],
    "date": ["dd.mm.yyyy", "yyyy-mm-dd", "mm/dd/yyyy", "d-mmm-yy", "mmmm d, yyyy", "[$-409]dddd, mmmm dd, yyyy",
             '"on "dd/mm/yy'],
    "time": ["hh:mm:ss", "h:mm AM/PM", "hh:mm", "h:mm:ss a/p", "hh:mm:ss.000"],
    "timestamp": ["yyyy-mm-dd hh:mm:ss", "dd/mm/yyyy h:mm", "m/d/yy h:mm AM/PM", "yyyy-mm-dd hh:mm:ss.000"],
    # Elapsed times, which are lengths of time however many days they hold.
    "duration": ["[h]:mm:ss", "[hh]:mm", "[mm]:ss", "[h]:mm"],
    "text": ["@"],
}
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SHEET_NAMESPACE = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def generated_workbook(seed, path):
    """Writes a workbook of seeded random columns through openpyxl, then moves some of its strings into a shared
    strings part, and may leave out its styles and its other optional parts; answers whether the styles went."""
    chance = random.Random(seed)
    book = openpyxl.Workbook()
    if chance.random() < 0.3:
        book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    sheet = book.active
    columns = chance.randint(1, 8)
    rows = chance.randint(1, 40)
    kinds = [chance.choice(list(GENERATED_FORMATS)) for _ in range(columns)]

    def value_and_format(kind):
        """A value of the kind with a format code of its kind; now and then, as in a typed sheet, a number or a word
        in a column of another kind, with a format of its own."""
        if kind != "number" and chance.random() < 0.1:
            # A number in a column of dates or times is kept as its text, which the field then reads as it reads
            # any text: that is the field's to answer for, not the workbook's.
            kind = "number" if kind == "text" else "word"
        code = chance.choice(GENERATED_FORMATS.get(kind, ["@"]))
        code = code if code == "@" else chance.choice([str.lower, str.upper, str])(code)
        # Days from 1905 on are past the days that the two date systems and openpyxl count apart.
        day = datetime.date(1905, 1, 1) + datetime.timedelta(days=chance.randint(0, 70_000))
        # Now and then with milliseconds, which a workbook keeps.
        milliseconds = chance.choice([0, 0, chance.randint(0, 999)])
        clock = datetime.time(chance.randint(0, 23), chance.randint(0, 59), chance.randint(0, 59), milliseconds * 1000)
        values = {
            "number": lambda: chance.choice([chance.randint(-10**6, 10**6), round(chance.uniform(-1e4, 1e4), 3),
                                             chance.choice([0, 0.25, 0.5, 1.5, 100])]),
            "date": lambda: day,
            "time": lambda: clock,
            "timestamp": lambda: datetime.datetime.combine(day, clock),
            "duration": lambda: chance.randint(0, 5 * 86400) / 86400,
            # Escapes, adjacent ones too, which openpyxl writes as they stand.
            "text": lambda: chance.choice(["abc", "Zoë", "45000", "60", "007", "1.5", "line\nbreak", " spaced ",
                                           "_x0041_", "_x0041__x0042_", "a_x000D_b"]),
            "word": lambda: chance.choice(["abc", "Zoë", "two words"]),
        }
        return values[kind](), code

    sheet.append([f"c{column + 1}" for column in range(columns)])
    for row in range(2, rows + 2):
        for column, kind in enumerate(kinds, start=1):
            if chance.random() < 0.15:
                continue
            value, code = value_and_format(kind)
            sheet.cell(row=row, column=column, value=value).number_format = code
    if chance.random() < 0.3:
        # A far cell, past the columns and rows that the others fill.
        sheet.cell(row=rows + chance.randint(2, 300), column=columns + chance.randint(1, 30), value=chance.randint(1, 9))
    book.save(path)

    with zipfile.ZipFile(path) as package:
        parts = {name: package.read(name) for name in package.namelist()}
    strings = []

    def share(cell):
        if chance.random() < 0.5:
            return cell.group(0)
        strings.append(cell.group(3))
        return f'<c r="{cell.group(1)}"{cell.group(2) or ""} t="s"><v>{len(strings) - 1}</v></c>'

    sheet_part = "xl/worksheets/sheet1.xml"
    parts[sheet_part] = re.sub(r'<c r="(\w+)"( s="\d+")? t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>', share,
                               parts[sheet_part].decode(), flags=re.S).encode()
    if strings:
        items = "".join(f'<si><t xml:space="preserve">{text}</t></si>' for text in strings)
        parts["xl/sharedStrings.xml"] = f'<sst xmlns="{SHEET_NAMESPACE}" count="{len(strings)}">{items}</sst>'.encode()
        parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
            b"</Relationships>", f'<Relationship Type="{RELATIONSHIPS}/sharedStrings" Target="sharedStrings.xml" '
                                 'Id="rIdS"/></Relationships>'.encode())
        parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
            b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                         b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    without_styles = chance.random() < 0.2
    if without_styles:
        # A workbook without styles has no cell that names one.
        parts[sheet_part] = re.sub(rb' s="\d+"', b"", parts[sheet_part])
    for name in list(parts):
        if name.startswith("docProps/") or name.startswith("xl/theme/") or (without_styles and name == "xl/styles.xml"):
            if chance.random() < 0.7 or name == "xl/styles.xml":
                del parts[name]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, data in parts.items():
            package.writestr(name, data)
    return without_styles


def as_read(value):
    """What an imported value that openpyxl read as `value` is to be: its text, or a number to compare as one."""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    # The escapes of a text, an inline or a shared string alike, stand for their characters by openpyxl's own rule,
    # which its reader leaves to the caller; a line break is exported as a vertical tab.
    if isinstance(value, str):
        value = openpyxl.utils.escape.unescape(value).replace("\r", "\n")
    return "" if value is None else as_written(value).replace("\n", "\v")


def imported_as(text, expected):
    if isinstance(expected, float):
        try:
            return abs(float(text) - expected) <= 1e-9 * max(1.0, abs(expected))
        except ValueError:
            return False
    return text == expected


@pytest.mark.parametrize("seed", range(int(os.environ.get("TF_WORKBOOK_SEEDS", "6"))))
def test_a_generated_workbook_comes_in_as_openpyxl_reads_it(tessaform, seed):
    generated_workbook(seed, "book.xlsx")
    told = tessaform("import", "db.tfp12", "book.xlsx", "--table", "book").stderr
    read = [[as_read(cell.value) for cell in row] for row in openpyxl.load_workbook("book.xlsx").active.iter_rows()]
    # A row without a value is no record.
    read = [row for row in read if any(value != "" for value in row)]
    if len(read) == 1:
        # Names alone make no table.
        assert "Imported 0 records" in told
        return
    imported = tessaform.rows("db.tfp12", "book")
    assert len(imported) == len(read), (imported, read)
    # A column without a name gets one of its own.
    names = [name or f"Field {number}" for number, name in enumerate(read[0], start=1)]
    assert imported[0] == names
    for number, (ours, theirs) in enumerate(zip(imported[1:], read[1:]), start=2):
        assert len(ours) == len(theirs) and all(map(imported_as, ours, theirs)), (number, ours, theirs)


def generated_cells(seed):
    """Seeded columns of serials, numbers and words, each cell with a format code of its kind: (name, rows of
    (value, code))."""
    chance = random.Random(seed)
    kinds = [chance.choice(list(GENERATED_FORMATS)) for _ in range(chance.randint(1, 8))]

    def cell(kind):
        if chance.random() < 0.15:
            return None, "General"
        # Serials of days from 1905 on, now and then with milliseconds; lengths of up to five days.
        day = chance.randint(1828, 72_000)
        clock = (chance.randint(0, 86_399) + chance.choice([0, 0, chance.randint(0, 999) / 1000])) / 86400
        values = {
            "number": lambda: chance.choice([chance.randint(-10**6, 10**6), round(chance.uniform(-1e4, 1e4), 3)]),
            "date": lambda: day,
            "time": lambda: clock,
            "timestamp": lambda: day + clock,
            "duration": lambda: chance.randint(0, 5 * 86400) / 86400,
            "text": lambda: chance.choice(["abc", "Zoë", "45000", "007", "1.5", " spaced "]),
        }
        return values[kind](), chance.choice(GENERATED_FORMATS[kind])

    return [f"c{number}" for number in range(1, len(kinds) + 1)], [
        [cell(kind) for kind in kinds] for _ in range(chance.randint(1, 30))]


@pytest.mark.parametrize("seed", range(int(os.environ.get("TF_WORKBOOK_SEEDS", "6"))))
def test_a_generated_legacy_sheet_comes_in_as_the_same_cells_of_an_xlsx_workbook(tessaform, seed):
    names, rows = generated_cells(seed)
    book, legacy = openpyxl.Workbook(), xlwt.Workbook()
    sheet, legacy_sheet = book.active, legacy.add_sheet("Sheet")
    styles = {}
    for column, name in enumerate(names):
        sheet.cell(row=1, column=column + 1, value=name)
        legacy_sheet.write(0, column, name)
    for row, cells in enumerate(rows, start=1):
        for column, (value, code) in enumerate(cells):
            if value is None:
                continue
            sheet.cell(row=row + 1, column=column + 1, value=value).number_format = code
            style = styles.setdefault(code, xlwt.easyxf(num_format_str=code))
            legacy_sheet.write(row, column, value, style)
    book.save("book.xlsx")
    legacy.save("book.xls")
    tessaform("import", "db.tfp12", "book.xlsx", "--table", "modern")
    tessaform("import", "db.tfp12", "book.xls", "--table", "legacy")
    modern = tessaform.rows("db.tfp12", "modern")
    legacy = tessaform.rows("db.tfp12", "legacy")
    assert len(legacy) == len(modern)
    for number, (ours, theirs) in enumerate(zip(legacy, modern)):
        # A number is the same double, of which openpyxl writes 17 digits.
        assert len(ours) == len(theirs) and all(
            mine == expected or (re.fullmatch(r"-?[\d.]+", mine) and float(mine) == float(expected))
            for mine, expected in zip(ours, theirs)), (number, ours, theirs)
    assert len(modern) == 1 + sum(any(value is not None for value, _ in cells) for cells in rows)
    for name in names:
        kinds = [tessaform("eval", "db.tfp12", f'FieldType("db"; "{table}::{name}")').stdout.split()[1]
                 for table in ("modern", "legacy")]
        assert kinds[0] == kinds[1], (name, kinds)
