#!/usr/bin/env python3
"""zentro-printer-app end to end on loopback: the app started in a temporary folder on a free
port, a printer of each model added with its `add` sub-command on a capturing socket device, jobs
sent with ipptool and through a private cupsd's `everywhere` queue with lp.

Each job's captured stream must equal, byte for byte, what jobfilter writes for the same document
and options under CUPS (CUPS's converters and jobfilter run directly with the filter arguments of a
queue with the model's PPD); the job's impressions must be jobfilter's pages; refused jobs must
stop with jobfilter's reason and send nothing; no other user may read a PIN, hold key or account
ID back, nor may the log, the state or the spool folder keep one.

Usage: e2e_printerapp.py --app PATH --jobfilter PATH --ppd-dir DIR [unittest arguments]
"""

import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import appharness as ah  # noqa: E402
import cupsharness as ch  # noqa: E402

DATA = os.path.join(HERE, "data")
E2E_DATA = os.path.join(HERE, "..", "e2e", "data")
PS_FIXTURE = os.path.join(E2E_DATA, "report-3pages.ps")
GET_JOB = os.path.join(DATA, "get-job.test")
READ_BACK = os.path.join(DATA, "read-back.test")
SET_DEFAULTS = os.path.join(DATA, "set-defaults.test")
RELEASE_JOB = os.path.join(DATA, "release-job.test")
GET_DEFAULTS = os.path.join(DATA, "get-defaults.test")
CREATE_JOB = os.path.join(DATA, "create-job-password.test")
SKIP = 77
APP = JOBFILTER = PPD_DIR = None
MODELS = {"cp5000": "zentro-cp5000", "cp7000": "zentro-cp7000"}
PIN = "4821"
HOLD_KEY = "0042"
ACCOUNT = "sales-dept"
ACCOUNT_USER = "acct-7"
GROUP = "grp-77"
SECRETS = (PIN, HOLD_KEY, ACCOUNT, ACCOUNT_USER, GROUP)


def documents(tmp):
    """The documents of the jobs, made by real producers: the PostScript fixture, a PDF of it
    (Ghostscript), a text file, JPEG and PNG renderings of its first page and PWG raster of it."""
    docs = {"application/postscript": PS_FIXTURE}
    pdf = os.path.join(tmp, "report.pdf")
    gs = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"]
    subprocess.run(gs + ["-sDEVICE=pdfwrite", "-o", pdf, PS_FIXTURE], check=True)
    docs["application/pdf"] = pdf
    text = os.path.join(tmp, "memo.txt")
    with open(text, "w") as f:
        f.write("Memo\n\nThe quarterly figures are in the report.\n" + "line\n" * 70)
    docs["text/plain"] = text
    for fmt, device, name in (("image/jpeg", "jpeg", "page.jpg"), ("image/png", "png16m", "page.png")):
        path = os.path.join(tmp, name)
        subprocess.run(gs + ["-r24", "-dFirstPage=1", "-dLastPage=1", "-sDEVICE=" + device, "-o", path,
                             PS_FIXTURE], check=True)
        docs[fmt] = path
    raster = os.path.join(tmp, "report.pwg")
    # 8-bit grey on Letter, which PAPPL passes on with the client's own page header.
    subprocess.run(gs + ["-r300", "-sDEVICE=pwgraster", "-sPAPERSIZE=letter", "-dFIXEDMEDIA",
                         "-dcupsColorSpace=18", "-dcupsBitsPerColor=8", "-o", raster, PS_FIXTURE],
                   check=True, stderr=subprocess.DEVNULL)
    docs["image/pwg-raster"] = raster
    return docs


def print_job_test(fmt, operation=(), job=(), status="successful-ok"):
    """An ipptool Print-Job: operation and job attributes as (syntax, name, value)."""
    lines = ["{", '  NAME "Print-Job"', "  OPERATION Print-Job", "  GROUP operation-attributes-tag",
             "  ATTR charset attributes-charset utf-8",
             "  ATTR naturalLanguage attributes-natural-language en",
             "  ATTR uri printer-uri $uri", "  ATTR name requesting-user-name $owner",
             '  ATTR name job-name "$title"', f"  ATTR mimeMediaType document-format {fmt}"]
    lines += [f'  ATTR {syntax} {name} "{value}"' for syntax, name, value in operation]
    if job:
        lines.append("  GROUP job-attributes-tag")
        lines += [f'  ATTR {syntax} {name} "{value}"' for syntax, name, value in job]
    lines += ["  FILE $filename", f"  STATUS {status}", "  DISPLAY job-id", "}"]
    return "\n".join(lines) + "\n"


class Job:
    """One job: its printer, document format, IPP attributes, and the options that a CUPS queue
    with the model's PPD gets for the same settings (what jobfilter must see)."""

    def __init__(self, name, printer, fmt, operation=(), job=(), options=(), refusal=None, user="alice"):
        self.name, self.printer, self.fmt = name, printer, fmt
        self.operation, self.job, self.options = tuple(operation), tuple(job), tuple(options)
        self.refusal, self.user = refusal, user


OCTETS = "octetString"
JOBS = (
    Job("PostScript, PIN as CUPS sends it, document name", "cp5000", "application/postscript",
        operation=[(OCTETS, "job-password", PIN), ("keyword", "job-password-encryption", "none")],
        job=[("text", "zt-hold-doc-name", "Memo")],
        options=[("PageSize", "Letter"), ("ZTHoldDocName", "Custom.Memo"), ("job-password", PIN),
                 ("job-password-encryption", "none")]),
    Job("PDF, accounting and a private mailbox with a hold key, features", "cp7000", "application/pdf",
        operation=[("name", "job-account-id", ACCOUNT), ("name", "job-accounting-user-id", ACCOUNT_USER)],
        job=[("keyword", "zt-job-type", "private-mailbox"), ("text", "zt-hold-key", HOLD_KEY),
             ("text", "zt-account-group", GROUP),
             ("keyword", "zt-color-mode", "black"), ("integer", "zt-color-density-cyan-low", "2")],
        options=[("PageSize", "Letter"), ("ZTColorMode", "Black"), ("ZTColorDensityCyanLow", "+2"),
                 ("ZTJobType", "PrivateMailbox"), ("ZTHoldKey", "Custom." + HOLD_KEY),
                 ("ZTAccountGroup", "Custom." + GROUP),
                 ("job-account-id", ACCOUNT), ("job-accounting-user-id", ACCOUNT_USER)]),
    Job("text, PIN, accounting under the login name", "cp5000", "text/plain",
        operation=[(OCTETS, "job-password", "1234")], job=[("keyword", "zt-accounting", "login")],
        options=[("PageSize", "Letter"), ("ZTAccounting", "Login"), ("job-password", "1234")]),
    Job("JPEG, toner saver", "cp5000", "image/jpeg", job=[("boolean", "zt-toner-saver", "true")],
        options=[("PageSize", "Letter"), ("ZTTonerSaver", "True")]),
    Job("PWG raster, PIN", "cp5000", "image/pwg-raster", operation=[(OCTETS, "job-password", PIN)],
        options=[("PageSize", "Letter"), ("job-password", PIN)]),
    Job("PNG on the decomposition model, A4", "cp7000", "image/png",
        job=[("keyword", "media", "iso_a4_210x297mm")],
        options=[("PageSize", "A4")]),
)
REFUSED = (
    Job("a PIN that is not digits", "cp5000", "application/postscript",
        operation=[(OCTETS, "job-password", "12ab")], refusal="job-password must be 1 to 12 digits"),
    Job("a hashed PIN", "cp7000", "application/postscript",
        operation=[(OCTETS, "job-password", PIN), ("keyword", "job-password-encryption", "md5")],
        refusal="job-password-encryption must be none"),
    Job("a secure job without a passcode", "cp5000", "application/pdf",
        job=[("keyword", "zt-job-type", "secure")],
        refusal="needs a passcode (Passcode (ZTHoldKey) or job-password)"),
    Job("a value the model lacks", "cp5000", "application/postscript",
        job=[("keyword", "zt-color-mode", "sepia")], refusal="zt-color-mode 'sepia' is not supported"),
)


def page_impressions(stderr):
    return sum(int(m.group(1)) for m in re.finditer(r"^PAGE: ?\d+ (\d+)$", stderr, re.M))


def same_subset_tags(expected, actual):
    """expected with its font subset tags renamed to actual's: the converters name a subset of a font
    with letters they draw from the clock, so two runs a second apart differ in those alone."""
    pattern = rb"%%BeginResource: font ([A-Z]{5,6})\n"
    ours, theirs = re.findall(pattern, expected), re.findall(pattern, actual)
    if len(ours) != len(theirs):
        return expected
    for old, new in zip(ours, theirs):
        expected = re.sub(rb"\b" + old + rb"\b", new, expected)
    return expected


def diff(expected, actual):
    """Where two streams part, for the failure message."""
    n = next((i for i in range(min(len(expected), len(actual))) if expected[i] != actual[i]),
             min(len(expected), len(actual)))
    return (f"{len(expected)} bytes expected, {len(actual)} captured; first difference at {n}:\n"
            f"expected {expected[max(0, n - 80):n + 80]!r}\ncaptured {actual[max(0, n - 80):n + 80]!r}")


class AppTestCase(unittest.TestCase):
    """A fresh app with a printer of each model on one capturing device."""

    log_level = "info"

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zt-pa-docs-")
        cls.docs = documents(cls.tmp)
        cls.device = ah.CaptureDevice()
        cls.app = ah.PrinterApp(APP, JOBFILTER, PPD_DIR, log_level=cls.log_level)
        try:
            cls.app.start()
        except ah.Unavailable as e:
            cls.device.close()
            raise unittest.SkipTest(str(e))
        for printer, model in MODELS.items():
            cls.app.add_printer(printer, model, cls.device.uri)
        cls.streams = 0

    @classmethod
    def tearDownClass(cls):
        cls.app.stop()
        cls.device.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def ppd(self, printer):
        return os.path.join(PPD_DIR, MODELS[printer] + ".ppd")

    def submit(self, job, title="Q1 report", uri=None):
        """Sends the job with ipptool (to the printer's IPP address on TCP unless uri says otherwise);
        returns (job id, captured stream, final attributes)."""
        test = os.path.join(self.tmp, "print.test")
        with open(test, "w") as f:
            f.write(print_job_test(job.fmt, job.operation, job.job))
        r = self.app.ipptool(uri or self.app.uri(job.printer), test, "-d", f"owner={job.user}",
                             "-d", f"title={title}", "-f", self.docs[job.fmt])
        job_id = int(re.search(r"job-id \(integer\) = (\d+)", r.stdout).group(1))
        type(self).streams += 1
        stream = self.device.wait(self.streams)[-1]
        return job_id, stream, self.wait_job(job.printer, job_id)

    def job_attrs(self, printer, job_id, user="alice"):
        r = self.app.ipptool(self.app.uri(printer), GET_JOB, "-c", "-d", f"job_id={job_id}",
                             "-d", f"owner={user}")
        rows = list(csv.reader([line for line in r.stdout.splitlines() if line.strip()]))
        return dict(zip(rows[0], rows[1]))

    def wait_job(self, printer, job_id, timeout=60.0):
        deadline = time.monotonic() + timeout
        while True:
            attrs = self.job_attrs(printer, job_id)
            if attrs.get("job-state") in ("completed", "aborted", "canceled"):
                return attrs
            if time.monotonic() > deadline:
                raise TimeoutError(f"job {job_id}: {attrs}\n{self.app.log()[-3000:]}")
            time.sleep(0.05)


class IppJobsTest(AppTestCase):
    def test_jobs_equal_the_cups_stream(self):
        for job in JOBS:
            with self.subTest(job.name):
                job_id, stream, attrs = self.submit(job)
                expected, stderr, status = ah.cups_stream(JOBFILTER, self.ppd(job.printer), job.fmt,
                                                          self.docs[job.fmt], job.options, job_id=str(job_id))
                self.assertEqual(status, 0, stderr)
                self.assertEqual(attrs["job-state"], "completed", attrs)
                self.assertTrue(expected.endswith(b"\x1b%-12345X@PJL EOJ\n"), expected[-200:])
                expected = same_subset_tags(expected, stream)
                self.assertEqual(expected, stream, diff(expected, stream))
                self.assertEqual(int(attrs["job-impressions-completed"]), page_impressions(stderr), stderr)
                self.assertGreater(page_impressions(stderr), 0)

    def test_create_job_then_send_document(self):
        r = self.app.ipptool(self.app.uri("cp7000"), CREATE_JOB, "-d", "owner=alice", "-d", f"pin={PIN}",
                             "-f", PS_FIXTURE)
        job_id = int(re.search(r"job-id \(integer\) = (\d+)", r.stdout).group(1))
        type(self).streams += 1
        stream = self.device.wait(self.streams)[-1]
        attrs = self.wait_job("cp7000", job_id)
        self.assertEqual(attrs["job-state"], "completed", attrs)
        expected, _, _ = ah.cups_stream(JOBFILTER, self.ppd("cp7000"), "application/postscript", PS_FIXTURE,
                                        [("PageSize", "Letter"), ("job-password", PIN)], job_id=str(job_id))
        self.assertIn(b"@PJL SET HOLDTYPE=SECURE\n", stream)
        expected = same_subset_tags(expected, stream)
        self.assertEqual(expected, stream, diff(expected, stream))

    def test_refused_jobs_send_nothing(self):
        for job in REFUSED:
            with self.subTest(job.name):
                _, stream, attrs = self.submit(job)
                self.assertEqual(attrs["job-state"], "aborted", attrs)
                self.assertIn(job.refusal, attrs["job-state-message"])
                self.assertEqual(stream, b"")
                self.assertEqual(attrs["job-impressions-completed"], "0")

    def test_file_devices(self):
        folder, appended = os.path.join(self.app.top, "out"), os.path.join(self.app.top, "all.prn")
        os.mkdir(folder)
        open(appended, "wb").close()
        for name, uri in (("folder", "file://" + folder), ("appended", "file://" + appended),
                          ("null", "file:///dev/null")):
            self.app.add_printer(name, "zentro-cp5000", uri)
        r = self.app.command("add", "-d", "missing", "-m", "zentro-cp5000", "-v",
                             "file://" + os.path.join(self.app.top, "new.prn"), check=False)
        self.assertEqual(r.returncode, 1)
        self.assertIn("new.prn does not exist: a file: device is an existing folder", r.stderr)
        test = os.path.join(self.tmp, "file-device.test")
        with open(test, "w") as f:
            f.write(print_job_test("application/postscript"))
        for printer in ("folder", "appended", "appended", "null"):
            r = self.app.ipptool(self.app.uri(printer), test, "-d", "owner=alice", "-d", "title=Q1 report",
                                 "-f", PS_FIXTURE)
            job_id = int(re.search(r"job-id \(integer\) = (\d+)", r.stdout).group(1))
            self.assertEqual(self.wait_job(printer, job_id)["job-state"], "completed")
        eoj = b"\x1b%-12345X@PJL EOJ\n"
        # One file per job in a folder, named after the job; jobs appended to a file.
        with open(os.path.join(folder, "Q1 report.prn"), "rb") as f:
            self.assertEqual(f.read().count(eoj), 1)
        with open(appended, "rb") as f:
            self.assertEqual(f.read().count(eoj), 2)


class SecrecyTest(AppTestCase):
    # Asked for debug, at which PAPPL would log every request's attributes: refused.
    log_level = "debug"

    def test_no_secret_is_read_back_logged_or_kept(self):
        job_id, stream, attrs = self.submit(JOBS[1])
        self.assertEqual(attrs["job-state"], "completed")
        _, _, attrs = self.submit(JOBS[0])
        for reader in ("mallory", "alice"):
            r = self.app.ipptool(self.app.uri("cp7000"), READ_BACK, "-v", "-d", f"job_id={job_id}",
                                 "-d", f"reader={reader}")
            self.assertIn("job-originating-user-name", r.stdout)
            for secret in SECRETS:
                self.assertNotIn(secret, r.stdout, f"{secret} read back by {reader}")
        log = self.app.log()
        self.assertIn("Print-Job successful-ok", log)
        self.assertFalse(re.search(r"^D \[", log, re.M), "debug lines in the log")
        self.assertIn("log-level=debug refused", self.app.read("server.out"))
        for secret in SECRETS:
            self.assertNotIn(secret, log, "in the log")
        for folder, _, files in os.walk(self.app.top):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not stat_is_socket(path):
                    with open(path, "rb") as f:
                        data = f.read()
                    for secret in SECRETS:
                        self.assertNotIn(secret.encode(), data, f"{secret} left in {path}")
        self.assertFalse([n for n in os.listdir(self.app.path("spool")) if n.startswith("zt-job")])

    def test_submit_refuses_what_it_would_drop(self):
        # The sub-command sends no job-password and none of our secrets: the job would print in the open.
        before = self.app.command("jobs", "-d", "cp5000").stdout
        for option in (f"job-password={PIN}", f"zt-hold-key={HOLD_KEY}", f"job-account-id={ACCOUNT}"):
            with self.subTest(option):
                r = self.app.command("submit", "-d", "cp5000", "-o", option, PS_FIXTURE, check=False)
                self.assertEqual(r.returncode, 1)
                self.assertIn("cannot be given to submit", r.stderr)
        self.assertEqual(self.app.command("jobs", "-d", "cp5000").stdout, before)


class LocalSocketTest(AppTestCase):
    def test_jobs_through_the_local_socket_do_not_print(self):
        # PAPPL makes these jobs without asking the app first and drops their operation group's
        # PIN unseen: none of them prints, with or without a secret, in whatever group.
        local = (
            Job("PIN in the operation group", "cp5000", "application/postscript",
                operation=[(OCTETS, "job-password", PIN)]),
            Job("account ID in the operation group", "cp7000", "application/pdf",
                operation=[("name", "job-account-id", ACCOUNT)]),
            Job("hold key in the job group", "cp7000", "application/postscript",
                job=[("keyword", "zt-job-type", "private-mailbox"), ("text", "zt-hold-key", HOLD_KEY)]),
            Job("PIN with a raster document", "cp5000", "image/pwg-raster",
                operation=[(OCTETS, "job-password", PIN)]),
            Job("no secret (the app cannot tell)", "cp5000", "application/postscript"),
        )
        sock = "%2F".join(self.app.path("zentro-printer-app.sock").split("/"))
        for job in local:
            with self.subTest(job.name):
                _, stream, attrs = self.submit(job, uri=f"ipp://{sock}/ipp/print/{job.printer}")
                self.assertEqual(attrs["job-state"], "aborted", attrs)
                self.assertIn("sent through the service's local socket are not printed",
                              attrs["job-state-message"])
                self.assertEqual(stream, b"")
        # The app's own submit sends its job over TCP, where the app sees it first: it prints.
        r = self.app.command("submit", "-d", "cp5000", PS_FIXTURE)
        job_id = int(r.stdout.strip().rsplit("-", 1)[-1])
        type(self).streams += 1
        stream = self.device.wait(self.streams)[-1]
        attrs = self.wait_job("cp5000", job_id)
        self.assertEqual(attrs["job-state"], "completed", attrs)
        self.assertIn(b"%!PS", stream)


class RestartTest(AppTestCase):
    def test_a_held_job_whose_pin_was_lost_does_not_print(self):
        held = Job("held until released", "cp5000", "application/postscript",
                   operation=[(OCTETS, "job-password", PIN)],
                   job=[("keyword", "job-hold-until", "indefinite")])
        test = os.path.join(self.tmp, "held.test")
        with open(test, "w") as f:
            f.write(print_job_test(held.fmt, held.operation, held.job))
        r = self.app.ipptool(self.app.uri("cp5000"), test, "-d", "owner=alice", "-d", "title=Q1 report",
                             "-f", self.docs[held.fmt])
        job_id = int(re.search(r"job-id \(integer\) = (\d+)", r.stdout).group(1))
        self.assertEqual(self.job_attrs("cp5000", job_id)["job-state"], "pending-held")
        # Once the job is in the saved state, the process ends at once (PAPPL would wait a minute
        # for the held job); a new one over the same state and spool has the job, not its PIN.
        deadline = time.monotonic() + 30
        saved = re.compile(rf'^Job .*\bid="{job_id}"', re.M)
        while not saved.search(self.app.read("state")) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.app.kill()
        self.app.start()
        self.app.ipptool(self.app.uri("cp5000"), RELEASE_JOB, "-d", f"job_id={job_id}", "-d", "owner=alice")
        attrs = self.wait_job("cp5000", job_id)
        self.assertEqual(attrs["job-state"], "aborted", attrs)
        self.assertIn("lost when the service restarted", attrs["job-state-message"])
        self.assertEqual(self.device.wait(1)[0], b"")
        for folder, _, files in os.walk(self.app.top):
            for name in files:
                path = os.path.join(folder, name)
                if not stat_is_socket(path):
                    with open(path, "rb") as f:
                        self.assertNotIn(PIN.encode(), f.read(), path)


def stat_is_socket(path):
    import stat
    return stat.S_ISSOCK(os.lstat(path).st_mode)


class DefaultsAndWebTest(AppTestCase):
    def test_server_defaults_apply_and_persist(self):
        self.app.ipptool(self.app.uri("cp5000"), SET_DEFAULTS, "-d", "accounting=login",
                         "-d", "docname=Ledger")
        plain = Job("no settings of its own", "cp5000", "application/postscript",
                    options=[("PageSize", "Letter"), ("ZTHoldDocName", "Custom.Ledger"),
                             ("ZTAccounting", "Login")])
        for round_ in ("before", "after a restart"):
            with self.subTest(round_):
                job_id, stream, attrs = self.submit(plain)
                expected, stderr, _ = ah.cups_stream(JOBFILTER, self.ppd("cp5000"), plain.fmt,
                                                     self.docs[plain.fmt], plain.options, job_id=str(job_id))
                self.assertIn(b'@PJL SET JOBATTR="@JOAU=alice"', stream)
                expected = same_subset_tags(expected, stream)
                self.assertEqual(expected, stream, diff(expected, stream))
                # The same state folder, a new process.
                self.app.stop(remove=False)
                self.app.start()
        # A job's own value wins over the default.
        own = Job("its own value", "cp5000", "application/postscript",
                  job=[("keyword", "zt-accounting", "none")],
                  options=[("PageSize", "Letter"), ("ZTHoldDocName", "Custom.Ledger"),
                           ("ZTAccounting", "None")])
        job_id, stream, _ = self.submit(own)
        expected, _, _ = ah.cups_stream(JOBFILTER, self.ppd("cp5000"), own.fmt, self.docs[own.fmt],
                                        own.options)
        expected = same_subset_tags(expected, stream)
        self.assertEqual(expected, stream, diff(expected, stream))
        self.assertNotIn(b"@JOAU", stream)

    def test_web_pages_load(self):
        base = f"http://127.0.0.1:{self.app.port}"
        for path in ("/", "/cp5000", "/cp5000/printing", "/cp5000/media", "/cp7000/printing", "/cp5000/jobs"):
            with self.subTest(path):
                r = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", base + path],
                                   capture_output=True, text=True)
                self.assertEqual(r.stdout, "200", path)
        self.assertIsNotNone(self.app.proc)
        self.assertIsNone(self.app.proc.poll(), "the app stopped")

    def test_printing_defaults_page_sets_our_defaults(self):
        url = f"http://127.0.0.1:{self.app.port}/cp7000/printing"
        jar = os.path.join(self.tmp, "cookies")
        page = subprocess.run(["curl", "-s", "-c", jar, "-b", jar, url], capture_output=True,
                              text=True).stdout
        fields = set(re.findall(r'name="(zt-[a-z0-9-]+)"', page))
        self.assertIn("zt-job-type", fields)
        self.assertIn("zt-color-density-magenta-mid", fields)
        # Secrets get no default.
        self.assertFalse(fields & {"zt-hold-key", "zt-account-password"}, fields)
        session = re.search(r'name="session" value="([^"]+)"', page).group(1)
        r = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-c", jar, "-b", jar,
                            "-d", f"session={session}", "-d", "zt-job-type=proof",
                            "-d", "zt-hold-doc-name=Web", url], capture_output=True, text=True)
        self.assertEqual(r.stdout, "200")
        response = self.app.ipptool(self.app.uri("cp7000"), GET_DEFAULTS, "-v").stdout.split("RECEIVED")[-1]
        self.assertIn("zt-job-type-default (keyword) = proof", response)
        self.assertIn("zt-hold-doc-name-default (textWithoutLanguage) = Web", response)
        self.assertNotIn("zt-hold-key-default", response)
        self.assertNotIn("zt-account-password-default", response)


def header(stream):
    """The PJL header: everything up to the enter-PostScript line, or nothing."""
    end = stream.find(b"@PJL ENTER LANGUAGE=POSTSCRIPT\n")
    return stream[:end + 31] if end >= 0 else b""


class CupsQueueTest(AppTestCase):
    """Through a private cupsd: an `everywhere` queue for each printer of the app, with lp, and a
    queue with the model's PPD beside it for the same job."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cups = ch.CupsServer(filters={"jobfilter": JOBFILTER})
        cls.classic = ah.CaptureDevice()
        try:
            cls.cups.start()
        except ch.CupsdUnavailable as e:
            cls.tearDownClass()
            raise unittest.SkipTest(str(e))
        for printer, model in MODELS.items():
            cls.cups.run(["lpadmin", "-p", "app-" + printer, "-E", "-v", cls.app.uri(printer),
                          "-m", "everywhere"])
        classic = ["lpadmin", "-p", "classic", "-E", "-v", cls.classic.uri, "-P",
                   os.path.join(PPD_DIR, "zentro-cp5000.ppd"), "-o", "pdftops-renderer-default=pdftops"]
        # Seen once under load, right after the everywhere queues were made: this lpadmin failed with
        # only "lpadmin: Success" to say why. The same command again, a few times at most.
        for attempt in range(3):
            r = cls.cups.run(classic, check=attempt == 2)
            if r.returncode == 0:
                break
            time.sleep(1)

    @classmethod
    def tearDownClass(cls):
        if cls.cups.top:
            cls.cups.stop()
        cls.classic.close()
        super().tearDownClass()

    def lp(self, queue, document, options):
        args = ["-U", "alice", "-t", "Q1 report"]
        for name, value in options:
            args += ["-o", f"{name}={value}"]
        job_id = self.cups.submit(queue, document, extra=args)
        attrs = self.cups.wait_job(job_id)
        # A job that cupsd did not complete sends no stream: say why here, not as a missing stream.
        self.assertEqual(attrs.get("job-state"), "completed",
                         f"{attrs}\n{self.cups.job_log(job_id)[-4000:]}\napp log:\n{self.app.log()[-4000:]}")
        return job_id

    def test_lp_jobs_through_an_everywhere_queue(self):
        # CUPS's IPP backend sends the job's user name as job-accounting-user-id with every job to
        # a printer that takes it: the app leaves that out, so each job is accounted as on a queue
        # with the PPD (not at all, or under the user with a group), and an entered ID stands.
        jobs = (
            ("cp5000", "application/postscript", [("job-password", PIN), ("job-account-id", ACCOUNT)],
             [("job-password", PIN), ("job-account-id", ACCOUNT)]),
            ("cp7000", "application/pdf", [("job-password", "1234")], [("job-password", "1234")]),
            ("cp5000", "text/plain", [], []),
            ("cp5000", "application/postscript", [("job-accounting-user-id", ACCOUNT_USER)],
             [("job-accounting-user-id", ACCOUNT_USER)]),
        )
        app_job_ids = {"cp5000": 0, "cp7000": 0}
        for printer, fmt, options, filter_options in jobs:
            with self.subTest(printer=printer, format=fmt):
                self.lp("app-" + printer, self.docs[fmt], options)
                type(self).streams += 1
                stream = self.device.wait(self.streams)[-1]
                expected, stderr, _ = ah.cups_stream(JOBFILTER, self.ppd(printer), "application/postscript",
                                                     PS_FIXTURE, [("PageSize", "Letter")] + filter_options)
                self.assertEqual(header(expected), header(stream), diff(header(expected), header(stream)))
                self.assertTrue(stream.endswith(b"\x04\x1b%-12345X@PJL EOJ\n"), stream[-100:])
                # The pages that jobfilter counted: poppler's trailer in the stream.
                pages = re.findall(rb"^%%Pages: (\d+)$", stream, re.M)
                app_job_ids[printer] += 1
                attrs = self.job_attrs(printer, app_job_ids[printer])
                self.assertEqual(attrs["job-state"], "completed", attrs)
                self.assertEqual(attrs["job-impressions-completed"], pages[-1].decode(), attrs)
        for secret in (PIN, ACCOUNT):
            self.assertNotIn(secret, self.app.log())

    def test_same_job_as_a_queue_with_the_ppd(self):
        """ipptool to the app and lp to a CUPS queue with the model's PPD: the same bytes."""
        job = JOBS[0]
        _, stream, attrs = self.submit(job)
        self.assertEqual(attrs["job-state"], "completed")
        self.lp("classic", PS_FIXTURE, [("job-password", PIN), ("ZTHoldDocName", "Custom.Memo")])
        cups_stream = self.classic.wait(1)[0]
        self.assertEqual(cups_stream, stream, diff(cups_stream, stream))


class CupsIppTestFilesTest(AppTestCase):
    """CUPS's own IPP test files against a printer of the app (the README records the results)."""

    def run_file(self, name, *args):
        return subprocess.run(["ipptool", "-T", "30", "-t"] + list(args) + [self.app.uri("cp5000"), name],
                              capture_output=True, text=True, env=self.app.env(),
                              cwd="/usr/share/cups/ipptool")

    def test_cups_test_files(self):
        pdf = self.docs["application/pdf"]
        for name, args in (("get-printer-attributes.test", ()), ("print-job.test", ("-f", PS_FIXTURE)),
                           ("print-job.test", ("-f", pdf)), ("get-jobs.test", ())):
            with self.subTest(name, args=args):
                r = self.run_file(name, *args)
                self.assertEqual(r.returncode, 0, r.stdout[-3000:])
        # ipp-1.1.test: all but the count of uri-security-supported, which PAPPL 1.3.1 gives two
        # values (none, tls) for one URI on the loopback interface.
        r = self.run_file("ipp-1.1.test", "-f", PS_FIXTURE)
        failed = [line.strip() for line in r.stdout.splitlines() if line.rstrip().endswith("[FAIL]")]
        self.assertEqual(failed, ["RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default)"
                                  "   [FAIL]"], r.stdout[-3000:])
        self.assertIn("uri-security-supported (2 values) SAME-COUNT-AS", r.stdout)


def main():
    global APP, JOBFILTER, PPD_DIR
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--jobfilter", required=True)
    parser.add_argument("--ppd-dir", required=True)
    args, rest = parser.parse_known_args()
    APP, JOBFILTER, PPD_DIR = (os.path.abspath(p) for p in (args.app, args.jobfilter, args.ppd_dir))
    prog = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    result = prog.result
    if result.wasSuccessful() and result.skipped and result.testsRun <= len(result.skipped):
        sys.exit(SKIP)
    sys.exit(0 if result.wasSuccessful() and result.testsRun else 1)


if __name__ == "__main__":
    main()
