"""Commands that only read a file share it with each other; a writer has it to itself."""
import fcntl
import hashlib
import json
import os
import pathlib
import signal
import threading
import time

READ = json.dumps({"layouts": "people", "query": [{"Name": "=Ada"}]})


def readers(file):
    """One of each command that only reads, each with the last word it prints when it succeeds."""
    return [
        (("eval", file, "Get(FoundCount)", "--layout", "people"), None),
        (("request", file, READ), '"code":"0"'),
        (("export", file, "out.csv", "--layout", "people"), "Exported"),
        (("scripts", file), None),
        (("save-xml", file, "saved.xml"), "Saved"),
    ]


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def people(tessaform, count):
    tessaform.load("people", [["Name"], *[[f"Ada {row}" if row else "Ada"] for row in range(count)]])


def start_all(tessaform, commands, folder):
    """Starts every command at once, each in a folder of its own so that their targets differ."""
    processes = []
    for number, words in enumerate(commands):
        place = folder / str(number)
        place.mkdir(parents=True)
        processes.append(tessaform.start(*[str(pathlib.Path(word).resolve()) if word == "db.tfp12" else word
                                           for word in words], cwd=place))
    return processes


def test_readers_open_the_file_together_and_leave_it_as_it_was(tessaform, tmp_path):
    people(tessaform, 200)
    before = digest("db.tfp12")
    # A process that reads the file holds it shared: every reader opens beside it, and a writer waits, then fails.
    with open("db.tfp12", "rb") as held:
        fcntl.flock(held, fcntl.LOCK_SH)
        for words, said in readers("db.tfp12"):
            result = tessaform(*words, "--wait", "0")
            assert said is None or said in result.stdout + result.stderr, result
        found_read_only = tessaform("request", "db.tfp12", READ, "--wait", "0").stdout
        tessaform.fails("import", "db.tfp12", "people.csv", code=803, naming="db.tfp12")
        create = json.dumps({"action": "create", "layouts": "people", "fieldData": {"Name": "Bob"}})
        tessaform.fails("request", "db.tfp12", create, code=803, naming="db.tfp12")
    assert digest("db.tfp12") == before
    # A find that keeps no index, since others read the file, answers as one that has the file to itself and keeps it.
    assert tessaform("request", "db.tfp12", READ).stdout == found_read_only
    assert json.loads(found_read_only)["response"]["data"], found_read_only

    # Many reader processes at once, each going through every reading command in turn, never refuse each other. A
    # request that finds the file free opens it for writing, to keep the index of its find, and the others wait for it.
    commands = [words for _ in range(3) for words, _ in readers("db.tfp12")] * 3
    processes = start_all(tessaform, commands, tmp_path / "readers")
    for process in processes:
        errors = process.communicate(timeout=300)[1]
        assert process.returncode == 0, errors
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)", "--layout", "people").stdout == "200\n"
    assert sorted(path.name for path in tmp_path.glob("db.tfp12*")) == ["db.tfp12"]


def test_a_reader_waits_for_a_writer_as_long_as_it_is_told_and_then_finds_the_file_in_use(tessaform, shop):
    writer = tessaform.start("run", shop, "Spin")
    assert "(error 3)" in writer.stderr.readline()
    started = time.monotonic()
    tessaform.fails("eval", shop, "1", "--wait", "0.5", code=803, naming=shop)
    assert time.monotonic() - started >= 0.5
    # One told to wait longer opens the file once the writer has let it go.
    waiting = tessaform.start("eval", shop, "1 + 1", "--wait", "60")
    time.sleep(0.5)
    assert waiting.poll() is None
    writer.send_signal(signal.SIGINT)
    writer.communicate(timeout=60)
    out, errors = waiting.communicate(timeout=60)
    assert waiting.returncode == 0 and out == "2\n", errors

    # A wait that the program cannot take is refused before the file is opened.
    for wait in ("-1", "x", "3601"):
        result = tessaform("eval", shop, "1", "--wait", wait, status=2)
        assert "--wait" in result.stderr, result.stderr
    assert sorted(path.name for path in pathlib.Path().glob("shop.tfp12*")) == ["shop.tfp12"]


def test_readers_beside_a_writer_see_the_whole_change_or_none_of_it(tessaform, tmp_path):
    people(tessaform, 1)
    rows = 200_000
    with open("more.csv", "w", encoding="utf-8") as text:
        text.write("Name\n" + "".join(f"Grace {row}\n" for row in range(rows)))
    writer = tessaform.start("import", "db.tfp12", "more.csv", "--table", "people")
    seen = []
    deadline = time.monotonic() + 120
    while writer.poll() is None and time.monotonic() < deadline:
        counting = [("eval", "db.tfp12", "Get(FoundCount)", "--layout", "people", "--wait", "120")] * 4
        for process in start_all(tessaform, counting, tmp_path / f"round{len(seen)}"):
            out, errors = process.communicate(timeout=300)
            assert process.returncode == 0, errors
            seen.append(int(out))
    assert writer.wait(timeout=300) == 0, writer.stderr.read()
    assert set(seen) <= {1, rows + 1} and rows + 1 in seen, seen
    assert tessaform("eval", "db.tfp12", "Get(FoundCount)", "--layout", "people").stdout == f"{rows + 1}\n"
    assert not os.path.exists("db.tfp12-wal")


def test_every_reader_waits_for_a_writer_only_as_long_as_it_is_told(tessaform, tmp_path):
    people(tessaform, 1)
    # A writer holds the file and lets it go after a while; a reader told not to wait has failed by then.
    commands = [words for words, _ in readers("db.tfp12")]
    commands += [("addon", "list", "db.tfp12"), ("addon", "pack", "db.tfp12", str(tmp_path / "packages"))]
    with open("db.tfp12", "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        processes = start_all(tessaform, [("--wait", "0", *words) for words in commands], tmp_path / "readers")
        letting_go = threading.Timer(3, fcntl.flock, (held, fcntl.LOCK_UN))
        letting_go.start()
        for words, process in zip(commands, processes):
            errors = process.communicate(timeout=300)[1]
            assert process.returncode == 1 and errors.rstrip().endswith("(error 803)"), (words, errors)
        letting_go.join()
