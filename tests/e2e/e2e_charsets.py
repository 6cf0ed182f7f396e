#!/usr/bin/env python3
"""Names in the printer's own bytes, and held jobs that cannot keep their hold.

Round trip: printdialog with both panels writes the print settings of a job whose names hold an
accented letter and a comma (so they travel in slash-decimal form, in the character set the panels
write for the PPD) for the CP7000 sample (ISOLatin1) and for a Shift_JIS printer (the CP5000 sample
with *ZTPrinterLanguageEncoding "JIS83-RKSJ"); jobfilter's header, with the clock's and the machine's
lines masked, is compared byte for byte with a small expected file.

Refusal: held jobs whose user name (or password) cannot reach the printer, submitted to queues of a
private cupsd: each ends stopped or aborted, CUPS logs the filter's error line, and the device file
stays empty.

Usage: e2e_charsets.py --printdialog PATH --plugin SECUREJOB_BUNDLE --accounting-plugin HUEGUARD_BUNDLE
                       --jobfilter PATH --ppd-dir DIR --build DIR --plugin-dir DIR [unittest arguments]
Exits 77 (skipped) only when every test that ran was skipped (cupsd cannot start here).
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cupsharness as h  # noqa: E402
import dialogharness as d  # noqa: E402
import e2e_cups as e2e  # noqa: E402

EXPECTED = os.path.join(HERE, "data", "expected")
ARGS = None
P = e2e.P

# Lines the clock and the machine decide.
MASKS = (
    (re.compile(rb"^@PJL COMMENT DATE=.*$", re.M), b"@PJL COMMENT DATE=<date>"),
    (re.compile(rb"^@PJL COMMENT TIME=.*$", re.M), b"@PJL COMMENT TIME=<time>"),
    (re.compile(rb'^@PJL SET JOBATTR="@CNAM=.*$', re.M), b'@PJL SET JOBATTR="@CNAM=<host>"'),
    (re.compile(rb'^@PJL SET JOBATTR="@HOAD=.*\n', re.M), b""),
)

# The job-type panel's secure print and the accounting panel's user mode with an entered ID and group.
ACTIONS = ("--panel", "Job Type", "--choose", "jobType=Secure print", "--type", "userName=Jos\u00e9,A",
           "--type", "password=4711", "--panel", "Job Accounting", "--click", "settings",
           "--choose", "userDialogAccountMode=Specified user ID", "--type", "userInputUserID=Zo\u00eb,1",
           "--type", "userGroupID=caf\u00e9,x", "--click", "userOK")
PASSWORD = "4711"


def masked(header):
    for rx, mark in MASKS:
        header = rx.sub(mark, header)
    return header


def sample_with(tmpdir, name, sample, replacements):
    """A copy of a sample PPD with some of its lines replaced; its path."""
    text = e2e.read(os.path.join(ARGS.ppd_dir, sample)).decode("latin-1")
    for old, new in replacements:
        if old not in text:
            raise AssertionError(f"{sample} has no line {old!r}")
        text = text.replace(old, new)
    path = os.path.join(tmpdir, name)
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    return path


def shift_jis_ppd(tmpdir):
    return sample_with(tmpdir, "zentro-sjis.ppd", e2e.ORDINARY,
                       (('*ZTPrinterLanguageEncoding: "UTF-8"', '*ZTPrinterLanguageEncoding: "JIS83-RKSJ"'),))


def dialog_env(tmpdir):
    env = dict(os.environ, HOME=tmpdir, ZT_HELP_OPENER="",
               ZT_PREFERENCES_SYSTEM_DIR=os.path.join(tmpdir, "prefs-all"),
               ZT_PREFERENCES_USER_DIR=os.path.join(tmpdir, "prefs-user"))
    return env


class DialogToFilterTest(d.DialogTestCase):
    """printdialog --options with both panels, then jobfilter with those options."""

    PREFIX = "zt-charsets-"

    @classmethod
    def prepare(cls):
        cls.plugins = d.plugin_folder(cls.tmp.name, [ARGS.plugin, ARGS.accounting_plugin])
        cls.ppds = {"latin1_names": os.path.join(ARGS.ppd_dir, e2e.DECOMP),
                    "shift_jis_names": shift_jis_ppd(cls.tmp.name)}

    def test_names_reach_the_printer_in_its_bytes(self):
        for name, ppd in self.ppds.items():
            with self.subTest(printer=name):
                r = d.run_printdialog(ARGS.printdialog, ["--plugins", self.plugins, "--ppd", ppd]
                                      + list(ACTIONS) + ["--options"], dialog_env(self.tmp.name))
                options = d.dialog_options(self, r)
                settings = dict(options)
                # The names travel in slash-decimal form, as the panels write a comma.
                for key in ("PrintTypeUserName", "JBAUserIDTextEditTicket", "JBAGroupIDTextEditTicket"):
                    self.assertTrue(settings[P + key].startswith("/"), settings[P + key])
                out = e2e.run_jobfilter(e2e.Job(name, ppd, "alice", "Budget", options), e2e.read(e2e.FIXTURE),
                                        self.tmp.name)
                expected = d.with_key(e2e.read(os.path.join(EXPECTED, name + ".pjl")), [PASSWORD])
                d.check_stream(self, out, expected, name, masked)


class HeldJobRefusalTest(e2e.CupsTestCase):
    """Held jobs that would lose their hold, through the private cupsd: nothing reaches the device."""

    # (queue, PPD builder, options, the field the error line names)
    CASES = (
        # Japanese is not in the CP7000's Latin-1
        ("unrepresentable", lambda tmp: os.path.join(ARGS.ppd_dir, e2e.DECOMP),
         e2e.hold(5, user="\u5c71\u7530"), "PrintTypeUserName"),
        # a proof job whose user name the panel could not write at all
        ("missing", lambda tmp: os.path.join(ARGS.ppd_dir, e2e.ORDINARY),
         ((P + "SecureVersion", "201"), (P + "PrintType", "3"), (P + "DocumentNameType", "1")),
         "PrintTypeUserName"),
        # one character of two UTF-16 code units against a user-name limit of one: too long
        ("too_long", lambda tmp: sample_with(tmp, "tiny-limits.ppd", e2e.ORDINARY, (
            ('*ZTPTUserIDLimit: "Byte,1,8"', '*ZTPTUserIDLimit: "Char,1,1"'),)),
         e2e.hold(4, user="\U0001F600"), "PrintTypeUserName"),
        # a password limit of nothing leaves nothing of the given password
        ("password_too_long", lambda tmp: sample_with(tmp, "no-password.ppd", e2e.ORDINARY, (
            ('*ZTPTPasswdLimit: "Byte,4,12"', '*ZTPTPasswdLimit: "Byte,0,0"'),)),
         e2e.hold(2), "PrintTypePassword"),
    )

    @classmethod
    def prepare(cls):
        cls.devices, cls.ids = {}, {}
        for queue, ppd, options, _ in cls.CASES:
            cls.devices[queue] = cls.server.add_queue(queue, ppd(cls.tmp.name))
        for queue, _, options, _ in cls.CASES:
            cls.ids[queue] = cls.server.submit(queue, e2e.FIXTURE, options, "Budget 2026", "bob")

    def test_job_fails_and_the_printer_gets_nothing(self):
        for queue, _, options, field in self.CASES:
            with self.subTest(queue=queue):
                attrs = self.server.wait_job(self.ids[queue])
                state = h.STATE_NUMBERS.get(attrs.get("job-state"), 0)
                log = self.server.job_log(self.ids[queue])
                self.assertIn(state, (h.JOB_STOPPED, h.JOB_ABORTED), f"{attrs}\n{log[-4000:]}")
                self.assertIn("Held job not printed: its ", log)
                self.assertIn(f"({P}{field})", log)
                device = self.devices[queue]
                self.assertEqual(e2e.read(device) if os.path.exists(device) else b"", b"")


def main():
    global ARGS
    ARGS, rest = d.parse_arguments(__doc__.splitlines()[0], optional=("--accounting-plugin",))
    sys.exit(e2e.run_tests(rest))


if __name__ == "__main__":
    main()
