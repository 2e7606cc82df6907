"""Solutions made at random from seeds, with fields of every kind and option, value lists of every source, data sources
and an occurrence of a file that is not at hand, layouts with objects of every kind anywhere on them, records entered
before the rules that they break, containers stored outside the file, names that the file cannot keep as written,
comments and processing instructions anywhere in the documents, and the hand edits that a save under version control
gets. Each road gives the same document again, but for what each file gives its members of its own, and names nothing
that a writer wrote as passed over: a save, a file made from it and its save, a split save and a file made from its
folder; and a copy of each catalog pasted into a new file, and copied again."""
import os
import random
import re

import pytest

from test_every_member_kind import without_identity

# The other file that the data source leads to; it is never at hand.
OTHER = "file:Other.tfp12"
# Ids of the members that the documents bring, which the copies keep.
SOURCE_ID = 6
LAYOUT_IDS = {"T1": 41, "T2": 42}

TYPES = ["Text", "Number", "Date", "Time", "TimeStamp", "Binary"]
ENTRY_VARIABLES = ["CreationDate", "CreationTime", "CreationTimestamp", "CreationName", "CreationAccountName",
                   "ModificationDate", "ModificationTime", "ModificationTimestamp", "ModificationName",
                   "ModificationAccountName"]
# Names that a field cannot keep as written, and the names that the file keeps: formulas cannot read the first ones,
# and the last two are one name, as names are compared without regard to case.
UNKEPT_NAMES = [[("A & B", "A _ B")], [("1st", "_1st")], [("L" * 120, "L" * 100)], [("x+y", "x_y")],
                [("Mixed", "Mixed"), ("MIXED", "MIXED 2")]]
SUMMARIES = ["Total", "RunningTotal", "Average", "Count", "RunningCount", "Minimum", "Maximum", "StdDeviation",
             "StdDeviationByPopulation", "List"]


def reference(table, field):
    return f'<FieldReference name="{field}"><TableOccurrenceReference name="{table}"/></FieldReference>'


def calculation(text):
    return f"<Calculation><Text><![CDATA[{text}]]></Text></Calculation>"


class Generator:
    def __init__(self, seed):
        self.chance = random.Random(seed)
        self.seed = seed
        # The objects of each layout.
        self.objects = {}
        # The names of fields as the document writes them and as the file keeps them, where they differ.
        self.renamed = []

    def pick(self, *choices):
        return self.chance.choice(choices)

    def maybe(self, probability=0.5):
        return self.chance.random() < probability

    def auto_enter(self, datatype):
        """An auto-enter option of a normal field."""
        prohibit = f' prohibitModification="{self.pick("True", "False")}"'
        kind = self.pick("none", "serial", "constant", "calculated", "lookup", "variable")
        if kind == "serial" and datatype in ("Text", "Number"):
            generate = self.pick("OnCreation", "OnCommit")
            return (f'<AutoEnter type="SerialNumber"{prohibit}><SerialNumber increment="{self.chance.randint(1, 3)}" '
                    f'nextvalue="{self.chance.randint(1, 50)}" generate="{generate}"/></AutoEnter>')
        if kind == "constant" and datatype in ("Text", "Number"):
            return f'<AutoEnter type="ConstantData"{prohibit}><ConstantData>7</ConstantData></AutoEnter>'
        if kind == "calculated":
            overwrite = self.pick("True", "False")
            return (f'<AutoEnter type="Calculated" overwriteExisting="{overwrite}" alwaysEvaluate="False"{prohibit}>'
                    f'<Calculated>{calculation("Get ( RecordID )")}</Calculated></AutoEnter>')
        if kind == "lookup" and datatype == "Text":
            no_match = self.pick("DoNotCopy", "NextLower", "NextHigher", "ConstantData")
            constant = "<ConstantData>none</ConstantData>" if no_match == "ConstantData" else ""
            return (f'<AutoEnter type="Looked_up"{prohibit}><Looked_up noMatchCopyOption="{no_match}" '
                    f'dontCopyIfEmpty="{self.pick("True", "False")}"><Context><TableOccurrenceReference name="T1"/>'
                    f'</Context>{reference("T2", "Note")}{constant}'
                    "</Looked_up></AutoEnter>")
        if kind == "variable":
            variable = self.pick(*ENTRY_VARIABLES)
            return f'<AutoEnter type="{variable}"{prohibit}></AutoEnter>'
        return f'<AutoEnter type=""{prohibit}></AutoEnter>'

    def validation(self, datatype):
        """Rules of a normal field; the records entered before them may break any of them."""
        children = []
        if self.maybe(0.3) and datatype in ("Number", "Date"):
            children.append(f'<Strict>{"Numeric" if datatype == "Number" else "FourDigitYear"}</Strict>')
        if self.maybe(0.3):
            children.append(f'<ValueListReference name="{self.pick("Kinds", "Names")}"/>')
        if self.maybe(0.3) and datatype == "Number":
            children.append('<Range from="1" to="9"/>')
        if self.maybe(0.3):
            children.append(f'<Calculated enable="True">{calculation("not IsEmpty ( Self )")}</Calculated>')
        if self.maybe(0.2):
            children.append(f"<MaximumSize>{self.chance.randint(1, 20)}</MaximumSize>")
        if self.maybe(0.2):
            children.append("<Message>Try again</Message>")
        words = {name: self.pick("True", "False") for name in ("notEmpty", "unique", "existing", "allowOverride")}
        attributes = " ".join(f'{name}="{value}"' for name, value in words.items())
        kind = self.pick("Always", "OnlyDuringDataEntry")
        return f'<Validation type="{kind}" {attributes}>{"".join(children)}</Validation>'

    def storage(self, datatype):
        repetitions = self.pick(1, 1, 1, 3)
        if datatype == "Binary":
            remote = ""
            # Stored outside the file, in a base directory of its own or in none yet.
            if self.maybe(0.4):
                remote = ('<Remote type="Secure" withFewerFolders="False"><BaseDirectoryReference name="Pictures/"/>'
                          "</Remote>")
            elif self.maybe(0.3):
                remote = '<Remote type="Open"/>'

            return f'<Storage global="False" maxRepetitions="{repetitions}">{remote}</Storage>'
        if self.maybe(0.2):
            return f'<Storage global="True" maxRepetitions="{repetitions}"/>'
        index = self.pick("None", "Minimal", "All")
        return f'<Storage global="False" index="{index}" maxRepetitions="{repetitions}"/>'

    def normal_field(self, name):
        datatype = self.pick(*TYPES)
        written = name.replace("&", "&amp;")
        return (f'<Field name="{written}" fieldtype="Normal" datatype="{datatype}">{self.auto_enter(datatype)}'
                f"{self.validation(datatype)}{self.storage(datatype)}</Field>")

    def calculated_field(self, name):
        datatype = self.pick("Text", "Number", "Date")
        formula = self.pick("Id * 2", 'Name & "!"', "Count ( T2::Id )", "Get ( CurrentDate )", "Sum ( T2::Ref )")
        stored = self.pick("True", "False")
        return (f'<Field name="{name}" fieldtype="Calculated" datatype="{datatype}"><AutoEnter alwaysEvaluate="'
                f'{self.pick("True", "False")}"/><Storage storeCalculationResults="{stored}"/>'
                f"{calculation(formula)}</Field>")

    def summary_field(self, name):
        operation = self.pick(*SUMMARIES)
        return (f'<Field name="{name}" fieldtype="Summary" datatype="Number"><SummaryInfo operation="{operation}" '
                f'summarizeRepetition="Together" restartEachGroup="False"><SummaryField>{reference("T1", "Amount")}'
                "</SummaryField></SummaryInfo></Field>")

    def fields(self):
        made = []
        for index in range(1, self.chance.randint(6, 12)):
            kind = self.pick("normal", "normal", "calculated", "summary")
            made.append(getattr(self, f"{kind}_field")(f"F{index}"))
        if self.maybe(0.7):
            names = self.pick(*UNKEPT_NAMES)
            made += [self.normal_field(written) for written, _ in names]
            self.renamed += [(written, kept) for written, kept in names if written != kept]
        return made

    def commented(self, document):
        """The document with comments and processing instructions between its elements and in their text, which no
        reader takes; a CDATA section's text stays as it is, and so does the declaration."""
        pieces = re.split(r"(<!\[CDATA\[.*?\]\]>)", document, flags=re.S)
        for index in range(0, len(pieces), 2):
            markup = pieces[index].split("<")
            for at in range(1, len(markup)):
                if not markup[at].startswith("?xml") and self.maybe(0.1):
                    markup[at] = self.pick("!-- by hand -->", "?editor keep?>", "!---->") + "<" + markup[at]
            pieces[index] = "<".join(markup)
        return "".join(pieces)

    def value_lists(self):
        custom = ('<ValueList id="1" name="Kinds"><Source value="Custom"/><CustomValues><Text>A&#13;B&#13;C</Text>'
                  "</CustomValues></ValueList>")
        shown = f'<ShowRelated value="False"/><PrimaryField>{reference("T1", "Name")}</PrimaryField>'
        if self.maybe():
            shown += f'<SecondaryField>{reference("T1", "Id")}</SecondaryField>'
        by_field = f'<ValueList id="2" name="Names"><Source value="FromField"/><Field>{shown}</Field></ValueList>'
        external = (f'<ValueList id="3" name="Theirs"><Source value="External"/><External><ValueListReference '
                    f'name="Sizes"/><DataSourceReference id="{SOURCE_ID}" name="Other"/></External></ValueList>')
        lists = [custom, by_field] + ([external] if self.maybe(0.7) else [])
        return f'<TFObjectTransfer version="2"><ValueListCatalog>{"".join(lists)}</ValueListCatalog></TFObjectTransfer>'

    def bounds(self, size):
        """A place anywhere on a layout whose part has that height: within the part, before it or past its end."""
        top = self.chance.randint(0, size + 200)
        left = self.chance.randint(0, 600)
        return (f'<Bounds top="{top}" left="{left}" bottom="{top + self.chance.randint(0, 40)}" '
                f'right="{left + self.chance.randint(0, 200)}"/>')

    def layout_object(self, table, fields, size, layout):
        """An object of any kind; a panel or popover may stand outside its control or button, which it then gets. The
        objects on panels count in `self.objects` too."""
        kind = self.chance.randint(1, 18)
        inside = ""
        if kind == 1:
            inside = f"<Field>{reference(table, self.pick(*fields))}</Field>"
        elif kind == 2:
            inside = "<Text><StyledText><Data><![CDATA[Label]]></Data></StyledText></Text>"
        elif 4 <= kind <= 7:
            inside = f"<{('Line', 'Rectangle', 'RoundedRectangle', 'Oval')[kind - 4]}/>"
        elif kind == 9:
            inside = f'<Portal><TableOccurrenceReference name="{"T2" if table == "T1" else "T1"}"/></Portal>'
        elif kind == 13:
            # A web viewer, a chart, or a kind that this version does not know.
            inside = f'<External type="{self.pick("WEBV", "CHRT", "", "XTRA")}"/>'
        elif kind in (11, 16) and self.maybe():
            control = "TabControl" if kind == 11 else "SlideControl"
            panel = self.panel(12 if kind == 11 else 17, size, layout)
            inside = f"<{control}><ObjectList>{panel}</ObjectList></{control}>"
        elif kind in (12, 15, 17):
            return self.panel(kind, size, layout)
        return f'<LayoutObject kind="{kind}">{self.bounds(size)}{inside}</LayoutObject>'

    def panel(self, kind, size, layout):
        """A tab panel, slide panel or popover with a few plain objects on it."""
        count = self.chance.randint(0, 2)
        self.objects[layout] += count
        on_it = {2: "<Text><StyledText><Data><![CDATA[On it]]></Data></StyledText></Text>", 5: "<Rectangle/>"}
        objects = "".join(f'<LayoutObject kind="{plain}">{self.bounds(size)}{on_it[plain]}</LayoutObject>'
                          for plain in (self.pick(2, 5) for _ in range(count)))
        listed = f"<ObjectList>{objects}</ObjectList>"
        # A popover's objects stand in its own element.
        if kind != 15:
            element = "TabPanel" if kind == 12 else "SlidePanel"
            listed = f"<{element}>{listed}</{element}>"
        return f'<LayoutObject kind="{kind}">{self.bounds(size)}{listed}</LayoutObject>'

    def layout(self, table, fields):
        """A layout of a few parts, each with objects anywhere; `self.objects` counts them by layout."""
        parts = []
        # In the order that a layout keeps its parts.
        chosen = self.chance.sample(["Header", "Leading Grand Summary", "Body", "Footer"], self.chance.randint(1, 3))
        for part in sorted(chosen, key=["Header", "Leading Grand Summary", "Body", "Footer"].index):
            size = self.chance.randint(20, 300)
            # A part without its size takes one that holds its objects.
            sized = f'<Definition type="{part}" size="{size}"/>' if self.maybe(0.6) else ""
            count = self.chance.randint(1, 5)
            self.objects[f"All{table}"] = self.objects.get(f"All{table}", 0) + count
            objects = "".join(self.layout_object(table, fields, size, f"All{table}") for _ in range(count))
            parts.append(f'<Part type="{part}">{sized}<ObjectList>{objects}</ObjectList></Part>')
        return (f'<TFObjectTransfer version="1"><LayoutCatalog><Layout id="{LAYOUT_IDS[table]}" name="All{table}">'
                f'<TableOccurrenceReference name="{table}"/><PartsList>{"".join(parts)}</PartsList></Layout>'
                "</LayoutCatalog></TFObjectTransfer>")

    def script(self):
        steps = ['<Step enable="True" id="89" name="Comment"><Text>start</Text></Step>',
                 f'<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>'
                 f'<Layout id="{LAYOUT_IDS["T1"]}" name="AllT1"/></Step>',
                 '<Step enable="True" id="141" name="Set Variable"><Value><Calculation>T1::Name</Calculation>'
                 "</Value><Name>$name</Name></Step>",
                 '<Step enable="True" id="103" name="Exit Script"><Calculation>$name</Calculation></Step>']
        if self.maybe():
            steps.insert(1, f'<Step enable="True" id="39" name="Sort Records"><NoInteract state="True"/>'
                            f'<Restore state="True"/><SortList value="True"><Sort type="Ascending"><PrimaryField>'
                            '<Field table="T1" id="2" name="Name"/></PrimaryField></Sort></SortList></Step>')
        # Whether the field names head the columns of a workbook, which each grammar writes in words of its own.
        self.names_head = self.maybe()
        steps.insert(-1, f'<Step enable="True" id="143" name="Save Records as Excel"><NoInteract state="{self.maybe()}"/>'
                         '<Restore state="True"/><UniversalPathList>file:AllT1.xlsx</UniversalPathList>'
                         f'<SaveType value="{self.pick("BrowsedRecords", "CurrentRecord")}"/>'
                         f'<UseFieldNames state="{self.names_head}"/></Step>')
        return f'<tfxmlsnippet type="TFObjectList"><Script name="Run">{"".join(steps)}</Script></tfxmlsnippet>'

    # Two branches of the solution, each made in a file of its own, which git joins.

    def shared(self):
        """What the solution has before it branches, beyond what `build` makes: a second script and a second list of
        values of its own, for each branch to change one."""
        return ('<tfxmlsnippet type="TFObjectList"><Script name="Tally"><Step enable="True" id="89" name="Comment">'
                '<Text>count</Text></Step><Step enable="True" id="103" name="Exit Script"><Calculation>'
                'Count ( T2::Id )</Calculation></Step></Script></tfxmlsnippet>',
                '<TFObjectTransfer version="2"><ValueListCatalog><ValueList id="9" name="Sizes"><Source value="Custom"/>'
                "<CustomValues><Text>S&#13;M</Text></CustomValues></ValueList></ValueListCatalog></TFObjectTransfer>")

    def branch(self, side):
        """A branch's changes: the fields that it adds to a table of its own, and the edits of a whole save that make
        the rest, each an old text and its new one. Each branch changes a script, a value list and a layout of its own,
        so that the branches meet only in documents, not in members."""
        if side == "one":
            fields = ("T1", [self.normal_field("One1"), self.calculated_field("One2")])
            moved = self.chance.randint(0, 200)
            edits = [('<Comment value="start">', '<Comment value="start, then one">'),
                     ("<Text>A&#13;B&#13;C</Text>", "<Text>A&#13;B&#13;C&#13;D</Text>"),
                     (r'(<Layout [^>]*name="AllT1".*?<Bounds) top="\d+"', rf'\1 top="{moved}"')]
        else:
            fields = ("T2", [self.normal_field("Two1")])
            edits = [('<Comment value="count">', '<Comment value="count, for two">'),
                     ("<Text>S&#13;M</Text>", "<Text>S&#13;M&#13;L</Text>"),
                     ('(<Layout [^>]*)name="AllT2"', r'\1name="T2 list"')]
        return fields, edits


def fields_patch(table, elements):
    return ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
            f'<BaseTableReference name="{table}"/><ObjectList>{"".join(elements)}</ObjectList></FieldCatalog>'
            "</FieldsForTables></AddAction></Structure></DEVodovizIravPatch>")


SOURCES = ('<TFObjectTransfer version="1"><ExternalDataSourceCatalog><ExternalDataSource name="Other" '
           f'type="Tessaform" id="{SOURCE_ID}"><File><UniversalPathList>{OTHER}</UniversalPathList></File>'
           "</ExternalDataSource></ExternalDataSourceCatalog></TFObjectTransfer>")
OUTSIDE = ('<TFObjectTransfer version="1"><TableOccurrenceCatalog><TableOccurrence name="Outside" type="External">'
           f'<BaseTableSourceReference type="ExternalDataSourceReference"><DataSourceReference id="{SOURCE_ID}" '
           'name="Other"/><BaseTableReference id="130" name="People"/></BaseTableSourceReference></TableOccurrence>'
           "</TableOccurrenceCatalog></TFObjectTransfer>")
RELATIONSHIP = (
    '<TFObjectTransfer version="1"><RelationshipCatalog><Relationship>'
    '<LeftTable type="Local"><TableOccurrenceReference name="T1"/></LeftTable>'
    '<RightTable type="Local"><TableOccurrenceReference name="T2"/></RightTable>'
    '<JoinPredicateList><JoinPredicate type="Equal">'
    f'<LeftField>{reference("T1", "Id")}</LeftField><RightField>{reference("T2", "Ref")}</RightField>'
    "</JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog></TFObjectTransfer>")


def build(tessaform, seed):
    """The seed's solution in db.tfp12, whose records come in before the rules and fields that they may break."""
    made = Generator(seed)
    rows = {"T1": [["Id", "Name", "Amount"]] + [[str(id), made.pick("Ada", "Bo", ""), str(made.chance.randint(0, 99))]
                                                 for id in range(1, made.chance.randint(2, 6))],
            "T2": [["Id", "Ref", "Note"]] + [[str(id), str(made.chance.randint(1, 4)), made.pick("x", "")]
                                             for id in range(1, made.chance.randint(2, 5))]}
    for table, lines in rows.items():
        types = [word for field in lines[0] if field in ("Id", "Ref", "Amount") for word in ("--type", f"{field}=number")]
        tessaform.load(table, lines, *types)
    # The documents go in whole, as written, with what they say of the other file, which is not at hand.
    for document in (RELATIONSHIP, SOURCES, OUTSIDE, made.value_lists()):
        assert skipped(tessaform("paste", "db.tfp12", stdin=made.commented(document))) == [], document
    applied = tessaform("apply", "db.tfp12", stdin=made.commented(fields_patch("T1", made.fields())))
    assert skipped(applied) == [], applied.stderr
    # Each name that the file changes is named with both names.
    renames = [line for line in applied.stderr.splitlines() if " goes into the file as " in line]
    assert [re.match(r'Field "(.*)" goes into the file as "(.*)": ', line).groups() for line in renames] == \
        made.renamed, applied.stderr
    for table, fields in (("T1", ["Id", "Name", "Amount"]), ("T2", ["Id", "Ref", "Note"])):
        pasted = tessaform("paste", "db.tfp12", stdin=made.commented(made.layout(table, fields)))
        assert skipped(pasted) == [], pasted.stderr
    pasted = tessaform("paste", "db.tfp12", stdin=made.commented(made.script()))
    assert skipped(pasted) == [], pasted.stderr
    return made


def skipped(result):
    return [line for line in result.stderr.splitlines() if line.startswith(("Skipped", "Read the attribute"))]


def save(tessaform, file, folder):
    os.makedirs(folder, exist_ok=True)
    tessaform("save-xml", file, f"{folder}/saved.xml", "--records")
    return [comparable(open(f"{folder}/{name}", encoding="utf-8").read()) for name in ("saved.xml", "records_en.xml")]


# The catalogs that a copy carries, with the names of the members that the solution made.
COPIED = [("tables", ["T1", "T2"]), ("ExternalDataSourceCatalog", []), ("TableOccurrenceCatalog", ["T1", "T2", "Outside"]),
          ("RelationshipCatalog", []), ("value-lists", []), ("scripts", []), ("layouts", ["AllT1", "AllT2"])]


CLASSIC = [("value-lists", []), ("tables", ["T1", "T2"]), ("scripts", [])]


def copies(tessaform, file):
    return {catalog: tessaform("copy", file, catalog, *names).stdout for catalog, names in COPIED}


def one_document(copied):
    """The catalogs of the copies, in one copy document."""
    catalogs = "".join(re.search(r"<TFObjectTransfer[^>]*>(.*)</TFObjectTransfer>", copy, re.S)[1]
                       for copy in copied.values())
    return re.search(r"<TFObjectTransfer[^>]*>", copied["tables"])[0] + catalogs + "</TFObjectTransfer>"


def comparable(copy):
    """A document but for what each file gives its members of its own; a layout's objects are numbered anew in the
    order of the document."""
    copy = re.sub(r'(<LayoutObject) id="\d+"', r"\1", without_identity(copy))
    # A base directory that a container field names goes in under the next id of the file, by its name.
    copy = re.sub(r'(<BaseDirectoryReference) id="\d+"', r"\1", copy)
    return re.sub(r' relativeTo="\d+"', "", copy)


def assert_same(documents, expected, what=""):
    """Documents that differ, shown from the first element in which they do."""
    for document, wanted in zip(documents, expected):
        if document == wanted:
            continue
        start = next(index for index, (one, other) in enumerate(zip(document, wanted)) if one != other)
        start = document.rfind("<", 0, start)
        assert document[start:start + 600] == wanted[start:start + 600], (what, document[start:start + 600],
                                                                           wanted[start:start + 600])
    assert len(documents) == len(expected)


def objects_saved(document, layout):
    """The objects of the layout in a saved document, but for the panels that their controls make."""
    text = re.search(rf'<Layout id="\d+" name="{layout}".*?</Layout>', document, re.S)[0]
    return len([kind for kind in re.findall(r'<LayoutObject [^>]*kind="(\d+)"', text) if kind not in ("12", "15", "17")])


def check_roads(tessaform, seed):
    made = build(tessaform, seed)
    saved = save(tessaform, "db.tfp12", "first")
    # Every object that the layouts hold, wherever it stands, is in the save.
    kept = {layout: objects_saved(saved[0], layout) for layout in made.objects}
    assert kept == made.objects, (kept, made.objects)
    created = tessaform("create", "made.tfp12", "--from", "first/saved.xml")
    assert skipped(created) == [], created.stderr
    assert_same(save(tessaform, "made.tfp12", "second"), saved)
    # So does the save with comments put in by hand, and a split save from its folder, with its records.
    with open("first/saved.xml", encoding="utf-8") as text:
        by_hand = made.commented(text.read())
    with open("first/commented.xml", "w", encoding="utf-8") as text:
        text.write(by_hand)
    created = tessaform("create", "commented.tfp12", "--from", "first/commented.xml", "--records",
                        "first/records_en.xml")
    assert skipped(created) == [], created.stderr
    assert_same(save(tessaform, "commented.tfp12", "third"), saved)
    tessaform("save-xml", "db.tfp12", "split", "--split", "--records")
    created = tessaform("create", "split.tfp12", "--from", "split")
    assert skipped(created) == [], created.stderr
    assert_same(save(tessaform, "split.tfp12", "fourth"), saved)
    # A file made from the folder, under the saved file's name, saves it again byte for byte, identities and all.
    os.makedirs("again")
    tessaform("create", "again/db.tfp12", "--from", "split")
    tessaform("save-xml", "again/db.tfp12", "again/split", "--split", "--records")
    assert sorted(os.listdir("again/split")) == sorted(os.listdir("split"))
    for name in os.listdir("split"):
        with open(f"split/{name}", "rb") as first, open(f"again/split/{name}", "rb") as second:
            assert_same([second.read().decode()], [first.read().decode()], name)

    # A copy of each catalog, pasted into a new file in one document, is copied again the same.
    copied = copies(tessaform, "db.tfp12")
    tessaform("create", "pasted.tfp12")
    pasted = tessaform("paste", "pasted.tfp12", stdin=one_document(copied))
    assert skipped(pasted) == [], pasted.stderr
    again = copies(tessaform, "pasted.tfp12")
    for catalog, _ in COPIED:
        assert_same([comparable(again[catalog])], [comparable(copied[catalog])], catalog)

    # So does a copy in the first grammar, of the catalogs that it has.
    classic = {catalog: tessaform("copy", "db.tfp12", catalog, *names, "--classic").stdout
               for catalog, names in CLASSIC}
    tessaform("create", "classic.tfp12")
    # The data sources and the layouts, which the first grammar lacks, come first, for the lists and scripts to name.
    for catalog in "ExternalDataSourceCatalog", "layouts":
        tessaform("paste", "classic.tfp12", stdin=copied[catalog])
    # In one snippet, whose items refer to one another.
    items = "".join(re.search(r"<tfxmlsnippet[^>]*>(.*)</tfxmlsnippet>", copy, re.S)[1] for copy in classic.values())
    pasted = tessaform("paste", "classic.tfp12", stdin=f'<tfxmlsnippet type="TFObjectList">{items}</tfxmlsnippet>')
    # The other file's list keeps its name, though the other file is not at hand.
    assert pasted.stderr.splitlines()[1:] == [], pasted.stderr
    for catalog, names in CLASSIC:
        again = tessaform("copy", "classic.tfp12", catalog, *names, "--classic").stdout
        assert_same([comparable(again)], [comparable(classic[catalog])], catalog)
    # Each file's script means what the generator wrote; a copy of the second grammar keeps only a step's switches.
    for file in "db", "made", "commented", "split", "classic":
        listing = tessaform("scripts", f"{file}.tfp12", "Run").stdout
        assert ("Use field names as column names" in listing) == made.names_head, (file, listing)


@pytest.mark.parametrize("seed", range(3))
def test_a_generated_solution_comes_back_the_same_from_every_road(tessaform, seed):
    check_roads(tessaform, seed)


def without_counts(document):
    return re.sub(r' membercount="\d*"', "", document)


@pytest.mark.parametrize("seed", range(2))
def test_a_generated_solution_is_read_whole_whatever_its_counts_say(tessaform, seed):
    """A save and a copy whose lists lost their counts, as a hand edit that adds a member leaves them, give what
    they held; so does a member added by hand."""
    build(tessaform, seed)
    saved = save(tessaform, "db.tfp12", "first")
    with open("first/saved.xml", encoding="utf-8") as text:
        uncounted = without_counts(text.read())
    with open("first/uncounted.xml", "w", encoding="utf-8") as text:
        text.write(uncounted)
    made = tessaform("create", "made.tfp12", "--from", "first/uncounted.xml")
    assert skipped(made) == [], made.stderr
    assert_same(save(tessaform, "made.tfp12", "second"), saved)

    # A step added by hand at the end of a script whose list still gives its count.
    step = ('<Step index="9" id="89" name="Comment" enable="True"><Options>0</Options><ParameterValues>'
            '<Parameter type="Comment"><Comment value="by hand"></Comment></Parameter></ParameterValues></Step>')
    with open("first/saved.xml", encoding="utf-8") as text:
        counted = text.read()
    end = counted.index("</ObjectList></Script>", counted.index("<StepsForScripts"))
    with open("first/edited.xml", "w", encoding="utf-8") as text:
        text.write(counted[:end] + step + counted[end:])
    tessaform("create", "edited.tfp12", "--from", "first/edited.xml")
    steps = [tessaform("scripts", file, "Run").stdout.splitlines() for file in ("db.tfp12", "edited.tfp12")]
    assert steps[1] == steps[0] + [f"{len(steps[0]) + 1}. #by hand"]

    copied = copies(tessaform, "db.tfp12")
    tessaform("create", "pasted.tfp12")
    pasted = tessaform("paste", "pasted.tfp12", stdin=without_counts(one_document(copied)))
    assert skipped(pasted) == [], pasted.stderr
    again = copies(tessaform, "pasted.tfp12")
    for catalog, _ in COPIED:
        assert_same([comparable(again[catalog])], [comparable(copied[catalog])], catalog)


def test_a_lookup_that_names_no_occurrence_of_its_own_comes_back_from_its_save_without_a_word(tessaform):
    build(tessaform, 0)
    lookup = ('<Field name="Looked" fieldtype="Normal" datatype="Text"><AutoEnter type="Looked_up"><Looked_up '
              f'noMatchCopyOption="DoNotCopy">{reference("T2", "Note")}</Looked_up></AutoEnter></Field>')
    tessaform("apply", "db.tfp12", stdin=fields_patch("T1", [lookup]))
    saved = save(tessaform, "db.tfp12", "first")
    assert "<Context></Context>" in saved[0]
    made = tessaform("create", "made.tfp12", "--from", "first/saved.xml")
    assert skipped(made) == [], made.stderr
    assert_same(save(tessaform, "made.tfp12", "second"), saved)


def test_the_popover_that_a_button_gets_on_paste_stands_in_its_button_alone(tessaform):
    # A button pasted without its popover gets an empty one, which belongs to the button and to no part.
    layout = ('<TFObjectTransfer version="1"><LayoutCatalog><Layout id="41" name="L"><TableOccurrenceReference '
              'name="db"/><PartsList><Part type="Header"><Definition type="Header" size="50"/><ObjectList></ObjectList>'
              '</Part><Part type="Body"><Definition type="Body" size="100"/><ObjectList><LayoutObject kind="14">'
              '<Bounds top="60" left="5" bottom="80" right="50"/></LayoutObject></ObjectList></Part></PartsList>'
              "</Layout></LayoutCatalog></TFObjectTransfer>")
    tessaform("paste", "db.tfp12", stdin=layout)
    tessaform("save-xml", "db.tfp12", "saved.xml")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    copied = [comparable(tessaform("copy", file, "layouts", "L").stdout) for file in ("db.tfp12", "made.tfp12")]
    assert '<Definition type="Header" kind="1" size="50" absolute="0" Options="0"></Definition></Part>' in copied[0]
    assert_same(copied[:1], copied[1:])
