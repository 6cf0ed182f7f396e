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

import dataclasses
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import dialogharness as d  # noqa: E402
import e2e_cups as e2e  # noqa: E402

EXPECTED = os.path.join(HERE, "data", "expected")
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


def run_printdialog(args, home, check=True):
    """printdialog with a home of the test's."""
    return d.run_printdialog(ARGS.printdialog, args, dict(os.environ, HOME=home), check)


def panel_actions(job):
    return ("--panel", "Job Type") + job.actions


class DialogToFilterTest(d.DialogTestCase):
    """printdialog --options, then jobfilter with those options, as CUPS would run it."""

    PREFIX = "zt-securejob-"

    @classmethod
    def prepare(cls):
        cls.plugins = d.plugin_folder(cls.tmp.name, [ARGS.plugin])

    def options(self, job):
        r = run_printdialog(["--plugins", self.plugins, "--ppd", os.path.join(ARGS.ppd_dir, job.ppd)]
                            + list(panel_actions(job)) + ["--options"], self.tmp.name)
        return d.dialog_options(self, r)

    def test_held_job_header(self):
        for job in JOBS:
            with self.subTest(job=job.name):
                options = self.options(job)
                filter_job = e2e.Job(job.name, job.ppd, "alice", job.title, options)
                out = e2e.run_jobfilter(filter_job, e2e.read(e2e.FIXTURE), self.tmp.name)
                d.check_stream(self, out, d.expected_header(EXPECTED, job), job.name)

    def test_refusal_writes_nothing(self):
        # A proof job without a user name: the panel's alert, status 1 and no settings.
        r = run_printdialog(["--plugins", self.plugins, "--ppd", os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "--panel", "Job Type", "--choose", "jobType=Proof print", "--options"],
                            self.tmp.name, check=False)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "")
        self.assertIn("Enter a user name.", r.stderr)

    def test_without_the_hard_disk_every_job_prints_normally(self):
        r = run_printdialog(["--plugins", self.plugins, "--ppd", os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "-o", "ZTHardDisk=False", "--show", "Job Type", "--options"], self.tmp.name)
        self.assertIn('popup #jobType "Normal print" [*Normal print* | Secure print | Proof print | '
                      'Public mailbox] (disabled)', r.stdout)
        self.assertIn(e2e.P + "PrintType=1\n", r.stdout)
        # Choosing a held job there cannot be done: the run stops and writes no settings.
        r = run_printdialog(["--plugins", self.plugins, "--ppd", os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "-o", "ZTHardDisk=False", "--panel", "Job Type",
                             "--choose", "jobType=Secure print",
                             "--options"], self.tmp.name, check=False)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "")
        self.assertIn('the pop-up "jobType" cannot choose "Secure print"', r.stderr)


class CupsdPrintTest(e2e.CupsTestCase):
    """printdialog --print to a queue of the private cupsd; the device file gets the held job."""

    @classmethod
    def prepare(cls):
        cls.plugins = d.plugin_folder(cls.tmp.name, [ARGS.plugin])
        cls.device = cls.server.add_queue("secure", os.path.join(ARGS.ppd_dir, e2e.ORDINARY))

    def test_secure_job_reaches_the_printer(self):
        job = JOBS[0]
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", self.plugins, "-d", "secure"]
                              + list(panel_actions(job)) + ["--print", e2e.FIXTURE, "-t", job.title],
                              self.server.env())
        self.finished(d.request_id(self, r, "secure"))
        d.check_stream(self, e2e.read(self.device), d.expected_header(EXPECTED, job), job.name)


class InstallTest(unittest.TestCase):
    """cmake --install puts the bundle where printdialog looks for plug-ins."""

    def test_installed_bundle_loads(self):
        with tempfile.TemporaryDirectory(prefix="zt-securejob-install-") as root:
            d.installed_bundle(self, ARGS, root, "SecureJobPDE", (
                "Info.plist", "Linux/SecureJobPDE.so", "Resources/English.lproj/SecurePrint.nib",
                "Resources/English.lproj/MailboxPrint.nib", "Resources/English.lproj/Localizable.strings",
                "Resources/English.lproj/SecureJobHelp/ZentroSecurePrintHelp/SecureJobType.html"))
            r = run_printdialog(["--plugins", root + ARGS.plugin_dir, "--ppd",
                                 os.path.join(ARGS.ppd_dir, e2e.ORDINARY), "--show", "Job Type", "--summary"],
                                root)
            self.assertIn('panel "Job Type" (com.zentro.print.pde.ZentroFCJobType)', r.stdout)
            self.assertIn("Job Type\n  Job type: Normal print\n", r.stdout)


def main():
    global ARGS
    ARGS, rest = d.parse_arguments(__doc__.splitlines()[0])
    sys.exit(e2e.run_tests(rest))


if __name__ == "__main__":
    main()
