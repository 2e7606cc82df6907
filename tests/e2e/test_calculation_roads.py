"""Solutions made at random from seeds, whose every field is read by each road that reads a value: an export in the
file's order and in reverse, eval, a script, the data API, a sort and a find of each calculation, before and after
records are added with the fields in place and an import updates some, and in a file made again from its save.
Each calculation has a twin of the same formula, in which it and all that it reads are stored where they are not. A
value that depends on the road or on whether it is stored, or a read that changes one, fails."""
import csv
import json
import random
import re

import pytest

TABLES = {"T1": ["Id", "K", "A", "B"], "T2": ["Id", "K", "X"]}
RELATIONSHIP = (
    '<TFObjectTransfer version="1"><RelationshipCatalog><Relationship>'
    '<LeftTable type="Local"><TableOccurrenceReference name="T1"/></LeftTable>'
    '<RightTable type="Local"><TableOccurrenceReference name="T2"/></RightTable>'
    '<JoinPredicateList><JoinPredicate type="Equal">'
    '<LeftField><FieldReference name="K"><TableOccurrenceReference name="T1"/></FieldReference></LeftField>'
    '<RightField><FieldReference name="K"><TableOccurrenceReference name="T2"/></FieldReference></RightField>'
    '</JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog></TFObjectTransfer>')
# The ids that the pasted layouts take, which the scripts go to.
LAYOUT_IDS = {"T1": 41, "T2": 42}


class Calculation:
    def __init__(self, name, formula, stored=True, always=False, twin=None):
        self.name, self.formula, self.stored, self.always = name, formula, stored, always
        # The calculation whose formula this one has, stored where it is not.
        self.twin = twin

    def element(self):
        always = ' alwaysEvaluate="True"' if self.always else ""
        return (f'<Field name="{self.name}" fieldtype="Calculated" datatype="Number"><AutoEnter{always}></AutoEnter>'
                f'<Storage storeCalculationResults="{self.stored}"></Storage>'
                f"<Calculation><Text><![CDATA[{self.formula}]]></Text></Calculation></Field>")


class Solution:
    """Two tables related by K, their calculations, and their records in two batches: the first is there before the
    calculations are, the second is added after them."""

    def __init__(self, calculations, records, updates=None):
        self.calculations = calculations
        self.records = records
        # What an import that matches by Id puts in the records after both batches.
        self.updates = updates

    def fields(self, table):
        return TABLES[table] + [calculation.name for calculation in self.calculations[table]]


def generate(seed):
    chance = random.Random(seed)

    def number():
        return "" if chance.random() < 0.4 else str(chance.randint(-3, 9))

    def formula(names, depth=2):
        """A formula that names fields of `names` alone, so that all of them are empty now and then."""
        atom = chance.choice(names)
        if depth == 0 or chance.random() < 0.25:
            return atom
        inner = lambda: formula(names, depth - 1)
        related = [name for name in names if "::" in name]
        shapes = [
            lambda: f"( {inner()} + {inner()} )",
            lambda: f"{chance.randint(-2, 3)} - ( {inner()} + 0 )",
            lambda: f"( {inner()} * {chance.randint(-2, 3)} )",
            lambda: f"If ( IsEmpty ( {inner()} ) ; {inner()} ; {inner()} )",
            lambda: f"Case ( {inner()} > {chance.randint(0, 4)} ; {inner()} ; {inner()} )",
        ]
        if related:
            aggregate = chance.choice(["Count", "Sum", "Min", "Max"])
            shapes.append(lambda: f"{aggregate} ( {chance.choice(related)} )")
        return chance.choice(shapes)()

    calculations = {"T1": [], "T2": []}
    data = {"T1": ["A", "B"], "T2": ["X", "K"]}
    for table, prefix, count in (("T2", "c", 3), ("T1", "f", 6)):
        related = [] if table == "T2" else ["T2::X"] + [f"T2::{made.name}" for made in calculations["T2"]]
        for index in range(1, count + 1):
            own = [made.name for made in calculations[table]]
            # A name or two: fields of related records, calculations of the record's own, or any fields, so that all
            # that a formula names is often empty.
            pool = chance.choice([pool for pool in (related, own, data[table] + own + related) if pool])
            names = chance.sample(pool, min(len(pool), chance.randint(1, 2)))
            made = Calculation(f"{prefix}{index}", formula(names), chance.random() < 0.7, chance.random() < 0.2)
            calculations[table].append(made)
    # T1's keys run past those of T2, so that some of its records have no related record; the first one's has none
    # for every other seed, since eval reads the first record.
    records = {"T1": [], "T2": []}
    for id in range(1, 9):
        key = str(chance.choice([1, 2, 3, 4, 5])) if id > 1 else ("5" if seed % 2 else "1")
        records["T1"].append([str(id), "" if chance.random() < 0.15 else key, number(), number()])
    for id in range(1, 7):
        records["T2"].append([str(id), str(chance.randint(1, 3)), number()])
    # New values for every other record; T2's keys move, so that some records of T1 gain related records or lose them.
    updates = {"T1": [[row[0], row[1], number(), number()] for row in records["T1"][::2]],
               "T2": [[row[0], str(chance.randint(1, 4)), number()] for row in records["T2"][::2]]}
    # Twins read twins, so that every calculation that a twin reads is stored where the original's is not.
    for table in calculations:
        calculations[table] += [
            Calculation(f"t{made.name}", re.sub(r"\b([cf]\d+)\b", r"t\1", made.formula), not made.stored,
                        made.always, made) for made in calculations[table]]
    return Solution(calculations, records, updates)


def patch(table, elements):
    return ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>'
            f'<BaseTableReference name="{table}"/><ObjectList>{"".join(elements)}</ObjectList></FieldCatalog>'
            "</FieldsForTables></AddAction></Structure></DEVodovizIravPatch>")


def layout(table, fields):
    objects = "".join(
        f'<LayoutObject id="{index}" type="Edit Box" kind="1"><Bounds top="{20 + 30 * index}" left="10" '
        f'bottom="{45 + 30 * index}" right="200"></Bounds><Field><FieldReference name="{field}" repetition="1">'
        f'<TableOccurrenceReference name="{table}"></TableOccurrenceReference></FieldReference></Field></LayoutObject>'
        for index, field in enumerate(fields, 1))
    return (f'<TFObjectTransfer version="1"><LayoutCatalog><Layout id="{LAYOUT_IDS[table]}" name="All{table}" '
            f'width="1024"><TableOccurrenceReference name="{table}"></TableOccurrenceReference><PartsList>'
            '<Part type="Body" kind="4"><Definition type="Body" kind="4" size="2000" absolute="0" Options="0">'
            f"</Definition><ObjectList>{objects}</ObjectList></Part></PartsList></Layout></LayoutCatalog>"
            "</TFObjectTransfer>")


def row_formula(table, fields):
    """A formula whose value is the record's fields, as texts between bars."""
    return ' & "|" & '.join(f"{table}::{field}" for field in fields)


def script(table, fields):
    """A script that gives a line of row_formula for each record of the table's layout."""
    row = row_formula(table, fields).replace("&", "&amp;")
    go_to = ('<Step enable="True" id="16" name="Go to Record/Request/Page"><NoInteract state="True"></NoInteract>'
             '{}<RowPageLocation value="{}"></RowPageLocation></Step>')
    steps = [
        '<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
        f'</LayoutDestination><Layout id="{LAYOUT_IDS[table]}" name="All{table}"></Layout></Step>',
        go_to.format("", "First"),
        '<Step enable="True" id="71" name="Loop"></Step>',
        f'<Step enable="True" id="141" name="Set Variable"><Value><Calculation>$out &amp; {row} &amp; "¶"'
        "</Calculation></Value><Name>$out</Name></Step>",
        go_to.format('<Exit state="True"></Exit>', "Next"),
        '<Step enable="True" id="73" name="End Loop"></Step>',
        '<Step enable="True" id="103" name="Exit Script"><Calculation>$out</Calculation></Step>',
    ]
    return f'<tfxmlsnippet type="TFObjectList"><Script name="Read{table}">{"".join(steps)}</Script></tfxmlsnippet>'


def write_rows(name, header, rows):
    with open(name, "w", newline="", encoding="utf-8") as text:
        csv.writer(text).writerows([header, *rows])


def build(tessaform, solution):
    """db.tfp12 with the solution and its first batch of records, read by nothing yet."""
    half = {table: len(rows) // 2 for table, rows in solution.records.items()}
    for table, header in TABLES.items():
        write_rows(f"{table}.csv", header, solution.records[table][:half[table]])
        types = [word for field in header for word in ("--type", f"{field}=number")]
        tessaform("import", "db.tfp12", f"{table}.csv", *types)
    tessaform("paste", "db.tfp12", stdin=RELATIONSHIP)
    for table in ("T2", "T1"):
        tessaform("apply", "db.tfp12", stdin=patch(table, [made.element() for made in solution.calculations[table]]))
        tessaform("paste", "db.tfp12", stdin=layout(table, solution.fields(table)))
        tessaform("paste", "db.tfp12", stdin=script(table, solution.fields(table)))


def add_second_batch(tessaform, solution):
    for table, header in TABLES.items():
        rows = solution.records[table]
        write_rows(f"{table}.csv", header, rows[len(rows) // 2:])
        tessaform("import", "db.tfp12", f"{table}.csv")


def update(tessaform, solution):
    for table, header in TABLES.items():
        write_rows(f"{table}.csv", header, solution.updates[table])
        tessaform("import", "db.tfp12", f"{table}.csv", "--match", "Id")


def request(tessaform, file, **members):
    answer = tessaform("request", file, json.dumps(members)).stdout
    return json.loads(answer)["response"]["data"]


def by_id(rows):
    return {row[0]: row for row in rows}


def exported(tessaform, file, solution, table, *options):
    """The table's records by id, as an export of all its fields gives them."""
    fields = [word for field in solution.fields(table) for word in ("--field", field)]
    return by_id(tessaform.rows(file, f"All{table}", *fields, *options)[1:])


def modification_counts(tessaform, file):
    return [{record["recordId"]: record["modId"] for record in request(tessaform, file, layouts=f"All{table}")}
            for table in TABLES]


def read_by_every_road(tessaform, solution, file="db.tfp12"):
    """Each table's records, by id, as each road gives them; and the records' modification counts."""
    roads = {}
    counts = []
    for table in TABLES:
        fields = solution.fields(table)
        # Processes that only read come first, while the tables' stored cells may still have to be made again.
        roads[table, "export"] = exported(tessaform, file, solution, table)
        formula = row_formula(table, fields)
        first = tessaform("eval", file, formula, "--layout", f"All{table}").stdout.rstrip("\n").split("|")
        roads[table, "eval"] = {first[0]: first}
        answered = request(tessaform, file, layouts=f"All{table}")
        counts.append({record["recordId"]: record["modId"] for record in answered})
        roads[table, "request"] = by_id([[str(record["fieldData"][field]) for field in fields] for record in answered])
        lines = tessaform("run", file, f"Read{table}").stdout.splitlines()
        roads[table, "script"] = by_id([line.split("|") for line in lines if line])
        roads[table, "reversed"] = exported(tessaform, file, solution, table, "--sort", "Id:desc")
    return roads, counts


def check_sorts_and_finds(tessaform, solution, values, file="db.tfp12"):
    """A sort by each calculation puts the records in the order of its values, and a find for a record's value finds
    the records that have it."""
    for table in TABLES:
        fields = solution.fields(table)
        name = f"All{table}"
        # A twin has the values of the calculation that it repeats.
        for made in (made for made in solution.calculations[table] if not made.twin):
            column = fields.index(made.name)
            rows = tessaform.rows(file, name, "--field", "Id", "--field", made.name, "--sort", made.name)[1:]
            assert dict(rows) == {id: row[column] for id, row in values[table].items()}, made.formula
            numbers = [int(value) for _, value in rows if value != ""]
            empties = [index for index, (_, value) in enumerate(rows) if value == ""]
            assert numbers == sorted(numbers), (made.formula, rows)
            assert empties in ([], list(range(len(empties))), list(range(len(rows) - len(empties), len(rows)))), rows

            # The value of the first record, which some record has.
            wanted = values[table]["1"][column]
            criterion = wanted if wanted else "="
            found = request(tessaform, file, layouts=name, query=[{made.name: criterion}])
            assert sorted(str(record["fieldData"]["Id"]) for record in found) == sorted(
                id for id, row in values[table].items() if row[column] == wanted), (made.formula, criterion)


def check_roads_agree(solution, roads):
    values = {}
    for table in TABLES:
        values[table] = roads[table, "export"]
        for (name, road), rows in roads.items():
            if name != table:
                continue
            data = len(TABLES[table])
            for id, row in rows.items():
                pairs = zip(solution.calculations[table], row[data:], values[table][id][data:])
                differing = {made.formula: (value, export) for made, value, export in pairs if value != export}
                assert row == values[table][id], f"{table} {id} by {road}, and as exported: {differing}"
            if road != "eval":
                assert rows.keys() == values[table].keys(), road
        fields = solution.fields(table)
        for made in (made for made in solution.calculations[table] if made.twin):
            column, twin = fields.index(made.twin.name), fields.index(made.name)
            for id, row in values[table].items():
                assert row[column] == row[twin], f"{table} {id}: {made.twin.formula}, stored {made.twin.stored}, or not"
    return values


def read_and_compare(tessaform, solution, file="db.tfp12"):
    roads, counts = read_by_every_road(tessaform, solution, file)
    values = check_roads_agree(solution, roads)
    check_sorts_and_finds(tessaform, solution, values, file)
    # The reads changed nothing: neither a value nor a record's modification count.
    for table in TABLES:
        assert exported(tessaform, file, solution, table) == values[table]
    assert modification_counts(tessaform, file) == counts
    return values


@pytest.mark.parametrize("seed", range(5))
def test_every_road_gives_each_field_of_a_generated_solution_one_value(tessaform, seed):
    solution = generate(seed)
    build(tessaform, solution)
    read_and_compare(tessaform, solution)
    # Records that were only made have been changed once, whatever read them.
    assert {count for counts in modification_counts(tessaform, "db.tfp12") for count in counts.values()} == {"1"}
    add_second_batch(tessaform, solution)
    update(tessaform, solution)
    values = read_and_compare(tessaform, solution)
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    for table in TABLES:
        assert exported(tessaform, "made.tfp12", solution, table) == values[table]


@pytest.mark.parametrize("stored", ["True", "False"])
def test_a_calculation_of_no_related_record_is_empty_stored_or_not(tessaform, stored):
    """Stored calculations that skip empty inputs read T2's calculation c through a relationship, as a field of no
    record reads, whatever its kind; the first record of T1 has no related record, the second has one."""
    calculations = {"T2": [Calculation("c", "X * 2", stored)],
                    "T1": [Calculation("s", "Count ( T2::c )"), Calculation("r", "1 - ( T2::c + 0 )"),
                           Calculation("w", "r + 10")]}
    solution = Solution(calculations, {"T1": [["1", "5", "", ""], ["2", "1", "", ""]],
                                       "T2": [["1", "1", "3"], ["2", "2", "4"]]})
    # r is a calculation, so that w does not skip it even where it is empty.
    expected = {"1": ["1", "5", "", "", "", "", "10"], "2": ["2", "1", "", "", "1", "-5", "5"]}
    build(tessaform, solution)
    assert read_and_compare(tessaform, solution)["T1"] == {"1": expected["1"]}
    add_second_batch(tessaform, solution)
    assert read_and_compare(tessaform, solution)["T1"] == expected
