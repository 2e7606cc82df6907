"""Every shell example of README.md and docs/*.md, run as written and compared with what its document shows.

A line "$ COMMAND" of a code block is an example; one that ends in a here-document (<<'EOF') takes the lines up to its
end, and one that ends in a backslash the next line. The lines after it, up to the next example or the end of the
block, are what it prints, standard output and error together. An example whose document shows nothing must succeed;
one that shows an error line ("tessaform: ... (error N)") must fail with status 1, or with status 3 where the error is
813, of a command that took its document in part.

A document's examples run in order in one shell, which starts in a folder that stands for the checkout once scripts/demo
has run: its programs in build/demo (installed/bin/tessaform, example/invoices) and on PATH, and the example's
Invoices.csv beside them. What the documents show is read as they write it: "..." stands for any text, and with the
hexadecimal digits beside it for any UUID; a UUID, a time and a quoted path are compared as such, a path by its last
name; blanks and line breaks are not compared, since documents wrap long lines."""
import os
import pathlib
import re
import subprocess

import pytest

from conftest import BUILD

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOCUMENTS = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
PROMPT = "$ "
# Ends what an example printed, with its exit status.
MARK = "\x1e"


class Example:
    def __init__(self, document, line, command):
        self.document, self.line, self.command, self.shown = document, line, command, []

    def __repr__(self):
        return f"{self.document.name}:{self.line}: {self.command.splitlines()[0]}"


def code_blocks(text):
    """The lines of each code block, indented or fenced, with their line numbers."""
    blocks, block, fenced = [], [], False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            if block:
                blocks.append(block)
            block = []
        elif fenced:
            block.append((number, line))
        elif line.startswith("    ") or (block and not line.strip()):
            block.append((number, line[4:]))
        elif block:
            blocks.append(block)
            block = []
    return blocks + ([block] if block else [])


def examples(document):
    found = []
    for block in code_blocks(document.read_text(encoding="utf-8")):
        lines = iter(block)
        for number, line in lines:
            if not line.startswith(PROMPT):
                if found and found[-1].line >= block[0][0]:
                    found[-1].shown.append(line)
                continue
            command = line[len(PROMPT):]
            while command.endswith("\\"):
                command += "\n" + next(lines)[1]
            if here := re.search(r"<<-?\s*'?(\w+)'?", command):
                for _, body in lines:
                    command += "\n" + body
                    if body == here.group(1):
                        break
            found.append(Example(document, number, command))
    for example in found:
        while example.shown and not example.shown[-1].strip():
            example.shown.pop()
    return found


UUID = r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
TIME = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d"


def comparable(text):
    """The text as both sides are compared: UUIDs, times and paths as such, and no blanks."""
    text = re.sub(UUID, "\0", text)
    text = re.sub(TIME, "\1", text)
    text = re.sub(r'"[^"\s]*/([^"/\s]*)"', r'"\1"', text)
    return re.sub(r"\s+", "", text)


def pattern(shown):
    """What the document shows, as a pattern of what the program may print."""
    pieces = re.split(r"[0-9A-F-]*\.\.\.[0-9A-F-]*", "\n".join(shown))
    return re.compile(".*?".join(re.escape(comparable(piece)) for piece in pieces), re.DOTALL)


def fails(shown):
    return bool(shown) and re.search(r"tessaform: .*\(error \d+\)\s*$", "\n".join(shown), re.DOTALL) is not None


def exit_status(shown):
    """The status of an example that shows what it printed: 3 for a command that did its work in part, 1 for another
    that failed."""
    if not fails(shown):
        return 0
    return 3 if re.search(r"\(error 813\)\s*$", "\n".join(shown)) else 1


@pytest.fixture
def checkout(tmp_path):
    """The folder that a document's examples start in, as scripts/demo leaves the checkout."""
    demo = tmp_path / "build/demo"
    for program, place in ((BUILD / "bin/tessaform", "installed/bin"), (BUILD / "tests/bin/invoices", "example")):
        (demo / place).mkdir(parents=True)
        (demo / place / program.name).symlink_to(program)
    (demo / "Invoices.csv").write_bytes((ROOT / "examples/invoices/Invoices.csv").read_bytes())
    return tmp_path


def run(examples, folder):
    """Runs the examples in one shell; answers what each printed and its exit status."""
    script = "".join(f"{{\n{example.command}\n}} 2>&1 </dev/null; printf '{MARK}%d{MARK}' $?\n" for example in examples)
    demo = folder / "build/demo"
    environment = {
        "PATH": f"{demo}/example:{demo}/installed/bin:{os.environ['PATH']}", "HOME": str(folder), "TZ": "UTC",
        "TMPDIR": str(folder), "LC_ALL": "C.UTF-8", "GIT_AUTHOR_NAME": "Ada", "GIT_AUTHOR_EMAIL": "ada@example.com",
        "GIT_COMMITTER_NAME": "Ada", "GIT_COMMITTER_EMAIL": "ada@example.com",
    }
    ran = subprocess.run(["bash", "-c", script], cwd=folder, env=environment, capture_output=True, encoding="utf-8",
                         timeout=600, start_new_session=True)
    pieces = ran.stdout.split(MARK)
    # A sanitizer's runtime has lines of its own.
    pieces[::2] = [re.sub(r"^==\d+==.*\n?", "", piece, flags=re.MULTILINE) for piece in pieces[::2]]
    return [(printed, int(status)) for printed, status in zip(pieces[::2], pieces[1::2])], ran.stderr


def test_the_examples_are_read_as_their_documents_write_them(tmp_path):
    document = tmp_path / "guide.md"
    document.write_text("Text.\n\n    $ tessaform create a.tfp12\n    Made \"a.tfp12\"\n\n    $ cat >b.xml <<'EOF'\n"
                        "    <a>\n    EOF\n    $ tessaform paste a.tfp12 b.xml\n    tessaform: Document \"b.xml\": "
                        "The text\n    ... (error 700)\n\n- A list.\n\n```sh\n$ ls \\\n  a.tfp12\n```\n")
    found = examples(document)
    assert [(example.line, example.command) for example in found] == [
        (3, "tessaform create a.tfp12"), (6, "cat >b.xml <<'EOF'\n<a>\nEOF"), (9, "tessaform paste a.tfp12 b.xml"),
        (16, "ls \\\n  a.tfp12")]
    assert [fails(example.shown) for example in found] == [False, False, True, False]
    assert pattern(found[2].shown).fullmatch(comparable(
        'tessaform: Document "/tmp/x/b.xml": The text is no copy document\n(error 700)\n'))
    assert pattern(["UUID 2F57...36F1 at 2026-05-04T09:30:00"]).fullmatch(
        comparable("UUID 5D0D46DE-3BE2-4164-8444-1B1AF240AABE at 2027-01-01T00:00:00"))
    assert not pattern(['Made "a.tfp12"']).fullmatch(comparable('Made "/tmp/b.tfp12"'))


@pytest.mark.parametrize("document", DOCUMENTS, ids=lambda document: document.name)
def test_the_shell_examples_of_a_document_run_as_written(checkout, document):
    found = examples(document)
    if not found:
        pytest.skip("no shell examples")
    results, errors = run(found, checkout)
    assert len(results) == len(found), errors
    for example, (printed, status) in zip(found, results):
        assert status == exit_status(example.shown), f"{example}\n{printed}"
        if example.shown:
            assert pattern(example.shown).fullmatch(comparable(printed)), f"{example}\n{printed}"
