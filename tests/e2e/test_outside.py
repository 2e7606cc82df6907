"""What a script brings in from other machines, against servers on 127.0.0.1 that fail as real ones do: the words of a
mail server, the answers of a web server to Import Records and Insert from URL, the replies of a mail server to each mail, the answers
of a language model's server."""

import http.server
import pathlib
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import zlib

import pytest

SEND_MAIL = ('<tfxmlsnippet type="TFObjectList"><Script name="Mail"><Step enable="True" id="63" name="Send Mail">'
             '<NoInteract state="True"></NoInteract>'
             '<To UseFoundSet="False"><Calculation>"bob@example.test"</Calculation></To>'
             '<SendViaSMTP state="True"></SendViaSMTP>'
             '<SMTPServer><Calculation>"127.0.0.1"</Calculation></SMTPServer>'
             '<SMTPPort><Calculation>{port}</Calculation></SMTPPort>'
             '<SMTPEmailAddress><Calculation>"ann@example.test"</Calculation></SMTPEmailAddress>'
             '</Step></Script></tfxmlsnippet>')


def talking_mail_server():
    """A mail server on 127.0.0.1 that answers the first command with a "250-" line every 50 ms, for ever. Gives its
    port and an event that is set once the command came."""
    listener = socket.create_server(("127.0.0.1", 0))
    heard = threading.Event()

    def serve():
        connection, _ = listener.accept()
        with connection:
            connection.sendall(b"220 peer.test\r\n")
            connection.recv(1000)
            heard.set()
            try:
                while True:
                    connection.sendall(b"250-more\r\n")
                    time.sleep(0.05)
            except OSError:
                pass

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1], heard


@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupt_stops_the_exchange_with_a_mail_server_that_talks_without_end(tessaform, number):
    port, heard = talking_mail_server()
    tessaform("paste", "db.tfp12", stdin=SEND_MAIL.format(port=port))
    process = tessaform.start("run", "db.tfp12", "Mail")
    assert heard.wait(60)
    process.send_signal(number)
    errors = process.communicate(timeout=20)[1]
    assert process.returncode == 1 and errors.rstrip().endswith("(error 1)"), errors


class WebServer:
    """An HTTP server on 127.0.0.1 that answers each path by its function in `routes`, which is given the request's
    handler and writes what it likes to it, a cut or broken answer too."""

    def __init__(self):
        self.routes = {}
        routes = self.routes

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                routes[self.path](self)

            def log_message(self, *arguments):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_port}{path}"


def answer(handler, status, body, headers=()):
    handler.send_response(status)
    for name, value in [("Content-Length", len(body)), ("Connection", "close"), *headers]:
        handler.send_header(name, value)
    handler.end_headers()
    handler.wfile.write(body)


@pytest.fixture
def web():
    server = WebServer()
    yield server
    server.server.shutdown()
    server.server.server_close()


def script(name, *steps):
    return f'<tfxmlsnippet type="TFObjectList"><Script name="{name}">{"".join(steps)}</Script></tfxmlsnippet>'


GO_TO_T = ('<Step enable="True" id="6" name="Go to Layout"><LayoutDestination value="SelectedLayout">'
           '</LayoutDestination><Layout id="2" name="t"></Layout></Step>')
OPEN = '<Step enable="True" id="205" name="Open Transaction"></Step>'
COMMIT = '<Step enable="True" id="206" name="Commit Transaction"></Step>'
CAPTURE = '<Step enable="True" id="86" name="Set Error Capture"><Set state="True"></Set></Step>'
TOLD = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; ": " &amp; '
        'Get(LastErrorDetail)</Calculation></Step>')
RECORDS = (b'<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="Name" TYPE="TEXT"/></METADATA>'
           b'<RESULTSET><ROW><COL><DATA>served</DATA></COL></ROW></RESULTSET></TFPXMLRESULT>')
STYLESHEET = (b'<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform"><x:template match="/">'
              b'<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="Name"/></METADATA><RESULTSET>'
              b'<ROW><COL><DATA>styled</DATA></COL></ROW></RESULTSET></TFPXMLRESULT></x:template></x:stylesheet>')


def set_name(value):
    return (f'<Step enable="True" id="76" name="Set Field"><Calculation>"{value}"</Calculation>'
            '<Field table="t" id="1" name="Name"></Field></Step>')


def import_records(profile):
    """Import Records into t of the source that the profile's XML names, without a dialog."""
    return ('<Step enable="True" id="35" name="Import Records"><NoInteract state="True"/><Restore state="True"/>'
            f'<DataSourceType value="File"/>{profile}<ImportOptions CharacterSet="UTF-8" KeepOriginalData="False" '
            'PreserveContainer="False" MatchFieldNames="True" AutoEnter="False" SplitRepetitions="False" '
            'method="Add"/><Table id="1065089" name="t"/><TargetFields><Field table="t" id="1" name="Name" '
            'map="Import"/></TargetFields></Step>')


def from_server(document, stylesheet=None):
    styled = f' XSLType="XSLHttp"><XSLHttp>{stylesheet}</XSLHttp>' if stylesheet else ">"
    return import_records(f'<Profile DataType="XML " XMLType="XMLHttp"{styled}<XMLHttp>{document}</XMLHttp></Profile>')


def from_csv(name):
    return import_records('<Profile FieldDelimiter="," IsPredefined="-1" FieldNameRow="0" DataType="COMS"/>'
                          f"<UniversalPathList>file:{name}</UniversalPathList>")


@pytest.mark.parametrize("status", [401, 404, 429, 500, 503])
@pytest.mark.parametrize("failing", ["document", "stylesheet"])
def test_an_import_whose_server_answers_without_success_fails_and_its_transaction_is_reverted(tessaform, web, status,
                                                                                             failing):
    tessaform.load("t", [["Name"], ["ann"]])
    web.routes["/records"] = lambda handler: answer(handler, 200, RECORDS)
    web.routes["/style"] = lambda handler: answer(handler, 200, STYLESHEET)
    web.routes["/failing"] = lambda handler: answer(handler, status, RECORDS if failing == "document" else STYLESHEET)
    failed = web.url("/failing")
    step = from_server(*(failed, web.url("/style")) if failing == "document" else (web.url("/records"), failed))
    said = f"The server answered {failed} with HTTP status {status}."
    tessaform("paste", "db.tfp12", stdin=script("Load", GO_TO_T, OPEN, set_name("changed"), step, COMMIT))
    lines = tessaform("run", "db.tfp12", "Load", status=1).stderr.splitlines()
    assert lines[0] == "db : Load : 4 : Import Records: The file was not found (error 20405)", lines
    assert lines[-1] == f'tessaform: Script "Load": The file was not found: {said} (error 20405)', lines
    assert tessaform.rows("db.tfp12", "t") == [["Name"], ["ann"]]
    # A script that captures its errors sees the code and the server's status.
    tessaform("paste", "db.tfp12", stdin=script("Told", CAPTURE, step, TOLD))
    assert tessaform("run", "db.tfp12", "Told").stdout == f"20405: {said}\n"
    assert tessaform.rows("db.tfp12", "t") == [["Name"], ["ann"]]


@pytest.mark.parametrize("source", ["csv", "server"])
def test_an_import_commits_the_change_that_the_script_left_open_in_its_record_first(tessaform, web, source):
    tessaform.load("t", [["Name"], ["ann"]])
    pathlib.Path("more.csv").write_text("Name\nserved\n")
    web.routes["/records"] = lambda handler: answer(handler, 200, RECORDS)
    step = from_csv("more.csv") if source == "csv" else from_server(web.url("/records"))
    tessaform("paste", "db.tfp12", stdin=script("Change", GO_TO_T, set_name("changed"), step, TOLD))
    assert tessaform("run", "db.tfp12", "Change").stdout == "0: \n"
    assert tessaform.rows("db.tfp12", "t") == [["Name"], ["changed"], ["served"]]



def test_an_import_whose_commit_of_the_open_record_is_refused_fails_and_imports_nothing(tessaform):
    tessaform.load("t", [["Name"], ["ann"]])
    tessaform("save-xml", "db.tfp12", "db.xml")
    schema = pathlib.Path("db.xml").read_text()
    # Name must never be empty.
    strict = schema.replace('<Validation type="OnlyDuringDataEntry" allowOverride="True" notEmpty="False"',
                            '<Validation type="Always" allowOverride="False" notEmpty="True"', 1)
    assert strict != schema
    pathlib.Path("db.xml").write_text(strict)
    tessaform("create", "strict.tfp12", "--from", "db.xml")
    tessaform("import", "strict.tfp12", "t.csv", "--table", "t")
    pathlib.Path("more.csv").write_text("Name\nserved\n")
    tessaform("paste", "strict.tfp12", stdin=script("Empty", GO_TO_T, CAPTURE, set_name(""), from_csv("more.csv"),
                                                    TOLD))
    ran = tessaform("run", "strict.tfp12", "Empty")
    assert ran.stdout.startswith("509: "), ran.stdout
    assert tessaform.rows("strict.tfp12", "t") == [["Name"], ["ann"]]


TEXT = "".join(f"{number:05d} " for number in range(10000))[:50000]


def compressed(window, cut=False):
    """The text compressed, as gzip for a window past 15, else as deflate, bare for a negative one; `cut`, its body
    sent whole with its length but only its first half of the stream."""
    packer = zlib.compressobj(9, zlib.DEFLATED, window)
    body = packer.compress(TEXT.encode()) + packer.flush()
    body = body[:len(body) // 2] if cut else body
    encoding = "gzip" if window > 15 else "deflate"
    return lambda handler: answer(handler, 200, body, [("Content-Encoding", encoding)])


def closed_midway(handler):
    handler.send_response(200)
    handler.send_header("Content-Length", len(TEXT))
    handler.end_headers()
    handler.wfile.write(TEXT[:len(TEXT) // 2].encode())
    handler.close_connection = True


def insert_from_url(url, options):
    return ('<Step enable="True" id="160" name="Insert from URL"><NoInteract state="True"/><DontEncodeURL '
            'state="False"/><SelectAll state="True"/><VerifySSLCertificates state="False"/><CURLOptions><Calculation>'
            f'"{options}"</Calculation></CURLOptions><Calculation>"{url}"</Calculation><Field>$v</Field></Step>')


KEPT = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; " " &amp; Length($v) &amp; '
        '" " &amp; Left($v; 12) &amp; " " &amp; Get(LastErrorDetail)</Calculation></Step>')
CUT = r"The compressed answer ends before its stream does\."
MISREAD = r"Some bytes of the answer do not read as utf-8, its character set, and are kept as U\+FFFD\."
# What was kept of a part of the text, short of the whole.
PART = r"(?!50000 )\d+ 00000 00001 "


@pytest.mark.parametrize("route, told", [
    (compressed(31), "0 50000 00000 00001  "),
    (compressed(15), "0 50000 00000 00001  "),
    (compressed(-15), "0 50000 00000 00001  "),
    # A stream cut short within a whole body fails as a body cut short does, and what came of it stays.
    (compressed(31, cut=True), f"1631 {PART} {CUT}"),
    (compressed(15, cut=True), f"1631 {PART} {CUT}"),
    (compressed(-15, cut=True), f"1631 {PART} {CUT}"),
    (closed_midway, f"1631 {PART} .+"),
    # Bytes that are not of the character set that the server names are kept as U+FFFD, and fail the step as an
    # import of them does.
    (lambda handler: answer(handler, 200, b"caf\xe9 au lait", [("Content-Type", "text/plain; charset=utf-8")]),
     f"17 12 caf\ufffd au lait {MISREAD}"),
    (lambda handler: answer(handler, 200, "café au lait".encode(), [("Content-Type", "text/plain; charset=utf-8")]),
     "0 12 café au lait "),
    # A refused login fails, and the server's page stays, as the page of any other status does.
    (lambda handler: answer(handler, 401, b"<p>who are you</p>"), "1627 18 <p>who are y HTTP 401"),
], ids=["gzip", "deflate", "bare deflate", "gzip cut", "deflate cut", "bare deflate cut", "closed", "misread",
        "read", "401"])
def test_a_compressed_answer_cut_short_fails_its_transfer_and_what_came_stays_as_it_does_of_any_failed_one(
        tessaform, web, route, told):
    web.routes["/text"] = route
    fetch = insert_from_url(web.url("/text"), "--compressed")
    tessaform("paste", "db.tfp12", stdin=script("Fetch", CAPTURE, fetch, KEPT))
    printed = tessaform("run", "db.tfp12", "Fetch").stdout
    assert re.fullmatch(told + "\n", printed), printed[:300]


class MailServer:
    """A mail server on 127.0.0.1 that takes any number of connections one after another and answers each command as
    a real one does, but as the recipient asks: "nobody@" is refused (550), the end of the data of a mail to
    "later@" is deferred (451), and of one to "hangup@" is met by a close, with no reply at all. Keeps each message
    that it took."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.messages = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection, connection.makefile("rb") as lines:
                self.talk(connection, lines)

    def talk(self, connection, lines):
        connection.sendall(b"220 peer.test\r\n")
        recipients = []
        for line in lines:
            command = line.decode().strip()
            verb = command.split(" ")[0].upper()
            if verb == "RCPT":
                if "nobody@" in command:
                    connection.sendall(b"550 5.1.1 No such user\r\n")
                    continue
                recipients.append(command)
            if verb == "DATA":
                connection.sendall(b"354 Go ahead\r\n")
                message = b""
                for data in lines:
                    if data == b".\r\n":
                        break
                    message += data
                if any("hangup@" in recipient for recipient in recipients):
                    return
                if any("later@" in recipient for recipient in recipients):
                    connection.sendall(b"451 4.3.0 Try again later\r\n")
                    continue
                self.messages.append(message)
            if verb == "QUIT":
                connection.sendall(b"221 Bye\r\n")
                return
            connection.sendall(b"250 OK\r\n" if verb != "DATA" else b"250 Taken\r\n")


@pytest.fixture
def mail_server():
    server = MailServer()
    yield server
    server.listener.close()


def send_mail(port, to, multiple=False):
    each = '<MultipleEmails state="True"></MultipleEmails>' if multiple else ""
    return ('<Step enable="True" id="63" name="Send Mail"><NoInteract state="True"></NoInteract>'
            f'<To UseFoundSet="False"><Calculation>{to}</Calculation></To>{each}'
            '<SendViaSMTP state="True"></SendViaSMTP>'
            '<SMTPServer><Calculation>"127.0.0.1"</Calculation></SMTPServer>'
            f'<SMTPPort><Calculation>{port}</Calculation></SMTPPort>'
            '<SMTPEmailAddress><Calculation>"ann@example.test"</Calculation></SMTPEmailAddress></Step>')


@pytest.mark.parametrize("to, told", [
    ("bob", "0: "),
    # Never: the refusal is for good, and the detail gives the server's reply.
    ("nobody", "1506: The mail server answered the recipient <nobody@example.test> with 550 5.1.1 No such user"),
    # Later: a temporary refusal, which a retry may get past.
    ("later", "1510: The mail server answered the end of the message with 451 4.3.0 Try again later"),
    # Perhaps: the whole message went out, and no answer came, so that it may have been delivered.
    ("hangup", "1511: The connection closed after the whole message was sent and before the mail server answered it"),
])
def test_a_mail_that_a_server_does_not_take_says_whether_it_was_refused_deferred_or_perhaps_sent(
        tessaform, mail_server, to, told):
    tessaform("paste", "db.tfp12", stdin=script("Mail", CAPTURE, send_mail(mail_server.port, f'"{to}@example.test"'),
                                                TOLD))
    assert tessaform("run", "db.tfp12", "Mail").stdout == f"{told}\n"
    assert len(mail_server.messages) == (1 if to == "bob" else 0)


def test_a_multiple_send_that_fails_says_how_many_of_its_mails_went_out(tessaform, mail_server):
    tessaform.load("t", [["Name"], ["bob"], ["cy"], ["nobody"], ["dan"]])
    tessaform("paste", "db.tfp12", stdin=script(
        "Mails", GO_TO_T, CAPTURE, send_mail(mail_server.port, 't::Name &amp; "@example.test"', multiple=True), TOLD))
    assert tessaform("run", "db.tfp12", "Mails").stdout == (
        "1506: The mail server answered the recipient <nobody@example.test> with 550 5.1.1 No such user; 2 mails of "
        "the found set went out before this one, and none after it\n")
    assert len(mail_server.messages) == 2


PEERS = pathlib.Path(__file__).resolve().parents[1] / "support/datacore/peers"


@pytest.fixture
def model_server(tmp_path):
    """The stand-in for the model providers that the kit's own tests use (LLMPeer.h), on 127.0.0.1; gives its port."""
    folder = tmp_path / "model-server"
    folder.mkdir()
    peer = subprocess.Popen([sys.executable, PEERS / "llm_peer.py", folder, "sk-test"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, encoding="utf-8")
    yield int(peer.stdout.readline())
    peer.stdin.close()
    peer.wait(30)


def ai_account(port):
    return ('<Step enable="True" id="212" name="Set AI Account"><LLMType value="Other"/><SetLLMAccount><AccountName>'
            '<Calculation>"AI"</Calculation></AccountName><Endpoint><Calculation>'
            f'"http://127.0.0.1:{port}/v1/"</Calculation></Endpoint><AccessAPIKey><Calculation>"sk-test"</Calculation>'
            '</AccessAPIKey></SetLLMAccount></Step>')


def model_response(prompt):
    return ('<Step enable="True" id="220" name="Get Model Response"><Stream state="True"/><LLMRequestWithTools>'
            '<AccountName><Calculation>"AI"</Calculation></AccountName><Model><Calculation>"m"</Calculation></Model>'
            f'<UserPrompt><Calculation>"{prompt}"</Calculation></UserPrompt></LLMRequestWithTools><Field>$r</Field>'
            '</Step>')


def embedding(text):
    return ('<Step enable="True" id="215" name="Insert Embedding"><LLMEmbedding><AccountName><Calculation>"AI"'
            '</Calculation></AccountName><Model><Calculation>"embed-1"</Calculation></Model><InputText><Calculation>'
            f'"{text}"</Calculation></InputText></LLMEmbedding><Field>$r</Field></Step>')


ANSWERED = ('<Step enable="True" id="103" name="Exit Script"><Calculation>Get(LastError) &amp; ": " &amp; $r &amp; '
            '" / " &amp; Get(LastErrorDetail)</Calculation></Step>')


@pytest.mark.parametrize("step, told", [
    (model_response("one two"), "0: Echo: one two / "),
    # A stream that ends cleanly before any event marks its end is an answer cut short; what came of it stays.
    (model_response("[unfinished] one two"),
     "882: Echo: [unfinished] one two / The answer ends before any event marks its end."),
    (embedding("ab"), "0: [2.0,1.0,1.0,0.5] / "),
    # An answer cut in mid-body is the provider's failure, as the steps report every failure of the kit.
    (embedding("a [cut]"), "882:  / transfer closed with .+ bytes remaining to read"),
], ids=["streamed", "streamed and unfinished", "embedding", "embedding cut"])
def test_a_model_answer_cut_short_fails_its_step_as_the_providers_failure(tessaform, model_server, step, told):
    tessaform("paste", "db.tfp12", stdin=script("Ask", CAPTURE, ai_account(model_server), step, ANSWERED))
    printed = tessaform("run", "db.tfp12", "Ask").stdout
    assert re.fullmatch(re.escape(told).replace(re.escape(".+"), ".+") + "\n", printed), printed
