"""The scripts of the checkout's scripts/ folder, each run from a copy of the folder in a checkout of its own."""
import pathlib
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPTS = sorted(path.name for path in (ROOT / "scripts").iterdir() if path.is_file())
# Stands in for every command that a script could run, and notes that it was run.
STAND_IN = "#!/bin/sh\necho \"$0 $*\" >>\"$(dirname \"$0\")/../ran\"\nexit 1\n"


@pytest.mark.parametrize("name", SCRIPTS)
@pytest.mark.parametrize("option", ["--help", "-h"])
def test_the_help_of_a_script_says_what_it_does_and_changes_nothing(tmp_path, name, option):
    checkout = tmp_path / "checkout"
    shutil.copytree(ROOT / "scripts", checkout / "scripts")
    (checkout / "build/demo").mkdir(parents=True)
    (checkout / "build/demo/kept").write_text("kept")
    commands = tmp_path / "commands"
    commands.mkdir()
    for command in ("cmake", "ctest", "ninja", "apt-get", "sudo", "clang-format", "git", "dpkg-query", "python3"):
        (commands / command).write_text(STAND_IN)
        (commands / command).chmod(0o755)
    for script in SCRIPTS:
        if script != name:
            (checkout / "scripts" / script).write_text(STAND_IN)
    ran = subprocess.run([checkout / "scripts" / name, option], capture_output=True, encoding="utf-8", timeout=60,
                         env={"PATH": f"{commands}:/usr/bin:/bin"})
    assert (ran.returncode, ran.stderr) == (0, ""), ran.stdout
    assert ran.stdout.strip() and "#" not in ran.stdout.splitlines()[0]
    assert not (tmp_path / "ran").exists() and not (checkout / "ran").exists()
    assert sorted(path.name for path in (checkout / "build").iterdir()) == ["demo"]
    assert (checkout / "build/demo/kept").read_text() == "kept"


def test_the_help_of_scripts_test_says_how_to_give_it_fewer_cores():
    ran = subprocess.run([ROOT / "scripts/test", "--help"], capture_output=True, encoding="utf-8", check=True)
    assert "TEST_JOBS=3 scripts/test" in ran.stdout


def checkout_with_stand_ins(tmp_path, commands):
    """A copy of the scripts whose commands are the given shell texts; gives the checkout and its PATH."""
    checkout = tmp_path / "checkout"
    shutil.copytree(ROOT / "scripts", checkout / "scripts")
    folder = tmp_path / "commands"
    folder.mkdir()
    for name, text in commands.items():
        path = checkout / name if name.startswith("scripts/") else folder / name
        path.write_text("#!/bin/sh\n" + text)
        path.chmod(0o755)
    return checkout, f"{folder}:/usr/bin:/bin"


def test_scripts_demo_takes_as_many_cores_as_it_is_told(tmp_path):
    checkout, path = checkout_with_stand_ins(tmp_path, {"scripts/build": 'echo "$*" >"$0.ran"; exit 1\n'})
    ran = subprocess.run([checkout / "scripts/demo"], capture_output=True, encoding="utf-8", timeout=60,
                         env={"PATH": path, "DEMO_JOBS": "3"})
    assert ran.returncode != 0
    assert (checkout / "scripts/build.ran").read_text().split()[:2] == ["release", "-j3"]
    assert "DEMO_JOBS=3 scripts/demo" in subprocess.run([ROOT / "scripts/demo", "--help"], capture_output=True,
                                                          encoding="utf-8", check=True).stdout


def test_scripts_test_says_why_each_test_that_skipped_itself_did(tmp_path):
    log = ("1/2 Test: Keys.ALongKeyIsNoLeak\nOutput:\n[ RUN      ] Keys.ALongKeyIsNoLeak\n"
           "../../tests/Keys.cpp:58: Skipped\nOnly the address checks look for leaks\n\n"
           "[  SKIPPED ] Keys.ALongKeyIsNoLeak (0 ms)\n<end of output>\n"
           "2/2 Test: Keys.Order\nOutput:\n[ RUN      ] Keys.Order\n[       OK ] Keys.Order (0 ms)\n<end of output>\n")
    ctest = f'mkdir -p build/dev/Testing/Temporary\ncat >build/dev/Testing/Temporary/LastTest.log <<"END"\n{log}END\n'
    checkout, path = checkout_with_stand_ins(tmp_path, {"scripts/build": "exit 0\n", "ctest": ctest + "exit 8\n"})
    ran = subprocess.run([checkout / "scripts/test", "dev"], capture_output=True, encoding="utf-8", timeout=60,
                         cwd=checkout, env={"PATH": path})
    assert ran.returncode == 8
    assert ran.stdout.splitlines() == ["Skipped Keys.ALongKeyIsNoLeak: Only the address checks look for leaks"]
