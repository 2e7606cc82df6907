import hashlib
import json
import os
import pathlib
import platform
import pty
import re
import random
import resource
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time
from xml.etree import ElementTree

import pytest

from conftest import BUILD, SANITIZED, WITHOUT_LEAK_CHECK, limit_memory_to, measures_memory
from tracing import Tracee, follows_system_calls, interrupt_after_summary, trace_me


def test_version_and_help(tessaform):
    assert tessaform("--version").stdout.startswith("tessaform 1.")
    help = tessaform("--help").stdout
    assert "vertical tabs" in help
    assert " ".join(help.split()).count("2 on wrong usage and 3 for a recovery that made its new file without") == 1


@pytest.mark.parametrize("word", ["--version", "--help", "eval --help"])
@pytest.mark.parametrize("output", ["/dev/full", None])
def test_help_and_the_version_that_standard_output_cannot_take_fail(tessaform, word, output):
    # None: standard output is closed.
    with open(output or os.devnull, "w") as target:
        result = tessaform(*word.split(), status=1, stdout=target, preexec_fn=None if output else lambda: os.close(1))
    assert result.stderr == "tessaform: Standard output could not be written (error 20403)\n", result.stderr


def test_a_double_dash_ends_the_options(tessaform):
    assert tessaform("eval", "db.tfp12", "--", "-1").stdout == "-1\n"
    tessaform.fails("eval", "--", "db.tfp12", "--", code=1203, naming='"--"')
    assert tessaform("eval", "db.tfp12", "-1 + 3", "--").stdout == "2\n"
    # Past it, a word that no command takes is no option.
    assert tessaform("eval", "db.tfp12", "1", "--", "-x", status=2).stderr.startswith(
        "The following argument was not expected: -x")
    tessaform.fails("copy", "db.tfp12", "tables", "--", "-x", code=106, naming='"-x"')


def tessaform_help(*path):
    return subprocess.run([BUILD / "bin/tessaform", *path, "--help"], capture_output=True, encoding="utf-8",
                          check=True).stdout


def commands(*path):
    """The commands that the help of the program, or of a command of commands, lists."""
    listed = tessaform_help(*path).split("Subcommands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in listed.splitlines()]


def test_the_help_of_the_program_and_of_each_command_ends_with_an_example():
    paths = [(), *((command,) for command in commands())]
    paths += [("addon", command) for command in commands("addon")]
    assert len(paths) == 20
    for path in paths:
        *_, heading, example = tessaform_help(*path).rstrip("\n").splitlines()
        assert heading == "Example:" and example.startswith(" ".join(("  tessaform", *path[:2], ""))), path


@pytest.mark.parametrize("line", [
    "", "shred db.tfp12", "create", "create a b", "import db.tfp12", "import db.tfp12 a.csv --type Id=colour",
    "import db.tfp12 a.csv --charset runes", "import db.tfp12 --odbc d --query q", "export db.tfp12 a.csv",
    "import db.tfp12 a.csv --odbc d --query q --table t", "export db.tfp12 a.csv --layout db --find Id",
    "eval db.tfp12 1 --password secret",
])
def test_wrong_usage(tessaform, line):
    result = tessaform(*line.split(), status=2)
    assert result.stderr and not result.stdout


@pytest.mark.parametrize("line, word", [("frobnicate x", '"frobnicate" is not a command'),
                                        ("--account a shred db.tfp12", '"shred" is not a command'),
                                        ("addon frob db.tfp12", '"frob" is not a command of tessaform addon'),
                                        ("--bogus", '"--bogus" is not an option'),
                                        ("--account a -x", '"-x" is not an option'),
                                        ("addon --bogus=1", '"--bogus" is not an option of tessaform addon'),
                                        # Named before the required option that it misspells.
                                        ("export db.tfp12 o.csv --layot X", '"--layot" is not an option of tessaform '
                                                                            'export'),
                                        ("export db.tfp12 o.csv --layout db --field=Id --feild=Id",
                                         '"--feild" is not an option of tessaform export')])
def test_a_word_in_place_of_a_command_or_an_option_is_named(tessaform, line, word):
    before = sorted(os.listdir())
    assert tessaform(*line.split(), status=2).stderr.splitlines()[0] == word
    assert sorted(os.listdir()) == before


def test_files_that_cannot_be_made_or_opened(tessaform):
    pathlib.Path("text.tfp12").write_text("no database")
    assert "db.tfp12" in tessaform("create", "db.tfp12", status=1).stderr
    tessaform.fails("eval", "absent.tfp12", "1", code=100, naming="absent.tfp12")
    tessaform.fails("eval", "text.tfp12", "1", code=807, naming="text.tfp12")


def test_a_missing_file_is_named_once_and_a_missing_folder_as_a_folder(tessaform):
    line = tessaform.fails("eval", "absent.tfp12", "1", code=100, naming="absent.tfp12")
    assert line.count("absent.tfp12") == 1
    tessaform.load("people", [["Name"], ["Ada"]])
    folder = pathlib.Path("absent").absolute()
    for words in (["save-xml", "db.tfp12", "absent/db.xml"], ["save-xml", "db.tfp12", "absent/db", "--split"],
                  ["export", "db.tfp12", "absent/db.csv", "--layout", "people"], ["create", "absent/new.tfp12"],
                  ["recover", "db.tfp12", "absent/new.tfp12"]):
        line = tessaform.fails(*words, code=800, naming=words[2 if words[0] != "create" else 1])
        assert line.endswith(f'The file could not be created: The folder "{folder}" does not exist (error 800)'), line
    assert not folder.exists()
    # A file that is there already is named once too.
    tessaform("create", "made.tfp12")
    for words in (["create", "made.tfp12"], ["recover", "db.tfp12", "made.tfp12"]):
        line = tessaform.fails(*words, code=800, naming="made.tfp12")
        assert line.count("made.tfp12") == 1 and line.endswith("The file already exists (error 800)"), line



def test_a_target_that_is_no_regular_file_is_named_as_such_and_left_as_it_was(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    tessaform("save-xml", "db.tfp12", "a.xml")
    tessaform("save-xml", "db.tfp12", "b.xml")
    os.mkfifo("fifo.xml")
    os.mkdir("folder.xml")
    # Standard output is a pipe here, whose name leads through links.
    for target in ("/dev/stdout", "fifo.xml", "folder.xml"):
        commands = [["patch", "a.xml", "b.xml", target], ["save-xml", "db.tfp12", target]]
        if target != "/dev/stdout":
            commands.append(["export", "db.tfp12", target, "--layout", "people"])
        for words in commands:
            line = tessaform.fails(*words, code=800, naming=target)
            assert line.endswith("It is not a regular file: a pipe, a device or a folder is never replaced by a file "
                                 "(error 800)"), line
    assert pathlib.Path("fifo.xml").is_fifo() and os.listdir("folder.xml") == []

def test_a_name_too_long_for_the_files_kept_beside_it_is_refused_up_front(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    tessaform("save-xml", "db.tfp12", "saved.xml")
    most = os.pathconf(".", "PC_NAME_MAX")

    def named(length, extension=".tfp12"):
        return "n" * (length - len(extension)) + extension

    def refused(words, length, fits):
        line = tessaform.fails(*words, code=828, naming="nnn")
        assert f"the name has {length} bytes, and a database file's name may have at most {fits} in" in line, line

    # A database file is made under a hidden name 18 bytes longer, which has a journal beside it.
    made = most - 18
    for length in (made + 1, most, 120_000):
        for words in (["create", named(length)], ["recover", "db.tfp12", named(length)],
                      ["create", named(length), "--from", "saved.xml"]):
            refused(words, length, made)
    assert sorted(name for name in os.listdir() if name != ".local") == ["db.tfp12", "people.csv", "saved.xml"]
    tessaform("create", named(made))
    # A file of a longer name that came from elsewhere is read, and written while its log's name fits.
    os.rename(named(made), named(most - 4))
    tessaform("import", named(most - 4), "people.csv")
    os.rename(named(most - 4), named(most - 3))
    refused(["import", named(most - 3), "people.csv"], most - 3, most - 4)
    assert tessaform("eval", named(most - 3), "Get(FoundCount)", "--layout", "people").stdout == "1\n"
    # A document takes any name that its folder does, also in the place of an earlier one.
    for words in (["save-xml", "db.tfp12", named(most, ".xml")],
                  ["export", "db.tfp12", named(most, ".csv"), "--layout", "people"],
                  ["patch", "saved.xml", "saved.xml", named(most, ".patch")]):
        for _ in range(2):
            tessaform(*words)
    assert not [name for name in os.listdir() if name.startswith(".") and name != ".local"]


def test_eval(tessaform, shop):
    assert tessaform("eval", "db.tfp12", '"é" & ¶ & 1 + 2').stdout == "é\n3\n"
    assert tessaform("eval", shop, "Item & Total", "--layout", "Invoices").stdout == "Tea12\n"
    tessaform.fails("eval", shop, "Absent + 1", code=102, naming="Absent + 1")
    tessaform.fails("eval", shop, "1", "--layout", "Absent", code=105, naming='"Absent"')


def test_request(tessaform, shop):
    find = json.dumps({"action": "read", "layouts": "Customers", "query": [{"City": "Helsinki"}]})
    for result in tessaform("request", shop, find), tessaform("request", shop, "-", stdin=find):
        assert [record["fieldData"]["Name"] for record in json.loads(result.stdout)["response"]["data"]] == ["Linus"]
    refused = tessaform("request", shop, find.replace("Helsinki", "Oslo"), status=1)
    assert json.loads(refused.stdout)["messages"][0]["code"] == "401" and "(error 401)" in refused.stderr
    tessaform("request", shop, "{", status=1)
    # The answer says that a layout is missing, and the line names it.
    for layouts in {"layouts": "Absent"}, {"layouts": "Customers", "layout.response": "Gone"}:
        missing = tessaform("request", shop, json.dumps({"action": "read", **layouts}), status=1)
        assert json.loads(missing.stdout)["messages"][0] == {"code": "105", "message": "The layout is missing"}
        name = layouts.get("layout.response", layouts["layouts"])
        assert missing.stderr == f'tessaform: Layout "{name}": The layout is missing (error 105)\n', missing.stderr


@pytest.mark.parametrize("request_, field", [
    ({"action": "read", "query": [{"Nome": "Linus"}]}, "Nome"),
    ({"action": "read", "sort": [{"fieldName": "Customers::Nome"}]}, "Customers::Nome"),
    ({"action": "create", "fieldData": {"Name": "Ada", "Town(2)": "Oslo"}}, "Town(2)"),
    ({"action": "create", "fieldData": {"Name": "Ada"}, "portalData": {"Orders": [{"Orders::Item": "Tea"}]}},
     "Orders"),
])
def test_a_request_that_names_a_missing_field_names_it(tessaform, shop, request_, field):
    count = json.dumps({"action": "read", "layouts": "Customers"})
    before = json.loads(tessaform("request", shop, count).stdout)["response"]["dataInfo"]["foundCount"]
    missing = tessaform("request", shop, json.dumps({"layouts": "Customers", **request_}), status=1)
    assert json.loads(missing.stdout)["messages"][0] == {"code": "102", "message": "The field is missing"}
    assert missing.stderr == f'tessaform: Field "{field}": The field is missing (error 102)\n'
    assert json.loads(tessaform("request", shop, count).stdout)["response"]["dataInfo"]["foundCount"] == before


# The line quotes a long name by its first 200 characters, as the answer quotes a key that it does not know.
@pytest.mark.parametrize("request_, said", [
    ({"layouts": "é" * 100_000}, 'Layout "' + "é" * 200 + '…": The layout is missing (error 105)'),
    ({"layouts": "Customers", "layout.response": "L" * 100_000}, 'Layout "' + "L" * 200 + '…": The layout is'),
    ({"layouts": "Customers", "query": [{"F" * 100_000: "x"}]}, 'Field "' + "F" * 200 + '…": The field is'),
    ({"layouts": "Customers", "sort": [{"fieldName": "Q" * 300}]}, 'Field "' + "Q" * 200 + '…": The field is'),
    # Characters, not code units; a grapheme that the cut would split is left out whole, even the first.
    ({"layouts": "😀" * 201}, 'Layout "' + "😀" * 200 + '…": The layout is'),
    ({"layouts": "L" * 199 + "e\u0301z"}, 'Layout "' + "L" * 199 + '…": The layout is'),
    ({"layouts": "e" + "\u0301" * 1000}, 'Layout "…": The layout is'),
], ids=["layout", "layout.response", "query", "sort", "emoji", "accent", "one grapheme"])
def test_a_long_name_that_a_request_names_is_quoted_in_part(tessaform, shop, request_, said):
    missing = tessaform("request", shop, "-", stdin=json.dumps({"action": "read", **request_}), status=1)
    assert missing.stderr.startswith("tessaform: " + said) and len(missing.stderr) < 400, missing.stderr[:400]


def test_a_request_whose_bytes_are_not_utf8_is_refused_as_a_word_as_on_standard_input(tessaform, shop):
    count = json.dumps({"action": "read", "layouts": "Customers"})
    before = json.loads(tessaform("request", shop, count).stdout)["response"]["dataInfo"]["foundCount"]
    create = '{"action": "create", "layouts": "Customers", "fieldData": {"Name": "%s"}}'
    # Bytes FF FE, which the word carries as they are and standard input as the bytes of its text.
    word = tessaform("request", shop, create % "\udcff\udcfe", status=1)
    piped = subprocess.run([BUILD / "bin/tessaform", "request", shop, "-"], input=(create % "").encode()[:-3] +
                           b'\xff\xfe"}}', env=tessaform.environment, capture_output=True, check=False)
    for answer in json.loads(word.stdout), json.loads(piped.stdout):
        assert answer["messages"][0] == {"code": "1710", "message": "Invalid encoding in string at offset 68"}
    assert json.loads(tessaform("request", shop, count).stdout)["response"]["dataInfo"]["foundCount"] == before


CONTROLS = "\x1b]0;owned\x07"
SHOWN = "\\x1B]0;owned\\x07"


def test_messages_show_the_control_characters_of_what_they_quote_as_escapes_and_data_keeps_them(tessaform):
    find = json.dumps({"action": "read", "layouts": "t", "query": [{f"{CONTROLS}N": "x"}]})
    said = [
        # A column whose name a field takes in part, and a value kept as text.
        tessaform.load("t", [[f"{CONTROLS}M", "N"], ["a", f"two{CONTROLS}"], [f"b{CONTROLS}", "1"]],
                       "--type", "N=number").stderr,
        tessaform("request", "db.tfp12", find, status=1).stderr,
        tessaform("paste", "db.tfp12", "-", stdin=f'<tfxmlsnippet type="TFObjectList"><Script name="{CONTROLS}">',
                  status=1).stderr,
        tessaform(f"x{CONTROLS}", status=2).stderr,
    ]
    for text in said:
        assert SHOWN in text and "\x1b" not in text and "\x07" not in text, text
    assert 'Row 2, field "N": "two' + SHOWN + '" is no number, and is kept as text' in said[0]
    assert 'Field "' + SHOWN + 'N": The field is missing (error 102)' in said[1]
    # What the commands write of the values is the values themselves.
    assert tessaform.rows("db.tfp12", "t")[1:] == [["a", f"two{CONTROLS}"], [f"b{CONTROLS}", "1"]]
    assert tessaform("eval", "db.tfp12", "N", "--layout", "t").stdout == f"two{CONTROLS}\n"
    answer = json.loads(tessaform("request", "db.tfp12", json.dumps({"action": "read", "layouts": "t"})).stdout)
    assert [record["fieldData"]["N"] for record in answer["response"]["data"]] == [f"two{CONTROLS}", 1]


@measures_memory
def test_a_peak_is_the_programs_own_and_not_what_the_test_held_before_it(tessaform):
    before = tessaform.peak("eval", "db.tfp12", "1")
    held = b"x" * (256 << 20)
    del held
    after = tessaform.peak("eval", "db.tfp12", "1")
    assert before[0] == after[0] == 0 and after[1] < before[1] + (32 << 20), (before, after)


def long_request(name, before, after, letters="k"):
    """A request of 100 MB of `letters` over and over between `before` and `after`, written a stretch at a time so as
    not to lend the program that reads it this memory."""
    stretch = letters * ((1 << 20) // len(letters.encode()))
    with open(name, "w", encoding="utf-8") as request:
        request.write(before)
        for _ in range(100):
            request.write(stretch)
        request.write(after)


@measures_memory
def test_a_long_unknown_key_is_quoted_in_part(tessaform, shop):
    long_request("key.json", '{"layouts": "Customers", "', '": 1}')
    with open("key.json", encoding="utf-8") as request:
        status, peak = tessaform.peak("request", shop, "-", stdin=request)
    assert status == 1 and peak < 1 << 30, peak
    with open("key.json", encoding="utf-8") as request:
        answer, message = tessaform.start("request", shop, "-", stdin=request).communicate(timeout=300)
    assert json.loads(answer)["messages"][0]["message"] == "Unknown key (" + "k" * 200 + "…)"
    assert message.endswith("(error 1708)\n") and len(message) < 400, message[:400]


# Capitals and other letters are folded to be compared, and "ß" folds to two letters.
@measures_memory
@pytest.mark.parametrize("letters", ["k", "K", "Äß"])
def test_a_find_by_one_long_criterion_answers_within_a_few_times_its_size(tessaform, shop, letters):
    long_request("find.json", '{"layouts": "Customers", "query": [{"City": "', '"}]}', letters)
    with open("find.json", encoding="utf-8") as request, open("answer.json", "w", encoding="utf-8") as answer:
        status, peak = tessaform.peak("request", shop, "-", stdin=request, stdout=answer)
    assert status == 1 and peak < 1 << 30, peak
    with open("answer.json", encoding="utf-8") as answer:
        assert json.load(answer)["messages"][0]["code"] == "401"


@measures_memory
def test_a_create_of_one_long_value_holds_a_few_times_its_size(tessaform, shop):
    long_request("create.json", '{"action": "create", "layouts": "Customers", "fieldData": {"City": "Paris", "Name": "',
                 '"}}')
    size = os.path.getsize("create.json")
    with open("create.json", encoding="utf-8") as request, open("answer.json", "w", encoding="utf-8") as answer:
        status, peak = tessaform.peak("request", shop, "-", stdin=request, stdout=answer)
    with open("answer.json", encoding="utf-8") as answer:
        assert status == 0 and json.load(answer)["messages"][0]["code"] == "0"
    # The value as text, twice its UTF-8, beside the record that is stored; the record is not read back for its count.
    assert peak < 3.5 * size, (peak, size)


# Each member is held apart as texts of its own: rows of one field cost the most. Measured for 32 MiB: 14 times for
# field data and sorts, 16 for portal rows; a sort took 31 times, as it sorted by the field once for each naming.
# Field data names a field once, so its members name fields of their own ("#" stands for a number), which the file
# lacks once they are read.
@measures_memory
@pytest.mark.parametrize("before, member, after, status, times", [
    ('{"action": "create", "layouts": "Customers", "fieldData": {', '"C#":"x",', '}}', 1, 15),
    ('{"layouts": "Customers", "sort": [', '{"fieldName":"City"},', ']}', 0, 15),
    ('{"action": "create", "layouts": "Customers", "fieldData": {"Name": "a"}, "portalData": {"invoices": [',
     '{"Amount":"1"},', ']}}', 1, 17),
], ids=["field data", "sort", "portal rows"])
def test_a_request_of_many_small_members_takes_a_bounded_multiple_of_its_size(tessaform, shop, before, member, after,
                                                                              status, times):
    count = (32 << 20) // len(member.replace("#", "0000000"))
    numbered = [member.replace("#", f"{number:07}") for number in range(count)] if "#" in member else [member] * count
    with open("many.json", "w", encoding="utf-8") as request:
        request.write(before)
        for start in range(0, count - 1, 100_000):
            request.write("".join(numbered[start:min(start + 100_000, count - 1)]))
        request.write(numbered[-1].rstrip(",") + after)
    size = os.path.getsize("many.json")
    with open("many.json", encoding="utf-8") as request:
        result, peak = tessaform.peak("request", shop, "-", stdin=request, preexec_fn=limit_memory_to(2 << 30))
    assert result == status and peak < times * size, (result, peak / size)


def test_a_request_past_its_bound_is_refused_before_it_is_read_whole(tessaform, shop):
    before = pathlib.Path(shop).read_bytes()
    process = tessaform.start("request", shop, "-")
    stretch = "k" * (1 << 20)
    written = 0
    try:
        process.stdin.write('{"action": "create", "layouts": "Customers", "fieldData": {"Name": "')
        # More than the bound of 256 MiB, which the program stops reading at.
        while written < 300 << 20:
            process.stdin.write(stretch)
            written += len(stretch)
        process.stdin.write('"}}')
    except BrokenPipeError:
        pass
    answer, errors = process.communicate(timeout=300)
    assert written < 300 << 20, "the whole request was read"
    assert process.returncode == 1 and json.loads(answer)["messages"][0] == {
        "code": "1711", "message": "The request is larger than its limit (256 MiB)"}
    assert errors.endswith("(error 1711)\n"), errors
    assert pathlib.Path(shop).read_bytes() == before


def test_run(tessaform, shop):
    assert tessaform("run", shop, "Shout", "é").stdout == "É\n3\n"
    assert tessaform("run", shop, "Keyboard").stdout == "0\n"
    tessaform.fails("run", shop, "Absent", code=104, naming='"Absent"')
    tessaform.fails("run", shop, "Fail", code=3, naming='"Fail"')


def classic_script(name, *steps):
    """A copy document of one script, whose steps are given in their classic XML."""
    return f'<tfxmlsnippet type="TFObjectList"><Script name="{name}">{"".join(steps)}</Script></tfxmlsnippet>'


PRINT = '<Step enable="True" id="43" name="Print"><NoInteract state="False"></NoInteract></Step>'
# Its dialog is cancelled.
EXPORT = '<Step enable="True" id="36" name="Export Records"><NoInteract state="False"></NoInteract></Step>'
CAPTURE = '<Step enable="True" id="86" name="Set Error Capture"><Set state="True"></Set></Step>'
# A step that succeeds, and leaves no error behind it.
BOOK = '<Step enable="True" id="141" name="Set Variable"><Value><Calculation>10</Calculation></Value><Name>$n</Name></Step>'
EXIT = '<Step enable="True" id="103" name="Exit Script"><Calculation>"Booked " &amp; $n</Calculation></Step>'


def test_a_run_fails_when_a_step_failed_that_the_script_did_not_capture(tessaform):
    for name, steps in (("Loud", [PRINT, PRINT]), ("Quiet", [CAPTURE, PRINT, PRINT]), ("Late", [PRINT, CAPTURE])):
        tessaform("paste", "db.tfp12", stdin=classic_script(name, *steps, BOOK, EXIT))
    loud = tessaform("run", "db.tfp12", "Loud", status=1)
    lines = loud.stderr.splitlines()
    assert loud.stdout == "Booked 10\n" and len(lines) == 3 and all(line.endswith("(error 3)") for line in lines)
    assert lines[-1] == ('tessaform: Script "Loud": 2 steps failed, and the script does not capture its errors; the '
                         'first: The command is not available here (error 3)')
    # Steps that fail once the script captures its errors leave the run to it.
    assert tessaform("run", "db.tfp12", "Quiet").stdout == "Booked 10\n"
    tessaform.fails("run", "db.tfp12", "Late", code=3, naming="1 step failed")
    # A failure of the last step stays the run's own.
    tessaform("paste", "db.tfp12", stdin=classic_script("Last", BOOK, PRINT))
    tessaform.fails("run", "db.tfp12", "Last", code=3, naming='Script "Last": The command is not available here')
    # So does a cancel, which has its line too.
    tessaform("paste", "db.tfp12", stdin=classic_script("Gave up", BOOK, EXPORT))
    assert tessaform("run", "db.tfp12", "Gave up", status=1).stderr.splitlines() == [
        "db : Gave up : 2 : Export Records: The action was canceled (error 1)",
        'tessaform: Script "Gave up": The action was canceled (error 1)']


def scripts_that_perform(**calls):
    """A copy document of scripts that only perform scripts: by name, the scripts that each performs, in order, each
    with the formula of its parameter. Each script first counts itself in $$calls, and at last gives their count."""
    ids = {name: id for id, name in enumerate(calls, 1)}

    def perform(script, parameter):
        parameter = f"<Calculation>{parameter}</Calculation>" if parameter else ""
        return (f'<Step enable="True" id="1" name="Perform Script">{parameter}<Script id="{ids[script]}" '
                f'name="{script}"></Script></Step>')

    count = ('<Step enable="True" id="141" name="Set Variable"><Value><Calculation>$$calls + 1</Calculation></Value>'
             '<Name>$$calls</Name></Step>')
    give = '<Step enable="True" id="103" name="Exit Script"><Calculation>$$calls</Calculation></Step>'
    scripts = "".join(f'<Script id="{ids[name]}" name="{name}">{count}'
                      f'{"".join(perform(*call) for call in performed)}{give}</Script>'
                      for name, performed in calls.items())
    return f'<tfxmlsnippet type="TFObjectList">{scripts}</tfxmlsnippet>'


@measures_memory
def test_scripts_that_call_each_other_without_end_stop_at_the_bound_of_the_stack(tessaform):
    tessaform("paste", "db.tfp12", stdin=scripts_that_perform(A=[("B", "")] * 2, B=[("A", "")] * 2))
    # Each call of a frame at the bound fails, and so does every one that the frames below make as they unwind, until
    # A alone is left: its second call goes as deep again, and the run ends. It holds about 230 MB at its peak.
    with open("errors.txt", "w", encoding="utf-8") as errors:
        status, peak = tessaform.peak("run", "db.tfp12", "A", stderr=errors, preexec_fn=limit_memory_to(4 << 30))
    assert status == 1 and peak < 1 << 30, (status, peak)
    assert pathlib.Path("errors.txt").read_text(encoding="utf-8").splitlines() == [
        "db : B : 2 : Perform Script: There is not enough memory (error 2)",
        'tessaform: Script "A": There is not enough memory (error 2)']

    # A script that performs itself with a long parameter goes as deep when it does so twice as when it does so once:
    # the run's own script makes its second call once the others have unwound, and it goes as deep again.
    long = "x" * 100_000
    own = "Get ( ScriptParameter )"
    tessaform("paste", "db.tfp12", stdin=scripts_that_perform(Once=[("Once", own)], Twice=[("Twice", own)] * 2))
    once = tessaform("run", "db.tfp12", "Once", long, status=1)
    with open("twice.txt", "w", encoding="utf-8") as printed:
        status, peak = tessaform.peak("run", "db.tfp12", "Twice", long, stdout=printed,
                                      preexec_fn=limit_memory_to(4 << 30))
    assert status == 1 and peak < (1 << 30) + (128 << 20), (status, peak)
    twice = int(pathlib.Path("twice.txt").read_text(encoding="utf-8"))
    assert 5000 < int(once.stdout) and twice == 2 * int(once.stdout) - 1


RECORD = 16, "Go to Record/Request/Page"
PORTAL_ROW = 99, "Go to Portal Row"


def go_to(where, leave=False, step=RECORD):
    """A go-to step; with `leave`, it leaves its loop, or its script, past the last row."""
    exit = '<Exit state="True"></Exit>' if leave else ""
    return (f'<Step enable="True" id="{step[0]}" name="{step[1]}"><NoInteract state="True"></NoInteract>{exit}'
            f'<RowPageLocation value="{where}"></RowPageLocation></Step>')


def walk(step=RECORD):
    """Steps that count the rows, from the first until a go-to step leaves the loop past the last."""
    count = '<Step enable="True" id="141" name="Set Variable"><Value><Calculation>$n + 1</Calculation></Value>' \
            '<Name>$n</Name></Step>'
    return [go_to("First", step=step), '<Step enable="True" id="71" name="Loop"></Step>', count,
            go_to("Next", True, step), '<Step enable="True" id="73" name="End Loop"></Step>',
            '<Step enable="True" id="103" name="Exit Script"><Calculation>$n &amp; " " &amp; Get(LastError)'
            '</Calculation></Step>']


@pytest.mark.parametrize("name, steps, printed, lines", [
    # A loop over the records leaves past the last one, whether or not the script captures its errors; the error of
    # the step that left it stays the last error.
    ("Walk", [CAPTURE, *walk()], "3 101\n", []),
    ("Stroll", walk(), "3 101\n", []),
    # Outside a loop, the step leaves the script.
    ("Out", [go_to("Last"), go_to("Next", True), EXIT], "", []),
    # A captured failure of the last step has its line, and leaves the run to the script.
    ("Careful", [CAPTURE, BOOK, PRINT], "", ["db : Careful : 3 : Print: The command is not available here (error 3)"]),
    # So does a cancelled dialog before the script's exit, and as its last step.
    ("Cancelled", [CAPTURE, BOOK, EXPORT, EXIT], "Booked 10\n",
     ["db : Cancelled : 3 : Export Records: The action was canceled (error 1)"]),
    ("Cancelled last", [CAPTURE, EXPORT], "", ["db : Cancelled last : 2 : Export Records: The action was canceled "
                                               "(error 1)"]),
])
def test_a_run_succeeds_where_the_script_dealt_with_its_errors(tessaform, name, steps, printed, lines):
    tessaform.load("db", [["Id"], [1], [2], [3]])
    tessaform("paste", "db.tfp12", stdin=classic_script(name, *steps))
    ran = tessaform("run", "db.tfp12", name)
    assert (ran.stdout, ran.stderr.splitlines()) == (printed, lines)


OPEN = '<Step enable="True" id="205" name="Open Transaction"></Step>'
COMMIT = '<Step enable="True" id="206" name="Commit Transaction"></Step>'
DELETE = '<Step enable="True" id="9" name="Delete Record"><NoInteract state="True"></NoInteract></Step>'
DELETE_ALL = '<Step enable="True" id="10" name="Delete All Records"><NoInteract state="True"></NoInteract></Step>'
# Where the found set stands after the deletions, and then after the commit.
WHERE = ('<Step enable="True" id="141" name="Set Variable"><Value><Calculation>Get(FoundCount) &amp; " " &amp; db::Id'
         '</Calculation></Value><Name>$n</Name></Step>')
WHERE_THEN = '<Step enable="True" id="103" name="Exit Script"><Calculation>$n &amp; "/" &amp; Get(FoundCount)' \
             '</Calculation></Step>'


SHOW_ALL = '<Step enable="True" id="23" name="Show All Records"></Step>'
SHOW_OMITTED = '<Step enable="True" id="27" name="Show Omitted Only"></Step>'


@pytest.mark.parametrize("steps, printed, left", [
    ([go_to("First"), DELETE, DELETE], "1 3/1", 1),
    ([go_to("Last"), DELETE], "2 2/2", 2),
    ([DELETE_ALL], "0 /0", 0),
    # What the table still holds until the commit does not come back.
    ([go_to("First"), DELETE, SHOW_ALL], "2 2/2", 2),
    ([go_to("First"), DELETE, SHOW_OMITTED], "0 /0", 2),
])
@pytest.mark.parametrize("within", [False, True])
def test_deletions_move_the_found_set_alike_within_a_transaction_and_without(tessaform, steps, printed, left, within):
    tessaform.load("db", [["Id"], [1], [2], [3]])
    steps = [OPEN, *steps, WHERE, COMMIT] if within else [*steps, WHERE]
    tessaform("paste", "db.tfp12", stdin=classic_script("Delete", *steps, WHERE_THEN))
    assert tessaform("run", "db.tfp12", "Delete").stdout == printed + "\n"
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == f"{left}\n"


def test_what_a_transaction_deleted_is_left_out_of_its_own_table_alone(tessaform):
    tessaform.load("db", [["Id"], [1], [2], [3]])
    tessaform.load("other", [["Id"], [1], [2], [3]])
    other = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
             '</LayoutDestination><Layout id="2" name="other"></Layout></Step>')
    counted = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(FoundCount) &amp; " " &amp; other::Id'
               '</Calculation></Step>')
    tessaform("paste", "db.tfp12", stdin=classic_script("Both", OPEN, go_to("First"), DELETE, other, SHOW_ALL, COMMIT,
                                                         counted))
    assert tessaform("run", "db.tfp12", "Both").stdout == "3 1\n"


def test_a_reverted_transaction_gives_back_the_records_that_it_deleted(tessaform):
    tessaform.load("db", [["Id"], [1], [2], [3]])
    revert = '<Step enable="True" id="207" name="Revert Transaction"></Step>'
    # The revert skips the steps up to the commit.
    tessaform("paste", "db.tfp12", stdin=classic_script("Undo", OPEN, go_to("First"), DELETE, revert, COMMIT, WHERE,
                                                         WHERE_THEN))
    assert tessaform("run", "db.tfp12", "Undo").stdout == "3 2/3\n"
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == "3\n"


def test_a_commit_that_a_captured_failure_reverts_says_so_and_leaves_the_error_to_the_script(tessaform):
    tessaform.load("db", [["Id"], [1], [2], [3]])
    find = ('<Step enable="True" id="22" name="Enter Find Mode"><Pause state="False"></Pause></Step>'
            '<Step enable="True" id="76" name="Set Field"><Field table="db" id="1" name="Id"></Field><Calculation>99'
            '</Calculation></Step><Step enable="True" id="28" name="Perform Find"></Step>')
    told = '<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError)</Calculation></Step>'
    tessaform("paste", "db.tfp12", stdin=classic_script("Find", CAPTURE, OPEN, go_to("First"), DELETE, find, COMMIT,
                                                         told))
    # The find that finds nothing counts against the transaction though the script captures its errors: the commit
    # reverts the deletion, says so, and gives the error to the script.
    ran = tessaform("run", "db.tfp12", "Find")
    assert ran.stdout == "401\n"
    assert ran.stderr.splitlines()[-1] == ('Commit Transaction reverted the transaction of the script "Find", since '
                                           'its step 7 failed: No records match the request (error 401)')
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == "3\n"


BY_NAME = '<LayoutDestination value="LayoutNameByCalc"></LayoutDestination>'
NAMES_THE_LAYOUT = '<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LayoutName) &amp; " " &amp; ' \
        'Get(WindowName)</Calculation></Step>'


@pytest.mark.parametrize("step", [(6, "Go to Layout"), (74, "Go to Related Record"), (122, "New Window")])
def test_a_step_shows_a_layout_by_the_calculation_inside_its_layout_and_names_one_beside_it(tessaform, step):
    tessaform.load("db", [["Id"], [1]])
    before = pathlib.Path("db.tfp12").read_bytes()
    beside = f'<Step enable="True" id="{step[0]}" name="{step[1]}">{BY_NAME}<Calculation>"db"</Calculation></Step>'
    tessaform.fails("paste", "db.tfp12", stdin=classic_script("Beside", beside), code=11,
                    naming=f'Beside::1::{step[1]}::Step: "Calculation" is not valid here.')
    assert pathlib.Path("db.tfp12").read_bytes() == before
    inside = (f'<Step enable="True" id="{step[0]}" name="{step[1]}">{BY_NAME}<Layout><Calculation>"db"</Calculation>'
              '</Layout></Step>')
    pasted = tessaform("paste", "db.tfp12", stdin=classic_script("Inside", inside, NAMES_THE_LAYOUT))
    assert pasted.stderr.splitlines()[1:] == []
    listed = tessaform("scripts", "db.tfp12", "Inside").stdout.splitlines()[0]
    assert 'Using layout: "db"' in listed or listed == '1. Go to Layout [ "db" ]', listed
    # Going to related records needs a relationship, which the file lacks.
    if step[0] != 74:
        assert tessaform("run", "db.tfp12", "Inside").stdout.startswith("db ")


IF = '<Step enable="True" id="68" name="If"><Calculation>0</Calculation></Step>'
ELSE = '<Step enable="True" id="69" name="Else"></Step>'
END_IF = '<Step enable="True" id="70" name="End If"></Step>'
LOOP = '<Step enable="True" id="71" name="Loop"></Step>'
LEAVE = '<Step enable="True" id="72" name="Exit Loop If"><Calculation>1</Calculation></Step>'
END_LOOP = '<Step enable="True" id="73" name="End Loop"></Step>'


@pytest.mark.parametrize("steps, named", [
    ([IF, BOOK, ELSE, BOOK, ELSE, END_IF, EXIT], "Step 5, Else,"),
    ([BOOK, LEAVE, EXIT], "Step 2, Exit Loop If,"),
    # It would go back to the first step for ever.
    ([BOOK, END_LOOP, EXIT], "Step 2, End Loop,"),
])
def test_a_script_whose_blocks_do_not_nest_is_refused_and_named(tessaform, steps, named):
    before = pathlib.Path("db.tfp12").read_bytes()
    tessaform.fails("paste", "db.tfp12", stdin=classic_script("Tangled", *steps), code=3702,
                    naming=f"Tangled: {named} does not fit the blocks of the script")
    assert pathlib.Path("db.tfp12").read_bytes() == before


@pytest.mark.parametrize("road", ["paste", "paste a copy", "create --from"])
def test_a_script_that_leaves_a_block_open_is_named_and_runs(tessaform, road):
    """An If never closed, and a Loop without its End Loop, which runs once: each block ends with the script."""
    open_if = classic_script("Open if", IF.replace("<Calculation>0", "<Calculation>1"), BOOK, EXIT)
    open_loop = classic_script("Open loop", LOOP, BOOK, EXIT)
    told = [f"{name}: Step 1, {step}, is not closed, so that its block ends where the script ends (error 3703)"
            for name, step in (("Open if", "If"), ("Open loop", "Loop"))]
    lines = []
    for script in (open_if, open_loop):
        lines += tessaform("paste", "db.tfp12", stdin=script).stderr.splitlines()[1:]
    if road == "paste":
        assert lines == told
    else:
        copied = tessaform("copy", "db.tfp12", "scripts").stdout
        tessaform("save-xml", "db.tfp12", "saved.xml")
        tessaform("create", "new.tfp12", *(["--from", "saved.xml"] if road == "create --from" else []))
        if road == "paste a copy":
            lines = tessaform("paste", "new.tfp12", stdin=copied).stderr.splitlines()[1:]
        else:
            lines = tessaform("create", "newer.tfp12", "--from", "saved.xml").stderr.splitlines()[1:]
        assert lines == told
    assert tessaform("run", "db.tfp12", "Open if").stdout == "Booked 10\n"
    assert tessaform("run", "db.tfp12", "Open loop").stdout == "Booked 10\n"


def lose_first_step(saved, changed):
    """Writes the save without the first step of its script."""
    document = ElementTree.parse(saved)
    steps = document.getroot().find(".//StepsForScripts/Script/ObjectList")
    steps.remove(steps.find("Step"))
    steps.set("membercount", str(len(steps.findall("Step"))))
    document.write(changed, encoding="utf-8", xml_declaration=True)


@pytest.mark.parametrize("how", ["create", "patch", "addon"])
def test_a_save_whose_script_lost_a_step_of_its_blocks_keeps_it_and_names_it(tessaform, how):
    tessaform("paste", "db.tfp12", stdin=classic_script("Walk", LOOP, LEAVE, END_LOOP))
    tessaform("save-xml", "db.tfp12", "saved.xml")
    lose_first_step("saved.xml", "changed.xml")
    if how == "create":
        made = tessaform("create", "new.tfp12", "--from", "changed.xml", status=3)
    elif how == "patch":
        tessaform("patch", "saved.xml", "changed.xml", "patch.xml")
        shutil.copy("db.tfp12", "new.tfp12")
        made = tessaform("apply", "new.tfp12", "patch.xml", status=3)
    else:
        tessaform("addon", "pack", "db.tfp12", "packed", "--title", "Walker")
        lose_first_step("packed/Walker/template.xml", "packed/Walker/template.xml")
        tessaform("create", "new.tfp12")
        made = tessaform("addon", "install", "new.tfp12", "packed/Walker", status=3)
    assert made.stderr.splitlines()[-1].endswith(
        'Script "Walk" was kept as written and does not run: Step 1, Exit Loop If, does not fit the blocks of the '
        'script (error 3702). (error 813)'), made.stderr
    assert tessaform("scripts", "new.tfp12", "Walk").stdout == "1. Exit Loop If [ 1 ]\n2. End Loop\n"
    tessaform.fails("run", "new.tfp12", "Walk", code=3702, naming="Step 1, Exit Loop If, does not fit")
    if how != "create":
        return
    # A pasted copy document of it is refused, as a snippet is.
    pasted = tessaform("copy", "new.tfp12", "scripts", "Walk").stdout
    tessaform("create", "other.tfp12")
    before = pathlib.Path("other.tfp12").read_bytes()
    tessaform.fails("paste", "other.tfp12", stdin=pasted, code=3702,
                    naming="Walk: Step 1, Exit Loop If, does not fit the blocks of the script")
    assert pathlib.Path("other.tfp12").read_bytes() == before


@pytest.mark.parametrize("step", [(39, "Sort Records"), (42, "Page Setup"), (35, "Import Records")])
def test_a_step_whose_dialog_asks_what_it_is_to_do_needs_a_screen(tessaform, step):
    asks = f'<Step enable="True" id="{step[0]}" name="{step[1]}"><NoInteract state="False"></NoInteract></Step>'
    tessaform("paste", "db.tfp12", stdin=classic_script("Asks", asks, BOOK))
    ran = tessaform("run", "db.tfp12", "Asks", status=1)
    assert ran.stderr.splitlines()[0] == f"db : Asks : 1 : {step[1]}: The command is not available here (error 3)"


STORED_SORT = ('<Step enable="True" id="39" name="Sort Records"><NoInteract state="False"/><Restore state="True"/>'
               '<SortList value="True"><Sort type="Ascending"><PrimaryField><Field table="db" id="1" name="Id"/>'
               '</PrimaryField></Sort></SortList></Step>')


def stored_import(source="<UniversalPathList>file:more.csv</UniversalPathList>"):
    return ('<Step enable="True" id="35" name="Import Records"><NoInteract state="False"/><Restore state="True"/>'
            '<DataSourceType value="File"/><Profile FieldDelimiter="," IsPredefined="-1" FieldNameRow="0" '
            f'DataType="COMS"/>{source}<ImportOptions CharacterSet="UTF-8" KeepOriginalData="False" '
            'PreserveContainer="False" MatchFieldNames="True" AutoEnter="False" SplitRepetitions="False" method="Add"/>'
            '<Table id="1065089" name="db"/></Step>')


@pytest.mark.parametrize("steps, printed", [
    # The dialog offers the stored order, by which a user who goes on sorts.
    ([STORED_SORT, go_to("First")], "0 1 3"),
    # The stored source, options and fields: the found set is what it imported.
    ([stored_import(), go_to("Last")], "0 4 1"),
    ([f'<Step enable="True" id="42" name="Page Setup"><NoInteract state="False"/><Restore state="True"/></Step>'],
     "0 3 3"),
])
def test_a_dialog_whose_choices_are_stored_goes_on_with_them(tessaform, steps, printed):
    tessaform.load("db", [["Id", "Name"], [3, "c"], [1, "a"], [2, "b"]], "--type", "Id=number")
    pathlib.Path("more.csv").write_text("Id,Name\n4,d\n")
    told = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; " " &amp; db::Id &amp; '
            '" " &amp; Get(FoundCount)</Calculation></Step>')
    tessaform("paste", "db.tfp12", stdin=classic_script("Stored", *steps, told))
    ran = tessaform("run", "db.tfp12", "Stored")
    assert (ran.stdout, ran.stderr) == (printed + "\n", "")


def test_a_dialog_without_the_source_that_it_would_ask_for_needs_a_screen(tessaform):
    tessaform.load("db", [["Id", "Name"], [1, "a"]], "--type", "Id=number")
    tessaform("paste", "db.tfp12", stdin=classic_script("Asks", stored_import(source=""), BOOK))
    ran = tessaform("run", "db.tfp12", "Asks", status=1)
    assert ran.stderr.splitlines()[0] == "db : Asks : 1 : Import Records: The command is not available here (error 3)"


def test_a_confirmation_is_answered_as_a_user_who_goes_on_would(tessaform):
    tessaform.load("db", [["Id"], [1], [2]])
    confirmed = '<Step enable="True" id="10" name="Delete All Records"><NoInteract state="False"></NoInteract></Step>'
    tessaform("paste", "db.tfp12", stdin=classic_script("Clear", confirmed))
    assert tessaform("run", "db.tfp12", "Clear").stderr == ""
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == "0\n"


def guarded_layout(tessaform):
    """Gives db.tfp12, of the records 1 "a" and 2 "b", the layout "Guarded" on its table, whose OnRecordCommit trigger
    performs "Guard": it refuses a record whose Name is "refused"."""
    tessaform.load("db", [["Id", "Name"], [1, "a"], [2, "b"]], "--type", "Id=number")
    tessaform("paste", "db.tfp12", stdin=classic_script(
        "Guard", '<Step enable="True" id="103" name="Exit Script"><Calculation>db::Name &lt;&gt; "refused"'
                 '</Calculation></Step>'))
    document = ElementTree.fromstring(tessaform("copy", "db.tfp12", "layouts", "db").stdout)
    layout = document.find("LayoutCatalog/Layout")
    layout.attrib.update({"id": "9", "name": "Guarded"})
    guard = tessaform("copy", "db.tfp12", "scripts", "Guard").stdout
    guard_id = ElementTree.fromstring(guard).find(".//Script").get("id")
    layout.append(ElementTree.fromstring(
        '<ScriptTriggers><ScriptTrigger action="OnRecordCommit" id="104" browseMode="True">'
        f'<ScriptReference id="{guard_id}" name="Guard"></ScriptReference></ScriptTrigger></ScriptTriggers>'))
    tessaform("paste", "db.tfp12", stdin=ElementTree.tostring(document, encoding="unicode"))


def set_name(value, layout="Guarded", commit=True):
    go = (f'<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
          f'</LayoutDestination><Layout id="9" name="{layout}"></Layout></Step>') if layout == "Guarded" else ""
    set_field = (f'<Step enable="True" id="76" name="Set Field"><Calculation>"{value}"</Calculation>'
                 '<Field table="db" id="2" name="Name"></Field></Step>')
    committed = '<Step enable="True" id="75" name="Commit Records/Requests"><NoInteract state="True"></NoInteract></Step>'
    return [step for step in (go, set_field, committed if commit else "") if step]


REVERTED = ('Record 1 of "db" was left open, and is reverted as the files close rather than committed: A script trigger '
            'canceled the action (error 20)')


@pytest.mark.parametrize("steps, status, name, lines", [
    # The commit that the trigger refused fails the run, and the record that it left open is reverted, not committed.
    (set_name("refused"), 1, "a", [REVERTED, 'tessaform: Script "Refuse": A script trigger canceled the action '
                                             "(error 20)"]),
    # So it is where the script captures its errors and goes on, and where it leaves the record without a commit: the
    # closing commit asks the trigger again.
    ([CAPTURE, *set_name("refused")], 0, "a", [REVERTED]),
    (set_name("refused", commit=False), 0, "a", [REVERTED]),
    # A record that the trigger allows is committed as the files close, and so is one on a layout without a trigger.
    (set_name("allowed", commit=False), 0, "allowed", []),
    (set_name("refused", layout="db", commit=False), 0, "refused", []),
    # So it is where the run ends by a step that fails after it, or by a halt.
    ([CAPTURE, *set_name("refused"), '<Step enable="True" id="86" name="Set Error Capture"><Set state="False"></Set>'
      '</Step>', PRINT], 1, "a", ["db : Refuse : 6 : Print: The command is not available here (error 3)", REVERTED,
                                  'tessaform: Script "Refuse": The command is not available here (error 3)']),
    ([CAPTURE, *set_name("refused"), '<Step enable="True" id="90" name="Halt Script"></Step>'], 0, "a", [REVERTED]),
])
def test_a_record_whose_commit_a_trigger_refused_is_reverted_as_the_run_ends(tessaform, steps, status, name, lines):
    guarded_layout(tessaform)
    tessaform("paste", "db.tfp12", stdin=classic_script("Refuse", *steps))
    ran = tessaform("run", "db.tfp12", "Refuse", status=status)
    assert ran.stderr.splitlines() == lines
    assert tessaform("eval", "db.tfp12", "db::Name").stdout == f"{name}\n"


def test_a_record_whose_closing_commit_validation_refuses_is_reverted_and_named_by_the_rule(tessaform):
    tessaform.load("db", [["Id", "Name"], [1, "a"], [2, "b"]], "--type", "Id=number")
    tessaform("save-xml", "db.tfp12", "db.xml")
    schema = pathlib.Path("db.xml").read_text()
    # Name must not be empty, always.
    name = schema.index(' name="Name" fieldtype="Normal"')
    strict = schema[:name] + schema[name:].replace('<Validation type="OnlyDuringDataEntry" allowOverride="True" '
                                                   'notEmpty="False"', '<Validation type="Always" allowOverride="False" '
                                                   'notEmpty="True"', 1)
    assert strict != schema
    pathlib.Path("db.xml").write_text(strict)
    tessaform("create", "strict.tfp12", "--from", "db.xml")
    tessaform("import", "strict.tfp12", "db.csv", "--table", "db")
    tessaform("paste", "strict.tfp12", stdin=classic_script("Empty", *set_name("", layout="db", commit=False)))
    ran = tessaform("run", "strict.tfp12", "Empty")
    # The line gives the rule's own words, where it said that the action was canceled.
    assert ran.stderr.splitlines() == ['Record 1 of "db" was left open, and is reverted as the files close rather than '
                                       "committed: The field needs a value (error 509)"]
    assert tessaform("eval", "strict.tfp12", "db::Name", "--layout", "db").stdout == "a\n"


# Each names the repetition 1/0 of its target.
AT_NO_REPETITION = [
    '<Step enable="True" id="141" name="Set Variable"><Value><Calculation>7</Calculation></Value><Repetition>'
    '<Calculation>1/0</Calculation></Repetition><Name>$v</Name></Step>',
    '<Step enable="True" id="76" name="Set Field"><Calculation>"x"</Calculation><Field table="db" id="2" name="Name" '
    'repetition="0"></Field><Repetition><Calculation>1/0</Calculation></Repetition></Step>',
    '<Step enable="True" id="77" name="Insert Calculated Result"><SelectAll state="True"></SelectAll><Calculation>"x"'
    '</Calculation><Field table="db" id="2" name="Name" repetition="0"></Field><Repetition><Calculation>1/0'
    '</Calculation></Repetition></Step>',
    '<Step enable="True" id="77" name="Insert Calculated Result"><SelectAll state="True"></SelectAll><Calculation>"x"'
    '</Calculation><Field repetition="0">$v</Field><Repetition><Calculation>1/0</Calculation></Repetition></Step>',
    # A field without a repetition of its own beside a Repetition formula takes the repetition from the formula.
    '<Step enable="True" id="76" name="Set Field"><Calculation>"x"</Calculation><Field table="db" id="2" name="Name">'
    '</Field><Repetition><Calculation>1/0</Calculation></Repetition></Step>',
    '<Step enable="True" id="91" name="Replace Field Contents"><NoInteract state="True"></NoInteract><With '
    'value="Calculation"></With><Calculation>"x"</Calculation><Field table="db" id="2" name="Name" repetition="0">'
    '</Field><Repetition><Calculation>1/0</Calculation></Repetition></Step>',
    '<Step enable="True" id="40" name="Relookup Field Contents"><NoInteract state="True"></NoInteract><Field '
    'table="db" id="2" name="Name" repetition="0"></Field><Repetition><Calculation>1/0</Calculation></Repetition></Step>',
]


@pytest.mark.parametrize("step", AT_NO_REPETITION, ids=["Set Variable", "Set Field", "Insert field", "Insert variable",
                                                        "Set Field without its number", "Replace", "Relookup"])
def test_a_repetition_that_cannot_be_worked_out_sets_nothing_and_fails_the_step(tessaform, step):
    tessaform.load("db", [["Id", "Name"], [1, "a"]], "--type", "Id=number")
    told = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; "/" &amp; $v[0] &amp; '
            '$v[1] &amp; "/" &amp; db::Name</Calculation></Step>')
    tessaform("paste", "db.tfp12", stdin=classic_script("Careful", CAPTURE, step, told))
    assert tessaform("run", "db.tfp12", "Careful").stdout == "111//a\n"
    tessaform("paste", "db.tfp12", stdin=classic_script("Loud", step, told))
    tessaform.fails("run", "db.tfp12", "Loud", code=111, naming='Script "Loud"')
    assert tessaform("eval", "db.tfp12", "db::Name").stdout == "a\n"


def test_a_loop_over_the_rows_of_a_portal_leaves_past_the_last(tessaform, shop):
    layout = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
              '</LayoutDestination><Layout id="1" name="Customers"></Layout></Step>')
    tessaform("paste", shop, stdin=classic_script("Rows", layout, *walk(PORTAL_ROW)))
    assert "Go to Portal Row [ No dialog; Next; Exit after last ]" in tessaform("scripts", shop, "Rows").stdout
    ran = tessaform("run", shop, "Rows")
    assert (ran.stdout, ran.stderr) == ("3 101\n", "")


def test_a_step_past_the_last_record_that_does_not_leave_fails_the_run(tessaform):
    tessaform.load("db", [["Id"], [1], [2]])
    tessaform("paste", "db.tfp12", stdin=classic_script("Past", go_to("Last"), go_to("Next"), BOOK))
    tessaform.fails("run", "db.tfp12", "Past", code=101, naming='Script "Past": 1 step failed')


def test_a_run_answers_for_its_own_script_and_not_for_the_opening_script(tessaform):
    tessaform("paste", "db.tfp12", stdin=classic_script("Opening", PRINT, BOOK))
    tessaform("paste", "db.tfp12", stdin=classic_script("Quiet", CAPTURE, PRINT, BOOK, EXIT))
    tessaform("save-xml", "db.tfp12", "saved.xml")
    document = ElementTree.parse("saved.xml")
    opening = next(script for script in document.getroot().iter("Script") if script.get("name") == "Opening")
    document.getroot().find("Metadata/AddAction").append(ElementTree.fromstring(
        '<ScriptTriggers><ScriptTrigger action="OnFirstWindowOpen" id="201" browseMode="True">'
        f'<ScriptReference id="{opening.get("id")}" name="Opening"></ScriptReference></ScriptTrigger></ScriptTriggers>'))
    document.write("saved.xml", encoding="utf-8", xml_declaration=True)
    tessaform("create", "opening.tfp12", "--from", "saved.xml")
    # The opening script's failed Print has its line, and the script that was asked for captures its own.
    quiet = tessaform("run", "opening.tfp12", "Quiet")
    assert quiet.stdout == "Booked 10\n" and quiet.stderr.count("(error 3)") == 2, quiet.stderr
    tessaform("paste", "opening.tfp12", stdin=classic_script("Loud", PRINT, BOOK, EXIT))
    tessaform.fails("run", "opening.tfp12", "Loud", code=3, naming='Script "Loud": 1 step failed')


def test_scripts_export_and_import_but_cannot_print(tessaform, shop):
    # The failed Print fails the run, though the script goes on to its end.
    ran = tessaform("run", shop, "Transfer", status=1)
    assert ran.stdout == "0 0 0 3\n" and ran.stderr.endswith(" 1 step failed, and the script does not capture its "
                                                            "errors; the first: The command is not available here "
                                                            "(error 3)\n"), ran.stderr
    assert pathlib.Path("name.txt").read_text(encoding="utf-16") == "Ada"
    assert tessaform.rows(shop, "people") == tessaform.rows(shop, "Customers", "--field", "Name", "--field", "City")


def test_a_running_script_holds_the_file_until_it_is_interrupted(tessaform, shop):
    process = tessaform.start("run", shop, "Spin")
    assert "(error 3)" in process.stderr.readline()
    tessaform.fails("eval", shop, "1", "--wait", "1", code=803, naming=shop)
    process.send_signal(signal.SIGINT)
    assert "(error 1)" in process.communicate(timeout=60)[1] and process.returncode == 1


def blocked_reading_standard_input(process):
    """Whether the program's main thread waits on its standard input, in a read of it or a poll."""
    try:
        call = pathlib.Path(f"/proc/{process.pid}/syscall").read_text().split()
    except OSError:
        return False
    read, poll = "0", "7"
    return call[:2] == [read, "0x0"] or call[:1] == [poll]


@pytest.mark.parametrize("words", [("request", "db.tfp12", "-"), ("paste", "db.tfp12"), ("apply", "db.tfp12")])
def test_the_first_ctrl_c_stops_a_command_whose_standard_input_stalls(tessaform, words):
    before = pathlib.Path("db.tfp12").read_bytes()
    process = tessaform.start(*words)
    process.stdin.write('{"action": "read", ' if words[0] == "request" else "<tfxmlsnippet ")
    process.stdin.flush()
    deadline = time.monotonic() + 60
    while not (blocked_reading_standard_input(process) and time.sleep(0.2) is None
               and blocked_reading_standard_input(process)):
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.01)
    process.send_signal(signal.SIGINT)
    try:
        process.wait(timeout=10)
    finally:
        process.kill()
    errors = process.stderr.read()
    assert process.returncode == 1 and errors.rstrip().endswith("(error 1)"), errors
    assert pathlib.Path("db.tfp12").read_bytes() == before


def test_scripts(tessaform, shop):
    assert tessaform("scripts", shop).stdout.split() == ["Greet", "Shout", "Omit", "Fail", "Spin", "Keyboard", "Transfer", "Tally"]
    lines = tessaform("scripts", shop, "Spin").stdout.splitlines()
    assert [line.split(" [")[0] for line in lines] == ["1. Print", "2. Loop", "3. End Loop"]
    assert tessaform("scripts", shop, "Shout").stdout.startswith("1. Exit Script [ Result: Upper(Get(ScriptParameter))")
    # A step printed over two paragraphs still takes one numbered line.
    lines = tessaform("scripts", shop, "Transfer").stdout.splitlines()
    assert [line.split(".")[0] for line in lines] == [str(number) for number in range(1, 10)]
    assert lines[0].startswith("1. Export Records [ ") and lines[0].endswith(" ] [ No dialog ]")
    tessaform.fails("scripts", shop, "Absent", code=104, naming='"Absent"')
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    tessaform.fails("scripts", shop, "Shout", "--account", "Reader", code=9, naming='"Shout"')


def test_css(tessaform, shop):
    import tinycss2
    css = tessaform("css", shop, "Customers").stdout
    rules = tinycss2.parse_stylesheet(css, skip_whitespace=True)
    assert len(rules) > 20 and all(rule.type == "qualified-rule" for rule in rules)
    assert ".xwp-layout-container .xwps_edit_box.tf_object_" in css
    tessaform.fails("css", shop, "Absent", code=105, naming='"Absent"')


def test_an_account_needs_its_password_and_keeps_to_its_rights(tessaform, shop):
    reader = "--account", "Reader"
    tessaform.environment["TESSAFORM_PASSWORD"] = "wrong"
    tessaform.fails("eval", shop, "1", *reader, code=212, naming=shop)
    tessaform.environment["TESSAFORM_PASSWORD"] = "secret"
    assert tessaform(*reader, "eval", shop, "Get(AccountName)").stdout == "Reader\n"
    assert tessaform("scripts", shop, *reader).stdout == ""
    lacks = 'tessaform: Account "Reader": The privilege set "Readers" does not allow {} (error 9)'.format
    assert tessaform.fails("export", shop, "o.csv", "--layout", "Customers", *reader, code=9,
                           naming='"Reader"') == lacks("exporting records")
    for words in (["scripts", shop, "Shout"], ["run", shop, "Shout"]):
        assert tessaform.fails(*words, *reader, code=9, naming='"Shout"') == lacks('using the script "Shout"')
    for words in (["copy", shop, "scripts"], ["save-xml", shop, "o.xml"], ["addon", "pack", shop, "packages"]):
        assert tessaform.fails(*words, *reader, code=9, naming='"Reader"') == lacks("managing the database")
    pathlib.Path("new.csv").write_text("a\n1\n")
    tessaform.fails("import", shop, "new.csv", *reader, code=723, naming="new")


def test_a_sign_in_without_a_password_says_where_to_give_one(tessaform, shop):
    pathlib.Path("tables.xml").write_text(tessaform("copy", "db.tfp12", "tables").stdout)
    before, named = pathlib.Path(shop).read_bytes(), os.path.abspath(shop)
    # Neither the environment nor a terminal gives one; a paste, through a copy of the file, names the file too.
    for words in (["eval", shop, "1"], ["paste", shop, "tables.xml"], ["addon", "pack", shop, "packages"]):
        line = tessaform.fails(*words, "--account", "Reader", code=212, naming=f'File "{named}"')
        assert line == (f'tessaform: File "{named}": No password was given, and the account "Reader" does not sign in '
                        'without one: give it in the environment variable TESSAFORM_PASSWORD, or run the command at a '
                        'terminal, which asks for it (error 212)')
    assert pathlib.Path(shop).read_bytes() == before and not os.path.exists("packages")
    # An account without a password signs in without one given.
    assert tessaform("eval", "db.tfp12", "Get(AccountName)", "--account", "admin").stdout == "Admin\n"
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    assert "the password is wrong" in tessaform.fails("eval", shop, "1", "--account", "Reader", code=212, naming=shop)


def test_a_terminal_is_asked_for_the_password_without_an_echo(tessaform, shop):
    ours, theirs = pty.openpty()
    process = tessaform.start("eval", shop, "Get(AccountName)", "--account", "Reader",
                              preexec_fn=lambda: os.open(os.ttyname(theirs), os.O_RDWR))
    assert b"Password for Reader" in os.read(ours, 100)
    os.write(ours, b"secret\n")
    assert process.communicate(timeout=60)[0] == "Reader\n"
    assert b"secret" not in os.read(ours, 100)


def test_counts_agree_with_their_nouns_and_a_creation_says_what_it_made(tessaform):
    assert tessaform("create", "new.tfp12").stderr == f'Made "{pathlib.Path("new.tfp12").absolute()}"\n'
    for count, noun in ((1, "record"), (2, "records")):
        assert f'Imported {count} {noun} into "t{count}"' in tessaform.load(f"t{count}", [["N"]] + [["x"]] * count).stderr
        exported = tessaform("export", "db.tfp12", "o.csv", "--layout", f"t{count}").stderr
        assert exported.startswith(f"Exported {count} {noun} to ")
    assert ", 0 stretches lost, 0 items repaired" in tessaform("recover", "db.tfp12", "r.tfp12").stderr


@follows_system_calls
@pytest.mark.skipif(SANITIZED, reason="a sanitizer's checks make hundreds of system calls after the summary, and the "
                    "test runs the program once for each")
@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupt_once_the_summary_is_told_changes_nothing(tessaform, number):
    # At each system call from the summary to the end in turn.
    made, calls, sent = f'Made "{pathlib.Path("new.tfp12").absolute()}"\n', 0, True
    while sent:
        pathlib.Path("new.tfp12").unlink(missing_ok=True)
        process = tessaform.start("create", "new.tfp12", stdin=subprocess.DEVNULL, preexec_fn=trace_me)
        sent = interrupt_after_summary(process, made, calls, number)
        errors = process.communicate(timeout=60)[1]
        assert process.returncode == 0 and errors == made, (calls, process.returncode, errors)
        calls += 1
    assert calls > 2 and tessaform("eval", "new.tfp12", "Get(FoundCount)").stdout == "0\n"


def folder_digests():
    """Every name in the folder, with the bytes of each file, but for the logs that tell of the work, which a failure
    adds to."""
    return {entry.name: entry.is_file() and hashlib.sha256(entry.read_bytes()).hexdigest()
            for entry in pathlib.Path().iterdir() if entry.name not in ("Transfer.log", "Recovery.log")}


@pytest.mark.skipif(SANITIZED, reason="a sanitizer's runtime opens files of its own, which the limit takes away")
@pytest.mark.parametrize("words", [
    ["paste", "db.tfp12", "script.xml"],
    ["import", "db.tfp12", "people.csv", "--table", "more"],
    ["import", "db.tfp12", "people.xlsx", "--table", "more"],
    ["import", "db.tfp12", "people.xml", "--table", "more"],
    ["export", "db.tfp12", "out.xlsx", "--layout", "people"],
    ["save-xml", "db.tfp12", "out.xml", "--records"],
    ["create", "made.tfp12", "--from", "saved.xml"],
    ["recover", "db.tfp12", "made.tfp12"],
    ["request", "db.tfp12", '{"action": "read", "layouts": "people"}'],
    ["addon", "install", "other.tfp12", "packages/Kit"],
    ["addon", "install", "other.tfp12", "packages/Kit.tfaddon"],
], ids=["paste", "import-csv", "import-xlsx", "import-xml", "export-xlsx", "save-xml", "create-from", "recover", "request",
        "addon-folder", "addon-archive"])
def test_a_command_that_runs_out_of_descriptors_says_so_and_leaves_every_file_as_it_was(tessaform, words):
    tessaform.load("people", [["Name"], ["Ada"], ["Linus"]])
    for exported in ("people.xlsx", "people.xml"):
        tessaform("export", "db.tfp12", exported, "--layout", "people")
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    pathlib.Path("script.xml").write_text(classic_script("Booked", BOOK, EXIT))
    tessaform("addon", "pack", "db.tfp12", "packages", "--title", "Kit")
    tessaform("create", "other.tfp12")
    before = folder_digests()
    # From a limit at which the program barely starts up to one at which the command succeeds.
    for count in range(4, 64):
        process = tessaform.start(*words, stdin=subprocess.DEVNULL,
                                  preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (count, count)))
        errors = process.communicate(timeout=120)[1]
        if process.returncode == 0:
            break
        line = errors.rstrip().splitlines()[-1]
        assert "Too many files are open" in line and line.endswith("(error 23)"), (count, errors)
        # An import of XML keeps the settings of its source in the file before it reads that source.
        if words[2] != "people.xml":
            assert folder_digests() == before, count
    assert process.returncode == 0 and count > 4


@pytest.mark.skipif(SANITIZED, reason="a sanitizer's runtime takes address space of its own, which the limit bars")
def test_a_request_that_runs_out_of_memory_says_so_and_changes_nothing(tessaform):
    tessaform.load("people", [["Name"], ["Ada"]])
    create = json.dumps({"action": "create", "layouts": "people", "fieldData": {"Name": "y" * 100_000_000}})
    # From a limit at which the program barely starts up to one at which the request succeeds.
    for megabytes in range(150, 1000, 50):
        process = tessaform.start("request", "db.tfp12", "-", preexec_fn=limit_memory_to(megabytes << 20))
        errors = process.communicate(create, timeout=120)[1]
        if process.returncode == 0:
            break
        assert process.returncode == 1 and errors.endswith("There is not enough memory (error 2)\n"), (megabytes,
                                                                                                        errors)
        assert tessaform("eval", "db.tfp12", "Get(FoundCount)", "--layout", "people").stdout == "1\n"
    assert process.returncode == 0 and megabytes > 150
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)", "--layout", "people").stdout == "2\n"


def test_a_thread_that_cannot_be_started_is_named_with_its_code(tessaform):
    # Only a user's own processes count against their limit, and root has none.
    if os.geteuid() == 0 and not shutil.which("setpriv"):
        pytest.skip("limiting the processes of root takes setpriv, to run the program as another user")
    # A user of its own, since the processes of any other run as that user would count too.
    user = 61000 + os.getpid() % 1000
    as_user = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] if os.geteuid() == 0 else []
    tessaform.load("people", [["Name"], ["Ada"]])
    folder = pathlib.Path(tempfile.mkdtemp())
    try:
        folder.chmod(0o777)
        tessaform("save-xml", "db.tfp12", folder / "saved.xml", "--records")
        # The records document is read on a thread of its own.
        environment = {**tessaform.environment, "HOME": str(folder), "TMPDIR": str(folder), **WITHOUT_LEAK_CHECK}
        made = subprocess.run([*as_user, BUILD / "bin/tessaform", "create", "made.tfp12", "--from", "saved.xml"],
                              cwd=folder, env=environment,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NPROC, (1, 1)),
                              stdin=subprocess.DEVNULL, capture_output=True, encoding="utf-8", timeout=60)
        assert made.returncode == 1 and made.stderr.endswith(
            ": The system would start no further thread or process for the work (error 22)\n"), made.stderr
        assert not (folder / "made.tfp12").exists()
    finally:
        shutil.rmtree(folder)


def test_recover_saves_what_a_damaged_file_still_holds(tessaform):
    rows = [["N"]] + [[f"value number {number:05}"] for number in range(3000)]
    tessaform.load("t", rows)
    content = bytearray(pathlib.Path("db.tfp12").read_bytes())
    page_size = int.from_bytes(content[16:18], "big")
    start = content.rindex(b"value number 01500") // page_size * page_size
    content[start:start + page_size] = bytes(page_size)
    pathlib.Path("db.tfp12").write_bytes(content)

    tessaform("export", "db.tfp12", "o.csv", "--layout", "t", status=1)
    errors = tessaform("recover", "db.tfp12", "new.tfp12", status=3).stderr
    assert "1 stretch lost" in errors
    saved = tessaform.rows("new.tfp12", "t")
    assert 1500 < len(saved) < len(rows) and saved[-1] == rows[-1]
    assert f"Table 't': {len(rows) - len(saved)} records left out, with rows that could not be read." in errors
    assert "new.tfp12" in tessaform("recover", "db.tfp12", "new.tfp12", status=1).stderr



def test_recovery_drops_values_that_cannot_be_read_and_an_export_names_the_damaged_file(tessaform):
    rows = [["N"]] + [[f"value number {number:05}"] for number in range(3000)]
    tessaform.load("t", rows)
    content = bytearray(pathlib.Path("db.tfp12").read_bytes())
    for number in (100, 200):
        # The byte before the text gives the type of the value.
        content[content.rindex(f"value number {number:05}".encode()) - 1] = 0xFF
    pathlib.Path("db.tfp12").write_bytes(content)

    tessaform.fails("export", "db.tfp12", "o.csv", "--layout", "t", code=805, naming="db.tfp12")
    assert "2 items repaired" in tessaform("recover", "db.tfp12", "new.tfp12").stderr
    assert tessaform.rows("new.tfp12", "t") == rows[:101] + [[""]] + rows[102:201] + [[""]] + rows[202:]


def test_a_command_that_meets_damage_in_the_key_tree_fails_as_damage_and_writes_nothing(tessaform):
    # The definitions of the last tables lie on pages that opening the file does not read.
    for table in range(12):
        tessaform.load(f"t{table:02}", [[f"F{table:02}_{column}" for column in range(6)], ["v"] * 6])
    sound = pathlib.Path("db.tfp12").read_bytes()
    page_size = int.from_bytes(sound[16:18], "big")
    for table in range(9, 12):
        for find in (sound.find, sound.rindex):
            content = bytearray(sound)
            start = find(f"F{table:02}_".encode("utf-16-le")) // page_size * page_size
            content[start:start + page_size] = bytes(page_size)
            pathlib.Path("db.tfp12").write_bytes(content)
            layout = f"t{table:02}"
            request = json.dumps({"action": "read", "layouts": layout})
            for command in (("export", "db.tfp12", "o.csv", "--layout", layout),
                            ("eval", "db.tfp12", f"F{table:02}_0", "--layout", layout),
                            ("save-xml", "db.tfp12", "o.xml"), ("request", "db.tfp12", request),
                            ("copy", "db.tfp12", "layouts")):
                result = tessaform(*command, status=1)
                line = result.stderr.splitlines()[-1]
                # Nothing of what the command found is printed.
                assert "db.tfp12" in line and line.endswith("(error 805)") and not result.stdout, line
                # A copy may store a layout's table view before it meets the damage.
                assert command[0] == "copy" or pathlib.Path("db.tfp12").read_bytes() == content
            assert not pathlib.Path("o.csv").exists() and not pathlib.Path("o.xml").exists()


# The import's layout is the file's second: the record of its objects, and the definition of its first part.
@pytest.mark.parametrize("path", [bytes([0x42, 0x12, 2, 0x13]), bytes([0x42, 0x12, 2, 0x15, 1, 2])],
                         ids=["objects", "part"])
def test_a_layout_whose_objects_or_parts_do_not_read_is_damage_until_recovery_repairs_it(tessaform, path):
    tessaform.load("t", [["N"], ["a"]])
    database = sqlite3.connect("db.tfp12")
    # A number cut short.
    assert database.execute("UPDATE tree SET value = x'08ff' WHERE path = ?", (path,)).rowcount == 1
    database.commit()
    database.close()
    content = pathlib.Path("db.tfp12").read_bytes()

    for command in (("save-xml", "db.tfp12", "o.xml"), ("copy", "db.tfp12", "layouts")):
        result = tessaform(*command, status=1)
        line = result.stderr.splitlines()[-1]
        assert "db.tfp12" in line and line.endswith("(error 805)") and not result.stdout, line
    assert not pathlib.Path("o.xml").exists() and pathlib.Path("db.tfp12").read_bytes() == content
    assert "1 item repaired" in tessaform("recover", "db.tfp12", "new.tfp12").stderr
    tessaform("save-xml", "new.tfp12", "o.xml")


def test_a_change_through_a_copy_that_meets_damage_fails_as_damage_of_the_file_and_changes_nothing(tessaform):
    for table in range(12):
        tessaform.load(f"t{table:02}", [[f"F{table:02}_{column}" for column in range(6)], ["v"] * 6])
    # Changes that read the definitions of the last table: its layout pasted under another name, and a patch that
    # renames one of its fields.
    layout = tessaform("copy", "db.tfp12", "layouts", "t11").stdout
    pathlib.Path("layout.xml").write_text(layout.replace('name="t11"', 'name="u11"'))
    tessaform("save-xml", "db.tfp12", "old.xml")
    pathlib.Path("new.xml").write_text(pathlib.Path("old.xml").read_text().replace('"F11_0"', '"G11_0"'))
    tessaform("patch", "old.xml", "new.xml", "patch.xml")
    os.mkdir("packages")
    content = bytearray(pathlib.Path("db.tfp12").read_bytes())
    page_size = int.from_bytes(content[16:18], "big")
    start = content.rindex("F11_".encode("utf-16-le")) // page_size * page_size
    content[start:start + page_size] = bytes(page_size)
    pathlib.Path("db.tfp12").write_bytes(content)

    for command in (("paste", "db.tfp12", "layout.xml"), ("apply", "db.tfp12", "patch.xml"),
                    ("addon", "pack", "db.tfp12", "packages")):
        tessaform.fails(*command, code=805, naming=f'File "{pathlib.Path("db.tfp12").absolute()}"')
        assert pathlib.Path("db.tfp12").read_bytes() == content
    assert not os.listdir("packages")


def test_a_record_whose_row_is_lost_is_damage_until_recovery_drops_it(tessaform):
    tessaform.load("t", [["N"], ["a"], ["b"], ["c"]])
    database = sqlite3.connect("db.tfp12")
    (table,) = database.execute("SELECT name FROM sqlite_schema WHERE name LIKE 'records_%'").fetchone()
    database.execute(f"DELETE FROM {table} WHERE id = 2")
    database.commit()
    database.close()

    tessaform.fails("export", "db.tfp12", "o.csv", "--layout", "t", code=805, naming="db.tfp12")
    errors = tessaform("recover", "db.tfp12", "new.tfp12", status=3).stderr
    assert "Table 't': 1 record left out, with rows that could not be read." in errors, errors
    assert tessaform.rows("new.tfp12", "t") == [["N"], ["a"], ["c"]]


def test_recovery_drops_and_counts_rows_that_no_record_can_have(tessaform):
    tessaform.load("t", [["N"], ["a"], ["b"]])
    database = sqlite3.connect("db.tfp12")
    (table,) = database.execute("SELECT name FROM sqlite_schema WHERE name LIKE 'records_%'").fetchone()
    database.executemany(f"INSERT INTO {table} SELECT ?, cells FROM {table} WHERE id = 1", [(-7,), (2**32,)])
    database.commit()
    database.close()

    errors = tessaform("recover", "db.tfp12", "new.tfp12").stderr
    assert "Table 't': 2 rows dropped, with ids that no record can have" in errors and "1 stretch lost" in errors
    assert tessaform.rows("new.tfp12", "t") == [["N"], ["a"], ["b"]]

def test_a_file_whose_list_of_tables_is_lost_is_not_recovered_as_an_empty_one(tessaform):
    tessaform.load("t", [["N"], ["a"]])
    content = bytearray(pathlib.Path("db.tfp12").read_bytes())
    page_size = int.from_bytes(content[16:18], "big")
    # The rest of the first page lists the tables.
    content[100:page_size] = b"\xEE" * (page_size - 100)
    pathlib.Path("db.tfp12").write_bytes(content)

    errors = tessaform("recover", "db.tfp12", "new.tfp12", status=1).stderr
    assert "none of its catalogs could be found, and no new file was made. (error 805)" in errors, errors
    # No advice to recover the file that recovery could not.
    assert errors.splitlines()[-1] == (f'tessaform: File "{pathlib.Path("db.tfp12").absolute()}": The file cannot be '
                                       "recovered, and no new file was made; a backup of it is the way back (error 805)")
    assert "recover it" not in errors
    assert not [name for name in os.listdir() if name.startswith((".new.tfp12", "new.tfp12"))]
    assert pathlib.Path("db.tfp12").read_bytes() == content


@pytest.mark.parametrize("command", ["create", "recover"])
def test_a_killed_creation_leaves_nothing_or_a_whole_file_and_never_blocks_the_name(tessaform, command):
    if command == "recover":
        tessaform.load("t", [["N"]] + [[f"value {number}"] for number in range(20_000)])
    words = ("create", "new.tfp12") if command == "create" else ("recover", "db.tfp12", "new.tfp12")
    started = time.monotonic()
    tessaform(*words)
    took = time.monotonic() - started
    whole = tessaform.rows("new.tfp12", "t") if command == "recover" else None
    for _ in range(12):
        os.remove("new.tfp12")
        process = tessaform.start(*words)
        time.sleep(random.uniform(0, took))
        process.kill()
        process.communicate()
        if not os.path.exists("new.tfp12"):
            tessaform(*words)
        assert not [name for name in os.listdir() if name.startswith(".new.tfp12")]
        if command == "create":
            assert tessaform("eval", "new.tfp12", "Get ( LayoutName )").stdout == "new\n"
        else:
            assert tessaform.rows("new.tfp12", "t") == whole


def test_a_stored_import_reads_a_text_file_as_the_command_line_does(tessaform):
    tessaform.load("db", [["Id", "Name"], [1, "a"]], "--type", "Id=number")
    # A quote within a value is a character of it, and opens no quoted stretch that swallows the next lines.
    pathlib.Path("more.csv").write_text('Id,Name\n2,12" pizza\n3,5\'10" tall\n4,d\n')
    told = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; " " &amp; '
            'Get(FoundCount)</Calculation></Step>')
    tessaform("paste", "db.tfp12", stdin=classic_script("Stored", stored_import(), told))
    ran = tessaform("run", "db.tfp12", "Stored")
    assert (ran.stdout, ran.stderr) == ("0 3\n", "")
    assert tessaform.rows("db.tfp12", "db") == [["Id", "Name"], ["1", "a"], ["2", '12" pizza'], ["3", "5'10\" tall"],
                                                ["4", "d"]]


def test_a_stored_import_by_match_fields_refuses_a_row_whose_match_value_is_blank(tessaform):
    tessaform.load("db", [["Id", "Name"], [1, "a"], [2, "b"]], "--type", "Id=number")
    pathlib.Path("more.csv").write_text("Id,Name\n,x\n1,A\n5,e\n")
    fields = ('<TargetFields><Field table="db" id="1" name="Id" map="Match"/>'
              '<Field table="db" id="2" name="Name" map="Import"/></TargetFields>')
    step = stored_import().replace('method="Add"', 'method="UpdateOnMatch" AddRemainingRecords="True"').replace(
        "</Step>", fields + "</Step>")
    tessaform("paste", "db.tfp12", stdin=classic_script("Stored", step))
    # The row is neither passed over nor added: the step fails as an import with a refused row does.
    ran = tessaform("run", "db.tfp12", "Stored", status=1)
    assert ran.stderr.splitlines()[0] == ("db : Stored : 1 : Import Records: Some records or values could not be "
                                          "imported (error 729)"), ran.stderr
    assert tessaform.rows("db.tfp12", "db") == [["Id", "Name"], ["1", "A"], ["2", "b"], ["5", "e"]]


REPLACE_QTY = ('<Step enable="True" id="91" name="Replace Field Contents"><NoInteract state="True"></NoInteract><With '
               'value="Calculation"></With><Calculation>db::Qty + 1</Calculation><Field table="db" id="2" name="Qty">'
               '</Field></Step>')
SET_QTY = ('<Step enable="True" id="76" name="Set Field"><Calculation>db::Qty + 1</Calculation><Field table="db" id="2" '
           'name="Qty"></Field></Step>')
OMIT = '<Step enable="True" id="25" name="Omit Record"></Step>'


@pytest.mark.parametrize("steps, line", [
    ([REPLACE_QTY], r"db : Bulk : 1 : Replace Field Contents: Stopped after changing (\d+) records of the 200000 found; "
                    r"those keep their new values: The action was canceled \(error 1\)"),
    ([go_to("First"), '<Step enable="True" id="71" name="Loop"></Step>', SET_QTY, go_to("Next", True),
      '<Step enable="True" id="73" name="End Loop"></Step>'], None),
    # One record left out of the found set, so that the records go one batch at a time.
    ([OMIT, DELETE_ALL], r"db : Bulk : 2 : Delete All Records: Stopped after deleting (\d+) records of the 199999 "
                         r"found: The action was canceled \(error 1\)"),
], ids=["Replace Field Contents", "Loop of Set Field", "Delete All Records of a found set"])
def test_a_stopped_bulk_change_says_how_many_records_it_changed(tessaform, steps, line):
    tessaform.load("db", [["Id", "Qty"]] + [[number, number % 100] for number in range(200_000)], "--type", "Qty=number")
    tessaform("paste", "db.tfp12", stdin=classic_script("Bulk", *steps))
    process = tessaform.start("run", "db.tfp12", "Bulk")
    # Held once the commits of its first batches or records are in the log, long before the last.
    log = pathlib.Path("db.tfp12-wal")
    while process.poll() is None and (log.stat().st_size if log.exists() else 0) < 400_000:
        time.sleep(0.001)
    process.send_signal(signal.SIGSTOP)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    errors = process.communicate(timeout=300)[1].splitlines()
    rows = tessaform.rows("db.tfp12", "db")[1:]
    changed = sum(int(qty) != int(number) % 100 for number, qty in rows) if steps[0] != OMIT else 200_000 - len(rows)
    assert process.returncode == 1 and 0 < changed < 199_999, (changed, errors)
    # The run says what its commits kept, and the step that the stop ended says what it did.
    assert errors[-1] == (f'tessaform: Script "Bulk": The action was canceled once the run had committed changes to '
                          f'{changed} records, which keep them (error 1)'), errors
    if line:
        told = re.fullmatch(line, errors[-2])
        assert told and int(told[1]) == changed, errors


@pytest.mark.parametrize("words", [
    ("request", "db.tfp12", '{"action": "read", "layouts": "db", "query": [{"Name": "name 9999"}]}'),
    ("export", "db.tfp12", "found.csv", "--layout", "db", "--find", "Name=name 9999"),
], ids=["request", "export --find"])
def test_a_find_that_first_indexes_its_field_hears_ctrl_c(tessaform, words):
    with open("many.csv", "w") as text:
        text.write("Name\n" + "".join(f"name {number}\n" for number in range(400_000)))
    tessaform("import", "db.tfp12", "many.csv", "--table", "db")
    size = pathlib.Path("db.tfp12").stat().st_size
    process = tessaform.start(*words)
    # Held once it has read a third of the file, as the find indexes the field over every record.
    read = lambda: int(next(line for line in pathlib.Path(f"/proc/{process.pid}/io").read_text().splitlines()
                            if line.startswith("rchar:")).split()[1])
    while process.poll() is None and read() < size // 3:
        time.sleep(0.001)
    process.send_signal(signal.SIGSTOP)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGCONT)
    out, errors = process.communicate(timeout=300)
    assert process.returncode == 1 and errors.endswith("The action was canceled (error 1)\n"), (out, errors)
    assert not pathlib.Path("found.csv").exists() and not pathlib.Path("db.tfp12-wal").exists()
    # The file is as it was, and the same find then answers.
    assert tessaform(*words).returncode == 0
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == "400000\n"


# The number of pwrite64, with which SQLite writes the pages of a commit to the log.
PWRITE = {"x86_64": 18, "aarch64": 68}


@follows_system_calls
@pytest.mark.parametrize("at, left, lines", [
    # As it writes the first page of its commit to the log: the deletion is taken back whole.
    ("commit", "200000", ["db : Wipe : 2 : Delete All Records: The action was canceled (error 1)",
                          "db : Wipe : 3 : Print: The action was canceled (error 1)",
                          'tessaform: Script "Wipe": The action was canceled (error 1)']),
    # Once it is done, as the next step tells its failure: the deletion stands, and the run says so.
    ("after", "0", ["db : Wipe : 3 : Print: The command is not available here (error 3)",
                    'tessaform: Script "Wipe": The action was canceled once the run had committed changes to 200000 '
                    "records, which keep them (error 1)"]),
])
def test_delete_all_records_that_a_stop_meets_deletes_all_or_none_and_says_which(tessaform, at, left, lines):
    tessaform.load("db", [["Id"]] + [[number] for number in range(200_000)])
    tessaform("paste", "db.tfp12", stdin=classic_script("Wipe", PRINT, DELETE_ALL, PRINT))
    process = tessaform.start("run", "db.tfp12", "Wipe", stdin=subprocess.DEVNULL, preexec_fn=trace_me)
    # Once the first Print has told its failure: sent as the deletion of the whole table writes its first page to the
    # log, or as the second Print tells its own.
    tracee, told, sent = Tracee(process), False, False
    for entering, _ in tracee.stops():
        if not entering:
            continue
        if not told:
            told = tracee.writes(2, "Wipe : 1 : Print: ")
            continue
        if at == "after":
            meets = tracee.writes(2, "Wipe : 3 : Print: ")
        else:
            call, (target, _, _) = tracee.call()
            meets = call == PWRITE[platform.machine()] and os.readlink(f"/proc/{process.pid}/fd/{target}").endswith(
                "-wal")
        if meets:
            tracee.send(signal.SIGINT)
            tracee.detach()
            sent = True
            break
    errors = process.communicate(timeout=60)[1].splitlines()
    assert sent and process.returncode == 1, errors
    assert errors[1:] == lines, errors
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)").stdout == left + "\n"
    assert not pathlib.Path("db.tfp12-wal").exists()
