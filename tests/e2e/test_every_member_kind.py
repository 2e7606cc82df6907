"""Every kind of member comes back: through a copy and a paste, a save and a file made from it, a patch and an add-on."""
import pathlib
import re
import shutil
import subprocess

import pytest

from conftest import BUILD
from test_documents import DOCUMENTS, checkout, examples, run  # noqa: F401 (checkout is a fixture)

CHANGE_SHOP = BUILD / "tests/bin/change_shop"

# Two menus, the first of which has the second as its submenu, and a set of both; written as by hand, with no counts.
MENUS = """<TFObjectTransfer version="1"><CustomMenuCatalog>
<CustomMenu name="Main" id="7"><MenuItemList>
<CustomMenuItem isSubMenuItem="True"><CustomMenuReference id="9" name="More"/></CustomMenuItem>
<CustomMenuItem><Command id="0"/></CustomMenuItem></MenuItemList></CustomMenu>
<CustomMenu name="More" id="9"><MenuItemList><CustomMenuItem><Command id="0"/></CustomMenuItem></MenuItemList>
</CustomMenu></CustomMenuCatalog>
<CustomMenuSetCatalog><ObjectList><CustomMenuSet name="Bar"><CustomMenuList>
<CustomMenuReference id="7" name="Main"/><CustomMenuReference id="9" name="More"/></CustomMenuList></CustomMenuSet>
</ObjectList></CustomMenuSetCatalog></TFObjectTransfer>"""

UUID = r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"


def without_identity(document):
    """The document but for what each file gives its members of its own: their UUIDs with who changed them last, when
    and how often, the hashes that take those in, and the path and time of the copy or save."""
    document = re.sub(r"<(Source)?UUID\b[^>]*>[^<]*</(Source)?UUID>", "", document)
    document = re.sub(rf'\s(UUID|hash|File|timestamp)="[^"]*"', "", document)
    return re.sub(UUID, "", document)


def said(result):
    """What a command said on standard error beyond its summary."""
    return result.stderr.splitlines()[1:]


def menus(tessaform, file):
    """The custom menus and menu sets of the file, by name, with what each names: submenus, scripts and menus."""
    names = r'<(CustomMenu|CustomMenuSet|CustomMenuReference|ScriptReference) [^>]*?name="([^"]*)"'
    return [re.findall(names, tessaform("copy", file, catalog).stdout) for catalog in ("menus", "CustomMenuSetCatalog")]


def test_custom_menus_and_their_sets_come_back_on_every_road(tessaform, shop):
    # The shop gets the menus "Shop" and "Tools", whose item performs the script "Shout", as the application makes them.
    for change in "menus", "performers":
        subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    tessaform("save-xml", shop, "before.xml")
    # A submenu that stands after its menu is found; the set finds the menus that the same document brings.
    assert said(tessaform("paste", shop, stdin=MENUS)) == []
    expected = [[("CustomMenu", "Shop"), ("CustomMenu", "Tools"), ("ScriptReference", "Shout"), ("CustomMenu", "Main"),
                 ("CustomMenuReference", "More"), ("CustomMenu", "More")],
                [("CustomMenuSet", "Bar"), ("CustomMenuReference", "Main"), ("CustomMenuReference", "More")]]
    assert menus(tessaform, shop) == expected

    # A copy pastes into another file; the menu set's menus come before it in the document. The file has no script
    # "Shout" for the item to perform, and the paste says so.
    copies = [tessaform("copy", shop, catalog).stdout for catalog in ("menus", "CustomMenuSetCatalog")]
    tessaform("create", "alone.tfp12")
    assert said(tessaform("paste", "alone.tfp12", stdin=copies[0])) == [
        'Skipped the element "ScriptReference" at /TFObjectTransfer/CustomMenuCatalog/CustomMenu[@name="Tools"]/'
        'MenuItemList/CustomMenuItem/action/Step[@name="Perform Script"]/ScriptReference[@name="Shout"]: the file '
        "lacks what it names"]
    unknown = [("ScriptReference", "&lt;unknown&gt;") if each[0] == "ScriptReference" else each for each in expected[0]]
    assert menus(tessaform, "alone.tfp12")[0] == unknown
    # A document that brings the script too, after the menus, gives the item its script.
    shout = tessaform("copy", shop, "scripts", "Shout").stdout
    both = copies[0].replace("</TFObjectTransfer>", re.search(r"<ScriptCatalog.*</ScriptCatalog>", shout, re.S).group()
                             + "</TFObjectTransfer>")
    assert said(tessaform("paste", "db.tfp12", stdin=both)) == []
    assert said(tessaform("paste", "db.tfp12", stdin=copies[1])) == []
    assert menus(tessaform, "db.tfp12") == expected

    # A file made from the save has them as the shop has them, and names nothing as passed over.
    tessaform("save-xml", shop, "after.xml")
    made = tessaform("create", "made.tfp12", "--from", "after.xml")
    assert not [line for line in said(made) if line.startswith("Skipped")], made.stderr
    for catalog in "menus", "CustomMenuSetCatalog":
        assert without_identity(tessaform("copy", "made.tfp12", catalog).stdout) == without_identity(
            tessaform("copy", shop, catalog).stdout), catalog

    # A patch from the earlier save brings them into a file made from that one.
    tessaform("create", "deployed.tfp12", "--from", "before.xml")
    tessaform("patch", "before.xml", "after.xml", "upgrade.xml")
    tessaform("apply", "deployed.tfp12", "upgrade.xml")
    assert menus(tessaform, "deployed.tfp12") == expected

    # So does an add-on of the shop.
    tessaform("addon", "pack", shop, "--title", "Shop Kit")
    tessaform("create", "kit.tfp12")
    tessaform("addon", "install", "kit.tfp12", "shop kit")
    assert menus(tessaform, "kit.tfp12") == expected


def test_a_menu_set_holds_the_menus_that_its_document_brings_whatever_names_they_take(tessaform):
    bar = [("CustomMenuSet", "Bar"), ("CustomMenuReference", "Main"), ("CustomMenuReference", "More")]
    again = [("CustomMenuSet", "Bar 2"), ("CustomMenuReference", "Main 2"), ("CustomMenuReference", "More 2")]
    for _ in range(2):
        tessaform("paste", "db.tfp12", stdin=MENUS)
    assert menus(tessaform, "db.tfp12")[1] == bar + again
    # An add-on of the menus installed in a file that has menus of their names.
    tessaform("create", "kit.tfp12")
    tessaform("paste", "kit.tfp12", stdin=MENUS)
    tessaform("addon", "pack", "kit.tfp12", "--title", "Menus")
    tessaform("addon", "install", "db.tfp12", "menus")
    again3 = [(kind, name.replace(" 2", "") + " 3") for kind, name in again]
    assert menus(tessaform, "db.tfp12")[1] == bar + again + again3


def test_copy_and_paste_of_menus_and_menu_sets_take_what_a_file_has_and_refuse_what_it_cannot(tessaform, shop):
    # A file without menus or sets copies their catalogs empty, and a paste of those adds nothing.
    for catalog, element in ("menus", "CustomMenuCatalog"), ("CustomMenuSetCatalog", "CustomMenuSetCatalog"):
        document = tessaform("copy", "db.tfp12", catalog).stdout
        assert f"<{element}></{element}>" in document
        tessaform.fails("paste", "db.tfp12", stdin=document, code=700, naming=element)
    # One menu, with nothing but its name.
    tessaform("paste", "db.tfp12", stdin='<TFObjectTransfer version="1"><CustomMenuCatalog><CustomMenu name="Bare"/>'
                                          '</CustomMenuCatalog></TFObjectTransfer>')
    assert menus(tessaform, "db.tfp12") == [[("CustomMenu", "Bare")], []]
    # Two menus of one id are two menus; a submenu that neither the document nor the file has is named.
    pasted = tessaform("paste", "db.tfp12", stdin=(
        '<TFObjectTransfer version="1"><CustomMenuCatalog><CustomMenu name="A" id="3"/><CustomMenu name="B" id="3">'
        '<MenuItemList><CustomMenuItem isSubMenuItem="True"><CustomMenuReference id="77" name="Nowhere"/>'
        '</CustomMenuItem></MenuItemList></CustomMenu></CustomMenuCatalog></TFObjectTransfer>'))
    assert said(pasted) == ['Skipped the element "CustomMenuReference" at /TFObjectTransfer/CustomMenuCatalog/'
                            'CustomMenu[@name="B"]/MenuItemList/CustomMenuItem/CustomMenuReference[@name="Nowhere"]: '
                            'the file lacks what it names']
    assert menus(tessaform, "db.tfp12")[0] == [("CustomMenu", "Bare"), ("CustomMenu", "A"), ("CustomMenu", "B"),
                                              ("CustomMenuReference", "")]
    tessaform.fails("copy", "db.tfp12", "menus", "Absent", code=10, naming='"Absent"')


def test_a_theme_copied_renamed_and_pasted_back_names_nothing_as_skipped(tessaform, shop):
    document = tessaform("copy", shop, "themes").stdout
    theme = re.search(r"<Theme .*?</Theme>", document, re.S).group()
    renamed = re.sub(r' id="\d+"', "", theme.replace('Display="Harbor"', 'Display="Harbor Two"').replace(
        'name="com.tessaform.theme.harbor"', 'name="com.tessaform.theme.harbor-two"'), count=1)
    assert said(tessaform("paste", shop, stdin=document.replace(theme, renamed))) == []
    copied = tessaform("copy", shop, "themes").stdout
    pasted = re.search(r'<Theme Display="Harbor Two".*?</Theme>', copied, re.S).group()
    for part in "Metadata", "CSS", "Description":
        assert re.search(rf"<{part}>.*</{part}>", pasted, re.S).group() == re.search(
            rf"<{part}>.*</{part}>", theme, re.S).group(), part


@pytest.mark.parametrize("part, definition, kind", [
    ('type="Body"', "", 4),
    ('type="footer"', "", 7),
    ('type="Header" kind="2"', "", 2),
    ("", '<Definition type="Trailing Grand Summary" size="40"/>', 6),
])
def test_a_layout_part_without_a_kind_takes_the_kind_of_its_type(tessaform, shop, part, definition, kind):
    layout = (f'<TFObjectTransfer version="1"><LayoutCatalog><Layout name="Cards" id="40">'
              f'<TableOccurrenceReference name="Customers"/><PartsList><Part {part}>{definition}<ObjectList>'
              f'<LayoutObject kind="1"><Bounds top="10" left="20" bottom="30" right="180"/><Field><FieldReference '
              f'name="Name"><TableOccurrenceReference name="Customers"/></FieldReference></Field></LayoutObject>'
              f'</ObjectList></Part></PartsList></Layout></LayoutCatalog></TFObjectTransfer>')
    assert said(tessaform("paste", shop, stdin=layout)) == []
    copied = tessaform("copy", shop, "layouts", "Cards").stdout
    assert re.findall(r'<Part type="[^"]*" kind="(\d+)">', copied) == [str(kind)]
    assert '<Bounds top="10" left="20" bottom="30" right="180">' in copied


def comparable_save(folder):
    """The documents that a save with records wrote in the folder, but for what each file gives its members of its own."""
    return [without_identity((folder / name).read_text(encoding="utf-8")) if (folder / name).exists() else None
            for name in ("saved.xml", "records_en.xml")]


def saved_and_made_again(tessaform, file, folder, signing_in=()):
    """The save of the file, and the save of a file made from it, as comparable_save gives them."""
    first, second = folder / "first", folder / "second"
    first.mkdir(parents=True)
    second.mkdir()
    tessaform(*signing_in, "save-xml", file, first / "saved.xml", "--records")
    made = tessaform(*signing_in, "create", second / "made.tfp12", "--from", first / "saved.xml")
    assert not [line for line in said(made) if line.startswith("Skipped")], made.stderr
    tessaform(*signing_in, "save-xml", second / "made.tfp12", second / "saved.xml", "--records")
    return comparable_save(first), comparable_save(second)


# What change_shop changes in the shop, as a developer would in the application, but for the table that saves leave out.
SHOP_CHANGES = ["sources", "source-path", "tables", "occurrences", "relationships", "functions", "value-lists", "fields",
                "scripts", "layouts", "themes", "library", "file-access", "persistent-stores", "privileges",
                "extended-privileges", "menus", "performers", "accounts"]


def test_the_shop_and_the_office_come_back_the_same_from_their_saves(tessaform, shop, office, tmp_path):
    for change in SHOP_CHANGES:
        subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    tessaform("paste", shop, stdin=MENUS)
    for file in shop, office:
        saved, again = saved_and_made_again(tessaform, file, tmp_path / pathlib.Path(file).stem)
        assert again == saved, file


def test_the_solutions_of_the_documents_come_back_the_same_from_their_saves(tessaform, checkout, tmp_path):
    # The files that the documents' examples make: the tour's shop, the charity built from the command line, and the
    # copies made of them.
    for document in DOCUMENTS:
        run(examples(document), checkout)
    files = sorted(checkout.rglob("*.tfp12"))
    assert "charity.tfp12" in [file.name for file in files]
    for number, file in enumerate(files):
        # Where a document closes its file to whoever names no account, it gives Admin the password "battery staple".
        opened = tessaform.start("eval", file, "1")
        opened.communicate()
        signing_in = ("--account", "Admin") if opened.returncode else ()
        tessaform.environment["TESSAFORM_PASSWORD"] = "battery staple" if signing_in else ""
        saved, again = saved_and_made_again(tessaform, file, tmp_path / f"solution{number}", signing_in)
        assert again == saved, file


def test_a_file_made_from_a_save_names_nothing_of_the_fields_of_a_table_that_saves_leave_out(tessaform, shop):
    subprocess.run([CHANGE_SHOP, shop, "marked"], env=tessaform.environment, check=True)
    tessaform("save-xml", shop, "saved.xml")
    assert "Drafts_^XML⏭_" in pathlib.Path("saved.xml").read_text(encoding="utf-8")
    made = tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert not [line for line in said(made) if line.startswith("Skipped")], made.stderr



GO_TO_LATER = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
               '</LayoutDestination><Layout id="77" name="{}"></Layout></Step>')
LATER = '<LayoutCatalog><Layout name="Later"><PartsList><Part type="Body"></Part></PartsList></Layout></LayoutCatalog>'


def test_a_pasted_menu_item_goes_to_the_layout_that_its_document_brings_after_the_menus(tessaform, shop):
    """The classic steps of a menu copy find a layout that the document brings after the menus, and name one that
    neither the document nor the file has."""
    for change in "menus", "performers":
        subprocess.run([CHANGE_SHOP, shop, change], env=tessaform.environment, check=True)
    copy = tessaform("copy", shop, "menus").stdout
    # The item of "Tools" goes to a layout in place of its script.
    for layout, lines in ("Later", []), ("Gone", [
            'Skipped the element "Layout" at /TFObjectTransfer/CustomMenuCatalog/CustomMenu[@name="Tools"]/'
            'MenuItemList/CustomMenuItem/action/Step[@name="Go to Layout"]/Layout[@name="Gone"]: the file lacks '
            "what it names"]):
        document = re.sub(r"<Step [^>]*>.*?</Step>", GO_TO_LATER.format(layout), copy, count=1, flags=re.S)
        document = document.replace("</TFObjectTransfer>", LATER + "</TFObjectTransfer>")
        tessaform("create", f"to-{layout}.tfp12")
        assert said(tessaform("paste", f"to-{layout}.tfp12", stdin=document)) == lines
        steps = re.findall(r"<StepText>([^<]*)</StepText>", tessaform("copy", f"to-{layout}.tfp12", "menus").stdout)
        assert steps == ["Go to Layout [ “Later” ]" if layout == "Later" else "Go to Layout [ &lt;unknown&gt; ]"]
