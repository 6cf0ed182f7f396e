#!/usr/bin/env python3
"""Held and accounted jobs from the standard job attributes and our PPD options, through a private
cupsd that hides job values the way the README's setup says.

Jobs are sent with `lp` (job-password, job-account-id, job-accounting-user-id, our PPD options),
with ipptool (job-password as an octet string, as IPP clients send it), under server defaults set
with `lpadmin -o NAME-default=VALUE`, and beside the panels' keys; each PJL header is compared byte
for byte with an expected file, in which "<scrambled:TEXT>" stands for TEXT scrambled with the
build's key. Jobs that cannot be held must leave the device file empty and stop with the filter's
message; another local user must not read the PIN, with the README's private values, and not
even by claiming the owner's name once the README's whole policy authenticates job requests; the
queues must offer the attributes.

Usage: e2e_standard.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
"""

import base64
import csv
import os
import re
import struct
import subprocess
import sys
import textwrap
import unittest
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cupsharness as h  # noqa: E402
import e2e_cups as base  # noqa: E402

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
PRINT_JOB_PASSWORD = os.path.join(base.DATA, "print-job-password.test")
GET_JOB_SECRETS = os.path.join(base.DATA, "get-job-secrets.test")
GET_JOB_MESSAGE = os.path.join(base.DATA, "get-job-message.test")
XSP_KEY = os.environ.get("ZT_XSP_KEY", "zT7q").encode("ascii")
P = base.P


def readme_job_private_values():
    """The JobPrivateValues value that the README's setup section gives."""
    with open(README, encoding="utf-8") as f:
        m = re.search(r"^\s+JobPrivateValues (.+)$", f.read(), re.M)
    if not m:
        raise AssertionError("the README gives no JobPrivateValues line")
    return m.group(1).strip()


def readme_policy():
    """The policy lines of the README's setup section: from JobPrivateAccess to the end of its <Limit>."""
    with open(README, encoding="utf-8") as f:
        m = re.search(r"^( +JobPrivateAccess default\n.*?</Limit>\n)", f.read(), re.M | re.S)
    if not m:
        raise AssertionError("the README gives no policy lines from JobPrivateAccess to </Limit>")
    return textwrap.dedent(m.group(1))


def scrambled(text):
    """The Base64 text of the bytes exclusive-or the key, as the printer takes a password."""
    data = text.encode("utf-8")
    return base64.b64encode(bytes(b ^ XSP_KEY[i % 4] for i, b in enumerate(data))).decode("ascii")


def expected_header(name):
    data = base.read(os.path.join(base.DATA, "expected", name + ".pjl"))
    return re.sub(rb"<scrambled:([^>]*)>", lambda m: scrambled(m.group(1).decode("utf-8")).encode(), data)


CP5000 = base.ORDINARY
CP7000 = base.DECOMP
PIN = "4821"


class Job:
    def __init__(self, name, ppd, options=(), expected=None, defaults=(), ipp=False, user="alice",
                 title="Q1 report", refusal=None):
        self.name, self.ppd, self.options, self.defaults = name, ppd, tuple(options), tuple(defaults)
        self.expected = expected or name       # expected header file
        self.ipp = ipp                         # sent with ipptool Print-Job (job-password from options)
        self.user, self.title = user, title
        self.refusal = refusal                 # the filter's message when the job must not print


SERVER_DEFAULTS = (("ZTAccounting-default", "Login"), ("ZTAccountGroup-default", "Custom.sales"))

JOBS = (
    Job("std_lp_password", CP5000, (("job-password", PIN),)),
    Job("std_ipp_password", CP5000, (("job-password", PIN),), expected="std_lp_password", ipp=True),
    Job("std_accounting", CP5000, (("job-account-id", "sales"), ("job-accounting-user-id", "acct-7"))),
    # Every PPD option of ours, on the printer that takes the features as PJL.
    Job("std_ppd_options", CP7000,
        (("ZTJobType", "PrivateMailbox"), ("ZTHoldKey", "Custom.0042"), ("ZTHoldUserName", "Custom.carol"),
         ("ZTHoldDocName", "Custom.Memo"), ("ZTAccounting", "Custom.acct-9"), ("ZTAccountGroup", "Custom.g1"),
         ("ZTAccountPassword", "Custom.abcd"))),
    Job("std_server_default", CP5000, defaults=SERVER_DEFAULTS),
    Job("std_server_default_overridden", CP5000, (("ZTAccounting", "Custom.acct-7"),),
        defaults=SERVER_DEFAULTS),
    # `lpadmin -o NAME=VALUE` rewrites the default in the queue's copy of the PPD.
    Job("std_ppd_default", CP5000, defaults=(("ZTAccounting", "Login"),)),
    # The panels' held-job keys win over job-password and the job type; accounting comes from the
    # attributes, as the panels wrote none.
    Job("std_panels_win", CP5000,
        base.hold(5) + (("job-password", "9999"), ("ZTJobType", "Proof"), ("job-account-id", "sales"))),
)

REFUSALS = (
    Job("std_refused_hashed", CP5000, (("job-password", PIN), ("job-password-encryption", "sha2-256")),
        refusal="job-password-encryption must be none: a hashed job-password cannot release the job at the "
                "printer"),
    Job("std_refused_13_digits", CP5000, (("job-password", "1234567890123"),),
        refusal="job-password must be 1 to 12 digits"),
    Job("std_refused_letters", CP5000, (("job-password", "48a1"),),
        refusal="job-password must be 1 to 12 digits"),
    Job("std_refused_ipp_letters", CP5000, (("job-password", "48a1"),), ipp=True,
        refusal="job-password must be 1 to 12 digits"),
    # A name that the Latin-1 printer cannot hold would leave the job without its hold.
    Job("std_refused_user_name", CP7000, (("job-password", PIN), ("ZTHoldUserName", "Custom.\u5c71\u7530")),
        refusal="Held job not printed: its user name"),
)


class StandardAttributesTest(base.CupsTestCase):
    server_args = {"job_private_values": readme_job_private_values()}

    @classmethod
    def prepare(cls):
        cls.devices, cls.ids = {}, {}
        for job in JOBS + REFUSALS:
            cls.devices[job.name] = cls.server.add_queue(job.name, os.path.join(base.PPD_DIR, job.ppd))
            if job.defaults:
                cmd = ["lpadmin", "-p", job.name]
                for name, value in job.defaults:
                    cmd += ["-o", f"{name}={value}"]
                cls.server.run(cmd)
        for job in JOBS + REFUSALS:
            cls.ids[job.name] = cls.submit(job)

    @classmethod
    def submit(cls, job):
        if not job.ipp:
            return cls.server.submit(job.name, base.FIXTURE, job.options, job.title, job.user)
        options = dict(job.options)
        r = subprocess.run(["ipptool", "-t", "-f", base.FIXTURE, "-d", "owner=" + job.user,
                            "-d", "pin=" + options["job-password"],
                            "-d", "encryption=" + options.get("job-password-encryption", "none"),
                            f"ipp://{cls.server.server}/printers/{job.name}", PRINT_JOB_PASSWORD],
                           capture_output=True, text=True, env=cls.server.env())
        m = re.search(r"job-id \(integer\) = (\d+)", r.stdout)
        if r.returncode != 0 or not m:
            raise RuntimeError(f"ipptool Print-Job failed: {r.stdout[-2000:]}{r.stderr}")
        return int(m.group(1))

    def message(self, job_id):
        r = subprocess.run(["ipptool", "-c", f"ipp://{self.server.server}/jobs/{job_id}", GET_JOB_MESSAGE],
                           capture_output=True, text=True, env=self.server.env())
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return dict(zip(*list(csv.reader(lines[:2]))))

    def test_headers_are_the_expected_ones(self):
        for job in JOBS:
            with self.subTest(job=job.name):
                self.finished(self.ids[job.name])
                header, postscript, _ = base.split_output(base.read(self.devices[job.name]))
                expected = expected_header(job.expected)
                self.assertEqual(header, expected, base.diff_bytes(expected, header, job.expected + ".pjl"))
                self.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])
                # Our options are JCL options: no feature code of theirs (a passcode) in the job.
                self.assertNotIn(b"ZTHoldKey", postscript)
                self.assertNotIn(b"ZTAccount", postscript)

    def test_refused_jobs_print_nothing(self):
        for job in REFUSALS:
            with self.subTest(job=job.name):
                attrs = self.server.wait_job(self.ids[job.name])
                self.assertIn(h.STATE_NUMBERS.get(attrs.get("job-state")), (h.JOB_STOPPED, h.JOB_ABORTED),
                              f"{attrs}\n" + self.server.job_log(self.ids[job.name])[-3000:])
                self.assertEqual(base.read(self.devices[job.name]), b"", "the printer got data")
                log = self.server.job_log(self.ids[job.name])
                self.assertRegex(log, r"(?m)^E \S+ \S+ \[Job \d+\] " + re.escape(job.refusal), log[-6000:])
                # The job's state shows the filter's message, unless cupsd noted the filter's end
                # before it read the message: then CUPS's own "Filter failed".
                shown = self.message(self.ids[job.name]).get("job-printer-state-message", "")
                self.assertTrue(shown.startswith(job.refusal) or shown == "Filter failed", shown)

    def secrets_as(self, job_id, reader, run_as=()):
        r = subprocess.run(list(run_as) + ["ipptool", "-tv", "-d", "reader=" + reader,
                                           f"ipp://{self.server.server}/jobs/{job_id}", GET_JOB_SECRETS],
                           capture_output=True, text=True, env=self.server.env())
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # The response only: the request lists the names that were asked for.
        return r.stdout.split("RECEIVED", 1)[1]

    def test_another_user_cannot_read_the_pin(self):
        nobody = ["runuser", "-u", "nobody", "--"]
        for name, secrets in (("std_lp_password", (PIN,)), ("std_ipp_password", (PIN,)),
                              ("std_ppd_options", ("0042", "abcd", "acct-9", "carol"))):
            job_id = self.ids[name]
            self.finished(job_id)
            with self.subTest(job=name):
                seen = self.secrets_as(job_id, "nobody", nobody)
                self.assertIn("successful-ok", seen, "the reply is no error")
                for secret in secrets:
                    self.assertNotIn(secret, seen)
                listed = subprocess.run(nobody + ["lpstat", "-h", self.server.server, "-l", "-W", "all",
                                                  "-o"],
                                        capture_output=True, text=True, env=self.server.env())
                self.assertIn(name, listed.stdout)
                for secret in secrets:
                    self.assertNotIn(secret, listed.stdout)
                # The owner reads the job's own options; CUPS never returns job-password to anyone.
                own = self.secrets_as(job_id, "alice")
                self.assertNotIn("job-password (", own)
                self.assertNotIn(PIN, own)
                if name == "std_ppd_options":
                    self.assertIn("ZTHoldKey (nameWithoutLanguage) = Custom.0042", own)

    def test_filter_reports_no_secret_to_the_scheduler(self):
        # cupsd's own debug lines show the job's options (argv[5]); what the filter writes to the
        # scheduler (its standard error) never shows a PIN or password.
        for name, secrets in (("std_lp_password", (PIN, scrambled(PIN))),
                              ("std_ppd_options", ("0042", scrambled("0042"), "abcd", scrambled("abcd")))):
            self.finished(self.ids[name])
            with self.subTest(job=name):
                for line in self.server.job_log(self.ids[name]).splitlines():
                    if "argv[5]=" in line:
                        continue
                    for secret in secrets:
                        self.assertNotIn(secret, line)

    def test_queues_offer_the_attributes(self):
        for job in (JOBS[0], JOBS[3]):
            with self.subTest(ppd=job.ppd):
                r = subprocess.run(["ipptool", "-tv", f"ipp://{self.server.server}/printers/{job.name}",
                                    "get-printer-attributes.test"],
                                   capture_output=True, text=True, env=self.server.env())
                self.assertEqual(r.returncode, 0, r.stdout[-2000:] + r.stderr)
                for line in ("job-password-supported (integer) = 12",
                             "job-password-encryption-supported (keyword) = none",
                             "job-account-id-supported (boolean) = true",
                             "job-accounting-user-id-supported (boolean) = true"):
                    self.assertIn(line, r.stdout)

    def test_lpoptions_lists_our_options(self):
        r = self.server.run(["lpoptions", "-p", "std_server_default", "-l"])
        for line in ("ZTJobType/Job Type: *Normal Secure Proof PrivateMailbox PublicMailbox",
                     "ZTHoldKey/Passcode: *None Custom.PASSCODE",
                     "ZTAccounting/Job Accounting: None *Login Custom.STRING",
                     "ZTAccountPassword/Accounting Password: *None Custom.PASSWORD"):
            self.assertIn(line, r.stdout)


def sample_with(tmpdir, name, sample, replacements=(), added=()):
    """A copy of a sample PPD with some of its lines replaced and others added; its path."""
    with open(os.path.join(base.PPD_DIR, sample), encoding="latin-1") as f:
        text = f.read()
    for old, new in replacements:
        if old not in text:
            raise AssertionError(f"{sample} has no line {old!r}")
        text = text.replace(old, new)
    path = os.path.join(tmpdir, name)
    with open(path, "w", encoding="latin-1") as f:
        f.write(text + "".join(line + "\n" for line in added))
    return path


def ipp_print_job(server, queue, document, user, password=None, attributes=()):
    """Print-Job as an IPP client sends it, encoded here so that any bytes can go: job-password as
    an octet string (with a NUL, if asked), every other attribute as a name. Returns the job id."""
    def attr(tag, name, value):
        value = value if isinstance(value, bytes) else value.encode("utf-8")
        return (bytes([tag]) + struct.pack(">H", len(name)) + name.encode() + struct.pack(">H", len(value))
                + value)

    body = struct.pack(">BBHI", 2, 0, 0x0002, 1) + b"\x01"
    body += attr(0x47, "attributes-charset", "utf-8") + attr(0x48, "attributes-natural-language", "en")
    body += attr(0x45, "printer-uri", f"ipp://{server.server}/printers/{queue}")
    body += attr(0x42, "requesting-user-name", user) + attr(0x42, "job-name", "Q1 report")
    body += attr(0x49, "document-format", "application/postscript")
    if password is not None:
        body += attr(0x30, "job-password", password) + attr(0x44, "job-password-encryption", "none")
    body += b"\x02" + b"".join(attr(0x42, name, value) for name, value in attributes) + b"\x03"
    with open(document, "rb") as f:
        body += f.read()
    request = urllib.request.Request(f"http://{server.server}/printers/{queue}", data=body,
                                     headers={"Content-Type": "application/ipp"})
    with urllib.request.urlopen(request, timeout=60) as response:
        reply = response.read()
    status = struct.unpack(">H", reply[2:4])[0]
    m = re.search(rb"job-id\x00\x04(....)", reply, re.S)
    if status >= 0x0100 or not m:
        raise RuntimeError(f"Print-Job to {queue} failed: status {status:#06x}")
    return struct.unpack(">i", m.group(1))[0]


# Every option of ours at the PPD's default, as the GTK dialog sends a job (read from `lpoptions -l`).
def gtk_defaults(server, queue):
    r = server.run(["lpoptions", "-p", queue, "-l"])
    options = []
    for line in r.stdout.splitlines():
        name = line.split("/", 1)[0]
        marked = [c[1:] for c in line.split(":", 1)[1].split() if c.startswith("*")]
        if name.startswith("ZT") and marked:
            options.append((name, marked[0]))
    return tuple(options)


class Route:
    """One job of the guarded routes: lp options (panel keys written as option text, as
    `printdialog --options` writes them), or an IPP Print-Job (ipp=True)."""

    def __init__(self, name, ppd, options=(), expected=None, refusal=None, ipp=False, password=None,
                 user="alice"):
        self.name, self.ppd, self.options = name, ppd, tuple(options)
        self.expected, self.refusal = expected, refusal  # expected header file; the filter's message
        self.ipp, self.password, self.user = ipp, password, user


SJIS = "sjis"          # the CP5000 sample with a Shift_JIS printer set
UTF8_BYTES = "utf8"    # the CP5000 sample whose UTF-8 limits count bytes (no character mode)
REQUIRED = "required"  # the CP5000 sample with *ZTAccountingPolicy: "Required"
USER_IS_LOGIN = "login"  # ... "UserIsLogin"
GTK = "<gtk defaults>"
PANEL_NORMAL = ((P + "SecureVersion", "201"), (P + "PrintType", "1"), (P + "PrintTypeUserName", "alice"),
                (P + "PrintTypePassword", ""), (P + "DocumentNameType", "1"))
PANEL_SECURE_NO_PASSWORD = ((P + "SecureVersion", "201"), (P + "PrintType", "5"),
                            (P + "PrintTypeUserName", "bob"), (P + "PrintTypePassword", ""),
                            (P + "DocumentNameType", "1"))
PANEL_ACCOUNTING_OTHER = base.USER_MODE_ENTERED + ((P + "JBAVersion", "201"),
                                                   (P + "JBAUserIDTextEditTicket", "acct-7"))
PANEL_SHORT_PASSWORD = base.USER_MODE_LOGIN + ((P + "JBAVersion", "201"),
                                               (P + "JBAUserPasswordTextEditTicket", "YWI="))
KANJI_NAME = ("ZTHoldUserName", "Custom.a\u5c71\u7530\u82b1\u5b50")
SWALLOWED = "the value of the job's option job-account-id begins with"
CASE = "is job-password in another case of letters"
PASSCODE_CONFLICT = "the job carries a passcode"
NO_PASSWORD = "Held job not printed: its password"
NOT_ACCOUNTED = "the job is not accounted, so it is not printed"
NOT_THE_LOGIN = "Accounted job not printed: this queue accounts every job under its CUPS user name"

ROUTES = (
    # A value that libcups reads across the options after it, a NUL that cuts the options, a name in
    # another case: never a job printed without the hold it asked for.
    Route("g_brace_lp", CP5000, (("job-account-id", "{sales"), ("job-password", PIN)), refusal=SWALLOWED),
    Route("g_brace_user_lp", CP5000, (("job-accounting-user-id", "{x"), ("job-password", PIN)),
          refusal="the value of the job's option job-accounting-user-id begins with"),
    Route("g_brace_ipp", CP5000, (("job-account-id", "{sales"),), refusal=SWALLOWED, ipp=True, password=PIN),
    Route("g_nul_ipp", CP5000, (("job-account-id", "sales"),), ipp=True, password=PIN.encode() + b"\x00",
          refusal="the job's options end in a lone backslash"),
    Route("g_case_lp", CP5000, (("Job-Password", "778899"),),
          refusal="the job's option Job-Password " + CASE),
    Route("g_case_hold_key_lp", CP5000, (("ztholdkey", "Custom.3344"),),
          refusal="the job's option ztholdkey is ZTHoldKey in another case"),
    Route("g_case_ipp", CP5000, (("Job-Password", "778899"),), ipp=True,
          refusal="the job's option Job-Password " + CASE),
    # A PIN never prints in the open.
    Route("g_pin_panel_normal_lp", CP5000, PANEL_NORMAL + (("job-password", PIN),),
          refusal=PASSCODE_CONFLICT),
    Route("g_pin_panel_normal_ipp", CP5000, PANEL_NORMAL, ipp=True, password=PIN, refusal=PASSCODE_CONFLICT),
    Route("g_hold_key_panel_normal_lp", CP5000, PANEL_NORMAL + (("ZTHoldKey", "Custom." + PIN),),
          refusal=PASSCODE_CONFLICT),
    Route("g_panel_no_password_lp", CP5000, PANEL_SECURE_NO_PASSWORD, refusal=NO_PASSWORD),
    Route("g_panel_no_password_ipp", CP5000, PANEL_SECURE_NO_PASSWORD, ipp=True, refusal=NO_PASSWORD),
    Route("g_secure_no_passcode_lp", CP5000, (("ZTJobType", "Secure"),), refusal="Job Type (ZTJobType)"),
    Route("g_secure_no_passcode_ipp", CP5000, (("ZTJobType", "Secure"),), ipp=True,
          refusal="Job Type (ZTJobType)"),
    # Accounting is never silently lost.
    Route("g_login_latin1_lp", CP7000, (("job-account-id", "sales"),), user="\u0141ukasz",
          refusal="Accounted job not printed: its user ID"),
    Route("g_login_latin1_ipp", CP7000, (("job-account-id", "sales"),), user="\u0141ukasz", ipp=True,
          refusal="Accounted job not printed: its user ID"),
    Route("g_long_account_id_lp", CP5000, (("job-account-id", "a" * 39),),
          refusal="job-account-id cannot be sent"),
    Route("g_long_account_id_ipp", CP5000, (("job-account-id", "a" * 39),), ipp=True,
          refusal="job-account-id cannot be sent"),
    Route("g_short_password_lp", CP5000, (("ZTAccounting", "Login"), ("ZTAccountPassword", "Custom.ab")),
          refusal="Accounting Password (ZTAccountPassword) cannot be sent"),
    Route("g_short_password_ipp", CP5000, (("ZTAccounting", "Login"), ("ZTAccountPassword", "Custom.ab")),
          ipp=True, refusal="Accounting Password (ZTAccountPassword) cannot be sent"),
    Route("g_short_password_panel_lp", CP5000, PANEL_SHORT_PASSWORD, refusal=NOT_ACCOUNTED),
    Route("g_short_password_panel_ipp", CP5000, PANEL_SHORT_PASSWORD, ipp=True, refusal=NOT_ACCOUNTED),
    # The site policy holds against GTK's defaults, lp overrides, IPP attributes and panel keys.
    Route("g_policy_gtk", REQUIRED, (GTK,), expected="g_policy_login"),
    Route("g_policy_lp_none", REQUIRED, (("ZTAccounting", "None"),), expected="g_policy_login"),
    Route("g_policy_ipp", REQUIRED, (("ZTAccounting", "None"),), ipp=True, expected="g_policy_login"),
    Route("g_policy_panel_version_lp", REQUIRED, ((P + "JBAVersion", "201"),), expected="g_policy_login"),
    Route("g_policy_panel_mode_lp", REQUIRED,
          base.USER_MODE_LOGIN[1:] + ((P + "JBAManageTypeListTicketKey", "7"),), expected="g_policy_login"),
    Route("g_policy_login_gtk", USER_IS_LOGIN, (GTK,), expected="g_policy_login"),
    Route("g_policy_login_other_lp", USER_IS_LOGIN, (GTK, ("ZTAccounting", "Custom.bob")),
          refusal=NOT_THE_LOGIN),
    Route("g_policy_login_other_ipp", USER_IS_LOGIN, (("job-accounting-user-id", "acct-7"),), ipp=True,
          refusal=NOT_THE_LOGIN),
    Route("g_policy_login_panel_lp", USER_IS_LOGIN, PANEL_ACCOUNTING_OTHER, refusal=NOT_THE_LOGIN),
    # Cuts after whole characters: kanji against a user-name limit of 8 bytes.
    Route("g_sjis_cut", SJIS, (("job-password", PIN), KANJI_NAME)),
    Route("g_utf8_cut", UTF8_BYTES, (("job-password", PIN), KANJI_NAME)),
    # ZTHoldDocName=Auto: the title cut to what the printer takes.
    Route("g_title_cut", CP5000, (("job-password", PIN),)),
)


class GuardedRoutesTest(base.CupsTestCase):
    """Options that do not read cleanly, PINs that would print in the open, accounting that would be
    lost, the site policy and whole-character cuts, through the private cupsd on every route."""

    server_args = {"job_private_values": readme_job_private_values()}

    @classmethod
    def prepare(cls):
        tmp = cls.tmp.name
        ppds = {
            CP5000: os.path.join(base.PPD_DIR, CP5000), CP7000: os.path.join(base.PPD_DIR, CP7000),
            SJIS: sample_with(tmp, "sjis.ppd", CP5000, (
                ('*ZTPrinterLanguageEncoding: "UTF-8"', '*ZTPrinterLanguageEncoding: "JIS83-RKSJ"'),)),
            # UTF-8 from *LanguageVersion: its limits count bytes
            UTF8_BYTES: sample_with(tmp, "utf8.ppd", CP5000, (
                ('*ZTPrinterLanguageEncoding: "UTF-8"\n', ""), ("*LanguageEncoding: ISOLatin1\n", ""),
                ("*LanguageVersion: English", "*LanguageVersion: Korean"))),
            REQUIRED: sample_with(tmp, "required.ppd", CP5000, added=('*ZTAccountingPolicy: "Required"',)),
            USER_IS_LOGIN: sample_with(tmp, "login.ppd", CP5000,
                                       added=('*ZTAccountingPolicy: "UserIsLogin"',)),
        }
        cls.devices, cls.ids = {}, {}
        for route in ROUTES:
            cls.devices[route.name] = cls.server.add_queue(route.name, ppds[route.ppd])
        for route in ROUTES:
            options = ()
            for option in route.options:
                options += gtk_defaults(cls.server, route.name) if option == GTK else (option,)
            title = "Quarterly-report-final" if route.name == "g_title_cut" else "Q1 report"
            if route.ipp:
                cls.ids[route.name] = ipp_print_job(cls.server, route.name, base.FIXTURE, route.user,
                                                    route.password, options)
            else:
                cls.ids[route.name] = cls.server.submit(route.name, base.FIXTURE, options, title, route.user)

    def test_gtk_style_jobs_carry_every_option_at_its_default(self):
        options = dict(gtk_defaults(self.server, "g_policy_gtk"))
        self.assertEqual(options.get("ZTAccounting"), "None")
        self.assertEqual(options.get("ZTJobType"), "Normal")

    def test_printed_jobs_carry_what_they_asked_for(self):
        for route in ROUTES:
            if route.refusal:
                continue
            with self.subTest(job=route.name):
                self.finished(self.ids[route.name])
                header, postscript, _ = base.split_output(base.read(self.devices[route.name]))
                name = route.expected or route.name
                expected = expected_header(name)
                self.assertEqual(header, expected, base.diff_bytes(expected, header, name + ".pjl"))
                self.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])

    def test_refused_jobs_print_nothing_and_say_why(self):
        listed = None
        for route in ROUTES:
            if not route.refusal:
                continue
            with self.subTest(job=route.name):
                job_id = self.ids[route.name]
                attrs = self.server.wait_job(job_id)
                # cupsd's log escapes the quotes of a message
                log = self.server.job_log(job_id).replace("\\'", "'").replace('\\"', '"')
                self.assertIn(h.STATE_NUMBERS.get(attrs.get("job-state")), (h.JOB_STOPPED, h.JOB_ABORTED),
                              f"{attrs}\n{log[-3000:]}")
                device = self.devices[route.name]
                printed = base.read(device) if os.path.exists(device) else b""
                self.assertEqual(printed, b"", "the printer got data")
                self.assertTrue(re.search(r"(?m)^E \S+ \S+ \[Job \d+\] .*" + re.escape(route.refusal), log),
                                log[-3000:])
                self.assertNotIn("Custom." + PIN, log.split("argv[5]")[0])
                if listed is None:
                    listed = self.server.run(["lpstat", "-l", "-o"]).stdout
                status = re.search(rf"(?m)^{re.escape(route.name)}-{job_id} .*\n\tStatus: (.*)$", listed)
                self.assertIsNotNone(status, listed[-3000:])
                shown = status.group(1)
                self.assertTrue(route.refusal in shown or shown == "Filter failed", shown)


class FullTempDirTest(base.CupsTestCase):
    """A decomposition job (the CP7000 sample) whose spool file finds no room in the scheduler's
    TempDir, a 64 KB tmpfs: the job fails and the printer gets nothing at all."""

    @classmethod
    def prepare(cls):
        cls.tmpdir = cls.server.path("tmp")
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=1777", "tmpfs", cls.tmpdir],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise unittest.SkipTest("no tmpfs can be mounted here: " + r.stderr.strip())
        cls.mounted = True
        cls.device = cls.server.add_queue("full", os.path.join(base.PPD_DIR, CP7000))
        cls.big = os.path.join(cls.tmp.name, "big.ps")
        base.big_job(cls.big, 400)
        cls.job = cls.server.submit("full", cls.big, (("job-password", PIN), ("job-account-id", "sales")))

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            if getattr(cls, "mounted", False):
                subprocess.run(["umount", "-l", cls.tmpdir], capture_output=True)

    def test_nothing_reaches_the_printer(self):
        attrs = self.server.wait_job(self.job)
        log = self.server.job_log(self.job)
        self.assertIn(h.STATE_NUMBERS.get(attrs.get("job-state")), (h.JOB_STOPPED, h.JOB_ABORTED),
                      log[-3000:])
        self.assertIn("cannot write the spool file", log)
        self.assertEqual(base.read(self.device) if os.path.exists(self.device) else b"", b"")


class PolicyServer(h.CupsServer):
    """A cupsd with the README's policy lines as they stand, the system's usual Basic authentication,
    and a local socket on which programs authenticate as their own user (as on /run/cups/cups.sock)."""

    def __init__(self, **kw):
        super().__init__(job_private_values="default", **kw)

    @property
    def socket(self):
        return self.path("cups.sock")

    def socket_uri(self, resource):
        return "ipp://" + urllib.parse.quote(self.socket, safe="") + resource

    def _write_config(self):
        super()._write_config()
        path = self.path("root", "cupsd.conf")
        with open(path) as f:
            conf = f.read()
        harness = "  JobPrivateAccess default\n  JobPrivateValues default\n"
        if harness not in conf:
            raise AssertionError("the harness's policy lines have changed")
        conf = conf.replace(harness, textwrap.indent(readme_policy(), "  "))
        conf = conf.replace("DefaultAuthType None", "DefaultAuthType Basic")
        conf = conf.replace("Listen 127.0.0.1", f"Listen {self.socket}\nListen 127.0.0.1", 1)
        with open(path, "w") as f:
            f.write(conf)

    def job_attributes(self, job_id):
        # Root asks through the local socket: a member of the system group may read every job.
        r = subprocess.run(["ipptool", "-c", "-d", f"job_id={job_id}", self.socket_uri(f"/jobs/{job_id}"),
                            h.GET_JOB_TEST], capture_output=True, text=True, env=self.env())
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        if r.returncode != 0 or len(lines) < 2:
            raise RuntimeError(f"ipptool get-job {job_id} failed: {r.stdout}{r.stderr}")
        return dict(zip(*list(csv.reader(lines[:2]))))


class PrivatePolicyTest(unittest.TestCase):
    """With the README's whole policy, no other user reads a job's passcode, whatever name it claims."""

    @classmethod
    def setUpClass(cls):
        cls.server = PolicyServer(filters={"jobfilter": base.JOBFILTER})
        try:
            cls.server.start()
        except h.CupsdUnavailable as e:
            raise unittest.SkipTest(f"cupsd cannot start here: {e}")
        try:
            cls.server.add_queue("policy", os.path.join(base.PPD_DIR, CP5000))
            secrets = (("ZTHoldKey", "Custom.0042"), ("ZTAccounting", "Login"),
                       ("ZTAccountPassword", "Custom.abcd"))
            cls.job = cls.server.submit("policy", base.FIXTURE, secrets, user="alice")
            cls.server.wait_job(cls.job)
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def ask(self, uri, reader, run_as=()):
        r = subprocess.run(list(run_as) + ["ipptool", "-tv", "-d", "reader=" + reader, uri, GET_JOB_SECRETS],
                           capture_output=True, text=True, env=self.server.env())
        return r.stdout.split("RECEIVED", 1)[-1] + r.stderr

    def test_no_other_user_reads_the_passcode(self):
        nobody = ["runuser", "-u", "nobody", "--"]
        socket_job = self.server.socket_uri(f"/jobs/{self.job}")
        for reader in ("alice", "nobody", "root"):
            with self.subTest(claimed=reader):
                seen = self.ask(socket_job, reader, nobody)
                self.assertIn("client-error-forbidden", seen)
                for secret in ("0042", "abcd"):
                    self.assertNotIn(secret, seen)
        with self.subTest(claimed="alice", over="TCP"):
            seen = self.ask(f"ipp://{self.server.server}/jobs/{self.job}", "alice", nobody)
            self.assertNotIn("0042", seen)
            self.assertNotIn("successful-ok", seen)
        with self.subTest(reader="root"):
            self.assertIn("ZTHoldKey (nameWithoutLanguage) = Custom.0042", self.ask(socket_job, "root"))

    def test_every_user_still_lists_the_jobs(self):
        env = dict(self.server.env(), CUPS_SERVER=self.server.socket)
        r = subprocess.run(["runuser", "-u", "nobody", "--", "lpstat", "-W", "all", "-o"],
                           capture_output=True,
                           text=True, env=env)
        self.assertIn(f"policy-{self.job}", r.stdout, r.stderr)


if __name__ == "__main__":
    base.main()
