#!/usr/bin/python3
# Makes a self-signed RSA certificate and its key for the TLS test servers:
#   make_cert.py CERT KEY [--cn NAME] [--days-from N] [--days-to N]
# The validity runs from now + days-from to now + days-to (negative values lie in the past), so
# that an expired certificate is one call away.
import argparse
import datetime

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cert")
    parser.add_argument("key")
    parser.add_argument("--cn", default="127.0.0.1")
    parser.add_argument("--days-from", type=int, default=-1)
    parser.add_argument("--days-to", type=int, default=30)
    args = parser.parse_args()

    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, args.cn),
                      x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Test server")])
    now = datetime.datetime.utcnow()
    import ipaddress
    try:
        alt = x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address(args.cn))])
    except ValueError:
        alt = x509.SubjectAlternativeName([x509.DNSName(args.cn)])
    cert = (x509.CertificateBuilder()
            .subject_name(name).issuer_name(name)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now + datetime.timedelta(days=args.days_from))
            .not_valid_after(now + datetime.timedelta(days=args.days_to))
            .add_extension(alt, critical=False)
            .sign(key, hashes.SHA256()))
    with open(args.cert, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(args.key, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))


if __name__ == "__main__":
    main()
