#!/usr/bin/python3
# A throw-away FTP server for the tests: serves one folder on 127.0.0.1 to a named user with
# every permission, to "norename" without the right to rename, to "nochmod" without the right to
# change modes, and to anonymous users
# read-only. Prints "PORT <n>" when it is ready and "LOGIN <user> <password>" for every
# successful log-in, so the tests can check what was sent.
import argparse
import random
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class RecordingAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        DummyAuthorizer.validate_authentication(self, username, password, handler)
        print("LOGIN %s %s" % (username, password), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--throttle", type=int, default=0, help="bytes per second in each direction")
    parser.add_argument("--dot-entries", action="store_true",
                        help='list "." and ".." in every folder, as many Unix servers do')
    parser.add_argument("--disk-full", action="store_true",
                        help="answer every upload with 552, as a server whose disk is full")
    args = parser.parse_args()

    if args.dot_entries:
        from pyftpdlib.filesystems import AbstractedFS
        plain_listdir = AbstractedFS.listdir
        AbstractedFS.listdir = lambda self, path: [".", ".."] + plain_listdir(self, path)

    authorizer = RecordingAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    # Can store and delete but not rename: for the fallback of the safe upload.
    authorizer.add_user("norename", args.password, args.root, perm="elradwMT")
    # Can store and rename but not change modes: a refused SITE CHMOD.
    authorizer.add_user("nochmod", args.password, args.root, perm="elradfmwT")
    authorizer.add_anonymous(args.root, perm="elr")

    handler = FTPHandler
    if args.disk_full:
        class DiskFullHandler(FTPHandler):
            def ftp_STOR(self, file, mode='w'):
                self.respond("552 Requested file action aborted. Exceeded storage allocation.")
        handler = DiskFullHandler
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    first = random.randrange(40000, 59000)
    handler.passive_ports = range(first, first + 200)
    if args.throttle > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    logging_off = __import__("logging")
    logging_off.basicConfig(level=logging_off.WARNING, stream=sys.stderr)
    main()
