"""A part of a document that cannot come in whole fails the command, which names it; nothing of it is dropped quietly."""
import hashlib
import pathlib

import pytest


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


def test_a_table_whose_id_no_file_keeps_fails_the_creation(tessaform, saved):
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
