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
import subprocess
import sys
import textwrap
import unittest
import urllib.parse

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
    Job("std_server_default_overridden", CP5000, (("ZTAccounting", "Custom.acct-7"),), defaults=SERVER_DEFAULTS),
    # `lpadmin -o NAME=VALUE` rewrites the default in the queue's copy of the PPD.
    Job("std_ppd_default", CP5000, defaults=(("ZTAccounting", "Login"),)),
    # The panels' held-job keys win over job-password and the job type; accounting comes from the
    # attributes, as the panels wrote none.
    Job("std_panels_win", CP5000,
        base.hold(5) + (("job-password", "9999"), ("ZTJobType", "Proof"), ("job-account-id", "sales"))),
)

REFUSALS = (
    Job("std_refused_hashed", CP5000, (("job-password", PIN), ("job-password-encryption", "sha2-256")),
        refusal="job-password-encryption must be none: a hashed job-password cannot release the job at the printer"),
    Job("std_refused_13_digits", CP5000, (("job-password", "1234567890123"),),
        refusal="job-password must be 1 to 12 digits"),
    Job("std_refused_letters", CP5000, (("job-password", "48a1"),), refusal="job-password must be 1 to 12 digits"),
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
        lines = [l for l in r.stdout.splitlines() if l.strip()]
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
                listed = subprocess.run(nobody + ["lpstat", "-h", self.server.server, "-l", "-W", "all", "-o"],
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
        lines = [l for l in r.stdout.splitlines() if l.strip()]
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
            cls.job = cls.server.submit("policy", base.FIXTURE, (("ZTHoldKey", "Custom.0042"), ("ZTAccounting", "Login"),
                                                                  ("ZTAccountPassword", "Custom.abcd")), user="alice")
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
        r = subprocess.run(["runuser", "-u", "nobody", "--", "lpstat", "-W", "all", "-o"], capture_output=True,
                           text=True, env=env)
        self.assertIn(f"policy-{self.job}", r.stdout, r.stderr)


if __name__ == "__main__":
    base.main()
