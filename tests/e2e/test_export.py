import csv
import decimal
import hashlib
import html.parser
import json
import os
import pathlib
import random
import re
import resource
import signal
import subprocess
import time
import unicodedata
from xml.etree import ElementTree

import dbfread
import openpyxl
import pytest

ITEMS = [["ID", "NAME"], ["10", 'a "b", é'], ["9", "日本"], ["100", ""], ["11", "日本"]]


@pytest.fixture
def items(tessaform):
    tessaform.load("items", ITEMS, "--type", "ID=number")
    return "export", "db.tfp12"


@pytest.mark.parametrize("extension", ["csv", "dbf", "tfp12"])
def test_what_is_exported_imports_as_it_was(tessaform, items, extension):
    assert "Exported 4 records" in tessaform(*items, f"back.{extension}", "--layout", "items").stderr
    tessaform("import", "db.tfp12", f"back.{extension}")
    assert tessaform.rows("db.tfp12", "back") == ITEMS


def test_an_export_puts_a_whole_file_at_the_target_and_nothing_beside_it(tessaform, items):
    before = set(os.listdir())
    tessaform(*items, "o.csv", "--layout", "items")
    first = pathlib.Path("o.csv").read_bytes()
    os.chmod("o.csv", 0o640)
    tessaform(*items, "o.csv", "--layout", "items", "--sort", "ID")
    assert set(os.listdir()) == before | {"o.csv"}
    assert os.stat("o.csv").st_mode & 0o777 == 0o640
    again = pathlib.Path("o.csv").read_bytes()
    assert again != first and sorted(again.splitlines()) == sorted(first.splitlines())


def test_an_exported_database_can_be_used_at_once(tessaform, items):
    tessaform(*items, "copy.tfp12", "--layout", "items")
    assert tessaform.rows("copy.tfp12", "copy") == ITEMS


@pytest.mark.parametrize("target, options, expected", [
    ("o.csv", [], b'a,b\r"\xc3\xa9\x0bx","2"\r'),
    ("o.csv", ["--no-header", "--charset", "latin1"], b'"\xe9\x0bx","2"\r'),
    ("o.TSV", [], b"\xc3\xa9\x0bx\t2\r"),
    ("o.html", [], b"<TD>\xc3\xa9<BR>x</TD>"),
])
def test_the_bytes_of_text_are_the_same_in_every_locale(tessaform, target, options, expected):
    tessaform.environment["LC_ALL"] = "de_DE.UTF-8"
    tessaform.load("t", [["a", "b"], ["é\vx", "2"]])
    tessaform("export", "db.tfp12", target, "--layout", "t", *options)
    written = pathlib.Path(target).read_bytes()
    assert expected in written if target == "o.html" else written == expected


def test_finding_sorting_and_choosing_fields_last_for_one_command(tessaform, items):
    chosen = tessaform.rows("db.tfp12", "items", "--find", "ID=<100", "--sort", "NAME:desc", "--sort", "ID", "--field", "ID")
    assert chosen == [["ID"], ["9"], ["11"], ["10"]]
    assert tessaform.rows("db.tfp12", "items", "--find", "ID=>9", "--find", "NAME===日本")[1:] == [["11", "日本"]]
    assert tessaform.rows("db.tfp12", "items") == ITEMS


RELATED = """<TFObjectTransfer version="1"><RelationshipCatalog><Relationship>
<LeftTable type="Local"><TableOccurrenceReference name="Orders"/></LeftTable>
<RightTable type="Local"><TableOccurrenceReference name="Customers"/></RightTable>
<JoinPredicateList><JoinPredicate type="Equal">
<LeftField><FieldReference name="CustomerId"><TableOccurrenceReference name="Orders"/></FieldReference></LeftField>
<RightField><FieldReference name="Id"><TableOccurrenceReference name="Customers"/></FieldReference></RightField>
</JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog></TFObjectTransfer>"""
TOTALS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="Customers"/><ObjectList>
<Field name="Total" fieldtype="Calculated" datatype="Number"><Calculation><Text>Sum(Orders::Amount)</Text></Calculation>
</Field><Field name="Count" fieldtype="Calculated" datatype="Number"><Calculation><Text>Count(Orders::Id)</Text>
</Calculation></Field></ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"""


def test_a_command_that_only_reads_finds_related_records_as_an_indexed_file_does_and_leaves_the_file(tessaform):
    # No command that writes has read through the relationship, so the file has no index of its match fields.
    customers = [[str(number), f"C{number % 7}"] for number in range(1, 41)]
    orders = [[str(number), str(number * 7 % 43), str(number % 10)] for number in range(1, 401)]
    tessaform.load("Customers", [["Id", "Name"], *customers], "--type", "Id=number")
    tessaform.load("Orders", [["Id", "CustomerId", "Amount"], *orders], "--type", "Id=number", "--type",
                   "CustomerId=number", "--type", "Amount=number")
    pathlib.Path("related.xml").write_text(RELATED)
    pathlib.Path("totals.xml").write_text(TOTALS)
    tessaform("paste", "db.tfp12", "related.xml")
    tessaform("apply", "db.tfp12", "totals.xml")
    before = hashlib.sha256(pathlib.Path("db.tfp12").read_bytes()).hexdigest()

    names = dict(customers)
    # Customers 41 and 42 do not exist, and an order of theirs has no related name.
    named = [[id, names.get(customer, ""), amount] for id, customer, amount in orders]
    assert tessaform.rows("db.tfp12", "Orders", "--field", "Id", "--field", "Customers::Name", "--field", "Amount")[1:] \
        == named
    by_name = sorted(named, key=lambda row: (row[1], -int(row[2]), int(row[0])))
    assert tessaform.rows("db.tfp12", "Orders", "--sort", "Customers::Name", "--sort", "Amount:desc", "--sort", "Id",
                          "--field", "Id", "--field", "Customers::Name", "--field", "Amount")[1:] == by_name
    assert tessaform.rows("db.tfp12", "Orders", "--find", "Customers::Name==C3", "--field", "Id")[1:] == \
        [[id] for id, name, _ in named if name == "C3"]
    totals = [[id, str(sum(int(amount) for _, customer, amount in orders if customer == id)),
               str(sum(customer == id for _, customer, _ in orders))] for id, _ in customers]
    assert tessaform.rows("db.tfp12", "Customers", "--field", "Id", "--field", "Total", "--field", "Count")[1:] == totals
    assert hashlib.sha256(pathlib.Path("db.tfp12").read_bytes()).hexdigest() == before


def test_a_portal_adds_rows_and_a_script_leaves_no_found_set_behind(tessaform, shop):
    tessaform("run", shop, "Omit")
    assert tessaform.rows(shop, "Customers") == [
        ["ID", "Name", "City", "Invoices::Item", "Invoices::Amount"], ["1", "Ada", "London", "Tea", "5"],
        ["", "", "", "Jam", "7"], ["2", "Grace", "London", "", ""], ["3", "Linus", "Helsinki", "", ""]]


def test_a_stylesheet_shapes_the_xml(tessaform, items):
    pathlib.Path("count.xsl").write_text("""<n xsl:version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
        ><xsl:value-of select="//@FOUND"/></n>""")
    tessaform(*items, "o.xml", "--layout", "items", "--xslt", "count.xsl")
    assert "<n>4</n>" in pathlib.Path("o.xml").read_text()


def test_a_failed_export_leaves_the_earlier_file_and_nothing_else(tessaform, items):
    def fill_disk():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))

    tessaform.load("large", [["Text"], ["x" * 120_000]])
    pathlib.Path("o.xml").write_text("earlier")
    os.mkdir("folder.csv")
    before = sorted(os.listdir())
    export = *items, "o.xml", "--layout"
    tessaform.fails(*export, "absent", code=105, naming='"absent"')
    tessaform.fails(*export, "db", code=410, naming='"db"')
    for option in ("--field", "--sort", "--find"):
        tessaform.fails(*export, "items", option, "Age=1", code=102, naming='"Age')
    tessaform.fails(*export, "items", "--find", "ID=5", code=401, naming='"items"')
    tessaform.fails(*export, "items", "--xslt", "absent.xsl", code=100, naming="absent.xsl")
    tessaform.fails(*export, "items", "--xslt", "items.csv", code=719, naming="o.xml")
    assert "o.xml" in tessaform(*export, "large", status=1, preexec_fn=fill_disk).stderr
    for target, code in (("o.xls", 711), ("absent/o.csv", 800), ("folder.csv", 800), ("db.tfp12", 803)):
        tessaform.fails(*items, target, "--layout", "items", code=code, naming=target)
    assert sorted(os.listdir()) == before and pathlib.Path("o.xml").read_text() == "earlier"


EXSL = ('<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" '
        'xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl"><xsl:template match="/">{}'
        '</xsl:template></xsl:stylesheet>')


@pytest.mark.parametrize("body", [
    '<xsl:copy-of select="document(\'secret.xml\')"/>',
    '<exsl:document href="written.txt" method="text">x</exsl:document>',
    '<exsl:document href="folder/written.txt" method="text">x</exsl:document>',
])
def test_a_stylesheet_that_reaches_beyond_its_documents_fails_and_leaves_the_target(tessaform, items, body):
    pathlib.Path("secret.xml").write_text("<secret>s</secret>")
    pathlib.Path("reach.xsl").write_text(EXSL.format(body))
    pathlib.Path("o.xml").write_text("earlier")
    before = sorted(os.listdir())
    tessaform.fails(*items, "o.xml", "--layout", "items", "--xslt", "reach.xsl", code=719, naming="o.xml")
    assert sorted(os.listdir()) == before and pathlib.Path("o.xml").read_text() == "earlier"


# A closed terminal and a quit from the keyboard stop a command as an interrupt does.
@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT])
def test_a_stylesheet_without_end_hears_an_interrupt(tessaform, items, number):
    tree = "".join(f'<xsl:template name="t{n}"><xsl:call-template name="t{n + 1}"/><xsl:call-template name="t{n + 1}"/>'
                   '</xsl:template>' for n in range(40))
    pathlib.Path("endless.xsl").write_text(EXSL.format('<xsl:call-template name="t0"/>').replace(
        "</xsl:stylesheet>", tree + '<xsl:template name="t40"/></xsl:stylesheet>'))
    process = tessaform.start(*items, "o.xml", "--layout", "items", "--xslt", "endless.xsl", stdin=subprocess.DEVNULL)
    time.sleep(1)
    assert process.poll() is None
    before = sorted(os.listdir())
    assert any(name.startswith(".tessaform-") for name in before), before
    process.send_signal(number)
    # Without the interrupt the transform would call its templates for ever.
    errors = process.communicate(timeout=60)[1]
    assert process.returncode == 1 and "(error 1)" in errors, errors
    # The staging of the export is gone with it.
    assert sorted(os.listdir()) == [name for name in before if not name.startswith(".tessaform-")]


def dbf_numbers(path):
    """The values of the first column of a dBase file, as dbfread finds their text, and the column's decimals."""
    table = dbfread.DBF(path, raw=True)
    return [decimal.Decimal(row[table.field_names[0]].decode().strip()) for row in table], table.fields[0].decimal_count


@pytest.mark.parametrize("values, decimals", [
    (["1.5", "2.25", "-3"], 2),
    (["1.5", "123456789012345"], 1),
    (["7", "1234567890123456789"], 0),
    (["-0.125", "-12345678901234"], 3),
])
def test_a_dbf_number_column_holds_each_of_its_values_whole(tessaform, values, decimals):
    tessaform.load("n", [["N"], *[[value] for value in values]], "--type", "N=number")
    assert "error" not in tessaform("export", "db.tfp12", "o.dbf", "--layout", "n").stderr
    assert dbf_numbers("o.dbf") == ([decimal.Decimal(value) for value in values], decimals)


def test_a_number_that_no_dbf_column_holds_fails_the_export_naming_its_record_and_field(tessaform):
    tessaform.load("n", [["Name", "N"], ["a", "1.5"], ["b", "12345678901234567890"], ["c", "2"]], "--type", "N=number")
    pathlib.Path("o.dbf").write_text("earlier")
    before = sorted(os.listdir())
    tessaform.fails("export", "db.tfp12", "o.dbf", "--layout", "n", code=738, naming='Field "N", record 2')
    assert sorted(os.listdir()) == before and pathlib.Path("o.dbf").read_text() == "earlier"


TEXTS = [["A_x0042_"], [" "], ["\t"], ["_x0041_"], ["a_x000D_b_x005f_"], ["_x41_ _xABCD"], ["=1+1"]]


def test_texts_come_back_as_they_were_through_xml_and_xlsx_and_their_readers(tessaform):
    tessaform.load("t", TEXTS)
    tessaform("export", "db.tfp12", "o.xml", "--layout", "t")
    tessaform("export", "db.tfp12", "o.xlsx", "--layout", "t")
    space = "{urn:tessaform:tfpxmlresult}"
    assert [data.text or "" for data in ElementTree.parse("o.xml").iter(space + "DATA")] == [row[0] for row in TEXTS[1:]]
    sheet = openpyxl.load_workbook("o.xlsx").active
    assert [[cell.value for cell in row] for row in sheet.iter_rows()] == TEXTS
    assert {cell.data_type for row in sheet.iter_rows() for cell in row} == {"s"}
    for source in ("o.xml", "o.xlsx"):
        tessaform("import", "db.tfp12", source, "--table", source.replace(".", "_"))
        assert tessaform.rows("db.tfp12", source.replace(".", "_")) == TEXTS


def test_a_dbf_text_holds_as_many_characters_as_fit_its_254_bytes(tessaform):
    tessaform.load("t", [["T"], ["日本" * 50], ["x" * 300], ["short"]])
    said = tessaform("export", "db.tfp12", "o.dbf", "--layout", "t").stderr
    assert said.count("(error 736)") == 1, said
    # The field is as wide as the widest value that fits, in bytes, and each value is cut between two characters.
    table = dbfread.DBF("o.dbf", raw=True)
    assert table.fields[0].length == 254
    assert [row["T"].decode().rstrip(" ") for row in table] == ["日本" * 42, "x" * 254, "short"]


MIXED_LAYOUT = """<TFObjectTransfer version="1"><LayoutCatalog><Layout id="9" name="Mixed" width="1024">
<TableOccurrenceReference name="Invoices"/><PartsList membercount="1"><Part type="Body" kind="4">
<Definition type="Body" kind="4" size="712" absolute="0" Options="0"/><ObjectList membercount="2">{}</ObjectList>
</Part></PartsList></Layout></LayoutCatalog></TFObjectTransfer>"""
EDIT_BOX = """<LayoutObject id="{0}" type="Edit Box" name="" kind="1"><Bounds top="{1}" left="10" bottom="{2}" right="200"/>
<Field><FieldReference name="{3}" repetition="1"><TableOccurrenceReference name="{4}"/></FieldReference></Field>
</LayoutObject>"""


def test_a_field_that_the_records_of_the_layout_do_not_reach_fails_the_export_or_is_named(tessaform):
    tessaform.load("Customers", [["Name"], ["Ada"]])
    tessaform.load("Invoices", [["Item"], ["Tea"], ["Jam"]])
    pathlib.Path("o.csv").write_text("earlier")
    before = sorted(os.listdir())
    for option, value in ("--field", ""), ("--sort", ""), ("--find", "=Ada"):
        tessaform.fails("export", "db.tfp12", "o.csv", "--layout", "Invoices", "--field", "Item", option,
                        "Customers::Name" + value, code=103, naming='Field "Customers::Name"')
    assert sorted(os.listdir()) == before and pathlib.Path("o.csv").read_text() == "earlier"
    # A global field has its value on every layout, as a formula reads it.
    add_fields(tessaform, "Customers", ("Rate", "Text", 1, True))
    put(tessaform, "Customers", {"Rate": "7%"}, record=1)
    assert tessaform("eval", "db.tfp12", "Customers::Rate", "--layout", "Invoices").stdout == "7%\n"
    assert tessaform.rows("db.tfp12", "Invoices", "--field", "Item", "--field", "Customers::Rate") == [
        ["Item", "Customers::Rate"], ["Tea", "7%"], ["Jam", "7%"]]

    boxes = EDIT_BOX.format(1, 10, 30, "Item", "Invoices") + EDIT_BOX.format(2, 40, 60, "Name", "Customers")
    tessaform("paste", "db.tfp12", stdin=MIXED_LAYOUT.format(boxes))
    said = tessaform("export", "db.tfp12", "o.csv", "--layout", "Mixed").stderr.splitlines()
    assert said[0] == ('Field "Customers::Name" is of a table that the layout\'s records do not reach, and its column '
                       "is empty"), said
    assert said[1].endswith("The relationship is missing (error 103)"), said
    with open("o.csv", newline="", encoding="utf-8") as text:
        assert list(csv.reader(text)) == [["Item", "Customers::Name"], ["Tea", ""], ["Jam", ""]]


try:
    from lxml import etree as xml_reader
except ImportError:
    from xml.etree import ElementTree as xml_reader

RESULT = "{urn:tessaform:tfpxmlresult}"


def add_fields(tessaform, table, *fields):
    """Adds fields to the table through a patch, each (name, data type, repetitions), and True after them for a global
    field."""
    entries = "".join(f'<Field name="{name}" fieldtype="Normal" datatype="{kind}"><Storage global="{bool(rest)}" '
                      f'maxRepetitions="{repetitions}"/></Field>' for name, kind, repetitions, *rest in fields)
    tessaform("apply", "db.tfp12", "-", stdin='<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>'
              f'<FieldsForTables><FieldCatalog><BaseTableReference name="{table}"/><ObjectList>{entries}</ObjectList>'
              "</FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>")


def put(tessaform, layout, values, record=None):
    """Creates a record of the values by field name ("R(2)" for a repetition), or changes the record of that id;
    answers the record's id."""
    request = {"action": "update", "recordId": record} if record else {"action": "create"}
    answer = tessaform("request", "db.tfp12", json.dumps({**request, "layouts": layout, "fieldData": values})).stdout
    return record or int(json.loads(answer)["response"]["recordId"])


def xml_rows(path):
    """Each row of a TFPXMLRESULT document as the texts of its columns' data, as an XML reader reads them."""
    return [[[data.text or "" for data in column] for column in row] for row in xml_reader.parse(path).iter(RESULT + "ROW")]


def text_rows(path, delimiter):
    with open(path, newline="", encoding="utf-8") as text:
        return list(csv.reader(text, delimiter=delimiter, quoting=csv.QUOTE_MINIMAL if delimiter == "," else csv.QUOTE_NONE))


class TableReader(html.parser.HTMLParser):
    """The rows of an HTML table: each cell its text, or the texts of the cells of a table within it."""

    def __init__(self):
        super().__init__()
        self.rows, self.open = [], []

    def handle_starttag(self, tag, attributes):
        if tag in ("th", "td"):
            self.open.append({"text": "", "inner": None})
        elif tag == "table" and self.open:
            self.open[-1]["inner"] = []
        elif tag == "tr" and not self.open:
            self.rows.append([])

    def handle_data(self, data):
        if self.open:
            self.open[-1]["text"] += data

    def handle_endtag(self, tag):
        if tag in ("th", "td"):
            cell = self.open.pop()
            value = cell["text"] if cell["inner"] is None else cell["inner"]
            (self.open[-1]["inner"] if self.open else self.rows[-1]).append(value)


def html_rows(path):
    reader = TableReader()
    with open(path, newline="", encoding="utf-8") as text:
        reader.feed(text.read())
    reader.close()
    return reader.rows


def sheet_rows(path):
    return [[cell.value for cell in row] for row in openpyxl.load_workbook(path).active.iter_rows()]


def test_an_xml_export_names_each_value_that_lost_characters_that_xml_cannot_carry(tessaform):
    tessaform.load("t", [["A", "B"], ["a\x16b", "plain"], ["ok", "\x01\x02"]])
    said = tessaform("export", "db.tfp12", "o.xml", "--layout", "t").stderr.splitlines()
    assert xml_rows("o.xml") == [[["ab"], ["plain"]], [["ok"], [""]]]
    assert said[:2] == ['Field "A", record 1 lost characters that XML cannot carry',
                        'Field "B", record 2 lost characters that XML cannot carry'], said
    assert said[2].endswith("were left out (error 737)") and said[3].startswith("Exported 2 records"), said

    # The first twenty places are named, and the others counted.
    tessaform.load("many", [["A"], *[[f"{number}\x01"] for number in range(25)]])
    said = tessaform("export", "db.tfp12", "o.xml", "--layout", "many").stderr.splitlines()
    assert len([line for line in said if line.startswith('Field "A", record ')]) == 20, said
    assert "5 more places lost characters that XML cannot carry" in said, said


@pytest.mark.parametrize("target, delimiter", [("o.csv", ","), ("o.tsv", "\t")])
def test_a_value_that_holds_the_group_separator_keeps_its_repetitions_and_is_named(tessaform, target, delimiter):
    tessaform.load("t", [["A"], ["a"], ["b"]])
    add_fields(tessaform, "t", ("R", "Text", 3))
    put(tessaform, "t", {"R": "x", "R(2)": "p\x1dq", "R(3)": "z", "A": "a\x1d"}, record=1)
    put(tessaform, "t", {"R(3)": "last"}, record=2)
    said = tessaform("export", "db.tfp12", target, "--layout", "t", "--field", "A", "--field", "R").stderr
    rows = text_rows(target, delimiter)[1 if delimiter == "," else 0:]
    assert [[row[0], row[1].split("\x1d")] for row in rows] == [["a", ["x", "pq", "z"]], ["b", ["", "", "last"]]]
    assert said.splitlines()[:2] == [
        f'Field "{name}", record 1 lost the group separator, which stands between repetitions in the file'
        for name in ("A", "R")], said
    assert "(error 737)" in said


NUMBERS = ["-649498.020746697206", "1.5", "12345678901234567890", "0.1", "9007199254740993", "123456789012.345",
           "-0", "1E-400", "0.30000000000000004", "1E-300"]


def test_a_number_that_a_double_does_not_hold_keeps_its_digits_in_a_workbook_as_text(tessaform):
    tessaform.load("n", [["N"], *[[number] for number in NUMBERS]], "--type", "N=number")
    said = tessaform("export", "db.tfp12", "o.xlsx", "--layout", "n").stderr.splitlines()
    cells = [row[0] for row in sheet_rows("o.xlsx")[1:]]
    # A double keeps the last two, whose digits its shortest form has.
    assert cells == ["-649498.020746697206", 1.5, "12345678901234567890", 0.1, "9007199254740993", 123456789012.345,
                     0, "1E-400", 0.30000000000000004, 1e-300]
    assert said[:4] == [f'Field "N", record {record} has more digits than a number of the file keeps, and is written '
                        "as text" for record in (1, 3, 5, 8)], said
    assert said[4].endswith("(error 739)"), said
    tessaform("import", "db.tfp12", "o.xlsx", "--table", "back", "--type", "N=number")
    assert [decimal.Decimal(row[0]) for row in tessaform.rows("db.tfp12", "back")[1:]] == [
        decimal.Decimal(number) for number in NUMBERS]


def test_a_text_in_a_number_field_stays_text_in_a_workbook(tessaform):
    tessaform.load("n", [["N"], ["3 kg"], ["12,5"], ["1,234.5"], ["two"]], "--type", "N=number")
    said = tessaform("export", "db.tfp12", "o.xlsx", "--layout", "n").stderr
    assert [row[0] for row in sheet_rows("o.xlsx")[1:]] == ["3 kg", "12,5", 1234.5, "two"]
    assert "error" not in said, said


@pytest.mark.parametrize("target", ["o.csv", "o.xlsx", "o.xml", "o.dbf", "o.html"])
def test_a_container_field_that_a_format_cannot_hold_is_named(tessaform, target):
    tessaform.load("t", [["A"], ["a"]])
    add_fields(tessaform, "t", ("photo", "Binary", 1))
    said = tessaform("export", "db.tfp12", target, "--layout", "t", "--field", "photo", "--field", "A").stderr
    assert said.splitlines()[0] == 'Field "photo" is a container, which the file format cannot hold, and is left out'
    assert "(error 740)" in said
    if target == "o.csv":
        assert text_rows(target, ",") == [["A"], ["a"]]
    elif target == "o.xlsx":
        assert sheet_rows(target) == [["A"], ["a"]]
    # With nothing else to export, nothing is written.
    os.remove(target)
    said = tessaform("export", "db.tfp12", target, "--layout", "t", "--field", "photo", status=1).stderr.splitlines()
    assert said[0] == 'Field "photo" is a container, which the file format cannot hold, and is left out', said
    assert said[-1].endswith("(error 410)") and not os.path.exists(target), said


# Characters of several scripts and planes, and those that a format cannot hold as they stand: controls that XML cannot
# carry, among them the group separator that ends a repetition of a text file, and one that it can.
SCRIPTS = [(0x20, 0x7E), (0xA0, 0x24F), (0x370, 0x4FF), (0x590, 0x6FF), (0x900, 0x97F), (0x3040, 0x30FF),
           (0x4E00, 0x9FFF), (0xAC00, 0xD7A3), (0x1D400, 0x1D7FF), (0x1F300, 0x1F64F)]
CONTROLS = ["\x01", "\x08", "\x16", "\x1d", "\x1f", "\x7f"]
NOT_IN_XML = set(CONTROLS) - {"\x7f"}
SEPARATOR = "\x1d"


def generated_text(chance):
    if chance.random() < 0.15:
        return ""
    low, high = chance.choice(SCRIPTS)
    text = [chr(chance.randint(low, high)) for _ in range(chance.randint(1, 12))]
    if chance.random() < 0.2:
        text.insert(chance.randrange(len(text) + 1), chance.choice(CONTROLS))
    return "".join(text)


def generated_number(chance):
    """Up to 30 digits, some of them beyond what a double keeps, and -0."""
    if chance.random() < 0.1:
        return "-0"
    whole = str(chance.randint(0, 10 ** chance.randint(1, 20)))
    fraction = "".join(chance.choice("0123456789") for _ in range(chance.randint(0, 10))).rstrip("0")
    return ("-" if chance.random() < 0.3 else "") + whole + ("." + fraction if fraction else "")


def generated_records(seed, count=10):
    chance = random.Random(seed)
    return [{"T": generated_text(chance), "N": generated_number(chance), "R": [generated_text(chance) for _ in range(3)]}
            for _ in range(count)]


def held_by_double(number):
    return decimal.Decimal(repr(float(number))) == decimal.Decimal(number)


def unescaped(text):
    """A text of a workbook's cell as a spreadsheet program shows it, whose escapes openpyxl leaves as they are."""
    return re.sub(r"_x([0-9A-F]{4})_", lambda found: chr(int(found[1], 16)), text or "")


def places(said):
    return [line for line in said.splitlines() if line.startswith('Field "')]


def lost(field, record, what):
    return f'Field "{field}", record {record} lost {what}'


CONTAINER = 'Field "C" is a container, which the file format cannot hold, and is left out'


@pytest.mark.parametrize("seed", range(int(os.environ.get("TF_EXPORT_SEEDS", "4"))))
def test_generated_values_come_out_as_their_readers_read_them_or_are_named(tessaform, seed):
    records = generated_records(seed)
    tessaform.load("g", [["T", "N"], ["", "0"]], "--type", "N=number")
    add_fields(tessaform, "g", ("R", "Text", 3), ("C", "Binary", 1))
    ids = []
    for number, record in enumerate(records, 1):
        values = {"T": record["T"], "N": record["N"], **{f"R({at})": text for at, text in enumerate(record["R"], 1)}}
        ids.append(put(tessaform, "g", values, record=1 if number == 1 else None))
    export = "export", "db.tfp12"
    fields = "--layout", "g", "--field", "T", "--field", "N", "--field", "R", "--field", "C"

    separator = "the group separator, which stands between repetitions in the file"
    for target, delimiter in ("o.csv", ","), ("o.tsv", "\t"):
        said = tessaform(*export, target, *fields).stderr
        rows = text_rows(target, delimiter)[1 if delimiter == "," else 0:]
        assert [[row[0], decimal.Decimal(row[1]), row[2].split(SEPARATOR)] for row in rows] == [
            [r["T"].replace(SEPARATOR, ""), decimal.Decimal(r["N"]), [text.replace(SEPARATOR, "") for text in r["R"]]]
            for r in records], target
        named = [lost(field, number, separator) for number, r in zip(ids, records)
                 for field, texts in (("T", [r["T"]]), ("R", r["R"])) if any(SEPARATOR in text for text in texts)]
        assert places(said) == [CONTAINER, *named], target
    # Read back into a new table, the repetitions make a repeating field that holds them all, as written, with their
    # letters composed as a text file's are.
    assert "error" not in tessaform("import", "db.tfp12", "o.csv", "--table", "back").stderr
    composed = [[unicodedata.normalize("NFC", value) for value in row] for row in text_rows("o.csv", ",")]
    assert tessaform.rows("db.tfp12", "back") == composed

    said = tessaform(*export, "o.xml", *fields).stderr
    without = lambda text: "".join(c for c in text if c not in NOT_IN_XML)
    assert [[column[0], decimal.Decimal(column[1][0]), column[2]] for column in xml_rows("o.xml")] == [
        [[without(r["T"])], decimal.Decimal(r["N"]), [without(text) for text in r["R"]]] for r in records]
    named = [lost(field, number, "characters that XML cannot carry") for number, r in zip(ids, records)
             for field, texts in (("T", [r["T"]]), ("R", r["R"])) if any(set(text) & NOT_IN_XML for text in texts)]
    assert places(said) == [CONTAINER, *named]

    said = tessaform(*export, "o.xlsx", *fields).stderr
    rows = sheet_rows("o.xlsx")
    assert rows[0] == ["T", "N", "R"]
    for number, row, r in zip(ids, rows[1:], records):
        assert [unescaped(row[0]), unescaped(row[2])] == [r["T"], r["R"][0]], number
        assert row[1] == r["N"] if isinstance(row[1], str) else decimal.Decimal(repr(row[1])) == decimal.Decimal(r["N"])
        assert isinstance(row[1], str) == (not held_by_double(r["N"])), (number, r["N"])
    named = [f'Field "N", record {number} has more digits than a number of the file keeps, and is written as text'
             for number, r in zip(ids, records) if not held_by_double(r["N"])]
    assert places(said) == [CONTAINER, *named]

    # HTML carries every character as it stands, and gives the repetitions cells of their own.
    said = tessaform(*export, "o.html", *fields).stderr
    assert [[row[0], decimal.Decimal(row[1]), row[2]] for row in html_rows("o.html")[1:]] == [
        [r["T"], decimal.Decimal(r["N"]), r["R"]] for r in records]
    assert places(said) == [CONTAINER]


def classic_script(name, *steps):
    return f'<tfxmlsnippet type="TFObjectList"><Script name="{name}">{"".join(steps)}</Script></tfxmlsnippet>'


def export_step(target, kind, fields):
    """Export Records of the fields, each (table, id, name), into the file beside the database, without a dialog."""
    entries = "".join(f'<ExportEntry><Field table="{table}" id="{id}" name="{name}"></Field></ExportEntry>'
                      for table, id, name in fields)
    return (f'<Step enable="True" id="36" name="Export Records"><NoInteract state="True"></NoInteract><Restore '
            f'state="True"></Restore><Profile FieldDelimiter="&#9;" IsPredefined="-1" FieldNameRow="0" DataType="{kind}">'
            f'</Profile><UniversalPathList>file:{target}</UniversalPathList><ExportOptions '
            f'FormatUsingCurrentLayout="False" CharacterSet="UTF-8"></ExportOptions><ExportEntries>{entries}'
            "</ExportEntries></Step>")


def test_a_scripts_export_ends_with_an_error_whose_words_name_what_it_could_not_write(tessaform):
    tessaform.load("t", [["A"], ["a\x16b"], ["ok"]])
    add_fields(tessaform, "t", ("photo", "Binary", 1))
    tessaform.load("u", [["Z"], ["z"]])
    note = ('<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[$$log & Get(LastError) & '
            '": " & Get(LastErrorDetail) & ¶]]></Calculation></Value><Name>$$log</Name></Step>')
    steps = ['<Step enable="True" id="86" name="Set Error Capture"><Set state="True"></Set></Step>',
             '<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
             '</LayoutDestination><Layout id="2" name="t"></Layout></Step>',
             '<Step enable="True" id="23" name="Show All Records"></Step>',
             export_step("o.xml", "XMLE", [("t", 2, "photo"), ("t", 1, "A")]), note,
             export_step("c.csv", "COMS", [("t", 2, "photo")]), note,
             export_step("u.csv", "COMS", [("t", 1, "A"), ("u", 1, "Z")]), note,
             '<Step enable="True" id="103" name="Exit Script"><Calculation><![CDATA[$$log]]></Calculation></Step>']
    tessaform("paste", "db.tfp12", stdin=classic_script("Out", *steps))
    container = 'Field "photo" is a container, which the file format cannot hold, and is left out'
    # A value that lost characters gives the error, ahead of a field left out whole; the words name both.
    assert tessaform("run", "db.tfp12", "Out").stdout.splitlines() == [
        f'737: {container}. Field "A", record 1 lost characters that XML cannot carry',
        f"410: {container}",
        '103: Field "u::Z" is of a table that the layout\'s records do not reach, and its column is empty']
    assert xml_rows("o.xml") == [[["ab"]], [["ok"]]] and not os.path.exists("c.csv")
    assert text_rows("u.csv", ",") == [["a\x16b", ""], ["ok", ""]]


def test_a_scripts_export_that_leaves_out_a_container_beside_other_fields_succeeds_and_names_it(tessaform):
    tessaform.load("t", [["A"], ["a"], ["b"]])
    add_fields(tessaform, "t", ("photo", "Binary", 1))
    note = ('<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[$$log & Get(LastError) & '
            '" "]]></Calculation></Value><Name>$$log</Name></Step>')
    steps = ['<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
             '</LayoutDestination><Layout id="2" name="t"></Layout></Step>',
             '<Step enable="True" id="23" name="Show All Records"></Step>',
             export_step("o.csv", "COMS", [("t", 2, "photo"), ("t", 1, "A")]), note,
             '<Step enable="True" id="103" name="Exit Script"><Calculation><![CDATA[$$log]]></Calculation></Step>']
    tessaform("paste", "db.tfp12", stdin=classic_script("Out", *steps))
    # The records are written, the photo is named as the export command names it, and the step has not failed, so
    # that the run succeeds and a script that checks the last error finds none.
    ran = tessaform("run", "db.tfp12", "Out")
    assert (ran.stdout, ran.stderr.splitlines()) == (
        "0 \n", ['Field "photo" is a container, which the file format cannot hold, and is left out'])
    assert text_rows("o.csv", ",") == [["a"], ["b"]]


TO_LAYOUT = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
             '</LayoutDestination><Layout id="2" name="t"></Layout></Step>')


def excel_step(target, dialog, field_names, restore=True, records="BrowsedRecords"):
    """Save Records as Excel into the file beside the database, in the form that a clipboard of scripts gives it."""
    return (f'<Step enable="True" id="143" name="Save Records as Excel"><NoInteract state="{not dialog}"></NoInteract>'
            f'<Restore state="{restore}"></Restore><UniversalPathList>file:{target}</UniversalPathList>'
            f'<SaveType value="{records}"></SaveType><UseFieldNames state="{field_names}"></UseFieldNames></Step>')


def test_a_scripts_save_records_as_excel_writes_the_fields_of_its_layout_with_its_dialog_on_or_off(tessaform):
    tessaform.load("t", [["Name", "Qty"], ["A", "1"], ["B", "2.5"]], "--type", "Qty=number")
    tessaform("paste", "db.tfp12", stdin=classic_script(
        "Sheets", TO_LAYOUT, excel_step("a.xlsx", True, True), excel_step("b.xlsx", False, False),
        excel_step("c.xlsx", False, True, restore=False), '<Step enable="True" id="16" name="Go to Record/Request/Page">'
        '<NoInteract state="True"></NoInteract><RowPageLocation value="Last"></RowPageLocation></Step>',
        excel_step("d.xlsx", False, False, records="CurrentRecord")))
    listing = tessaform("scripts", "db.tfp12", "Sheets").stdout.splitlines()
    assert listing[1].endswith("Records being browsed; Use field names as column names ] [ Restore ]")
    assert "Use field names" not in listing[2]

    # Each stored choice is taken as a user who goes on takes the dialog's, and the workbook holds what the layout
    # shows, the names heading the columns where the step says so, of the current record alone where it says that.
    assert tessaform("run", "db.tfp12", "Sheets").stderr == ""
    assert sheet_rows("a.xlsx") == sheet_rows("c.xlsx") == [["Name", "Qty"], ["A", 1], ["B", 2.5]]
    assert sheet_rows("b.xlsx") == [["A", 1], ["B", 2.5]]
    assert sheet_rows("d.xlsx") == [["B", 2.5]]
    # A copy gives the choice of names as it was pasted.
    assert tessaform("copy", "db.tfp12", "scripts", "Sheets", "--classic").stdout.count(
        '<UseFieldNames state="True">') == 2

    # A workbook that cannot be made fails with the code of its own failure, naming its path.
    tessaform("paste", "db.tfp12", stdin=classic_script("Nowhere", TO_LAYOUT, excel_step("none/d.xlsx", False, True)))
    tessaform.fails("run", "db.tfp12", "Nowhere", code=800, naming=f"{os.getcwd()}/none/d.xlsx")
    assert not os.path.exists("none")


def test_an_export_to_a_workbook_without_field_names_is_shown_and_kept_on_every_road(tessaform):
    """Export Records to .xlsx pasted with UseFieldNames False writes no row of names; its listing says so, and its
    classic copy, a save and a file made of the save keep it."""
    tessaform.load("t", [["Name", "Qty"], ["A", "1"], ["B", "2.5"]], "--type", "Qty=number")
    entries = "".join(f'<ExportEntry><Field table="t" id="{id}" name="{name}"></Field></ExportEntry>'
                      for id, name in [(1, "Name"), (2, "Qty")])
    steps = [f'<Step enable="True" id="36" name="Export Records"><NoInteract state="True"></NoInteract>'
             f'<Restore state="True"></Restore><UniversalPathList>file:{target}</UniversalPathList><ExportOptions '
             f'FormatUsingCurrentLayout="False" CharacterSet="UTF-8"></ExportOptions><ExportEntries>{entries}'
             f'</ExportEntries>{names}</Step>'
             for target, names in [("bare.xlsx", '<UseFieldNames state="False"/>'), ("named.xlsx", "")]]
    tessaform("paste", "db.tfp12", stdin=classic_script("Sheets", TO_LAYOUT, *steps))
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    for file in "db.tfp12", "made.tfp12":
        listing = tessaform("scripts", file, "Sheets").stdout.splitlines()
        assert "No field names as column names" in listing[1] and "field names" not in listing[2], (file, listing)
        copied = tessaform("copy", file, "scripts", "Sheets", "--classic").stdout
        assert copied.count('<UseFieldNames state="False">') == 1 and "UseFieldNames" not in copied.split("named.xlsx")[1]
        tessaform("run", file, "Sheets")
        assert sheet_rows("bare.xlsx") == [["A", 1], ["B", 2.5]], file
        assert sheet_rows("named.xlsx") == [["Name", "Qty"], ["A", 1], ["B", 2.5]], file


def test_a_scripts_export_that_names_its_file_without_a_type_writes_the_type_of_the_files_extension(tessaform):
    tessaform.load("t", [["Name", "Qty"], ["A", "1"], ["B", "2.5"]], "--type", "Qty=number")
    entries = "".join(f'<ExportEntry><Field table="t" id="{id}" name="{name}"></Field></ExportEntry>'
                      for id, name in [(1, "Name"), (2, "Qty")])
    targets = ["o.csv", "o.tab", "o.xlsx", "o.html", "o.xml", "o.dbf", "o.tfp12", "o.xls"]
    steps = [f'<Step enable="True" id="36" name="Export Records"><NoInteract state="{target != "o.csv"}"></NoInteract>'
             f'<Restore state="True"></Restore><UniversalPathList>file:{target}</UniversalPathList><ExportOptions '
             f'FormatUsingCurrentLayout="False" CharacterSet="UTF-8"></ExportOptions><ExportEntries>{entries}'
             '</ExportEntries></Step>' for target in targets]
    tessaform("paste", "db.tfp12", stdin=classic_script("Untyped", TO_LAYOUT, *steps))
    # An extension that names no format that can be written fails the step with the code of that.
    assert tessaform("run", "db.tfp12", "Untyped", status=1).stderr.splitlines()[0] == (
        "db : Untyped : 9 : Export Records: The file could not be created (error 800)")
    # A .csv file is headed by the names, as the export command writes it.
    assert text_rows("o.csv", ",") == [["Name", "Qty"], ["A", "1"], ["B", "2.5"]]
    assert text_rows("o.tab", "\t") == [["A", "1"], ["B", "2.5"]]
    assert sheet_rows("o.xlsx") == [["Name", "Qty"], ["A", 1], ["B", 2.5]]
    assert html_rows("o.html") == [["Name", "Qty"], ["A", "1"], ["B", "2.5"]]
    assert xml_rows("o.xml") == [[["A"], ["1"]], [["B"], ["2.5"]]]
    assert [[r["NAME"], r["QTY"]] for r in dbfread.DBF("o.dbf")] == [["A", 1], ["B", 2.5]]
    # A new database file has a layout of its table, as that of the export command has.
    assert tessaform.rows("o.tfp12", "o") == [["Name", "Qty"], ["A", "1"], ["B", "2.5"]]
    assert not os.path.exists("o.xls")

    # Its dialog offers the order that the step stores, which a user who goes on takes (o.csv above); where the step
    # stores none, the dialog would ask for one, and the step needs a screen, even once the file remembers an order.
    asking = ('<Step enable="True" id="36" name="Export Records"><NoInteract state="False"></NoInteract>'
              '<UniversalPathList>file:asked.csv</UniversalPathList></Step>')
    tessaform("paste", "db.tfp12", stdin=classic_script("Asking", TO_LAYOUT, asking))
    tessaform.fails("run", "db.tfp12", "Asking", code=3, naming='Script "Asking"')
    assert not os.path.exists("asked.csv")


def test_the_times_of_one_field_are_written_in_one_form_however_they_were_typed_or_set(tessaform):
    tessaform.load("db", [["Id", "At", "When"], [1, "22:00:00", "1/1/2027 22:00:00"],
                          [2, "10:00:00 PM", "1/1/2027 10:00:00 PM"], [3, "26:30:00", "1/2/2027 7:05:00"]],
                   "--type", "Id=number", "--type", "At=time", "--type", "When=timestamp")
    set_by_script = "".join(
        f'<Step enable="True" id="76" name="Set Field"><Calculation>{formula}</Calculation>'
        f'<Field table="db" id="{field}" name="{name}"></Field></Step>'
        for formula, field, name in (("4", 1, "Id"), ("Time ( 22 ; 0 ; 0 )", 2, "At"),
                                     ("Timestamp ( Date ( 1 ; 1 ; 2027 ) ; Time ( 22 ; 0 ; 0 ) )", 3, "When")))
    tessaform("paste", "db.tfp12", stdin='<tfxmlsnippet type="TFObjectList"><Script name="Set">'
              f'<Step enable="True" id="7" name="New Record/Request"></Step>{set_by_script}</Script></tfxmlsnippet>')
    tessaform("run", "db.tfp12", "Set")
    # On the clock of the file's conventions; a duration past a day has no other.
    expected = [["1", "10:00:00 PM", "1/1/2027 10:00:00 PM"], ["2", "10:00:00 PM", "1/1/2027 10:00:00 PM"],
                ["3", "26:30:00", "1/2/2027 7:05:00 AM"], ["4", "10:00:00 PM", "1/1/2027 10:00:00 PM"]]
    assert tessaform.rows("db.tfp12", "db", "--sort", "Id")[1:] == expected
    tessaform("export", "db.tfp12", "rows.tab", "--layout", "db", "--sort", "Id")
    assert pathlib.Path("rows.tab").read_bytes().decode().split("\r")[:-1] == ["\t".join(row) for row in expected]
