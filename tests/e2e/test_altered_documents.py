"""Documents that a careless or a hostile hand changed: each is refused by name, or brings in only what it names, and a
refused one leaves every file as it was."""
import hashlib
import pathlib
import re
import struct
import xml.etree.ElementTree as ElementTree
import zlib

import pytest


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def account(name, set_id, set_name, account_id="40"):
    return (f'<Account id="{account_id}" type="Tessaform" enable="True"><Authentication><AccountName>{name}'
            f'</AccountName></Authentication><PrivilegeSetReference id="{set_id}" name="{set_name}"/></Account>')


# A read-only set under the id of [Full Access], with an account of it.
SELLERS = ('<PrivilegeSet id="1" name="Sellers"><access><Records View="ReadOnly"/></access></PrivilegeSet>',
           account("Bob", "1", "Sellers"))
# An account under the guest's id, of [Full Access].
AT_THE_GUESTS_ID = ("", account("Bob", "1", "[Full Access]", account_id="1"))
NOWHERE = ("", account("Bob", "12", "Nowhere"))


def apply_road(tessaform, shop, sets, accounts):
    pathlib.Path("patch.xml").write_text(
        '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>'
        f'<PrivilegeSetsCatalog><ObjectList>{sets}</ObjectList></PrivilegeSetsCatalog>'
        f'<AccountsCatalog><ObjectList>{accounts}</ObjectList></AccountsCatalog>'
        '</AddAction></Structure></DEVodovizIravPatch>', encoding="utf-8")
    return shop, ("apply", shop, "patch.xml")


def paste_road(tessaform, shop, sets, accounts):
    pathlib.Path("copied.xml").write_text(
        f'<TFObjectTransfer version="1">{f"<PrivilegeSetsCatalog>{sets}</PrivilegeSetsCatalog>" if sets else ""}'
        f'<AccountsCatalog>{accounts}</AccountsCatalog></TFObjectTransfer>', encoding="utf-8")
    return shop, ("paste", shop, "copied.xml")


def create_road(tessaform, shop, sets, accounts):
    tessaform("save-xml", shop, "shop.xml")
    tree = ElementTree.parse("shop.xml")
    add = tree.getroot().find("Structure/AddAction")
    for catalog, elements in (("PrivilegeSetsCatalog", sets), ("AccountsCatalog", accounts)):
        if elements:
            add.find(f"{catalog}/ObjectList").append(ElementTree.fromstring(elements))
    tree.write("altered.xml", encoding="utf-8", xml_declaration=True)
    return "made.tfp12", ("create", "made.tfp12", "--from", "altered.xml")


ROADS = pytest.mark.parametrize("road", [apply_road, paste_road, create_road])


def accounts_of(tessaform, file):
    """Each account's name, with the id and the name of its privilege set and whether it is enabled."""
    copied = ElementTree.fromstring(tessaform("copy", file, "accounts").stdout)
    return {each.find("Authentication/AccountName").text: (each.find("PrivilegeSetReference").get("id"),
                                                           each.find("PrivilegeSetReference").get("name"),
                                                           each.get("enable"))
            for each in copied.iter("Account")}


@ROADS
def test_a_set_under_a_built_in_sets_id_is_a_set_of_its_own_and_its_account_gets_it(tessaform, shop, road):
    file, command = road(tessaform, shop, *SELLERS)
    said = tessaform(*command).stderr
    assert 'Added the privilege set "Sellers"' in said and 'The account "Bob" has full access' not in said, said
    set_id, set_name, _ = accounts_of(tessaform, file)["Bob"]
    assert set_name == "Sellers" and set_id not in ("1", "2", "3")
    assert 'name="Sellers"' in tessaform("copy", file, "privileges", "Sellers").stdout
    assert 'id="1" name="[Full Access]"' in tessaform("copy", file, "privileges", "[Full Access]").stdout


@ROADS
def test_an_account_under_the_guests_id_is_an_account_of_its_own(tessaform, shop, road):
    guest = accounts_of(tessaform, shop)["[Guest]"]
    file, command = road(tessaform, shop, *AT_THE_GUESTS_ID)
    tessaform(*command)
    accounts = accounts_of(tessaform, file)
    assert accounts["[Guest]"] == guest and guest[2] == "False"
    assert accounts["Bob"][:2] == ("1", "[Full Access]")
    assert re.search(r'<Account id="(\d+)"[^>]*>(?:(?!</Account>).)*<AccountName>Bob<',
                     tessaform("copy", file, "accounts", "Bob").stdout).group(1) != "1"


@ROADS
def test_an_account_whose_set_is_nowhere_comes_in_without_a_set_and_is_named(tessaform, shop, road):
    file, command = road(tessaform, shop, *NOWHERE)
    line = tessaform(*command, status=3).stderr.splitlines()[-1]
    assert line.endswith('The account "Bob" came in without a privilege set, and signs in to nothing: it names the '
                         'privilege set "Nowhere" (id 12), which is neither in the document nor in the file. '
                         '(error 813)'), line
    assert accounts_of(tessaform, file)["Bob"][:2] == ("0", "<unknown>")
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    tessaform.fails("eval", file, "1", "--account", "Bob", code=9, naming="privileges")


@ROADS
def test_an_account_that_names_a_built_in_set_by_its_id_in_other_words_gets_it_and_is_named(tessaform, shop, road):
    file, command = road(tessaform, shop, "", account("Bob", "2", "[Nur Dateneingabe]"))
    said = tessaform(*command).stderr
    assert ('The account "Bob" names the privilege set "[Nur Dateneingabe]" by the id 2 of the built-in set '
            '"[Data Entry Only]", which it gets') in said, said
    assert accounts_of(tessaform, file)["Bob"][:2] == ("2", "[Data Entry Only]")


@ROADS
def test_an_account_that_names_a_built_in_sets_id_beside_a_set_of_that_id_in_the_document_gets_neither(
        tessaform, shop, road):
    file, command = road(tessaform, shop, '<PrivilegeSet id="2" name="Clerks"><access><Records View="ReadOnly"/>'
                         '</access></PrivilegeSet>', account("Cy", "2", "[Nur Dateneingabe]"))
    assert 'The account "Cy" came in without a privilege set' in tessaform(*command, status=3).stderr
    assert accounts_of(tessaform, file)["Cy"][:2] == ("0", "<unknown>")


def test_a_patch_of_a_renamed_set_with_a_new_account_of_it_applies(tessaform):
    """The patch that `patch` writes adds the account before it replaces the set that the later version renamed: the
    account gets the set under its new name."""
    sets = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><PrivilegeSetsCatalog><ObjectList>'
            '<PrivilegeSet id="10" name="Readers"><access><Layouts View="ReadOnly"/></access></PrivilegeSet>'
            '</ObjectList></PrivilegeSetsCatalog><AccountsCatalog><ObjectList>' + account("Ann", "10", "Readers")
            + "</ObjectList></AccountsCatalog></AddAction></Structure></DEVodovizIravPatch>")
    tessaform("apply", "db.tfp12", "-", stdin=sets)
    tessaform("save-xml", "db.tfp12", "old.xml")
    renamed = ('<DEVodovizIravPatch version="2.3.0.0"><Structure><ReplaceAction><replace type="PrivilegeSet" '
               'name="Readers"><PrivilegeSet id="10" name="Viewers"><access><Layouts View="ReadOnly"/></access>'
               '</PrivilegeSet></replace></ReplaceAction><AddAction><AccountsCatalog><ObjectList>'
               + account("Bob", "10", "Viewers", account_id="41") + "</ObjectList></AccountsCatalog></AddAction></Structure>"
               "</DEVodovizIravPatch>")
    pathlib.Path("old.tfp12").write_bytes(pathlib.Path("db.tfp12").read_bytes())
    tessaform("apply", "db.tfp12", "-", stdin=renamed)
    tessaform("save-xml", "db.tfp12", "new.xml")
    tessaform("patch", "old.xml", "new.xml", "up.xml")
    text = pathlib.Path("up.xml").read_text(encoding="utf-8")
    assert text.index("<AccountName>Bob<") < text.index('<PrivilegeSet name="Viewers"'), text
    said = tessaform("apply", "old.tfp12", "up.xml").stderr
    assert 'Added the account "Bob"' in said and "error" not in said, said
    accounts = accounts_of(tessaform, "old.tfp12")
    assert accounts["Bob"][1] == accounts["Ann"][1] == "Viewers"


# An extended privilege held by a set that is nowhere and by one that every file has.
HELD_BY_NOWHERE = ('<ExtendedPrivilege id="30" name="tfcustom"><ObjectList><PrivilegeSetReference id="12" '
                   'name="Nowhere"/><PrivilegeSetReference id="2" name="[Data Entry Only]"/></ObjectList>'
                   '</ExtendedPrivilege>')


@pytest.mark.parametrize("road", ["paste", "apply", "create"])
def test_an_extended_privilege_whose_set_is_nowhere_comes_in_without_it_naming_the_set(tessaform, shop, road):
    if road == "paste":
        pathlib.Path("copied.xml").write_text(f'<TFObjectTransfer version="1"><ExtendedPrivilegesCatalog>'
                                              f'{HELD_BY_NOWHERE}</ExtendedPrivilegesCatalog></TFObjectTransfer>')
        file, command = shop, ("paste", shop, "copied.xml")
    elif road == "apply":
        pathlib.Path("patch.xml").write_text(
            '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><ExtendedPrivilegesCatalog><ObjectList>'
            f'{HELD_BY_NOWHERE}</ObjectList></ExtendedPrivilegesCatalog></AddAction></Structure></DEVodovizIravPatch>')
        file, command = shop, ("apply", shop, "patch.xml")
    else:
        tessaform("save-xml", shop, "shop.xml")
        tree = ElementTree.parse("shop.xml")
        tree.getroot().find("Structure/AddAction/ExtendedPrivilegesCatalog/ObjectList").append(
            ElementTree.fromstring(HELD_BY_NOWHERE))
        tree.write("altered.xml", encoding="utf-8", xml_declaration=True)
        file, command = "made.tfp12", ("create", "made.tfp12", "--from", "altered.xml")
    line = tessaform(*command, status=3).stderr.splitlines()[-1]
    assert line.endswith('The extended privilege "tfcustom" was not given to the privilege set "Nowhere" (id 12), '
                         'which is neither in the document nor in the file. (error 813)'), line
    held = ElementTree.fromstring(tessaform("copy", file, "ExtendedPrivilegesCatalog", "tfcustom").stdout)
    assert [each.get("name") for each in held.iter("PrivilegeSetReference")] == ["[Data Entry Only]"]


def with_entry(archive, entry):
    """The add-on archive with one more entry in its package folder, and the digest of its table of contents renewed."""
    data = pathlib.Path(archive).read_bytes()
    size, _, packed, _, _ = struct.unpack(">HHQQI", data[4:28])
    toc = zlib.decompress(data[size:size + packed]).decode()
    # The package folder's first entry; the new one is the folder's first too.
    toc = re.sub(r'(<file id="1">.*?</atime>)', lambda match: match.group(1) + entry, toc, count=1, flags=re.S)
    packed_toc = zlib.compress(toc.encode())
    heap = data[size + packed:]
    header = data[:4] + struct.pack(">HHQQI", size, 1, len(packed_toc), len(toc.encode()), 1) + data[28:size]
    return header + packed_toc + hashlib.sha1(packed_toc).digest() + heap[20:]


@pytest.mark.parametrize("kind", ["hardlink", "fifo", "character special", "block special", "socket", "whiteout"])
def test_an_archive_with_an_entry_that_is_no_plain_file_or_folder_installs_nothing(tessaform, shop, kind):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    # The archive as packed installs; the same with the entry does not.
    pathlib.Path("odd.tfaddon").write_bytes(with_entry("packages/Kit.tfaddon", '<file id="9999"><name>odd</name>'
                                                       f'<type>{kind}</type><link type="file">template.xml</link>'
                                                       '</file>'))
    before = digest("db.tfp12")
    tessaform.fails("addon", "install", "db.tfp12", "odd.tfaddon", code=4710, naming="odd.tfaddon")
    assert digest("db.tfp12") == before
    assert tessaform("addon", "list", "db.tfp12").stdout == ""
    assert all(not any(addons.iterdir()) for addons in pathlib.Path(".").rglob("AddonModules"))
    pathlib.Path("plain.tfaddon").write_bytes(with_entry("packages/Kit.tfaddon", ""))
    tessaform("addon", "install", "db.tfp12", "plain.tfaddon")


NAMELESS = [
    ("ValueListCatalog", '<ValueList id="1" name="Sizes"><Source value="Custom"/></ValueList>',
     '<ValueList id="2"{name}><Source value="Custom"/></ValueList>', "ValueList"),
    ("ScriptCatalog", '<Script id="80" name="Hello"/>', '<Script id="81"{name}/>', "Script"),
    ("BaseTableCatalog", '<BaseTable id="140" name="Notes"/>', '<BaseTable id="141"{name}/>', "BaseTable"),
    ("PrivilegeSetsCatalog", '<PrivilegeSet id="20" name="Temps"/>', '<PrivilegeSet id="21"{name}/>', "PrivilegeSet"),
]


@pytest.mark.parametrize("name", ["", ' name=""'], ids=["none", "empty"])
@pytest.mark.parametrize("catalog, named, nameless, tag", NAMELESS, ids=[each[0] for each in NAMELESS])
def test_a_nameless_member_beside_others_is_refused_as_alone_naming_its_place(tessaform, shop, catalog, named,
                                                                               nameless, tag, name):
    before = digest(shop)
    alone = f'<TFObjectTransfer version="1"><{catalog}>{nameless.format(name=name)}</{catalog}></TFObjectTransfer>'
    beside = alone.replace(f"<{catalog}>", f"<{catalog}>{named}")
    for document, place in (alone, 1), (beside, 2):
        line = tessaform.fails("paste", shop, stdin=document, code=700, naming='Document "-"')
        assert f'"{tag}" at /TFObjectTransfer/{catalog}/{tag}[{place}] gives no name' in line
        assert digest(shop) == before


def test_a_save_whose_script_has_no_name_makes_no_file_and_names_its_place(tessaform, shop):
    tessaform("save-xml", shop, "shop.xml")
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    pathlib.Path("nameless.xml").write_text(re.sub(r'(<Script id="\d+") name="[^"]*"', r"\1", saved, count=1),
                                            encoding="utf-8")
    line = tessaform.fails("create", "made.tfp12", "--from", "nameless.xml", code=700, naming="nameless.xml")
    assert '"Script" at /TFSaveAsXML/Structure/AddAction/ScriptCatalog/Script[1] gives no name' in line
    assert not pathlib.Path("made.tfp12").exists()


@pytest.mark.parametrize("theme, ids", [("com.tessaform.theme.harbor", ("1", "2")),
                                        ("com.tessaform.theme.custom.Sea", ("5", "6"))])
def test_a_theme_given_twice_under_one_name_is_refused_as_a_clash(tessaform, shop, theme, ids):
    """A built-in theme, which the new file has already, and one of the file's own."""
    tessaform("save-xml", shop, "shop.xml")
    saved = pathlib.Path("shop.xml").read_text(encoding="utf-8")
    first = re.search(r"<Theme .*?</Theme>", saved, re.S).group()
    original = re.search(r' name="([^"]*)"', first).group(1)
    renamed = re.sub(r' id="\d+"', f' id="{ids[0]}"', first.replace(original, theme), count=1)
    second = re.sub(r"<UUID[^>]*>[^<]*</UUID>", "", renamed.replace(' defaultTheme="True"', ""))
    second = second.replace(f' id="{ids[0]}"', f' id="{ids[1]}"', 1)
    pathlib.Path("twice.xml").write_text(saved.replace(first, renamed + second), encoding="utf-8")
    line = tessaform.fails("create", "made.tfp12", "--from", "twice.xml", code=10016, naming="twice.xml")
    assert (f'Theme "{theme}" (id {ids[1]}) was not created: the document gives the theme of id {ids[0]} that name'
            in line), line
    assert not pathlib.Path("made.tfp12").exists()
    # Once, it comes in.
    pathlib.Path("once.xml").write_text(saved.replace(first, renamed), encoding="utf-8")
    tessaform("create", "made.tfp12", "--from", "once.xml")


def test_a_language_file_with_an_id_past_its_bound_is_refused_naming_the_id(tessaform, shop):
    tessaform("addon", "pack", shop, "packages", "--title", "Kit")
    english = pathlib.Path("packages/Kit/en.xml")
    english.write_text(english.read_text(encoding="utf-8-sig").replace(
        "<DotStrings>", f'<DotStrings>\n<String id="Text.{"x" * 10_000_000}">y</String>', 1), encoding="utf-8-sig")
    before = digest("db.tfp12")
    line = tessaform.fails("addon", "install", "db.tfp12", "packages/Kit", code=718, naming='"en.xml"')
    assert "an id of 10000005 characters at line 3, column 1" in line and "an id has at most 65536" in line, line
    assert digest("db.tfp12") == before
