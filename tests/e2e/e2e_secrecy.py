#!/usr/bin/env python3
"""Secrets stay with their owner, through a private cupsd set up as the README says: the shipped
policy file (cups/cupsd-zentro.conf) appended to its configuration, our queues given the policy,
Debian's LogLevel warn and Basic authentication, and a local socket on which programs
authenticate as their own user.

Two real local users made for the run (the owner and the attacker, removed again afterwards)
print and ask: the attacker's Get-Jobs and Get-Job-Attributes, claiming the owner, root or no one,
over the local socket and over TCP, read no secret of any route (our PPD options, the IPP
attributes, the panels' keys, any spelling of their names); her attempts to strip, release, move
or cancel the owner's held job fail and leave it held with its PIN, while the owner and root
still release and cancel their jobs; refused jobs leave no PIN in error_log; a password that is
only a queue default never reaches the printer; zentro-cups-check tells what is still open.

Usage: e2e_secrecy.py --jobfilter PATH --ppd-dir DIR [unittest arguments]
(ZT_CUPS_CHECK=PATH names the zentro-cups-check to try.)
Exits 77 (skipped) when cupsd cannot start or the users cannot be made here.
"""

import base64
import csv
import os
import re
import subprocess
import sys
import time
import unittest
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cupsharness as h  # noqa: E402
import e2e_cups as base  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
POLICY_FILE = os.path.join(HERE, "..", "..", "cups", "cupsd-zentro.conf")
README = os.path.join(HERE, "..", "..", "README.md")
TESTS = os.path.join(base.DATA, "secrecy")
GET_JOBS = os.path.join(TESTS, "get-jobs.test")
GET_JOB = os.path.join(TESTS, "get-job-attributes.test")
CHANGE_JOB = os.path.join(TESTS, "change-job.test")
STOCK_PPD = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"
P = base.P
XSP_KEY = os.environ.get("ZT_XSP_KEY", "zT7q").encode("ascii")


def secret_jobs():
    """(name, options, secrets) of the owner's held jobs: each route of a secret, each value unique."""
    return (
        ("ppd_options", (("ZTJobType", "Secure"), ("ZTHoldKey", "Custom.482193"),
                         ("ZTAccounting", "Custom.acct77x"), ("ZTAccountGroup", "Custom.grp55x"),
                         ("ZTAccountPassword", "Custom.pw9876"), ("ZTHoldUserName", "Custom.holdnm3")),
         ("482193", "acct77x", "grp55x", "pw9876", "holdnm3")),
        ("ipp_attributes", (("job-password", "739146"), ("job-account-id", "acctid31"),
                            ("job-accounting-user-id", "acuser42")),
         ("739146", "acctid31", "acuser42")),
        ("panel_keys", ((P + "SecureVersion", "201"), (P + "PrintType", "5"),
                        (P + "PrintTypeUserName", "pnlusr8"),
                        (P + "PrintTypePassword", "TmMGQA=="), (P + "DocumentNameType", "1"),
                        (P + "JBAManageTypeListTicketKey", "2"), (P + "JBAUserIDListCtrlTicket", "2"),
                        (P + "JBAAdminUserIDListCtrlTicket", "1"), (P + "JBAUserIDTextEditTicket", "pnlid61"),
                        (P + "JBAUserPasswordTextEditTicket", "GxRFRkY="),
                        (P + "JBAAdminUserPasswordTextEditTicket", "Q2wARw=="),
                        (P + "JBAGroupIDTextEditTicket", "pnlgrp4")),
         ("pnlusr8", "TmMGQA==", "pnlid61", "GxRFRkY=", "Q2wARw==", "pnlgrp4")),
        # Names in another case: the filter refuses them once it runs, cupsd keeps them all the same.
        ("other_spellings", (("Job-Password", "778899"), ("ztholdkey", "Custom.334455"),
                             ("ZTACCOUNTPASSWORD", "Custom.zz5566"), ("JOB-ACCOUNT-ID", "acctcase9"),
                             (P + "printtypepassword", "Y2FzZQ=="), ("ZTJobType", "Secure")),
         ("778899", "334455", "zz5566", "acctcase9", "Y2FzZQ==")),
    )


class SecrecyServer(h.CupsServer):
    """A private cupsd with the shipped policy appended as the README says."""

    def __init__(self, policy_text, **kw):
        super().__init__(log_level="warn", **kw)
        self.policy_text = policy_text

    @property
    def socket(self):
        return self.path("cups.sock")

    def uri(self, resource, over="socket"):
        host = urllib.parse.quote(self.socket, safe="") if over == "socket" else self.server
        return f"ipp://{host}{resource}"

    def _write_config(self):
        super()._write_config()
        path = self.path("root", "cupsd.conf")
        with open(path) as f:
            conf = f.read()
        conf = conf.replace("DefaultAuthType None", "DefaultAuthType Basic")
        conf = conf.replace("Listen 127.0.0.1", f"Listen {self.socket}\nListen 127.0.0.1", 1)
        with open(path, "w") as f:
            f.write(conf + "\n" + self.policy_text)

    def env(self, over="socket"):
        env = super().env()
        if over == "socket":
            env["CUPS_SERVER"] = self.socket
        return env

    def run(self, cmd, check=True, **kw):
        # Root administers through the local socket, where it authenticates without a password.
        full = [cmd[0], "-h", self.socket] + list(cmd[1:])
        r = subprocess.run(full, capture_output=True, text=True, env=self.env(), **kw)
        if check and r.returncode != 0:
            raise RuntimeError(f"{' '.join(full)} failed ({r.returncode}): {r.stderr.strip()}")
        return r

    def job_attributes(self, job_id):
        r = subprocess.run(["ipptool", "-c", "-d", f"job_id={job_id}", self.uri(f"/jobs/{job_id}"),
                            h.GET_JOB_TEST], capture_output=True, text=True, env=self.env())
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        if r.returncode != 0 or len(lines) < 2:
            raise RuntimeError(f"ipptool get-job {job_id} failed: {r.stdout}{r.stderr}")
        return dict(zip(*list(csv.reader(lines[:2]))))


class LocalUsers:
    """Two real users with unique names, made with useradd and removed with userdel."""

    def __init__(self, *roles):
        tag = uuid.uuid4().hex[:6]
        self.names = {role: f"zt{role[:5]}{tag}" for role in roles}
        self.made = []

    def __enter__(self):
        for name in self.names.values():
            for attempt in range(10):  # another suite's useradd may hold the lock on /etc/passwd
                r = subprocess.run(["useradd", "-M", "-N", "-s", "/usr/sbin/nologin", name],
                                   capture_output=True, text=True)
                if r.returncode != 1 or "lock" not in r.stderr:
                    break
                time.sleep(0.5)
            if r.returncode != 0:
                self.remove()
                raise unittest.SkipTest(f"cannot make the local user {name}: {r.stderr.strip()}")
            self.made.append(name)
        return self

    def remove(self):
        for name in self.made:
            subprocess.run(["userdel", name], capture_output=True)
        self.made = []

    def __exit__(self, *exc):
        self.remove()
        return False


def as_user(user, cmd, env):
    """Runs cmd as the local user, without a terminal (no password prompt can wait for input)."""
    prefix = [] if user == "root" else ["runuser", "-u", user, "--"]
    return subprocess.run(prefix + cmd, capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL,
                          start_new_session=True, timeout=60)


class SecrecyTestCase(unittest.TestCase):
    server = None
    users = None

    @classmethod
    def setUpClass(cls):
        with open(POLICY_FILE, encoding="utf-8") as f:
            cls.policy_text = f.read()
        cls.users = LocalUsers("alice", "mallory")
        cls.users.__enter__()
        cls.alice, cls.mallory = cls.users.names["alice"], cls.users.names["mallory"]
        cls.server = SecrecyServer(cls.server_policy(), filters={"jobfilter": base.JOBFILTER})
        try:
            cls.server.start()
        except h.CupsdUnavailable as e:
            cls.users.remove()
            raise unittest.SkipTest(f"cupsd cannot start here: {e}")
        try:
            cls.prepare()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.server is not None:
            cls.server.stop()
            cls.server = None
        if cls.users is not None:
            cls.users.remove()

    @classmethod
    def server_policy(cls):
        return cls.policy_text

    @classmethod
    def add_our_queue(cls, name, ppd=base.ORDINARY, options=()):
        device = cls.server.add_queue(name, os.path.join(base.PPD_DIR, ppd), options=options)
        cls.server.run(["lpadmin", "-p", name, "-o", "printer-op-policy=zentro"])
        return device

    @classmethod
    def print_as(cls, user, queue, options, extra=("-H", "hold")):
        cmd = ["lp", "-d", queue]
        for name, value in options:
            cmd += ["-o", f"{name}={h.quote_option_value(value)}"]
        r = as_user(user, cmd + list(extra) + [base.FIXTURE], cls.server.env())
        m = re.search(r"request id is \S+-(\d+)", r.stdout)
        if not m:
            raise RuntimeError(f"lp as {user} failed: {r.stdout}{r.stderr}")
        return int(m.group(1))

    def ipptool(self, user, uri, test, over="socket", **values):
        cmd = ["ipptool", "-tv"]
        for name, value in values.items():
            cmd += ["-d", f"{name}={value}"]
        r = as_user(user, cmd + [uri, test], self.server.env(over))
        return r.stdout + r.stderr

    def root_reads(self, job_id):
        """Every attribute of the job as root reads it (through the local socket)."""
        return self.ipptool("root", self.server.uri("/printers/" + self.job_queue(job_id)), GET_JOB,
                            job=job_id, reader="root")

    def job_queue(self, job_id):
        out = subprocess.run(["ipptool", "-tv", "-d", f"job={job_id}", "-d", "reader=root",
                              self.server.uri("/"), GET_JOB], capture_output=True, text=True,
                             env=self.server.env()).stdout
        m = re.search(r"job-printer-uri \(uri\) = \S+/printers/(\S+)", out)
        return m.group(1) if m else ""


class OtherUserTest(SecrecyTestCase):
    """The attacker reads nothing secret of the owner's jobs and cannot strip, release, move or
    cancel them; the owner and root still can."""

    @classmethod
    def prepare(cls):
        cls.add_our_queue("cp5000")
        cls.add_our_queue("cp7000", base.DECOMP)
        cls.server.add_queue("stock", STOCK_PPD)
        cls.server.run(["lpadmin", "-p", "stock", "-o", "printer-op-policy=default"])
        cls.jobs = {}
        cls.secrets = []
        for n, (name, options, secrets) in enumerate(secret_jobs()):
            cls.jobs[name] = cls.print_as(cls.alice, ("cp5000", "cp7000")[n % 2], options)
            cls.secrets += secrets
        # The same other spellings on a job that runs: the filter refuses it (or, before it knew
        # them, prints it); either way its values stay the owner's.
        spellings = secret_jobs()[3]
        cls.jobs["other_spellings_run"] = cls.print_as(cls.alice, "cp7000", spellings[1], extra=())
        cls.server.wait_job(cls.jobs["other_spellings_run"])
        # Jobs that the owner and root release or cancel.
        cls.mine = {what: cls.print_as(cls.alice, "cp5000", secret_jobs()[0][1])
                    for what in ("alice_release", "alice_cancel", "root_release", "root_cancel")}

    def assert_no_secret(self, seen, what):
        for secret in self.secrets:
            if secret in seen:
                at = seen.index(secret)
                self.fail(f"{what}: {secret} readable: ...{seen[max(0, at - 300):at + 100]}")

    def test_attacker_reads_no_secret(self):
        mallory = self.mallory
        for over in ("socket", "TCP"):
            for claim in (self.alice, "root", None):
                named = {"reader": claim} if claim else {}
                with self.subTest(operation="Get-Jobs", over=over, claimed=claim):
                    for resource in ("/", "/printers/cp5000", "/printers/cp7000", "/jobs"):
                        seen = self.ipptool(mallory, self.server.uri(resource, over), GET_JOBS, over, **named)
                        self.assert_no_secret(seen, f"Get-Jobs on {resource}")
                        if over == "socket" and resource == "/":
                            # Not an error that hides everything: she lists the jobs, without their values.
                            self.assertIn("successful-ok", seen, seen[-2000:])
                            self.assertIn(f"job-id (integer) = {self.jobs['ppd_options']}", seen)
                for name, job_id in self.jobs.items():
                    with self.subTest(operation="Get-Job-Attributes", over=over, claimed=claim, job=name):
                        seen = self.ipptool(mallory, self.server.uri("/", over), GET_JOB, over, job=job_id,
                                            **named)
                        self.assert_no_secret(seen, "Get-Job-Attributes")
                        self.assertNotIn("successful-ok", seen)
        # CUPS_USER: the credentials that her client sends on the local socket name the owner too.
        with self.subTest(claimed=self.alice, how="CUPS_USER"):
            env = dict(self.server.env(), CUPS_USER=self.alice)
            cmd = ["ipptool", "-tv", "-d", f"reader={self.alice}", self.server.uri("/"), GET_JOBS]
            r = as_user(mallory, cmd, env)
            self.assert_no_secret(r.stdout + r.stderr, "Get-Jobs with CUPS_USER")
        with self.subTest(reader="lpstat"):
            r = as_user(mallory, ["lpstat", "-l", "-W", "all", "-o"], self.server.env())
            self.assertIn(f"cp5000-{self.jobs['ppd_options']}", r.stdout, r.stderr)
            self.assert_no_secret(r.stdout + r.stderr, "lpstat")

    def test_owner_and_root_read_the_values(self):
        job_id = self.jobs["ppd_options"]
        for reader in (self.alice, "root"):
            with self.subTest(reader=reader):
                seen = self.ipptool(reader, self.server.uri("/printers/cp5000"), GET_JOB, job=job_id,
                                    reader=reader)
                self.assertIn("ZTHoldKey (nameWithoutLanguage) = Custom.482193", seen)
                # CUPS never returns job-password, not even to its owner.
                seen = self.ipptool(reader, self.server.uri("/printers/cp7000"), GET_JOB,
                                    job=self.jobs["ipp_attributes"], reader=reader)
                self.assertIn("job-account-id (nameWithoutLanguage) = acctid31", seen)
                self.assertNotIn("739146", seen)

    def test_attacker_changes_nothing(self):
        job_id = self.jobs["ppd_options"]
        for over in ("socket", "TCP"):
            with self.subTest(over=over):
                seen = self.ipptool(self.mallory, self.server.uri("/printers/cp5000", over), CHANGE_JOB, over,
                                    job=job_id, reader=self.alice,
                                    target=self.server.uri("/printers/stock", "TCP"))
                self.assertNotIn("successful-ok", seen, seen[-3000:])
                self.assertNotIn("mallory-pays-not", self.root_reads(job_id))
        attrs = self.root_reads(job_id)
        self.assertIn("job-state (enum) = pending-held", attrs)
        self.assertIn("/printers/cp5000", attrs)
        self.assertIn("ZTHoldKey (nameWithoutLanguage) = Custom.482193", attrs)
        self.assertIn("ZTJobType (nameWithoutLanguage) = Secure", attrs)
        self.assertEqual(os.path.getsize(self.server.path("out", "stock.prn"))
                         if os.path.exists(self.server.path("out", "stock.prn")) else 0, 0)

    def test_owner_and_root_release_and_cancel(self):
        env = self.server.env()
        for user, prefix in ((self.alice, "alice"), ("root", "root")):
            with self.subTest(user=user, action="release"):
                job_id = self.mine[prefix + "_release"]
                r = as_user(user, ["lp", "-i", str(job_id), "-H", "resume"], env)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.server.wait_job(job_id, (h.JOB_COMPLETED,))
                # It reached the printer held, with its passcode (each job rewrites the device file).
                out = base.read(self.server.path("out", "cp5000.prn"))
                self.assertIn(b"@PJL SET HOLDTYPE=SECURE\n", out)
                self.assertIn(f'@PJL SET HOLDKEY="{base_scrambled("482193")}"'.encode(), out)
            with self.subTest(user=user, action="cancel"):
                job_id = self.mine[prefix + "_cancel"]
                r = as_user(user, ["cancel", str(job_id)], env)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.server.wait_job(job_id, (h.JOB_CANCELED,))


# Jobs that the filter refuses, with the secret that must not reach error_log.
REFUSED = (
    (("job-password", "1234567890123"),),
    (("job-password", "482917"), ("job-password-encryption", "sha2-256")),
    (("ZTJobType", "Secure"), ("ZTHoldKey", "Custom.12ab34"),),
    (("ZTHoldUserName", "Custom.\u5c71\u7530"), ("job-password", "661177")),
)
REFUSED_PINS = ("1234567890123", "482917", "12ab34", "661177")


class LogTest(SecrecyTestCase):
    """After refused jobs, error_log holds no PIN with the README's setting; without its
    LogDebugHistory line (CUPS's default history of 200 lines) it does, which shows the check
    would see one."""

    @classmethod
    def prepare(cls):
        cls.add_our_queue("cp7000", base.DECOMP)
        cls.ids = [cls.print_as(cls.alice, "cp7000", options, extra=()) for options in REFUSED]

    def refused_log(self, server):
        for job_id in self.ids:
            attrs = server.wait_job(job_id)
            self.assertIn(h.STATE_NUMBERS.get(attrs.get("job-state")), (h.JOB_STOPPED, h.JOB_ABORTED), attrs)
        return server.error_log()

    def test_error_log_holds_no_pin(self):
        log = self.refused_log(self.server)
        self.assertRegex(log, r"\[Job \d+\] job-password must be 1 to 12 digits", log[-3000:])
        for pin in REFUSED_PINS:
            self.assertNotIn(pin, log)


class LogWithHistoryTest(LogTest):
    @classmethod
    def server_policy(cls):
        return cls.policy_text.replace("LogDebugHistory 0", "")

    def test_error_log_holds_no_pin(self):
        log = self.refused_log(self.server)
        self.assertTrue(any(pin in log for pin in REFUSED_PINS),
                        "the control run shows no PIN: " + log[-2000:])


class QueueDefaultTest(SecrecyTestCase):
    """A password or passcode that is a queue's default (server default, or the PPD's own) never
    reaches the printer: the job is refused, unless it gives a value of its own."""

    CASES = (
        # queue, its defaults (server: lpadmin -o NAME-default=VALUE, ppd: lpadmin -o NAME=VALUE),
        # the job's options, the secret that must not reach the printer, refused?
        ("server_account_pw", (("ZTAccountPassword-default", "Custom.sitepw42"),),
         (("ZTAccounting", "Login"),),
         "sitepw42", True),
        ("server_hold_key", (("ZTHoldKey-default", "Custom.135791"),), (("ZTJobType", "Secure"),),
         "135791", True),
        ("ppd_account_pw", (("ZTAccountPassword", "Custom.s3cr"),), (("ZTAccounting", "Login"),),
         "s3cr", True),
        ("same_as_default", (("ZTHoldKey-default", "Custom.246802"),),
         (("ZTJobType", "Secure"), ("ZTHoldKey", "Custom.246802")), "246802", True),
        ("same_with_spaces", (("ZTAccountPassword-default", "'Custom.p w\"9'"),),
         (("ZTAccounting", "Login"), ("ZTAccountPassword", 'Custom.p w"9')), 'p w"9', True),
        ("own_value", (("ZTAccountPassword-default", "Custom.sitepw43"),),
         (("ZTAccounting", "Login"), ("ZTAccountPassword", "Custom.mine7")), "sitepw43", False),
    )

    @classmethod
    def prepare(cls):
        cls.devices, cls.ids = {}, {}
        for name, defaults, options, _, _ in cls.CASES:
            cls.devices[name] = cls.add_our_queue(name)
            cmd = ["lpadmin", "-p", name]
            for option, value in defaults:
                cmd += ["-o", f"{option}={value}"]
            cls.server.run(cmd)
        for name, _, options, _, _ in cls.CASES:
            cls.ids[name] = cls.print_as(cls.alice, name, options, extra=())

    def test_default_secret_never_reaches_the_printer(self):
        for name, _, _, secret, refused in self.CASES:
            with self.subTest(queue=name):
                attrs = self.server.wait_job(self.ids[name])
                out = base.read(self.devices[name])
                for form in (secret, base_scrambled(secret)):
                    self.assertNotIn(form.encode(), out)
                state = h.STATE_NUMBERS.get(attrs.get("job-state"))
                if refused:
                    self.assertIn(state, (h.JOB_STOPPED, h.JOB_ABORTED), attrs)
                    self.assertEqual(out, b"")
                    self.assertIn("is a default of the queue, which every user can read",
                                  self.server.job_log(self.ids[name]))
                else:
                    self.assertEqual(state, h.JOB_COMPLETED, self.server.job_log(self.ids[name]))
                    self.assertIn(f'@JOEP={base_scrambled("mine7")}'.encode(), out)


@unittest.skipUnless(os.environ.get("ZT_CUPS_CHECK"), "no zentro-cups-check given (ZT_CUPS_CHECK)")
class CheckCommandTest(SecrecyTestCase):
    """zentro-cups-check names what is open on a server set up as the README says, then nothing
    once the administrator has done what it says; and everything on a server without the policy."""

    @classmethod
    def prepare(cls):
        for queue in ("good", "open_policy", "public_defaults"):
            cls.add_our_queue(queue)
        cls.server.run(["lpadmin", "-p", "open_policy", "-o", "printer-op-policy=default"])
        cls.server.run(["lpadmin", "-p", "public_defaults",
                        "-o", "ZTAccountPassword-default=Custom.sitepw42", "-o", "ZTHoldKey=Custom.4711"])
        cls.server.add_queue("stock", STOCK_PPD)
        cls.server.run(["lpadmin", "-p", "stock", "-o", "printer-op-policy=default"])

    def check(self, server, *args):
        r = subprocess.run([os.environ["ZT_CUPS_CHECK"], "-h", server.socket] + list(args),
                           capture_output=True, text=True, env=server.env(), timeout=60)
        return r.returncode, r.stdout + r.stderr

    def test_what_is_open_and_then_nothing(self):
        status, out = self.check(self.server)
        self.assertEqual(status, 1, out)
        open_policy = 'OPEN: queue open_policy: policy "default" '
        public = "OPEN: queue public_defaults: every user reads its "
        for line in ("ok: LogDebugHistory 0", "ok: DefaultPolicy zentro", 'ok: queue good: policy "zentro"',
                     open_policy + "lets a claimed user name do Get-Job-Attributes",
                     open_policy + "answers Get-Jobs unauthenticated",
                     public + "server default ZTAccountPassword-default",
                     public + "PPD's default of ZTHoldKey"):
            self.assertIn(line, out)
        self.assertNotIn("stock", out)  # not one of ours
        self.assertNotIn("sitepw42", out)
        # The configuration file as given, the same answer.
        self.assertEqual(self.check(self.server, "-c", self.server.path("root", "cupsd.conf")), (status, out))
        self.server.run(["lpadmin", "-p", "open_policy", "-o", "printer-op-policy=zentro"])
        self.server.run(["lpadmin", "-p", "public_defaults", "-R", "ZTAccountPassword-default",
                         "-o", "ZTHoldKey=None"])
        status, out = self.check(self.server, "-q")
        self.assertEqual((status, out.splitlines()[-1].split(" (")[0]), (0, "nothing open"), out)

    def test_a_server_without_the_policy(self):
        server = SecrecyServer("", filters={"jobfilter": base.JOBFILTER})
        server.start()
        try:
            server.add_queue("ours", os.path.join(base.PPD_DIR, base.ORDINARY))
            status, out = self.check(server, "-q")
        finally:
            server.stop()
        self.assertEqual(status, 1, out)
        for line in ("OPEN: LogDebugHistory 200", "OPEN: DefaultPolicy default answers Get-Jobs",
                     'OPEN: queue ours: policy "default" keeps no job value private'):
            self.assertIn(line, out)
        self.assertNotIn("ok:", out)


class ReadmeTest(unittest.TestCase):
    """The README shows the policy as it ships, and the commands that apply it."""

    def test_readme_shows_the_shipped_policy(self):
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        m = re.search(r"^    JobPrivateAccess default\n(?:    .*\n)+", readme, re.M)
        self.assertIsNotNone(m, "the README shows no policy lines")
        shown = [line.strip() for line in m.group(0).splitlines()]
        with open(POLICY_FILE, encoding="utf-8") as f:
            shipped = [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]
        start = shipped.index(shown[0])
        self.assertEqual(shipped[start:start + len(shown)], shown)
        for command in ("sudo sh -c 'cat /usr/share/zentro/cupsd-zentro.conf >> /etc/cups/cupsd.conf'",
                        "sudo lpadmin -p CP5000 -o printer-op-policy=zentro", "sudo zentro-cups-check"):
            self.assertIn(command, readme)
        for setting in ("LogDebugHistory 0", "DefaultPolicy zentro"):
            self.assertIn(setting, shipped)


def base_scrambled(text):
    """The Base64 text of the bytes exclusive-or the build's key, as the printer takes a password."""
    data = text.encode("utf-8")
    return base64.b64encode(bytes(b ^ XSP_KEY[i % 4] for i, b in enumerate(data))).decode("ascii")


if __name__ == "__main__":
    base.main()
