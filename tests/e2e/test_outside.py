"""What a script brings in from other machines: the words of a mail server."""

import signal
import socket
import threading
import time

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
