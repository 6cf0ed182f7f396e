#!/usr/bin/env python3
"""Held jobs from the print dialog to the printer.

printdialog loads the SecureJobPDE plug-in, shows its panel, applies a user's choices and saves
the print settings; jobfilter turns them into the PJL header. The header of each job is compared
byte for byte with a small expected file. One job is printed with `printdialog --print` through a
private cupsd (the end-to-end suite's harness), and the installed layout is checked.

Usage: printdialog_jobs.py --printdialog PATH --plugin BUNDLE --jobfilter PATH --ppd-dir DIR
                           --build DIR --plugin-dir DIR [unittest arguments]
The expected files hold passwords scrambled with the default key; ZT_XSP_KEY names another one.
Exits 77 (skipped) only when every test that ran was skipped (cupsd cannot start here).
"""

import argparse
import base64
import dataclasses
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import cupsharness as h  # noqa: E402
import e2e_cups as e2e  # noqa: E402

EXPECTED = os.path.join(HERE, "data", "expected")
DEFAULT_KEY = "zT7q"  # the key the expected files were written with
ARGS = None


@dataclasses.dataclass(frozen=True)
class DialogJob:
    name: str           # expected header file data/expected/<name>.pjl
    ppd: str
    title: str
    actions: tuple      # printdialog actions after the panel is shown
    password: str = ""  # the password typed, for other scrambler keys than the default


JOBS = (
    # The default interface: "Secure print" holds the job in the private mailbox under a password.
    DialogJob("secure", e2e.ORDINARY, "Budget 2026",
              ("--choose", "jobType=Secure print", "--type", "userName=bob", "--type", "password=4711",
               "--type", "documentName=Payroll"), password="4711"),
    # A proof job named after its title.
    DialogJob("proof", e2e.ORDINARY, "Q3 report",
              ("--choose", "jobType=Proof print", "--type", "userName=ann",
               "--choose", "documentNameType=Use the job title")),
    # A public-mailbox job; the apostrophe travels in slash-decimal form.
    DialogJob("public", e2e.ORDINARY, "Budget 2026",
              ("--choose", "jobType=Public mailbox", "--type", "userName=o'brien",
               "--type", "documentName=Form A-12")),
    # The mailbox interface of the CP7000 offers the printer's own secured print.
    DialogJob("secured_mailbox", e2e.DECOMP, "Budget 2026",
              ("--choose", "jobType=Secure print", "--type", "userName=bob", "--type", "password=1234",
               "--type", "documentName=Memo"), password="1234"),
)


def scrambled(password, key):
    data = bytes(b ^ ord(key[i % 4]) for i, b in enumerate(password.encode()))
    return base64.b64encode(data)


def expected_header(job):
    data = e2e.read(os.path.join(EXPECTED, job.name + ".pjl"))
    key = os.environ.get("ZT_XSP_KEY", DEFAULT_KEY)
    if job.password and key != DEFAULT_KEY:
        data = data.replace(scrambled(job.password, DEFAULT_KEY), scrambled(job.password, key))
    return data


class PluginFolder:
    """A plug-in folder that holds only SecureJobPDE, so that no other panel adds settings."""

    def __init__(self, tmpdir):
        self.path = os.path.join(tmpdir, "plugins")
        os.makedirs(self.path, exist_ok=True)
        link = os.path.join(self.path, os.path.basename(ARGS.plugin))
        if not os.path.lexists(link):
            os.symlink(ARGS.plugin, link)


def run_printdialog(args, env=None, check=True):
    base = {k: v for k, v in os.environ.items()}
    base.update(env or {})
    base.setdefault("ZT_HELP_OPENER", "")
    r = subprocess.run([ARGS.printdialog] + list(args), capture_output=True, text=True, env=base, timeout=120)
    if check and r.returncode != 0:
        raise AssertionError(f"printdialog {' '.join(args)} exited {r.returncode}:\n{r.stdout}\n{r.stderr}")
    return r


def panel_actions(job):
    return ("--panel", "Job Type") + job.actions


class DialogToFilterTest(unittest.TestCase):
    """printdialog --options, then jobfilter with those options, as CUPS would run it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zt-securejob-")
        cls.plugins = PluginFolder(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def options(self, job):
        r = run_printdialog(["--plugins", self.plugins.path, "--ppd", os.path.join(ARGS.ppd_dir, job.ppd)]
                            + list(panel_actions(job)) + ["--options"],
                            env={"HOME": self.tmp.name})
        self.assertEqual(r.stderr, "", "printdialog complained")
        options = []
        for line in r.stdout.splitlines():
            name, _, value = line.partition("=")
            options.append((name, value))
        return tuple(options)

    def test_held_job_header(self):
        for job in JOBS:
            with self.subTest(job=job.name):
                options = self.options(job)
                filter_job = e2e.Job(job.name, job.ppd, "alice", job.title, options)
                out = e2e.run_jobfilter(filter_job, e2e.read(e2e.FIXTURE), self.tmp.name)
                header, postscript, _ = e2e.split_output(out)
                expected = expected_header(job)
                self.assertEqual(header, expected, e2e.diff_bytes(expected, header, job.name + ".pjl"))
                self.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])

    def test_refusal_writes_nothing(self):
        # A proof job without a user name: the panel's alert, status 1 and no settings.
        r = run_printdialog(["--plugins", self.plugins.path, "--ppd", os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "--panel", "Job Type", "--choose", "jobType=Proof print", "--options"],
                            env={"HOME": self.tmp.name}, check=False)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "")
        self.assertIn("Enter a user name.", r.stderr)

    def test_without_the_hard_disk_every_job_prints_normally(self):
        r = run_printdialog(["--plugins", self.plugins.path, "--ppd", os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "-o", "ZTHardDisk=False", "--show", "Job Type", "--choose", "jobType=Secure print",
                             "--options"], env={"HOME": self.tmp.name}, check=False)
        self.assertIn('popup #jobType "Normal print" [*Normal print* | Secure print | Proof print | '
                      'Public mailbox] (disabled)', r.stdout)
        self.assertIn("com.zentro.print.printsettings.PrintType=1\n", r.stdout)


class CupsdPrintTest(e2e.CupsTestCase):
    """printdialog --print to a queue of the private cupsd; the device file gets the held job."""

    @classmethod
    def prepare(cls):
        cls.plugins = PluginFolder(cls.tmp.name)
        cls.device = cls.server.add_queue("secure", os.path.join(ARGS.ppd_dir, e2e.ORDINARY))

    def test_secure_job_reaches_the_printer(self):
        job = JOBS[0]
        r = run_printdialog(["--plugins", self.plugins.path, "-d", "secure"] + list(panel_actions(job))
                            + ["--print", e2e.FIXTURE, "-t", job.title], env=self.server.env())
        m = re.search(r"request id is secure-(\d+)", r.stdout)
        self.assertIsNotNone(m, r.stdout + r.stderr)
        self.finished(int(m.group(1)))
        header, postscript, _ = e2e.split_output(e2e.read(self.device))
        expected = expected_header(job)
        self.assertEqual(header, expected, e2e.diff_bytes(expected, header, job.name + ".pjl"))
        self.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])


class InstallTest(unittest.TestCase):
    """cmake --install puts the bundle where printdialog looks for plug-ins."""

    def test_installed_bundle_loads(self):
        with tempfile.TemporaryDirectory(prefix="zt-securejob-install-") as root:
            env = dict(os.environ, DESTDIR=root)
            subprocess.run(["cmake", "--install", ARGS.build], check=True, capture_output=True, env=env)
            bundle = root + ARGS.plugin_dir + "/SecureJobPDE.plugin/Contents"
            for part in ("Info.plist", "Linux/SecureJobPDE.so", "Resources/English.lproj/SecurePrint.nib",
                         "Resources/English.lproj/MailboxPrint.nib", "Resources/English.lproj/Localizable.strings",
                         "Resources/English.lproj/SecureJobHelp/ZentroSecurePrintHelp/SecureJobType.html"):
                self.assertTrue(os.path.isfile(os.path.join(bundle, part)), part)
            r = run_printdialog(["--plugins", root + ARGS.plugin_dir, "--ppd",
                                 os.path.join(ARGS.ppd_dir, e2e.ORDINARY), "--show", "Job Type", "--summary"],
                                env={"HOME": root})
            self.assertIn('panel "Job Type" (com.zentro.print.pde.ZentroFCJobType)', r.stdout)
            self.assertIn("Job Type\n  Job type: Normal print\n", r.stdout)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--printdialog", "--plugin", "--jobfilter", "--ppd-dir", "--build", "--plugin-dir"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("printdialog", "plugin", "jobfilter", "ppd_dir", "build"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    e2e.JOBFILTER = ARGS.jobfilter
    e2e.PPD_DIR = ARGS.ppd_dir
    sys.exit(e2e.run_tests(rest))


if __name__ == "__main__":
    main()
