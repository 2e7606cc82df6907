"""Who may do what in the office that MakeOffice.cpp writes, as paste, apply and addon install change it, and what the
copies of a file let others read."""
import base64
import copy
import csv
import hashlib
import json
import os
import pathlib
import re
import stat
import unicodedata
import xml.etree.ElementTree as ElementTree

import dbfread
import openpyxl

import pytest


@pytest.fixture
def made(tessaform, office):
    """A file made from the saved office, so that it has the office's ids, and its saved document made.xml."""
    tessaform("save-xml", office, "office.xml")
    tessaform("create", "made.tfp12", "--from", "office.xml")
    tessaform("save-xml", "made.tfp12", "made.xml")
    return "made.tfp12"


def after_summary(result, summary):
    lines = result.stderr.splitlines()
    start = next(index for index, line in enumerate(lines) if line.startswith(summary))
    return lines[start + 1:]


def function_element(root, name):
    return next(each for each in root.iter("CustomFunction") if each.get("name") == name)


def with_body(function, body):
    changed = copy.deepcopy(function)
    changed.find("Calculation/Text").text = body
    return changed


def apply_road(tessaform, made, name, body):
    """A patch that changes the function's body alone."""
    later = ElementTree.parse("made.xml")
    function_element(later.getroot(), name).find("Calculation/Text").text = body
    later.write("later.xml", encoding="utf-8", xml_declaration=True)
    tessaform("patch", "made.xml", "later.xml", "body.xml")
    return after_summary(tessaform("apply", made, "body.xml"), "Applied ")


def paste_road(tessaform, made, name, body):
    """A paste brings the function back with another body, after a patch took it: the calculations that called it
    still do, by its id."""
    copied = tessaform("copy", made, "functions", name).stdout
    later = ElementTree.parse("made.xml")
    for functions in later.getroot().iter("ObjectList"):
        for each in list(functions):
            if each.tag == "CustomFunction" and each.get("name") == name:
                functions.remove(each)
    later.write("later.xml", encoding="utf-8", xml_declaration=True)
    tessaform("patch", "made.xml", "later.xml", "removal.xml")
    removed = after_summary(tessaform("apply", made, "removal.xml"), "Applied ")
    document = ElementTree.fromstring(copied)
    function_element(document, name).find("Calculation/Text").text = body
    pasted = tessaform("paste", made, stdin=ElementTree.tostring(document, encoding="unicode"))
    return removed, after_summary(pasted, "Pasted ")


def addon_road(tessaform, made, name, body):
    """A crafted package that brings nothing of its own but a replacement of the file's function."""
    tessaform("addon", "pack", made, "packages", "--title", "Kit")
    template = ElementTree.parse("packages/Kit/template.xml")
    structure = template.getroot().find("Structure")
    add = structure.find("AddAction")
    for catalog in list(add):
        add.remove(catalog)
    function = function_element(ElementTree.parse("made.xml").getroot(), name)
    replace = ElementTree.SubElement(ElementTree.SubElement(structure, "ReplaceAction"), "replace", {
        "type": "CustomFunction", "id": function.get("id"), "name": name, "UUID": function.find("UUID").text})
    replace.append(with_body(function, body))
    template.write("packages/Kit/template.xml", encoding="utf-8", xml_declaration=True)
    return after_summary(tessaform("addon", "install", made, "packages/Kit"), "Installed ")


# Fmt is called by the clerks' record-level calculation and the script Count, and through Wrap by the auditors'
# calculation and the script Report; nothing that decides rights calls Twice.
CALLERS = {
    "Fmt": ['The privilege set "Clerks" decides by the custom function "Fmt" which records it allows',
            'The privilege set "Auditors" decides by the custom function "Fmt" which records it allows',
            'The script "Count", which runs with full access, depends on the custom function "Fmt"',
            'The script "Report", which runs with full access, depends on the custom function "Fmt"'],
    "Wrap": ['The privilege set "Auditors" decides by the custom function "Wrap" which records it allows',
             'The script "Report", which runs with full access, depends on the custom function "Wrap"'],
    "Twice": [],
}


def told(change, name):
    if not CALLERS[name]:
        return []
    return [f'{change} the {"formula of the " if change == "Changed" else ""}custom function "{name}", on which '
            'rights depend', *CALLERS[name]]


@pytest.mark.parametrize("name", CALLERS)
@pytest.mark.parametrize("road", ["apply", "paste", "addon install"])
def test_a_change_of_a_function_that_rights_depend_on_names_it_and_who_calls_it(tessaform, made, road, name):
    if road == "apply":
        assert apply_road(tessaform, made, name, "x") == told("Changed", name)
    elif road == "paste":
        removed, pasted = paste_road(tessaform, made, name, "x")
        assert removed == told("Deleted", name)
        assert pasted == told("Added", name)
    else:
        assert addon_road(tessaform, made, name, "x") == told("Changed", name)
    assert tessaform("copy", made, "functions", name).stdout.count("<![CDATA[x]]>") == 1


def test_an_uninstall_names_the_functions_that_rights_depend_on_that_it_takes_away(tessaform, made):
    """A package that replaced a function of the file takes it away with the rest of what it made."""
    addon_road(tessaform, made, "Fmt", "x")
    assert after_summary(tessaform("addon", "uninstall", made, "Kit"), "Uninstalled ") == told("Deleted", "Fmt")


def test_the_function_is_named_only_when_its_formula_changes(tessaform, made):
    """A new name is no new formula: calls go by the function's id."""
    later = pathlib.Path("made.xml").read_text(encoding="utf-8").replace('name="Fmt"', 'name="Format"')
    pathlib.Path("later.xml").write_text(later, encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "rename.xml")
    assert after_summary(tessaform("apply", made, "rename.xml"), "Applied ") == []


def test_a_script_that_performs_one_by_a_calculated_name_is_named_in_a_file_with_full_access_scripts(tessaform, made):
    copied = tessaform("copy", made, "scripts", "Dispatch").stdout
    relay = re.sub(r'id="(\d+)" name="Dispatch"', 'id="90" name="Relay"', copied)
    notice = ('The script "Relay" performs a script by a calculated name, in a file that has scripts that run with '
              'full access')
    assert after_summary(tessaform("paste", made, stdin=relay), "Pasted ") == [notice]
    # Where no script runs with full access, a script named by a calculation runs with the account's rights.
    assert after_summary(tessaform("paste", "db.tfp12", stdin=relay), "Pasted ") == []
    # A package that brings one, with scripts that run with full access.
    tessaform("addon", "pack", made, "packages", "--title", "Kit")
    tessaform("create", "other.tfp12")
    installed = after_summary(tessaform("addon", "install", "other.tfp12", "packages/Kit"), "Installed ")
    assert notice.replace("Relay", "Dispatch") in installed


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


@pytest.fixture
def usual_umask():
    earlier = os.umask(0o022)
    yield
    os.umask(earlier)


@pytest.mark.parametrize("source", [0o600, 0o640])
def test_the_copies_of_a_file_let_no_one_read_them_whom_the_file_does_not(tessaform, office, source, usual_umask):
    """recover, save-xml (with its records, whole and split), create --from, a patch between two saves, which holds
    the accounts that changed, with their password hashes, and the log that an apply leaves beside the file."""
    os.chmod(office, source)
    tessaform("recover", office, "recovered.tfp12")
    tessaform("save-xml", office, "saved.xml", "--records")
    tessaform("save-xml", office, "split", "--split", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    tessaform("save-xml", office, "later.xml")
    later = pathlib.Path("later.xml")
    later.write_text(later.read_text(encoding="utf-8").replace("<Description></Description>",
                                                               "<Description>Moved</Description>"), encoding="utf-8")
    tessaform("patch", "saved.xml", "later.xml", "change.xml")
    assert "PasswordEncrypted" in pathlib.Path("change.xml").read_text(encoding="utf-8")
    # The log of an apply beside the file tells of its members, also where one was there before with more.
    pathlib.Path("Transfer.log").write_text("before\n", encoding="utf-8")
    os.chmod("Transfer.log", 0o644)
    tessaform("apply", "made.tfp12", "change.xml")
    assert "items read" in pathlib.Path("Transfer.log").read_text(encoding="utf-8")
    documents = ["recovered.tfp12", "saved.xml", *pathlib.Path().glob("records*.xml"), "made.tfp12",
                 *pathlib.Path("split").iterdir(), "change.xml", "Transfer.log"]
    assert len(documents) > 6
    assert {str(path): mode(path) for path in documents} == {str(path): source for path in documents}
    # The folder lets in whom the file lets read it.
    assert mode("split") == source | (source & 0o444) >> 2
    # A document that everybody may read makes a file that its umask alone bars, unless its records may not be read.
    os.chmod("saved.xml", 0o644)
    [records] = pathlib.Path().glob("records*.xml")
    os.mkdir("apart")
    records.rename(f"apart/{records.name}")
    tessaform("create", "open.tfp12", "--from", "saved.xml")
    tessaform("create", "closed.tfp12", "--from", "saved.xml", "--records", f"apart/{records.name}")
    assert (mode("open.tfp12"), mode("closed.tfp12")) == (0o644, source)


@pytest.mark.parametrize("before, after", [('UserName="&quot;clerk&quot;"', 'UserName="&quot;admin&quot;"'),
                                           ('UserName="&quot;clerk&quot;"', 'UserName="&quot;Clerk&quot;"'),
                                           (re.compile(r'Password="[^"]+"'), 'Password=""')])
def test_a_patch_carries_a_change_of_the_login_of_a_data_source_and_apply_names_it(tessaform, made, before, after):
    """The change-log attribute "userName" differs from the login "UserName" only in case."""
    saved = pathlib.Path("made.xml").read_text(encoding="utf-8")
    later = re.sub(before, after, saved) if isinstance(before, re.Pattern) else saved.replace(before, after)
    assert later != saved
    pathlib.Path("later.xml").write_text(later, encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "login.xml")
    assert after_summary(tessaform("apply", made, "login.xml"), "Applied ") == [
        'Changed the login or password with which the data source "Warehouse" connects']
    tessaform("save-xml", made, "after.xml")
    assert after in pathlib.Path("after.xml").read_text(encoding="utf-8")


def test_a_patch_that_adds_a_data_source_with_a_stored_login_names_it(tessaform, made):
    """Depot signs in as the warehouse does; whoever connects through Shelf gives the login."""
    saved = pathlib.Path("made.xml").read_text(encoding="utf-8")
    warehouse = re.search(r'<ExternalDataSource name="Warehouse".*?</ExternalDataSource>', saved).group(0)
    uuid = re.search(r"<UUID [^>]*>([^<]+)</UUID>", warehouse).group(1)

    def added(name, id, *login):
        source = warehouse.replace('"Warehouse"', f'"{name}"').replace('id="1"', f'id="{id}"')
        source = source.replace(uuid, uuid[:-12] + f"{id:012X}")
        return re.sub(r'UserName="[^"]*" Password="[^"]*"', 'UserName="" Password=""', source) if login else source

    later = saved.replace(warehouse, warehouse + added("Depot", 2) + added("Shelf", 3, "none"))
    later = later.replace('<ExternalDataSourceCatalog membercount="1">', '<ExternalDataSourceCatalog membercount="3">')
    pathlib.Path("later.xml").write_text(later, encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "sources.xml")
    assert after_summary(tessaform("apply", made, "sources.xml"), "Applied ") == [
        'Added the data source "Depot", which connects with a stored login or password']
    tessaform("save-xml", made, "after.xml")
    assert pathlib.Path("after.xml").read_text(encoding="utf-8").count("<ExternalDataSource ") == 3


@pytest.mark.parametrize("account, others", [(None, ["Clerk"]), ("Clerk", ["Admin"])])
def test_a_file_made_from_a_document_names_each_other_account_with_full_access(tessaform, office, account, others):
    """The clerks' two accounts are given full access in the document; the leaver's is disabled."""
    tessaform("save-xml", office, "office.xml")
    saved = pathlib.Path("office.xml").read_text(encoding="utf-8")
    clerks = '<PrivilegeSetReference id="4" name="Clerks"></PrivilegeSetReference></Account>'
    assert saved.count(clerks) == 2
    full = saved.replace(clerks, '<PrivilegeSetReference id="1" name="[Full Access]"></PrivilegeSetReference></Account>')
    pathlib.Path("full.xml").write_text(full, encoding="utf-8")
    tessaform.environment["TESSAFORM_PASSWORD"] = "clerk-pw"
    made = tessaform(*(("--account", account) if account else ()), "create", "made.tfp12", "--from", "full.xml")
    assert full_access(made) == [f'The account "{name}" has full access' for name in others]
    assert full_access(tessaform("create", "plain.tfp12", "--from", "office.xml")) == []


def full_access(made):
    return [line for line in after_summary(made, "Made ") if re.fullmatch(r'The account "[^"]*" has full access', line)]


def order_runs_with_full_access(text):
    order = re.search(r'<Script id="\d+" name="Order">.*?</Options>', text).group(0)
    return text.replace(order, order.replace('runwithfullaccess="False"', 'runwithfullaccess="True"'))


def test_a_file_made_from_a_document_is_told_of_as_apply_tells_of_the_same_change(tessaform, made):
    """A file made of a document is told of as a change that brought the document into a new file: with each line
    that apply gives for what differs between two documents, and these lines differ by that."""
    later = order_runs_with_full_access(pathlib.Path("made.xml").read_text(encoding="utf-8"))
    pathlib.Path("later.xml").write_text(later, encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "order.xml")
    applied = after_summary(tessaform("apply", made, "order.xml"), "Applied ")
    assert applied == ['The script "Order" runs with full access']
    plain = after_summary(tessaform("create", "plain.tfp12", "--from", "made.xml"), "Made ")
    marked = after_summary(tessaform("create", "marked.tfp12", "--from", "later.xml"), "Made ")
    assert [line for line in marked if line not in plain] == applied
    assert 'The script "Count" runs with full access' in plain


# The City, Rating and Salary of an invoice that the account makes for Ada (1) or Grace (2). Ada is the seller's
# customer, Grace is not; the sellers may not see a customer's Rating, nor anything of the staff, Ada among them.
MADE_BY = {
    "Admin": {"1": ["London", "A", "9000"], "2": ["London", "B", ""]},
    "Seller": {"1": ["London", "", ""], "2": ["", "", ""]},
}


@pytest.mark.parametrize("road", ["request", "run", "import"])
@pytest.mark.parametrize("account", MADE_BY)
def test_what_is_looked_up_or_entered_for_an_account_holds_only_what_it_may_read(tessaform, office, account, road):
    """The invoices look up their customer's City and Rating, and enter the salary of the staff member of the
    customer's name; what an account may not read comes in empty, as an unstored calculation shows it."""
    tessaform.environment["TESSAFORM_PASSWORD"] = "sell-pw"
    signing_in = ("--account", account) if account == "Seller" else ()
    if road == "import":
        pathlib.Path("orders.csv").write_text("CustomerID,Item\n1,Pen\n2,Pen\n", encoding="utf-8")
        tessaform(*signing_in, "import", office, "orders.csv", "--table", "Invoices")
    for customer in MADE_BY[account]:
        if road == "request":
            request = {"action": "create", "layouts": "Orders", "fieldData": {"CustomerID": customer, "Item": "Pen"}}
            tessaform(*signing_in, "request", office, json.dumps(request))
        elif road == "run":
            made = tessaform(*signing_in, "run", office, "Order", customer).stdout
            assert made.strip() == "/".join(MADE_BY[account][customer])
    del tessaform.environment["TESSAFORM_PASSWORD"]
    made = tessaform.rows(office, "Orders")[3:]
    assert made == [[customer, "Pen", *values] for customer, values in MADE_BY[account].items()]


def changed_owner(text):
    """The customers' Owner becomes the account that last changed the customer."""
    owner = re.search(r'<Field id="\d+" name="Owner".*?</Field>', text).group(0)
    entered = ('<AutoEnter type="Calculated" prohibitModification="False" overwriteExisting="True" '
               'alwaysEvaluate="False"><Calculated enable="True"><Calculation><Text><![CDATA[Get(AccountName)]]>'
               '</Text></Calculation></Calculated></AutoEnter>')
    return text.replace(owner, re.sub(r"<AutoEnter.*?</AutoEnter>", entered, owner))


def cartesian_invoices(text):
    """Every invoice is related to every customer."""
    equal = '<JoinPredicate type="Equal"><LeftField><FieldReference id="1" name="ID"'
    assert text.count(equal) == 1
    return text.replace(equal, equal.replace("Equal", "CartesianProduct"))


def customers_lead_to_payroll(text):
    occurrence = re.search(r'<TableOccurrence [^>]*name="Customers".*?</TableOccurrence>', text).group(0)
    payroll = re.search(r'<BaseTable id="132" comment="" name="Payroll"><UUID[^>]*>([^<]*)<', text).group(1)
    led = re.sub(r'<BaseTableReference id="130" name="Customers" UUID="[^"]*">',
                 f'<BaseTableReference id="132" name="Payroll" UUID="{payroll}">', occurrence)
    return text.replace(occurrence, led)


def read_by(what, *sets):
    return [f"Changed {what}, on which rights depend",
            *(f'The privilege set "{each}" decides by {what} which records it allows' for each in sets)]


# The sellers see the invoices whose customer they own (Customers::Owner = Get(AccountName)); the clerks' calculation
# reads the customers' City.
READ_CHANGES = {
    "field": (changed_owner, read_by('the field "Customers::Owner"', "Sellers")),
    "relationship": (cartesian_invoices, read_by('the relationship between "Customers" and "Invoices"', "Sellers")),
    "occurrence": (customers_lead_to_payroll, read_by('the table occurrence "Customers"', "Clerks", "Sellers")),
}


@pytest.mark.parametrize("change", READ_CHANGES)
@pytest.mark.parametrize("road", ["apply", "addon install"])
def test_a_change_of_what_a_record_level_calculation_reads_names_it_and_the_sets(tessaform, made, road, change):
    make, lines = READ_CHANGES[change]
    pathlib.Path("later.xml").write_text(make(pathlib.Path("made.xml").read_text(encoding="utf-8")), encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "change.xml")
    if road == "apply":
        # The seller may not make it: the refusal names the right, and the file is as it was.
        tessaform.environment["TESSAFORM_PASSWORD"] = "sell-pw"
        tessaform.fails("apply", made, "change.xml", "--account", "Seller", code=9,
                        naming='The privilege set "Sellers" does not allow managing the database')
        del tessaform.environment["TESSAFORM_PASSWORD"]
        assert after_summary(tessaform("apply", made, "change.xml"), "Applied ") == lines
        return
    # A package that brings nothing of its own but the patch's replacement.
    tessaform("addon", "pack", made, "packages", "--title", "Kit")
    template = ElementTree.parse("packages/Kit/template.xml")
    structure = template.getroot().find("Structure")
    add = structure.find("AddAction")
    for catalog in list(add):
        add.remove(catalog)
    replaces = ElementTree.parse("change.xml").getroot().find("Structure/ReplaceAction")
    # An add-on's replacement names the member that it replaces by its id and name, as the patch does by its UUID.
    for replace in replaces:
        member = replace.find(replace.get("type"))
        replace.set("id", member.get("id"))
        replace.set("name", member.get("name", ""))
    structure.append(replaces)
    template.write("packages/Kit/template.xml", encoding="utf-8", xml_declaration=True)
    assert after_summary(tessaform("addon", "install", made, "packages/Kit"), "Installed ") == lines


def seen_by_seller(tessaform, file):
    """The items of the invoices whose values the seller sees."""
    tessaform.environment["TESSAFORM_PASSWORD"] = "sell-pw"
    read = json.loads(tessaform("--account", "Seller", "request", file, '{"layouts": "Orders"}').stdout)
    del tessaform.environment["TESSAFORM_PASSWORD"]
    items = (record["fieldData"]["Item"] for record in read["response"]["data"])
    return sorted(item for item in items if item not in ("", "<No Access>"))


def test_a_relationship_that_rights_read_is_named_as_it_goes_and_comes_back(tessaform, office):
    """A patch takes the invoices' relationship to their customers away, and a paste brings it back as a cartesian
    join, under which the seller sees the invoice of a customer of another owner."""
    tessaform("save-xml", office, "office.xml", "--records")
    made = "made.tfp12"
    tessaform("create", made, "--from", "office.xml")
    tessaform("save-xml", made, "made.xml")
    tessaform("request", made, json.dumps({"action": "create", "layouts": "Orders",
                                           "fieldData": {"CustomerID": 2, "Item": "Pen"}}))
    assert seen_by_seller(tessaform, made) == ["Jam", "Tea"]
    document = ElementTree.fromstring(tessaform("copy", made, "RelationshipCatalog").stdout)
    [catalog] = document.iter("RelationshipCatalog")
    for relationship in list(catalog):
        if relationship.tag == "Relationship" and relationship.get("id") != "1":
            catalog.remove(relationship)
    document = ElementTree.tostring(document, encoding="unicode")
    saved = pathlib.Path("made.xml").read_text(encoding="utf-8")
    relationship = re.search(r'<Relationship id="1">.*?</Relationship>', saved).group(0)
    pathlib.Path("later.xml").write_text(saved.replace(relationship, ""), encoding="utf-8")
    tessaform("patch", "made.xml", "later.xml", "removal.xml")
    what = 'the relationship between "Customers" and "Invoices"'
    decides = f'The privilege set "Sellers" decides by {what} which records it allows'
    assert after_summary(tessaform("apply", made, "removal.xml"), "Applied ") == [
        f"Deleted {what}, on which rights depend", decides]
    pasted = tessaform("paste", made, stdin=cartesian_invoices(document))
    assert after_summary(pasted, "Pasted ") == [f"Added {what}, on which rights depend", decides]
    assert seen_by_seller(tessaform, made) == ["Jam", "Pen", "Tea"]


@pytest.fixture
def limited(tessaform, office):
    """The office made again from its document, in which the sellers may create only what they may change: the
    customers whom they own, and the invoices of those customers."""
    tessaform("save-xml", office, "office.xml", "--records")
    saved = pathlib.Path("office.xml").read_text(encoding="utf-8")
    creates, count = re.subn(
        r'(<Edit access="Calculation">(<Calculation>.*?</Calculation>)</Edit>)<Create access="ReadWrite"></Create>',
        r'\1<Create access="Calculation">\2</Create>', saved)
    assert count == 2
    pathlib.Path("office.xml").write_text(creates, encoding="utf-8")
    tessaform("create", "limited.tfp12", "--from", "office.xml")
    return "limited.tfp12"


def data_api(record, **request):
    return json.dumps({"layouts": "Customers", **record, **request})


# What the seller tries on each road, and whether the record that it would make is refused. The records are judged
# as they are committed: a customer whom the seller owns when it is made but hands over to Admin with the same change
# fails, and so does the invoice that comes with that change.
ATTEMPTS = {
    "request": [
        (data_api({"fieldData": {"Name": "Bob", "Owner": "Seller"}}, action="create"), False),
        (data_api({"fieldData": {"Name": "Cid", "Owner": "Admin"}}, action="create"), True),
        (data_api({"fieldData": {"Name": "Dan"}}, action="create"), True),
        (data_api({"fieldData": {"CustomerID": "1", "Item": "Pen"}}, action="create", layouts="Orders"), False),
        (data_api({"fieldData": {"CustomerID": "2", "Item": "Ink"}}, action="create", layouts="Orders"), True),
        (data_api({"portalData": {"Invoices": [{"Invoices::Item": "Cup"}]}}, action="update", recordId="1"), False),
        (data_api({"fieldData": {"Owner": "Admin"}, "portalData": {"Invoices": [{"Invoices::Item": "Box"}]}},
                  action="update", recordId="3"), True),
        # A change is judged so too: the seller may not hand over its customer, nor move its invoice to another's.
        (data_api({"fieldData": {"Owner": "Admin"}}, action="update", recordId="1"), True),
        (data_api({"fieldData": {"CustomerID": "2"}}, action="update", recordId="1", layouts="Orders"), True),
    ],
    "run": [(("Order", "1"), False), (("Order", "2"), True)],
}
MADE = {
    "request": ([["Bob", "Seller"]], [["1", "Pen"], ["1", "Cup"]]),
    "run": ([], [["1", "Pen"]]),
    "import": ([["Zed", "Seller"]], [["1", "Pen"]]),
}


@pytest.mark.parametrize("road", MADE)
def test_a_create_limited_by_a_calculation_judges_the_record_that_is_made(tessaform, limited, road):
    tessaform.environment["TESSAFORM_PASSWORD"] = "sell-pw"
    seller = ("--account", "Seller")
    if road == "import":
        pathlib.Path("orders.csv").write_text("CustomerID,Item\n1,Pen\n2,Ink\n", encoding="utf-8")
        tessaform.fails(*seller, "import", limited, "orders.csv", "--table", "Invoices", code=729,
                        naming="Some records or values could not be imported")
        pathlib.Path("customers.csv").write_text("Name,Owner\nAda,Admin\nZed,Seller\nYan,Admin\n", encoding="utf-8")
        tessaform.fails(*seller, "import", limited, "customers.csv", "--table", "Customers", "--match", "Name",
                        code=729, naming="Some records or values could not be imported")
    for attempt, refused in ATTEMPTS.get(road, []):
        words = ("request", limited, attempt) if road == "request" else ("run", limited, *attempt)
        if refused:
            tessaform.fails(*seller, *words, code=200, naming="Access to the record is denied")
        else:
            tessaform(*seller, *words)
    del tessaform.environment["TESSAFORM_PASSWORD"]
    customers, invoices = MADE[road]
    assert tessaform.rows(limited, "Customers", "--field", "Name", "--field", "Owner")[1:] == [
        ["Ada", "Seller"], ["Grace", "Admin"], ["Linus", "Seller"], *customers]
    assert tessaform.rows(limited, "Orders", "--field", "CustomerID", "--field", "Item")[1:] == [
        ["1", "Tea"], ["1", "Jam"], *invoices]


def seller_script(name, *steps):
    """A script on the customers of the office made again, of steps of the customers' Name and Owner."""
    words = {"open": '<Step enable="True" id="205" name="Open Transaction"/>',
             "new": '<Step enable="True" id="7" name="New Record"/>',
             "commit": '<Step enable="True" id="75" name="Commit Record"><NoInteract state="True"/></Step>',
             "commit transaction": '<Step enable="True" id="206" name="Commit Transaction"/>'}
    field = {"Name": 2, "Owner": 5}

    def step(each):
        if each in words:
            return words[each]
        target, value = each.split("=")
        return (f'<Step enable="True" id="76" name="Set Field"><Field table="Customers" id="{field[target]}" '
                f'name="{target}"/><Calculation><![CDATA["{value}"]]></Calculation></Step>')
    return (f'<tfxmlsnippet type="TFObjectList"><Script name="{name}"><Step enable="True" id="6" name="Go to Layout">'
            '<LayoutDestination value="SelectedLayout"/><Layout id="1" name="Customers"/></Step>'
            + "".join(map(step, steps)) + "</Script></tfxmlsnippet>")


# A refused commit of the seller's new customer, handed to Admin, and a step after it that makes another customer.
REFUSED_COMMITS = {
    "transaction": ["open", "new", "Name=Zed", "Owner=Admin", "commit transaction", "new", "Name=Yan",
                    "Owner=Seller", "commit"],
    "record": ["new", "Name=Zed", "Owner=Admin", "commit", "new", "Name=Yan", "Owner=Seller", "commit"],
}


@pytest.mark.parametrize("commit", REFUSED_COMMITS)
def test_a_refused_commit_fails_the_run_and_the_next_new_record_says_why(tessaform, limited, commit):
    """The run fails, naming the refusal; a transaction keeps none of the refused record, and after a refused Commit
    Record the record stays open, so that the next New Record fails saying that it is still open and refused."""
    pathlib.Path("script.xml").write_text(seller_script("Refused", *REFUSED_COMMITS[commit]), encoding="utf-8")
    tessaform("paste", limited, "script.xml")
    tessaform.environment["TESSAFORM_PASSWORD"] = "sell-pw"
    ran = tessaform("--account", "Seller", "run", limited, "Refused", status=1)
    del tessaform.environment["TESSAFORM_PASSWORD"]
    lines = ran.stderr.splitlines()
    assert lines[0].endswith(": Access to the record is denied (error 200)"), lines
    if commit == "record":
        assert lines[1].endswith(" : 6 : New Record: The record that the last commit refused is still open: Access to "
                                 "the record is denied (error 200)"), lines
    failed = "2 steps failed" if commit == "record" else "1 step failed"
    assert lines[-1] == (f'tessaform: Script "Refused": {failed}, and the script does not capture its errors; the '
                         "first: Access to the record is denied (error 200)")
    made = tessaform.rows(limited, "Customers", "--field", "Name", "--field", "Owner")[1:]
    assert made == [["Ada", "Seller"], ["Grace", "Admin"], ["Linus", "Seller"], ["Yan", "Seller"]]


def boss_opens(*sets):
    return [f'The privilege set "{each}" decides by the global variable "$$boss" which records it allows: whoever '
            'sets the variable opens them' for each in sets]


@pytest.mark.parametrize("road", ["apply", "create --from", "paste", "addon install"])
def test_a_record_level_calculation_that_reads_a_global_variable_is_named_as_it_comes_in(tessaform, made, road):
    """The sellers' calculation reads the variable itself; the clerks' and the auditors' read it through Fmt."""
    if road in ("paste", "addon install"):
        body = "Upper(x) & $$boss"
        if road == "paste":
            lines = paste_road(tessaform, made, "Fmt", body)[1]
            assert lines == told("Added", "Fmt") + boss_opens("Clerks", "Auditors")
        else:
            assert addon_road(tessaform, made, "Fmt", body) == told("Changed", "Fmt") + boss_opens("Clerks", "Auditors")
        assert tessaform("copy", made, "functions", "Fmt").stdout.count(body) == 1
        return
    saved = pathlib.Path("made.xml").read_text(encoding="utf-8")
    own = "<![CDATA[Owner = Get(AccountName)]]>"
    assert saved.count(own) == 2
    pathlib.Path("later.xml").write_text(saved.replace(own, "<![CDATA[Owner = Get(AccountName) or $$boss = 1]]>"),
                                         encoding="utf-8")
    if road == "apply":
        tessaform("patch", "made.xml", "later.xml", "boss.xml")
        lines = after_summary(tessaform("apply", made, "boss.xml"), "Applied ")
        assert lines == ['Changed the privilege set "Sellers"', *boss_opens("Sellers"), OPEN_TO_ALL]
        tessaform("save-xml", made, "after.xml")
        assert pathlib.Path("after.xml").read_text(encoding="utf-8").count("$$boss = 1") == 2
    else:
        plain = after_summary(tessaform("create", "plain.tfp12", "--from", "made.xml"), "Made ")
        marked = after_summary(tessaform("create", "boss.tfp12", "--from", "later.xml"), "Made ")
        assert [line for line in marked if line not in plain] == boss_opens("Sellers")


def test_a_record_level_rule_stored_with_its_table_is_written_with_the_tables_occurrence(tessaform, office):
    """The clerks and the auditors see records by rules that were set without an occurrence, which the file keeps with
    the table as their context: copy and save-xml name the table's first occurrence, which a reader finds."""
    copied = tessaform("copy", office, "privileges", "Clerks").stdout
    tessaform("save-xml", office, "office.xml")
    saved = pathlib.Path("office.xml").read_text(encoding="utf-8")
    for document, table, rule in (copied, "Customers", 'Fmt(Customers::City) <> "VAULT"'), (
            saved, "Invoices", 'Wrap(Invoices::Item) <> "[VAULT]"'):
        assert "Table Missing" not in document
        assert re.search(rf'<View access="Calculation"><Calculation><TableOccurrenceReference id="\d+" name="{table}"'
                         rf' UUID="[0-9A-F-]+"></TableOccurrenceReference><Text><!\[CDATA\[{re.escape(rule)}\]\]>',
                         document), table


CHARITY_SCHEMA = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>
<FieldsForTables><FieldCatalog><BaseTableReference name="Donors"/><ObjectList>
<Field name="Total" fieldtype="Calculated" datatype="Number"><Calculation><Text>Sum(Donations::Amount)</Text>
</Calculation></Field></ObjectList></FieldCatalog>
<FieldCatalog><BaseTableReference name="Donations"/><ObjectList>
<Field name="All gifts" fieldtype="Summary" datatype="Number"><SummaryInfo operation="Total"><SummaryField>
<FieldReference name="Amount"><TableOccurrenceReference name="Donations"/></FieldReference></SummaryField>
</SummaryInfo></Field></ObjectList></FieldCatalog></FieldsForTables>
<PrivilegeSetsCatalog><ObjectList><PrivilegeSet id="11" name="Oslo office"><access><Records Custom="True"><Custom>
<ObjectList><Table type="existing"><BaseTableReference name="Donors"/>
<View access="Calculation"><Calculation><TableOccurrenceReference name="Donors"/><Text>City = "Oslo"</Text>
</Calculation></View><Edit access="ReadWrite"/><Create access="NoAccess"/><Delete access="NoAccess"/>
<Fields access="Custom"><Field type="existing" access="ReadOnly"><FieldReference name="Name">
<BaseTableReference name="Donors"/></FieldReference></Field><Field type="existing" access="ReadOnly">
<FieldReference name="City"><BaseTableReference name="Donors"/></FieldReference></Field>
<Field type="existing" access="ReadOnly"><FieldReference name="Id"><BaseTableReference name="Donors"/>
</FieldReference></Field><Field type="existing" access="ReadOnly"><FieldReference name="Total">
<BaseTableReference name="Donors"/></FieldReference></Field></Fields></Table>
<Table type="existing"><BaseTableReference name="Donations"/><View access="ReadWrite"/><Edit access="NoAccess"/>
<Create access="NoAccess"/><Delete access="NoAccess"/><Fields access="ReadOnly"/></Table>
</ObjectList></Custom></Records><Layouts View="ReadOnly"/><Scripts View="ReadOnly"/><Other value="512"/></access>
</PrivilegeSet></ObjectList></PrivilegeSetsCatalog>
<AccountsCatalog><ObjectList><Account enable="True" type="Tessaform"><Authentication><AccountName>Olga</AccountName>
</Authentication><PrivilegeSetReference id="11" name="Oslo office"/></Account></ObjectList></AccountsCatalog>
</AddAction></Structure></DEVodovizIravPatch>"""

RELATED = """<TFObjectTransfer version="1"><RelationshipCatalog><Relationship>
<LeftTable type="Local"><TableOccurrenceReference name="Donors"/></LeftTable>
<RightTable type="Local"><TableOccurrenceReference name="Donations"/></RightTable>
<JoinPredicateList><JoinPredicate type="Equal">
<LeftField><FieldReference name="Id"><TableOccurrenceReference name="Donors"/></FieldReference></LeftField>
<RightField><FieldReference name="DonorId"><TableOccurrenceReference name="Donations"/></FieldReference></RightField>
</JoinPredicate></JoinPredicateList></Relationship></RelationshipCatalog></TFObjectTransfer>"""


def field_object(table, field):
    return (f'<LayoutObject kind="1"><Bounds top="0" left="0" bottom="20" right="100"/><Field><FieldReference '
            f'name="{field}"><TableOccurrenceReference name="{table}"/></FieldReference></Field></LayoutObject>')


GIFTS_LAYOUT = ('<TFObjectTransfer version="1"><LayoutCatalog><Layout name="Gifts"><TableOccurrenceReference '
                'name="Donors"/><PartsList><Part type="Body"><ObjectList>'
                + "".join(field_object(*each) for each in (
                    ("Donors", "Name"), ("Donors", "Notes"), ("Donations", "Amount"), ("Donations", "All gifts"),
                    ("Donors", "Total")))
                + '<LayoutObject kind="9" name="gifts"><Bounds top="30" left="0" bottom="90" right="200"/><Portal>'
                '<TableOccurrenceReference name="Donations"/><Options index="1" show="5">0</Options><ObjectList>'
                + field_object("Donations", "Amount")
                + '</ObjectList></Portal></LayoutObject></ObjectList></Part></PartsList></Layout></LayoutCatalog>'
                '</TFObjectTransfer>')

GIFTS_SCRIPT = """<tfxmlsnippet type="TFObjectList"><Script name="Gifts">
<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>
<Layout id="LAYOUT" name="Gifts"/></Step>
<Step enable="True" id="16" name="Go to Record"><NoInteract state="True"/><RowPageLocation value="First"/></Step>
<Step enable="True" id="71" name="Loop"/>
<Step enable="True" id="141" name="Set Variable"><Name>$lines</Name><Value><Calculation><![CDATA[
List ( $lines ; If ( IsValid ( Donations::Amount ) ; Donations::Amount & "/" & Sum ( Donations::Amount ) & "/"
& Donations::All gifts & "/" & Count ( Donations::DonorId ) ; "?" ) )]]></Calculation>
</Value></Step>
<Step enable="True" id="16" name="Go to Record"><NoInteract state="True"/><Exit state="True"/>
<RowPageLocation value="Next"/></Step>
<Step enable="True" id="73" name="End Loop"/>
<Step enable="True" id="103" name="Exit Script"><Calculation><![CDATA[$lines]]></Calculation></Step>
</Script></tfxmlsnippet>"""


@pytest.fixture
def charity(tessaform):
    """Lima's donor and then Oslo's, with their gifts, and "Olga" of the Oslo office, who sees Oslo's donor alone, may
    not read the donors' Notes, and sees every gift; the layout "Gifts" shows the donor's own fields, related ones and
    a portal of the gifts."""
    tessaform.load("Donors", [["Id", "Name", "City", "Notes"], ["1", "Luis", "Lima", "big"], ["2", "Ada", "Oslo", "x"]],
                   "--type", "Id=number")
    tessaform.load("Donations", [["DonorId", "Amount"], ["1", "100"], ["2", "50"], ["2", "25"]],
                   "--type", "DonorId=number", "--type", "Amount=number")
    pathlib.Path("related.xml").write_text(RELATED, encoding="utf-8")
    tessaform("paste", "db.tfp12", "related.xml")
    pathlib.Path("schema.xml").write_text(CHARITY_SCHEMA, encoding="utf-8")
    tessaform("apply", "db.tfp12", "schema.xml")
    pathlib.Path("gifts.xml").write_text(GIFTS_LAYOUT, encoding="utf-8")
    tessaform("paste", "db.tfp12", "gifts.xml")
    layout = re.search(r'<Layout id="(\d+)" name="Gifts"', tessaform("copy", "db.tfp12", "layouts").stdout).group(1)
    pathlib.Path("script.xml").write_text(GIFTS_SCRIPT.replace("LAYOUT", layout), encoding="utf-8")
    tessaform("paste", "db.tfp12", "script.xml")
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    return "db.tfp12"


NO_ACCESS = "<No Access>"


def test_a_record_that_the_account_may_not_view_shows_nothing_through_its_row(tessaform, charity):
    """Whatever reads Lima's donor through its row, its own fields, a related field, a portal, a calculation or a
    summary, tells nothing of it; what Olga reads of Oslo's donor is whole, and the found count is the layout's."""
    olga = ("--account", "Olga")
    read = json.loads(tessaform(*olga, "request", charity, '{"action":"read","layouts":"Gifts"}').stdout)["response"]
    assert read["dataInfo"]["foundCount"] == 2
    lima, oslo = read["data"]
    assert lima["fieldData"] == {"Name": NO_ACCESS, "Notes": NO_ACCESS, "Donations::Amount": NO_ACCESS,
                                 "Donations::All gifts": NO_ACCESS, "Total": NO_ACCESS}
    assert lima["portalData"] == {"gifts": []}
    assert oslo["fieldData"] == {"Name": "Ada", "Notes": NO_ACCESS, "Donations::Amount": 50,
                                 "Donations::All gifts": 75, "Total": 75}
    assert [row["Donations::Amount"] for row in oslo["portalData"]["gifts"]] == [50, 25]

    # A formula on the hidden row reads nothing through it (the script writes "?" for that row, since the failure itself
    # would make its whole list a failure), and says why; one on a field that the account may not read says so of the
    # field.
    assert tessaform(*olga, "run", charity, "Gifts").stdout.splitlines() == ["?", "50/75/75/2"]
    for formula, code, message in (("Donations::Amount", 200, "Access to the record is denied"),
                                   ("Donors::Total", 200, "Access to the record is denied"),
                                   ("Donors::Notes", 202, "Access to the field is denied")):
        tessaform.fails(*olga, "eval", charity, formula, "--layout", "Gifts", code=code, naming=message)

    # An export leaves out the field that the account may not read, and gives each further gift a row of its own.
    tessaform(*olga, "export", charity, "gifts.csv", "--layout", "Gifts")
    with open("gifts.csv", newline="", encoding="utf-8") as text:
        assert list(csv.reader(text)) == [["Name", "Donations::Amount", "Donations::All gifts", "Total"],
                                          ["", "", "", ""], ["Ada", "50", "75", "75"], ["", "25", "75", ""]]


# To Oslo's donor, whom Olga sees.
GO_TO_GIFTS = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>'
               '<Layout id="LAYOUT" name="Gifts"/></Step><Step enable="True" id="16" name="Go to Record">'
               '<NoInteract state="True"/><RowPageLocation value="Last"/></Step>')
READ_NOTES = [
    # Each step that reads the field fails, with the error that eval gives, and sets nothing.
    ('<Step enable="True" id="141" name="Set Variable"><Name>$notes</Name><Value><Calculation>Donors::Notes'
     '</Calculation></Value></Step>', "Set Variable"),
    ('<Step enable="True" id="76" name="Set Field"><Calculation>Donors::Notes</Calculation>'
     '<Field table="Donors" id="3" name="City"/></Step>', "Set Field"),
    ('<Step enable="True" id="68" name="If"><Calculation>Donors::Notes = "x"</Calculation></Step>'
     '<Step enable="True" id="70" name="End If"/>', "If"),
    ('<Step enable="True" id="103" name="Exit Script"><Calculation>Donors::Notes</Calculation></Step>', "Exit Script"),
]
TOLD = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get ( LastError ) &amp; "/" &amp; $notes &amp; '
        '"/" &amp; Donors::City</Calculation></Step>')


@pytest.mark.parametrize("step, name", READ_NOTES, ids=[name for _, name in READ_NOTES])
def test_a_step_that_reads_a_field_that_the_account_may_not_read_fails(tessaform, charity, step, name):
    layout = re.search(r'<Layout id="(\d+)" name="Gifts"', tessaform("copy", charity, "layouts").stdout).group(1)
    script = (f'<tfxmlsnippet type="TFObjectList"><Script name="Read">{GO_TO_GIFTS.replace("LAYOUT", layout)}{step}'
              f'{TOLD}</Script></tfxmlsnippet>')
    pathlib.Path("read.xml").write_text(script, encoding="utf-8")
    tessaform("paste", charity, "read.xml")
    ran = tessaform("--account", "Olga", "run", charity, "Read", status=1)
    lines = ran.stderr.splitlines()
    assert lines[0] == f"db : Read : 3 : {name}: Access to the field is denied (error 202)", lines
    assert lines[-1].endswith("Access to the field is denied (error 202)"), lines
    if name != "Exit Script":
        assert ran.stdout == "202//Oslo\n"
    # A script that captures its errors hears of it, and the run is its own.
    capture = '<Step enable="True" id="86" name="Set Error Capture"><Set state="True"></Set></Step>'
    pathlib.Path("read.xml").write_text(script.replace('name="Read">', f'name="Careful">{capture}'), encoding="utf-8")
    tessaform("paste", charity, "read.xml")
    careful = tessaform("--account", "Olga", "run", charity, "Careful")
    assert careful.stdout == ("?\n" if name == "Exit Script" else "202//Oslo\n")
    assert tessaform.rows(charity, "Donors", "--field", "City") == [["City"], ["Lima"], ["Oslo"]]


def stored_password(password):
    """The salt and hash of the password as a document carries them."""
    salt = os.urandom(10)
    digest = hashlib.pbkdf2_hmac("sha512", unicodedata.normalize("NFC", password).encode(), salt, 210000, 20)
    return (f"<Context>{base64.b64encode(salt).decode()}</Context>"
            f"<Data>{base64.b64encode(digest).decode()}</Data>")


def account(name, enabled=True, password=None, privilege_set=("2", "[Data Entry Only]")):
    secret = f"<PasswordEncrypted>{stored_password(password)}</PasswordEncrypted>" if password else ""
    return (f'<Account enable="{enabled}" type="Tessaform"><Authentication><AccountName>{name}</AccountName>{secret}'
            f'</Authentication><PrivilegeSetReference id="{privilege_set[0]}" name="{privilege_set[1]}"/></Account>')


def closing(password, login):
    """A patch that gives Admin the password, and gives the file the default login: -1 for none."""
    admin = account("Admin", password=password, privilege_set=("1", "[Full Access]"))
    return ('<DEVodovizIravPatch version="2.3.0.0"><Structure><ReplaceAction><replace type="Account" name="Admin">'
            f'{admin}</replace></ReplaceAction></Structure><Metadata><AddAction><Login type="{login}">'
            f'{"<AccountName>Admin</AccountName><Password>admin-pw</Password>" if login == 1 else ""}</Login>'
            '</AddAction></Metadata></DEVodovizIravPatch>')


OPEN_TO_ALL = ('The account "Admin" has full access and no password, and is the default login: whoever opens the '
               'file without an account has full access')


@pytest.mark.parametrize("road", ["paste", "apply", "create"])
def test_a_restricted_account_beside_full_access_open_to_anyone_is_named(tessaform, road):
    """A new file's Admin has full access, no password and is the default login: a command that adds an account of
    restricted rights says so, each change of who signs in says what is still open, and one that changes nothing of
    who signs in names nothing."""
    dev = f'<TFObjectTransfer version="1"><AccountsCatalog>{account("Dev")}</AccountsCatalog></TFObjectTransfer>'
    added = ['Added the account "Dev"', OPEN_TO_ALL]
    if road == "paste":
        pathlib.Path("dev.xml").write_text(dev, encoding="utf-8")
        assert after_summary(tessaform("paste", "db.tfp12", "dev.xml"), "Pasted ") == added
    elif road == "apply":
        pathlib.Path("dev.xml").write_text(
            '<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><AccountsCatalog><ObjectList>'
            f'{account("Dev")}</ObjectList></AccountsCatalog></AddAction></Structure></DEVodovizIravPatch>',
            encoding="utf-8")
        assert after_summary(tessaform("apply", "db.tfp12", "dev.xml"), "Applied ") == added
    else:
        pathlib.Path("dev.xml").write_text(dev, encoding="utf-8")
        tessaform("paste", "db.tfp12", "dev.xml")
        tessaform("save-xml", "db.tfp12", "db.xml")
        assert after_summary(tessaform("create", "made.tfp12", "--from", "db.xml"), "Made ") == added
        return
    # Closed one door at a time, each change of who signs in names the other; closed both, nothing is named.
    for password, login, told in (
            (None, -1, 'The account "Admin" has full access and no password: whoever signs in with its name has full '
                       "access"),
            ("admin-pw", 1, 'The account "Admin" has full access and is the default login: whoever opens the file '
                            "without an account has full access"),
            ("admin-pw", -1, None)):
        pathlib.Path("close.xml").write_text(closing(password, login), encoding="utf-8")
        lines = after_summary(tessaform("--account", "Admin", "apply", "db.tfp12", "close.xml"), "Applied ")
        assert [line for line in lines if "whoever" in line] == ([told] if told else []), lines
        tessaform.environment["TESSAFORM_PASSWORD"] = password or ""
    tessaform.fails("eval", "db.tfp12", "1", code=18, naming="name an account with --account NAME, and give its "
                    "password in the environment variable TESSAFORM_PASSWORD")
    # A change of something else names nothing of sign-in.
    pathlib.Path("kinds.xml").write_text(
        '<tfxmlsnippet type="TFObjectList"><ValueList id="1" name="Kinds"><Source value="Custom"/><CustomValues>'
        "<Text>Cash</Text></CustomValues></ValueList></tfxmlsnippet>", encoding="utf-8")
    assert after_summary(tessaform("--account", "Admin", "paste", "db.tfp12", "kinds.xml"), "Pasted ") == []


def test_a_default_login_of_a_disabled_account_says_how_to_sign_in(tessaform):
    pathlib.Path("guest.xml").write_text(
        '<DEVodovizIravPatch version="2.3.0.0"><Metadata><AddAction><Login type="0"/></AddAction></Metadata>'
        "</DEVodovizIravPatch>", encoding="utf-8")
    tessaform("apply", "db.tfp12", "guest.xml")
    tessaform.fails("eval", "db.tfp12", "1", code=210, naming="The account that the file signs in by itself is "
                    "disabled: name an account with --account NAME, and give its password in the environment variable "
                    "TESSAFORM_PASSWORD")
    tessaform("--account", "Admin", "eval", "db.tfp12", "1")


GIFT_LIST = ('<TFObjectTransfer version="1"><LayoutCatalog><Layout name="Gift list"><TableOccurrenceReference '
             'name="Donations"/><PartsList><Part type="Body"><ObjectList>' + field_object("Donations", "Amount")
             + "</ObjectList></Part></PartsList></Layout></LayoutCatalog></TFObjectTransfer>")

ALL_GIFTS_SCRIPT = """<tfxmlsnippet type="TFObjectList"><Script name="All gifts">
<Step enable="True" id="86" name="Set Error Capture"><Set state="True"></Set></Step><Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>
<Layout id="GIFTS" name="Gifts"/></Step>
<Step enable="True" id="74" name="Go to Related Record"><Option state="False"/><MatchAllRecords state="True"/><Restore state="True"/>
<LayoutDestination value="SelectedLayout"/><Table name="Donations"/><Layout id="LIST" name="Gift list"/></Step>
<Step enable="True" id="103" name="Exit Script"><Calculation><![CDATA[Get ( LastError ) & "/" & Get ( FoundCount )]]>
</Calculation></Step></Script></tfxmlsnippet>"""


def test_the_related_records_of_a_found_set_leave_out_those_of_a_hidden_record(tessaform, charity):
    """Going to the gifts of every donor found, Olga reaches Oslo's two and not Lima's, which would tell what the
    hidden donor holds, and hears that the current donor, Lima's, has none; Admin reaches all three."""
    del tessaform.environment["TESSAFORM_PASSWORD"]
    pathlib.Path("list.xml").write_text(GIFT_LIST, encoding="utf-8")
    tessaform("paste", charity, "list.xml")
    layouts = dict((name, number) for number, name in
                   re.findall(r'<Layout id="(\d+)" name="([^"]+)"', tessaform("copy", charity, "layouts").stdout))
    script = ALL_GIFTS_SCRIPT.replace("GIFTS", layouts["Gifts"]).replace("LIST", layouts["Gift list"])
    pathlib.Path("all.xml").write_text(script, encoding="utf-8")
    tessaform("paste", charity, "all.xml")
    assert tessaform("run", charity, "All gifts").stdout == "0/3\n"
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    assert tessaform("--account", "Olga", "run", charity, "All gifts").stdout == "101/2\n"


DEVELOPERS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>
<PrivilegeSetsCatalog><ObjectList><PrivilegeSet id="12" name="Developers"><access><Records Custom="True"><Custom>
<ObjectList><Table type="existing"><BaseTableReference name="Donors"/><View access="ReadWrite"/>
<Edit access="ReadWrite"/><Create access="ReadWrite"/><Delete access="ReadWrite"/><Fields access="Custom">
<Field type="existing" access="NoAccess"><FieldReference name="Notes"><BaseTableReference name="Donors"/>
</FieldReference></Field><Field type="New" access="ReadWrite"/></Fields></Table></ObjectList></Custom></Records>
<Layouts View="ReadWrite"/><Scripts View="ReadWrite"/><Other value="36"/></access></PrivilegeSet></ObjectList>
</PrivilegeSetsCatalog><AccountsCatalog><ObjectList><Account enable="True" type="Tessaform"><Authentication>
<AccountName>Dev</AccountName></Authentication><PrivilegeSetReference id="12" name="Developers"/></Account>
</ObjectList></AccountsCatalog></AddAction></Structure></DEVodovizIravPatch>"""


@pytest.fixture
def developer(tessaform):
    """Donors, and "Dev", who may manage the database but has no full access, and may not read the donors' Notes."""
    tessaform.load("Donors", [["Id", "Name", "Notes"], ["1", "Ada", "OSLO-NOTE"]], "--type", "Id=number")
    pathlib.Path("developers.xml").write_text(DEVELOPERS, encoding="utf-8")
    tessaform("apply", "db.tfp12", "developers.xml")
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    return "db.tfp12"


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def patch_document(structure="", metadata=""):
    return (f'<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>{structure}</AddAction></Structure>'
            f"<Metadata><AddAction>{metadata}</AddAction></Metadata></DEVodovizIravPatch>")


@pytest.mark.parametrize("setting, naming", [
    ('<Login type="0"/>', "The default login was not changed"),
    ('<Login type="1"><AccountName>Dev</AccountName></Login>', "The default login was not changed"),
    ('<Login type="-1"/>', "The default login was not changed"),
    ('<SavePassword keychain="False" requireMobile="True"/>', "The sign-in options were not changed"),
], ids=["guest", "account", "nobody", "password options"])
def test_a_setting_of_who_signs_in_is_refused_to_an_account_without_full_access(tessaform, developer, setting,
                                                                                naming):
    pathlib.Path("login.xml").write_text(patch_document(metadata=setting), encoding="utf-8")
    before = digest(developer)
    tessaform.fails("apply", developer, "login.xml", "--account", "Dev", code=9, naming=naming)
    assert digest(developer) == before
    # Admin may.
    assert tessaform("apply", developer, "login.xml").stderr.startswith("Applied ")
    assert digest(developer) != before


NOTES_READERS = {
    "stored": '<Field name="Copy" fieldtype="Calculated" datatype="Text"><Calculation><Text>Notes &amp; ""</Text>'
              "</Calculation></Field>",
    "unstored": '<Field name="Copy" fieldtype="Calculated" datatype="Text"><Calculation><Text>Notes &amp; ""</Text>'
                '</Calculation><Storage storeCalculationResults="False"/></Field>',
    "auto-enter": '<Field name="Copy" fieldtype="Normal" datatype="Text"><AutoEnter type="Calculated"><Calculated>'
                  "<Calculation><Text>Notes</Text></Calculation></Calculated></AutoEnter></Field>",
    "lookup": '<Field name="Copy" fieldtype="Normal" datatype="Text"><AutoEnter type="Looked_up"><Looked_up '
              'enable="True"><FieldReference name="Notes"><TableOccurrenceReference name="Donors"/></FieldReference>'
              '<Context><TableOccurrenceReference name="Donors"/></Context></Looked_up></AutoEnter></Field>',
}


@pytest.mark.parametrize("kind", NOTES_READERS)
def test_an_account_may_not_make_a_formula_or_lookup_of_a_field_that_it_may_not_read(tessaform, developer, kind):
    refusal = 'reads the field "Donors::Notes", which the account may not read'
    fields = NOTES_READERS[kind]
    pathlib.Path("copy.xml").write_text(patch_document(
        f'<FieldsForTables><FieldCatalog><BaseTableReference name="Donors"/><ObjectList>{fields}</ObjectList>'
        "</FieldCatalog></FieldsForTables>"), encoding="utf-8")
    before = digest(developer)
    assert refusal in tessaform.fails("apply", developer, "copy.xml", "--account", "Dev", code=9, naming='"Copy"')
    assert digest(developer) == before
    # Nor through a copy document or a snippet of the older grammar, nor by changing a field that it has made.
    pathlib.Path("copy.xml").write_text(f"<TFObjectTransfer version=\"1\"><FieldCatalog>{fields}</FieldCatalog>"
                                        "</TFObjectTransfer>", encoding="utf-8")
    if kind != "lookup":
        pathlib.Path("snippet.xml").write_text(
            '<tfxmlsnippet type="TFObjectList"><BaseTable name="Q"><FieldCatalog><Field id="1" name="Copy" '
            'fieldType="Calculated" dataType="Text"><Calculation><![CDATA[Donors::Notes & ""]]></Calculation>'
            "</Field></FieldCatalog></BaseTable></tfxmlsnippet>", encoding="utf-8")
        assert refusal in tessaform.fails("paste", developer, "snippet.xml", "--account", "Dev", code=9, naming="Copy")
        assert digest(developer) == before
    pathlib.Path("plain.xml").write_text(patch_document(
        '<FieldsForTables><FieldCatalog><BaseTableReference name="Donors"/><ObjectList><Field name="Copy" '
        'fieldtype="Normal" datatype="Text"/></ObjectList></FieldCatalog></FieldsForTables>'), encoding="utf-8")
    tessaform("apply", developer, "plain.xml", "--account", "Dev")
    tessaform("save-xml", developer, "old.xml", "--account", "Dev")
    saved = pathlib.Path("old.xml").read_text(encoding="utf-8")
    plain = re.search(r'<Field id="\d+" name="Copy".*?</Field>', saved).group(0)
    changed = re.sub(r"<AutoEnter.*?</AutoEnter>", re.search(r"<AutoEnter.*?</AutoEnter>", fields).group(0), plain) \
        if "AutoEnter" in fields else plain.replace('fieldtype="Normal"', 'fieldtype="Calculated"').replace(
            "</Field>", '<Calculation><Text>Notes &amp; ""</Text></Calculation></Field>')
    pathlib.Path("new.xml").write_text(saved.replace(plain, changed), encoding="utf-8")
    tessaform("patch", "old.xml", "new.xml", "change.xml")
    changing = digest(developer)
    line = tessaform.fails("apply", developer, "change.xml", "--account", "Dev", code=9, naming='"Copy"')
    assert refusal in line
    assert digest(developer) == changing
    # Admin may, and Dev then reads no more than the field itself gives it.
    tessaform("apply", developer, "change.xml")


WAREHOUSE = ('<TFObjectTransfer version="1"><ExternalDataSourceCatalog><ExternalDataSource name="Warehouse" '
             'type="ODBC" id="1"><ODBC name="Warehouse"><Authentication type="SpecifyUserPass" '
             'UserName="&quot;clerk&quot;" Password="PASSWORD"/></ODBC></ExternalDataSource>'
             "</ExternalDataSourceCatalog></TFObjectTransfer>")


def test_a_save_or_copy_by_an_account_without_full_access_leaves_out_a_data_sources_password(tessaform, developer):
    pathlib.Path("warehouse.xml").write_text(WAREHOUSE, encoding="utf-8")
    tessaform("paste", developer, "warehouse.xml")
    token = re.search(r'Password="([^"]*)"', tessaform("copy", developer, "ExternalDataSourceCatalog").stdout).group(1)
    pathlib.Path("warehouse.xml").write_text(WAREHOUSE.replace("PASSWORD", token), encoding="utf-8")
    tessaform("create", "plain.tfp12")
    tessaform("paste", "plain.tfp12", "warehouse.xml")
    assert f'Password="{token}"' in tessaform("copy", "plain.tfp12", "ExternalDataSourceCatalog").stdout
    # Dev's documents name the user and leave the password out, as they leave out the default login's.
    tessaform("save-xml", developer, "dev.xml", "--account", "Dev")
    tessaform("save-xml", developer, "split", "--split", "--account", "Dev")
    copied = tessaform("copy", developer, "ExternalDataSourceCatalog", "--account", "Dev").stdout
    for document in (pathlib.Path("dev.xml").read_text(encoding="utf-8"), copied,
                     pathlib.Path("split/ExternalDataSourceCatalog.xml").read_text(encoding="utf-8")):
        assert 'UserName="&quot;clerk&quot;"' in document
        assert "Password=" not in document
    # A patch of two such saves that changes the source keeps the password that the file has.
    saved = pathlib.Path("dev.xml").read_text(encoding="utf-8")
    pathlib.Path("later.xml").write_text(saved.replace('UserName="&quot;clerk&quot;"', 'UserName="&quot;boss&quot;"'),
                                         encoding="utf-8")
    tessaform("patch", "dev.xml", "later.xml", "patch.xml")
    tessaform("apply", developer, "patch.xml")
    kept = tessaform("copy", developer, "ExternalDataSourceCatalog").stdout
    assert 'UserName="&quot;boss&quot;"' in kept and f'Password="{token}"' in kept


def change_password_script(new, old="", name="Change"):
    return (f'<tfxmlsnippet type="TFObjectList"><Script name="{name}"><Step enable="True" id="83" '
            'name="Change Password"><NoInteract state="True"/><OldPassword><Calculation>'
            f'<![CDATA["{old}"]]></Calculation>'
            f'</OldPassword><NewPassword><Calculation><![CDATA["{new}"]]></Calculation></NewPassword></Step>'
            "</Script></tfxmlsnippet>")


def test_a_longer_text_that_begins_with_the_password_passes_neither_for_re_login_nor_for_an_old_password(
        tessaform, developer):
    password = "p" * 100
    pathlib.Path("change.xml").write_text(change_password_script(password), encoding="utf-8")
    tessaform("paste", developer, "change.xml")
    tessaform("run", developer, "Change", "--account", "Dev")
    tessaform.environment["TESSAFORM_PASSWORD"] = password
    pathlib.Path("steps.xml").write_text(
        change_password_script("q", old=password + "zz", name="Again")[:-len("</tfxmlsnippet>")]
        + '<Script name="Back"><Step enable="True" id="138" name="Re-Login"><NoInteract state="True"/><AccountName>'
        '<Calculation><![CDATA["Dev"]]></Calculation></AccountName><Password><Calculation>'
        f'<![CDATA["{password}zz"]]></Calculation></Password></Step><Step enable="True" id="103" name="Exit Script">'
        "<Calculation><![CDATA[Get(AccountName)]]></Calculation></Step></Script></tfxmlsnippet>", encoding="utf-8")
    tessaform("paste", developer, "steps.xml")
    # The file opens only with the password itself, and so does a Re-Login, where the text cut to 100 units signed in.
    assert tessaform("run", developer, "Back", "--account", "Dev", status=1).stderr.splitlines()[-1].endswith(
        "(error 212)")
    assert tessaform("run", developer, "Again", "--account", "Dev", status=1).stderr.splitlines()[-1].endswith(
        "(error 213)")
    assert tessaform("eval", developer, "Get(AccountName)", "--account", "Dev").stdout == "Dev\n"


@pytest.mark.parametrize("length", [100, 150])
def test_a_new_password_longer_than_the_bound_fails_its_step_naming_the_bound(tessaform, developer, length):
    password = "p" * length
    pathlib.Path("change.xml").write_text(change_password_script(password), encoding="utf-8")
    tessaform("paste", developer, "change.xml")
    if length <= 100:
        tessaform("run", developer, "Change", "--account", "Dev")
        tessaform.environment["TESSAFORM_PASSWORD"] = password
        assert tessaform("eval", developer, "Get(AccountName)", "--account", "Dev").stdout == "Dev\n"
        return
    failed = tessaform("run", developer, "Change", "--account", "Dev", status=1).stderr
    assert ("A password holds at most 100 UTF-16 units (a character past U+FFFF, such as an emoji, counts as two), "
            "and the new one has 150") in failed, failed
    assert failed.splitlines()[-1].endswith("(error 511)"), failed
    # The password stays as it was: the empty one signs in, neither the one given nor its first 100 characters.
    assert tessaform("eval", developer, "Get(AccountName)", "--account", "Dev").stdout == "Dev\n"
    for given in password, password[:100]:
        tessaform.environment["TESSAFORM_PASSWORD"] = given
        tessaform("eval", developer, "Get(AccountName)", "--account", "Dev", status=1)


SECRET_READERS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction>
<PrivilegeSetsCatalog><ObjectList><PrivilegeSet id="10" name="Readers"><access><Records Custom="True"><Custom>
<ObjectList><Table type="existing"><BaseTableReference name="T"/><View access="ReadWrite"/><Edit access="ReadWrite"/>
<Create access="ReadWrite"/><Delete access="NoAccess"/><Fields access="Custom"><Field type="existing" access="NoAccess">
<FieldReference name="Secret"><BaseTableReference name="T"/></FieldReference></Field><Field type="New" access="ReadWrite"/>
</Fields></Table></ObjectList></Custom></Records><Layouts View="ReadOnly"/><Scripts View="ReadOnly"/>
<Other value="512"/></access></PrivilegeSet></ObjectList></PrivilegeSetsCatalog>
<AccountsCatalog><ObjectList><Account enable="True" type="Tessaform"><Authentication><AccountName>Reader</AccountName>
</Authentication><PrivilegeSetReference id="10" name="Readers"/></Account></ObjectList></AccountsCatalog>
</AddAction></Structure></DEVodovizIravPatch>"""
SHOWN = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>
<BaseTableReference name="T"/><ObjectList><Field name="Shown" fieldtype="Calculated" datatype="Text">
<Storage storeCalculationResults="True"></Storage><Calculation><Text><![CDATA["[" & Secret & "]"]]></Text></Calculation>
</Field></ObjectList></FieldCatalog></FieldsForTables></AddAction></Structure></DEVodovizIravPatch>"""
SHOWN_LAYOUT = ('<TFObjectTransfer version="1"><LayoutCatalog><Layout name="Shown"><TableOccurrenceReference name="T"/>'
                '<PartsList><Part type="Body"><ObjectList>' + field_object("T", "Shown") + field_object("T", "Name")
                + '</ObjectList></Part></PartsList></Layout></LayoutCatalog></TFObjectTransfer>')


def shown_exports(layout, folder=""):
    """A script that exports the stored calculation through each road of a script, into the folder where it is given,
    else beside the file."""
    def export(target, kind):
        return (f'<Step enable="True" id="36" name="Export Records"><NoInteract state="True"/><Restore state="True"/>'
                f'<Profile FieldDelimiter="&#9;" IsPredefined="-1" FieldNameRow="0" DataType="{kind}"/>'
                f'<UniversalPathList>file:{folder}{target}</UniversalPathList>'
                '<ExportOptions FormatUsingCurrentLayout="False" '
                'CharacterSet="UTF-8"/><ExportEntries><ExportEntry><Field table="T" id="3" name="Shown"/>'
                "</ExportEntry></ExportEntries></Step>")
    steps = [f'<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout"/>'
             f'<Layout id="{layout}" name="Shown"/></Step>', '<Step enable="True" id="23" name="Show All Records"/>',
             *(export(f"s.{extension}", kind) for extension, kind in
               (("csv", "COMS"), ("tab", "TABS"), ("xml", "XMLE"), ("htm", "HTML"), ("dbf", "DBF "))),
             '<Step enable="True" id="143" name="Save Records as Excel"><NoInteract state="True"/>'
             f'<Restore state="True"/><UniversalPathList>file:{folder}s.xlsx</UniversalPathList>'
             '<SaveType value="BrowsedRecords"/><UseFieldNames state="False"/></Step>',
             f'<Step enable="True" id="132" name="Export Field Contents"><UniversalPathList>file:{folder}s.txt'
             '</UniversalPathList><Field table="T" id="3" name="Shown"/></Step>']
    return f'<tfxmlsnippet type="TFObjectList"><Script name="Shown">{"".join(steps)}</Script></tfxmlsnippet>'


def make_shown(tessaform, folder=""):
    """db.tfp12 with the stored calculation Shown of Secret, added after the records, whose values no writer has
    stored yet; the account "Reader" may not read Secret. Its script "Shown" exports Shown into the folder."""
    tessaform.load("T", [["Name", "Secret"], ["Ada", "s1"], ["Bo", "s2"]])
    for name, document in (("set.xml", SECRET_READERS), ("shown.xml", SHOWN), ("layout.xml", SHOWN_LAYOUT)):
        pathlib.Path(name).write_text(document, encoding="utf-8")
        tessaform("apply" if name != "layout.xml" else "paste", "db.tfp12", name)
    layout = re.search(r'<Layout id="(\d+)" name="Shown"', tessaform("copy", "db.tfp12", "layouts").stdout).group(1)
    pathlib.Path("script.xml").write_text(shown_exports(layout, folder), encoding="utf-8")
    tessaform("paste", "db.tfp12", "script.xml")


def exported_shown(folder="."):
    """The values of Shown in each file that the script "Shown" wrote, in the order of its steps."""
    folder = pathlib.Path(folder)
    with open(folder / "s.csv", newline="", encoding="utf-8") as text:
        rows = [row[0] for row in csv.reader(text)]
    with open(folder / "s.tab", newline="", encoding="utf-8") as text:
        rows += [row[0] for row in csv.reader(text, delimiter="\t")]
    rows += [element.text for element in ElementTree.parse(folder / "s.xml").getroot().iter()
             if element.tag.endswith("}DATA")]
    rows += re.findall(r"\[s\d\]", (folder / "s.htm").read_text(encoding="utf-8"))
    rows += [record["SHOWN"] for record in dbfread.DBF(folder / "s.dbf")]
    rows += [row[0] for row in openpyxl.load_workbook(folder / "s.xlsx").active.iter_rows(values_only=True)]
    return rows + [(folder / "s.txt").read_text(encoding="utf-16")]


SHOWN_BY_SCRIPT = ["[s1]", "[s2]"] * 6 + ["[s1]"]


def test_a_stored_calculation_reads_alike_to_an_account_that_may_not_read_its_input_before_and_after_it_is_stored(
        tessaform):
    """A stored calculation is the table's own: an account that may not read the field that it reads reads it on every
    road, while no writer has stored its values since it was added as after one did."""
    make_shown(tessaform)
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    reader = ("--account", "Reader")
    unstored = pathlib.Path("db.tfp12").read_bytes()

    def read(road):
        if road == "eval":
            return [tessaform(*reader, "eval", "db.tfp12", "T::Shown", "--layout", "Shown").stdout]
        if road == "export":
            return [row[0] for row in tessaform.rows("db.tfp12", "Shown", "--field", "Shown", *reader)[1:]]
        if road == "request":
            answer = json.loads(tessaform(*reader, "request", "db.tfp12", '{"action":"read","layouts":"Shown"}').stdout)
            return [record["fieldData"]["Shown"] for record in answer["response"]["data"]]
        assert tessaform(*reader, "run", "db.tfp12", "Shown").stderr == ""
        return exported_shown()

    expected = {"eval": ["[s1]\n"], "export": ["[s1]", "[s2]"], "request": ["[s1]", "[s2]"], "run": SHOWN_BY_SCRIPT}
    for road, values in expected.items():
        pathlib.Path("db.tfp12").write_bytes(unstored)
        assert read(road) == values, road
        # A writer that may read the field stores the values: the account reads them as it did.
        tessaform("request", "db.tfp12", '{"action":"read","layouts":"Shown"}')
        assert read(road) == values, road
    # The field itself stays closed to the account.
    tessaform.fails(*reader, "eval", "db.tfp12", "T::Secret", "--layout", "Shown", code=202, naming="denied")


def test_a_copy_of_a_script_that_the_account_may_run_but_not_change_is_refused_or_left_out(tessaform):
    tessaform.load("Donors", [["Id", "Name"], ["1", "Ada"]], "--type", "Id=number")
    runs_scripts = DEVELOPERS.replace('<Scripts View="ReadWrite"/>', '<Scripts View="ReadOnly"/>')
    tessaform("apply", "db.tfp12", "-", stdin=runs_scripts)
    tessaform("paste", "db.tfp12", stdin='<tfxmlsnippet type="TFObjectList"><Script name="Hi"><Step enable="True" '
              'id="103" name="Exit Script"><Calculation>1+1</Calculation></Step></Script></tfxmlsnippet>')
    tessaform.environment["TESSAFORM_PASSWORD"] = ""
    dev = ("--account", "Dev")
    assert tessaform(*dev, "run", "db.tfp12", "Hi").stdout == "2\n"
    assert tessaform(*dev, "scripts", "db.tfp12", "Hi").stdout == "1. Exit Script [ Result: 1+1 ]\n"
    # A copy holds no script without its steps: the one named is refused, and one of all is left out, with a line.
    tessaform.fails(*dev, "copy", "db.tfp12", "scripts", "Hi", code=9,
                    naming='The privilege set "Developers" does not allow changing the script "Hi"')
    every = tessaform(*dev, "copy", "db.tfp12", "scripts")
    assert "<ScriptCatalog></ScriptCatalog>" in every.stdout, every.stdout
    assert every.stderr.splitlines() == ['The script "Hi" is left out: the account may run it, but not change it']
    assert "<Step" in tessaform("copy", "db.tfp12", "scripts", "Hi").stdout


MANAGERS = """<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><PrivilegeSetsCatalog><ObjectList>
<PrivilegeSet id="10" name="Managers"><access><Layouts View="ReadWrite"/><Scripts View="ReadWrite"/><Other value="560"/>
</access></PrivilegeSet><PrivilegeSet id="11" name="Clerks"><access><Layouts View="ReadOnly"/><Other value="512"/>
</access></PrivilegeSet></ObjectList></PrivilegeSetsCatalog><AccountsCatalog><ObjectList><Account enable="True"
type="Tessaform"><Authentication><AccountName>Max</AccountName></Authentication><PrivilegeSetReference id="10"
name="Managers"/></Account></ObjectList></AccountsCatalog></AddAction></Structure></DEVodovizIravPatch>"""


def new_account(name, set_id, set_name):
    return (f'<Account enable="True" type="Tessaform"><Authentication><AccountName>{name}</AccountName>'
            f'</Authentication><PrivilegeSetReference id="{set_id}" name="{set_name}"/></Account>')


@pytest.mark.parametrize("road", ["apply", "paste"])
def test_an_account_that_manages_accounts_adds_one_without_full_access_and_none_with_it(tessaform, road):
    tessaform("apply", "db.tfp12", "-", stdin=MANAGERS)
    tessaform.environment["TESSAFORM_PASSWORD"] = ""

    def bring(account):
        if road == "apply":
            return ('<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><AccountsCatalog><ObjectList>'
                    f"{account}</ObjectList></AccountsCatalog></AddAction></Structure></DEVodovizIravPatch>")
        return f'<TFObjectTransfer version="1"><AccountsCatalog>{account}</AccountsCatalog></TFObjectTransfer>'

    said = tessaform("--account", "Max", road, "db.tfp12", "-", stdin=bring(new_account("Cleo", "11", "Clerks")))
    assert 'Added the account "Cleo"' in said.stderr and "Skipped" not in said.stderr, said.stderr
    assert "<AccountName>Cleo<" in tessaform("copy", "db.tfp12", "accounts", "Cleo").stdout
    # One of full access is refused by name, and the file stays as it was.
    before = digest("db.tfp12")
    tessaform.fails("--account", "Max", road, "db.tfp12", "-", stdin=bring(new_account("Boss", "1", "[Full Access]")),
                    code=9, naming='The account "Boss" was not written')
    assert digest("db.tfp12") == before
    # An account that may not manage accounts is refused the catalog, rather than having its accounts passed over.
    tessaform("apply", "db.tfp12", "-", stdin=DEVELOPERS)
    before = digest("db.tfp12")
    tessaform.fails("--account", "Dev", road, "db.tfp12", "-", stdin=bring(new_account("Zed", "11", "Clerks")),
                    code=9, naming="Your privileges do not allow this action")
    assert digest("db.tfp12") == before
