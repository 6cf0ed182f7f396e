"""The print dialog's side of the end-to-end harness, for the panels' job scripts.

A panel's script runs `printdialog` with the built plug-in, takes the print settings it writes
(`--options`) to jobfilter or prints through a private cupsd (`--print`), and compares the PJL
header with a small expected file. The expected files hold passwords scrambled with DEFAULT_KEY;
with another key in ZT_XSP_KEY they are scrambled anew before the comparison.
"""

import argparse
import atexit
import base64
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import e2e_cups as e2e

DEFAULT_KEY = "zT7q"  # the key the expected files were written with


def parse_arguments(description, optional=()):
    """The script's paths (made absolute; the optional ones "" when not given) and the arguments
    left for unittest. jobfilter and the PPD folder are handed to the end-to-end suite."""
    parser = argparse.ArgumentParser(description=description)
    for name in ("--printdialog", "--plugin", "--jobfilter", "--ppd-dir", "--build", "--plugin-dir"):
        parser.add_argument(name, required=True)
    for name in optional:
        parser.add_argument(name, default="")
    args, rest = parser.parse_known_args()
    for name in ("printdialog", "plugin", "jobfilter", "ppd_dir", "build") + tuple(
            name[2:].replace("-", "_") for name in optional):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    e2e.JOBFILTER = args.jobfilter
    e2e.PPD_DIR = args.ppd_dir
    return args, rest


def scrambled(password, key):
    data = bytes(b ^ ord(key[i % 4]) for i, b in enumerate(password.encode()))
    return base64.b64encode(data)


def with_key(data, passwords):
    """Expected bytes with the given passwords scrambled under the key in force."""
    key = os.environ.get("ZT_XSP_KEY", DEFAULT_KEY)
    for password in passwords:
        if password and key != DEFAULT_KEY:
            data = data.replace(scrambled(password, DEFAULT_KEY), scrambled(password, key))
    return data


def expected_header(folder, job):
    """The expected header file <job.name>.pjl of the folder, with the job's password under the key."""
    return with_key(e2e.read(os.path.join(folder, job.name + ".pjl")), [job.password])


class DialogTestCase(unittest.TestCase):
    """A test class with a temporary folder of its own, `tmp` (named after PREFIX)."""

    PREFIX = "zt-dialog-"

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix=cls.PREFIX)
        cls.prepare()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def prepare(cls):
        pass


def plugin_folder(tmpdir, bundles):
    """A plug-in folder holding links to the given bundles only, so that no other panel adds settings."""
    path = os.path.join(tmpdir, "plugins")
    os.makedirs(path, exist_ok=True)
    for bundle in bundles:
        link = os.path.join(path, os.path.basename(bundle))
        if not os.path.lexists(link):
            os.symlink(bundle, link)
    return path


_ALL_USERS = []


def all_users_folder():
    """A private all-users preferences folder for the tests of this process, so that defaults an
    administrator saved on this machine never change what a test's dialog starts from."""
    if not _ALL_USERS:
        _ALL_USERS.append(tempfile.mkdtemp(prefix="zt-all-users-"))
        atexit.register(shutil.rmtree, _ALL_USERS[0], True)
    return _ALL_USERS[0]


def run_printdialog(printdialog, args, env, check=True):
    """printdialog with the arguments in the given environment, help pages not opened."""
    env = dict(env)
    env.setdefault("ZT_HELP_OPENER", "")
    env.setdefault("ZT_PREFERENCES_SYSTEM_DIR", all_users_folder())
    r = subprocess.run([printdialog] + list(args), capture_output=True, text=True, env=env, timeout=120)
    if check and r.returncode != 0:
        raise AssertionError(f"printdialog {' '.join(args)} exited {r.returncode}:\n{r.stdout}\n{r.stderr}")
    return r


def dialog_options(test, r):
    """The (name, value) pairs that `printdialog --options` wrote; it must not have complained."""
    test.assertEqual(r.stderr, "", "printdialog complained")
    return tuple((name, value) for name, _, value in (line.partition("=") for line in r.stdout.splitlines()))


def request_id(test, r, queue):
    """The job id that `printdialog --print` reported for the queue."""
    m = re.search(rf"request id is {re.escape(queue)}-(\d+)", r.stdout)
    test.assertIsNotNone(m, r.stdout + r.stderr)
    return int(m.group(1))


def check_stream(test, out, expected, name, normalised=lambda header: header):
    """A jobfilter stream: its PJL header, as `normalised` makes it, is the expected file `name`
    byte for byte, and the job's PostScript follows. Returns the header as it came."""
    header, postscript, _ = e2e.split_output(out)
    actual = normalised(header)
    test.assertEqual(actual, expected, e2e.diff_bytes(expected, actual, name + ".pjl"))
    test.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])
    return header


def installed_bundle(test, args, root, name, parts):
    """`cmake --install` of the script's build under root; the installed bundle's Contents folder,
    which must hold the given parts."""
    subprocess.run(["cmake", "--install", args.build], check=True, capture_output=True,
                   env=dict(os.environ, DESTDIR=root))
    contents = root + args.plugin_dir + "/" + name + ".plugin/Contents"
    for part in parts:
        test.assertTrue(os.path.isfile(os.path.join(contents, part)), part)
    return contents
