#!/usr/bin/env python3
"""Accounted jobs from the print dialog to the printer.

printdialog loads the HueGuardPDE plug-in, shows its panel, applies a user's choices (in the panel
and in its settings dialogs) and saves the print settings; jobfilter turns them into the PJL
accounting header, which is compared byte for byte with a small expected file (the date, time and
address lines by pattern: they come from the clock and the machine). One job is printed with
`printdialog --print` through a private cupsd (the end-to-end suite's harness), with the job-type
panel's settings in the same job when that plug-in is built, and the installed layout is checked.

Usage: printdialog_jobs.py --printdialog PATH --plugin BUNDLE [--other-plugin BUNDLE] --jobfilter PATH
                           --ppd-dir DIR --build DIR --plugin-dir DIR [unittest arguments]
The expected files hold passwords scrambled with the default key; ZT_XSP_KEY names another one.
Exits 77 (skipped) only when every test that ran was skipped (cupsd cannot start here).
"""

import dataclasses
import os
import pwd
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import dialogharness as d  # noqa: E402
import e2e_cups as e2e  # noqa: E402

DATA = os.path.join(HERE, "data")
EXPECTED = os.path.join(DATA, "expected")
ARGS = None
P = e2e.P

# What the machine and the clock decide, in the header lines that carry them.
DATE_LINE = re.compile(rb"^@PJL COMMENT DATE=(\d\d/\d\d/\d{4})$", re.M)
TIME_LINE = re.compile(rb"^@PJL COMMENT TIME=(\d\d:\d\d:\d\d)$", re.M)
ADDRESS_LINE = re.compile(rb'^@PJL SET JOBATTR="@HOAD=(I[0-9A-F]{8})"$', re.M)


@dataclasses.dataclass(frozen=True)
class DialogJob:
    name: str           # expected header file data/expected/<name>.pjl
    ppd: str
    user: str           # the CUPS user of the job
    title: str
    actions: tuple      # printdialog actions after the panel is chosen
    password: str = ""  # the password typed, for other scrambler keys than the default


JOBS = (
    # User mode: the owner is the account ID given in the user settings, with group and password.
    # The comma of the group travels in slash-decimal form and reaches the printer as typed.
    DialogJob("user_specified", e2e.ORDINARY, "alice", "Quarterly report",
              ("--click", "settings", "--choose", "userDialogAccountMode=Specified user ID",
               "--type", "userInputUserID=acct-7", "--type", "userGroupID=sales,east",
               "--type", "userPassword=4711", "--click", "userOK"), password="4711"),
    # Administrator mode charged to the login name, that is the job's CUPS user, with the shared
    # group of the administrator settings and no password.
    DialogJob("admin_login", e2e.ORDINARY, "alice", "Quarterly report",
              ("--choose", "hueGuardMode=Administrator mode", "--click", "settings",
               "--type", "adminGroupID=finance", "--click", "adminOK")),
)
# The job-type panel's choices for the printed job, and the held-job lines that follow the
# accounting lines in its header.
HELD_ACTIONS = ("--panel", "Job Type", "--choose", "jobType=Secure print", "--type", "userName=bob",
                "--type", "password=1234", "--type", "documentName=Payroll")
HELD_PASSWORD = "1234"


def normalised(header):
    """The header with the clock's and the machine's values replaced by the expected files' marks."""
    header = DATE_LINE.sub(b"@PJL COMMENT DATE=<date>", header)
    header = TIME_LINE.sub(b"@PJL COMMENT TIME=<time>", header)
    return ADDRESS_LINE.sub(b'@PJL SET JOBATTR="@HOAD=<address>"', header)


def login_names():
    names = {pwd.getpwuid(os.getuid()).pw_name}
    try:
        names.add(os.getlogin())
    except OSError:
        pass
    return sorted(names)


class Machine:
    """A home, empty preference folders, a computer name and an administrator group of the test's,
    so that neither the machine's settings nor its users change what the dialog writes."""

    def __init__(self, tmpdir, plugins):
        self.tmpdir = tmpdir
        self.plugins = d.plugin_folder(tmpdir, plugins)
        self.groups = os.path.join(tmpdir, "group")
        with open(self.groups, "w") as f:
            f.write("admin:x:80:" + ",".join(login_names()) + "\n")

    def env(self, base=None):
        env = dict(base if base is not None else os.environ)
        env.update(HOME=self.tmpdir, ZT_HELP_OPENER="", ZT_MACHINE_INFO=os.path.join(DATA, "machine-info"),
                   ZT_GROUP_FILE=self.groups, ZT_ADMIN_GROUP="admin",
                   ZT_PREFERENCES_SYSTEM_DIR=os.path.join(self.tmpdir, "prefs-all"),
                   ZT_PREFERENCES_USER_DIR=os.path.join(self.tmpdir, "prefs-user"))
        return env


def run_printdialog(args, env, check=True):
    return d.run_printdialog(ARGS.printdialog, args, env, check)


def panel_actions(job):
    return ("--panel", "Job Accounting") + job.actions


class DialogToFilterTest(d.DialogTestCase):
    """printdialog --options, then jobfilter with those options, as CUPS would run it."""

    PREFIX = "zt-hueguard-"

    @classmethod
    def prepare(cls):
        cls.machine = Machine(cls.tmp.name, [ARGS.plugin])

    def options(self, job):
        r = run_printdialog(["--plugins", self.machine.plugins, "--ppd", os.path.join(ARGS.ppd_dir, job.ppd)]
                            + list(panel_actions(job)) + ["--options"], self.machine.env())
        return d.dialog_options(self, r)

    def test_accounting_header(self):
        for job in JOBS:
            with self.subTest(job=job.name):
                options = self.options(job)
                settings = dict(options)
                filter_job = e2e.Job(job.name, job.ppd, job.user, job.title, options)
                out = e2e.run_jobfilter(filter_job, e2e.read(e2e.FIXTURE), self.tmp.name)
                address = settings[P + "JBAIPAddressStringTicket"]
                expected = d.expected_header(EXPECTED, job)
                if not address:  # a machine without an IPv4 address sends none
                    expected = expected.replace(b'@PJL SET JOBATTR="@HOAD=<address>"\n', b"")
                header = d.check_stream(self, out, expected, job.name, normalised)
                # The clock's and the machine's lines carry what the dialog wrote.
                self.assertEqual(DATE_LINE.search(header).group(1).decode(),
                                 settings[P + "JBADateStringTicket"])
                self.assertEqual(TIME_LINE.search(header).group(1).decode(),
                                 settings[P + "JBATimeStringTicket"])
                if address:
                    self.assertEqual(ADDRESS_LINE.search(header).group(1).decode(), address)

    def test_summary_stars_the_password(self):
        job = JOBS[0]
        r = run_printdialog(["--plugins", self.machine.plugins, "--ppd", os.path.join(ARGS.ppd_dir, job.ppd)]
                            + list(panel_actions(job)) + ["--summary"], self.machine.env())
        self.assertEqual(r.stdout, "Job Accounting\n  Accounting mode: User mode\n  Group ID: sales,east\n"
                                   "  Job owner: Specified user ID\n  User ID: acct-7\n  Password: ****\n")
        self.assertNotIn("4711", r.stdout + r.stderr)

    def test_a_refused_confirmation_keeps_the_dialog_open(self):
        # The specified ID is emptied: the alert, then Cancel brings back what the dialog opened with.
        r = run_printdialog(["--plugins", self.machine.plugins, "--ppd",
                             os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
                             "--panel", "Job Accounting", "--click", "settings",
                             "--choose", "userDialogAccountMode=Specified user ID",
                             "--type", "userInputUserID=",
                             "--click", "userOK", "--answer", "OK", "--click", "userCancel", "--options"],
                            self.machine.env())
        self.assertIn("Enter a user ID, or choose the login name as the job owner.", r.stderr)
        self.assertIn(P + "JBAUserIDListCtrlTicket=1\n", r.stdout)
        self.assertIn(P + "JBAUserIDTextEditTicket=UnknownUser\n", r.stdout)


class CupsdPrintTest(e2e.CupsTestCase):
    """printdialog --print to a queue of the private cupsd; the device file gets the accounted job,
    with the job-type panel's held-job commands after the accounting ones when that panel is there."""

    @classmethod
    def prepare(cls):
        cls.machine = Machine(cls.tmp.name,
                              [ARGS.plugin] + ([ARGS.other_plugin] if ARGS.other_plugin else []))
        cls.device = cls.server.add_queue("accounted", os.path.join(ARGS.ppd_dir, e2e.ORDINARY))

    def test_accounted_job_reaches_the_printer(self):
        job = JOBS[0]
        actions = list(panel_actions(job))
        if ARGS.other_plugin:
            actions += HELD_ACTIONS
        r = run_printdialog(["--plugins", self.machine.plugins, "-d", "accounted"] + actions
                            + ["--print", e2e.FIXTURE, "-t", job.title], self.machine.env(self.server.env()))
        self.finished(d.request_id(self, r, "accounted"))
        expected = d.expected_header(EXPECTED, job)
        if ARGS.other_plugin:
            held = d.with_key(e2e.read(os.path.join(EXPECTED, "held_after_accounting.pjl")), [HELD_PASSWORD])
            expected = expected.replace(b"@PJL ENTER LANGUAGE=POSTSCRIPT\n", held)
        d.check_stream(self, e2e.read(self.device), expected, job.name, normalised)


class InstallTest(unittest.TestCase):
    """cmake --install puts the bundle where printdialog looks for plug-ins."""

    def test_installed_bundle_loads(self):
        with tempfile.TemporaryDirectory(prefix="zt-hueguard-install-") as root:
            lproj = "Resources/English.lproj/"
            bundle = d.installed_bundle(self, ARGS, root, "HueGuardPDE", (
                "Info.plist", "Linux/HueGuardPDE.so", lproj + "JobAuthentication.nib",
                lproj + "JobAuthenticationManaged.nib", lproj + "Localizable.strings",
                lproj + "Localizable2.strings", lproj + "JobAccountHelp/JBA.html",
                lproj + "JobAccountHelp/ZentroJobAccountHelp/JBA.html",
                lproj + "JobAccountHelp/ZentroJobAccountHelp/AdminModeDialog.html",
                lproj + "JobAccountHelp/ZentroJobAccountHelp/UserModeDialog.html"))
            machine = Machine(root, [])
            r = run_printdialog(["--plugins", root + ARGS.plugin_dir, "--ppd",
                                 os.path.join(ARGS.ppd_dir, e2e.ORDINARY), "--show", "Job Accounting",
                                 "--help-button", "--summary"], machine.env())
            self.assertIn('panel "Job Accounting" (com.zentro.print.pde.ZentroFCHueGuard)', r.stdout)
            self.assertIn("Job Accounting\n  Accounting mode: User mode\n  Job owner: Login name\n", r.stdout)
            self.assertIn("Help: " + os.path.realpath(os.path.join(bundle, lproj))
                          + "/JobAccountHelp/ZentroJobAccountHelp/JBA.html\n", r.stderr)


def main():
    global ARGS
    ARGS, rest = d.parse_arguments(__doc__.splitlines()[0], optional=("--other-plugin",))
    sys.exit(e2e.run_tests(rest))


if __name__ == "__main__":
    main()
