"""A file's values are read and written in the file's conventions, fixed when it was made, or in what a source
declares of itself: the locale of the machine that runs the program changes none of them."""
import contextlib
import pathlib

import openpyxl
import pytest

# The machine's locales that each test runs the program under, beside the classic one.
LOCALES = ["C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"]
TYPES = ["--type", "N=number", "--type", "D=date", "--type", "T=time", "--type", "S=timestamp"]
# What a file of English conventions makes of 1.5, 3/10/2024, 2:30:00.25 and 3/10/2024 2:30:00 PM: the tenth of March.
READ = "3\n3\n10\n2\n0.25\n3\n14"
VALUES = "List ( t::N * 2 ; Month ( t::D ) ; Day ( t::D ) ; Hour ( t::T ) ; Seconds ( t::T ) ; Month ( t::S ) ; " \
         "Hour ( t::S ) )"


@contextlib.contextmanager
def machine_locale(tessaform, locale):
    """Runs the program under that locale meanwhile."""
    before = dict(tessaform.environment)
    tessaform.environment["LC_ALL"] = locale
    try:
        yield
    finally:
        tessaform.environment = before


def english_document(date, time, stamp, database='DATEFORMAT="M/d/yyyy" TIMEFORMAT="h:mm:ss a"'):
    return (f'<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><DATABASE {database} NAME="x" RECORDS="1"/>'
            '<METADATA><FIELD NAME="N" TYPE="NUMBER"/><FIELD NAME="D" TYPE="DATE"/><FIELD NAME="T" TYPE="TIME"/>'
            '<FIELD NAME="S" TYPE="TIMESTAMP"/></METADATA><RESULTSET FOUND="1"><ROW><COL><DATA>1.5</DATA></COL>'
            f"<COL><DATA>{date}</DATA></COL><COL><DATA>{time}</DATA></COL><COL><DATA>{stamp}</DATA></COL></ROW>"
            "</RESULTSET></TFPXMLRESULT>")


def write_sources():
    """The same values in each source that an import reads: as English conventions write them, and in an XML
    result that declares German ones."""
    rows = [["N", "D", "T", "S"], ["1.5", "3/10/2024", "2:30:00.25", "3/10/2024 2:30:00 PM"]]
    pathlib.Path("t.csv").write_text("".join(",".join(f'"{value}"' for value in row) + "\n" for row in rows))
    pathlib.Path("t.tsv").write_text("".join("\t".join(row) + "\n" for row in rows))
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save("t.xlsx")
    pathlib.Path("t.xml").write_text(english_document("3/10/2024", "2:30:00.25", "3/10/2024 2:30:00 PM"))
    pathlib.Path("german.xml").write_text(english_document(
        "10.03.2024", "02:30:00.25", "10.03.2024 14:30:00", 'DATEFORMAT="D.m.yyyy" TIMEFORMAT="k:mm:ss "'))
    return ["t.csv", "t.tsv", "t.xlsx", "t.xml", "german.xml"]


CALCULATION = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="t"/><ObjectList><Field name="More" fieldtype="Calculated" datatype="Number"><Calculation>
<Text>t::N * 1.5 + Round ( 2.25 ; 1 )</Text></Calculation></Field></ObjectList></FieldCatalog></FieldsForTables>
</AddAction></Structure></DEVodovizIravPatch>"""


@pytest.mark.parametrize("machine", LOCALES)
def test_every_import_reads_a_value_as_the_file_or_the_source_says(tessaform, machine):
    for source in write_sources():
        tessaform("create", f"{source}.tfp12")
        with machine_locale(tessaform, machine):
            imported = tessaform("import", f"{source}.tfp12", source, "--table", "t", *TYPES)
            assert "kept as text" not in imported.stderr, (source, imported.stderr)
            assert tessaform("eval", f"{source}.tfp12", VALUES, "--layout", "t").stdout.strip() == READ, source


@pytest.mark.parametrize("machine", LOCALES[1:])
def test_a_file_made_under_a_locale_keeps_its_conventions_on_every_machine(tessaform, machine):
    pathlib.Path("here.csv").write_text('N,D\n"1,5",10.03.2024\n' if machine.startswith("de") else
                                        'N,D\n"1,5",10/03/2024\n')
    with machine_locale(tessaform, machine):
        tessaform("create", "here.tfp12")
    for running in LOCALES:
        with machine_locale(tessaform, running):
            imported = tessaform("import", "here.tfp12", "here.csv", "--table", "t", "--type", "N=number", "--type",
                                 "D=date")
            assert "kept as text" not in imported.stderr, (running, imported.stderr)
            assert tessaform("eval", "here.tfp12", "List ( t::N * 3 ; Month ( t::D ) ; Get ( FoundCount ) )",
                             "--layout", "t").stdout.strip() == f"4,5\n3\n{LOCALES.index(running) + 1}"


@pytest.mark.parametrize("machine", LOCALES[1:])
def test_every_export_writes_what_it_writes_under_the_classic_locale(tessaform, machine):
    write_sources()
    tessaform("import", "db.tfp12", "t.csv", "--table", "t", *TYPES)
    pathlib.Path("more.xml").write_text(CALCULATION)
    tessaform("apply", "db.tfp12", "more.xml")
    targets = ["o.csv", "o.tsv", "o.html", "o.xml", "o.dbf", "save.xml"]

    def write(target):
        tessaform(*(["save-xml", "db.tfp12", target] if target == "save.xml" else
                    ["export", "db.tfp12", target, "--layout", "t"]))

    classic = {}
    for target in targets:
        write(target)
        classic[target] = pathlib.Path(target).read_bytes()
    tessaform("export", "db.tfp12", "classic.xlsx", "--layout", "t")

    with machine_locale(tessaform, machine):
        for target in targets:
            write(target)
            assert pathlib.Path(target).read_bytes() == classic[target], target
        tessaform("export", "db.tfp12", "o.xlsx", "--layout", "t")
    assert b"t::N * 1.5 + Round ( 2.25 ; 1 )" in classic["save.xml"]
    assert b'DATEFORMAT="M/d/yyyy"' in classic["o.xml"] and b"<DATA>3/10/2024 2:30:00 PM</DATA>" in classic["o.xml"]
    cells = [[(cell.value, cell.number_format) for cell in row] for row in openpyxl.load_workbook("o.xlsx").active]
    assert cells == [[(cell.value, cell.number_format) for cell in row]
                     for row in openpyxl.load_workbook("classic.xlsx").active]

    # What the program wrote under one locale, it reads under another as it was meant.
    tessaform("import", "db.tfp12", "o.xml", "--table", "again", *TYPES)
    assert tessaform("eval", "db.tfp12", VALUES.replace("t::", "again::"), "--layout", "again").stdout.strip() == READ

