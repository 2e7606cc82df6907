import hashlib
import os
import pathlib
import random
import re
import shutil
import subprocess
import unicodedata
import xml.etree.ElementTree as ElementTree

import pytest

CHANGE_SHOP = pathlib.Path(os.environ["TF_BUILD_DIR"]).resolve() / "tests/bin/change_shop"


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def one_new_script(saved, root):
    """The saved document cut down to its script Shout, as a new script Hello with an id of its own."""
    tree = ElementTree.parse(saved)
    add = tree.getroot().find("Structure/AddAction")
    for catalog in list(add):
        if catalog.tag not in ("ScriptCatalog", "StepsForScripts"):
            add.remove(catalog)
    for script in list(add.find("ScriptCatalog")):
        if script.tag == "Script" and script.get("name") != "Shout":
            add.find("ScriptCatalog").remove(script)
        elif script.tag == "Script":
            script.set("name", "Hello")
            script.set("id", "90")
    for steps in list(add.find("StepsForScripts")):
        reference = steps.find("ScriptReference")
        if reference is None or reference.get("name") != "Shout":
            add.find("StepsForScripts").remove(steps)
        else:
            reference.set("name", "Hello")
            reference.set("id", "90")
    tree.getroot().tag = root
    tree.write(f"{root}.xml", encoding="utf-8", xml_declaration=True)
    return f"{root}.xml"


@pytest.fixture
def made(tessaform, shop):
    """A file made from the saved shop, so that it has the shop's ids."""
    tessaform("save-xml", shop, "shop.xml")
    tessaform("create", "made.tfp12", "--from", "shop.xml")
    return "made.tfp12"


@pytest.mark.parametrize("root", ["TFSaveAsXML", "TFDynamicTemplate", "DEVodovizIravPatch"])
def test_a_document_of_each_kind_brings_its_members(tessaform, made, root):
    document = one_new_script("shop.xml", root)
    applied = tessaform("apply", made, document)
    assert f'Applied "{pathlib.Path(document).absolute()}"' in applied.stderr
    assert tessaform("scripts", made).stdout.split()[-1] == "Hello"
    assert tessaform("run", made, "Hello", "é").stdout.startswith("É\n")
    # Once more, from standard input: the script is there now.
    again = tessaform.fails("apply", made, stdin=pathlib.Path(document).read_text(), code=10016, naming='"-"')
    assert "Script " in again
    # Only a saved file's clash points to a creation from it.
    assert ("--from DOCUMENT" in again) == (root == "TFSaveAsXML")


GUESSED_RIGHTS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>
<FieldsForTables><FieldCatalog><BaseTableReference name="Invoices"/><ObjectList>
<Field name="Twice" fieldtype="Calculated" datatype="Number"><Calculation><Text>Amount * 2</Text></Calculation>
<Widget kind="slider"><Range/></Widget></Field></ObjectList></FieldCatalog></FieldsForTables>
<PrivilegeSetsCatalog><ObjectList>
<PrivilegeSet id="10" name="Clerks"><access><Records><Table name="Invoices" View="True"/></Records>
<Tables><Table name="Invoices" access="ReadOnly"/></Tables><Fields><Field name="Invoices::Amount"/></Fields></access>
<TableAccess table="Invoices" view="True"/></PrivilegeSet>
<PrivilegeSet id="11" name="Temps"><access><Tables/></access></PrivilegeSet>
</ObjectList></PrivilegeSetsCatalog></AddAction><ModifyAction><Layout name="Invoices"/></ModifyAction></Structure>
<Scripting/></DEVodovizIravPatch>"""


OPEN_TO_ALL = ('The account "Admin" has full access and no password, and is the default login: whoever opens the '
               'file without an account has full access')


def without_password(name):
    return f'The account "{name}" has full access and no password: whoever signs in with its name has full access'


def test_what_an_apply_skips_is_named_with_its_place_once_for_each_name(tessaform, made):
    pathlib.Path("guessed.xml").write_text(GUESSED_RIGHTS)
    lines = tessaform("apply", made, "guessed.xml").stderr.splitlines()
    sets = "/DEVodovizIravPatch/Structure/AddAction/PrivilegeSetsCatalog/ObjectList"
    assert lines[0].startswith('Applied "') and lines[-3:] == [
        'Added the privilege set "Clerks"', 'Added the privilege set "Temps"', OPEN_TO_ALL], lines

    def said(element, place, more=""):
        name = element.split("[")[0]
        return f'Skipped the element "{name}" at {place}/{element}{more}: nothing reads it there'

    clerks = f'{sets}/PrivilegeSet[@name="Clerks"]'
    assert lines[1:-3] == [
        said("Widget", "/DEVodovizIravPatch/Structure/AddAction/FieldsForTables/FieldCatalog/ObjectList"
                       '/Field[@name="Twice"]'),
        said('Table[@name="Invoices"]', f"{clerks}/access/Records"),
        said("Tables", f"{clerks}/access", ", and at 1 more place"),
        said("Fields", f"{clerks}/access"),
        said("TableAccess", clerks),
        said('Layout[@name="Invoices"]', "/DEVodovizIravPatch/Structure/ModifyAction"),
        said("Scripting", "/DEVodovizIravPatch"),
    ], lines
    # What was read came in all the same.
    assert 'name="Twice"' in tessaform("copy", made, "fields", "Invoices::Twice").stdout


def test_a_failed_apply_changes_no_file_and_says_why(tessaform, made):
    document = pathlib.Path(one_new_script("shop.xml", "DEVodovizIravPatch")).read_text()
    before = digest(made)
    for seed in range(5):
        data = bytearray(document.encode())
        data[random.Random(seed).randrange(1, len(data) - 1)] = 0xFF
        pathlib.Path("bad.xml").write_bytes(bytes(data))
        assert "not valid UTF-8" in tessaform.fails("apply", made, "bad.xml", code=17, naming="bad.xml")
    tessaform.fails("apply", made, stdin=document[:len(document) // 2], code=718, naming='"-"')
    # The whole saved file again: its members have the ids that the file's own members have.
    clash = tessaform.fails("apply", made, "shop.xml", code=10016, naming="shop.xml")
    assert "was not created" in clash and "tessaform create NEW --from DOCUMENT" in clash
    # A new file has members under those ids too, and the error says what brings a saved file in.
    fresh = digest("db.tfp12")
    clash = tessaform.fails("apply", "db.tfp12", "shop.xml", code=10016, naming="shop.xml")
    assert "even a new one" in clash and "tessaform create NEW --from DOCUMENT" in clash
    assert digest("db.tfp12") == fresh
    copied = tessaform("copy", made, "scripts").stdout
    assert "no template document" in tessaform.fails("apply", made, stdin=copied, code=700, naming='"-"')
    tessaform.fails("apply", made, "absent.xml", code=100, naming="absent.xml")
    tessaform.fails("apply", "absent.tfp12", "shop.xml", code=100, naming="absent.tfp12")
    assert digest(made) == before
    assert not pathlib.Path("absent.tfp12").exists()
    assert not [path for path in pathlib.Path(".").iterdir() if path.name.startswith(".tessaform")]


def test_apply_asks_for_the_right_to_change_the_schema(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    before = digest(shop)
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("apply", shop, one_new_script("shop.xml", "TFSaveAsXML"), "--account", "Reader", code=9,
                    naming='"Reader"')
    assert digest(shop) == before
    tessaform("apply", status=2)


def identity_aside(path):
    """The document without what each file gives its members anew: the times and the UUIDs, and the hashes of them."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    text = re.sub(r' (timestamp|File|UUID|modifications|accountName|userName|hash)="[^"]*"', "", text)
    text = re.sub(r"<UUID[^>]*>[^<]*</UUID>", "<UUID/>", text)
    return re.sub(r"<SourceUUID>[^<]*</SourceUUID>", "", text)


def test_a_solution_kept_under_git_is_patched_to_its_later_save(tessaform, shop):
    git = lambda *words: subprocess.run(["git", "-C", "solution", "-c", "user.name=t", "-c", "user.email=t@t", *words],
                                        check=True, capture_output=True, text=True)
    pathlib.Path("solution").mkdir()
    git("init", "-q")
    tessaform("save-xml", shop, "solution/shop.xml")
    git("add", "-A")
    git("commit", "-qm", "first")
    # The first save, made into a file of its own: the copy that the patch brings up to date.
    tessaform("create", "deployed.tfp12", "--from", "solution/shop.xml")

    pathlib.Path("hello.xml").write_text(tessaform("copy", shop, "scripts", "Greet").stdout
                                         .replace('name="Greet"', 'name="Hello"').replace('id="1"', 'id="90"', 1))
    tessaform("paste", shop, "hello.xml")
    tessaform("save-xml", shop, "solution/shop.xml")
    assert "shop.xml" in git("diff", "--stat").stdout
    git("commit", "-qam", "second")
    pathlib.Path("old.xml").write_text(git("show", "HEAD~1:shop.xml").stdout)

    made = tessaform("patch", "old.xml", "solution/shop.xml", "upgrade.xml")
    assert 'Wrote the patch "' in made.stderr
    assert pathlib.Path("upgrade.xml").read_text().count("<Script ") >= 1
    tessaform("apply", "deployed.tfp12", "upgrade.xml")
    assert tessaform("run", "deployed.tfp12", "Hello").stdout == tessaform("run", shop, "Hello").stdout
    # Applied a second time, the patch finds its script in the file, and says so in words.
    again = tessaform.fails("apply", "deployed.tfp12", "upgrade.xml", code=10016, naming="upgrade.xml")
    assert 'Script "Hello" was not created: the file holds it already, under its id.' in again, again
    assert "UUID" not in again
    # The patched file is the solution of the later save: the same as a file created anew from it.
    tessaform("create", "anew.tfp12", "--from", "solution/shop.xml")
    tessaform("save-xml", "anew.tfp12", "anew.xml")
    tessaform("save-xml", "deployed.tfp12", "deployed.xml")
    assert identity_aside("deployed.xml") == identity_aside("anew.xml")
    assert tessaform("scripts", "deployed.tfp12").stdout == tessaform("scripts", shop).stdout


def test_patch_errors(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    tessaform.fails("patch", "absent.xml", "shop.xml", "p.xml", code=100, naming="absent.xml")
    pathlib.Path("copied.xml").write_text(tessaform("copy", shop, "scripts").stdout)
    assert "no saved file" in tessaform.fails("patch", "shop.xml", "copied.xml", "p.xml", code=700, naming="copied.xml")
    pathlib.Path("half.xml").write_text(pathlib.Path("shop.xml").read_text()[:5000])
    tessaform.fails("patch", "half.xml", "shop.xml", "p.xml", code=718, naming="half.xml")
    pathlib.Path("p.xml").mkdir()
    tessaform.fails("patch", "shop.xml", "shop.xml", "p.xml", code=800, naming="p.xml")
    assert not [path for path in pathlib.Path(".").iterdir() if path.name.startswith(".tessaform")]
    tessaform("patch", "shop.xml", "shop.xml", status=2)
    # A patch never takes the place of a save that it is made from, by its name or through another.
    pathlib.Path("later.xml").write_bytes(pathlib.Path("shop.xml").read_bytes())
    os.symlink("shop.xml", "link.xml")
    os.link("later.xml", "same.xml")
    saves = {name: pathlib.Path(name).read_bytes() for name in ("shop.xml", "later.xml")}
    for target in ("shop.xml", "later.xml", "link.xml", "same.xml"):
        line = tessaform.fails("patch", "shop.xml", "later.xml", target, code=803, naming=target)
        assert line.endswith("The file is in use: the patch is made from it (error 803)"), line
    assert {name: pathlib.Path(name).read_bytes() for name in saves} == saves


def test_patch_compares_each_script_as_the_saves_have_it(tessaform, shop):
    """The old save's members are kept only as digests of what is compared, and the new save's unchanged steps too:
    the patch still tells each difference, and only those."""
    tessaform("save-xml", shop, "shop.xml")
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    steps = re.search(r"<StepsForScripts.*?</StepsForScripts>", saved, re.S)
    greet = re.search(r'<Script><ScriptReference[^>]* name="Greet"[^>]*UUID="([^"]+)".*?</Script>', steps.group())

    def in_steps(old, new):
        return saved[:steps.start()] + steps.group().replace(old, new, 1) + saved[steps.end():]

    # A late xml:id makes the parser build its tree again, without folding.
    late = saved.rfind("<UUID", 0, saved.rfind("</Structure>"))
    rebuilt = saved[:late] + '<UUID xml:id="late"' + saved[late + len("<UUID"):]
    twice = saved[:steps.start() + greet.end()] + greet.group().replace('"Hello"', '"Bye"') + saved[steps.start() + greet.end():]
    cases = [  # old, new, scripts replaced
        (saved, saved, []),
        (saved, saved.replace('"Hello"', '"HELLO"', 1), [greet[1]]),
        (saved, in_steps('enable="True"', 'ENABLE="TRUE"'), []),
        (in_steps('enable="True"', 'enable="True" self="1"'), saved, []),
        (saved, in_steps('enable="True"', 'self="2" enable="True"'), []),
        (rebuilt, rebuilt.replace('"Hello"', '"Hi"', 1), [greet[1]]),
        (rebuilt.replace('"Hello"', '"Hi"', 1), rebuilt, [greet[1]]),
        (twice, saved, [greet[1]]),
        (saved, twice, []),
    ]
    for number, (old, new, replaced) in enumerate(cases):
        pathlib.Path("old.xml").write_text(old, encoding="utf-8")
        pathlib.Path("new.xml").write_text(new, encoding="utf-8")
        tessaform("patch", "old.xml", "new.xml", "p.xml")
        patch = pathlib.Path("p.xml").read_text(encoding="utf-8")
        assert re.findall(r'<replace type="Script" UUID="([^"]+)"', patch) == replaced, number
        assert "<DeleteAction" not in patch and "<AddAction" not in patch, number

    # A script gone and one new: the one deleted, the other added with its steps.
    gone = saved[:steps.start()] + steps.group().replace(greet.group(), "", 1) + saved[steps.end():]
    catalog = re.search(r'<Script id="1" name="Greet">.*?</Script>', gone, re.S)
    gone = gone[:catalog.start()] + gone[catalog.end():]
    pathlib.Path("gone.xml").write_text(gone, encoding="utf-8")
    tessaform("patch", "shop.xml", "gone.xml", "p.xml")
    patch = pathlib.Path("p.xml").read_text(encoding="utf-8")
    assert re.findall(r'<ItemReference type="ScriptReference" UUID="([^"]+)"', patch) == [greet[1]]
    tessaform("patch", "gone.xml", "shop.xml", "p.xml")
    patch = pathlib.Path("p.xml").read_text(encoding="utf-8")
    assert re.findall(r'<replace type="Script" UUID="([^"]+)"', patch) == [greet[1]]
    assert '"Hello"' in patch or "&quot;Hello&quot;" in patch


def spin_steps(path):
    """The steps of the script Spin in a saved document: each one's element, and its own and source UUIDs."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    script = re.search(r'<Script><ScriptReference[^>]* name="Spin".*?</Script>', text, re.S).group()
    source = lambda step: (re.search(r"<SourceUUID>([^<]*)<", step) or [0, ""])[1]
    return [(step, re.search(r"<UUID>([^<]*)</UUID>", step)[1], source(step))
            for step in re.findall(r"<Step .*?</Step>", script, re.S)]


def test_a_patch_of_one_step_keeps_the_identity_of_every_step_it_keeps(tessaform, made):
    """The deployed file's steps know the save's by their source UUIDs: a patch that changes one step of Spin and
    adds one gives the next save of the file one step changed and one more, and every other step as it was."""
    tessaform("save-xml", made, "before.xml")
    before = spin_steps("before.xml")
    print_step = spin_steps("shop.xml")[0][0]
    given = "0A0B0C0D-0000-4000-8000-000000000001"
    added = re.sub(r"<UUID>[^<]*</UUID>", f"<UUID>{given}</UUID>", print_step)

    def edit(text):
        changed = print_step.replace('value="True"', 'value="False"', 1) + added
        return text.replace('<ObjectList membercount="3">' + print_step, '<ObjectList membercount="4">' + changed, 1)

    _, patch = patch_of(tessaform, "shop.xml", edit, "one-step")
    tessaform("apply", made, patch)
    tessaform("save-xml", made, "after.xml")
    after = spin_steps("after.xml")
    assert [own for _, own, _ in after] == [before[0][1], after[1][1], before[1][1], before[2][1]]
    assert after[1][1] not in (given, before[0][1])
    assert [source for _, _, source in after] == [before[0][2], given, before[1][2], before[2][2]]
    bare = lambda step: re.sub(r' (hash|index)="[^"]*"', "", step)
    assert bare(after[0][0]) != bare(before[0][0])
    assert [bare(step) for step, _, _ in after[2:]] == [bare(step) for step, _, _ in before[1:]]


@pytest.mark.parametrize("id, code", [(None, 10), ("0", 14), ("9999", 14)], ids=["missing", "zero", "unknown"])
def test_a_step_whose_id_names_no_step_fails_its_document_and_names_the_step(tessaform, made, id, code):
    """Where the step went without a word and left a script that does nothing, or one that fails only when run."""
    given = "" if id is None else f' id="{id}"'
    said = f'names no step by its id "{id or ""}"'
    copied = tessaform("copy", made, "scripts", "Shout").stdout.replace('name="Shout"', 'name="Hollow"')
    copied = copied.replace('id="2" name="Hollow"', 'id="90" name="Hollow"').replace(' id="103"', given)
    before = digest(made)
    line = tessaform.fails("paste", made, stdin=copied, code=code, naming='The script "Hollow": step 1 ("Exit Script")')
    assert said in line
    # A saved document's step, in a new file.
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    step = re.search(r'<Step [^>]*name="Exit Script"[^>]*>', saved).group()
    unlisted = saved.replace(step, re.sub(r' id="[0-9]+"', given, step), 1)
    pathlib.Path("unlisted.xml").write_text(unlisted, encoding="utf-8")
    assert said in tessaform.fails("create", "new.tfp12", "--from", "unlisted.xml", code=code, naming=said)
    assert not pathlib.Path("new.tfp12").exists()
    # A patch that changes a step.
    _, patch = patch_of(tessaform, "shop.xml", lambda text: text.replace(step, re.sub(r' id="[0-9]+"', given, step), 1),
                        "unlisted")
    assert said in tessaform.fails("apply", made, patch, code=code, naming=said)
    assert digest(made) == before


def test_a_document_that_changes_who_may_do_what_says_so_line_by_line(tessaform, made):
    """A patch that adds a privilege set with an account in it, an extended privilege and a script that runs with
    full access, and describes the shop's set Readers anew: each is named after the summary, once."""
    document = ElementTree.parse(one_new_script("shop.xml", "DEVodovizIravPatch"))
    add = document.getroot().find("Structure/AddAction")
    add.find("ScriptCatalog/Script/Options").set("runwithfullaccess", "True")
    saved = ElementTree.parse("shop.xml").getroot().find("Structure/AddAction")
    sets = saved.find("PrivilegeSetsCatalog")
    readers = next(each for each in sets.find("ObjectList") if each.get("name") == "Readers")
    for each in list(sets.find("ObjectList")):
        sets.find("ObjectList").remove(each)
    clerks = ElementTree.fromstring(ElementTree.tostring(readers))
    clerks.attrib.update({"id": "9", "name": "Clerks"})
    clerks.remove(clerks.find("UUID"))
    sets.find("ObjectList").append(clerks)
    accounts = saved.find("AccountsCatalog")
    reader = next(each for each in accounts.find("ObjectList")
                  if each.find("Authentication/AccountName").text == "Reader")
    for each in list(accounts.find("ObjectList")):
        accounts.find("ObjectList").remove(each)
    reader.set("id", "9")
    reader.remove(reader.find("UUID"))
    reader.find("Authentication/AccountName").text = "Clerk"
    reader.find("PrivilegeSetReference").attrib.update({"id": "9", "name": "Clerks"})
    accounts.find("ObjectList").append(reader)
    extended = saved.find("ExtendedPrivilegesCatalog")
    for each in list(extended.find("ObjectList"))[1:]:
        extended.find("ObjectList").remove(each)
    reports = extended.find("ObjectList/ExtendedPrivilege")
    reports.attrib.update({"id": "20", "name": "tfreports"})
    reports.remove(reports.find("UUID"))
    add.insert(0, sets)
    add.insert(1, extended)
    add.insert(2, accounts)
    described = ElementTree.fromstring(ElementTree.tostring(readers))
    described.find("Description").text = "Readers of the shop"
    replace = ElementTree.SubElement(ElementTree.SubElement(document.getroot().find("Structure"), "ReplaceAction"),
                                     "replace", {"type": "PrivilegeSet", "id": "4", "name": "Readers",
                                                 "UUID": readers.find("UUID").text})
    replace.append(described)
    document.write("rights.xml", encoding="utf-8", xml_declaration=True)

    applied = tessaform("apply", made, "rights.xml").stderr.splitlines()
    assert applied[-7].startswith('Applied "')
    assert applied[-6:] == [
        'Added the account "Clerk"',
        'Changed the privilege set "Readers"',
        'Added the privilege set "Clerks"',
        'Added the extended privilege "tfreports"',
        'The script "Hello" runs with full access',
        OPEN_TO_ALL,
    ]
    # The account came with its set and its password.
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform("scripts", made, "--account", "Clerk")


def test_a_document_that_changes_the_default_login_says_so(tessaform, made):
    """The login that a file opens with when no account is given decides who may do what: an apply names its change,
    once, and the file then opens with the account that the document gave, or asks for one."""
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    as_reader = tessaform("scripts", made, "--account", "Reader").stdout
    del tessaform.environment["TESSAFORM_PASSWORD"]
    document = ElementTree.parse(one_new_script("shop.xml", "DEVodovizIravPatch"))
    for catalog in list(document.getroot().find("Structure/AddAction")):
        document.getroot().find("Structure/AddAction").remove(catalog)
    for login, line in (
            ('<Login type="1"><AccountName>Reader</AccountName><Password>secret</Password></Login>',
             'Changed the default login to the account "Reader"'),
            ('<Login type="-1"></Login>', "Cleared the default login")):
        metadata = document.getroot().find("Metadata/AddAction")
        metadata.remove(metadata.find("Login"))
        metadata.append(ElementTree.fromstring(login))
        document.write("login.xml", encoding="utf-8", xml_declaration=True)
        applied = tessaform("apply", made, "login.xml", "--account", "Admin").stderr.splitlines()
        # Admin is the default login no longer, but still has full access and no password.
        assert applied[-2:] == [line, without_password("Admin")] and applied[-3].startswith('Applied "'), applied
        again = tessaform("apply", made, "login.xml", "--account", "Admin").stderr.splitlines()
        assert again[-1].startswith('Applied "'), again
        if "Reader" in line:
            assert tessaform("scripts", made).stdout == as_reader
    tessaform("scripts", made, status=1)


def test_a_paste_names_the_accounts_and_privilege_sets_it_adds_and_nothing_else(tessaform, shop):
    # The first account of restricted rights leaves the new file's Admin, without a password, open to whoever opens it.
    for catalog, name, lines in ("privileges", "Readers", ['Added the privilege set "Readers"']), (
            "accounts", "Reader", ['Added the account "Reader"', OPEN_TO_ALL]):
        copied = tessaform("copy", shop, catalog, name).stdout
        assert tessaform("paste", "db.tfp12", stdin=copied).stderr.splitlines()[-1 - len(lines):] == [
            'Pasted "-" into "' + str(pathlib.Path("db.tfp12").absolute()) + '"', *lines]
    tessaform("copy", shop, "scripts", "Shout", stdout=open("shout.xml", "w"))
    assert tessaform("paste", "db.tfp12", "shout.xml").stderr.splitlines()[-1].startswith('Pasted "')


def patch_of(tessaform, older, edit, name):
    """The patch from the saved document OLDER to the same document changed by EDIT, a function of its text."""
    text = pathlib.Path(older).read_text(encoding="utf-8")
    pathlib.Path(f"{name}-later.xml").write_text(edit(text), encoding="utf-8")
    tessaform("patch", older, f"{name}-later.xml", f"{name}.xml")
    return f"{name}-later.xml", f"{name}.xml"


def mark_full_access(script):
    return lambda text: re.sub(f'(<Script id="[0-9]+" name="{script}">.*?runwithfullaccess=")False', r"\1True", text,
                               count=1, flags=re.S)


@pytest.fixture
def vault(tessaform, made):
    """The made shop with its script Shout marked to run with full access, and the document of it saved."""
    _, patch = patch_of(tessaform, "shop.xml", mark_full_access("Shout"), "mark")
    assert tessaform("apply", made, patch).stderr.splitlines()[-1] == 'The script "Shout" runs with full access'
    tessaform("save-xml", made, "vault.xml")
    return "vault.xml"


def applied_lines(tessaform, made, patch):
    """What the apply says after its summary."""
    lines = tessaform("apply", made, patch).stderr.splitlines()
    summary = next(index for index, line in enumerate(lines) if line.startswith('Applied "'))
    return lines[summary + 1:]


def test_a_patch_names_the_scripts_with_full_access_whose_steps_it_changes(tessaform, made, vault):
    # Whoever may run Shout runs its steps with full access: a patch that gives it other steps says so.
    _, steps = patch_of(tessaform, vault, lambda text: text.replace("Upper(Get(ScriptParameter))", "Get(AccountName)"),
                        "steps")
    assert applied_lines(tessaform, made, steps) == [
        'Changed the steps of the script "Shout", which runs with full access']
    # The steps of a script that runs with the account's own rights are no concern of rights.
    _, patch = patch_of(tessaform, vault, lambda text: text.replace("[CDATA[Get(LastError)]]", "[CDATA[0]]"), "own")
    assert applied_lines(tessaform, made, patch) == []


def test_a_patch_that_swaps_two_scripts_names_names_both(tessaform, made, vault):
    """Rights follow a script, not its name: whoever may run Omit may now run, under that name, the script that runs
    with full access."""
    swap = lambda text: text.replace('name="Shout"', 'name="-swap-"').replace('name="Omit"', 'name="Shout"').replace(
        'name="-swap-"', 'name="Omit"')
    _, patch = patch_of(tessaform, vault, swap, "swap")
    reason = "the name of another script before: rights follow the script, not its name"
    assert sorted(applied_lines(tessaform, made, patch)) == [
        f'Renamed the script "Omit" to "Shout", {reason}', f'Renamed the script "Shout" to "Omit", {reason}']
    # A rename to a name that no script had is no concern of rights.
    _, patch = patch_of(tessaform, "swap-later.xml", lambda text: text.replace('name="Omit"', 'name="Vault"'), "rename")
    assert applied_lines(tessaform, made, patch) == []


def test_a_patch_that_swaps_two_scripts_names_in_other_forms_names_both(tessaform, made, vault):
    """A name that differs from another only in how its letters are composed looks the same to whoever reads it."""
    composed, decomposed = unicodedata.normalize("NFC", "Café"), unicodedata.normalize("NFD", "Café")
    _, patch = patch_of(tessaform, vault, lambda text: text.replace('name="Shout"', f'name="{composed}"'), "cafe")
    assert applied_lines(tessaform, made, patch) == []
    tessaform("save-xml", made, "cafe.xml")
    swap = lambda text: text.replace(f'name="{composed}"', 'name="-swap-"').replace(
        'name="Omit"', f'name="{decomposed.upper()}"').replace('name="-swap-"', 'name="Omit"')
    _, patch = patch_of(tessaform, "cafe.xml", swap, "swap")
    reason = "the name of another script before: rights follow the script, not its name"
    assert sorted(applied_lines(tessaform, made, patch)) == sorted([
        f'Renamed the script "{composed}" to "Omit", {reason}',
        f'Renamed the script "Omit" to "{decomposed.upper()}", {reason}'])


def trigger(event, number, script="Shout", id="2"):
    return (f'<ScriptTriggers><ScriptTrigger action="{event}" id="{number}" browseMode="True">'
            f'<ScriptReference id="{id}" name="{script}"></ScriptReference></ScriptTrigger></ScriptTriggers>')


def point_board_at_shout(layout):
    """Gives the layout Board a trigger, its object "name" a trigger and its button the script, each Shout."""
    layout.append(ElementTree.fromstring(trigger("OnRecordLoad", 103)))
    for element in layout.iter("LayoutObject"):
        if element.get("name") == "name":
            element.append(ElementTree.fromstring(trigger("OnObjectEnter", 1)))
        if element.get("name") == "button":
            reference = element.find("Button/action/ScriptReference")
            reference.attrib.clear()
            reference.attrib.update({"id": "2", "name": "Shout"})


PLACES_ON_BOARD = [
    'The trigger OnRecordLoad of the layout "{0}" performs the script "Shout", which runs with full access',
    'The trigger OnObjectEnter of the object "name" on the layout "{0}" performs the script "Shout", which runs with '
    'full access',
    'The button "button" on the layout "{0}" performs the script "Shout", which runs with full access',
]


def test_a_patch_names_each_place_that_it_points_at_a_script_with_full_access(tessaform, made, vault):
    """The file's own trigger, a layout's and an object's, a button, a custom menu item and a script's step: each now
    performs Shout, and whoever opens the file, the layout, or chooses the button or the item runs it."""
    shutil.copy(made, "later.tfp12")
    subprocess.run([CHANGE_SHOP, "later.tfp12", "performers"], check=True)
    tessaform("save-xml", "later.tfp12", "later.xml")
    document = ElementTree.parse("later.xml")
    metadata = document.getroot().find("Metadata/AddAction")
    metadata.append(ElementTree.fromstring(trigger("OnFirstWindowOpen", 201)))
    point_board_at_shout(next(layout for layout in document.getroot().iter("Layout") if layout.get("name") == "Board"))
    document.write("later.xml", encoding="utf-8", xml_declaration=True)
    tessaform("patch", vault, "later.xml", "places.xml")

    assert applied_lines(tessaform, made, "places.xml") == [
        "The file's trigger OnFirstWindowOpen performs the script \"Shout\", which runs with full access",
        *(line.format("Board") for line in PLACES_ON_BOARD),
        'Item 1 of the custom menu "Tools" performs the script "Shout", which runs with full access',
        'The script "Caller" performs the script "Shout", which runs with full access',
    ]
    # What performed the script before performs it still, and is not named again.
    tessaform("save-xml", made, "now.xml")
    _, patch = patch_of(tessaform, "now.xml", lambda text: text.replace("[CDATA[Get(LastError)]]", "[CDATA[0]]"),
                        "again")
    assert applied_lines(tessaform, made, patch) == []


def test_a_paste_names_each_place_that_it_points_at_a_script_with_full_access(tessaform, made, vault):
    """A pasted script that performs Shout, and a pasted layout whose triggers and button do: each is named."""
    shutil.copy(made, "later.tfp12")
    subprocess.run([CHANGE_SHOP, "later.tfp12", "performers"], check=True)
    caller = tessaform("copy", "later.tfp12", "scripts", "Caller").stdout
    assert tessaform("paste", made, stdin=caller).stderr.splitlines()[-1] == (
        'The script "Caller" performs the script "Shout", which runs with full access')
    document = ElementTree.fromstring(tessaform("copy", made, "layouts", "Board").stdout)
    layout = document.find("LayoutCatalog/Layout")
    layout.attrib.update({"id": "9", "name": "Counter"})
    point_board_at_shout(layout)
    pasted = tessaform("paste", made, stdin=ElementTree.tostring(document, encoding="unicode"))
    assert pasted.stderr.splitlines()[-3:] == [line.format("Counter") for line in PLACES_ON_BOARD]
    # A layout that performs only scripts that run with the account's own rights is no concern of rights.
    layout.attrib.update({"id": "10", "name": "Plain"})
    for each in layout.iter("ScriptTriggers"):
        for reference in each.iter("ScriptReference"):
            reference.attrib.update({"id": "1", "name": "Greet"})
    layout.find(".//Button/action/ScriptReference").attrib.update({"id": "1", "name": "Greet"})
    pasted = tessaform("paste", made, stdin=ElementTree.tostring(document, encoding="unicode"))
    assert pasted.stderr.splitlines()[-1].startswith('Pasted "-"')
    # Until Greet runs with full access: then each place that performs it does so with full access too.
    tessaform("save-xml", made, "now.xml")
    _, patch = patch_of(tessaform, "now.xml", mark_full_access("Greet"), "greet")
    greet = lambda line, layout: line.format(layout).replace('"Shout"', '"Greet"')
    assert applied_lines(tessaform, made, patch) == [
        'The script "Greet" runs with full access',
        greet(PLACES_ON_BOARD[2], "Board"),
        *(greet(line, "Plain") for line in PLACES_ON_BOARD),
    ]


def admin_edit(change):
    """An edit of a saved document that changes its account Admin with CHANGE, a function of the element's text."""
    def edit(text):
        admin = re.search(r'<Account id="2" .*?</Account>', text, flags=re.S).group(0)
        assert "<AccountName>Admin</AccountName>" in admin
        return text.replace(admin, change(admin))
    return edit


def as_boss(admin):
    """Admin under another name and id, as a new account."""
    boss = re.sub(r"<(UUID|SourceUUID)[^>]*>[^<]*</\1>", "", admin).replace('id="2"', 'id="9"')
    return boss.replace("<AccountName>Admin<", "<AccountName>Boss<")


@pytest.mark.parametrize("change", [
    lambda admin: "",
    lambda admin: admin.replace('enable="True"', 'enable="False"', 1),
    lambda admin: re.sub(r'<PrivilegeSetReference id="1" name="\[Full Access\]"',
                         '<PrivilegeSetReference id="4" name="Readers"', admin),
], ids=["deleted", "disabled", "read only"])
def test_a_patch_that_leaves_no_account_with_full_access_is_refused(tessaform, made, change):
    tessaform("save-xml", made, "mine.xml")
    _, patch = patch_of(tessaform, "mine.xml", admin_edit(change), "lockout")
    before = digest(made)
    refused = tessaform.fails("apply", made, patch, code=217, naming='"Admin"')
    assert "full access" in refused
    assert digest(made) == before
    tessaform("scripts", made, "--account", "Admin")


def test_a_patch_that_hands_full_access_to_another_account_applies(tessaform, made):
    tessaform("save-xml", made, "mine.xml")
    _, patch = patch_of(tessaform, "mine.xml", admin_edit(as_boss), "handover")
    assert applied_lines(tessaform, made, patch) == ['Added the account "Boss"', 'Deleted the account "Admin"',
                                                     without_password("Boss")]
    tessaform("scripts", made, "--account", "Boss")


JOBS_FIELDS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="{table}"/><ObjectList>
<Field name="Total" fieldtype="Calculated" datatype="Number"><Calculation><Text>A * B</Text></Calculation></Field>
<Field name="Next" fieldtype="Calculated" datatype="Number"><Calculation><Text>A + 1</Text></Calculation></Field>
<Field name="Parts" fieldtype="Calculated" datatype="Number"><Calculation><Text>A * Sum(Parts::X)</Text>
</Calculation></Field></ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"""


@pytest.fixture
def jobs(tessaform):
    """db.tfp12 with the tables Jobs and Parts from csv, related by the job's id, and three calculated fields that a
    document added to Jobs by its name."""
    tessaform.load("Jobs", [["Id", "A", "B"], [1, 2, 3], [2, 4, 5]], "--type", "Id=number", "--type", "A=number",
                   "--type", "B=number")
    tessaform.load("Parts", [["JobId", "X"], [1, 10], [1, 5], [2, 1]], "--type", "JobId=number", "--type", "X=number")
    pathlib.Path("related.xml").write_text(
        '<TFObjectTransfer version="1"><RelationshipCatalog><Relationship>'
        '<LeftTable type="Local"><TableOccurrenceReference name="Jobs"/></LeftTable>'
        '<RightTable type="Local"><TableOccurrenceReference name="Parts"/></RightTable>'
        '<JoinPredicateList><JoinPredicate type="Equal">'
        '<LeftField><FieldReference name="Id"><TableOccurrenceReference name="Jobs"/></FieldReference></LeftField>'
        '<RightField><FieldReference name="JobId"><TableOccurrenceReference name="Parts"/></FieldReference>'
        '</RightField></JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog></TFObjectTransfer>')
    tessaform("paste", "db.tfp12", "related.xml")
    pathlib.Path("fields.xml").write_text(JOBS_FIELDS.format(table="Jobs"))
    tessaform("apply", "db.tfp12", "fields.xml")
    return "db.tfp12"


JOBS_ROWS = [["Id", "Total", "Next", "Parts"], ["1", "6", "3", "30"], ["2", "20", "5", "4"]]


def test_a_calculated_field_added_to_a_table_by_its_name_keeps_its_formula_through_a_save(tessaform, jobs):
    columns = ["--field", "Id", "--field", "Total", "--field", "Next", "--field", "Parts"]
    assert tessaform.rows(jobs, "Jobs", *columns) == JOBS_ROWS
    tessaform("save-xml", jobs, "old.xml", "--records")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    assert "Table Missing" not in saved
    for formula in "A * B", "A + 1", "A * Sum(Parts::X)":
        assert re.search(r'<Calculation><TableOccurrenceReference id="\d+" name="Jobs" UUID="[0-9A-F-]+">'
                         rf"</TableOccurrenceReference><Text><!\[CDATA\[{re.escape(formula)}\]\]>", saved), formula

    # A new file made of the save computes them as the first did, and names no formula kept as a comment.
    made = tessaform("create", "made.tfp12", "--from", "old.xml").stderr
    assert "comment" not in made, made
    assert tessaform.rows("made.tfp12", "Jobs", *columns) == JOBS_ROWS
    # So does a deployed copy brought by a patch that changes one of them.
    tessaform("create", "deployed.tfp12", "--from", "old.xml")
    pathlib.Path("new.xml").write_text(saved.replace("<![CDATA[A * B]]>", "<![CDATA[A * B + 1]]>"), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    assert "comment" not in tessaform("apply", "deployed.tfp12", "patch.xml").stderr
    assert [row[1] for row in tessaform.rows("deployed.tfp12", "Jobs", *columns)] == ["Total", "7", "21"]

    # A document that an earlier save wrote without the occurrence gives each formula its table's.
    missing = re.sub(r'<Calculation><TableOccurrenceReference [^>]*>', '<Calculation><TableOccurrenceReference '
                     'id="-1" name="&lt;Table Missing&gt;" UUID="">', saved)
    assert missing.count("Table Missing") >= 3
    pathlib.Path("missing.xml").write_text(missing, encoding="utf-8")
    assert "comment" not in tessaform("create", "again.tfp12", "--from", "missing.xml").stderr
    assert tessaform.rows("again.tfp12", "Jobs", *columns) == JOBS_ROWS


def as_normal_fields(*names):
    """An edit of a saved document that makes each named calculation a normal field."""
    def edit(text):
        for name in names:
            text, count = re.subn(rf'(<Field id="\d+" name="{name}" fieldtype=)"Calculated"(.*?)<Calculation>.*?'
                                  r"</Calculation>", r'\1"Normal"\2', text, count=1, flags=re.S)
            assert count == 1, name
        return text
    return edit


def test_a_calculation_made_a_normal_field_keeps_the_values_that_its_formula_gives_then(tessaform, jobs):
    # The document added the three calculations, whose values no writer has stored since: Total and Next may be
    # stored, Parts reads related records and is solved as it is read. Next's values are stored by a writer that
    # uses the table, and then its formula changes, which leaves them as the old formula made them.
    tessaform.load("Jobs", [["Id", "A"], [1, 2]], "--table", "Jobs", "--match", "Id")
    tessaform("save-xml", jobs, "old.xml")
    _, changed = patch_of(tessaform, "old.xml", lambda text: text.replace("A + 1", "A + 10"), "changed")
    tessaform("apply", jobs, changed)
    tessaform("save-xml", jobs, "mid.xml")
    _, normal = patch_of(tessaform, "mid.xml", as_normal_fields("Total", "Next", "Parts"), "normal")

    # A document that fails as well changes nothing.
    before = digest(jobs)
    failing = pathlib.Path(normal).read_text(encoding="utf-8").replace(
        "</Structure>", JOBS_FIELDS.format(table="Jbos").split("<Structure>")[1].split("</Structure>")[0] +
        "</Structure>")
    pathlib.Path("failing.xml").write_text(failing, encoding="utf-8")
    tessaform.fails("apply", jobs, "failing.xml", code=106, naming='The fields of the table "Jbos" were not added')
    assert digest(jobs) == before

    tessaform("apply", jobs, normal)
    columns = ["--field", "Id", "--field", "Total", "--field", "Next", "--field", "Parts"]
    assert tessaform.rows(jobs, "Jobs", *columns) == [["Id", "Total", "Next", "Parts"], ["1", "6", "12", "30"],
                                                      ["2", "20", "14", "4"]]
    for field in "Total", "Next", "Parts":
        assert tessaform("eval", jobs, f'FieldType("db"; "Jobs::{field}")').stdout.split()[0] == "Standard"
    # They are data now: a change of what the formulas read leaves them.
    tessaform.load("Jobs", [["Id", "A"], [1, 7]], "--table", "Jobs", "--match", "Id")
    assert tessaform.rows(jobs, "Jobs", *columns)[1] == ["1", "6", "12", "30"]


def test_fields_for_a_table_that_the_file_lacks_fail_the_apply_naming_the_table(tessaform):
    tessaform.load("Jobs", [["A", "B"], [2, 3]], "--type", "A=number", "--type", "B=number")
    before = digest("db.tfp12")
    alone = JOBS_FIELDS.format(table="Jbos")
    # Beside a table that it has, too: nothing of the document comes in.
    both = alone.replace("<FieldCatalog>", '<FieldCatalog><BaseTableReference name="Jobs"/><ObjectList><Field name="C" '
                         'fieldtype="Normal" datatype="Text"/></ObjectList></FieldCatalog><FieldCatalog>', 1)
    for document in alone, both:
        pathlib.Path("fields.xml").write_text(document)
        tessaform.fails("apply", "db.tfp12", "fields.xml", code=106,
                        naming='The fields of the table "Jbos" were not added: the file has no such table.')
        assert digest("db.tfp12") == before


LONG_NAME = "L" * 120
UNKEPT_NAMES = f"""<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="Jobs"/><ObjectList><Field name="C &amp; D" fieldtype="Normal" datatype="Text"/>
<Field name="Mixed" fieldtype="Normal" datatype="Text"/><Field name="MIXED" fieldtype="Normal" datatype="Text"/>
<Field name="{LONG_NAME}" fieldtype="Normal" datatype="Text"/><Field name="Kept" fieldtype="Normal" datatype="Text"/>
</ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"""
UNFIT = "a field's name is one that formulas can read"
RENAMES = [('"C & D"', '"C _ D"', UNFIT), ('"MIXED"', '"MIXED 2"', "another member of its kind has that name"),
           (f'"{LONG_NAME}"', f'"{LONG_NAME[:100]}"', UNFIT)]


def test_a_name_that_the_file_cannot_keep_as_written_is_changed_with_a_line_that_says_both(tessaform):
    tessaform.load("Jobs", [["A"], [2]])
    pathlib.Path("fields.xml").write_text(UNKEPT_NAMES)
    made = tessaform("apply", "db.tfp12", "fields.xml").stderr.splitlines()
    tessaform("save-xml", "db.tfp12", "saved.xml")
    # A document of another tool that names them so, made into a new file.
    saved = pathlib.Path("saved.xml").read_text(encoding="utf-8").replace('name="C _ D"', 'name="C &amp; D"')
    saved = saved.replace('name="MIXED 2"', 'name="MIXED"').replace(f'name="{LONG_NAME[:100]}"', f'name="{LONG_NAME}"')
    pathlib.Path("other.xml").write_text(saved, encoding="utf-8")
    created = tessaform("create", "made.tfp12", "--from", "other.xml").stderr.splitlines()
    log = pathlib.Path("Transfer.log").read_text(encoding="utf-8")
    for written, kept, why in RENAMES:
        line = f"Field {written} goes into the file as {kept}: {why}"
        assert any(each.startswith(line) for each in made), (line, made)
        assert any(each.startswith(line) for each in created), (line, created)
        assert line in log
    # A name kept as written is named nowhere.
    assert not any('"Kept"' in each for each in made + created)
    fields = tessaform("copy", "made.tfp12", "fields", "Jobs").stdout
    assert all(f'name={kept}' in fields for _, kept, _ in RENAMES)


PAYMENT_FIELD = ('<FieldsForTables><FieldCatalog><BaseTableReference name="Jobs"/><ObjectList><Field name="Pay" '
                 'fieldtype="Normal" datatype="Text"><Validation type="Always" allowOverride="False" notEmpty="False" '
                 'unique="False" existing="False"><ValueListReference name="Kinds"/></Validation></Field></ObjectList>'
                 "</FieldCatalog></FieldsForTables>")
KINDS_LIST = ('<ValueListCatalog><ValueList id="7" name="Kinds"><Source value="Custom"/><CustomValues>'
              "<Text>Cash&#13;Card</Text></CustomValues></ValueList></ValueListCatalog>")


@pytest.mark.parametrize("catalogs", [PAYMENT_FIELD + KINDS_LIST, KINDS_LIST + PAYMENT_FIELD],
                         ids=["fields first", "lists first"])
def test_the_members_of_one_add_action_find_each_other_whatever_their_order(tessaform, catalogs):
    tessaform.load("Jobs", [["A"], ["1"]])
    said = tessaform("apply", "db.tfp12", stdin='<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>'
                     f"{catalogs}</AddAction></Structure></DEVodovizIravPatch>").stderr
    assert "Skipped" not in said
    rule = re.search(r'<Field id="\d+" name="Pay".*?<Validation[^>]*>(.*?)</Validation>',
                     tessaform("copy", "db.tfp12", "fields", "Jobs::Pay").stdout).group(1)
    assert re.fullmatch(r'<ValueListReference id="7" name="Kinds" UUID="[^"]+"></ValueListReference>', rule), rule


# A list of the field Pay, and an occurrence with the relationship that joins it to Jobs.
PAYS_LIST = ('<ValueListCatalog><ValueList id="8" name="Pays"><Source value="FromField"/><Field><PrimaryField>'
             '<FieldReference name="Pay"><TableOccurrenceReference name="Jobs"/></FieldReference></PrimaryField>'
             "</Field></ValueList></ValueListCatalog>")
JOBS_AGAIN = ('<TableOccurrenceCatalog><TableOccurrence name="Again" type="Local"><BaseTableSourceReference '
              'type="BaseTableReference"><BaseTableReference name="Jobs"/></BaseTableSourceReference></TableOccurrence>'
              "</TableOccurrenceCatalog>")
JOIN = ('<RelationshipCatalog><Relationship><LeftTable cascadeCreate="False" cascadeDelete="False">'
        '<TableOccurrenceReference name="Jobs"/></LeftTable><RightTable cascadeCreate="False" cascadeDelete="False">'
        '<TableOccurrenceReference name="Again"/></RightTable><JoinPredicateList><JoinPredicate type="Equal">'
        + "".join(f'<{side}Field><FieldReference name="A"><TableOccurrenceReference name="{to}"/></FieldReference>'
                  f"</{side}Field>" for side, to in (("Left", "Jobs"), ("Right", "Again")))
        + "</JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog>")


def test_the_catalogs_of_one_add_action_find_each_other_in_the_reverse_order_of_a_save(tessaform):
    tessaform.load("Jobs", [["A"], ["1"]])
    # Each catalog names what a later one brings: the list its field, and the relationship its occurrence.
    said = tessaform("apply", "db.tfp12", stdin='<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>'
                     f"{JOIN}{PAYS_LIST}{KINDS_LIST}{PAYMENT_FIELD}{JOBS_AGAIN}</AddAction></Structure>"
                     "</DEVodovizIravPatch>").stderr
    assert "Skipped" not in said, said
    assert re.search(r'<PrimaryField [^>]*><FieldReference id="\d+" name="Pay"',
                     tessaform("copy", "db.tfp12", "value-lists").stdout)
    assert re.search(r'<RightTable [^>]*><TableOccurrenceReference id="\d+" name="Again"',
                     tessaform("copy", "db.tfp12", "RelationshipCatalog").stdout)


def test_a_patch_between_the_saves_of_two_files_fails_to_apply_naming_the_id_in_use(tessaform):
    # Two files made apart, each with a table of the same name and id; a file made from the other's save would share
    # its members' UUIDs.
    tessaform.load("Jobs", [["A"], ["1"]])
    tessaform("create", "other.tfp12")
    tessaform("import", "other.tfp12", "Jobs.csv")
    for folder in "first", "second":
        pathlib.Path(folder).mkdir()
    tessaform("save-xml", "db.tfp12", "first/db.xml")
    tessaform("save-xml", "other.tfp12", "second/db.xml")
    tessaform("patch", "first/db.xml", "second/db.xml", "patch.xml")
    before = digest("db.tfp12")
    line = tessaform.fails("apply", "db.tfp12", "patch.xml", code=13, naming="the file uses the id 130 already")
    assert 'Table "Jobs" was not created' in line
    assert digest("db.tfp12") == before


def with_long_script(document, pattern, count=40_000):
    """The document with the steps of the first element of `pattern` made `count` of its first, under a list whose
    membercount says so."""
    element = re.search(pattern, document, re.S).group(0)
    step = re.search(r"<Step .*?</Step>", element, re.S).group(0)
    longer = re.sub(r'<ObjectList membercount="\d+">', f'<ObjectList membercount="{count}">',
                    element.replace(step, step * count, 1), count=1)
    return document.replace(element, longer, 1)


def test_a_script_longer_than_a_file_keeps_is_left_out_and_named_and_the_rest_goes_in(tessaform, made):
    limit = "was left out: a script keeps at most 32767 steps, and the document gives it 40000. (error 813)"

    def left_out(words, script, stdin=""):
        errors = tessaform(*words, status=3, stdin=stdin).stderr.splitlines()
        assert errors[-1].endswith(f'Script "{script}" {limit}'), errors[-3:]
        # Its steps are named with it, not as elements that nothing read.
        assert not [line for line in errors if line.startswith("Skipped")], errors[-3:]
        return errors

    # A saved file whose script Greet has too many steps: the new file has every other script.
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    steps = re.search(r"<StepsForScripts.*</StepsForScripts>", saved, re.S).group(0)
    greet = next(each for each in re.findall(r"<Script>.*?</Script>", steps, re.S) if 'name="Greet"' in each)
    pathlib.Path("long.xml").write_text(saved.replace(greet, with_long_script(greet, ".*")), encoding="utf-8")
    left_out(["create", "long.tfp12", "--from", "long.xml"], "Greet")
    assert tessaform("scripts", "long.tfp12").stdout.split() == [
        name for name in tessaform("scripts", made).stdout.split() if name != "Greet"]
    log = pathlib.Path("Transfer.log").read_text(encoding="utf-8").splitlines()
    assert any(f'\t813\tScript "Greet" {limit[:-12]}' in line for line in log), log[-3:]
    assert log[-1].endswith(" 1 failed."), log[-3:]

    # A document that adds a script does not add it, and applies the rest.
    one_new_script("shop.xml", "DEVodovizIravPatch")
    document = pathlib.Path("DEVodovizIravPatch.xml").read_text(encoding="utf-8")
    document = with_long_script(document, r"<StepsForScripts.*</StepsForScripts>")
    pathlib.Path("hello.xml").write_text(document, encoding="utf-8")
    before = tessaform("scripts", made).stdout
    left_out(["apply", made, "hello.xml"], "Hello")
    assert tessaform("scripts", made).stdout == before

    # A paste of either grammar pastes the other scripts.
    for classic in [], ["--classic"]:
        copied = tessaform("copy", made, "scripts", "Greet", "Shout", *classic).stdout
        pattern = r'<Script [^>]*name="Shout".*?</Script>'
        tessaform("create", f"pasted{len(classic)}.tfp12")
        left_out(["paste", f"pasted{len(classic)}.tfp12"], "Shout", stdin=with_long_script(copied, pattern))
        assert tessaform("scripts", f"pasted{len(classic)}.tfp12").stdout.split() == ["Greet"], classic
    # Alone, nothing of the document goes in, and the file stays as it was.
    alone = with_long_script(tessaform("copy", made, "scripts", "Shout").stdout, r"<Script .*?</Script>")
    tessaform("create", "alone.tfp12")
    before = digest("alone.tfp12")
    left_out(["paste", "alone.tfp12"], "Shout", stdin=alone)
    assert digest("alone.tfp12") == before

    # An add-on's installation takes the rest of its package.
    tessaform("addon", "pack", made, "packages", "--title", "Kit")
    template = pathlib.Path("packages/Kit/template.xml")
    text = template.read_text(encoding="utf-8")
    steps = re.search(r"<StepsForScripts.*</StepsForScripts>", text, re.S).group(0)
    shout = next(each for each in re.findall(r"<Script>.*?</Script>", steps, re.S) if 'name="Script.Shout"' in each)
    template.write_text(text.replace(shout, with_long_script(shout, ".*")), encoding="utf-8")
    left_out(["addon", "install", "db.tfp12", "packages/Kit"], "Shout")
    assert "Greet" in tessaform("scripts", "db.tfp12").stdout.split()
    assert "Shout" not in tessaform("scripts", "db.tfp12").stdout.split()


def test_an_apply_that_deletes_a_field_names_each_member_that_reads_it(tessaform):
    """A calculation that read the field names it as missing, and a value list of its values is empty: the file keeps
    them so, and the apply says which they are."""
    tessaform.load("Jobs", [["Qty", "Size", "Pay"], ["2", "M", "Cash"]], "--type", "Qty=number")
    tessaform("apply", "db.tfp12", stdin=(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
        '<BaseTableReference name="Jobs"/><ObjectList><Field name="Triple" fieldtype="Calculated" datatype="Number">'
        "<Calculation><Text>Qty * 3</Text></Calculation></Field><Field name=\"Label\" fieldtype=\"Calculated\" "
        'datatype="Text"><Calculation><Text>Size &amp; "!"</Text></Calculation></Field></ObjectList></FieldCatalog>'
        '</FieldsForTables><ValueListCatalog><ValueList id="8" name="Sizes"><Source value="FromField"/><Field>'
        '<PrimaryField><FieldReference name="Size"><TableOccurrenceReference name="Jobs"/></FieldReference>'
        "</PrimaryField></Field></ValueList></ValueListCatalog></AddAction></Structure></DEVodovizIravPatch>"))
    # A script that sets the field, and one that names none.
    tessaform("paste", "db.tfp12", stdin=(
        '<tfxmlsnippet type="TFObjectList"><Script name="Double"><Step enable="True" id="76" name="Set Field">'
        '<Calculation>2</Calculation><Field table="Jobs" id="1" name="Qty"></Field></Step></Script><Script '
        'name="Plain"><Step enable="True" id="141" name="Set Variable"><Value><Calculation>1</Calculation></Value>'
        "<Name>$n</Name></Step></Script></tfxmlsnippet>"))
    # A layout that shows the field in a merge field alone, and one that shows neither.
    for layout, text in ("Card", "Size: &lt;&lt;Size&gt;&gt;"), ("Plain", "Jobs"):
        tessaform("paste", "db.tfp12", stdin=(
            f'<TFObjectTransfer version="1"><LayoutCatalog><Layout name="{layout}"><TableOccurrenceReference '
            'name="Jobs"/><PartsList><Part type="Body"><ObjectList><LayoutObject type="Text" name="label" kind="2">'
            f'<Bounds top="10" left="20" bottom="30" right="180"/><Text><Options>8</Options><StyledText><Data>{text}'
            "</Data></StyledText></Text></LayoutObject></ObjectList></Part></PartsList></Layout></LayoutCatalog>"
            "</TFObjectTransfer>"))
    tessaform("save-xml", "db.tfp12", "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    for name in "Qty", "Size":
        saved = saved.replace(re.search(rf'<Field id="\d+" name="{name}".*?</Field>', saved, re.S).group(), "", 1)
    pathlib.Path("new.xml").write_text(saved, encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    lines = tessaform("apply", "db.tfp12", "patch.xml").stderr.splitlines()
    assert lines[1:] == [
        'Field "Jobs::Triple" reads the field "Jobs::Qty", which the document deleted.',
        'Field "Jobs::Label" reads the field "Jobs::Size", which the document deleted.',
        'Value list "Sizes" takes its values from the field "Jobs::Size", which the document deleted, and is empty.',
        'Script "Double" names the field "Jobs::Qty", which the document deleted.',
        'Layout "Jobs" shows the field "Jobs::Qty", which the document deleted.',
        'Layout "Card" shows the field "Jobs::Size", which the document deleted.',
    ], lines
    log = pathlib.Path("Transfer.log").read_text(encoding="utf-8")
    assert all(line in log for line in lines[1:]), log
    # A field that only a layout shows is named for that alone.
    tessaform("save-xml", "db.tfp12", "older.xml")
    saved = pathlib.Path("older.xml").read_text(encoding="utf-8")
    saved = saved.replace(re.search(r'<Field id="\d+" name="Pay".*?</Field>', saved, re.S).group(), "", 1)
    pathlib.Path("newer.xml").write_text(saved, encoding="utf-8")
    tessaform("patch", "older.xml", "newer.xml", "again.xml")
    assert tessaform("apply", "db.tfp12", "again.xml").stderr.splitlines()[1:] == [
        'Layout "Jobs" shows the field "Jobs::Pay", which the document deleted.']


def test_an_apply_that_deletes_a_table_occurrence_names_each_layout_of_it(tessaform, shop):
    """A layout of the occurrence and one with a portal of it are kept so, and the apply says which they are."""
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    occurrence = re.search(r'<TableOccurrence [^>]*name="Invoices".*?</TableOccurrence>', saved, re.S).group()
    pathlib.Path("new.xml").write_text(saved.replace(occurrence, "", 1), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    lines = tessaform("apply", shop, "patch.xml").stderr.splitlines()
    assert [line for line in lines if "table occurrence" in line] == [
        'Layout "Customers" has a portal of the table occurrence "Invoices", which the document deleted.',
        'Layout "Invoices" shows the records of the table occurrence "Invoices", which the document deleted.',
    ], lines


def test_an_apply_that_deletes_a_script_names_each_place_that_performs_it(tessaform, shop):
    subprocess.run([CHANGE_SHOP, shop, "performers"], check=True)
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    for member in r'<Script id="2" name="Shout">.*?</Script>', r'<Script><ScriptReference id="2" name="Shout".*?</Script>':
        saved = re.sub(member, "", saved, count=1, flags=re.S)
    pathlib.Path("new.xml").write_text(saved, encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    assert tessaform("apply", shop, "patch.xml").stderr.splitlines()[1:] == [
        'Item 1 of the custom menu "Tools" performs the script "Shout", which the document deleted.',
        'The script "Caller" performs the script "Shout", which the document deleted.',
    ]


def test_an_apply_that_deletes_a_layout_names_each_script_that_goes_to_it(tessaform, shop):
    """Tally goes to the layout Invoices, which goes to nothing once the patch takes the layout away."""
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    layout = re.search(r'<Layout id="\d+" name="Invoices".*?</Layout>', saved, re.S).group()
    pathlib.Path("new.xml").write_text(saved.replace(layout, "", 1), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    lines = tessaform("apply", shop, "patch.xml").stderr.splitlines()
    assert [line for line in lines if "layout" in line] == [
        'Script "Tally" goes to the layout "Invoices", which the document deleted.'], lines
    assert tessaform("scripts", shop, "Tally").stdout.startswith("1. Go to Layout [ <unknown> ]")


def test_a_patch_for_another_file_names_the_member_that_it_changes_by_its_kind_and_name(tessaform, shop):
    tessaform("save-xml", shop, "old.xml")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    pathlib.Path("new.xml").write_text(saved.replace('<![CDATA["Hello"]]>', '<![CDATA["Hi"]]>', 1), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    before = digest("db.tfp12")
    line = tessaform.fails("apply", "db.tfp12", "patch.xml", code=870, naming=f'Document "{os.getcwd()}/patch.xml"')
    assert re.search(r'this one has no Script "Greet" of UUID [0-9A-F-]{36}\. \(error 870\)$', line), line
    assert digest("db.tfp12") == before
    # So is a member that it deletes, which the patch names for that.
    gone = saved
    for member in r'<Script id="1" name="Greet">.*?</Script>', r'<Script><ScriptReference id="1" name="Greet".*?</Script>':
        gone = re.sub(member, "", gone, count=1, flags=re.S)
    pathlib.Path("gone.xml").write_text(gone, encoding="utf-8")
    tessaform("patch", "old.xml", "gone.xml", "delete.xml")
    patch = pathlib.Path("delete.xml").read_text(encoding="utf-8")
    assert re.search(r'<ItemReference type="ScriptReference" UUID="[0-9A-F-]{36}" name="Greet">', patch), patch
    line = tessaform.fails("apply", "db.tfp12", "delete.xml", code=870, naming=f'Document "{os.getcwd()}/delete.xml"')
    assert re.search(r'this one has no Script "Greet" of UUID [0-9A-F-]{36}\. \(error 870\)$', line), line
    assert digest("db.tfp12") == before
    # A patch of an earlier version, which names no deleted member, still deletes it, and says nothing of the name.
    pathlib.Path("unnamed.xml").write_text(patch.replace(' name="Greet">', ">", 1), encoding="utf-8")
    line = tessaform.fails("apply", "db.tfp12", "unnamed.xml", code=870, naming="unnamed.xml")
    assert re.search(r'this one has no ScriptReference of UUID [0-9A-F-]{36}\. \(error 870\)$', line), line
    for applied in "delete.xml", "unnamed.xml":
        shutil.copy(shop, "live.tfp12")
        assert tessaform("apply", "live.tfp12", applied).stderr.splitlines()[1:] == [
            'The button "button" on the layout "Board" performs the script "Greet", which the document deleted.']
        assert "Greet" not in tessaform("scripts", "live.tfp12").stdout.split()
