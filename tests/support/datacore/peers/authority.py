"""Fills the folder named by the argument with a test authority and server certificates for 127.0.0.1."""

import datetime
import ipaddress
import pathlib
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import NameOID

PEM = serialization.Encoding.PEM
LOOPBACK = x509.IPAddress(ipaddress.ip_address("127.0.0.1"))


def key_pem(key):
    return key.private_bytes(PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())


def make(name, issuer=None, host=None, days=30):
    """Returns a certificate and its key; without a host it is an authority's, without an issuer self-signed."""
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    now = datetime.datetime.utcnow()
    builder = (
        x509.CertificateBuilder()
        .subject_name(subject)
        .issuer_name(issuer[0].subject if issuer else subject)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(days=10))
        .not_valid_after(now + datetime.timedelta(days=days))
        .add_extension(x509.BasicConstraints(ca=host is None, path_length=None), critical=True)
    )
    if host:
        builder = builder.add_extension(x509.SubjectAlternativeName([host]), critical=False)
    return builder.sign(issuer[1] if issuer else key, hashes.SHA256()), key


folder = pathlib.Path(sys.argv[1])
authority = make("Test Authority")
(folder / "ca-certificates.crt").write_bytes(authority[0].public_bytes(PEM))
for name, arguments in {
    "trusted": dict(issuer=authority, host=LOOPBACK),
    "untrusted": dict(issuer=make("Another Authority"), host=LOOPBACK),
    "misnamed": dict(issuer=authority, host=x509.DNSName("elsewhere.test")),
    "expired": dict(issuer=authority, host=LOOPBACK, days=-1),
    "selfsigned": dict(host=LOOPBACK),
}.items():
    certificate, key = make(name, **arguments)
    (folder / f"{name}.pem").write_bytes(certificate.public_bytes(PEM) + key_pem(key))
(folder / "account.key").write_bytes(key_pem(rsa.generate_private_key(65537, 2048)))
