"""What the installation gives an application: libraries that export the library's own interface alone, and headers
that tell nothing of the machine that built them. TF_PACKAGE_DIR holds the installation, TF_BUILD_DIR the build."""
import os
import pathlib
import re
import subprocess

INSTALLED = pathlib.Path(os.environ["TF_PACKAGE_DIR"]) / "installed"
BUILD = pathlib.Path(os.environ["TF_BUILD_DIR"]).resolve()
SOURCE = (BUILD / "source").resolve()

# The namespaces of the library, and the names outside them that its interface gives: the wrappers of the mail library
# and the JSON writer, as the first name of a mangled symbol.
OWN_NAMES = {"Zelto", "TFStyle", "TFLayoutPB", "TFXWB", "tffs_imp", "tf_etpan", "Json"}
OWN_C_NAMES = re.compile(r"(TFFS|tffs_)\w+$")
# The names of the standard library's substitutions.
STANDARD = ("St", "Sa", "Sb", "Ss", "Si", "So", "Sd")


def first_name(symbol):
    """The outermost name of a mangled C++ symbol: its namespace or class, "std", or None where it has none."""
    rest = symbol[2:]
    rest = re.sub(r"^(T[VISTCHW]|G[VR])", "", rest)
    rest = re.sub(r"^T[hv](n?\d+_)+", "", rest)
    rest = re.sub(r"^Z", "", rest)
    if rest.startswith("N"):
        rest = re.sub(r"^[rVKRO]*", "", rest[1:])
    if rest.startswith(STANDARD):
        return "std"
    length = re.match(r"\d+", rest)
    return rest[length.end():length.end() + int(length.group())] if length else None


def exported(library):
    listing = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True, check=True)
    return [line.split()[-1] for line in listing.stdout.splitlines() if len(line.split()) == 3]


# Protobuf's constructor of one of the library's stored messages in an arena, which their generated headers declare.
ARENA_MESSAGE = "_ZN6google8protobuf5Arena18CreateMaybeMessageIN10TFLayoutPB"


def foreign(symbol):
    if symbol.startswith(ARENA_MESSAGE):
        return False
    if not symbol.startswith("_Z"):
        return not OWN_C_NAMES.match(symbol)
    name = first_name(symbol)
    if name == "Json":
        return "21TFStreamWriterBuilder" not in symbol
    return name not in OWN_NAMES


def test_the_libraries_export_their_own_interface_and_no_other_librarys_template():
    libraries = sorted(INSTALLED.glob("lib*/libTF*.so")) + sorted(INSTALLED.glob("lib*/lib[BD]*.so"))
    assert {library.name for library in libraries} == {"libBasekit.so", "libDataCore.so", "libTFEngine.so",
                                                        "libTFHost.so"}
    for library in libraries:
        symbols = exported(library)
        assert any(symbol.startswith("_ZN5Zelto") for symbol in symbols), library
        strays = [symbol for symbol in symbols if foreign(symbol)]
        names = subprocess.run(["c++filt"], input="\n".join(strays[:20]), capture_output=True, text=True).stdout
        assert not strays, f"{library.name} exports {len(strays)} names of others, such as:\n{names}"


def test_no_installed_header_names_the_folders_of_the_build():
    folders = [str(BUILD).encode(), str(SOURCE).encode()]
    for header in INSTALLED.glob("include/**/*.h"):
        text = header.read_bytes()
        # An include guard made from a path names it in capitals, with its slashes as underscores.
        upper = [re.sub(rb"[^A-Z0-9]", b"_", folder.upper()).strip(b"_") for folder in folders]
        assert not any(folder in text for folder in folders + upper), header
