"""What save-xml writes, create --from reads back."""
import html
import json
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from test_every_member_kind import CHANGE_SHOP, MENUS, menus, said, without_identity


def field_data(tessaform, file, layout):
    answer = json.loads(tessaform("request", file, json.dumps({"action": "read", "layouts": layout})).stdout)
    return [record["fieldData"] for record in answer["response"]["data"]]


def test_a_record_text_beyond_ten_million_characters_comes_back(tessaform):
    long = "x" * 10_500_000 + "é"
    tessaform.load("Notes", [["Name", "Note"], ["long", long], ["short", "plain"]])
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert field_data(tessaform, "made.tfp12", "Notes") == [{"Name": "long", "Note": long},
                                                            {"Name": "short", "Note": "plain"}]


def test_a_number_keeps_the_text_that_its_record_holds(tessaform, shop):
    tessaform.load("Invoices", [["CustomerID", "Item", "Amount"], ["1", "Pie", "120.10"], ["1", "Salt", "3 kg"],
                                ["1", "Air", ""]])
    tessaform("import", shop, "Invoices.csv")
    tessaform("save-xml", shop, "saved.xml", "--records")
    assert "<![CDATA[120.10]]>" in open("records_en.xml", encoding="utf-8").read()
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    read = json.dumps({"action": "read", "layouts": "Invoices"})
    answers = [tessaform("request", file, read).stdout for file in (shop, "made.tfp12")]
    assert answers[1] == answers[0].replace('"shop"', '"made"')
    for value in '"Item":"Pie","Amount":120.10,', '"Item":"Salt","Amount":"3 kg",', '"Item":"Air","Amount":"",':
        assert value in answers[1]



def layout_objects(document, layout):
    """The parts of the layout that the document writes, and the names that its objects show or edit."""
    text = re.search(rf'<Layout id="\d+" name="{layout}".*?</Layout>', open(document, encoding="utf-8").read(), re.S)
    parts = re.search(r'<PartsList membercount="(\d+)">', text.group(0)).group(1)
    shown = re.findall(r'<Data><!\[CDATA\[([^\]]*)\]\]></Data>|<FieldReference id="\d+" name="([^"]*)"[^>]*>'
                       r'<TableOccurrenceReference[^>]*></TableOccurrenceReference></FieldReference><Options>',
                       text.group(0))
    return int(parts), ["".join(each) for each in shown]


def test_the_layout_that_an_import_makes_comes_back_whole_from_its_document(tessaform):
    rows = [["Id", "Customer", "Note"], ["1", "Ada", '"care" gift'], ["2", "Óscar", ""], ["3", "Chloé", "at"]]
    tessaform.load("Orders", rows)
    names = ["Id", "Id", "Customer", "Customer", "Note", "Note"]
    for records in [], ["--records"]:
        tessaform("save-xml", "db.tfp12", "saved.xml", *records)
        assert layout_objects("saved.xml", "Orders") == (2, names), records
        made = f"made{len(records)}.tfp12"
        tessaform("create", made, "--from", "saved.xml")
        if records:
            assert tessaform.rows(made, "Orders") == rows
        else:
            tessaform.fails("export", made, "rows.csv", "--layout", "Orders", code=401, naming="rows.csv")
        # What the made file holds of the layout, its own save writes again.
        tessaform("save-xml", made, "again.xml")
        assert layout_objects("again.xml", "Orders") == (2, names), records

def field_names(tessaform, file, table):
    return re.findall(r'<Field id="\d+" name="([^"]*)"', html.unescape(tessaform("copy", file, "fields", table).stdout))


def test_an_imported_field_is_named_as_a_file_made_from_its_document_names_it(tessaform):
    with open("Odd.csv", "w", encoding="utf-8") as text:
        text.write('"N]]>x","N<&x","N""q",Plain,2024\n1,2,3,4,5\n')
    said = tessaform("import", "db.tfp12", "Odd.csv", "--type", "2024=number").stderr
    for column, field in ("N]]>x", "N___x"), ("N<&x", "N__x"), ('N"q', "N_q"), ("2024", "_2024"):
        assert f'Column "{column}" goes into the field "{field}"' in said
    assert "Plain" not in said
    names = ["N___x", "N__x", "N_q", "Plain", "_2024"]
    assert field_names(tessaform, "db.tfp12", "Odd") == names
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert field_names(tessaform, "made.tfp12", "Odd") == names
    assert field_data(tessaform, "made.tfp12", "Odd") == [dict(zip(names, ["1", "2", "3", "4", 5]))]


def test_save_xml_names_each_place_that_lost_characters_xml_cannot_carry(tessaform):
    # An import makes a line break of U+000B and a repetition of what follows U+001D.
    lost = "".join(chr(code) for code in [*range(1, 9), 0x0C, *range(0x0E, 0x20)] if code != 0x1D)
    tessaform.load("Notes", [["Name", "Note"], ["kept", "plain\ttab"], ["odd", f"a{lost}b"], ["odder", "\x01"]])
    tessaform("import", "db.tfp12", "Notes.csv", "--table", "T\x02b")
    said = tessaform("save-xml", "db.tfp12", "saved.xml", "--records", status=1).stderr.splitlines()
    assert said[-1].endswith("(error 737)") and 'File "' in said[-1]
    for place in ('Table "Notes", field "Note", record 2 lost characters that XML cannot carry',
                  'Table "Notes", field "Note", record 3 lost characters that XML cannot carry',
                  'BaseTable "Tb" lost characters that XML cannot carry from its name'):
        assert place in said
    assert not [line for line in said if "record 1 " in line]
    # The documents hold all the rest, and read back.
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert field_data(tessaform, "made.tfp12", "Notes") == [{"Name": "kept", "Note": "plain\ttab"},
                                                            {"Name": "odd", "Note": "ab"}, {"Name": "odder", "Note": ""}]
    assert "Saved the file" in tessaform("save-xml", "made.tfp12", "again.xml", "--records").stderr
    # A copy of members says so too, in either form, and still writes the rest.
    for form in [], ["--classic"]:
        copied = tessaform("copy", "db.tfp12", "tables", *form)
        assert "<" in copied.stdout and "lost characters that XML cannot carry from its name" in copied.stderr, form
    assert "lost" not in tessaform("copy", "db.tfp12", "tables", "Notes").stderr


def test_a_record_text_beyond_ten_million_characters_comes_back_from_an_xml_export(tessaform):
    long = "x" * 10_500_000 + "é"
    tessaform.load("Notes", [["Name", "Note"], ["long", long], ["short", "plain"]])
    tessaform("export", "db.tfp12", "notes.xml", "--layout", "Notes")
    tessaform("create", "again.tfp12")
    tessaform("import", "again.tfp12", "notes.xml")
    assert field_data(tessaform, "again.tfp12", "notes") == [{"Name": "long", "Note": long},
                                                             {"Name": "short", "Note": "plain"}]


SERIALS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="Tickets"/><ObjectList>
<Field name="OnCommit" fieldtype="Normal" datatype="Number"><AutoEnter type="SerialNumber">
<SerialNumber increment="5" nextvalue="100" generate="OnCommit"/></AutoEnter></Field>
<Field name="OnCreation" fieldtype="Normal" datatype="Number"><AutoEnter type="SerialNumber">
<SerialNumber increment="1" nextvalue="100" generate="OnCreation"/></AutoEnter></Field>
</ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"""


def serials(document):
    return re.findall(r'name="(\w+)"[^>]*>(?:<(?:Source)?UUID[^>]*>[^<]*</(?:Source)?UUID>)*<AutoEnter type="SerialNumber"[^>]*>'
                      r'<SerialNumber ([^>]*)>', open(document, encoding="utf-8").read())


def test_a_file_made_from_a_save_with_its_records_keeps_their_values_and_the_next_serial_numbers(tessaform, shop):
    # The serial fields come after the records, which leave them empty; the shop's customers have serial numbers.
    tessaform.load("Tickets", [["Name"], ["a"], ["b"]])
    tessaform("apply", "db.tfp12", stdin=SERIALS)
    for file in "db.tfp12", shop:
        tessaform("save-xml", file, "saved.xml", "--records")
        saved = serials("saved.xml")
        tessaform("create", f"made-{file}", "--from", "saved.xml")
        tessaform("save-xml", f"made-{file}", "again.xml", "--records")
        assert serials("again.xml") == saved, file
        for layout in ["Tickets"] if file == "db.tfp12" else ["Customers", "Invoices"]:
            assert field_data(tessaform, f"made-{file}", layout) == field_data(tessaform, file, layout), layout
    assert saved[0][0] == "ID" and 'nextvalue="4"' in saved[0][1]
    # An add-on of the shop brings its records and next serial numbers so too.
    tessaform("addon", "pack", shop, "--title", "Shop Kit")
    tessaform("create", "kit.tfp12")
    tessaform("addon", "install", "kit.tfp12", "shop kit")
    tessaform("save-xml", "kit.tfp12", "kit.xml")
    assert [each for each in serials("kit.xml") if each[0] == "ID"] == [saved[0]]
    assert field_data(tessaform, "kit.tfp12", "Customers") == field_data(tessaform, shop, "Customers")
    # The next record takes the same number in the file and in its copy.
    create = json.dumps({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Edsger", "City": "Austin"}})
    for file in shop, f"made-{shop}":
        tessaform("request", file, create)
    assert field_data(tessaform, f"made-{shop}", "Customers")[-1]["ID"] == 4
    tickets = ["Tickets", "--field", "Name", "--field", "OnCommit", "--field", "OnCreation"]
    assert tessaform.rows("made-db.tfp12", *tickets) == [["Name", "OnCommit", "OnCreation"], ["a", "", ""], ["b", "", ""]]


def stacked_layout(name, table, fields, part):
    """A copy document of a layout whose field objects stand one under another, 30 points apart from the top 10, in
    the one part `part` (its opening tag and what follows it)."""
    objects = "".join(
        f'<LayoutObject kind="1"><Bounds top="{10 + 30 * k}" left="10" bottom="{30 + 30 * k}" right="160"/><Field>'
        f'<FieldReference name="{field}"><TableOccurrenceReference name="{table}"/></FieldReference></Field>'
        "</LayoutObject>" for k, field in enumerate(fields))
    return (f'<TFObjectTransfer version="1"><LayoutCatalog><Layout name="{name}"><TableOccurrenceReference '
            f'name="{table}"/><PartsList>{part}<ObjectList>{objects}</ObjectList></Part></PartsList></Layout>'
            "</LayoutCatalog></TFObjectTransfer>")


def test_every_object_of_a_layout_comes_back_whatever_the_size_of_its_part(tessaform):
    fields = ["Name", "City", "Note"]
    tessaform.load("People", [fields, ["Ada", "Oslo", "first"]])
    # A part without a size takes one that holds its objects; one sized by hand too small keeps its size, and the
    # objects below it all the same.
    parts = [("Stacked", '<Part type="Body">', "90"), ("Below", '<Part type="Body"><Definition size="20"/>', "20")]
    for name, part, size in parts:
        tessaform("paste", "db.tfp12", stdin=stacked_layout(name, "People", fields, part))
        copied = tessaform("copy", "db.tfp12", "layouts", name).stdout
        assert re.findall(r'<Definition [^>]*size="(\d+)"', copied) == [size], name
        assert copied.count("<Bounds ") == 3, name
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    for name in "Stacked", "Below":
        assert field_data(tessaform, "made.tfp12", name) == [dict(zip(fields, ["Ada", "Oslo", "first"]))], name
        assert tessaform("copy", "made.tfp12", "layouts", name).stdout.count("<Bounds ") == 3, name


def lone_panels(name):
    """The layout catalog of a layout whose Body holds a tab panel, a slide panel and a popover, each outside its
    control or button, with a text on it."""
    def text(label):
        return (f'<ObjectList><LayoutObject kind="2"><Bounds top="40" left="20" bottom="60" right="100"/><Text>'
                f"<StyledText><Data><![CDATA[{label}]]></Data></StyledText></Text></LayoutObject></ObjectList>")
    panels = (f'<LayoutObject kind="12"><Bounds top="30" left="10" bottom="200" right="300"/><TabPanel>{text("One")}'
              f'</TabPanel></LayoutObject><LayoutObject kind="17"><Bounds top="210" left="10" bottom="300" '
              f'right="300"/><SlidePanel>{text("Two")}</SlidePanel></LayoutObject><LayoutObject kind="15"><Bounds '
              f'top="310" left="10" bottom="400" right="300"/>{text("Three")}</LayoutObject>')
    return (f'<LayoutCatalog><Layout name="{name}"><TableOccurrenceReference name="db"/><PartsList><Part type="Body">'
            f'<Definition size="400"/><ObjectList>{panels}</ObjectList></Part></PartsList></Layout></LayoutCatalog>')


def test_a_panel_outside_its_control_comes_back_in_a_control_of_its_own_with_what_it_holds(tessaform):
    # Each in a control or button of its own, with the panel's bounds, that opens it.
    kinds = ["11", "12", "2", "16", "17", "2", "14", "15", "2"]
    labels = ["One", "Two", "Three"]
    pasted = f'<TFObjectTransfer version="1">{lone_panels("Pasted")}</TFObjectTransfer>'
    patch = (f'<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>{lone_panels("Patched")}</AddAction>'
             "</Structure></DEVodovizIravPatch>")
    for command, name, document in ("paste", "Pasted", pasted), ("apply", "Patched", patch):
        result = tessaform(command, "db.tfp12", stdin=document)
        assert said(result) == [], result.stderr
        copied = tessaform("copy", "db.tfp12", "layouts", name).stdout
        assert re.findall(r'<LayoutObject [^>]*kind="(\d+)"', copied) == kinds, name
        assert re.findall(r"<!\[CDATA\[(\w+)\]\]>", copied) == labels, name
        assert '<TabControl default="0" visible="0"' in copied, name
    tessaform("save-xml", "db.tfp12", "saved.xml")
    made = tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert said(made) == [], made.stderr
    for name in "Pasted", "Patched":
        copies = [without_identity(tessaform("copy", file, "layouts", name).stdout)
                  for file in ("db.tfp12", "made.tfp12")]
        assert copies[1] == copies[0], name


def test_records_entered_before_a_rule_that_they_break_come_back_from_a_save(tessaform):
    rows = [["Name", "City"], ["Ada", "Oslo"], ["Luis", ""]]
    tessaform.load("People", rows)
    # A patch adds the rule that the city must not be empty, which Luis's record, entered before, breaks.
    for folder in "before", "after", "saved":
        pathlib.Path(folder).mkdir()
    tessaform("save-xml", "db.tfp12", "before/people.xml")
    document = pathlib.Path("before/people.xml").read_text(encoding="utf-8")
    rule = document.index('<Validation type="OnlyDuringDataEntry"', document.index('name="City"'))
    ruled = '<Validation type="Always" allowOverride="False" notEmpty="True" unique="False" existing="False"'
    pathlib.Path("after/people.xml").write_text(document[:rule] + ruled + document[document.index(">", rule):],
                                                encoding="utf-8")
    tessaform("patch", "before/people.xml", "after/people.xml", "rule.xml")
    tessaform("apply", "db.tfp12", "rule.xml")
    held = field_data(tessaform, "db.tfp12", "People")
    assert held == [{"Name": "Ada", "City": "Oslo"}, {"Name": "Luis", "City": ""}]
    tessaform("save-xml", "db.tfp12", "saved/people.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved/people.xml")
    assert field_data(tessaform, "made.tfp12", "People") == held
    # The rule came back too, and refuses a new such record.
    entry = json.dumps({"action": "create", "layouts": "People", "fieldData": {"Name": "Bo"}})
    assert '"code":"509"' in tessaform("request", "made.tfp12", entry, status=1).stdout
    # So does an add-on of the file bring them.
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Kit")
    tessaform("create", "kit.tfp12")
    tessaform("addon", "install", "kit.tfp12", "packages/Kit")
    assert field_data(tessaform, "kit.tfp12", "People") == held


# A data source Other that leads to other.tfp12 beside the file, an occurrence of its table people, and value lists
# of other files' lists: Theirs of Kinds, which Other has, Gone of Nope, which it lacks, and Nowhere of a data source
# that the file lacks.
OTHER_SOURCE = ('<TFObjectTransfer version="1"><ExternalDataSourceCatalog><ExternalDataSource name="Other" '
                'type="Tessaform" id="6"><File><UniversalPathList>file:other.tfp12</UniversalPathList></File>'
                "</ExternalDataSource></ExternalDataSourceCatalog></TFObjectTransfer>")
OTHER_OCCURRENCE = ('<TFObjectTransfer version="1"><TableOccurrenceCatalog><TableOccurrence name="Outside" '
                    'type="External"><BaseTableSourceReference type="ExternalDataSourceReference"><DataSourceReference '
                    'id="6" name="Other"/><BaseTableReference name="people"/></BaseTableSourceReference>'
                    "</TableOccurrence></TableOccurrenceCatalog></TFObjectTransfer>")
OTHER_LISTS = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><ValueListCatalog>'
               + "".join(f'<ValueList id="{id}" name="{name}"><Source value="External"/><External><ValueListReference '
                         f'name="{theirs}"/><DataSourceReference id="6" name="Other"/></External></ValueList>'
                         for id, name, theirs in ((5, "Theirs", "Kinds"), (6, "Gone", "Nope")))
               + '<ValueList id="7" name="Nowhere"><Source value="External"/><External><ValueListReference '
                 'name="Kinds"/><DataSourceReference id="9" name="Elsewhere"/></External></ValueList>'
               + "</ValueListCatalog></AddAction></Structure></DEVodovizIravPatch>")


@pytest.fixture
def beside(tessaform):
    """kept/db.tfp12, whose data source Other leads to kept/other.tfp12, with a table people of one record and a value
    list Kinds; the lines of the apply that gave db.tfp12 its lists of the other file's lists."""
    pathlib.Path("kept").mkdir()
    tessaform.load("people", [["Name"], ["Ann"]])
    shutil.move("db.tfp12", "kept/other.tfp12")
    tessaform("paste", "kept/other.tfp12", stdin='<tfxmlsnippet type="TFObjectList"><ValueList id="1" name="Kinds">'
              '<Source value="Custom"/><CustomValues><Text>Cash&#13;Card</Text></CustomValues></ValueList>'
              "</tfxmlsnippet>")
    tessaform("create", "kept/db.tfp12")
    for document in OTHER_SOURCE, OTHER_OCCURRENCE, stacked_layout("Out", "Outside", [], '<Part type="Body">'):
        tessaform("paste", "kept/db.tfp12", stdin=document)
    return tessaform("apply", "kept/db.tfp12", stdin=OTHER_LISTS).stderr.splitlines()


def external_lists(tessaform, file):
    """What each value list of the file writes of its other file's list."""
    copied = tessaform("copy", file, "value-lists").stdout
    return {name: re.sub(r' UUID="[^"]*"', "", external) for name, external in
            re.findall(r'<ValueList id="\d+" name="([^"]*)">.*?<External>(.*?)</External>', copied)}


def test_a_list_of_a_list_that_the_other_file_lacks_is_named_and_keeps_its_data_source(tessaform, beside):
    lists = "/DEVodovizIravPatch/Structure/AddAction/ValueListCatalog"
    assert beside[1:] == [
        f'Skipped the element "ValueListReference" at {lists}/ValueList[@name="Gone"]/External/ValueListReference'
        '[@name="Nope"]: the file lacks what it names',
        f'Skipped the element "DataSourceReference" at {lists}/ValueList[@name="Nowhere"]/External/'
        'DataSourceReference[@name="Elsewhere"]: the file lacks what it names']
    source = ('<DataSourceReference id="6" name="Other"><UniversalPathList>file:other.tfp12</UniversalPathList>'
              "</DataSourceReference>")
    assert external_lists(tessaform, "kept/db.tfp12") == {
        "Theirs": source + '<ValueListReference id="1" name="Kinds"></ValueListReference>', "Gone": source,
        "Nowhere": ""}
    assert tessaform("eval", "kept/db.tfp12", 'ValueListItems ( Get ( FileName ) ; "Theirs" )').stdout == "Cash\nCard\n"


def test_a_save_made_while_the_other_file_is_away_leads_to_it_once_it_is_back(tessaform, beside):
    shutil.move("kept/other.tfp12", "other.tfp12")
    copied = tessaform("copy", "kept/db.tfp12", "TableOccurrenceCatalog", "Outside").stdout
    assert re.search(r'<DataSourceReference id="6" name="Other"[^>]*></DataSourceReference>'
                     r'<BaseTableReference id="\d+"></BaseTableReference>', copied), copied
    assert '<ValueListReference id="1"></ValueListReference>' in external_lists(tessaform, "kept/db.tfp12")["Theirs"]
    pathlib.Path("saved").mkdir()
    tessaform("save-xml", "kept/db.tfp12", "saved/db.xml")
    shutil.move("other.tfp12", "kept/other.tfp12")
    tessaform("create", "kept/made.tfp12", "--from", "saved/db.xml")
    assert tessaform("eval", "kept/made.tfp12", "Outside::Name", "--layout", "Out").stdout == "Ann\n"
    theirs = 'ValueListItems ( Get ( FileName ) ; "Theirs" )'
    assert tessaform("eval", "kept/made.tfp12", theirs).stdout == "Cash\nCard\n"
    assert external_lists(tessaform, "kept/made.tfp12") == external_lists(tessaform, "kept/db.tfp12")



def test_a_classic_copy_made_while_the_other_file_is_away_leads_to_its_list(tessaform, beside):
    shutil.move("kept/other.tfp12", "other.tfp12")
    copied = tessaform("copy", "--classic", "kept/db.tfp12", "value-lists").stdout
    assert '<ValueList id="1"></ValueList></External>' in copied, copied
    tessaform("create", "kept/made.tfp12")
    tessaform("paste", "kept/made.tfp12", stdin=OTHER_SOURCE)
    # Pasted while the other file is still away, the list keeps the id, which leads to the list once it is back.
    tessaform("paste", "kept/made.tfp12", stdin=copied)
    shutil.move("other.tfp12", "kept/other.tfp12")
    theirs = 'ValueListItems ( Get ( FileName ) ; "Theirs" )'
    assert tessaform("eval", "kept/made.tfp12", theirs).stdout == "Cash\nCard\n"

def test_a_list_pasted_while_the_other_file_is_away_keeps_the_name_of_its_list_and_leads_there_once_it_is_back(
        tessaform, beside):
    shutil.move("kept/other.tfp12", "other.tfp12")
    classic = ('<tfxmlsnippet type="TFObjectList"><ValueList name="Classic"><Source value="External"/><External>'
               '<FileReference name="Other"/><ValueList name="Kinds"/></External></ValueList></tfxmlsnippet>')
    document = ('<TFObjectTransfer version="2"><ValueListCatalog><ValueList id="8" name="Later"><Source '
                'value="External"/><External><ValueListReference name="Kinds"/><DataSourceReference id="6" '
                'name="Other"/></External></ValueList></ValueListCatalog></TFObjectTransfer>')
    for document in (document, classic):
        pasted = tessaform("paste", "kept/db.tfp12", stdin=document)
        assert said(pasted) == [], pasted.stderr
    kept = '<ValueListReference name="Kinds"></ValueListReference>'
    for name in "Later", "Classic":
        assert external_lists(tessaform, "kept/db.tfp12")[name].endswith(kept), name
    assert '<ValueList name="Kinds"></ValueList></External>' in tessaform("copy", "--classic", "kept/db.tfp12",
                                                                            "value-lists", "Later").stdout
    pathlib.Path("saved").mkdir()
    tessaform("save-xml", "kept/db.tfp12", "saved/db.xml")
    made = tessaform("create", "kept/made.tfp12", "--from", "saved/db.xml")
    assert said(made) == [], made.stderr
    assert external_lists(tessaform, "kept/made.tfp12") == external_lists(tessaform, "kept/db.tfp12")
    shutil.move("other.tfp12", "kept/other.tfp12")
    for file in "db", "made":
        for name in "Later", "Classic":
            items = f'ValueListItems ( Get ( FileName ) ; "{name}" )'
            assert tessaform("eval", f"kept/{file}.tfp12", items).stdout == "Cash\nCard\n", (file, name)


def test_an_occurrence_pasted_while_the_other_file_is_away_keeps_the_name_of_its_table_for_a_save(tessaform, beside):
    shutil.move("kept/other.tfp12", "other.tfp12")
    occurrence = OTHER_OCCURRENCE.replace('name="Outside"', 'name="Later"')
    assert said(tessaform("paste", "kept/db.tfp12", stdin=occurrence)) == []
    tessaform("paste", "kept/db.tfp12", stdin=stacked_layout("Late", "Later", [], '<Part type="Body">'))
    copied = tessaform("copy", "kept/db.tfp12", "TableOccurrenceCatalog", "Later").stdout
    assert '<BaseTableReference name="people"></BaseTableReference>' in copied, copied
    pathlib.Path("saved").mkdir()
    tessaform("save-xml", "kept/db.tfp12", "saved/db.xml")
    shutil.move("other.tfp12", "kept/other.tfp12")
    # A file made from the save once the other file is back leads to its table.
    made = tessaform("create", "kept/made.tfp12", "--from", "saved/db.xml")
    assert said(made) == [], made.stderr
    assert tessaform("eval", "kept/made.tfp12", "Later::Name", "--layout", "Late").stdout == "Ann\n"
    # So does the file that it was pasted into, and a save of it names the table as the other file has it.
    assert tessaform("eval", "kept/db.tfp12", "Later::Name", "--layout", "Late").stdout == "Ann\n"
    assert '<BaseTableReference id="130" name="people"' in tessaform("copy", "kept/db.tfp12", "TableOccurrenceCatalog",
                                                                    "Later").stdout


def test_an_occurrence_of_a_table_that_the_other_file_lacks_is_named_and_keeps_its_name(tessaform, beside):
    occurrence = OTHER_OCCURRENCE.replace('name="Outside"', 'name="Lost"').replace('name="people"', 'name="nope"')
    pasted = tessaform("paste", "kept/db.tfp12", stdin=occurrence)
    assert said(pasted) == ['Skipped the element "BaseTableReference" at /TFObjectTransfer/TableOccurrenceCatalog/'
                            'TableOccurrence[@name="Lost"]/BaseTableSourceReference/BaseTableReference[@name="nope"]: '
                            "the file lacks what it names"], pasted.stderr
    copied = tessaform("copy", "kept/db.tfp12", "TableOccurrenceCatalog", "Lost").stdout
    assert '<BaseTableReference name="nope"></BaseTableReference>' in copied, copied


CONTAINERS = ('<TFObjectTransfer version="1"><BaseTableCatalog><BaseTable id="200" name="Docs"><FieldCatalog>'
              '<ObjectList membercount="2"><Field id="1" name="Name" fieldtype="Normal" datatype="Text"/><Field id="2" '
              'name="File" fieldtype="Normal" datatype="Binary"><Storage><Remote type="Secure"/></Storage></Field>'
              "</ObjectList></FieldCatalog></BaseTable></BaseTableCatalog></TFObjectTransfer>")


def base_directories(tessaform, file):
    return re.findall(r'<BaseDirectory name="([^"]*)"', tessaform("copy", file, "BaseDirectoryCatalog").stdout)


def test_a_file_made_from_a_save_has_the_base_directories_of_the_save_alone(tessaform):
    tessaform("paste", "db.tfp12", stdin=CONTAINERS)
    assert base_directories(tessaform, "db.tfp12") == ["db/"]
    tessaform("save-xml", "db.tfp12", "saved.xml")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert base_directories(tessaform, "made.tfp12") == ["db/"]


def commented(document):
    """The document with a comment and a processing instruction before each member's identity and in its text."""
    document = document.replace("<UUID ", "<!-- kept by hand --><?editor mark?><UUID ")
    return document.replace("<![CDATA[", "<!-- a formula --><![CDATA[")


def test_comments_and_processing_instructions_are_passed_over_without_a_word_on_every_road(tessaform, shop):
    tessaform("save-xml", shop, "saved.xml", "--records")
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    pathlib.Path("commented.xml").write_text(commented(saved), encoding="utf-8")
    # They say what a creation from the document without them says.
    made = said(tessaform("create", "made.tfp12", "--from", "commented.xml", "--records", "records_en.xml"))
    assert made == said(tessaform("create", "plain.tfp12", "--from", "saved.xml"))
    tessaform("save-xml", "made.tfp12", "made.xml")
    tessaform("save-xml", "plain.tfp12", "plain.xml")
    assert without_identity(pathlib.Path("made.xml").read_text(encoding="utf-8")) == without_identity(
        pathlib.Path("plain.xml").read_text(encoding="utf-8"))
    # A patch, a copy document and a snippet of the older grammar.
    pathlib.Path("later.xml").write_text(saved.replace("<![CDATA[Upper", "<![CDATA[Lower", 1), encoding="utf-8")
    tessaform("patch", "saved.xml", "later.xml", "patch.xml")
    pathlib.Path("patch.xml").write_text(commented(pathlib.Path("patch.xml").read_text(encoding="utf-8")),
                                         encoding="utf-8")
    assert said(tessaform("apply", shop, "patch.xml")) == []
    for classic in [], ["--classic"]:
        tessaform("create", "target.tfp12")
        copied = tessaform("copy", shop, "scripts", "Shout", *classic).stdout
        pasted = tessaform("paste", "target.tfp12", stdin=commented(copied).replace("<Step ", "<!-- x --><Step "))
        assert said(pasted) == [], pasted.stderr
        pathlib.Path("target.tfp12").unlink()


def test_a_container_stored_outside_the_file_comes_back_from_its_save_without_a_word(tessaform):
    tessaform.load("Photos", [["Id"], ["1"]])
    pathlib.Path("field.xml").write_text(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
        '<BaseTableReference name="Photos"/><ObjectList><Field name="Picture" fieldtype="Normal" datatype="Binary">'
        '<Storage><Remote type="Open"/></Storage></Field></ObjectList></FieldCatalog></FieldsForTables></AddAction>'
        "</Structure></DEVodovizIravPatch>", encoding="utf-8")
    tessaform("apply", "db.tfp12", "field.xml")
    tessaform("save-xml", "db.tfp12", "saved.xml")
    assert "<BaseDirectoryReference " in pathlib.Path("saved.xml").read_text(encoding="utf-8")
    assert said(tessaform("create", "made.tfp12", "--from", "saved.xml")) == []
    tessaform("save-xml", "made.tfp12", "made.xml")
    assert re.findall(r"<Remote.*?</Remote>", pathlib.Path("made.xml").read_text(encoding="utf-8")) == re.findall(
        r"<Remote.*?</Remote>", pathlib.Path("saved.xml").read_text(encoding="utf-8"))


def test_a_split_save_comes_back_from_its_folder_with_its_records(tessaform, shop):
    tessaform("save-xml", shop, "split", "--split", "--records")
    tessaform("save-xml", shop, "whole.xml")
    assert said(tessaform("create", "made.tfp12", "--from", "split")) == said(
        tessaform("create", "plain.tfp12", "--from", "whole.xml", "--records", "split/records_en.xml"))
    for file in "made", "plain":
        tessaform("save-xml", f"{file}.tfp12", f"{file}.xml", "--records")
    assert without_identity(pathlib.Path("made.xml").read_text(encoding="utf-8")) == without_identity(
        pathlib.Path("plain.xml").read_text(encoding="utf-8"))
    assert pathlib.Path("records_en.xml").exists()
    assert field_data(tessaform, "made.tfp12", "Customers") == field_data(tessaform, shop, "Customers")


def test_the_changes_of_two_branches_to_different_members_of_a_split_save_join_under_git(tessaform, shop):
    git = ["git", "-C", "solution", "-c", "user.name=T", "-c", "user.email=t@example.com"]
    tessaform("save-xml", shop, "solution", "--split")
    subprocess.run(["git", "init", "-q", "-b", "main", "solution"], check=True)
    subprocess.run([*git, "add", "."], check=True)
    subprocess.run([*git, "commit", "-qm", "first"], check=True)
    subprocess.run([*git, "checkout", "-qb", "other"], check=True)
    # One branch changes a script, the other a layout's name: documents of different catalogs.
    scripts = pathlib.Path("solution/ScriptCatalog.xml")
    scripts.write_text(scripts.read_text(encoding="utf-8").replace("<![CDATA[Upper", "<![CDATA[Lower", 1),
                       encoding="utf-8")
    subprocess.run([*git, "commit", "-qam", "lower"], check=True)
    subprocess.run([*git, "checkout", "-q", "main"], check=True)
    layouts = pathlib.Path("solution/LayoutCatalog.xml")
    layouts.write_text(layouts.read_text(encoding="utf-8").replace('name="Customers"', 'name="Clients"', 1),
                       encoding="utf-8")
    subprocess.run([*git, "commit", "-qam", "clients"], check=True)
    subprocess.run([*git, "merge", "-q", "--no-edit", "other"], check=True)
    tessaform("create", "joined.tfp12", "--from", "solution")
    assert tessaform("run", "joined.tfp12", "Shout", "é").stdout.startswith("é\n")
    assert '<Layout id="1" name="Clients"' in tessaform("copy", "joined.tfp12", "layouts").stdout


def test_a_step_that_goes_to_a_member_that_a_merge_deleted_is_named_as_a_field_is(tessaform, shop):
    """One branch deletes a layout that a script goes to and the other changes a script; the merge joins cleanly, and
    the file made of it names the step's reference, as it names one to a field that it lacks."""
    git = ["git", "-C", "solution", "-c", "user.name=T", "-c", "user.email=t@example.com"]
    # Git as it comes, whatever the settings of the machine's user.
    plain = {**os.environ, "GIT_CONFIG_GLOBAL": os.devnull, "GIT_CONFIG_NOSYSTEM": "1"}
    tessaform("save-xml", shop, "solution", "--split")
    subprocess.run(["git", "init", "-q", "-b", "main", "solution"], check=True, env=plain)
    subprocess.run([*git, "add", "."], check=True, env=plain)
    subprocess.run([*git, "commit", "-qm", "first"], check=True, env=plain)
    subprocess.run([*git, "checkout", "-qb", "other"], check=True, env=plain)
    scripts = pathlib.Path("solution/ScriptCatalog.xml")
    scripts.write_text(scripts.read_text(encoding="utf-8").replace("<![CDATA[Upper", "<![CDATA[Lower", 1),
                       encoding="utf-8")
    subprocess.run([*git, "commit", "-qam", "lower"], check=True, env=plain)
    subprocess.run([*git, "checkout", "-q", "main"], check=True, env=plain)
    layouts = pathlib.Path("solution/LayoutCatalog.xml")
    text = layouts.read_text(encoding="utf-8")
    invoices = re.search(r'<Layout id="2" name="Invoices".*?</Layout>', text, re.S).group()
    layouts.write_text(text.replace(invoices, "", 1), encoding="utf-8")
    subprocess.run([*git, "commit", "-qam", "no invoices"], check=True, env=plain)
    subprocess.run([*git, "merge", "-q", "--no-edit", "other"], check=True, env=plain)
    step = "/TFSaveAsXML/Structure/AddAction/StepsForScripts/Script/ObjectList/Step"
    lines = tessaform("create", "joined.tfp12", "--from", "solution").stderr.splitlines()
    assert (f'Skipped the element "LayoutReference" at {step}[@name="Go to Layout"]/ParameterValues/Parameter/'
            'LayoutReferenceContainer/LayoutReference[@name="Invoices"]: the file lacks what it names') in lines, lines
    # So is a field of an export's order that the document lacks, in a save and in a copy of the script.
    tessaform("save-xml", shop, "saved.xml")
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    at = saved.index("<StepsForScripts")
    name = re.search(r'<FieldReference id="\d+" name="Name" UUID="[^"]+"', saved[at:]).group()
    pathlib.Path("nameless.xml").write_text(
        saved[:at] + saved[at:].replace(name, '<FieldReference id="77" name="Nope" UUID=""', 1), encoding="utf-8")
    lines = tessaform("create", "nameless.tfp12", "--from", "nameless.xml").stderr.splitlines()
    assert (f'Skipped the element "FieldReference" at {step}[@name="Export Records"]/ParameterValues/Parameter/'
            'Export/Order/Field/FieldReference[@name="Nope"]: the file lacks what it names') in lines, lines
    # And a layout's field object.
    at = saved.index("<LayoutCatalog")
    name = re.search(r'<Field><FieldReference id="\d+" name="Name" repetition="1" UUID="[^"]+"', saved[at:]).group()
    pathlib.Path("objectless.xml").write_text(
        saved[:at] + saved[at:].replace(name, '<Field><FieldReference id="77" name="Nope" UUID=""', 1),
        encoding="utf-8")
    lines = tessaform("create", "objectless.tfp12", "--from", "objectless.xml").stderr.splitlines()
    assert ('Skipped the element "FieldReference" at /TFSaveAsXML/Structure/AddAction/LayoutCatalog/Layout[@name='
            '"Customers"]/PartsList/Part/ObjectList/LayoutObject[@name="name"]/Field/FieldReference[@name="Nope"]: '
            "the file lacks what it names") in lines, lines


NOPE = 'id="77" name="Nope" UUID=""'
NOPE_NAMED = '[@name="Nope"]'
NAMES_NOPE = f'<ScriptTriggers><ScriptTrigger action="OnRecordLoad" id="103" browseMode="True"><ScriptReference {NOPE}>' \
             '</ScriptReference></ScriptTrigger></ScriptTriggers>'
BOARD = '<Layout id="3" name="Board" width="1024">'
GO_TO = ('<action><Step enable="True" id="6" name="Go to Layout"><Options>10</Options><ParameterValues membercount="1">'
         '<Parameter type="LayoutReferenceContainer"><LayoutReferenceContainer value="5"><LayoutReference {}>'
         "</LayoutReference></LayoutReferenceContainer></Parameter></ParameterValues></Step></action>")
# Each is a small edit of the saved shop, after the first text, in which a layout or one of its objects names a member
# that the file lacks, and the place of the reference that is named, below the layout catalog.
LAYOUT_REFERENCES = [
    ("layout's occurrence", '<Layout id="1" name="Customers"', r"<TableOccurrenceReference [^>]*>",
     f"<TableOccurrenceReference {NOPE}>", 'Layout[@name="Customers"]/TableOccurrenceReference' + NOPE_NAMED),
    ("portal's occurrence", "<Portal>", r"<TableOccurrenceReference [^>]*>", f"<TableOccurrenceReference {NOPE}>",
     'Layout[@name="Customers"]/PartsList/Part/ObjectList/LayoutObject[@name="invoices"]/Portal/'
     "TableOccurrenceReference" + NOPE_NAMED),
    ("portal's sort field", "<Portal>", "<Options index",
     f'<SortSpecification value="True"><SortList><Sort type="Ascending"><PrimaryField><FieldReference {NOPE}>'
     '<TableOccurrenceReference name="Invoices"/></FieldReference></PrimaryField></Sort></SortList>'
     "</SortSpecification><Options index",
     'Layout[@name="Customers"]/PartsList/Part/ObjectList/LayoutObject[@name="invoices"]/Portal/SortSpecification/'
     "SortList/Sort/PrimaryField/FieldReference" + NOPE_NAMED),
    ("sub-summary's break field", '<Part type="Trailing Grand Summary"',
     r'type="Trailing Grand Summary" kind="6"><Definition type="Trailing Grand Summary" kind="6" ([^>]*)>',
     fr'type="Trailing Sub-Summary" kind="5"><Definition type="Trailing Sub-Summary" kind="5" \1><FieldReference {NOPE}>'
     '<TableOccurrenceReference name="Invoices"/></FieldReference>',
     'Layout[@name="Invoices"]/PartsList/Part/Definition/FieldReference' + NOPE_NAMED),
    ("theme", BOARD, r"<LayoutThemeReference [^>]*>",
     '<LayoutThemeReference id="77" name="com.example.nope" UUID="" Base="com.example.nope">',
     'Layout[@name="Board"]/LayoutThemeReference[@name="com.example.nope"]'),
    ("menu set", BOARD, r"<CustomMenuSetReference [^>]*>", f"<CustomMenuSetReference {NOPE}>",
     'Layout[@name="Board"]/MenuSet/CustomMenuSetReference' + NOPE_NAMED),
    ("layout's trigger", BOARD, BOARD, BOARD + NAMES_NOPE,
     'Layout[@name="Board"]/ScriptTriggers/ScriptTrigger/ScriptReference' + NOPE_NAMED),
    ("object's trigger", BOARD, r'name="name" kind="1">', r'name="name" kind="1">' + NAMES_NOPE,
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="name"]/ScriptTriggers/ScriptTrigger/'
     "ScriptReference" + NOPE_NAMED),
    ("field object's value list", BOARD, r'<Display Style="0" show="1">',
     f'<Display Style="0" show="1"><ValueListReference {NOPE}/>',
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="name"]/Field/Display/'
     "ValueListReference" + NOPE_NAMED),
    ("merge field", BOARD, r'Dear <<Name>>(.*?)<FieldReference id="2" name="Name"',
     r'Dear <<Nope>>\1<FieldReference id="77" name="Nope"',
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="greeting"]/FieldList/'
     "FieldReference" + NOPE_NAMED),
    ("button's script", BOARD, r"<ScriptReference [^>]*>", f"<ScriptReference {NOPE}>",
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="button"]/Button/action/'
     "ScriptReference" + NOPE_NAMED),
    ("picture", BOARD, r'<LayoutObject [^>]*name="badge" kind="6">',
     r'<LayoutObject type="Graphic" name="picture" kind="3"><Bounds top="0" left="0" bottom="10" right="10"/>'
     r'<Graphic><BinaryData><LibraryReference id="77" key="00"/></BinaryData></Graphic></LayoutObject>\g<0>',
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="picture"]/Graphic/BinaryData/'
     "LibraryReference"),
    ("button's step", BOARD, r"<action>.*?</action>", GO_TO.format(NOPE),
     'Layout[@name="Board"]/PartsList/Part/ObjectList/LayoutObject[@name="button"]/Button/action/Step[@name="Go to '
     'Layout"]/ParameterValues/Parameter/LayoutReferenceContainer/LayoutReference' + NOPE_NAMED),
]


def edited(text, after, pattern, replacement):
    at = text.index(after)
    changed = re.sub(pattern, replacement, text[at:], count=1, flags=re.S)
    assert changed != text[at:], pattern
    return text[:at] + changed


@pytest.mark.parametrize("after,pattern,replacement,place", [case[1:] for case in LAYOUT_REFERENCES],
                         ids=[case[0] for case in LAYOUT_REFERENCES])
def test_a_layout_that_names_a_member_that_the_file_lacks_is_named_whatever_the_kind(tessaform, shop, after, pattern,
                                                                                    replacement, place):
    """As a merge leaves a layout or its object naming what one branch deleted: the file made of it says so, and the
    layout goes in without it."""
    tessaform("save-xml", shop, "saved.xml")
    pathlib.Path("edited.xml").write_text(edited(pathlib.Path("saved.xml").read_text(encoding="utf-8"), after,
                                                 pattern, replacement), encoding="utf-8")
    lines = tessaform("create", "made.tfp12", "--from", "edited.xml").stderr.splitlines()
    element = re.search(r"(\w+)(\[[^]]*\])?$", place).group(1)
    skipped = [line for line in lines if line.startswith("Skipped")]
    assert skipped == [f'Skipped the element "{element}" at /TFSaveAsXML/Structure/AddAction/LayoutCatalog/{place}: '
                       "the file lacks what it names"], lines
    # The reference went in no further: a save of the file names it no more (a text keeps the merge field that it
    # writes, by its name).
    tessaform("save-xml", "made.tfp12", "again.xml")
    assert 'name="Nope"' not in pathlib.Path("again.xml").read_text(encoding="utf-8")


def test_a_button_that_goes_to_a_layout_that_its_document_brings_after_it_goes_there_unnamed(tessaform, shop):
    tessaform("save-xml", shop, "saved.xml")
    text = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    saved = text[text.index(BOARD):text.index("</Layout>", text.index(BOARD)) + len("</Layout>")]
    # Board comes first, and its button goes to Invoices, which comes after it; so does a button in its group.
    button = re.search(r'<LayoutObject [^>]*name="button" kind="10">.*?</LayoutObject>', saved, re.S).group()
    goes = re.sub(r"<action>.*?</action>", GO_TO.format('id="2" name="Invoices" UUID=""'), button, flags=re.S)
    inner = re.sub(r'<UUID>[^<]*</UUID>', "<UUID></UUID>", goes.replace('name="button"', 'name="inner"'), count=1)
    board = saved.replace(button, goes).replace('<GroupedButton><ObjectList membercount="1">',
                                                '<GroupedButton><ObjectList membercount="2">' + inner, 1)
    later = text.replace(saved, "")
    first = later.index('<Layout id="1" name="Customers"')
    pathlib.Path("later.xml").write_text(later[:first] + board + later[first:], encoding="utf-8")
    lines = tessaform("create", "made.tfp12", "--from", "later.xml").stderr.splitlines()
    assert not [line for line in lines if line.startswith("Skipped")], lines
    copied = tessaform("copy", "made.tfp12", "layouts", "Board").stdout
    assert len(re.findall(r'<LayoutReference id="2" name="Invoices"', copied)) == 2, copied


def test_a_layout_that_names_a_member_that_the_file_lacks_is_named_on_paste_and_apply(tessaform, shop):
    copied = tessaform("copy", shop, "layouts", "Board").stdout
    pasted = edited(copied.replace('name="Board"', 'name="Pasted"', 1), 'name="Pasted"', r'name="name" kind="1">',
                    r'name="name" kind="1">' + NAMES_NOPE)
    pasted = edited(pasted, 'name="Pasted"', r"<action>.*?</action>", GO_TO.format(NOPE))
    lines = tessaform("paste", shop, stdin=re.sub(r'<Layout id="[0-9]+"', '<Layout id="50"', pasted)).stderr
    objects = '/TFObjectTransfer/LayoutCatalog/Layout[@name="Pasted"]/PartsList/Part/ObjectList'
    assert [line for line in lines.splitlines() if "Nope" in line] == [
        f'Skipped the element "ScriptReference" at {objects}/LayoutObject[@name="name"]/ScriptTriggers/ScriptTrigger/'
        'ScriptReference[@name="Nope"]: the file lacks what it names',
        f'Skipped the element "LayoutReference" at {objects}/LayoutObject[@name="button"]/Button/action/Step[@name='
        '"Go to Layout"]/ParameterValues/Parameter/LayoutReferenceContainer/LayoutReference[@name="Nope"]: the file '
        "lacks what it names"], lines
    tessaform("save-xml", shop, "saved.xml")
    pathlib.Path("later.xml").write_text(
        edited(pathlib.Path("saved.xml").read_text(encoding="utf-8"), BOARD, BOARD, BOARD + NAMES_NOPE),
        encoding="utf-8")
    tessaform("patch", "saved.xml", "later.xml", "patch.xml")
    lines = tessaform("apply", shop, "patch.xml").stderr.splitlines()
    assert [line for line in lines if "Nope" in line] == [
        'Skipped the element "ScriptReference" at /DEVodovizIravPatch/Structure/ReplaceAction/replace/Layout[@name='
        '"Board"]/ScriptTriggers/ScriptTrigger/ScriptReference[@name="Nope"]: the file lacks what it names'], lines


ADD = "/TFSaveAsXML/Structure/AddAction"
LACKS = ": the file lacks what it names"
NOPE_FIELD = '<FieldReference id="77" name="Nope" UUID="">'


def last_metadata(text, added):
    """The saved document with `added` at the end of its metadata, which follows the themes' own."""
    at = text.rindex("</Metadata>")
    return text[:at] + added + text[at:]


@pytest.mark.parametrize("edit, place", [
    # A value list of a field's values.
    (lambda text: re.sub(r'<Source value="Custom"></Source><CustomValues>.*?</CustomValues>',
                         '<Source value="FromField"></Source><Field><PrimaryField>' + NOPE_FIELD +
                         '<TableOccurrenceReference id="1065090" name="Clients"/></FieldReference></PrimaryField>'
                         "</Field>", text, count=1),
     f'{ADD}/ValueListCatalog/ValueList[@name="Sizes"]/Field/PrimaryField/FieldReference[@name="Nope"]'),
    # A menu set's menu.
    (lambda text: re.sub(r'(<CustomMenuSet [^>]*name="Bar".*?)<CustomMenuReference id="\d+" name="More"',
                         r'\1<CustomMenuReference id="77" name="Gone"', text, count=1, flags=re.S),
     f'{ADD}/CustomMenuSetCatalog/ObjectList/CustomMenuSet[@name="Bar"]/CustomMenuList/'
     'CustomMenuReference[@name="Gone"]'),
    # The file's default menu set.
    (lambda text: re.sub(r'(<CustomMenuSetCatalog .*?)<CustomMenuSetReference id="1" name="[^"]*" UUID="">',
                         r'\1<CustomMenuSetReference id="77" name="Gone" UUID="">', text, count=1, flags=re.S),
     f'{ADD}/CustomMenuSetCatalog/CustomMenuSetReference[@name="Gone"]'),
    # A custom menu item's step, which is read again once the document's scripts are in.
    (lambda text: re.sub(r'(<CustomMenu name="Tools".*?)<ScriptReference id="\d+" name="Shout" UUID="[^"]*">',
                         r'\1<ScriptReference id="77" name="Gone" UUID="">', text, count=1, flags=re.S),
     f'{ADD}/CustomMenuCatalog/CustomMenu[@name="Tools"]/MenuItemList/CustomMenuItem/action/'
     'Step[@name="Perform Script"]/ParameterValues/Parameter/List[@name="From list"]/ScriptReference[@name="Gone"]'),
    # A relationship's field.
    (lambda text: re.sub(r'<FieldReference id="1" name="CustomerID" UUID="[^"]*">(<TableOccurrenceReference '
                         r'id="\d+" name="Invoices")', NOPE_FIELD[:-1] + r">\1", text, count=1),
     f"{ADD}/RelationshipCatalog/Relationship/JoinPredicateList/JoinPredicate/RightField/"
     'FieldReference[@name="Nope"]'),
    # The body of a custom function.
    (lambda text: text.replace("<ValueListCatalog", "<CalcsForCustomFunctions><ObjectList><CustomFunctionCalc>"
                               '<CustomFunctionReference id="77" name="Gone" UUID=""></CustomFunctionReference>'
                               "<Calculation><Text>1</Text></Calculation></CustomFunctionCalc></ObjectList>"
                               "</CalcsForCustomFunctions><ValueListCatalog", 1),
     f"{ADD}/CalcsForCustomFunctions/ObjectList/CustomFunctionCalc"),
    # The script of the file's trigger, and the layout that it opens on.
    (lambda text: last_metadata(text, '<AddAction><ScriptTriggers><ScriptTrigger action="OnFirstWindowOpen" '
                               'id="201" browseMode="True"><ScriptReference id="77" name="Gone"></ScriptReference>'
                               "</ScriptTrigger></ScriptTriggers></AddAction>"),
     '/TFSaveAsXML/Metadata/AddAction/ScriptTriggers/ScriptTrigger/ScriptReference[@name="Gone"]'),
    (lambda text: last_metadata(text, '<AddAction><Defaults><LayoutReference id="77" name="Gone" UUID="">'
                                "</LayoutReference></Defaults></AddAction>"),
     '/TFSaveAsXML/Metadata/AddAction/Defaults/LayoutReference[@name="Gone"]'),
])
def test_a_member_that_names_one_that_the_document_lacks_is_named_whatever_its_kind(tessaform, shop, edit, place):
    """Each reference to a member that the saved document no longer holds, as after a merge that deleted it, is named
    by create --from as a step's is, and by apply of the document to a file that lacks it too."""
    for change in "value-lists", "relationships", "menus", "performers":
        subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    tessaform("paste", shop, stdin=MENUS)
    tessaform("save-xml", shop, "saved.xml")
    text = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    changed = edit(text)
    assert changed != text
    pathlib.Path("edited.xml").write_text(changed, encoding="utf-8")
    lines = tessaform("create", "edited.tfp12", "--from", "edited.xml").stderr.splitlines()
    assert f'Skipped the element "{place.rsplit("/", 1)[1].split("[")[0]}" at {place}{LACKS}' in lines, lines
    # The file made of the whole save names nothing as missing.
    made = tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert not [line for line in said(made) if line.endswith(LACKS)], made.stderr


def test_a_split_save_that_gives_two_members_one_id_names_its_document_and_both_members(tessaform, shop):
    tessaform("save-xml", shop, "solution", "--split")
    scripts = pathlib.Path("solution/ScriptCatalog.xml")
    text = scripts.read_text(encoding="utf-8")
    greet = re.search(r'<Script id="1" name="Greet">.*?</Script>', text, re.S).group()
    twin = re.sub(r">[0-9A-F]{8}-[0-9A-F-]{27}<", ">11111111-2222-3333-4444-555555555555<",
                  greet.replace('name="Greet"', 'name="Twin"', 1), count=1)
    scripts.write_text(text.replace(greet, greet + twin, 1), encoding="utf-8")
    line = tessaform.fails("create", "made.tfp12", "--from", "solution", code=10016,
                           naming=f'Document "{os.getcwd()}/solution/ScriptCatalog.xml"')
    assert line.endswith(': Script "Twin" has the id 1 of Script "Greet", which the document gives before it '
                         "(error 10016)"), line
    assert not os.path.exists("made.tfp12")


@pytest.mark.parametrize("part, content, code, naming", [
    ("ScriptCatalog.xml", "<TFSaveAsXML><Structure>", 718, "ScriptCatalog.xml"),
    ("ScriptCatalog.xml", "<TFObjectTransfer version=\"1\"/>", 700, "ScriptCatalog.xml"),
    (None, None, 700, "holds no document of save-xml --split"),
], ids=["damaged", "no save", "empty"])
def test_a_folder_that_is_no_split_save_fails_the_creation_naming_what_is_wrong(tessaform, shop, part, content, code,
                                                                                naming):
    if part:
        tessaform("save-xml", shop, "split", "--split")
        pathlib.Path("split", part).write_text(content, encoding="utf-8")
    else:
        pathlib.Path("split").mkdir()
    before = sorted(pathlib.Path().iterdir())
    tessaform.fails("create", "made.tfp12", "--from", "split", code=code, naming=naming)
    assert sorted(pathlib.Path().iterdir()) == before


def test_a_step_comes_back_from_a_save_with_every_option_that_it_was_pasted_with(tessaform):
    """Replace Field Contents without its restore switch, and Sort Records without an order, come back so from a save
    and a file made of it, and the switches that they keep beside it come back as they were."""
    tessaform.load("Jobs", [["Number"], ["1"]])
    pathlib.Path("steps.xml").write_text(
        '<tfxmlsnippet type="TFObjectList"><Script id="1" name="Renumber">'
        '<Step enable="True" id="91" name="Replace Field Contents"><NoInteract state="True"/>'
        '<With value="SerialNumbers"/><SerialNumbers PerformAutoEnter="False" UpdateEntryOptions="False" '
        'UseEntryOptions="True"/><Field table="Jobs" id="1" name="Number"/></Step>'
        '<Step enable="True" id="39" name="Sort Records"><NoInteract state="True"/></Step>'
        "</Script></tfxmlsnippet>", encoding="utf-8")
    tessaform("paste", "db.tfp12", "steps.xml")
    pasted = tessaform("copy", "db.tfp12", "scripts", "Renumber", "--classic").stdout
    assert '<Restore state="False">' in pasted and 'PerformAutoEnter="False"' in pasted, pasted
    tessaform("save-xml", "db.tfp12", "saved.xml")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert tessaform("copy", "made.tfp12", "scripts", "Renumber", "--classic").stdout == pasted
    tessaform("save-xml", "made.tfp12", "again.xml")
    options = re.compile(r'name="(?:Replace Field Contents|Sort Records)" enable="True">.*?<Options>(\d+)</Options>', re.S)
    saved = options.findall(pathlib.Path("saved.xml").read_text())
    assert len(saved) == 2 and options.findall(pathlib.Path("again.xml").read_text()) == saved, saved


def test_calculations_of_many_repetitions_come_back_from_a_save_with_its_records(tessaform):
    """Each repetition of a stored calculation is worked out from the record that the save brings, once it is whole:
    those that read a repetition of a field read the same one, those that read a field of one repetition read it in
    every repetition, and one whose input is empty is worked out from the empty value."""
    tessaform.load("people", [["Name", "Value"], ["ada", "x"], ["bob", "y"]])
    tessaform("apply", "db.tfp12", stdin=(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
        '<BaseTableReference name="people"/><ObjectList><Field name="Calc" fieldtype="Calculated" datatype="Text">'
        '<Calculation><Text>people::Value &amp; "!"</Text></Calculation></Field><Field name="Shout" '
        'fieldtype="Calculated" datatype="Text"><Calculation><Text>Upper ( people::Name )</Text></Calculation>'
        "</Field></ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"))
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    for name in "Value", "Calc", "Shout":
        at = saved.index(f'name="{name}"')
        saved = saved[:at] + saved[at:].replace('maxRepetitions="1"', 'maxRepetitions="300"', 1)
    pathlib.Path("saved.xml").write_text(saved, encoding="utf-8")
    # The first record fills every repetition but the 200th; the second only its first.
    values = "".join(f'<repetition index="{k}"><StyledText><Data>v{k}</Data></StyledText></repetition>'
                     for k in range(1, 301) if k != 200)

    def filled(cell):
        whole = cell.group(0)
        if "::Value" not in whole or "CDATA[x]" not in whole:
            return whole
        return whole[:whole.index("<StyledText>")].replace(' repetition="1"', ' repetition="300"') + values + "</Cell>"

    records = pathlib.Path("records_en.xml")
    records.write_text(re.sub(r"<Cell>.*?</Cell>", filled, records.read_text(encoding="utf-8"), flags=re.S),
                       encoding="utf-8")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    formula = ('List ( people::Calc[1] ; people::Calc[150] ; people::Calc[200] ; people::Calc[300] ; '
               'people::Shout[1] ; people::Shout[300] )')
    assert tessaform("eval", "made.tfp12", formula, "--layout", "people").stdout == "v1!\nv150!\n!\nv300!\nADA\nADA\n"


def test_a_workbook_step_without_its_restore_switch_writes_the_same_workbook_from_a_file_made_of_its_save(tessaform):
    """Save Records as Excel that names its file writes the record and the row of names that it chose whether or not it
    restores its other options, so its save keeps that choice, and its listing shows it."""
    tessaform.load("Jobs", [["Number"], ["1"], ["2"], ["3"]])
    pathlib.Path("steps.xml").write_text(
        '<tfxmlsnippet type="TFObjectList"><Script name="Book">'
        '<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>'
        '<Layout id="1" name="Jobs"/></Step><Step enable="True" id="23" name="Show All Records"/>'
        '<Step enable="True" id="143" name="Save Records as Excel"><NoInteract state="True"/><Restore state="False"/>'
        '<UniversalPathList>file:book.xlsx</UniversalPathList><SaveType value="CurrentRecord"/>'
        '<UseFieldNames state="False"/></Step></Script></tfxmlsnippet>', encoding="utf-8")
    tessaform("paste", "db.tfp12", "steps.xml")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    for file in "db.tfp12", "made.tfp12":
        listing = tessaform("scripts", file, "Book").stdout
        assert "Current record" in listing and "Use field names" not in listing, (file, listing)
        tessaform("run", file, "Book")
        # One record and no row of names.
        tessaform("create", "read.tfp12")
        imported = tessaform("import", "read.tfp12", "book.xlsx", "--no-header")
        assert 'Imported 1 record into "book"' in imported.stdout + imported.stderr, (file, imported.stderr)
        os.remove("read.tfp12")
        os.remove("book.xlsx")
    assert tessaform("copy", "made.tfp12", "scripts", "Book", "--classic").stdout == \
        tessaform("copy", "db.tfp12", "scripts", "Book", "--classic").stdout


# Steps whose choices below need what a snippet of the choice alone does not give (a duration, a calculation, an
# account's set, a camera, the tables of a query, a menu set, an account of its own endpoint, a model's tools), and
# which a save writes with what they lack.
NEEDING_MORE = {"Pause or Resume Script", "Send DDE Execute", "Add Account", "Insert from Device",
                "Query by Natural Language", "Install Menu Set", "Set AI Account", "Get Model Response"}
BLOCKS = {"If", "Else If", "Else", "End If", "Loop", "Exit Loop If", "End Loop"}


def step_variants(tessaform):
    """A step of each id that the script steps page lists, with each word of each of its choices and each of its
    switches on and off, one at a time, each in a script of its own; its switches are those that a copy writes."""
    page = (pathlib.Path(__file__).parents[2] / "docs/script-steps.md").read_text(encoding="utf-8")
    rows = [(id, name.strip(), elements) for id, name, elements in
            re.findall(r"^\| (\d+) \| ([^|]+) \| (.*) \|$", page, re.M) if name.strip() not in BLOCKS]
    bare = "".join(f'<Script name="Bare {id}"><Step enable="True" id="{id}" name="{html.escape(name)}"/></Script>'
                   for id, name, _ in rows)
    tessaform("create", "bare.tfp12")
    tessaform("paste", "bare.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{bare}</tfxmlsnippet>')
    copied = tessaform("copy", "bare.tfp12", "scripts", "--classic").stdout
    switches = {id: re.findall(r'<(\w+) state="', step) for id, step in
                re.findall(r'<Script [^>]*name="Bare (\d+)">(.*?)</Script>', copied)}
    variants = []
    for id, name, elements in rows:
        for element, words in re.findall(r"`(\w+)`(?: \(([^)]*)\))?", elements):
            if words:
                variants += [(id, name, f'<{element} value="{html.escape(word)}"/>')
                             for word in re.findall(r"`([^`]*)`", words)]
            elif element in switches[id]:
                variants += [(id, name, f'<{element} state="{state}"/>') for state in ("True", "False")]
    return variants


def test_every_choice_and_switch_of_every_step_comes_back_from_a_save(tessaform):
    variants = step_variants(tessaform)
    assert len(variants) > 400, len(variants)
    scripts = "".join(f'<Script name="S{index}"><Step enable="True" id="{id}" name="{html.escape(name)}">{element}'
                      "</Step></Script>" for index, (id, name, element) in enumerate(variants))
    pasted = tessaform("paste", "db.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{scripts}</tfxmlsnippet>')
    assert pasted.stderr.splitlines()[1:] == [], pasted.stderr
    tessaform("save-xml", "db.tfp12", "saved.xml")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    tessaform("save-xml", "made.tfp12", "again.xml")

    def by_script(text, pattern):
        return dict(re.findall(pattern, re.sub(r' hash="[0-9A-F]*"', "", text), re.S))

    steps = r'<ScriptReference id="\d+" name="(S\d+)"[^>]*></ScriptReference><ObjectList[^>]*>(.*?)</ObjectList>'
    saves = [by_script(pathlib.Path(name).read_text(encoding="utf-8").split("<StepsForScripts")[1], steps)
             for name in ("saved.xml", "again.xml")]
    classic = r'<Script [^>]*name="(S\d+)">(.*?)</Script>'
    copies = [by_script(tessaform("copy", file, "scripts", "--classic").stdout, classic)
              for file in ("db.tfp12", "made.tfp12")]
    assert len(saves[0]) == len(copies[0]) == len(variants)
    changed = [(name, element) for index, (_, name, element) in enumerate(variants)
               if saves[0][f"S{index}"] != saves[1][f"S{index}"] or copies[0][f"S{index}"] != copies[1][f"S{index}"]]
    assert [(name, element) for name, element in changed if name not in NEEDING_MORE] == []


def test_insert_from_device_names_the_camera_that_it_was_pasted_with_on_every_road(tessaform):
    scripts = "".join(f'<Script name="{side}"><Step enable="True" id="161" name="Insert from Device"><InsertFrom '
                      f'value="Camera"/><DeviceOptions><Camera choice="{side}"/></DeviceOptions></Step></Script>'
                      for side in ("Front", "Back"))
    tessaform("paste", "db.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{scripts}</tfxmlsnippet>')
    tessaform("save-xml", "db.tfp12", "saved.xml")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    for file in "db.tfp12", "made.tfp12":
        for side in "Front", "Back":
            assert f"Camera: {side};" in tessaform("scripts", file, side).stdout, (file, side)
            assert f'<Camera choice="{side}">' in tessaform("copy", file, "scripts", side, "--classic").stdout
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    assert re.findall(r'<Parameter type="Camera"><List value="(\d)" name="(\w+)">', saved) == [("1", "Front"),
                                                                                              ("0", "Back")]


def test_a_hand_made_menu_without_a_uuid_names_what_its_items_steps_lack(tessaform, shop):
    """A menu written by hand, with no UUID, gets the second reading of its items' steps as a saved one does: it finds
    the script that the document brings after the menus, and names one that the document lacks."""
    for change in "menus", "performers":
        subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    tessaform("save-xml", shop, "saved.xml")
    text = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    tools = re.search(r'<CustomMenu [^>]*name="Tools".*?</CustomMenu>', text, re.S).group()
    hand_made = re.sub(r"<UUID\b[^>]*>[^<]*</UUID>", "", tools, count=1)
    for script in "Shout", "Gone":
        edited = re.sub(r'<ScriptReference id="\d+" name="Shout" UUID="[^"]*">',
                        f'<ScriptReference id="77" name="{script}">' if script == "Gone" else r"\g<0>", hand_made)
        pathlib.Path(f"{script}.xml").write_text(text.replace(tools, edited), encoding="utf-8")
        lines = said(tessaform("create", f"{script}.tfp12", "--from", f"{script}.xml"))
        missing = [line for line in lines if line.endswith(LACKS)]
        assert missing == ([] if script == "Shout" else [
            f'Skipped the element "ScriptReference" at {ADD}/CustomMenuCatalog/CustomMenu[@name="Tools"]/MenuItemList/'
            'CustomMenuItem/action/Step[@name="Perform Script"]/ParameterValues/Parameter/List[@name="From list"]/'
            f'ScriptReference[@name="Gone"]{LACKS}']), lines
        performed = "Shout" if script == "Shout" else "&lt;unknown&gt;"
        assert menus(tessaform, f"{script}.tfp12")[0].count(("ScriptReference", performed)) == 1
        assert menus(tessaform, f"{script}.tfp12")[0].count(("CustomMenu", "Tools")) == 1
    # An apply's add action of the same menu, which the file's own menu of its name leaves renamed, reads no menu of
    # the file over.
    edited = re.sub(r'<ScriptReference id="\d+" name="Shout" UUID="[^"]*">', '<ScriptReference id="77" name="Gone">',
                    re.sub(r'(<CustomMenu [^>]*?) id="\d+"', r"\1", hand_made, count=1))
    tessaform("apply", shop, stdin=(
        f'<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><CustomMenuCatalog>{edited}'
        "</CustomMenuCatalog></AddAction></Structure></DEVodovizIravPatch>"))
    assert menus(tessaform, shop)[0][1:3] == [("CustomMenu", "Tools"), ("ScriptReference", "Shout")]
