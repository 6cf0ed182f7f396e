#!/usr/bin/env python3
"""jobfilter inside a real CUPS scheduler.

Every test class starts its own private cupsd (cupsharness), adds one queue per job with one of
the sample PPDs, submits the jobs with `lp -o name=value`, waits until each is finished and checks
what reached the queue's device file: the PJL header byte for byte against a small expected file
and against a direct run of jobfilter with the same options, the PostScript rendered by
Ghostscript, the page count that CUPS recorded, and cancelling at a page boundary.

Usage: e2e_cups.py --jobfilter PATH --ppd-dir DIR [unittest arguments, e.g. a class name]
Exits 77 (skipped) only when cupsd cannot be started here.
"""

import argparse
import dataclasses
import difflib
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cupsharness as h  # noqa: E402

SKIP_RETURN_CODE = 77
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
FIXTURE = os.path.join(DATA, "report-3pages.ps")
FIXTURE_PAGES = 3
JOBFILTER = None
PPD_DIR = None

CONTRACT_KEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contract",
                             "PrintSettingsKeys.h")


def contract_prefix(macro):
    """A key prefix as the contract defines it for the deliverables."""
    with open(CONTRACT_KEYS, encoding="utf-8") as f:
        return re.search(r'#define ' + macro + r' "([^"]+)"', f.read()).group(1)


P = contract_prefix("ZT_PRINT_SETTINGS_PREFIX")
W = contract_prefix("ZT_WATERMARK_SETTINGS_PREFIX")
UEL = b"\x1b%-12345X"
ENTER_PS = b"@PJL ENTER LANGUAGE=POSTSCRIPT\n"
EOJ = UEL + b"@PJL EOJ\n"

ORDINARY = "zentro-cp5000.ppd"
DECOMP = "zentro-cp7000.ppd"
# The queue setup of the README: poppler's renderer, whose pages each end in a "showpage" line.
QUEUE_OPTIONS = ("pdftops-renderer-default=pdftops",)

# Ticket values as the panels write them (choices counted from 1, passwords scrambled Base64,
# texts with an apostrophe in slash-decimal form under version 201).
ACCOUNTING = (
    (P + "JBAVersion", "201"),
    (P + "JBADateStringTicket", "05/03/2011"),
    (P + "JBATimeStringTicket", "14:05:09"),
    (P + "JBAHostNameStringTicket", "alice-pc"),
    (P + "JBAIPAddressStringTicket", "IC0A80A15"),
    (P + "JBAUserIDTextEditTicket", "acct-7"),
    (P + "JBAUserPasswordTextEditTicket", "GxRFRkY="),
    (P + "JBAGroupIDTextEditTicket", "sales"),
    (P + "JBAAdminUserIDTextEditTicket", "admin9"),
    (P + "JBAAdminUserPasswordTextEditTicket", "QUJD"),
    (P + "JBAAdminGroupIDTextEditTicket", "finance"),
)
USER_MODE_LOGIN = ((P + "JBAManageTypeListTicketKey", "2"), (P + "JBAUserIDListCtrlTicket", "1"),
                   (P + "JBAAdminUserIDListCtrlTicket", "1"))
USER_MODE_ENTERED = ((P + "JBAManageTypeListTicketKey", "2"), (P + "JBAUserIDListCtrlTicket", "2"),
                     (P + "JBAAdminUserIDListCtrlTicket", "1"))


def replaced(options, **values):
    """The options with some ticket values replaced (keys given without the prefix)."""
    out = []
    for name, value in options:
        short = name[len(P):] if name.startswith(P) else name
        out.append((name, values.pop(short)) if short in values else (name, value))
    return tuple(out) + tuple((P + k, v) for k, v in values.items())


def hold(print_type, user="bob", name_type="1", document=None):
    opts = ((P + "SecureVersion", "201"), (P + "PrintType", str(print_type)),
            (P + "PrintTypeUserName", user), (P + "PrintTypePassword", "MTIzNA=="),
            (P + "DocumentNameType", name_type))
    return opts + (((P + "DocumentName", document),) if document else ())


WATERMARK = (
    (W + "WaterMarkVersion", "1"),
    (W + "WMARKNameTicket", "Confidential"),
    (W + "WMARKTypeTicket", "0"),
    (W + "WMARKOnlyFirstTicket", "0"),
    (W + "WMARKTextTicket", "(CONFIDENTIAL)"),
    (W + "WMARKFontTicket", "Helvetica-Bold"),
    (W + "WMARKFontSizeTicket", "48"),
    (W + "WMARKColorRTicket", "1"),
    (W + "WMARKColorGTicket", "0"),
    (W + "WMARKColorBTicket", "0"),
    (W + "WMARKDensityTicket", "50"),
    (W + "WMARKAngleTicket", "45"),
    (W + "WMARKWidthTicket", "300"),
    (W + "WMARKHeightTicket", "60"),
    (W + "WMARKhOffsetTicket", "0"),
    (W + "WMARKvOffsetTicket", "0"),
    (W + "WMARKOrientationTicket", "1"),
    (W + "WMARKPaperWidthTicket", "612"),
    (W + "WMARKPaperHeightTicket", "792"),
)
# What the overlay draws before every "ep" with the settings above: red at density 50, the box
# of 300 x 60 turned by 45 degrees about the centre of a 612 x 792 page; then the page is marked for
# the end-of-page procedure, which draws on the pages that no block marked.
WATERMARK_BLOCK = (b"pgsave restore /pgsave save store gsave\n1.00 0.50 0.50 setrgbcolor\n"
                   b"/Helvetica-Bold 48 selectfont\n221.15 268.72 moveto\n45 rotate\n"
                   b"(CONFIDENTIAL) show\ngrestore\n"
                   b"globaldict/ztxMarks known{globaldict/ztxMarks get/line true put}if\nep\n")
WATERMARK_RGB = (255, 128, 128)


@dataclasses.dataclass(frozen=True)
class Job:
    name: str                 # queue name, and the expected header file data/expected/<name>.pjl
    ppd: str
    user: str
    title: str
    options: tuple
    watermark: bool = False
    document: str = FIXTURE
    expected: str = ""        # expected header file when it is not <name>.pjl

    @property
    def expected_file(self):
        return os.path.join(DATA, "expected", (self.expected or self.name) + ".pjl")


ORDINARY_JOBS = (
    Job("acct_user", ORDINARY, "alice", "Quarterly report",
        ACCOUNTING + USER_MODE_LOGIN
        + ((P + "JBAMacHostNameStringTicket", "/65/108/105/99/101/39/115/32/77/97/99"),)),
    # Administrator mode, entered ID cut to the PPD's 16 characters; the user-mode group is ignored.
    Job("acct_admin", ORDINARY, "alice", "Quarterly report",
        replaced(ACCOUNTING, JBAAdminUserIDTextEditTicket="accounting-dept-0042",
                 JBAAdminUserPasswordTextEditTicket="QUJDREVGR0g=")
        + ((P + "JBAManageTypeListTicketKey", "1"), (P + "JBAUserIDListCtrlTicket", "1"),
           (P + "JBAAdminUserIDListCtrlTicket", "2"))),
    Job("hold_none", ORDINARY, "bob", "Budget 2026", hold(1)),
    Job("hold_private", ORDINARY, "bob", "Budget 2026", hold(2)),
    # A title longer than the 12 of the held-job name gives the empty quoted name.
    Job("hold_proof", ORDINARY, "bob", "Budget 2026 final", hold(3)),
    Job("hold_public", ORDINARY, "bob", "Budget 2026", hold(4)),
    Job("hold_secure", ORDINARY, "bob", "Budget 2026", hold(5, name_type="2", document="Payroll")),
    # Not one of the panel's choices; the user name is cut to the PPD's 8 bytes.
    Job("hold_type6", ORDINARY, "bob", "Budget 2026", hold(6, user="robert.smith")),
    Job("watermark", ORDINARY, "carol", "Draft plan", WATERMARK, watermark=True),
    Job("combined", ORDINARY, "dave", "Invoice 17",
        replaced(ACCOUNTING, JBAUserIDTextEditTicket="Zo\u00eb-7") + USER_MODE_ENTERED
        + hold(5, user="dave") + WATERMARK, watermark=True),
)

DECOMP_JOBS = (
    # The PPD's defaults only; the entered user ID goes out in ISO 8859-1.
    Job("decomp_defaults", DECOMP, "erin", "Plan",
        replaced(ACCOUNTING, JBAUserIDTextEditTicket="Zo\u00eb") + USER_MODE_ENTERED),
    Job("decomp_black", DECOMP, "frank", "Mono",
        hold(2) + WATERMARK + (("ZTColorMode", "Black"), ("ZTEngineScreen", "Screen1"),
                               ("ZTTonerSaver", "True"), ("ZTColorDensityCyanLow", "+1"),
                               ("ZTColorDensityMagentaMid", "-3"), ("ZTFrameMode", "True")),
        watermark=True),
    Job("decomp_adobe", DECOMP, "gina", "Photos",
        (("ZTRGBCorrection", "Perceptual"), ("ZTRGBInputProfile", "AdobeRGB"),
         ("ZTEngineScreen", "Screen2"), ("ZTRGBImageType", "Photo"))),
)


# ----- helpers -----

def read(path):
    with open(path, "rb") as f:
        return f.read()


def split_output(out):
    """Splits a device stream into (PJL header, PostScript with its closing byte 4, trailer)."""
    if not out.endswith(EOJ):
        raise AssertionError("the stream does not end with the PJL end of job: %r" % out[-80:])
    body = out[:-len(EOJ)]
    if body.startswith(UEL):
        end = body.find(ENTER_PS)
        if end < 0:
            raise AssertionError("a PJL header without %r" % ENTER_PS)
        end += len(ENTER_PS)
        return body[:end], body[end:], EOJ
    return b"", body, EOJ


def diff_bytes(expected, actual, what):
    """A readable first difference between two byte streams."""
    if expected == actual:
        return ""
    i = next((k for k, (a, b) in enumerate(zip(expected, actual)) if a != b), min(len(expected), len(actual)))
    lines = difflib.unified_diff(expected.decode("latin-1").splitlines(True),
                                 actual.decode("latin-1").splitlines(True), "expected", "actual", n=3)
    return (f"{what}: first difference at byte {i} (expected {len(expected)} bytes, got {len(actual)})\n"
            + "".join(lines)[:4000])


def options_argument(options):
    """The options as one CUPS option string, as the scheduler hands it to a filter."""
    return " ".join(f"{name}={h.quote_option_value(value)}" for name, value in options)


def run_jobfilter(job, postscript, tmpdir):
    """A direct run of jobfilter with the job's user, title, options and PPD."""
    src = os.path.join(tmpdir, job.name + ".in.ps")
    with open(src, "wb") as f:
        f.write(postscript)
    env = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
    env.update(PATH="/usr/bin:/bin", PPD=os.path.join(PPD_DIR, job.ppd), TMPDIR=tmpdir)
    r = subprocess.run([JOBFILTER, "1", job.user, job.title, "1", options_argument(job.options), src],
                       capture_output=True, env=env, timeout=60)
    if r.returncode != 0:
        raise AssertionError(f"direct jobfilter run exited {r.returncode}: {r.stderr[-2000:]!r}")
    return r.stdout


def render(postscript, tmpdir, tag):
    """Renders PostScript with Ghostscript at 24 dpi; returns the pages as (width, height, rgb bytes)."""
    src = os.path.join(tmpdir, tag + ".ps")
    with open(src, "wb") as f:
        f.write(postscript)
    pattern = os.path.join(tmpdir, tag + "-%03d.ppm")
    r = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r24",
                        "-sOutputFile=" + pattern, src], capture_output=True, text=True, timeout=120)
    log = r.stdout + r.stderr
    if r.returncode != 0 or "Error" in log:
        raise AssertionError(f"Ghostscript failed on the job's PostScript (exit {r.returncode}):\n"
                             f"{log[-3000:]}")
    pages = []
    for path in sorted(glob.glob(os.path.join(tmpdir, tag + "-*.ppm"))):
        pages.append(read_ppm(path))
    return pages


def read_ppm(path):
    data = read(path)
    # P6 header: magic, optional comments, width, height, maxval, one whitespace byte.
    tokens = []
    pos = 0
    while len(tokens) < 4:
        m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, pos)
        tokens.append(m.group(2))
        pos = m.end()
    width, height = int(tokens[1]), int(tokens[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def count_colour(page, rgb, tolerance=3):
    _, _, pixels = page
    n = 0
    for i in range(0, len(pixels), 3):
        if (abs(pixels[i] - rgb[0]) <= tolerance and abs(pixels[i + 1] - rgb[1]) <= tolerance
                and abs(pixels[i + 2] - rgb[2]) <= tolerance):
            n += 1
    return n


# ----- the server for one test class -----

class CupsTestCase(unittest.TestCase):
    """Starts a private cupsd for the class; skips the class when cupsd cannot run here."""

    server = None
    filters = True
    server_args = {}  # further arguments of the class's CupsServer

    @classmethod
    def setUpClass(cls):
        if cls.filters and not JOBFILTER:
            raise RuntimeError("--jobfilter is needed for " + cls.__name__)
        cls.tmp = tempfile.TemporaryDirectory(prefix="zt-e2e-check-")
        filters = {"jobfilter": JOBFILTER} if cls.filters else {}
        cls.server = h.CupsServer(filters=filters, **cls.server_args)
        try:
            cls.server.start()
        except h.CupsdUnavailable as e:
            cls.tmp.cleanup()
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
        cls.tmp.cleanup()

    @classmethod
    def prepare(cls):
        pass

    def finished(self, job_id, state=h.JOB_COMPLETED):
        attrs = self.server.wait_job(job_id)
        got = h.STATE_NUMBERS.get(attrs.get("job-state"), 0)
        if got != state:
            self.fail(f"job {job_id} ended {attrs.get('job-state')} ({attrs.get('job-state-reasons')})\n"
                      + self.server.job_log(job_id)[-6000:])
        return attrs


class HarnessTest(CupsTestCase):
    """The private scheduler itself, with a stock PPD and the system's own filters only."""

    filters = False
    STOCK_PPD = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"

    def test_stock_queue_prints_to_its_file(self):
        self.assertTrue(os.path.exists(self.STOCK_PPD), "cups-filters' generic PDF PPD is missing")
        device = self.server.add_queue("stock", self.STOCK_PPD)
        job = self.server.submit("stock", FIXTURE, title="stock", user="alice")
        attrs = self.finished(job)
        out = read(device)
        self.assertIn(b"%PDF-", out[:4096])
        self.assertEqual(attrs.get("job-impressions-completed"), str(FIXTURE_PAGES))
        self.assertEqual(self.server.page_log_total(job), FIXTURE_PAGES)


class QueueJobsTest(CupsTestCase):
    """One queue per job, all jobs submitted at once; each check runs over the whole table."""

    JOBS = ()

    @classmethod
    def prepare(cls):
        cls.devices, cls.ids = {}, {}
        for job in cls.JOBS:
            cls.devices[job.name] = cls.server.add_queue(job.name, os.path.join(PPD_DIR, job.ppd),
                                                         options=QUEUE_OPTIONS)
        for job in cls.JOBS:
            cls.ids[job.name] = cls.server.submit(job.name, job.document, job.options, job.title, job.user)
        cls.outputs = {}

    def output(self, job):
        if job.name not in self.outputs:
            self.finished(self.ids[job.name])
            self.outputs[job.name] = read(self.devices[job.name])
        return self.outputs[job.name]

    def test_header_is_the_expected_one(self):
        for job in self.JOBS:
            with self.subTest(job=job.name):
                header, _, _ = split_output(self.output(job))
                expected = read(job.expected_file)
                self.assertEqual(header, expected, diff_bytes(expected, header, job.expected_file))

    def test_same_stream_as_a_direct_run(self):
        # The direct run gets the PostScript that reached the printer as its input. Without a
        # watermark that is exactly jobfilter's input in CUPS (with the closing byte 4, which
        # jobfilter then does not repeat), so the whole stream must be equal; with a watermark the
        # input already carries the overlay, so only the header is compared.
        for job in self.JOBS:
            with self.subTest(job=job.name):
                out = self.output(job)
                header, postscript, _ = split_output(out)
                direct = run_jobfilter(job, postscript, self.tmp.name)
                if job.watermark:
                    direct_header, _, _ = split_output(direct)
                    self.assertEqual(header, direct_header, diff_bytes(direct_header, header, "header"))
                else:
                    self.assertEqual(out, direct, diff_bytes(direct, out, "stream"))

    def test_postscript_renders(self):
        for job in self.JOBS:
            with self.subTest(job=job.name):
                _, postscript, _ = split_output(self.output(job))
                self.assertTrue(postscript.endswith(b"\x04"), "no closing byte 4")
                self.assertTrue(postscript.startswith(b"%!PS"), postscript[:40])
                pages = render(postscript[:-1], self.tmp.name, job.name)
                self.assertEqual(len(pages), FIXTURE_PAGES)
                for n, page in enumerate(pages, 1):
                    blue = count_colour(page, (0, 0, 255))
                    self.assertGreater(blue, 100, f"page {n}: the job's own drawing is missing")
                    pink = count_colour(page, WATERMARK_RGB)
                    if job.watermark:
                        self.assertGreater(pink, 50, f"page {n}: no watermark drawn")
                    else:
                        self.assertEqual(pink, 0, f"page {n}: a watermark that nobody asked for")

    def test_watermark_before_every_page_end(self):
        for job in self.JOBS:
            if not job.watermark:
                continue
            with self.subTest(job=job.name):
                _, postscript, _ = split_output(self.output(job))
                self.assertEqual(postscript.count(WATERMARK_BLOCK), FIXTURE_PAGES)
                self.assertEqual(postscript.count(b"\nztxbp\n"), FIXTURE_PAGES)
                self.assertEqual(postscript.count(b"%%BeginProlog\nuserdict/ztxInfo 2 dict dup begin\n"), 1)


class OrdinaryQueueTest(QueueJobsTest):
    JOBS = ORDINARY_JOBS

    def test_cups_counts_the_pages(self):
        for job in self.JOBS:
            with self.subTest(job=job.name):
                attrs = self.finished(self.ids[job.name])
                self.assertEqual(attrs.get("job-impressions-completed"), str(FIXTURE_PAGES))
                self.assertEqual(self.server.page_log_total(self.ids[job.name]), FIXTURE_PAGES)


class DecompositionQueueTest(QueueJobsTest):
    JOBS = DECOMP_JOBS

    def test_cups_counts_the_pages(self):
        for job in self.JOBS:
            with self.subTest(job=job.name):
                attrs = self.finished(self.ids[job.name])
                self.assertEqual(attrs.get("job-impressions-completed"), str(FIXTURE_PAGES))
                self.assertEqual(self.server.page_log_total(self.ids[job.name]), FIXTURE_PAGES)

    def test_spool_file_removed(self):
        for job in self.JOBS:
            self.output(job)
        self.assertEqual(glob.glob(self.server.path("tmp", "**", "zt*.job"), recursive=True), [])


class PdfJobTest(CupsTestCase):
    """A PDF job: CUPS turns it into PostScript with its own filters before jobfilter."""

    JOB = Job("pdf", ORDINARY, "alice", "Quarterly report", ORDINARY_JOBS[0].options, expected="acct_user")

    @classmethod
    def prepare(cls):
        cls.pdf = os.path.join(cls.tmp.name, "report.pdf")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                        "-sOutputFile=" + cls.pdf, FIXTURE], check=True, capture_output=True)
        cls.device = cls.server.add_queue("pdf", os.path.join(PPD_DIR, ORDINARY), options=QUEUE_OPTIONS)
        cls.id = cls.server.submit("pdf", cls.pdf, cls.JOB.options, cls.JOB.title, cls.JOB.user)

    def test_pdf_reaches_jobfilter_as_postscript(self):
        self.finished(self.id)
        log = self.server.job_log(self.id)
        self.assertRegex(log, r"Started filter \S+/pdftops ")
        self.assertRegex(log, r"jobfilter \(application/vnd\.cups-postscript to ")
        out = read(self.device)
        header, postscript, _ = split_output(out)
        expected = read(self.JOB.expected_file)
        self.assertEqual(header, expected, diff_bytes(expected, header, self.JOB.expected_file))
        self.assertTrue(postscript.startswith(b"%!PS-Adobe-3.0"), postscript[:40])
        self.assertEqual(out, run_jobfilter(self.JOB, postscript, self.tmp.name))
        pages = render(postscript[:-1], self.tmp.name, "pdf")
        self.assertEqual(len(pages), FIXTURE_PAGES)
        self.assertGreater(count_colour(pages[0], (0, 0, 255)), 100)

    def test_cups_counts_the_pages(self):
        # With poppler's renderer every page ends in a "showpage" line of its own.
        attrs = self.finished(self.id)
        self.assertEqual(self.server.page_log_total(self.id), FIXTURE_PAGES)
        self.assertEqual(attrs.get("job-impressions-completed"), str(FIXTURE_PAGES))


def big_job(path, pages):
    """A multi-page job far larger than the pipes between the filters and the device."""
    with open(path, "w") as f:
        f.write(f"%!PS-Adobe-3.0\n%%Title: Big job\n%%Pages: {pages}\n%%EndComments\n%%BeginProlog\n"
                "/pgsave 0 def /bp { /pgsave save def } bind def\n"
                "/ep { pgsave restore showpage } bind def\n%%EndProlog\n")
        line = "72 {y} moveto (line {y} of page {p}) show\n"
        for p in range(1, pages + 1):
            f.write(f"%%Page: {p} {p}\nbp\n/Helvetica findfont 10 scalefont setfont\n")
            f.write("".join(line.format(y=y, p=p) for y in range(700, 100, -50)))
            f.write("ep\n")
        f.write("%%Trailer\n%%EOF\n")


class CancelTest(CupsTestCase):
    """`cancel` while jobfilter prints: the output stops at a page end and no spool file is left.

    The queue's device is a FIFO that the test reads. Once the job has started, the test stops
    reading and waits until jobfilter sits in a write to the full FIFO (which jobfilter enlarged
    to 1 MiB), and pstops, where it still runs, in a write to its full pipe to jobfilter: from then
    on neither takes any more of the job. `cancel` returns only after cupsd has sent the filters
    SIGTERM, so jobfilter has the signal before it reads on, however loaded the machine, and stops
    at the next page end; then the test reads the rest. (Cancelled while the filters still run
    freely, pstops, which ends a cancelled document with its trailer, can hand jobfilter the end
    of the job before jobfilter's own signal comes.) The job, about 11 MiB, is many times larger
    than the FIFO and every pipe and buffer before it.
    """

    PAGES = 20000

    @classmethod
    def prepare(cls):
        cls.big = os.path.join(cls.tmp.name, "big.ps")
        big_job(cls.big, cls.PAGES)

    def cancel_while_printing(self, queue, ppd, options, started, feeders=()):
        """feeders: the filters before jobfilter that still run when `started` has arrived."""
        fifo = h.FifoDevice(self.server.path("out", queue + ".fifo"))
        try:
            self.server.add_queue(queue, os.path.join(PPD_DIR, ppd), device=fifo.path, options=QUEUE_OPTIONS)
            job = self.server.submit(queue, self.big, options, "Big job", "alice")
            fifo.read_until(started)
            self.assertEqual(self.server.job_state(job), h.JOB_PROCESSING)
            jobfilter = self.server.filter_pid(job, "jobfilter")
            h.wait_output_blocked(jobfilter, fifo)
            # A filter before it waits on its full pipe to jobfilter too: then pages of the job, not
            # its end, stand between jobfilter and what that filter sends once it is cancelled.
            for name in feeders:
                h.wait_output_blocked(self.server.filter_pid(job, name))
            spooled = glob.glob(self.server.path("tmp", "**", "zt*.job"), recursive=True)
            # Nothing has read the FIFO since: jobfilter still waits when the cancel is sent.
            blocked, seen = h.output_state(jobfilter, fifo)
            self.assertTrue(blocked, "jobfilter was not blocked on the device when cancelled: " + seen)
            self.server.run(["cancel", str(job)])
            # cupsd has signalled the filters (they are to stop) before the test reads again.
            reasons = self.server.job_attributes(job).get("job-state-reasons", "")
            self.assertIn("processing-to-stop-point", reasons)
            out = fifo.read_to_end()
        finally:
            fifo.close()
        self.finished(job, h.JOB_CANCELED)
        # The count is complete once cupsd has finished the job off, not when it turned "canceled".
        total = self.server.wait_page_log_total(job)
        attrs = self.server.job_attributes(job)
        self.assertEqual(attrs.get("job-impressions-completed"), str(total))
        self.assertLess(len(out), os.path.getsize(self.big) // 4, "the job went on long after the cancel")
        # CUPS keeps no document file of the job, and jobfilter left no spool file behind.
        self.assertEqual(glob.glob(self.server.path("spool", "d%05d-*" % job)), [])
        self.assertEqual(glob.glob(self.server.path("tmp", "**", "zt*.job"), recursive=True), [])
        return out, spooled, attrs

    def check_page_boundary(self, out, attrs):
        """The PostScript ends at a page end and the byte 4; CUPS counted the pages that went out."""
        _, postscript, _ = split_output(out)
        self.assertTrue(postscript.endswith(b"\x04"), postscript[-100:])
        postscript = postscript[:-1]
        self.assertTrue(postscript.endswith(b"\nep\n"), "not at a page end: %r" % postscript[-200:])
        printed = postscript.count(b"\nep\n")
        self.assertGreater(printed, 0)
        self.assertLess(printed, self.PAGES, "the cancel did not stop the job")
        # Every page that was begun was finished.
        self.assertEqual(len(re.findall(rb"^%%Page: ", postscript, re.M)), printed)
        self.assertEqual(attrs.get("job-impressions-completed"), str(printed))

    def test_ordinary_path(self):
        out, _, attrs = self.cancel_while_printing("cancel_plain", ORDINARY, hold(5), b"%%Page: 2 2\n",
                                                   feeders=("pstops",))
        self.check_page_boundary(out, attrs)

    def test_decomposition_path(self):
        # Stop reading once the copy back from the spool file has begun.
        out, spooled, attrs = self.cancel_while_printing("cancel_decomp", DECOMP, hold(5),
                                                         ENTER_PS + b"%!PS-Adobe-3.0\n")
        self.assertEqual(len(spooled), 1, "the job was not spooled in cupsd's temporary folder")
        # Stopped at a page end, then the byte 4 and the end of job, as on the ordinary path.
        self.check_page_boundary(out, attrs)


class SpoolLostTest(CupsTestCase):
    """The spool file of a decomposition job loses its bytes while the copy back sends it (a failing
    disk, someone cleaning the temporary folder): the job fails with jobfilter's error line instead
    of passing as printed, and what reached the printer ends with the byte 4 and the end of job.
    The FIFO device holds jobfilter in the copy back, as in CancelTest, while the test empties the file.
    """

    PAGES = 20000

    @classmethod
    def prepare(cls):
        cls.big = os.path.join(cls.tmp.name, "big.ps")
        big_job(cls.big, cls.PAGES)

    def test_job_fails_and_the_printer_gets_the_end_of_job(self):
        fifo = h.FifoDevice(self.server.path("out", "lost.fifo"))
        try:
            self.server.add_queue("lost", os.path.join(PPD_DIR, DECOMP), device=fifo.path,
                                  options=QUEUE_OPTIONS)
            job = self.server.submit("lost", self.big, hold(5), "Big job", "alice")
            fifo.read_until(ENTER_PS + b"%!PS-Adobe-3.0\n")
            h.wait_output_blocked(self.server.filter_pid(job, "jobfilter"), fifo)
            spooled = glob.glob(self.server.path("tmp", "**", "zt*.job"), recursive=True)
            self.assertEqual(len(spooled), 1, spooled)
            os.truncate(spooled[0], 0)
            out = fifo.read_to_end()
        finally:
            fifo.close()
        attrs = self.server.wait_job(job)
        log = self.server.job_log(job)
        self.assertIn(h.STATE_NUMBERS.get(attrs.get("job-state")), (h.JOB_STOPPED, h.JOB_ABORTED),
                      f"{attrs}\n{log[-4000:]}")
        self.assertRegex(log, r"cannot read the spool file \S*zt\S*\.job: Input/output error")
        self.assertTrue(out.endswith(b"\x04" + EOJ), out[-200:])
        self.assertLess(len(out), os.path.getsize(self.big) // 2, "the whole job went out")
        self.assertEqual(glob.glob(self.server.path("tmp", "**", "zt*.job"), recursive=True), [])


def main():
    """The command line of this suite and of the suites that import it: --jobfilter, --ppd-dir and
    unittest's arguments, for the tests of the running script."""
    global JOBFILTER, PPD_DIR
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobfilter")
    parser.add_argument("--ppd-dir", required=True)
    args, rest = parser.parse_known_args()
    JOBFILTER = os.path.abspath(args.jobfilter) if args.jobfilter else None
    PPD_DIR = os.path.abspath(args.ppd_dir)
    sys.exit(run_tests(rest))


def run_tests(argv):
    """Runs unittest with the given arguments; the exit status, 77 when every test was skipped."""
    prog = unittest.main(argv=[sys.argv[0]] + argv, exit=False, verbosity=2)
    result = prog.result
    if result.wasSuccessful() and result.skipped and result.testsRun <= len(result.skipped):
        # A class skipped in its set-up counts no test run: everything was skipped.
        print("SKIPPED: " + "; ".join(sorted({reason for _, reason in result.skipped})))
        return SKIP_RETURN_CODE
    if not result.testsRun:
        print("no test ran")
        return 1
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    main()
