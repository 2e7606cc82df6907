import hashlib
import json
import os
import pathlib
import random
import re
import shutil
import signal
import subprocess
import time

import pytest

from conftest import BUILD, last_words, measures_memory


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def damaged(document, seed):
    """The document with one byte, at a random place inside it, made invalid."""
    data = bytearray(document.encode())
    data[random.Random(seed).randrange(1, len(data) - 1)] = 0xFF
    return bytes(data)


def test_a_copied_script_runs_in_the_file_it_is_pasted_into(tessaform, shop):
    for classic in [], ["--classic"]:
        document = tessaform("copy", shop, "scripts", "Shout", *classic).stdout
        assert document.startswith("<tfxmlsnippet" if classic else "<TFObjectTransfer")
        target = f"target{len(classic)}.tfp12"
        tessaform("create", target)
        pasted = tessaform("paste", target, stdin=document)
        assert f'into "{pathlib.Path(target).absolute()}"' in pasted.stderr
        assert tessaform("scripts", target).stdout == "Shout\n"
        assert tessaform("run", target, "Shout", "é").stdout == "É\n0\n"


def test_a_dash_reads_the_document_from_standard_input(tessaform, shop):
    tessaform("create", "target.tfp12")
    tessaform("paste", "target.tfp12", "-", stdin=tessaform("copy", shop, "scripts", "Shout").stdout)
    assert tessaform("scripts", "target.tfp12").stdout == "Shout\n"
    # What apply reads from there is no template.
    assert tessaform.fails("apply", "target.tfp12", "-", stdin="<nothing/>", code=700, naming="-")


def test_a_document_that_uses_an_entity_of_its_own_is_refused_naming_it_on_every_road(tessaform):
    declared = '<?xml version="1.0"?><!DOCTYPE tfxmlsnippet [<!ENTITY co " and Co">]>'
    pathlib.Path("script.xml").write_text(
        declared + '<tfxmlsnippet type="TFObjectList"><Script id="1" name="S&co;"></Script></tfxmlsnippet>')
    words = 'The document uses the entity "co": no entity is read but those of XML itself. (error 718)'
    before = pathlib.Path("db.tfp12").read_bytes()
    assert tessaform.fails("paste", "db.tfp12", "script.xml", code=718, naming="script.xml").endswith(words)
    assert pathlib.Path("db.tfp12").read_bytes() == before
    pathlib.Path("rows.xml").write_text(
        declared.replace("tfxmlsnippet", "TFPXMLRESULT") + '<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA>'
        '<FIELD NAME="Name" TYPE="TEXT"/></METADATA><RESULTSET><ROW><COL><DATA>S&co;</DATA></COL></ROW></RESULTSET>'
        "</TFPXMLRESULT>")
    assert tessaform.fails("import", "db.tfp12", "rows.xml", code=718, naming="rows.xml").endswith(words)


# A step that opens, goes on or closes a block stands in a script with the steps that it needs around it.
IN_BLOCK = {68: [68, 70], 69: [68, 69, 70], 70: [68, 70], 71: [71, 73], 72: [71, 72, 73], 73: [71, 73],
            125: [68, 125, 70]}


def every_step_kind():
    """One script for each step id, holding that step with nothing set."""
    return "".join(f'<Script id="{number}" name="S{number}">'
                   + "".join(f'<Step enable="True" id="{step}"/>' for step in IN_BLOCK.get(number, [number]))
                   + "</Script>" for number in range(1, 248))


def test_a_snippet_of_every_step_kind_pastes_back_whole(tessaform):
    # Its snippet pastes without a word into a new file, whose snippet is the same document, and into the file it
    # came from under new names, each named.
    steps = every_step_kind()
    tessaform("create", "steps.tfp12")
    tessaform("paste", "steps.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{steps}</tfxmlsnippet>')
    document = tessaform("copy", "steps.tfp12", "scripts", "--classic").stdout
    assert document.count("<Step ") == steps.count("<Step ")
    tessaform("create", "new.tfp12")
    assert tessaform("paste", "new.tfp12", stdin=document).stderr.splitlines()[-1].startswith("Pasted ")
    again = tessaform("paste", "steps.tfp12", stdin=document).stderr.splitlines()
    assert again[0].startswith("Pasted ")
    assert again[1:] == [f'The script "S{number}" was imported as "S{number} 2".' for number in range(1, 248)]
    assert tessaform("copy", "new.tfp12", "scripts", "--classic").stdout == document


def test_steps_with_nothing_set_come_back_as_they_were_through_a_copy_and_a_saved_document(tessaform):
    # Go to Layout, Apply Schema XML, Go to Related Record, Replace Field Contents, Trigger Connection, and the model
    # steps, whose lists a step of no choice yet runs with their first value.
    numbers = [6, 15, 74, 91, 211, 213, 214, 218, 219, 220, 221]
    steps = "".join(f'<Script id="{number}" name="S{number}"><Step enable="True" id="{number}"/></Script>'
                    for number in numbers)
    tessaform("create", "steps.tfp12")
    tessaform("paste", "steps.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{steps}</tfxmlsnippet>')
    listed = [tessaform("scripts", "steps.tfp12", f"S{number}").stdout for number in numbers]
    assert "1. Fine-Tune Model [ Training data: Table ]\n" in listed
    tessaform("create", "pasted.tfp12")
    tessaform("paste", "pasted.tfp12", stdin=tessaform("copy", "steps.tfp12", "scripts").stdout)
    tessaform("save-xml", "steps.tfp12", "steps.xml")
    tessaform("create", "made.tfp12", "--from", "steps.xml")
    for target in "pasted.tfp12", "made.tfp12":
        assert [tessaform("scripts", target, f"S{number}").stdout for number in numbers] == listed, target


def test_every_step_kind_with_nothing_set_is_saved_and_made_again_without_a_word(tessaform):
    # Send Event sends no event yet, Else keeps its switch on both sides of its formula, and New Window spells out
    # its window style: the saved document and the copy carry each whole, and nothing in them is passed over.
    steps = every_step_kind()
    tessaform("create", "steps.tfp12")
    tessaform("paste", "steps.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{steps}</tfxmlsnippet>')
    assert tessaform("save-xml", "steps.tfp12", "steps.xml").stderr.startswith("Saved ")
    made = tessaform("create", "made.tfp12", "--from", "steps.xml")
    tessaform("create", "pasted.tfp12")
    pasted = tessaform("paste", "pasted.tfp12", stdin=tessaform("copy", "steps.tfp12", "scripts").stdout)
    for output in made.stderr, pasted.stderr:
        assert "Skipped" not in output
    # Insert from Device that names no camera takes the front one, as its listing and its saved form both say.
    for target in "steps.tfp12", "made.tfp12", "pasted.tfp12":
        assert "Camera: Front;" in tessaform("scripts", target, "S161").stdout, target


def test_a_pasted_step_keeps_what_the_file_lacks_as_missing(tessaform, shop):
    # Tally goes to the layout "Invoices", which a new file does not have: either grammar pastes the script and keeps
    # the reference as a missing one, never as another layout; a snippet says so, naming each formula as a formula.
    for classic in [], ["--classic"]:
        target = f"target{len(classic)}.tfp12"
        tessaform("create", target)
        # Its formulas name the invoices, which the file lacks: kept as comments, the paste ends with status 3.
        pasted = tessaform("paste", target, stdin=tessaform("copy", shop, "scripts", "Tally", *classic).stdout,
                           status=3)
        if classic:
            lines = pasted.stderr.splitlines()
            assert 'Tally::1::Go to Layout: The layout "Invoices" is missing.' in lines
            assert "Tally::6::Set Variable: A formula names a table that is missing: Invoices." in lines
        assert tessaform("scripts", target, "Tally").stdout.startswith("1. Go to Layout [ <unknown> ]\n")


def test_a_copy_names_the_steps_whose_parameters_it_leaves_out(tessaform, shop):
    copied = tessaform("copy", shop, "scripts", "Shout", "Transfer")
    assert copied.stderr.splitlines() == [
        f'Script "Transfer", step {number} ({name}): a copy keeps only its switches; save-xml and apply keep all of it'
        for number, name in [(1, "Export Records"), (5, "Import Records")]]
    # Pasted, those steps have their switches alone; saved and made anew, the file has them whole.
    tessaform("paste", "db.tfp12", stdin=copied.stdout)
    pasted = tessaform("scripts", "db.tfp12", "Transfer").stdout.splitlines()
    assert pasted[4] == "5. Import Records [ Import action: Add; Character set: “Mac Roman” ] [ No dialog ]"
    tessaform("save-xml", shop, "shop.xml")
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    assert tessaform("scripts", "made.tfp12", "Transfer").stdout == tessaform("scripts", shop, "Transfer").stdout
    assert tessaform("copy", shop, "scripts", "Shout").stderr == ""
    assert tessaform("copy", shop, "scripts", "Transfer", "--classic").stderr == ""


def test_copy_takes_catalog_names_and_words(tessaform, shop):
    words = tessaform("copy", shop, "ScriptCatalog").stdout
    assert tessaform("copy", shop, "SCRIPTS").stdout.count("<Script ") == words.count("<Script ") == 8
    for word in "tables", "themes", "accounts", "privileges", "menus", "functions", "value-lists", "AccountsCatalog":
        assert tessaform("copy", shop, word).stdout.startswith("<TFObjectTransfer")
    help = tessaform("copy", "--help").stdout
    assert all(word in help for word in ["value-lists", "LayoutCatalog", "PersistentStoreCatalog", "table::field",
                                         "salted password", "reversible", "as carefully as the file",
                                         "the time of the copy"])
    # The password of Reader travels as its salt and hash, never as itself.
    accounts = tessaform("copy", shop, "accounts").stdout
    assert "secret" not in accounts and accounts.count("<PasswordEncrypted>") == 1
    # A copy's header gives the time of the copy, a save's does not.
    assert " timestamp=" in accounts[:accounts.index(">")]
    tessaform("save-xml", shop, "shop.xml")
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    assert " timestamp=" not in saved[saved.index("<TFSaveAsXML"):].split(">", 1)[0]


def test_copy_writes_fields_named_table_colon_colon_field(tessaform, shop):
    whole = tessaform("copy", shop, "fields", "Customers").stdout
    assert whole.count("<Field ") == 3 and '<FieldCatalog><Field id="1" name="ID"' in whole
    picked = tessaform("copy", shop, "FieldCatalog", "customers::City", "Customers::Name").stdout
    assert [part.split('"')[0] for part in picked.split('<Field id="')[1:]] == ["3", "2"]
    tessaform.fails("copy", shop, "fields", "Customers::Name", "Invoices::Item", code=5, naming='"Invoices"')
    tessaform.fails("copy", shop, "fields", "Customers::Absent", code=102, naming='"Customers::Absent"')
    # Fields alone name no table to go into: the paste is refused and the file is left as it was.
    before = digest("db.tfp12")
    tessaform.fails("paste", "db.tfp12", stdin=whole, code=3, naming='"FieldCatalog"')
    assert digest("db.tfp12") == before


def test_a_copy_by_names_picks_each_member_by_its_name_whatever_its_case(tessaform):
    lists = "".join(f'<ValueList id="{k}" name="L{k}"><Source value="Custom"/><CustomValues><Text>a{k}&#13;b</Text>'
                    "</CustomValues></ValueList>" for k in range(1, 301))
    tessaform("paste", "db.tfp12", stdin=f'<TFObjectTransfer version="1"><ValueListCatalog>{lists}</ValueListCatalog>'
              "</TFObjectTransfer>")
    names = ["l300", "L3", "l170", "L1", "l22"]
    picked = tessaform("copy", "db.tfp12", "value-lists", *names).stdout
    # A document lists the members in the order of their names, a classic one in the catalog's.
    assert re.findall(r'<ValueList id="(\d+)" name="L\1"', picked) == ["300", "3", "170", "1", "22"]
    classic = tessaform("copy", "db.tfp12", "value-lists", *names, "--classic").stdout
    assert re.findall(r'<ValueList id="(\d+)" name="L\1"', classic) == ["1", "3", "22", "170", "300"]
    assert all(f"<Text>a{k}&#13;b</Text>" in picked for k in (300, 3, 170, 1, 22))
    tessaform.fails("copy", "db.tfp12", "value-lists", *names, "L301", code=108, naming='"L301"')


def test_copied_privilege_sets_paste_beside_the_predefined_ones(tessaform, shop):
    document = tessaform("copy", shop, "privileges").stdout
    assert document.count("<PrivilegeSet ") == 4
    # A name is taken as it stands, brackets and all.
    named = tessaform("copy", shop, "privileges", "[Full Access]", "--", "Readers").stdout
    assert 'name="[Full Access]"' in named and named.count("<PrivilegeSet ") == 2
    tessaform("paste", "db.tfp12", stdin=document)
    assert tessaform("copy", "db.tfp12", "privileges").stdout.count("<PrivilegeSet ") == 4
    # Pasted again, the predefined sets are passed over once more and the fourth clashes with itself.
    tessaform.fails("paste", "db.tfp12", stdin=document, code=10016, naming='Document "-"')
    # A set of another name under a predefined set's id is a set of its own, under an id of its own.
    predefined = tessaform("copy", shop, "privileges", "Readers").stdout.replace('id="4" name="Readers"', 'id="1" name="X"')
    assert 'Added the privilege set "X"' in tessaform("paste", "db.tfp12", stdin=predefined).stderr.splitlines()
    assert re.search(r'<PrivilegeSet id="(\d+)" name="X"', tessaform("copy", "db.tfp12", "privileges", "X").stdout
                     ).group(1) not in ("1", "2", "3")


def test_a_paste_of_accounts_and_their_privilege_sets_in_one_document_adds_both(tessaform, shop):
    """The accounts stand first in the document: each still finds its set, which the paste adds before them."""
    sets = tessaform("copy", shop, "privileges", "Readers").stdout
    accounts = tessaform("copy", shop, "accounts", "Reader").stdout
    catalog = re.search(r"<PrivilegeSetsCatalog>.*</PrivilegeSetsCatalog>", sets, re.S).group()
    both = accounts.replace("</TFObjectTransfer>", catalog + "</TFObjectTransfer>")
    lines = tessaform("paste", "db.tfp12", stdin=both).stderr.splitlines()
    assert 'Added the account "Reader"' in lines and 'Added the privilege set "Readers"' in lines, lines
    pasted = tessaform("copy", "db.tfp12", "accounts", "Reader").stdout
    assert re.search(r'<PrivilegeSetReference id="\d+" name="Readers"', pasted), pasted


@pytest.mark.parametrize("line", ["copy db.tfp12", "copy db.tfp12 colours", "paste", "copy db.tfp12 scripts --all",
                                  "run db.tfp12 S P extra"])
def test_wrong_usage(tessaform, line):
    result = tessaform(*line.split(), status=2)
    assert result.stderr and not result.stdout


def test_a_copied_layout_is_pasted_with_its_parts(tessaform, shop):
    document = tessaform("copy", shop, "layouts", "Customers").stdout
    assert document.count("<Layout ") == 1 and 'name="Customers"' in document
    assert tessaform("copy", shop, "layouts").stdout.count("<Layout ") == 3
    # A new file has a layout of the first id.
    tessaform.fails("paste", "db.tfp12", stdin=document, code=10016, naming='Document "-"')
    tessaform("paste", "db.tfp12", stdin=document.replace('<Layout id="1" name="Customers"', '<Layout id="50" name="Pasted"'))
    assert tessaform("eval", "db.tfp12", "Get(LayoutName)", "--layout", "Pasted").stdout == "Pasted\n"
    assert tessaform("css", "db.tfp12", "Pasted").stdout == tessaform("css", shop, "Customers").stdout


@pytest.mark.parametrize("words, line", [
    (["scripts", "Shout", "Absent"], 'Script "Absent": The script is missing (error 104)'),
    (["scripts", "Absent", "--classic"], 'Script "Absent": The script is missing (error 104)'),
    (["layouts", "Absent"], 'Layout "Absent": The layout is missing (error 105)'),
    (["value-lists", "Absent"], 'Value list "Absent": The value list is missing (error 108)'),
    (["privileges", "Absent"], 'Privilege set "Absent": The privilege set is missing (error 109)'),
    (["accounts", "Absent"], 'Account "Absent": The file has no such member (error 10)'),
    (["menus", "Absent"], 'Menu "Absent": The file has no such member (error 10)'),
    (["RelationshipCatalog", "Absent"], 'Relationship "Absent": The relationship is missing (error 103)'),
    (["fields", "Absent::Name"], 'Table "Absent": The table is missing (error 106)'),
    (["fields", "Absent::Name", "--classic"], 'Table "Absent": The table is missing (error 106)'),
])
def test_a_copy_names_a_missing_member_as_what_it_is(tessaform, shop, words, line):
    copied = tessaform("copy", shop, *words, status=1)
    assert copied.stderr.splitlines() == [f"tessaform: {line}"] and not copied.stdout


def test_copy_errors(tessaform, shop):
    tessaform.fails("copy", shop, "fields", code=5, naming='"fields"')
    tessaform.fails("copy", shop, "themes", "--classic", code=3, naming='"ThemeCatalog"')
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("copy", shop, "scripts", "--account", "Reader", code=9, naming='"Reader"')


def test_a_failed_paste_changes_no_file(tessaform, shop):
    document = tessaform("copy", shop, "scripts").stdout
    pathlib.Path("scripts.xml").write_text(document)
    tessaform("paste", "db.tfp12", "scripts.xml", status=3)
    before = digest("db.tfp12")
    # The same scripts again: the file holds them already, under their ids.
    line = tessaform.fails("paste", "db.tfp12", "scripts.xml", code=10016, naming="scripts.xml")
    assert line.endswith(': Script "Greet" was not created: the file holds it already, under its id. (error 10016)')
    # Another script under the id of one: the refusal names both.
    renamed = document.replace('name="Greet"', 'name="Salute"')
    line = tessaform.fails("paste", "db.tfp12", stdin=renamed, code=10016, naming='Document "-"')
    assert re.search(r'Script "Salute" \(UUID [0-9A-F-]+\) was not created: the script "Greet" \(UUID', line), line
    # A step whose layout has a name and no id: the refusal names the script, the step and the element.
    pathlib.Path("nameless.xml").write_text(
        '<tfxmlsnippet type="TFObjectList"><Script name="Away"><Step enable="True" id="6" name="Go to Layout">'
        '<Layout name="db"/></Step></Script></tfxmlsnippet>')
    line = tessaform.fails("paste", "db.tfp12", "nameless.xml", code=10, naming="nameless.xml")
    assert line.endswith('": Away::1::Go to Layout::Layout: Data of "id" is missing. (error 10)'), line
    # A word that a field's attribute does not take: the refusal names those that it takes.
    for attributes, code, words in (('dataType="Timestamp" fieldType="Normal"', 408,
                                     "Text, Number, Date, Time, TimeStamp, Binary or Boolean"),
                                    ('dataType="Text" fieldType="Plain"', 413, "Normal, Calculated or Summary")):
        field = (f'<tfxmlsnippet type="TFObjectList"><BaseTable name="T"><FieldCatalog><Field id="1" name="When" '
                 f'{attributes}/></FieldCatalog></BaseTable></tfxmlsnippet>')
        line = tessaform.fails("paste", "db.tfp12", stdin=field, code=code, naming="T::When::")
        assert line.endswith(f"is not valid here; it takes {words}. (error {code})"), line
    for seed in range(3):
        pathlib.Path("bad.xml").write_bytes(damaged(document, seed))
        assert "not valid UTF-8" in tessaform.fails("paste", "db.tfp12", "bad.xml", code=17, naming="bad.xml")
    tessaform.fails("paste", "db.tfp12", stdin="<a/>", code=700, naming='"-"')
    tessaform.fails("paste", "db.tfp12", stdin=document[:len(document) // 2], code=718, naming='"-"')
    tessaform.fails("paste", "db.tfp12", "absent.xml", code=100, naming="absent.xml")
    tessaform.fails("paste", "absent.tfp12", "scripts.xml", code=100, naming="absent.tfp12")
    assert not pathlib.Path("absent.tfp12").exists()
    assert digest("db.tfp12") == before
    shop_before = digest(shop)
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("paste", shop, "scripts.xml", "--account", "Reader", code=9, naming='"Reader"')
    assert digest(shop) == shop_before
    assert not [name for name in pathlib.Path(".").iterdir() if name.name.startswith(".tessaform")]


def test_a_paste_of_several_catalogs_pastes_each_or_names_those_that_it_does_not_take(tessaform, shop, office):
    """A script that calls custom functions, written before them: both come in, the functions first."""
    copied = tessaform("copy", office, "functions").stdout
    functions = re.search(r"<CustomFunctionsCatalog>.*</CustomFunctionsCatalog>", copied, re.S).group()
    script = tessaform("copy", shop, "scripts", "Greet").stdout.replace('"Hello"', 'Wrap("a") & Twice(21)')
    both = script.replace("</TFObjectTransfer>", functions + "</TFObjectTransfer>")
    before = digest("db.tfp12")
    for extra, named in [("<StepsForScripts/>", '"StepsForScripts"'), ("<Foo/><Bar/><Foo/>", '"Foo", "Bar":')]:
        document = both.replace("<CustomFunctionsCatalog>", extra + "<CustomFunctionsCatalog>")
        line = tessaform.fails("paste", "db.tfp12", stdin=document, code=3, naming='Document "-"')
        assert f"none of {named}" in line, line
    assert digest("db.tfp12") == before
    assert tessaform("paste", "db.tfp12", stdin=both).stderr.splitlines() == [
        f'Pasted "-" into "{pathlib.Path("db.tfp12").absolute()}"']
    assert tessaform("run", "db.tfp12", "Greet").stdout == "[A]42\n"
    # In a file that has the script, the script fails the paste after the functions went in, and they stay out too.
    tessaform("create", "other.tfp12")
    tessaform("paste", "other.tfp12", stdin=script, status=3)
    pasted = digest("other.tfp12")
    tessaform.fails("paste", "other.tfp12", stdin=both, code=10016, naming='Document "-"')
    assert digest("other.tfp12") == pasted
    tessaform.fails("eval", "other.tfp12", "Twice(1)", code=1208, naming="Twice")


def lacks_what_layouts_name(line):
    """Whether the line names a member that a pasted layout or one of its objects names and a new file lacks, such as
    the fields of its objects, its occurrences or the script of its button."""
    return bool(re.fullmatch(r'Skipped the element "\w+" at /\w+/LayoutCatalog/Layout\[@name="\w+"\]/.*: '
                             r"the file lacks what it names", line))


def test_what_a_paste_skips_is_named_with_its_place(tessaform, shop):
    readers = tessaform("copy", shop, "privileges", "Readers").stdout
    greet = tessaform("copy", shop, "scripts", "Greet").stdout
    rights = re.search(r"<PrivilegeSetsCatalog>.*</PrivilegeSetsCatalog>", readers, re.S).group()
    rights = rights.replace("<access>", '<access><Tables><Table name="Customers" access="ReadOnly"/></Tables>', 1)
    document = greet.replace("</ScriptCatalog>", "</ScriptCatalog>" + rights)
    # An element of attributes as well: a parser that sets them reads nothing.
    document = document.replace("<Options>", '<Colour value="red"/><Options>', 1)
    lines = tessaform("paste", "db.tfp12", stdin=document).stderr.splitlines()
    assert lines[1:] == [
        'Skipped the element "Colour" at /TFObjectTransfer/ScriptCatalog/Script[@name="Greet"]/ObjectList'
        '/Step[@name="Exit Script"]/Colour: nothing reads it there',
        'Skipped the element "Tables" at /TFObjectTransfer/PrivilegeSetsCatalog/PrivilegeSet[@name="Readers"]/access'
        "/Tables: nothing reads it there",
        'Added the privilege set "Readers"'], lines
    assert tessaform("run", "db.tfp12", "Greet").stdout == "Hello\n"
    # A copy of the file's own members names nothing.
    tessaform("create", "other.tfp12")
    assert len(tessaform("paste", "other.tfp12", stdin=readers).stderr.splitlines()) == 2
    for layout in "Customers", "Board":
        copied = re.sub(f'<Layout id="[0-9]+" name="{layout}"', '<Layout id="50" name="Pasted"',
                        tessaform("copy", shop, "layouts", layout).stdout)
        tessaform("create", f"{layout}.tfp12")
        # The new file lacks what the layout names, and says so alone.
        lines = tessaform("paste", f"{layout}.tfp12", stdin=copied).stderr.splitlines()
        assert all(lacks_what_layouts_name(line) for line in lines[1:]), lines
    # An object of no kind is named as the object, rather than by what it holds.
    tessaform("create", "nokind.tfp12")
    lines = tessaform("paste", "nokind.tfp12", stdin=copied.replace('name="name" kind="1"', 'name="name"')).stderr
    assert [line for line in lines.splitlines()[1:] if not lacks_what_layouts_name(line)] == [
        'Skipped the element "LayoutObject" at /TFObjectTransfer/LayoutCatalog/Layout[@name="Pasted"]/PartsList/Part'
        '/ObjectList/LayoutObject[@name="name"]: nothing reads it there'], lines


def test_an_element_of_a_layout_object_that_nothing_reads_is_named(tessaform, shop):
    copied = re.sub(r'<Layout id="[0-9]+" name="Customers"', '<Layout id="50" name="Pasted"',
                    tessaform("copy", shop, "layouts", "Customers").stdout)
    objects = "/TFObjectTransfer/LayoutCatalog/Layout[@name=\"Pasted\"]/PartsList/Part/ObjectList"
    first = copied.index("<LayoutObject ")
    second = copied.index("<LayoutObject ", first + 1)
    end = copied.index("</LayoutObject>", second)
    misnamed = (copied[:second] + "<LayoutObjekt" + copied[second + len("<LayoutObject"):end] + "</LayoutObjekt>"
                + copied[end + len("</LayoutObject>"):])
    for document, name, place in [
            (copied.replace('<Bounds top="10"', '<Bonds top="10"', 1).replace("</Bounds>", "</Bonds>", 1), "Bonds",
             f'{objects}/LayoutObject[@name="id"]/Bonds'),
            (copied.replace("<Options>", "<Junk/><Options>", 1), "Junk", f'{objects}/LayoutObject[@name="id"]/Junk'),
            # Another name is never read as the object's, even among objects.
            (misnamed, "LayoutObjekt", f'{objects}/LayoutObjekt[@name="name"]')]:
        tessaform("create", f"{name}.tfp12")
        lines = tessaform("paste", f"{name}.tfp12", stdin=document).stderr.splitlines()
        lines = [line for line in lines if not lacks_what_layouts_name(line)]
        assert lines[1:] == [f'Skipped the element "{name}" at {place}: nothing reads it there'], lines
    pasted = tessaform("copy", "LayoutObjekt.tfp12", "layouts", "Pasted").stdout
    assert re.findall(r'<LayoutObject [^>]*name="(\w+)"', pasted) == ["id", "city", "invoices", "item", "amount"]


def test_what_a_paste_passes_over_for_what_the_file_lacks_is_named_as_such(tessaform, office):
    # Once, as the element that names what is missing, rather than by the rights or the repetition that it holds.
    tessaform("create", "bare.tfp12")
    rights = "/TFObjectTransfer/PrivilegeSetsCatalog/PrivilegeSet[@name=\"Clerks\"]/access"
    for catalog, member, status, skipped in [
        ("privileges", "Clerks", 0, [
            f'Skipped the element "{entry}" at {rights}/{kind}/Custom/ObjectList/{entry}, and at {more} more places: the'
            ' file lacks what it names' for kind, entry, more in [("Records", "Table", 3), ("Layouts", "Layout", 3),
                                                                  ("Scripts", "Script", 7)]]),
        ("scripts", "Order", 3, ['Skipped the element "LayoutReference" at /TFObjectTransfer/ScriptCatalog/Script'
                              '[@name="Order"]/ObjectList/Step[@name="Go to Layout"]/ParameterValues/LayoutReference'
                              '/LayoutReference[@name="Orders"]: the file lacks what it names',
                              'Skipped the element "FieldReference" at /TFObjectTransfer/ScriptCatalog/Script'
                              '[@name="Order"]/ObjectList/Step[@name="Set Field"]/ParameterValues/FieldReference'
                              '[@name="CustomerID"], and at 1 more place: the file lacks what it names'])]:
        document = tessaform("copy", office, catalog, member).stdout
        lines = tessaform("paste", "bare.tfp12", stdin=document, status=status).stderr.splitlines()
        assert [each for each in lines if each.startswith("Skipped")] == skipped, lines
        # The file's own copy, beside the member, names nothing.
        document = re.sub(f' id="[0-9]+" name="{member}"', f' id="90" name="{member} 2"', document, count=1)
        assert "Skipped" not in tessaform("paste", office, stdin=document).stderr
    # A relationship between occurrences that the file lacks goes in nowhere: apply names it, and a paste of it alone
    # fails, where both stored it without a word and it was found nowhere.
    tessaform("save-xml", office, "office.xml")
    with open("office.xml", encoding="utf-8") as saved:
        whole = saved.read()
    root = re.search(r"<(\w+)[^>]*>", whole)
    relationships = re.search(r"<RelationshipCatalog.*?</RelationshipCatalog>", whole, re.S).group()
    document = f"{root.group()}<Structure><AddAction>{relationships}</AddAction></Structure></{root.group(1)}>"
    lines = tessaform("apply", "bare.tfp12", stdin=document).stderr.splitlines()
    assert lines[1:] == [f'Skipped the element "Relationship" at /{root.group(1)}/Structure/AddAction/RelationshipCatalog'
                         '/Relationship, and at 1 more place: the file lacks what it names'], lines
    tessaform.fails("paste", "bare.tfp12", stdin=tessaform("copy", office, "RelationshipCatalog").stdout, code=700,
                    naming='"RelationshipCatalog"')


# An element that the readers of a snippet pass over, put after what the copy writes: each goes in where no reader takes
# it, at the place named.
SNIPPET_SKIPS = [
    ("tables", "Customers", '<Storage autoIndex="True"', "<Encrypt/>", '/BaseTable[@name="Customers"]/FieldCatalog'
                                                                        '/Field[@name="ID"]/Storage/Encrypt'),
    ("tables", "Customers", '<Serial increment="1"', '<Start at="100"/>', '/BaseTable[@name="Customers"]/FieldCatalog'
                                                                          '/Field[@name="ID"]/AutoEnter/Serial/Start'),
    ("tables", "Customers", '<BaseTable comment=""', "<Rows/>", '/BaseTable[@name="Customers"]/Rows'),
    ("scripts", "Greet", '<DisableStepCollapsed state="False"', "<Colour/>",
     '/Script[@name="Greet"]/Step[@name="Exit Script"]/DisableStepCollapsed/Colour'),
    ("scripts", "Greet", '<Script includeInMenu="True"', "<Folder/>", '/Script[@name="Greet"]/Folder'),
]


def test_what_a_paste_of_a_snippet_skips_is_named_with_its_place(tessaform, shop, office):
    for catalog, member, before, element, place in SNIPPET_SKIPS:
        document = tessaform("copy", shop, catalog, member, "--classic").stdout
        at = document.index(">", document.index(before)) + 1
        pasted = f"{catalog}{len(place)}.tfp12"
        tessaform("create", pasted)
        lines = tessaform("paste", pasted, stdin=document[:at] + element + document[at:]).stderr.splitlines()
        name = re.match(r"<(\w+)", element).group(1)
        assert lines[0].startswith("Pasted") and lines[1:] == [
            f'Skipped the element "{name}" at /tfxmlsnippet{place}: nothing reads it there'], lines
    assert tessaform("run", pasted, "Greet").stdout == "Hello\n"
    # Once for each name, with the count of its other places.
    document = tessaform("copy", shop, "tables", "Customers", "--classic").stdout
    lines = tessaform("paste", "db.tfp12", stdin=document.replace("<Comment>", "<Comment><Note/>")).stderr
    assert lines.splitlines()[1:] == ['Skipped the element "Note" at /tfxmlsnippet/BaseTable[@name="Customers"]'
                                      '/FieldCatalog/Field[@name="ID"]/Comment/Note, and at 2 more places: nothing reads'
                                      ' it there'], lines
    # A step's list of scripts takes its "Script" elements alone: another element there names no script, and is named.
    check = ('<tfxmlsnippet type="TFObjectList"><Script name="Check"><Step enable="True" id="239" name="Validate Script">'
             '<ValidateScript><Scripts><Script id="1" name="Greet"/><Widget id="2" name="Shout"/></Scripts>'
             '</ValidateScript></Step></Script></tfxmlsnippet>')
    lines = tessaform("paste", shop, stdin=check).stderr
    assert lines.splitlines()[1:] == ['Skipped the element "Widget" at /tfxmlsnippet/Script[@name="Check"]'
                                      '/Step[@name="Validate Script"]/ValidateScript/Scripts/Widget[@name="Shout"]:'
                                      ' nothing reads it there'], lines
    assert ('<Scripts><Script id="1" name="Greet"></Script></Scripts>'
            in tessaform("copy", shop, "scripts", "Check", "--classic").stdout)
    # A copy of a file's own members names nothing.
    subprocess.run([BUILD / "tests/bin/make_bare", "bare.tfp12"], env=tessaform.environment, check=True)
    for file in shop, office, "bare.tfp12":
        for catalog in "tables", "value-lists", "functions", "scripts":
            tessaform("create", "copy.tfp12")
            document = tessaform("copy", file, catalog, "--classic").stdout
            # Formulas that name what the new file lacks go in as comments, and end the paste with status 3.
            pasted = tessaform.start("paste", "copy.tfp12")
            errors = pasted.communicate(document, timeout=300)[1]
            assert pasted.returncode in (0, 3) and "Skipped" not in errors, (file, catalog, errors)
            os.remove("copy.tfp12")


@pytest.mark.parametrize("words", [[], ["--classic"]])
def test_a_pasted_formula_that_does_not_read_is_kept_as_a_comment_and_named(tessaform, shop, words):
    subprocess.run([BUILD / "tests/bin/change_shop", shop, "marked"], check=True)
    document = tessaform("copy", shop, "tables", "Customers", *words).stdout
    unread = "(1 + 2"
    assert '"marked"' in document
    pathlib.Path("unread.xml").write_text(document.replace('"marked"', unread).replace("Note_^XML\u23ed_", "Unread"))
    lines = tessaform("paste", "db.tfp12", "unread.xml", status=3).stderr.splitlines()
    assert lines[0].startswith("Pasted ")
    assert [line for line in lines[1:] if "Unread" in line and "parentheses are not balanced" in line], lines
    copied = tessaform("copy", "db.tfp12", "tables", "Customers").stdout
    assert re.search(r"/\* ?" + re.escape(unread) + r" ?\*/", copied)
    # A formula that reads comes in as it stands, and is named nowhere.
    pathlib.Path("plain.xml").write_text(document.replace("Note_^XML\u23ed_", "Plain"))
    tessaform("create", "other.tfp12")
    assert len(tessaform("paste", "other.tfp12", "plain.xml").stderr.splitlines()) == 1
    # One nested deeper than any formula may be is no formula that a file could keep: it goes in as a comment too,
    # named with the field, and the summary counts it.
    deep = "(" * 600 + "1" + ")" * 600
    pathlib.Path("deep.xml").write_text(document.replace('"marked"', deep).replace("Note_^XML\u23ed_", "Deep"))
    tessaform("create", "deep.tfp12")
    lines = tessaform("paste", "deep.tfp12", "deep.xml", status=3).stderr.splitlines()
    field = 'BaseTable "Customers", Field "Deep"' if not words else "Customers::Deep"
    assert lines[0].endswith(", with 1 formula kept as a comment"), lines
    assert (f"The formula of {field} cannot be kept as written, and is kept as a comment: The calculation is nested "
            "too deeply.") in lines, lines
    assert re.search(r"/\* ?" + re.escape(deep) + r" ?\*/", tessaform("copy", "deep.tfp12", "tables", "Customers").stdout)


def test_save_xml_writes_the_schema_as_one_document_or_a_folder(tessaform, shop):
    saved = tessaform("save-xml", shop, "shop.xml")
    assert f'in "{pathlib.Path("shop.xml").absolute()}"' in saved.stderr
    text = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    assert text.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<TFSaveAsXML')
    assert all(f"<{name}" in text for name in ["BaseTableCatalog", "ScriptCatalog", "LayoutCatalog", "AccountsCatalog"])
    assert 'name="Shout"' in text and "secret" not in text and not pathlib.Path("records_en.xml").exists()

    tessaform("save-xml", shop, "shop.xml", "--records")
    assert "<Records" in pathlib.Path("records_en.xml").read_text(encoding="utf-8")
    tessaform("save-xml", shop, "split", "--split")
    documents = {path.name for path in pathlib.Path("split").iterdir()}
    assert {"BaseTableCatalog.xml", "ScriptCatalog.xml", "FieldCatalog.xml", "Metadata.xml"} <= documents
    assert sum("<Metadata membercount" in (pathlib.Path("split") / name).read_text() for name in documents) == 1
    assert all('split_catalogs="True"' in (pathlib.Path("split") / name).read_text() for name in documents)


def many_scripts(count, steps):
    """A classic snippet of scripts of steps that set variables, test them and comment."""
    kinds = [
        '<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[$a{k} + {s} & "x"]]>'
        '</Calculation></Value><Name>$a{k}</Name></Step>',
        '<Step enable="True" id="68" name="If"><Calculation><![CDATA[$a{k} > {s}]]></Calculation></Step>',
        '<Step enable="True" id="89" name="# (comment)"><Text>Step {k} of script {s}, über</Text></Step>',
        '<Step enable="True" id="70" name="End If"></Step>',
    ]
    scripts = (f'<Script includeInMenu="True" runFullAccess="False" id="{s}" name="Script {s}">'
               + "".join(kinds[k % 4].format(k=k, s=s) for k in range(steps)) + "</Script>" for s in range(count))
    return '<tfxmlsnippet type="TFObjectList">' + "".join(scripts) + "</tfxmlsnippet>"


@measures_memory
def test_save_xml_and_copy_hold_little_more_than_their_documents(tessaform):
    pathlib.Path("scripts.xml").write_text(many_scripts(1000, 80), encoding="utf-8")
    tessaform("paste", "db.tfp12", "scripts.xml")
    # What the program holds with the file open and a small document written.
    status, resting = tessaform.peak("copy", "db.tfp12", "themes")
    assert status == 0
    status, saving = tessaform.peak("save-xml", "db.tfp12", "saved.xml")
    saved = pathlib.Path("saved.xml").stat().st_size
    assert status == 0 and saved > 20 << 20
    assert saving - resting < 3 * saved, (resting, saving, saved)
    copied = len(tessaform("copy", "db.tfp12", "scripts").stdout.encode())
    status, copying = tessaform.peak("copy", "db.tfp12", "scripts")
    assert status == 0 and copied > 16 << 20
    assert copying - resting < 3 * copied, (resting, copying, copied)


@measures_memory
def test_save_xml_of_one_layout_of_many_objects_holds_little_more_than_its_document(tessaform):
    # An import of many columns makes a field for each, and a layout that shows each field with its label.
    columns = 2000
    pathlib.Path("wide.csv").write_text(",".join(f"C{c}" for c in range(columns)) + "\n"
                                        + ",".join(str(c) for c in range(columns)) + "\n", encoding="utf-8")
    tessaform("import", "db.tfp12", "wide.csv")
    tessaform("create", "empty.tfp12")
    status, resting = tessaform.peak("save-xml", "empty.tfp12", "empty.xml")
    assert status == 0
    status, saving = tessaform.peak("save-xml", "db.tfp12", "saved.xml")
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8")
    assert status == 0 and saved.count("<LayoutObject ") == 2 * columns and saved.count("<Field ") >= columns
    # The layout's objects, and the table's fields, are made as the document is written, where the save held fifteen
    # times the document; what is left is mostly the layout's objects as the file holds them, and the key tree's cache.
    assert saving - resting < 8 * len(saved.encode()), (resting, saving, len(saved.encode()))


@measures_memory
def test_patch_holds_little_more_than_its_documents(tessaform):
    pathlib.Path("scripts.xml").write_text(many_scripts(1000, 80), encoding="utf-8")
    tessaform("paste", "db.tfp12", "scripts.xml")
    tessaform("save-xml", "db.tfp12", "old.xml")
    old = pathlib.Path("old.xml").read_text(encoding="utf-8")
    pathlib.Path("new.xml").write_text(old.replace("Step 6 of script 500,", "Step 6 of script 500 and more,"),
                                       encoding="utf-8")
    documents = pathlib.Path("old.xml").stat().st_size + pathlib.Path("new.xml").stat().st_size
    assert documents > 40 << 20
    pathlib.Path("small.xml").write_text(old[:old.index("<Structure")] + "</TFSaveAsXML>", encoding="utf-8")
    status, resting = tessaform.peak("patch", "small.xml", "small.xml", "none.xml")
    assert status == 0
    status, patching = tessaform.peak("patch", "old.xml", "new.xml", "upgrade.xml")
    assert status == 0 and pathlib.Path("upgrade.xml").read_text(encoding="utf-8").count("<replace ") == 1
    assert patching - resting < 3 * documents, (resting, patching, documents)

    # A patch from an empty file carries nearly all of the new save: the scripts, and each one's steps.
    tessaform("create", "empty.tfp12")
    tessaform("save-xml", "empty.tfp12", "empty.xml")
    documents = pathlib.Path("empty.xml").stat().st_size + pathlib.Path("old.xml").stat().st_size
    status, patching = tessaform.peak("patch", "empty.xml", "old.xml", "all.xml")
    patch = pathlib.Path("all.xml").read_text(encoding="utf-8")
    assert status == 0 and patch.count("<ScriptReference ") == 1000 and patch.count("<Step ") == 80_000
    assert patching - resting < 3 * documents, (resting, patching, documents)


@measures_memory
def test_paste_create_install_and_pack_hold_little_more_than_their_documents(tessaform):
    pathlib.Path("scripts.xml").write_text(many_scripts(1000, 80), encoding="utf-8")
    tessaform("paste", "db.tfp12", "scripts.xml")
    pathlib.Path("copied.xml").write_text(tessaform("copy", "db.tfp12", "scripts").stdout, encoding="utf-8")
    # What the program holds with a file open and a small document read into it.
    pathlib.Path("one.xml").write_text(many_scripts(1, 1), encoding="utf-8")
    tessaform("create", "rest.tfp12")
    status, resting = tessaform.peak("paste", "rest.tfp12", "one.xml")
    assert status == 0
    tessaform("save-xml", "db.tfp12", "saved.xml")
    saved, copied = pathlib.Path("saved.xml").stat().st_size, pathlib.Path("copied.xml").stat().st_size
    assert saved > 20 << 20 and copied > 16 << 20
    # A package's template is only written out, as a save is, which holds less than its document.
    status, packing = tessaform.peak("addon", "pack", "db.tfp12", "packages", "--title", "Scripts")
    assert status == 0 and packing - resting < 3 * saved, (resting, packing, saved)
    assert pathlib.Path("packages/Scripts/template.xml").read_text(encoding="utf-8").count("<Step ") == 80_000
    package = sum(path.stat().st_size for path in pathlib.Path("packages/Scripts").iterdir())

    tessaform("create", "pasted.tfp12")
    status, pasting = tessaform.peak("paste", "pasted.tfp12", "copied.xml")
    assert status == 0 and pasting - resting < 3 * copied, (resting, pasting, copied)
    status, creating = tessaform.peak("create", "made.tfp12", "--from", "saved.xml")
    assert status == 0 and creating - resting < 3 * saved, (resting, creating, saved)
    tessaform("create", "installed.tfp12")
    status, installing = tessaform.peak("addon", "install", "installed.tfp12", "packages/Scripts")
    assert status == 0 and installing - resting < 3 * package, (resting, installing, package)
    for made in "pasted.tfp12", "made.tfp12", "installed.tfp12":
        assert tessaform("scripts", made).stdout.count("\n") == 1000, made

    # A paste refused at its first member, whose id the file has, holds less, and leaves the file as it was.
    before = digest("pasted.tfp12")
    status, refusing = tessaform.peak("paste", "pasted.tfp12", "copied.xml")
    assert status == 1 and refusing - resting < 2 * copied, (resting, refusing, copied)
    pathlib.Path("cut.xml").write_bytes(pathlib.Path("copied.xml").read_bytes()[:copied - 100])
    tessaform.fails("paste", "pasted.tfp12", "cut.xml", code=718, naming="cut.xml")
    assert digest("pasted.tfp12") == before


def test_save_xml_errors(tessaform, shop):
    tessaform("save-xml", shop, "split", "--split")
    tessaform.fails("save-xml", shop, "split", code=800, naming="split")
    pathlib.Path("file.xml").write_text("kept")
    tessaform.fails("save-xml", shop, "file.xml", "--split", code=800, naming="file.xml")
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("save-xml", shop, "file.xml", "--account", "Reader", code=9, naming='"Reader"')
    assert pathlib.Path("file.xml").read_text() == "kept"
    # A records document that cannot be written fails the save, which then leaves nothing new, nor the earlier
    # document changed.
    pathlib.Path("records_en.xml").mkdir()
    listed = sorted(path.name for path in pathlib.Path().iterdir())
    tessaform("save-xml", shop, "file.xml", "--records", status=1)
    tessaform("save-xml", shop, "new.xml", "--records", status=1)
    assert pathlib.Path("file.xml").read_text() == "kept"
    assert sorted(path.name for path in pathlib.Path().iterdir()) == listed
    tessaform("save-xml", shop, status=2)


def test_a_file_made_from_its_saved_document_gives_the_same_results(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml", "--records")
    made = tessaform("create", "made.tfp12", "--from", "shop.xml")
    assert 'Made "' in made.stderr
    assert tessaform("run", "made.tfp12", "Shout", "é").stdout.startswith("É\n")
    assert tessaform.rows("made.tfp12", "Invoices") == tessaform.rows(shop, "Invoices")
    assert tessaform.rows("made.tfp12", "Customers") == tessaform.rows(shop, "Customers")
    tessaform("save-xml", "made.tfp12", "again.xml")
    assert pathlib.Path("again.xml").read_text().count("<Script ") == pathlib.Path("shop.xml").read_text().count("<Script ")
    # The file-wide settings come back whole; the layout shown at opening is named by its new UUID.
    settings = lambda name: re.sub(r' UUID="[^"]*"', "", re.search(r'<Metadata membercount.*?</Metadata>',
                                                                   pathlib.Path(name).read_text(), re.S).group())
    assert "<PageSetup>" in settings("shop.xml") and settings("again.xml") == settings("shop.xml")

    # Records named apart.
    pathlib.Path("kept").mkdir()
    pathlib.Path("records_en.xml").rename("kept/rows.xml")
    tessaform("create", "bare.tfp12", "--from", "shop.xml")
    assert tessaform("eval", "bare.tfp12", "Get(FoundCount)", "--layout", "Invoices").stdout == "0\n"
    tessaform("create", "full.tfp12", "--from", "shop.xml", "--records", "kept/rows.xml")
    assert tessaform.rows("full.tfp12", "Invoices") == tessaform.rows(shop, "Invoices")


def test_a_file_made_from_its_saved_document_behaves_the_same(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    files = shop, "made.tfp12"

    def same(*words, **options):
        results = [tessaform(*words[:1], file, *words[1:], **options) for file in files]
        assert results[0].stdout == results[1].stdout, words
        return results[0].stdout

    assert same("scripts") == tessaform("scripts", shop).stdout
    for script in tessaform("scripts", shop).stdout.split():
        same("scripts", script)
    assert same("run", "Shout", "é") == "É\n3\n"
    assert same("run", "Tally") == "24 Tea@Ada/London Jam@Ada/London 12 Invoices\n"
    for script in "Greet", "Omit", "Keyboard":
        same("run", script)
    # Its Print fails the run.
    same("run", "Transfer", status=1)
    assert [tessaform.fails("run", file, "Fail", code=3, naming='"Fail"') for file in files]
    for layout in "Customers", "Invoices", "Board":
        assert "background" in same("css", layout)
        same("eval", "Get(FoundCount) & Get(LayoutName)", "--layout", layout)

    # Saved again, every step keeps its options and parameters; only identities are new.
    tessaform("save-xml", "made.tfp12", "again.xml")
    steps = lambda name: [re.sub(r'<(Source)?UUID>[^<]*</(Source)?UUID>| (hash|UUID)="[^"]*"', "", step)
                          for step in re.findall(r"<Step .*?</Step>", pathlib.Path(name).read_text(), re.S)]
    assert len(steps("shop.xml")) > 20 and steps("again.xml") == steps("shop.xml")

    # The answers differ only in the name of the file that gives them.
    requests = [
        {"action": "read", "layouts": "Invoices"},
        {"action": "read", "layouts": "Customers", "query": [{"City": "London"}, {"Name": "Grace", "omit": "true"}]},
        {"action": "read", "layouts": "Invoices", "sort": [{"fieldName": "Amount", "sortOrder": "descend"}]},
        {"action": "read", "layouts": "Board", "sort": [{"fieldName": "Name", "sortOrder": "descend"}], "limit": 2},
        {"action": "metaData", "layouts": "Customers"},
    ]
    for request in requests:
        answers = [tessaform("request", file, json.dumps(request)).stdout for file in files]
        assert answers[0] == answers[1].replace('"made"', '"shop"'), request


def test_a_solution_kept_under_git_follows_its_changes(tessaform, shop):
    import subprocess
    git = lambda *words: subprocess.run(["git", "-C", "solution", *words], check=True, capture_output=True, text=True)
    pathlib.Path("solution").mkdir()
    git("init", "-q")
    tessaform("save-xml", shop, "solution/shop", "--split")
    git("add", "-A")
    git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "first")
    pathlib.Path("greet.xml").write_text(tessaform("copy", shop, "scripts", "Greet").stdout
                                         .replace('name="Greet"', 'name="Hello"').replace('id="1"', 'id="90"', 1))
    tessaform("paste", shop, "greet.xml")
    tessaform("save-xml", shop, "solution/shop", "--split")
    changed = git("diff", "--stat").stdout
    assert "ScriptCatalog.xml" in changed and "FieldCatalog.xml" not in changed
    tessaform("save-xml", shop, "whole.xml")
    tessaform("create", "anew.tfp12", "--from", "whole.xml")
    assert "Hello" in tessaform("scripts", "anew.tfp12").stdout.split()


def test_a_failed_creation_leaves_nothing_at_the_target(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    document = pathlib.Path("shop.xml").read_text()
    for seed in range(3):
        pathlib.Path("bad.xml").write_bytes(damaged(document, seed))
        tessaform("create", "made.tfp12", "--from", "bad.xml", status=1)
        assert not pathlib.Path("made.tfp12").exists()
    pathlib.Path("half.xml").write_text(document[:len(document) // 2])
    tessaform("create", "made.tfp12", "--from", "half.xml", status=1)
    # Records that are there come in whole, however early their document breaks off.
    tessaform("save-xml", shop, "shop.xml", "--records")
    records = pathlib.Path("records_en.xml").read_text()
    for end in 60, len(records) // 2:
        pathlib.Path("broken.xml").write_text(records[:end])
        line = tessaform.fails("create", "made.tfp12", "--from", "shop.xml", "--records", "broken.xml", code=718,
                               naming='Document "')
        assert "broken.xml" in line and "shop.xml" not in line
        assert not pathlib.Path("made.tfp12").exists()
    # A file that signs nobody in by default needs an account to open it: without one the creation fails and goes.
    nobody = document.replace('<Login type="1"><AccountName>Admin</AccountName></Login>', '<Login type="-1"></Login>')
    assert nobody != document
    pathlib.Path("nobody.xml").write_text(nobody)
    tessaform.fails("create", "made.tfp12", "--from", "nobody.xml", code=18, naming="nobody.xml")
    assert not pathlib.Path("made.tfp12").exists()
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    tessaform("create", "made.tfp12", "--from", "nobody.xml", "--account", "Admin")
    del tessaform.environment["TESSAFORM_PASSWORD"]
    assert "name an account with --account NAME" in tessaform.fails("eval", "made.tfp12", "1", code=18,
                                                                     naming="made.tfp12")
    os.remove("made.tfp12")
    os.remove("records_en.xml")
    tessaform.fails("create", "made.tfp12", "--from", "absent.xml", code=100, naming="absent.xml")
    tessaform.fails("create", "made.tfp12", "--from", "shop.xml", "--records", "absent.xml", code=100,
                    naming="absent.xml")
    before = digest("db.tfp12")
    for records in [], ["--records", "shop.xml"]:
        line = tessaform.fails("create", "db.tfp12", "--from", "shop.xml", *records, code=800, naming='File "')
        assert "db.tfp12" in line and "already exists" in line
    assert digest("db.tfp12") == before
    assert not [path for path in pathlib.Path(".").iterdir() if path.name.startswith(".tessaform")]
    assert not pathlib.Path("made.tfp12").exists()
    tessaform("create", "x.tfp12", "--records", "shop.xml", status=2)


@pytest.mark.parametrize("line", ["apply db.tfp12 split", "paste db.tfp12 split",
                                  "create new.tfp12 --from whole.xml --records split", "patch split whole.xml p.xml"])
def test_a_folder_is_no_document(tessaform, shop, line):
    tessaform("save-xml", shop, "split", "--split")
    tessaform("save-xml", shop, "whole.xml")
    before = digest("db.tfp12")
    assert "--split" in tessaform.fails(*line.split(), code=700, naming='Document "')
    assert digest("db.tfp12") == before
    assert not [path for path in pathlib.Path().iterdir() if path.name.startswith(("new", "p.xml", ".new", ".tessaform"))]


def test_a_creation_that_is_interrupted_leaves_nothing_at_the_target(tessaform):
    with open("many.csv", "w") as text:
        text.writelines(f"{number},name {number}\n" for number in range(300_000))
    tessaform("import", "db.tfp12", "many.csv", "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")

    def staged():
        sizes = 0
        for part in pathlib.Path().glob(".new.tfp12.creating*"):
            try:
                sizes += part.stat().st_size
            except FileNotFoundError:
                pass
        return sizes

    process = tessaform.start("create", "new.tfp12", "--from", "saved.xml")
    # Once the creation is under way, long before the last of its records is stored.
    while process.poll() is None and staged() < 500_000:
        time.sleep(0.002)
    process.send_signal(signal.SIGINT)
    errors = process.communicate(timeout=300)[1]
    assert process.returncode == 1 and last_words(errors).endswith("(error 1)"), errors
    assert not [path for path in pathlib.Path().iterdir() if path.name.startswith(("new", ".new", ".tessaform"))]


@pytest.mark.parametrize("next_command", [["create", "other.tfp12"], ["export", "db.tfp12", "out.csv", "--layout", "people"]])
def test_what_a_killed_creation_left_goes_with_the_next_command_that_stages_beside_it(tessaform, next_command):
    with open("many.csv", "w") as text:
        text.writelines(f"{number},name {number}\n" for number in range(300_000))
    tessaform("import", "db.tfp12", "many.csv", "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    staging = pathlib.Path(".new.tfp12.creating")
    process = tessaform.start("create", "new.tfp12", "--from", "saved.xml")
    while process.poll() is None and not (staging.exists() and staging.stat().st_size > 100_000):
        time.sleep(0.002)
    process.kill()
    assert process.wait() == -signal.SIGKILL, "the creation ended before it was killed"
    assert staging.exists()
    tessaform(*next_command)
    assert not [path for path in pathlib.Path().iterdir() if path.name.startswith(("new", ".new", ".tessaform"))]


@pytest.mark.parametrize("next_command", [["create", "other.tfp12"], ["recover", "db.tfp12", "other.tfp12"],
                                          ["create", "other.tfp12", "--from", "saved.xml"]])
def test_a_staging_that_a_killed_command_left_goes_with_the_next_creation_beside_it(tessaform, next_command):
    tessaform.load("people", [["Name"], ["Ada"]])
    tessaform("save-xml", "db.tfp12", "saved.xml")
    # As a killed pack or paste leaves it: a staging folder of an earlier process, which nobody holds.
    staging = pathlib.Path(".tessaform-Ab12Cd")
    staging.mkdir(mode=0o700)
    (staging / "db.tfp12").write_bytes(bytes(4096))
    an_hour_ago = time.time() - 3600
    os.utime(staging, (an_hour_ago, an_hour_ago))
    tessaform(*next_command)
    assert not staging.exists() and pathlib.Path("other.tfp12").exists()


def test_a_creation_interrupted_inside_a_long_value_leaves_nothing_at_the_target(tessaform):
    tessaform.load("people", [["Ada", "short"]], "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    head, tail = pathlib.Path("records_en.xml").read_text().split("<![CDATA[short]]>")
    long = 30_000_000
    pathlib.Path("records_en.xml").write_text(head + "<![CDATA[" + "x" * long + "]]>" + tail)
    process = tessaform.start("create", "new.tfp12", "--from", "saved.xml")

    def read():
        try:
            io = pathlib.Path(f"/proc/{process.pid}/io").read_text()
        except OSError:
            return 0
        return int(re.search(r"rchar: (\d+)", io).group(1))

    # Once the long value is being read, long before its end.
    while process.poll() is None and read() < long // 10:
        time.sleep(0.002)
    process.send_signal(signal.SIGINT)
    errors = process.communicate(timeout=300)[1]
    assert process.returncode == 1 and last_words(errors).endswith("(error 1)"), errors
    assert not [path for path in pathlib.Path().iterdir() if path.name.startswith(("new", ".new", ".tessaform"))]


def test_a_creation_interrupted_while_it_stores_a_long_value_stops_its_writing_and_leaves_nothing_at_the_target(
        tessaform):
    tessaform.load("people", [["Ada", "short"]], "--table", "people", "--no-header")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    head, tail = pathlib.Path("records_en.xml").read_text().split("<![CDATA[short]]>")
    long = 100_000_000
    pathlib.Path("records_en.xml").write_text(head + "<![CDATA[" + "x" * long + "]]>" + tail)
    log = pathlib.Path(".new.tfp12.creating-wal")
    process = tessaform.start("create", "new.tfp12", "--from", "saved.xml")
    # The record's pages go to the log while it is written, the most of them before the commit: it is held there.
    while process.poll() is None and (log.stat().st_size if log.exists() else 0) < 8_000_000:
        time.sleep(0.001)
    process.send_signal(signal.SIGSTOP)
    before = tessaform.written(process)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    # Neither the rest of the value nor a fold of the log into the file is written.
    after = tessaform.written(process, ended=True)
    errors = process.communicate(timeout=300)[1]
    assert process.returncode == 1 and last_words(errors).endswith("(error 1)"), errors
    assert after - before < long // 10, after - before
    assert not [path for path in pathlib.Path().iterdir() if path.name.startswith(("new", ".new", ".tessaform"))]


def kill_when(process, seen):
    """Kills the process as soon as `seen()` is true; false when it ended first."""
    while process.poll() is None:
        if seen():
            process.kill()
            process.wait()
            return True
    return False


def test_a_killed_split_save_to_a_new_folder_leaves_nothing_there(tessaform):
    tessaform.load("people", [["Name", "Note"]] + [[f"Person {row}", "x" * 80] for row in range(100000)])
    writing = lambda: any(path.stat().st_size > 0 for path in pathlib.Path().rglob(".tessaform-*/**/records_en.xml"))
    assert kill_when(tessaform.start("save-xml", "db.tfp12", "split", "--split", "--records"), writing)
    assert not pathlib.Path("split").exists()
    # The next save removes what the killed one left.
    tessaform("save-xml", "db.tfp12", "split", "--split")
    assert not list(pathlib.Path().glob(".tessaform-*")) and (pathlib.Path("split") / "Metadata.xml").exists()


# Formulas beyond what any formula may hold: nested parentheses and If past the depth that a formula may have, and a
# Let whose names are more than a scope can number.
UNKEPT_FORMULAS = {
    "parentheses": "(" * 200_000 + "1" + ")" * 200_000,
    "If": "If(1; " * 50_000 + "1" + ")" * 50_000,
    "Let": "Let([" + "; ".join(f"n{i} = 1" for i in range(100_000)) + "]; 1)",
}


def test_a_document_whose_formulas_cannot_be_kept_as_written_goes_in_with_them_as_comments(tessaform, shop):
    hello, greet = '<![CDATA["Hello"]]>', 'Script "Greet", Step "Exit Script"'
    os.mkdir("saved")
    tessaform("save-xml", shop, "saved/shop.xml")
    saved = pathlib.Path("saved/shop.xml").read_text(encoding="utf-8")
    assert hello in saved
    # The formulas of two scripts' steps.
    shout = "<![CDATA[Upper(Get(ScriptParameter))"
    assert saved.count(shout) == 1
    pathlib.Path("saved/shop.xml").write_text(
        saved.replace(hello, UNKEPT_FORMULAS["parentheses"], 1)
        .replace(shout, "<![CDATA[" + UNKEPT_FORMULAS["If"] + " & Upper(Get(ScriptParameter))"), encoding="utf-8")
    made = tessaform("create", "made.tfp12", "--from", "saved/shop.xml", status=3).stderr.splitlines()
    assert made[0].endswith(", with 2 formulas kept as comments"), made[:3]
    reason = "cannot be kept as written, and is kept as a comment: The calculation is nested too deeply."
    assert f"The formula of {greet} {reason}" in made and sum(reason in line for line in made) == 2, made
    log = pathlib.Path("Transfer.log").read_text(encoding="utf-8").splitlines()
    assert any(f"\t1220\tThe formula of {greet} {reason}" in line for line in log), log
    assert log[-2].endswith(" 0 failed.") and log[-1].endswith("\t2 formulas kept as comments."), log[-3:]
    # The rest of the document came in, and the step keeps the formula's text.
    assert tessaform("scripts", "made.tfp12").stdout == tessaform("scripts", shop).stdout
    assert tessaform("run", "made.tfp12", "Greet").stdout == ""
    assert UNKEPT_FORMULAS["parentheses"] in tessaform("copy", "made.tfp12", "scripts", "Greet").stdout

    # Either grammar's paste takes each.
    for number, formula in enumerate(UNKEPT_FORMULAS.values()):
        for classic, named in ([], greet), (["--classic"], "Greet::1::Exit Script"):
            document = tessaform("copy", shop, "scripts", "Greet", *classic).stdout
            assert document.count(hello) == 1
            pasted = f"pasted{number}{len(classic)}.tfp12"
            tessaform("create", pasted)
            lines = tessaform("paste", pasted, stdin=document.replace(hello, formula), status=3).stderr.splitlines()
            assert lines[0].endswith(", with 1 formula kept as a comment"), lines
            assert [line for line in lines if line.startswith(f"The formula of {named} cannot be kept as written")]


def test_a_patch_that_replaces_a_member_with_a_formula_that_cannot_be_kept_as_written_names_it(tessaform, shop):
    hello, greet = '<![CDATA["Hello"]]>', 'Script "Greet", Step "Exit Script"'
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    pathlib.Path("new.xml").write_text(saved.replace(hello, f"<![CDATA[{UNKEPT_FORMULAS['Let']}]]>", 1),
                                       encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")

    lines = tessaform("apply", shop, "patch.xml", status=3).stderr.splitlines()
    assert lines[0].endswith(", with 1 formula kept as a comment"), lines[:3]
    line = (f"The formula of {greet} cannot be kept as written, and is kept as a comment: "
            "The calculation is nested too deeply.")
    assert lines[1] == line, lines[:3]
    log = pathlib.Path("Transfer.log").read_text(encoding="utf-8").splitlines()
    assert any(f"\t1220\t{line}" in each for each in log), log
    assert log[-1].endswith("\t1 formula kept as a comment."), log[-3:]
    assert UNKEPT_FORMULAS["Let"] in tessaform("copy", shop, "scripts", "Greet").stdout


def test_a_custom_function_whose_body_cannot_be_kept_as_written_keeps_it_as_a_comment(tessaform, shop):
    subprocess.run([BUILD / "tests/bin/change_shop", shop, "functions"], env=tessaform.environment, check=True)
    body, deep = "<![CDATA[x * 2]]>", UNKEPT_FORMULAS["parentheses"]
    line = ('The formula of CustomFunction "Twice" cannot be kept as written, and is kept as a comment: '
            "The calculation is nested too deeply.")
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    assert saved.count(body) == 1
    pathlib.Path("new.xml").write_text(saved.replace(body, f"<![CDATA[{deep}]]>"), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    tessaform("create", "pasted.tfp12")
    copied = tessaform("copy", shop, "functions", "Twice").stdout.replace(body, f"<![CDATA[{deep}]]>")

    for command in (["create", "made.tfp12", "--from", "new.xml"], ["apply", shop, "patch.xml"],
                    ["paste", "pasted.tfp12"]):
        lines = tessaform(*command, stdin=copied if command[0] == "paste" else "", status=3).stderr.splitlines()
        assert lines[0].endswith(", with 1 formula kept as a comment") and lines[1:2] == [line], (command, lines[:3])
    for file in "made.tfp12", shop, "pasted.tfp12":
        assert deep in tessaform("copy", file, "functions", "Twice").stdout, file


def test_an_import_whose_document_formula_cannot_be_kept_as_written_keeps_it_as_a_comment(tessaform):
    formula = UNKEPT_FORMULAS["parentheses"]
    pathlib.Path("import.xml").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<tfxmlsnippet type="TFObjectList"><Script id="1" name="Load">'
        '<Step enable="True" id="35" name="Import Records"><Profile DataType="XML " XMLType="XMLCalculation">'
        f"<XMLCalc><Calculation><![CDATA[{formula}]]></Calculation></XMLCalc></Profile></Step></Script>"
        "</tfxmlsnippet>\n", encoding="utf-8")
    lines = tessaform("paste", "db.tfp12", "import.xml", status=3).stderr.splitlines()
    assert lines[0].endswith(", with 1 formula kept as a comment"), lines
    assert lines[1] == ("The formula of Load::1::Import Records cannot be kept as written, and is kept as a comment: "
                        "The calculation is nested too deeply."), lines
    assert tessaform("scripts", "db.tfp12").stdout == "Load\n"


def temps(tessaform, office):
    """The office's set Clerks, copied as the set Temps."""
    return tessaform("copy", office, "privileges", "Clerks").stdout.replace('id="4" name="Clerks"',
                                                                            'id="40" name="Temps"')


@pytest.mark.parametrize("written, guessed, said", [
    ('<View access="ReadWrite">', '<View access="ReadOnly">', '<Table><View> access "ReadOnly"'),
    ('<Fields access="ReadWrite">', '<Fields access="Hidden">', '<Table><Fields> access "Hidden"'),
    ('<Layout type="existing" access="ReadWrite"', '<Layout type="existing" access="Modify"',
     '<ObjectList><Layout> access "Modify"'),
], ids=["row", "fields", "layout"])
def test_a_privilege_set_whose_rights_name_a_word_that_their_place_does_not_take_gives_no_access_there(
        tessaform, office, written, guessed, said):
    copied = temps(tessaform, office)
    assert written in copied
    pasted = tessaform("paste", office, stdin=copied.replace(written, guessed, 1)).stderr.splitlines()
    assert f'The privilege set "Temps" gives {said}, which gives no access there' in pasted, pasted
    assert 'Added the privilege set "Temps"' in pasted
    no_access = re.sub(r'access="[^"]*"', 'access="NoAccess"', written)
    kept = tessaform("copy", office, "privileges", "Temps").stdout
    assert kept.count(no_access) == copied.count(no_access) + 1


def test_a_privilege_set_that_a_document_or_patch_gives_a_word_of_no_access_names_it(tessaform, office):
    """create --from and apply take Fields access="Hidden" as no access, and say so as paste does."""
    tessaform("save-xml", office, "office.xml")
    saved = pathlib.Path("office.xml").read_text(encoding="utf-8")
    clerks = saved.index('<PrivilegeSet id="4" name="Clerks"')
    written = saved.index('<Fields access="ReadWrite">', clerks)
    hidden = saved[:written] + '<Fields access="Hidden">' + saved[written + len('<Fields access="ReadWrite">'):]
    pathlib.Path("hidden.xml").write_text(hidden, encoding="utf-8")
    said = 'The privilege set "Clerks" gives <Table><Fields> access "Hidden", which gives no access there'
    assert said in tessaform("create", "made.tfp12", "--from", "hidden.xml").stderr.splitlines()
    tessaform("create", "base.tfp12", "--from", "office.xml")
    tessaform("patch", "office.xml", "hidden.xml", "hidden-patch.xml")
    assert said in tessaform("apply", "base.tfp12", "hidden-patch.xml").stderr.splitlines()
    for made in ("made.tfp12", "base.tfp12"):
        kept = tessaform("copy", made, "privileges", "Clerks").stdout
        assert '<Fields access="Hidden">' not in kept and '<Fields access="NoAccess">' in kept


def test_a_privilege_set_whose_field_names_no_type_is_refused(tessaform, office):
    """A Field without its type would give the table's fields its right, another right than the one written."""
    copied = temps(tessaform, office)
    written = '<Field type="existing" access="ReadWrite">'
    assert written in copied
    before = pathlib.Path(office).read_bytes()
    line = tessaform.fails("paste", office, stdin=copied.replace(written, '<Field access="ReadWrite">', 1), code=14,
                           naming='Privilege set "Temps" was not created: ')
    assert '<Fields><Field> gives type "", where it takes "existing", "New"' in line
    assert pathlib.Path(office).read_bytes() == before
    # As the file writes it, the set goes in whole, and nothing is named.
    assert tessaform("paste", office, stdin=copied).stderr.splitlines()[1:] == [
        'Added the privilege set "Temps"', 'The account "Admin" has full access and no password, and is the default '
        'login: whoever opens the file without an account has full access']


def test_a_formula_that_names_what_the_file_lacks_is_named_and_counted_wherever_it_goes_in(tessaform, shop):
    hello, missing = '<![CDATA["Hello"]]>', "<![CDATA[NoSuchField]]>"
    line = ('The formula of Script "Greet", Step "Exit Script" cannot be kept as written, and is kept as a comment: '
            'The field "NoSuchField" is missing.')

    def named(lines, expected=line):
        """What each command says, which ends it with status 3: the formula went in other than written."""
        assert lines[0].endswith(", with 1 formula kept as a comment") and expected in lines[1:], lines[:4]
        assert lines[-1].endswith(": 1 formula kept as a comment (error 813)"), lines[-2:]

    copied = [tessaform("copy", shop, "scripts", "Greet", *classic).stdout.replace(hello, missing)
              for classic in ([], ["--classic"])]
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    assert saved.count(hello) == 1
    pathlib.Path("new.xml").write_text(saved.replace(hello, missing), encoding="utf-8")
    named(tessaform("create", "made.tfp12", "--from", "new.xml", status=3).stderr.splitlines())
    assert any(f"\t102\t{line}" in each for each in pathlib.Path("Transfer.log").read_text().splitlines())
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    named(tessaform("apply", shop, "patch.xml", status=3).stderr.splitlines())
    for number, expected in enumerate([line, "Greet::1::Exit Script: A formula names a field that is missing: "
                                              "NoSuchField."]):
        tessaform("create", f"pasted{number}.tfp12")
        named(tessaform("paste", f"pasted{number}.tfp12", stdin=copied[number], status=3).stderr.splitlines(), expected)
    template = pathlib.Path("packages/Kit/template.xml")
    template.write_text(template.read_text(encoding="utf-8").replace('<![CDATA["Calculation.Text.Hello"]]>', missing),
                        encoding="utf-8")
    named(tessaform("addon", "install", "db.tfp12", "packages/Kit", status=3).stderr.splitlines())
    for file in "made.tfp12", shop, "pasted0.tfp12", "db.tfp12":
        assert re.search(r"/\* ?NoSuchField ?\*/", tessaform("copy", file, "scripts", "Greet").stdout), file

    # A field's formula is named once the replay that sets those naming later fields finds that it still does not
    # read, and the log does not call the fields read without errors.
    tessaform.load("Jobs", [["A"], [2]], "--type", "A=number")
    pathlib.Path("fields.xml").write_text(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
        '<BaseTableReference name="Jobs"/><ObjectList>'
        '<Field name="Total" fieldtype="Calculated" datatype="Number"><Calculation><Text>A * Nope</Text></Calculation>'
        '</Field><Field name="Twice" fieldtype="Calculated" datatype="Number"><Calculation><Text>Later * 2</Text>'
        '</Calculation></Field><Field name="Later" fieldtype="Calculated" datatype="Number"><Calculation>'
        "<Text>A + 1</Text></Calculation></Field></ObjectList></FieldCatalog></FieldsForTables></AddAction>"
        "</Structure></DEVodovizIravPatch>")
    fields = tessaform("apply", "db.tfp12", "fields.xml", status=3).stderr.splitlines()
    named(fields, 'The formula of Field "Total" cannot be kept as written, and is kept as a comment: The field "Nope" '
                  "is missing.")
    assert len(fields) == 3, fields
    log = [each.split("\t")[-1] for each in pathlib.Path("Transfer.log").read_text().splitlines()]
    assert log[log.index("Reading Fields.", len(log) - 6):] == [
        "Reading Fields.", fields[1], "1 formula kept as a comment.", "3 items read, 0 failed.",
        "1 formula kept as a comment."], log[-6:]


def test_a_creation_with_records_names_a_formula_that_it_keeps_as_a_comment_as_one_without_them(tessaform, shop):
    """The records' own pass, after the schema's, still tells what the schema's kept as a comment."""
    hello, missing = '<![CDATA["Hello"]]>', "<![CDATA[NoSuchField]]>"
    line = ('The formula of Script "Greet", Step "Exit Script" cannot be kept as written, and is kept as a comment: '
            'The field "NoSuchField" is missing.')
    pathlib.Path("whole").mkdir()
    tessaform("save-xml", shop, "whole/shop.xml", "--records")
    tessaform("save-xml", shop, "split", "--split", "--records")
    whole = pathlib.Path("whole/shop.xml")
    whole.write_text(whole.read_text(encoding="utf-8").replace(hello, missing), encoding="utf-8")
    scripts = pathlib.Path("split/ScriptCatalog.xml")
    scripts.write_text(scripts.read_text(encoding="utf-8").replace(hello, missing), encoding="utf-8")
    records = next(pathlib.Path("whole").glob("records_*.xml"))
    shutil.copy(records, "apart.xml")
    for number, source in enumerate([["whole/shop.xml"], ["split"], ["whole/shop.xml", "--records", "apart.xml"]]):
        made = f"made{number}.tfp12"
        lines = tessaform("create", made, "--from", *source, status=3).stderr.splitlines()
        assert lines[0].endswith(", with 1 formula kept as a comment") and lines[1] == line, (source, lines[:3])
        assert lines[-1].endswith(": 1 formula kept as a comment (error 813)"), (source, lines[-2:])
        assert tessaform.rows(made, "Customers") == tessaform.rows(shop, "Customers"), source


def broken_in_the_middle(path):
    """Puts a tag that breaks off into the middle of the document at `path`; gives its line, its column and the text."""
    text = pathlib.Path(path).read_text(encoding="utf-8-sig")
    at = text.index("<", len(text) // 2)
    pathlib.Path(path).write_text(text[:at] + "<Bad <" + text[at:], encoding="utf-8")
    line = text.count("\n", 0, at) + 1
    return line, at - (text.rfind("\n", 0, at) + 1) + 1


def test_a_document_that_does_not_read_is_refused_with_the_parsers_words_and_place(tessaform, shop):
    # Each road that reads a document, with the road's own file broken and the fault told of that file.
    tessaform("save-xml", shop, "saved.xml", "--records")
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    tessaform("copy", shop, "layouts", "Customers", stdout=open("layout.xml", "w"))
    tessaform("copy", shop, "tables", "Customers", "--classic", stdout=open("table.xml", "w"))
    for words, broken in [
            (["paste", "db.tfp12", "layout.xml"], "layout.xml"),
            (["paste", "db.tfp12", "table.xml"], "table.xml"),
            (["apply", "db.tfp12", "saved.xml"], "saved.xml"),
            (["create", "made.tfp12", "--from", "saved.xml"], "saved.xml"),
            (["create", "made.tfp12", "--from", "saved.xml", "--records", "records_en.xml"], "records_en.xml"),
            (["addon", "install", "db.tfp12", "packages/Kit"], "packages/Kit/template.xml")]:
        original = pathlib.Path(broken).read_bytes()
        line, column = broken_in_the_middle(broken)
        before = digest("db.tfp12")
        said = tessaform.fails(*words, code=718, naming=pathlib.Path(broken).name)
        place = re.search(r'The XML could not be read: .*error parsing attribute name at line (\d+), column (\d+), '
                          r'near "(.*<Bad <.*)" \(error 718\)$', said)
        assert place and int(place.group(1)) == line and abs(int(place.group(2)) - column) <= len("<Bad <"), said
        assert digest("db.tfp12") == before and not pathlib.Path("made.tfp12").exists()
        pathlib.Path(broken).write_bytes(original)
    # An import of records exported as XML says where its document breaks off too.
    tessaform("export", shop, "rows.xml", "--layout", "Customers")
    line, column = broken_in_the_middle("rows.xml")
    said = tessaform.fails("import", "db.tfp12", "rows.xml", code=718, naming="rows.xml")
    assert re.search(rf"The XML could not be read: .+ at line {line}, column \d+ \(error 718\)$", said), said


FUNCTIONS = ('<tfxmlsnippet type="TFObjectList">'
             '<CustomFunction id="1" name="Quad" functionArity="1" visible="True" parameters="x">'
             "<Calculation><![CDATA[Twice ( Twice ( x ) )]]></Calculation></CustomFunction>"
             '<CustomFunction id="2" name="Twice" functionArity="1" visible="True" parameters="x">'
             "<Calculation><![CDATA[x * 2]]></Calculation></CustomFunction></tfxmlsnippet>")


def test_a_custom_function_that_calls_one_later_in_the_document_keeps_its_formula(tessaform):
    # Quad has the lower id, so a plain copy writes it first too; a copy by name writes the names' order.
    tessaform("paste", "db.tfp12", stdin=FUNCTIONS)
    assert tessaform("eval", "db.tfp12", "Quad ( 3 )").stdout == "12\n"
    tessaform("save-xml", "db.tfp12", "saved.xml")
    for number, names in enumerate([["Quad", "Twice"], []]):
        copied = tessaform("copy", "db.tfp12", "functions", *names).stdout
        assert copied.index('name="Quad"') < copied.index('name="Twice"')
        tessaform("create", f"pasted{number}.tfp12")
        assert tessaform("paste", f"pasted{number}.tfp12", stdin=copied).stderr.splitlines() == [
            f'Pasted "-" into "{pathlib.Path(f"pasted{number}.tfp12").absolute()}"']
        assert tessaform("eval", f"pasted{number}.tfp12", "Quad ( 3 )").stdout == "12\n"
    # So does a saved file, whose first function calls the second.
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert tessaform("eval", "made.tfp12", "Quad ( 3 )").stdout == "12\n"


def test_a_custom_function_whose_formula_names_what_the_file_lacks_keeps_it_as_a_comment_and_names_it(tessaform):
    functions = FUNCTIONS.replace("x * 2", "Gone::X + x").replace("Twice ( Twice ( x ) )", "Missing ( x ) + Twice ( x )")
    lines = tessaform("paste", "db.tfp12", stdin=functions, status=3).stderr.splitlines()
    assert lines[1:] == ["Quad: A formula calls a function that is missing: Missing.",
                         "Twice: A formula names a table that is missing: Gone.",
                         'tessaform: Document "-": 2 formulas kept as comments (error 813)'], lines
    assert lines[0].endswith(", with 2 formulas kept as comments")
    # The copy document of either function, its formula written out again, keeps it as a comment in the same way, as
    # does a file made from a save, and a patch that brings it.
    tessaform("save-xml", "db.tfp12", "old.xml")
    copied = tessaform("copy", "db.tfp12", "functions").stdout
    assert "/*Gone::X + x*/" in copied
    unkept = re.sub(r"/\* ?(.*?) ?\*/", r"\1", copied)
    saved = re.sub(r"/\* ?(.*?) ?\*/", r"\1", pathlib.Path("old.xml").read_text(encoding="utf-8"))
    pathlib.Path("new.xml").write_text(saved, encoding="utf-8")
    tessaform("create", "pasted.tfp12")
    expected = ['The formula of CustomFunction "Quad" cannot be kept as written, and is kept as a comment: The function '
                '"Missing" is missing.',
                'The formula of CustomFunction "Twice" cannot be kept as written, and is kept as a comment: The table '
                '"Gone" is missing.']
    for command in (["paste", "pasted.tfp12"], ["create", "created.tfp12", "--from", "new.xml"]):
        lines = tessaform(*command, stdin=unkept if command[0] == "paste" else "", status=3).stderr.splitlines()
        assert lines[0].endswith(", with 2 formulas kept as comments"), (command, lines)
        assert sorted(line for line in lines if line.startswith("The formula")) == expected, (command, lines)
        assert lines[-1].endswith(": 2 formulas kept as comments (error 813)"), (command, lines)
    for file in "pasted.tfp12", "created.tfp12":
        bodies = re.findall(r"<Text><!\[CDATA\[(.*?)\]\]></Text>", tessaform("copy", file, "functions").stdout)
        assert sorted(bodies) == ["/* Gone::X + x */", "/* Missing ( x ) + Twice ( x ) */"], (file, bodies)


def test_a_pasted_script_finds_the_scripts_and_layouts_that_its_document_brings_after_it(tessaform):
    # Caller performs Callee, which the document writes after it, and Goer goes to a layout of the same document.
    os.mkdir("source")
    tessaform("create", "source/db.tfp12")
    layout = re.sub(r'<Layout id="[0-9]+" name="db"', '<Layout id="50" name="Second"',
                    tessaform("copy", "source/db.tfp12", "layouts").stdout)
    tessaform("paste", "source/db.tfp12", stdin=layout)
    tessaform("paste", "source/db.tfp12", stdin=(
        '<tfxmlsnippet type="TFObjectList"><Script id="1" name="Caller">'
        '<Step enable="True" id="1" name="Perform Script"><Script id="2" name="Callee"></Script></Step>'
        '<Step enable="True" id="103" name="Exit Script"><Calculation>Get ( ScriptResult ) &amp; "!"</Calculation>'
        '</Step></Script><Script id="2" name="Callee"><Step enable="True" id="103" name="Exit Script">'
        '<Calculation>"done"</Calculation></Step></Script><Script id="3" name="Goer">'
        '<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"></LayoutDestination>'
        '<Layout id="50" name="Second"></Layout></Step><Step enable="True" id="103" name="Exit Script">'
        "<Calculation>Get ( LayoutName )</Calculation></Step></Script></tfxmlsnippet>"))
    scripts = tessaform("copy", "source/db.tfp12", "scripts", "Caller", "Callee", "Goer").stdout
    layouts = re.search(r"<LayoutCatalog>.*</LayoutCatalog>",
                        tessaform("copy", "source/db.tfp12", "layouts", "Second").stdout, re.S).group()
    tessaform("save-xml", "source/db.tfp12", "saved.xml")
    # The fixture's file has a table and a layout of the source's names, made apart: the document pastes into it
    # naming only the occurrence of its layout, whose UUID is another there.
    document = scripts.replace("</TFObjectTransfer>", layouts + "</TFObjectTransfer>")
    assert tessaform("paste", "db.tfp12", stdin=document).stderr.splitlines()[1:] == [
        'Skipped the element "TableOccurrenceReference" at /TFObjectTransfer/LayoutCatalog/Layout[@name="Second"]/'
        'TableOccurrenceReference[@name="db"]: the file lacks what it names']
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    # An add-on of the source brings them into another file in the same way.
    tessaform("addon", "pack", "source/db.tfp12", "packages", "--title", "Kit")
    tessaform("create", "installed.tfp12")
    tessaform("addon", "install", "installed.tfp12", "packages/Kit")
    for file in "db.tfp12", "made.tfp12", "installed.tfp12":
        assert tessaform("scripts", file, "Caller").stdout.startswith("1. Perform Script [ “Callee” ]\n"), file
        assert tessaform("scripts", file, "Goer").stdout.startswith("1. Go to Layout [ “Second”"), file
        assert tessaform("run", file, "Caller").stdout == "done!\n", file
        assert tessaform("run", file, "Goer").stdout == "Second\n", file
    # Without the script that it performs, the step names it as what the file lacks.
    tessaform("create", "alone.tfp12")
    alone = tessaform("paste", "alone.tfp12", stdin=tessaform("copy", "source/db.tfp12", "scripts", "Caller").stdout)
    assert alone.stderr.splitlines()[1:] == [
        'Skipped the element "ScriptReference" at /TFObjectTransfer/ScriptCatalog/Script[@name="Caller"]/ObjectList/'
        'Step[@name="Perform Script"]/ParameterValues/List[@name="From list"]/ScriptReference[@name="Callee"]: '
        "the file lacks what it names"]
    # So does a step that goes to a layout that the file lacks.
    alone = tessaform("paste", "alone.tfp12", stdin=tessaform("copy", "source/db.tfp12", "scripts", "Goer").stdout)
    assert alone.stderr.splitlines()[1:] == [
        'Skipped the element "LayoutReference" at /TFObjectTransfer/ScriptCatalog/Script[@name="Goer"]/ObjectList/'
        'Step[@name="Go to Layout"]/ParameterValues/LayoutReference/LayoutReference[@name="Second"]: '
        "the file lacks what it names"]


def test_a_fields_formula_finds_what_its_document_brings_after_the_tables(tessaform, office):
    # Invoices::Salary reads Staff::Salary through the relationships; the tables come before their occurrences.
    def members(*words):
        document = tessaform("copy", office, *words).stdout
        return re.search(r"<TFObjectTransfer[^>]*>(.*)</TFObjectTransfer>", document, re.S).group(1)

    document = tessaform("copy", office, "tables", "Invoices").stdout
    head = re.match(r"<TFObjectTransfer[^>]*>", document).group()
    document = (head + members("RelationshipCatalog") + members("tables", "Customers", "Invoices", "Payroll")
                + members("TableOccurrenceCatalog", "Customers", "Invoices", "Payroll", "Staff") + "</TFObjectTransfer>")
    assert "Staff::Salary" in document
    # So does Invoices::City, which looks up Customers::City through the occurrences.
    lookup = re.compile(r'<Looked_up [^>]*><FieldReference [^>]*name="City"[^>]*><TableOccurrenceReference [^>]*'
                        r'name="Customers"[^>]*></TableOccurrenceReference></FieldReference><Context>'
                        r'<TableOccurrenceReference [^>]*name="Invoices"')
    assert lookup.search(document)
    shutil.copy("db.tfp12", "before.tfp12")
    shutil.copy("db.tfp12", "bare.tfp12")
    tessaform("save-xml", "before.tfp12", "before.xml")
    assert len(tessaform("paste", "db.tfp12", stdin=document).stderr.splitlines()) == 1
    assert "<![CDATA[Staff::Salary]]>" in tessaform("copy", "db.tfp12", "tables", "Invoices").stdout
    assert lookup.search(tessaform("copy", "db.tfp12", "tables", "Invoices").stdout)
    # A lookup through occurrences that neither the document nor the file has is named where it stands.
    table = head + members("tables", "Invoices") + "</TFObjectTransfer>"
    lines = tessaform("paste", "bare.tfp12", stdin=table, status=3).stderr.splitlines()
    assert 'Skipped the element "Looked_up" at /TFObjectTransfer/BaseTableCatalog/BaseTable[@name="Invoices"]' \
           '/FieldCatalog/ObjectList/Field[@name="City"]/AutoEnter/Looked_up, and at 1 more place: the file lacks' \
           ' what it names' in lines, lines
    # A formula that calls a custom function of the document, which goes in after the tables.
    tessaform("paste", "db.tfp12", stdin=(
        '<TFObjectTransfer version="1"><BaseTableCatalog><BaseTable id="700" name="Doubled"><FieldCatalog>'
        '<ObjectList membercount="1"><Field id="1" name="Answer" fieldtype="Calculated" datatype="Number"><Calculation>'
        "<Text><![CDATA[Twice ( 21 )]]></Text></Calculation></Field></ObjectList></FieldCatalog></BaseTable>"
        '</BaseTableCatalog><CustomFunctionsCatalog><CustomFunction id="1" name="Twice" access="All"><Calculation>'
        '<Text><![CDATA[x * 2]]></Text></Calculation><ObjectList membercount="1"><Parameter name="x"/></ObjectList>'
        "</CustomFunction></CustomFunctionsCatalog></TFObjectTransfer>"))
    assert "<![CDATA[Twice ( 21 )]]>" in tessaform("copy", "db.tfp12", "tables", "Doubled").stdout
    # A patch adds the tables with their fields before the occurrences, relationships and functions too, as does an
    # add-on of the file.
    tessaform("save-xml", "db.tfp12", "after.xml")
    tessaform("patch", "before.xml", "after.xml", "patch.xml")
    assert len(tessaform("apply", "before.tfp12", "patch.xml").stderr.splitlines()) == 1
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Kit")
    tessaform("create", "installed.tfp12")
    tessaform("addon", "install", "installed.tfp12", "packages/Kit")
    for file in "before.tfp12", "installed.tfp12":
        assert "<![CDATA[Staff::Salary]]>" in tessaform("copy", file, "tables", "Invoices").stdout, file
        assert "<![CDATA[Twice ( 21 )]]>" in tessaform("copy", file, "tables", "Doubled").stdout, file
        assert lookup.search(tessaform("copy", file, "tables", "Invoices").stdout), file


def test_a_fields_value_list_is_found_where_its_document_brings_it_after_the_tables(tessaform):
    # Pay::Kind validates as a member of Kinds; the value lists go in after the tables, since they name fields.
    tessaform("create", "source.tfp12")
    for copy in "apply.tfp12", "bare.tfp12", "bare-apply.tfp12":
        shutil.copy("source.tfp12", copy)
    tessaform("save-xml", "source.tfp12", "empty.xml")
    tessaform("paste", "source.tfp12", stdin=(
        '<tfxmlsnippet type="TFObjectList"><ValueList id="1" name="Kinds"><Source value="Custom"/><CustomValues>'
        "<Text>Cash</Text></CustomValues></ValueList></tfxmlsnippet>"))
    tessaform("paste", "source.tfp12", stdin=(
        '<TFObjectTransfer version="1"><BaseTableCatalog><BaseTable id="700" name="Pay"><FieldCatalog>'
        '<ObjectList membercount="1"><Field id="1" name="Kind" fieldtype="Normal" datatype="Text"><Validation '
        'type="Always"><ValueListReference id="1" name="Kinds"/></Validation></Field></ObjectList></FieldCatalog>'
        "</BaseTable></BaseTableCatalog></TFObjectTransfer>"))
    rule = re.compile(r'<Validation [^>]*><ValueListReference [^>]*name="Kinds"')

    def members(*words):
        document = tessaform("copy", "source.tfp12", *words).stdout
        return re.search(r"<TFObjectTransfer[^>]*>(.*)</TFObjectTransfer>", document, re.S).group(1)

    head = re.match(r"<TFObjectTransfer[^>]*>", tessaform("copy", "source.tfp12", "tables", "Pay").stdout).group()
    table = head + members("tables", "Pay") + "</TFObjectTransfer>"
    assert rule.search(table)
    tessaform("save-xml", "source.tfp12", "source.xml")
    tessaform("patch", "empty.xml", "source.xml", "patch.xml")
    tessaform("addon", "pack", "source.tfp12", "packages", "--title", "Kit")
    for road, words, stdin in [
            ("paste", ["paste", "{}"],
             head + members("value-lists") + members("tables", "Pay") + "</TFObjectTransfer>"),
            ("create", ["create", "{}", "--from", "source.xml"], None),
            ("apply", ["apply", "{}", "patch.xml"], None),
            ("addon", ["addon", "install", "{}", "packages/Kit"], None)]:
        file = f"{road}.tfp12"
        if road in ("paste", "addon"):
            tessaform("create", file)
        lines = tessaform(*[word.format(file) for word in words], stdin=stdin).stderr.splitlines()
        assert [line for line in lines if "Skipped" in line] == [], (road, lines)
        assert rule.search(tessaform("copy", file, "tables", "Pay").stdout), road
    # A list that neither the document nor the file has is named where the document names it.
    with open("patch.xml", encoding="utf-8") as saved:
        patch = re.sub(r"<ValueListCatalog.*?</ValueListCatalog>", "", saved.read(), flags=re.S)
    root = re.search(r"<(\w+)[^>]*>", patch).group(1)
    reference = ('BaseTableCatalog/BaseTable[@name="Pay"]/FieldCatalog/ObjectList/Field[@name="Kind"]/Validation'
                 '/ValueListReference[@name="Kinds"]')
    for words, document, place in [(["paste", "bare.tfp12"], table, f"/TFObjectTransfer/{reference}"),
                                   (["apply", "bare-apply.tfp12"], patch, f"/{root}/Structure/AddAction/{reference}")]:
        lines = tessaform(*words, stdin=document).stderr.splitlines()
        skipped = f'Skipped the element "ValueListReference" at {place}: the file lacks what it names'
        assert lines[1:] == [skipped], lines
        assert not rule.search(tessaform("copy", words[1], "tables", "Pay").stdout), words


FIELDS = '/DEVodovizIravPatch/Structure/AddAction/FieldsForTables/FieldCatalog/ObjectList/Field[@name="Total"]'


BOOLEAN = "True or False"


@pytest.mark.parametrize("edit, attribute, place, words", [
    ('fieldtype="Calculatd"', "fieldtype", "", "Normal, Calculated or Summary"),
    ('fieldtype="Summary" datatype="Number"><SummaryInfo operation="Totl"></SummaryInfo', "operation", "/SummaryInfo",
     "RunningTotal, Total, WeightedAverage, Average, RunningCount, Count, Minimum, Maximum, StdDeviationByPopulation, "
     "StdDeviation, FractionalSubtotal, Fractional or List"),
    ('fieldtype="Normal" datatype="Text"><Validation type="Allways"></Validation', "type", "/Validation",
     "Always or OnlyDuringDataEntry"),
    ('fieldtype="Normal" datatype="Text"><Storage index="Full"></Storage', "index", "/Storage", "None, Minimal or All"),
    # A boolean reads as if the word were not there, not as False.
    ('fieldtype="Normal" datatype="Text"><Validation notEmpty="Ture"></Validation', "notEmpty", "/Validation", BOOLEAN),
    ('fieldtype="Normal" datatype="Text"><Validation allowOverride="Flase"></Validation', "allowOverride",
     "/Validation", BOOLEAN),
    ('fieldtype="Normal" datatype="Text"><Storage global="yes"></Storage', "global", "/Storage", BOOLEAN),
])
def test_a_word_that_its_attribute_does_not_take_is_named_as_the_word_it_is(tessaform, shop, edit, attribute, place,
                                                                             words):
    word = re.findall(r'"([^"]*)"', edit)[-1]
    field = f'<Field name="Total" {edit}><Calculation><Text>1</Text></Calculation></Field>'
    patch = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
             f'<BaseTableReference name="Customers"/><ObjectList>{field}</ObjectList></FieldCatalog></FieldsForTables>'
             "</AddAction></Structure></DEVodovizIravPatch>")
    lines = tessaform("apply", shop, stdin=patch).stderr.splitlines()
    assert (f'Read the attribute "{attribute}" at {FIELDS}{place}/@{attribute} as if it were not there: "{word}" is '
            f"not a word that it takes; it takes {words}") in lines, lines


def test_a_switch_of_a_snippets_step_given_a_word_that_it_does_not_take_is_named_with_its_script_and_step(tessaform):
    """Such a switch goes in as off, as before; the paste names it, so that a loop that was to exit does not run on
    unseen."""
    snippet = ('<tfxmlsnippet type="TFObjectList"><Script name="Walk"><Step enable="True" id="71" name="Loop"/>'
               '<Step enable="True" id="16" name="Go to Record"><NoInteract state="True"/><Exit state="Ture"/>'
               '<RowPageLocation value="Next"/></Step><Step enable="True" id="73" name="End Loop"/>'
               '<Step enable="True" id="75" name="Commit Record"><NoInteract state="yes"/></Step></Script>'
               "</tfxmlsnippet>")
    lines = tessaform("paste", "db.tfp12", stdin=snippet).stderr.splitlines()
    assert lines[1:] == [
        'Walk::2::Go to Record: Read the switch "Exit" as False: "Ture" is not a word that it takes; it takes True or '
        "False.",
        'Walk::4::Commit Record: Read the switch "NoInteract" as False: "yes" is not a word that it takes; it takes '
        "True or False."], lines
    assert tessaform("scripts", "db.tfp12", "Walk").stdout.splitlines()[1] == "2. Go to Record [ No dialog; Next ]"


@pytest.mark.parametrize("words, written, place", [
    (["tables", "Customers"], 'notEmpty="False"',
     'BaseTableCatalog/BaseTable[@name="Customers"]/FieldCatalog/ObjectList/Field[@name="ID"]/Validation/@notEmpty'),
    (["scripts", "Greet"], 'runwithfullaccess="False"',
     'ScriptCatalog/Script[@name="Greet"]/Options/@runwithfullaccess'),
    (["scripts", "Fail"], 'type="With dialog" position="159" value="True"',
     'ScriptCatalog/Script[@name="Fail"]/ObjectList/Step[@name="Print"]/ParameterValues/Boolean/@value'),
])
def test_a_boolean_that_is_neither_of_its_words_is_named_on_a_paste(tessaform, shop, words, written, place):
    copied = tessaform("copy", shop, *words).stdout
    assert written in copied
    attribute = re.findall(r"(\w+)=", written)[-1]
    misspelt = written.rsplit("=", 1)[0] + '="Ture"'
    lines = tessaform("paste", "db.tfp12", stdin=copied.replace(written, misspelt, 1)).stderr.splitlines()
    assert (f'Read the attribute "{attribute}" at /TFObjectTransfer/{place} as if it were not there: "Ture" is not a '
            f"word that it takes; it takes {BOOLEAN}") in lines, lines


def test_a_calculation_whose_enable_is_no_word_that_it_takes_is_on_as_without_it(tessaform, shop):
    """A calculation without "enable" is on; one whose "enable" is misspelt is read as without it."""
    field = ('<Field name="Kind" fieldtype="Normal" datatype="Text"><AutoEnter type="Calculated"><Calculated '
             'enable="Ture"><Calculation><Text>"A"</Text></Calculation></Calculated></AutoEnter><Validation '
             'type="Always"><Calculated enable="Flase"><Calculation><Text>1</Text></Calculation></Calculated>'
             "</Validation></Field>")
    patch = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
             f'<BaseTableReference name="Customers"/><ObjectList>{field}</ObjectList></FieldCatalog></FieldsForTables>'
             "</AddAction></Structure></DEVodovizIravPatch>")
    tessaform("apply", shop, stdin=patch)
    copied = tessaform("copy", shop, "tables", "Customers").stdout
    kind = copied[copied.index('name="Kind"'):]
    kind = kind[:kind.index("</Field>")]
    assert '<AutoEnter type="Calculated"' in kind, kind
    assert re.findall(r'<Calculated enable="(\w+)"', kind) == ["True", "True"], kind


def test_a_field_whose_datatype_is_no_word_that_it_takes_is_refused_on_every_road(tessaform, shop):
    """datatype="Bogus" would make a field of no type: paste, create --from and apply refuse it, naming the words that
    the attribute takes, and change no file. "" and "Invalid", which our writers write for a type that they cannot
    name, go in."""
    written = 'name="City" fieldtype="Normal" datatype="Text"'
    taken = "is not a word that it takes; it takes Text, Number, Date, Time, Timestamp, Binary or Boolean. (error 408)"
    table = 'BaseTableCatalog/BaseTable[@name="Customers"]/FieldCatalog/ObjectList/Field[@name="City"]/@datatype'
    copied = tessaform("copy", shop, "tables", "Customers").stdout
    tessaform("save-xml", shop, "shop.xml")
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    assert written in copied and written in saved
    root = re.search(r"<(\w+)", saved).group(1)
    before, shop_before = digest("db.tfp12"), digest(shop)
    for word in ("Bogus", "Nmber"):
        bogus = written.replace('"Text"', f'"{word}"')
        line = tessaform.fails("paste", "db.tfp12", stdin=copied.replace(written, bogus), code=408,
                               naming=f'Field "City" was not created: "{word}" at /TFObjectTransfer/{table} ')
        assert line.endswith(taken), line
        pathlib.Path("bogus.xml").write_text(saved.replace(written, bogus), encoding="utf-8")
        line = tessaform.fails("create", "made.tfp12", "--from", "bogus.xml", code=408,
                               naming=f'Field "City" was not created: "{word}" at /{root}/')
        assert line.endswith(taken), line
        assert not pathlib.Path("made.tfp12").exists()
        field = f'<Field name="Kind" fieldtype="Normal" datatype="{word}"></Field>'
        patch = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
                 f'<BaseTableReference name="Customers"/><ObjectList>{field}</ObjectList></FieldCatalog>'
                 "</FieldsForTables></AddAction></Structure></DEVodovizIravPatch>")
        line = tessaform.fails("apply", shop, stdin=patch, code=408, naming='Field "Kind" was not created: ')
        assert line.endswith(taken), line
        # A table that brings its fields fails with the field that it refuses.
        patch = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><BaseTableCatalog><BaseTable name="Clients">'
                 f"<FieldCatalog><ObjectList>{field}</ObjectList></FieldCatalog></BaseTable></BaseTableCatalog>"
                 "</AddAction></Structure></DEVodovizIravPatch>")
        line = tessaform.fails("apply", shop, stdin=patch, code=408, naming='Field "Kind" was not created: ')
        assert line.endswith(taken), line
    assert digest("db.tfp12") == before and digest(shop) == shop_before
    for number, word in enumerate(("", "Invalid")):
        target = f"invalid{number}.tfp12"
        tessaform("create", target)
        pasted = tessaform("paste", target, stdin=copied.replace(written, written.replace('"Text"', f'"{word}"')))
        assert pasted.stderr.splitlines()[1:] == [], pasted.stderr
        assert 'name="City" fieldtype="Normal" datatype="Invalid"' in tessaform("copy", target, "tables").stdout


@pytest.mark.parametrize("snippet, line", [
    ('<ValueList id="1" nmae="Kinds"><Source value="Custom"/></ValueList>', 'ValueList: "nmae" is not valid here.'),
    ('<Script name="S"><Step enable="True" id="16" name="Go to Record"><NoInteract stat="True"/>'
     '<RowPageLocation value="First"/></Step></Script>', 'S::1::Go to Record::NoInteract: "stat" is not valid here.'),
    ('<Script name="S"><Step enable="True" id="16" name="Go to Record"><NoInteract state="True"/>'
     '<RowPageLocation vale="First"/></Step></Script>', 'S::1::Go to Record::RowPageLocation: "vale" is not valid here.'),
])
def test_a_snippet_whose_member_misspells_an_attribute_names_the_member_and_the_attribute(tessaform, snippet, line):
    before = pathlib.Path("db.tfp12").read_bytes()
    tessaform.fails("paste", "db.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{snippet}</tfxmlsnippet>',
                    code=11, naming=line)
    assert pathlib.Path("db.tfp12").read_bytes() == before


def test_an_attribute_that_nothing_reads_is_named_in_either_grammar(tessaform, shop, office):
    # A misspelt attribute takes its default, or leaves the step without what it names: each is named where it stands.
    variable = ('<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[1]]></Calculation>'
                '</Value><Repetition><Calculation><![CDATA[1]]></Calculation></Repetition><Name vale="$x"></Name>'
                '</Step><Step enabel="True" id="89" name="Comment"></Step>')
    snippet = f'<tfxmlsnippet type="TFObjectList"><Script name="V">{variable}</Script></tfxmlsnippet>'
    script = '/tfxmlsnippet/Script[@name="V"]'
    tables = tessaform("copy", shop, "tables", "Customers", "--classic").stdout
    assert '<Storage autoIndex="True"' in tables
    layout = re.sub(r'<Layout id="[0-9]+" name="Customers"', '<Layout id="50" name="Pasted"',
                    tessaform("copy", shop, "layouts", "Customers").stdout)
    objects = '/TFObjectTransfer/LayoutCatalog/Layout[@name="Pasted"]/PartsList/Part/ObjectList'
    for document, skipped in [
            (snippet, [f'Skipped the attribute "vale" at {script}/Step[@name="Set Variable"]/Name/@vale',
                       f'Skipped the attribute "enabel" at {script}/Step[@name="Comment"]/@enabel']),
            (tables.replace('<Storage autoIndex="True"', '<Storage autoIndx="True"', 1),
             ['Skipped the attribute "autoIndx" at /tfxmlsnippet/BaseTable[@name="Customers"]/FieldCatalog'
              '/Field[@name="ID"]/Storage/@autoIndx']),
            (layout.replace('<Bounds top="10"', '<Bounds tpo="10"', 1),
             [f'Skipped the attribute "tpo" at {objects}/LayoutObject[@name="id"]/Bounds/@tpo'])]:
        tessaform("create", "into.tfp12")
        lines = tessaform("paste", "into.tfp12", stdin=document).stderr.splitlines()
        lines = [line for line in lines if not lacks_what_layouts_name(line)]
        assert lines[0].startswith("Pasted") and lines[1:] == [f"{line}: nothing reads it there" for line in skipped]
        os.remove("into.tfp12")
    # A file's own documents name none of theirs: a copy in either grammar, a saved file made again and an add-on.
    tessaform("save-xml", shop, "saved.xml")
    assert "Skipped the attribute" not in tessaform("create", "made.tfp12", "--from", "saved.xml").stderr
    for file, words, catalogs in [(shop, [], ["scripts", "layouts", "privileges"]),
                                  (office, [], ["functions", "scripts", "layouts"]),
                                  (shop, ["--classic"], ["tables", "scripts"]),
                                  (office, ["--classic"], ["tables", "functions", "scripts"])]:
        for catalog in catalogs:
            tessaform("create", "copy.tfp12")
            # Beside the new file's own layout, which has the first id.
            copied = re.sub(r'<Layout id="([0-9]+)"', r'<Layout id="5\1"', tessaform("copy", file, catalog, *words).stdout)
            # A new file lacks what the scripts name, whose formulas it keeps as comments (status 3).
            pasting = tessaform.start("paste", "copy.tfp12")
            said = pasting.communicate(copied, timeout=300)[1]
            assert pasting.returncode in (0, 3) and "Skipped the attribute" not in said, (catalog, words, said)
            os.remove("copy.tfp12")


def test_a_theme_of_any_number_of_rules_is_pasted_whole(tessaform):
    import tinycss2
    theme = tessaform("copy", "db.tfp12", "themes").stdout
    own = re.search(r"<CSS><!\[CDATA\[(.*?)\]\]></CSS>", theme, re.S).group(1)
    # A theme of its own, holding thousands of named styles as well as all of the built-in theme's rules.
    extra = "".join(f"edit_box.S{i}:normal .self\n{{\n\tcolor: rgba(1%,2%,3%,1);\n}}\n" for i in range(6000))
    theme = theme.replace("<CSS><![CDATA[", "<CSS><![CDATA[" + extra, 1)
    theme = theme.replace('name="com.tessaform.theme.harbor"', 'name="custom.many"').replace('Display="Harbor"', 'Display="Many"')
    theme = re.sub(r' defaultTheme="True" id="1"', "", theme)
    theme = re.sub(r">[0-9A-F-]{36}</UUID>", ">0C0FFEE0-0000-4000-8000-000000000001</UUID>", theme, count=1)
    tessaform("paste", "db.tfp12", stdin=theme)
    copied = tessaform("copy", "db.tfp12", "themes").stdout
    sheets = re.findall(r'<Theme Display="([^"]*)".*?<CSS><!\[CDATA\[(.*?)\]\]></CSS>', copied, re.S)
    rules = {name: tinycss2.parse_stylesheet(css, skip_whitespace=True, skip_comments=True) for name, css in sheets}
    count = len(tinycss2.parse_stylesheet(own, skip_whitespace=True, skip_comments=True))
    assert len(rules["Harbor"]) == count
    assert len(rules["Many"]) == count + 6000
    assert all(rule.type == "qualified-rule" for rule in rules["Many"])


def test_a_refused_paste_names_the_account_by_its_name_and_the_document_by_its_file(tessaform, office):
    pathlib.Path("accounts.xml").write_text(tessaform("copy", office, "accounts").stdout, encoding="utf-8")
    before = digest(office)
    line = tessaform.fails("paste", office, "accounts.xml", code=10016, naming=f'Document "{os.getcwd()}/accounts.xml"')
    assert ': Account "Admin" was not created: the file holds it already, under its id.' in line, line
    assert digest(office) == before
