"""A part of a document that cannot come in whole fails the command, which names it; nothing of it is dropped quietly."""
import hashlib
import json
import pathlib
import re
import subprocess

import pytest

from conftest import BUILD


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


@pytest.fixture
def saved(tessaform):
    """db.tfp12 with the table "people" of three records, saved as people.xml with its records in records_en.xml."""
    tessaform.load("people", [["Ada", "1"], ["Luis", "2"], ["Grace", "3"]], "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "people.xml", "--records")
    return pathlib.Path("people.xml").read_text(), pathlib.Path("records_en.xml").read_text()


def people_id(document):
    return document.split('name="people"')[0].rsplit('id="', 1)[1].split('"')[0]


def test_a_table_or_occurrence_whose_id_no_file_keeps_fails_the_creation(tessaform, saved):
    document, records = saved
    old = people_id(document)
    pathlib.Path("kept").mkdir()
    for id in "1048576", "1065087":
        pathlib.Path(f"kept/{id}.xml").write_text(document.replace(f'id="{old}"', f'id="{id}"'))
        pathlib.Path("kept/records_en.xml").write_text(records.replace(f'id="{old}"', f'id="{id}"'))
        tessaform("create", f"{id}.tfp12", "--from", f"kept/{id}.xml")
        assert tessaform("eval", f"{id}.tfp12", "Get(FoundCount)", "--layout", "people").stdout == "3\n"
    for id in "1", "128", "1065088", "16777215", "4294967296", "18446744073709551615", "18446744073709551616":
        pathlib.Path("bad.xml").write_text(document.replace(f'id="{old}"', f'id="{id}"'))
        line = tessaform.fails("create", "made.tfp12", "--from", "bad.xml", code=14, naming='Table "people"')
        assert "bad.xml" in line and id in line
        assert not pathlib.Path("made.tfp12").exists()
        log = pathlib.Path("Transfer.log").read_text()
        assert 'Table "people"' in log and "1 failed." in log
    # Nor does an occurrence of a table come in under the id of a table.
    occurrence = document.split('" name="people" type="Local"')[0].rsplit('id="', 1)[1]
    for id in "99", "1065087":
        pathlib.Path("bad.xml").write_text(document.replace(f'id="{occurrence}"', f'id="{id}"'))
        line = tessaform.fails("create", "made.tfp12", "--from", "bad.xml", code=14,
                               naming='Table occurrence "people"')
        assert id in line
        assert not pathlib.Path("made.tfp12").exists()


def test_a_field_whose_id_no_file_keeps_values_for_fails_the_creation(tessaform, saved):
    document, records = saved
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/records_en.xml").write_text(records)
    pathlib.Path("kept/4294967295.xml").write_text(document.replace('<Field id="2"', '<Field id="4294967295"', 1))
    tessaform("create", "kept.tfp12", "--from", "kept/4294967295.xml")
    assert tessaform.rows("kept.tfp12", "people") == tessaform.rows("db.tfp12", "people")
    for id in "4294967296", "18446744073709551615":
        pathlib.Path("bad.xml").write_text(document.replace('<Field id="2"', f'<Field id="{id}"', 1))
        line = tessaform.fails("create", "made.tfp12", "--from", "bad.xml", code=14, naming='Field "Field 2"')
        assert f"under the id {id}" in line
        assert not pathlib.Path("made.tfp12").exists()


def with_cell(records, row, field, reference=None, cell=None):
    """The records with the cell of the field in the row (both counted from 1) changed: its reference's repetition
    attribute made `reference` (None leaves it out), or the whole cell after its reference made `cell`."""
    head, *rows = records.split("<Row ")
    cells = rows[row - 1].split("<Cell>")
    before, after = cells[field].split("</FieldReference>", 1)
    if reference is not None or cell is None:
        before = before.replace(' repetition="1"', "" if reference is None else f' repetition="{reference}"')
    if cell is not None:
        after = cell + "</Cell>" + after.split("</Cell>", 1)[1]
    cells[field] = before + "</FieldReference>" + after
    rows[row - 1] = "<Cell>".join(cells)
    return "<Row ".join([head, *rows])


def test_a_cell_whose_repetition_the_field_lacks_fails_the_creation(tessaform, saved):
    document, records = saved
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/people.xml").write_text(document)
    for good in "1", None:
        pathlib.Path("kept/records_en.xml").write_text(with_cell(records, 2, 2, good))
        tessaform("create", "made.tfp12", "--from", "kept/people.xml")
        assert tessaform.rows("made.tfp12", "people") == tessaform.rows("db.tfp12", "people")
        pathlib.Path("made.tfp12").unlink()
    for bad in "0", "-1", "2", "10000000", "65537", "one":
        pathlib.Path("kept/records_en.xml").write_text(with_cell(records, 2, 2, bad))
        line = tessaform.fails("create", "made.tfp12", "--from", "kept/people.xml", code=111, naming="row 2")
        assert '"Field 2"' in line and f"repetition {bad}" in line, line
        assert "records_en.xml" in line and "people.xml" not in line
        assert not pathlib.Path("made.tfp12").exists()
    # A row whose every cell is refused is no exception.
    every = records.replace(' repetition="1"', ' repetition="0"')
    pathlib.Path("kept/records_en.xml").write_text(every)
    line = tessaform.fails("create", "made.tfp12", "--from", "kept/people.xml", code=111, naming="row 1")
    assert '"Field 1"' in line

    # A field of three repetitions takes the second, and refuses a fourth, whether the cell or its reference names it.
    pathlib.Path("kept/people.xml").write_text(document.replace('maxRepetitions="1"', 'maxRepetitions="3"'))
    repeated = '<repetition index="{}"><StyledText><Data>seven</Data></StyledText></repetition>'
    pathlib.Path("kept/records_en.xml").write_text(with_cell(records, 1, 2, "3", repeated.format(2)))
    tessaform("create", "made.tfp12", "--from", "kept/people.xml")
    formula = 'people::Field 2[1] & "|" & people::Field 2[2]'
    assert tessaform("eval", "made.tfp12", formula, "--layout", "people").stdout == "|seven\n"
    for reference, index, named in ("3", "4", 4), ("4", "1", 4), ("3", "0", 0):
        pathlib.Path("kept/records_en.xml").write_text(with_cell(records, 1, 2, reference, repeated.format(index)))
        line = tessaform.fails("create", "other.tfp12", "--from", "kept/people.xml", code=111, naming="row 1")
        assert f'"Field 2" has no repetition {named}' in line, line
    # Repetitions in any order all come in; one without its number is refused.
    value = '<repetition index="{}"><StyledText><Data>{}</Data></StyledText></repetition>'
    pathlib.Path("kept/records_en.xml").write_text(
        with_cell(records, 1, 2, "3", value.format(3, "c") + value.format(1, "a") + value.format(2, "b")))
    tessaform("create", "other.tfp12", "--from", "kept/people.xml")
    formula = 'people::Field 2[1] & people::Field 2[2] & people::Field 2[3]'
    assert tessaform("eval", "other.tfp12", formula, "--layout", "people").stdout == "abc\n"
    unnumbered = value.format(1, "a") + '<repetition><StyledText><Data>b</Data></StyledText></repetition>'
    pathlib.Path("kept/records_en.xml").write_text(with_cell(records, 1, 2, "3", unnumbered))
    line = tessaform.fails("create", "third.tfp12", "--from", "kept/people.xml", code=111, naming="row 1")
    assert 'a repetition of the field "Field 2" has no index' in line


def naming(text, tag, name):
    """The text with its first `tag` element made to name what no file has: another id, the name and another UUID."""
    nobody = f'<{tag} id="977" name="{name}" UUID="00000000-0000-0000-0000-000000000977">'
    return re.sub(f"<{tag} [^>]*>", lambda _: nobody, text, count=1)


def naming_nobody(text, tag):
    return naming(text, tag, "Nobody")


def refusing(records, part):
    """The records with the part named made to name what the file lacks: the table of the records element, the field of
    the second cell of row 2, or the repetition of the first cell."""
    if part == "table":
        head, element = records.split("<Records>", 1)
        return head + "<Records>" + naming_nobody(element, "BaseTableReference")
    if part == "field":
        head, *rows = records.split("<Row ")
        cell = rows[1].split("<Cell>")[2]
        rows[1] = rows[1].replace(cell, naming_nobody(cell, "FieldReference"))
        return "<Row ".join([head, *rows])
    return records.replace(' repetition="1"', ' repetition="2"', 1)


def test_records_whose_table_or_field_the_file_lacks_fail_the_creation(tessaform, saved):
    document, records = saved
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/people.xml").write_text(document)
    cases = ("table", 106, 'table "Nobody" (id 977)'), ("field", 102, 'row 2: the file has no field "Nobody"')
    for part, code, naming in cases:
        for words in (), ("--records", "apart.xml"):
            pathlib.Path("kept/records_en.xml").write_text(records if words else refusing(records, part))
            pathlib.Path("apart.xml").write_text(refusing(records, part))
            line = tessaform.fails("create", "made.tfp12", "--from", "kept/people.xml", *words, code=code,
                                   naming=naming)
            assert ("apart.xml" if words else "records_en.xml") in line
            assert not pathlib.Path("made.tfp12").exists()
    # Rows come in whatever count their list gives.
    pathlib.Path("kept/records_en.xml").write_text(records.replace('<RowList membercount="3"', '<RowList', 1))
    tessaform("create", "counted.tfp12", "--from", "kept/people.xml")
    assert tessaform.rows("counted.tfp12", "people") == tessaform.rows("db.tfp12", "people")
    # A records element that holds no row asks for no table.
    empty = re.sub("<RowList.*</RowList>", '<RowList membercount="0"></RowList>', refusing(records, "table"),
                   flags=re.S)
    pathlib.Path("kept/records_en.xml").write_text(empty)
    tessaform("create", "made.tfp12", "--from", "kept/people.xml")


@pytest.mark.parametrize("member", ["template.xml", "en.xml", "records_en.xml"])
def test_an_addon_whose_member_does_not_read_is_not_installed(tessaform, shop, member):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    path = pathlib.Path("packages/Kit") / member
    text = path.read_text(encoding="utf-8-sig")
    path.write_text(text[:len(text) // 2], encoding="utf-8")
    before = digest("db.tfp12")
    line = tessaform.fails("addon", "install", "db.tfp12", "packages/Kit", code=718, naming=f'"{member}"')
    assert 'Add-on "packages/Kit"' in line
    assert digest("db.tfp12") == before


@pytest.mark.parametrize("part, code", [("repetition", 111), ("table", 106), ("field", 102)])
def test_an_addon_whose_records_name_what_the_file_lacks_is_not_installed(tessaform, shop, part, code):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    path = pathlib.Path("packages/Kit/records_en.xml")
    path.write_text(refusing(path.read_text(), part))
    before = digest("db.tfp12")
    line = tessaform.fails("addon", "install", "db.tfp12", "packages/Kit", code=code,
                           naming="Nobody" if part != "repetition" else "row 1")
    assert "records_en.xml" in line
    assert digest("db.tfp12") == before


def test_a_records_document_given_apart_is_named_by_its_own_errors(tessaform, saved):
    document, records = saved
    pathlib.Path("apart.xml").write_text(with_cell(records, 3, 1, "5"))
    line = tessaform.fails("create", "made.tfp12", "--from", "people.xml", "--records", "apart.xml", code=111,
                           naming="row 3")
    assert 'Document "' in line and "apart.xml" in line and "people.xml" not in line
    # The template's own errors still name the template.
    pathlib.Path("bad.xml").write_text(document.replace('id="130"', 'id="1"'))
    line = tessaform.fails("create", "made.tfp12", "--from", "bad.xml", "--records", "apart.xml", code=14,
                           naming="bad.xml")
    assert "apart.xml" not in line


def encoded(path, encoding, mark=b""):
    """The UTF-8 document at the path, declared and written in another encoding, after the byte order mark if any."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    name = encoding.split("-le")[0].split("-be")[0].upper()
    if text.startswith("<?xml"):
        text = text.replace('encoding="UTF-8"', f'encoding="{name}"', 1)
    else:
        text = f'<?xml version="1.0" encoding="{name}"?>\n' + text
    return mark + text.encode(encoding)


def test_paste_apply_and_patch_read_a_document_in_the_encoding_it_declares(tessaform, shop):
    script = tessaform("copy", shop, "scripts", "Greet").stdout.replace('name="Greet"', 'name="Grüße"').replace(
        'id="1"', 'id="90"', 1)
    pathlib.Path("greet.xml").write_text(script, encoding="utf-8")
    forms = {"utf16le.xml": encoded("greet.xml", "utf-16-le", b"\xff\xfe"),
             "utf16be.xml": encoded("greet.xml", "utf-16-be", b"\xfe\xff"),
             "latin1.xml": encoded("greet.xml", "iso-8859-1"),
             "marked.xml": b"\xef\xbb\xbf" + script.encode(),
             "undeclared.xml": b"\xff\xfe" + script.encode("utf-16-le")}
    for name, data in forms.items():
        pathlib.Path(name).write_bytes(data)
        target = f"{name}.tfp12"
        tessaform("create", target)
        tessaform("paste", target, name)
        assert tessaform("scripts", target).stdout == "Grüße\n", name
    with open("utf16le.xml", "rb") as document:
        subprocess.run([BUILD / "bin/tessaform", "paste", "db.tfp12"], stdin=document, env=tessaform.environment,
                       capture_output=True, check=True, timeout=300)
    assert tessaform("scripts", "db.tfp12").stdout == "Grüße\n"

    # A patch between two saves in UTF-16, applied in UTF-16 too.
    tessaform("save-xml", shop, "old.xml")
    tessaform("create", "deployed.tfp12", "--from", "old.xml")
    tessaform("paste", shop, "latin1.xml")
    tessaform("save-xml", shop, "new.xml")
    for name in "old.xml", "new.xml":
        pathlib.Path(f"16-{name}").write_bytes(encoded(name, "utf-16-le", b"\xff\xfe"))
    tessaform("patch", "16-old.xml", "16-new.xml", "upgrade.xml")
    pathlib.Path("16-upgrade.xml").write_bytes(encoded("upgrade.xml", "utf-16-be", b"\xfe\xff"))
    tessaform("apply", "deployed.tfp12", "16-upgrade.xml")
    assert "Grüße" in tessaform("scripts", "deployed.tfp12").stdout.split("\n")

    # What the declaration or the mark does not make good is still refused, and the file stays as it was.
    before = digest("db.tfp12")
    pathlib.Path("unknown.xml").write_bytes(encoded("greet.xml", "utf-8").replace(b'"UTF-8"', b'"X-NOTHING"'))
    assert "X-NOTHING" in tessaform.fails("paste", "db.tfp12", "unknown.xml", code=17, naming="unknown.xml")
    # UTF-16 needs its mark or its declaration to be told.
    pathlib.Path("unmarked.xml").write_bytes(script.encode("utf-16-le"))
    tessaform.fails("paste", "db.tfp12", "unmarked.xml", code=17, naming="unmarked.xml")
    pathlib.Path("odd.xml").write_bytes(b"\xff\xfe" + script.encode("utf-16-le")[:-1])
    tessaform.fails("apply", "db.tfp12", "odd.xml", code=17, naming="odd.xml")
    pathlib.Path("damaged.xml").write_bytes(script.encode().replace(b"\xc3\xbc", b"\xfc"))
    assert "UTF-8" in tessaform.fails("paste", "db.tfp12", "damaged.xml", code=17, naming="damaged.xml")
    assert digest("db.tfp12") == before



MARKED = "_^XML\u23ed_"


def test_an_addon_packed_with_the_rows_of_what_its_package_leaves_out_installs_whole(tessaform, shop):
    subprocess.run([BUILD / "tests/bin/change_shop", shop, "marked"], check=True)
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    path = pathlib.Path("packages/Kit/records_en.xml")
    records = path.read_text()
    assert MARKED not in records and "draft" not in records and "marked" not in records
    tessaform("addon", "install", "db.tfp12", "packages/Kit")
    whole = tessaform.rows("db.tfp12", "Customers")
    tessaform("addon", "uninstall", "db.tfp12", "Kit")
    # Earlier versions wrote the rows of the add-on's metadata table and the cells of a marked field too.
    element = records.split("<Records>", 1)[1].split("</Records>", 1)[0]
    reference = re.search("<BaseTableReference [^>]*>", element).group(0)
    metadata = naming(reference, "BaseTableReference", "BaseTable.__TFAddonTemplate_Metadata")
    head, *rows = records.split("<Row ")
    cell = "<Cell>" + rows[0].split("<Cell>")[1]
    rows[0] = rows[0].replace(cell, cell + naming(cell, "FieldReference", "BaseTableField.Customers::Note" + MARKED), 1)
    earlier = "<Row ".join([head, *rows])
    metadata_rows = "<Records>" + element.replace(reference, metadata) + "</Records>"
    earlier = earlier.replace("</Records>", "</Records>" + metadata_rows, 1)
    for text, code in (earlier, 0), (refusing(earlier, "table"), 106):
        path.write_text(text)
        if code:
            before = digest("db.tfp12")
            tessaform.fails("addon", "install", "db.tfp12", "packages/Kit", code=code, naming="Nobody")
            assert digest("db.tfp12") == before
            continue
        tessaform("addon", "install", "db.tfp12", "packages/Kit")
        assert tessaform.rows("db.tfp12", "Customers") == whole
        tessaform("addon", "uninstall", "db.tfp12", "Kit")


def test_a_table_and_a_field_that_the_schema_leaves_out_by_name_leave_their_records_out(tessaform, shop):
    subprocess.run([BUILD / "tests/bin/change_shop", shop, "marked"], check=True)
    tessaform("save-xml", shop, "shop.xml", "--records")
    records = pathlib.Path("records_en.xml").read_text()
    assert MARKED not in records and "draft" not in records and "marked" not in records
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    for layout in "Customers", "Invoices":
        assert tessaform.rows("made.tfp12", layout) == tessaform.rows(shop, layout)


def test_records_that_an_earlier_save_wrote_for_what_the_schema_leaves_out_are_passed_over(tessaform, saved):
    document, records = saved
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/people.xml").write_text(document)
    # An earlier save wrote the rows of a marked table, and the cells of a marked field.
    element = records.split("<Records>", 1)[1].split("</Records>", 1)[0]
    marked_table = "<Records>" + naming(element, "BaseTableReference", "BaseTable.Notes" + MARKED) + "</Records>"
    head, *rows = records.split("<Row ")
    cell = "<Cell>" + rows[0].split("<Cell>")[1]
    rows[0] = rows[0].replace(cell, cell + naming(cell, "FieldReference", "BaseTableField.people::Note" + MARKED), 1)
    earlier = "<Row ".join([head, *rows]).replace("</Records>", "</Records>" + marked_table, 1)
    for text, code in (earlier, 0), (refusing(earlier, "table"), 106), (refusing(earlier, "field"), 102):
        pathlib.Path("kept/records_en.xml").write_text(text)
        if code:
            tessaform.fails("create", f"made-{code}.tfp12", "--from", "kept/people.xml", code=code, naming="Nobody")
            continue
        tessaform("create", "made.tfp12", "--from", "kept/people.xml")
        assert tessaform.rows("made.tfp12", "people") == tessaform.rows("db.tfp12", "people")


MISFITS = [["Tea", "Jam"], ["Ada", "2024-01-02"], ["Luis", "12:30:00"], ["Grace", "2024-01-02 12:30:00"], ["Alan", ""]]


def field_data(tessaform, file):
    answer = json.loads(tessaform("request", file, '{"action":"read","layouts":"people"}').stdout)
    return [record["fieldData"] for record in answer["response"]["data"]]


def retyped(document, datatype):
    """The document with the type of "Field 2" made `datatype`, as a later change of the schema would make it."""
    changed = re.sub('(name="[^"]*Field 2" fieldtype="Normal" datatype=")Text"', f'\\g<1>{datatype}"', document)
    assert changed != document
    return changed


def imported(tessaform, document):
    """What an import of the rows of MISFITS stores into a new file of the saved document, without records."""
    pathlib.Path("bare").mkdir(exist_ok=True)
    pathlib.Path("bare/people.xml").write_text(document)
    tessaform("create", "imported.tfp12", "--from", "bare/people.xml")
    tessaform("import", "imported.tfp12", "people.csv", "--table", "people", "--no-header")
    rows = field_data(tessaform, "imported.tfp12")
    assert len(rows) == len(MISFITS)
    return rows


@pytest.mark.parametrize("datatype", ["Number", "Date", "Time", "Timestamp", "Binary"])
def test_values_that_do_not_fit_their_field_are_stored_as_an_import_stores_them(tessaform, datatype):
    tessaform.load("people", MISFITS, "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "people.xml", "--records")
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/people.xml").write_text(retyped(pathlib.Path("people.xml").read_text(), datatype))
    pathlib.Path("records_en.xml").rename("kept/records_en.xml")
    stored = imported(tessaform, pathlib.Path("kept/people.xml").read_text())

    tessaform("create", "made.tfp12", "--from", "kept/people.xml")
    assert field_data(tessaform, "made.tfp12") == stored
    tessaform("create", "applied.tfp12", "--from", "bare/people.xml")
    tessaform("apply", "applied.tfp12", "kept/records_en.xml")
    assert field_data(tessaform, "applied.tfp12") == stored


def test_an_addon_whose_values_do_not_fit_their_fields_installs_them_as_an_import_stores_them(tessaform):
    tessaform.load("people", MISFITS, "--table", "people", "--no-header")
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Kit")
    template = pathlib.Path("packages/Kit/template.xml")
    template.write_text(retyped(template.read_text(encoding="utf-8-sig"), "Date"), encoding="utf-8")
    tessaform("save-xml", "db.tfp12", "people.xml")
    stored = imported(tessaform, retyped(pathlib.Path("people.xml").read_text(), "Date"))
    tessaform("create", "made.tfp12")
    tessaform("addon", "install", "made.tfp12", "packages/Kit")
    assert field_data(tessaform, "made.tfp12") == stored


def test_a_record_that_a_rule_refuses_comes_back_from_a_save_and_fails_an_apply_which_names_it(tessaform):
    tessaform.load("people", [["Ada", "1"], ["Luis", "2"], ["Grace", "1"]], "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "people.xml", "--records")
    document = pathlib.Path("people.xml").read_text()
    # The second field's values must differ, whatever enters them.
    at = document.index('name="Field 2"')
    rule = document.index('<Validation type="OnlyDuringDataEntry"', at)
    end = document.index(">", rule)
    unique = '<Validation type="Always" allowOverride="False" notEmpty="False" unique="True" existing="False"'
    pathlib.Path("kept").mkdir()
    pathlib.Path("kept/people.xml").write_text(document[:rule] + unique + document[end:])
    pathlib.Path("records_en.xml").rename("kept/records_en.xml")
    # A save's records come back as the document holds them, as the file held them before the rule.
    tessaform("create", "made.tfp12", "--from", "kept/people.xml")
    assert [row[1] for row in tessaform.rows("made.tfp12", "people")] == ["Field 2", "1", "2", "1"]

    pathlib.Path("bare").mkdir()
    pathlib.Path("bare/people.xml").write_text(pathlib.Path("kept/people.xml").read_text())
    tessaform("create", "applied.tfp12", "--from", "bare/people.xml")
    before = digest("applied.tfp12")
    # Applied, they are entered as an import enters them.
    line = tessaform.fails("apply", "applied.tfp12", "kept/records_en.xml", code=504, naming='"people", row 3')
    assert '"Field 2"' in line and "records_en.xml" in line
    assert digest("applied.tfp12") == before
