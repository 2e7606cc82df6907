"""Runs the built program in a folder of its own. TF_BUILD_DIR names the build tree."""
import csv
import locale
import os
import pathlib
import re
import resource
import shutil
import subprocess

import pytest

BUILD = pathlib.Path(os.environ["TF_BUILD_DIR"]).resolve()
# A sanitizer's checks hold freed memory back and add their own, so that a peak says nothing of the program.
SANITIZED = any(library in (BUILD / "bin/tessaform").read_bytes() for library in (b"libasan.so", b"libtsan.so"))
# The machine's locale, which .ci/run sets to a German one for some modules once more. Every command but `create` runs
# under it, so that the files are made in English conventions and worked on where the machine's are others: a value
# that is read or written by the machine's locale shows. A locale that the machine lacks fails the run.
MACHINE_LOCALE = os.environ.get("LC_ALL", "")
if MACHINE_LOCALE:
    locale.setlocale(locale.LC_ALL, MACHINE_LOCALE)
# Marks a test of the most memory that the program holds.
measures_memory = pytest.mark.skipif(SANITIZED, reason="a sanitizer's checks change what the program holds")
# The leak check stops the program's threads from a thread of its own, through the process's own /proc: where no further
# thread may start, or the program runs in a process namespace of its own, it cannot, and says so on standard error.
WITHOUT_LEAK_CHECK = {"ASAN_OPTIONS": "detect_leaks=0"} if SANITIZED else {}


def limit_memory_to(size):
    """For `preexec_fn`: the program fails for want of memory past `size` bytes of address space, rather than take
    what the machine has."""
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (size, size))


def last_words(errors):
    """The program's last line on standard error, apart from the word that it waits for the disk, which follows its
    result where the disk takes a while to let go of what it removed, and from a sanitizer's runtime's own lines."""
    lines = [line for line in errors.splitlines()
             if line and line != "Removing the temporary files from the disk..." and not re.match(r"==\d+==", line)]
    return lines[-1] if lines else ""


class Tessaform:
    def __init__(self, folder):
        self.environment = {"PATH": os.environ["PATH"], "HOME": str(folder), "TMPDIR": str(folder.parent), "TZ": "UTC"}

    def start(self, *words, through=(), **options):
        """Starts the program; `through` is the command that it runs under."""
        streams = {"stdin": subprocess.PIPE, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE, **options}
        environment = self.environment
        if MACHINE_LOCALE and "LC_ALL" not in environment and words[:1] != ("create",):
            environment = {**environment, "LC_ALL": MACHINE_LOCALE}
        return subprocess.Popen([*through, BUILD / "bin/tessaform", *words], env=environment, encoding="utf-8",
                                start_new_session=True, **streams)

    def __call__(self, *words, status=0, stdin="", **options):
        process = self.start(*words, **options)
        out, errors = process.communicate(stdin, timeout=300)
        assert process.returncode == status, errors
        return subprocess.CompletedProcess(words, status, out, errors)

    def peak(self, *words, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **options):
        """Runs the program to its end; answers its exit status and the most memory that it held at once, in bytes.
        `options` go to the start of the command that measures it, whose limits the program inherits."""
        # Started straight from here, the program would be lent the most memory that this process ever held.
        reading, writing = os.pipe()
        try:
            measure = self.start(*words, through=(BUILD / "tests/bin/measure_peak", str(writing)), stdin=stdin,
                                 stdout=stdout, stderr=stderr, pass_fds=(writing,), **options)
        finally:
            os.close(writing)
        with open(reading, encoding="ascii") as report:
            figures = report.read().split()
        assert measure.wait() == 0 and len(figures) == 2, "measure_peak did not run the program"
        status, kilobytes = map(int, figures)
        return os.waitstatus_to_exitcode(status), kilobytes * 1024

    @staticmethod
    def written(process, ended=False):
        """The bytes that a started process has written so far; with `ended`, once it has ended, before it is reaped."""
        if ended:
            os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
        io = pathlib.Path(f"/proc/{process.pid}/io").read_text()
        return int(next(line for line in io.splitlines() if line.startswith("wchar:")).split()[1])

    def fails(self, *words, code, naming, **options):
        """Expects a failure whose last line names the thing and gives the code."""
        line = self(*words, status=1, **options).stderr.splitlines()[-1]
        assert naming in line and line.endswith(f"(error {code})"), line
        return line

    def rows(self, file, layout, *options):
        """What a plain export of the layout gives, with its row of names."""
        self("export", file, "rows.csv", "--layout", layout, *options)
        with open("rows.csv", newline="", encoding="utf-8") as text:
            return list(csv.reader(text))

    def load(self, name, rows, *options):
        """Imports the rows into db.tfp12 as the source NAME.csv."""
        with open(f"{name}.csv", "w", newline="", encoding="utf-8") as text:
            csv.writer(text).writerows(rows)
        return self("import", "db.tfp12", f"{name}.csv", *options)


@pytest.fixture
def tessaform(tmp_path, monkeypatch):
    """The program, in a folder with the new file db.tfp12."""
    monkeypatch.chdir(tmp_path)
    program = Tessaform(tmp_path)
    program("create", "db.tfp12")
    return program


@pytest.fixture(scope="session")
def master_shop(tmp_path_factory):
    folder = tmp_path_factory.mktemp("shop")
    subprocess.run([BUILD / "tests/bin/make_shop", folder / "shop.tfp12"], env=Tessaform(folder).environment, check=True)
    return folder / "shop.tfp12"


@pytest.fixture
def shop(tessaform, master_shop):
    """The name of a fresh copy of the file that MakeShop.cpp writes."""
    return shutil.copy(master_shop, "shop.tfp12")


@pytest.fixture(scope="session")
def master_office(tmp_path_factory):
    folder = tmp_path_factory.mktemp("office")
    subprocess.run([BUILD / "tests/bin/make_office", folder / "office.tfp12"], env=Tessaform(folder).environment,
                   check=True)
    return folder / "office.tfp12"


@pytest.fixture
def office(tessaform, master_office):
    """The name of a fresh copy of the file that MakeOffice.cpp writes."""
    return shutil.copy(master_office, "office.tfp12")
