import hashlib
import pathlib
import random
import xml.etree.ElementTree as ElementTree

import pytest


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
    assert "was not created" in clash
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
