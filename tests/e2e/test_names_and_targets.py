"""Account and privilege set names are one name whatever their case and however their letters are composed, as sign-in
compares them: a paste or an apply that brings a name that another member has is refused, naming both, and leaves the
file as it was. A document that sends a data source or a file access entry elsewhere says where."""
import copy
import hashlib
import os
import pathlib
import subprocess
import unicodedata
import xml.etree.ElementTree as ElementTree

import pytest

CHANGE_SHOP = pathlib.Path(os.environ["TF_BUILD_DIR"]).resolve() / "tests/bin/change_shop"
COMPOSED = unicodedata.normalize("NFC", "José")
DECOMPOSED = unicodedata.normalize("NFD", "José")
# Each clash, as the refusal names the member in the document and the member that has the name.
CLASHES = [
    ("clerk", "Clerk"),
    ("CLERK", "Clerk"),
    (DECOMPOSED, COMPOSED),
    (DECOMPOSED.upper(), COMPOSED),
    ("admin", "Admin"),
]


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def renamed(document, tag, name, id, path):
    """The copied document with its one member under a new id and name, and without its UUID, written to `path`."""
    root = ElementTree.fromstring(document)
    member = root.find(f".//{tag}")
    member.set("id", str(id))
    member.remove(member.find("UUID"))
    if tag == "Account":
        member.find("Authentication/AccountName").text = name
    else:
        member.set("name", name)
    ElementTree.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
    return path


@pytest.fixture
def staff(tessaform, shop):
    """The shop with the restricted accounts Clerk, Dev and José (composed) beside Admin and Reader, all with the
    password "secret"; and the file made.tfp12 made from its save first.xml."""
    reader = tessaform("copy", shop, "accounts", "Reader").stdout
    for id, name in enumerate(["Clerk", "Dev", COMPOSED], start=20):
        tessaform("paste", shop, renamed(reader, "Account", name, id, "account.xml"))
    tessaform("save-xml", shop, "first.xml")
    tessaform("create", "made.tfp12", "--from", "first.xml")
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    return shop


@pytest.mark.parametrize("name, holder", CLASHES, ids=["lower", "upper", "decomposed", "decomposed-upper", "admin"])
def test_a_pasted_account_whose_name_is_taken_is_refused_naming_both(tessaform, staff, name, holder):
    reader = tessaform("copy", staff, "accounts", "Reader").stdout
    before = digest(staff)
    line = tessaform.fails("paste", staff, renamed(reader, "Account", name, 40, "clash.xml"), code=12,
                           naming=f'Account "{name}" was not created: the account "{holder}" has that name')
    assert "without regard to case or to how their letters are composed" in line
    assert digest(staff) == before


@pytest.mark.parametrize("name", ["readers", "READERS"])
def test_a_pasted_privilege_set_whose_name_is_taken_is_refused_naming_both(tessaform, staff, name):
    readers = tessaform("copy", staff, "privileges", "Readers").stdout
    before = digest(staff)
    tessaform.fails("paste", staff, renamed(readers, "PrivilegeSet", name, 40, "clash.xml"), code=12,
                    naming=f'Privilege set "{name}" was not created: the privilege set "Readers" has that name')
    assert digest(staff) == before


def test_a_privilege_set_named_in_another_form_is_refused(tessaform, staff):
    readers = tessaform("copy", staff, "privileges", "Readers").stdout
    tessaform("paste", staff, renamed(readers, "PrivilegeSet", f"{COMPOSED} Team", 40, "team.xml"))
    before = digest(staff)
    tessaform.fails("paste", staff, renamed(readers, "PrivilegeSet", f"{DECOMPOSED} team", 41, "clash.xml"), code=12,
                    naming=f'Privilege set "{DECOMPOSED} team" was not created: the privilege set "{COMPOSED} Team"')
    assert digest(staff) == before


@pytest.mark.parametrize("change, catalog, tag, kind, holder", [
    ("value-lists", "value-lists", "ValueList", "value list", "Sizes"),
    ("functions", "functions", "CustomFunction", "custom function", "Twice"),
    ("extended-privileges", "ExtendedPrivilegesCatalog", "ExtendedPrivilege", "extended privilege", "shopreports"),
], ids=["value list", "function", "extended privilege"])
def test_a_pasted_member_whose_name_is_taken_names_the_member_that_has_it(tessaform, shop, change, catalog, tag, kind,
                                                                          holder):
    subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    member = tessaform("copy", shop, catalog, holder).stdout
    before = digest(shop)
    tessaform.fails("paste", shop, renamed(member, tag, holder.upper(), 40, "clash.xml"), code=12,
                    naming=f'{kind.capitalize()} "{holder.upper()}" was not created: the {kind} "{holder}" has that name')
    assert digest(shop) == before


def test_a_snippet_whose_member_has_a_name_of_the_file_pastes_it_under_a_new_name_and_says_so(tessaform, shop):
    """The older grammar takes its members in under names of their own, where a copy document refuses them."""
    subprocess.run([CHANGE_SHOP, shop, "value-lists"], env=tessaform.environment, check=True)
    subprocess.run([CHANGE_SHOP, shop, "functions"], env=tessaform.environment, check=True)
    lines = []
    for catalog, name in ("value-lists", "Sizes"), ("functions", "Twice"), ("scripts", "Shout"), ("tables", "Customers"):
        snippet = tessaform("copy", shop, catalog, name, "--classic").stdout
        lines += tessaform("paste", shop, stdin=snippet).stderr.splitlines()[1:]
    assert lines == ['The value list "Sizes" was imported as "Sizes 2".',
                     'The custom function "Twice" was imported as "Twice 2".',
                     'The script "Shout" was imported as "Shout 2".', 'The table "Customers" was imported as "Customers 2".']
    assert "Shout 2" in tessaform("scripts", shop).stdout.splitlines()


@pytest.mark.parametrize("typed", [COMPOSED, DECOMPOSED, DECOMPOSED.lower(), COMPOSED.upper()])
def test_sign_in_finds_the_account_whatever_form_its_name_is_typed_in(tessaform, staff, typed):
    as_jose = tessaform("scripts", staff, "--account", COMPOSED).stdout
    assert tessaform("scripts", staff, "--account", typed).stdout == as_jose
    tessaform("scripts", staff, "--account", "Jose", status=1)


def test_sign_in_finds_an_account_stored_decomposed(tessaform, staff):
    """A file of an earlier version may hold a name in another form than the one that is typed."""
    reader = tessaform("copy", staff, "accounts", "Reader").stdout
    tessaform("paste", staff, renamed(reader, "Account", unicodedata.normalize("NFD", "Zoë"), 41, "zoe.xml"))
    tessaform("scripts", staff, "--account", unicodedata.normalize("NFC", "ZOË"))


def patch_of(save, changes):
    """A patch written from the save: for each (tag, matches, change), a replace action for the member that matches,
    as `change` makes it."""
    root = ElementTree.parse(save).getroot()
    patch = ElementTree.Element("DEVodovizIravPatch", root.attrib)
    action = ElementTree.SubElement(ElementTree.SubElement(patch, "Structure"), "ReplaceAction")
    for tag, matches, change in changes:
        member = copy.deepcopy(next(each for each in root.iter(tag) if matches(each)))
        replace = ElementTree.SubElement(action, "replace", {"type": tag, "UUID": member.find("UUID").text})
        change(member)
        replace.append(member)
    ElementTree.ElementTree(patch).write("patch.xml", encoding="utf-8", xml_declaration=True)
    return "patch.xml"


def account_named(name):
    return lambda account: account.find("Authentication/AccountName").text == name


def rename_account(name):
    return lambda account: setattr(account.find("Authentication/AccountName"), "text", name)


@pytest.mark.parametrize("name, holder", [("ADMIN", "Admin"), (DECOMPOSED, COMPOSED), ("clerk", "Clerk")])
def test_a_patch_that_cannot_rename_an_account_fails_naming_it_and_why(tessaform, staff, name, holder):
    """The patch also renames Reader to Viewer, before: nothing of it is in the file afterwards."""
    patch = patch_of("first.xml", [("Account", account_named("Reader"), rename_account("Viewer")),
                                   ("Account", account_named("Dev"), rename_account(name))])
    before = digest("made.tfp12")
    tessaform.fails("apply", "made.tfp12", patch, code=12,
                    naming=f'Account "Dev" was not renamed "{name}": the account "{holder}" has that name')
    assert digest("made.tfp12") == before
    tessaform("scripts", "made.tfp12", "--account", "Dev")
    tessaform("scripts", "made.tfp12", "--account", "Viewer", status=1)


def test_a_patch_that_cannot_rename_a_privilege_set_fails_naming_it_and_why(tessaform, staff):
    readers = lambda member: member.get("name") == "Readers"
    patch = patch_of("first.xml", [("PrivilegeSet", readers, lambda member: member.set("name", "[full access]"))])
    before = digest("made.tfp12")
    tessaform.fails("apply", "made.tfp12", patch, code=12, naming='Privilege set "Readers" was not renamed '
                    '"[full access]": the privilege set "[Full Access]" has that name')
    assert digest("made.tfp12") == before


def test_a_patch_that_cannot_rename_an_extended_privilege_fails_naming_it_and_why(tessaform, shop):
    """The extended privilege would otherwise keep its name while the patch is said to be applied."""
    subprocess.run([CHANGE_SHOP, shop, "extended-privileges"], env=tessaform.environment, check=True)
    tessaform("save-xml", shop, "first.xml")
    tessaform("create", "made.tfp12", "--from", "first.xml")
    patch = patch_of("first.xml", [("ExtendedPrivilege", named("shopreports"), lambda member: member.set("name",
                                                                                                        "TFURL"))])
    before = digest("made.tfp12")
    tessaform.fails("apply", "made.tfp12", patch, code=12, naming='Extended privilege "shopreports" was not renamed '
                    '"TFURL": the extended privilege "tfurl" has that name')
    assert digest("made.tfp12") == before


def test_a_patch_that_renames_an_account_in_its_own_name_applies(tessaform, staff):
    patch = patch_of("first.xml", [("Account", account_named("Dev"), rename_account("DEV"))])
    assert tessaform("apply", "made.tfp12", patch).stderr.splitlines()[-2] == 'Changed the account "DEV"'
    tessaform("scripts", "made.tfp12", "--account", "DEV")


def test_an_apply_that_adds_an_account_whose_name_is_taken_fails(tessaform, staff):
    """A document's new account goes the way of a pasted one."""
    saved = ElementTree.parse("first.xml")
    add = saved.getroot().find("Structure/AddAction")
    for catalog in list(add):
        if catalog.tag != "AccountsCatalog":
            add.remove(catalog)
    accounts = add.find("AccountsCatalog/ObjectList")
    for account in list(accounts):
        if account.find("Authentication/AccountName").text != "Clerk":
            accounts.remove(account)
    clerk = accounts.find("Account")
    clerk.set("id", "40")
    clerk.remove(clerk.find("UUID"))
    clerk.find("Authentication/AccountName").text = DECOMPOSED
    saved.getroot().tag = "DEVodovizIravPatch"
    saved.write("add.xml", encoding="utf-8", xml_declaration=True)
    before = digest("made.tfp12")
    tessaform.fails("apply", "made.tfp12", "add.xml", code=12,
                    naming=f'Account "{DECOMPOSED}" was not created: the account "{COMPOSED}" has that name')
    assert digest("made.tfp12") == before


# Where data sources lead

LEDGER = """<?xml version="1.0" encoding="UTF-8"?>
<TFObjectTransfer version="1"><ExternalDataSourceCatalog>
<ExternalDataSource name="Ledger" type="ODBC" id="5"><ODBC name="ledger">
<Authentication type="SpecifyUserPass" UserName="&quot;clerk&quot;" Password="c2VjcmV0"/>
<Filter catalogName="" schemaName="" tableName="" typeBasedFilter="False" tables="True" views="True" systemTable="False"/>
</ODBC></ExternalDataSource>
<ExternalDataSource name="Archive" type="Tessaform" id="6"><File><UniversalPathList>file:Archive.tfp12</UniversalPathList></File>
</ExternalDataSource></ExternalDataSourceCatalog></TFObjectTransfer>
"""


def named(name):
    return lambda member: member.get("name") == name


def lead_to(dsn=None, paths=None, tables=None):
    def change(source):
        if dsn:
            source.find("ODBC").set("name", dsn)
        if paths:
            source.find("File/UniversalPathList").text = paths
        if tables:
            source.find("ODBC/Filter").set("tables", tables)
    return change


@pytest.fixture
def sources(tessaform, shop):
    """The shop with the ODBC data source Ledger, which keeps a user and a password, and the data source Archive of
    another file; and made.tfp12, made from its save first.xml."""
    pathlib.Path("ledger.xml").write_text(LEDGER, encoding="utf-8")
    tessaform("paste", shop, "ledger.xml")
    tessaform("save-xml", shop, "first.xml")
    tessaform("create", "made.tfp12", "--from", "first.xml")
    return shop


def test_an_apply_that_sends_a_data_source_elsewhere_says_where_once(tessaform, sources):
    patch = patch_of("first.xml", [("ExternalDataSource", named("Ledger"), lead_to(dsn="elsewhere")),
                                   ("ExternalDataSource", named("Archive"), lead_to(paths="file:Other.tfp12"))])
    applied = tessaform("apply", "made.tfp12", patch).stderr.splitlines()
    assert applied[-3].startswith('Applied "')
    assert applied[-2:] == ['The data source "Ledger" leads to "elsewhere" now',
                            'The data source "Archive" leads to "file:Other.tfp12" now']
    # Where they lead now is where they led before this patch: nothing to tell.
    assert tessaform("apply", "made.tfp12", patch).stderr.splitlines()[-1].startswith('Applied "')
    other = patch_of("first.xml", [("ExternalDataSource", named("Ledger"), lead_to(dsn="elsewhere", tables="False"))])
    assert tessaform("apply", "made.tfp12", other).stderr.splitlines()[-1].startswith('Applied "')

