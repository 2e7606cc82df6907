"""A solution kept as text under git by two people: saves made in two folders, branches joined with git merge, the
joined folder made into a file, and the change from the merge base brought to a live file by patch."""
import os
import pathlib
import shutil

import pytest

from test_generated_solutions import build


def documents(folder):
    """The documents of a split save, by name, as bytes."""
    return {path.name: path.read_bytes() for path in sorted(pathlib.Path(folder).iterdir())}


@pytest.mark.parametrize("seed", range(2))
def test_a_save_holds_nothing_of_the_folder_that_the_file_stands_in(tessaform, seed):
    build(tessaform, seed)
    saves = []
    for folder in "one", "deeper/two":
        os.makedirs(folder)
        file = shutil.copy("db.tfp12", folder)
        tessaform("save-xml", file, f"{folder}/split", "--split", "--records")
        tessaform("save-xml", file, f"{folder}/whole.xml", "--records")
        saves.append({**documents(f"{folder}/split"), "whole.xml": pathlib.Path(f"{folder}/whole.xml").read_bytes()})
    assert saves[0].keys() == saves[1].keys()
    for name, saved in saves[0].items():
        assert saved == saves[1][name], name
        # The file is named as beside its documents, and no folder of the machine goes into them.
        assert os.getcwd().encode() not in saved, name
    assert b' File="file:db.tfp12" ' in saves[0]["whole.xml"]
