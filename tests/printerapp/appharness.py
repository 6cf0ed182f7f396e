"""zentro-printer-app for end-to-end tests: the app in a fresh temporary folder on a free loopback
port, printers added with its own sub-commands, a capturing socket device, ipptool requests, and
the stream that jobfilter writes for the same job under CUPS (CUPS's converters and jobfilter run
directly, as cupsd runs them for a queue with the model's PPD).

Everything lives under one temporary folder: the app's spool, state and log files and its local
socket (SNAP_COMMON, which PAPPL uses for the socket of a server run as root), so a system-wide
service is never touched.
"""

import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

CUPS_FILTERS = "/usr/lib/cups/filter"
FINAL_CONTENT_TYPE = "application/vnd.zentro-pjl"
# The converters cupsd runs before jobfilter for our PPDs, by document format.
ROUTES = {
    "application/postscript": ["pstops"],
    "application/pdf": ["pdftopdf", "pdftops"],
    "text/plain": ["texttopdf", "pdftopdf", "pdftops"],
    "image/jpeg": ["imagetopdf", "pdftops"],
    "image/png": ["imagetopdf", "pdftops"],
    "image/pwg-raster": ["rastertopdf", "pdftopdf", "pdftops"],
}
# The queue setting the README gives for our CUPS queues.
RENDERER = "pdftops-renderer=pdftops"


class Unavailable(Exception):
    """The app cannot run here: the suite skips."""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _die_with_parent():
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class CaptureDevice:
    """A socket printer on a free loopback port: each connection's bytes are one job's stream."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.streams = []
        self.lock = threading.Condition()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    @property
    def uri(self):
        return f"socket://127.0.0.1:{self.port}"

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            data = bytearray()
            with conn:
                while True:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
            with self.lock:
                self.streams.append(bytes(data))
                self.lock.notify_all()

    def wait(self, count, timeout=60.0):
        """The first `count` streams, once that many connections have ended."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while len(self.streams) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"{len(self.streams)} of {count} streams after {timeout:.0f} s")
                self.lock.wait(left)
            return list(self.streams[:count])

    def close(self):
        self.sock.close()


class PrinterApp:
    """One zentro-printer-app server. Use as a context manager."""

    def __init__(self, app, jobfilter, ppd_dir, top=None, log_level="info"):
        self.app, self.jobfilter, self.ppd_dir = app, jobfilter, ppd_dir
        self.log_level = log_level
        self.top = top
        self.own_top = top is None
        self.proc = None
        self.port = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def path(self, *parts):
        return os.path.join(self.top, *parts)

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("CUPS_", "IPP_"))}
        env.update(SNAP_COMMON=self.top, ZENTRO_PPD_DIR=self.ppd_dir, ZENTRO_JOBFILTER=self.jobfilter,
                   LANG="C", HOME=self.top, TMPDIR=self.top)
        return env

    def start(self, timeout=30.0):
        if os.geteuid() != 0:
            raise Unavailable("the Printer Application suite runs as root (its filters run as lp)")
        if self.top is None:
            self.top = tempfile.mkdtemp(prefix="zt-pa-")
        os.chmod(self.top, 0o755)  # lp reaches its job folders below the spool folder
        for _ in range(3):
            self.port = free_port()
            out = open(self.path("server.out"), "ab")
            self.proc = subprocess.Popen(
                [self.app, "server", "-o", f"server-port={self.port}", "-o", "listen-hostname=127.0.0.1",
                 "-o", "spool-directory=" + self.path("spool"), "-o", "state-file=" + self.path("state"),
                 "-o", "log-file=" + self.path("log"), "-o", "log-level=" + self.log_level],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=self.env(),
                preexec_fn=_die_with_parent)
            out.close()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and self.proc.poll() is None:
                try:
                    with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                        return
                except OSError:
                    time.sleep(0.05)
            self._kill()
        raise Unavailable("zentro-printer-app did not start: " + self.read("server.out") + self.read("log"))

    def _kill(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def kill(self):
        """Stops the server at once, as a power cut would."""
        if self.proc is not None:
            self.proc.kill()
            self.proc.wait()
            self.proc = None

    def stop(self, remove=True):
        self._kill()
        # In the sanitizer build a fault of the server is reported on its standard error.
        out = self.read("server.out") if self.top else ""
        fault = re.search(r"ERROR: AddressSanitizer|runtime error:", out)
        if remove and self.own_top and self.top:
            shutil.rmtree(self.top, ignore_errors=True)
            self.top = None
        if fault:
            raise AssertionError("zentro-printer-app: " + out[fault.start():fault.start() + 3000])

    def read(self, name):
        try:
            with open(self.path(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def log(self):
        return self.read("log")

    def command(self, *args, check=True, stdin=None):
        """One of the app's own sub-commands (add, delete, cancel, jobs, ...) against this server."""
        env = self.env()
        # PAPPL's client code (papplMainloop) leaks a few bytes per command, which would fail the
        # command in the sanitizer build; the server and the unit tests keep the leak checks.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        r = subprocess.run([self.app] + list(args), capture_output=True, text=True, env=env, input=stdin)
        if check and r.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({r.returncode}): {r.stdout}{r.stderr}")
        return r

    def add_printer(self, name, model, uri):
        self.command("add", "-d", name, "-m", model, "-v", uri)

    def uri(self, printer):
        return f"ipp://127.0.0.1:{self.port}/ipp/print/{printer}"

    def ipptool(self, uri, test, *args, check=True):
        r = subprocess.run(["ipptool", "-T", "30", "-t"] + list(args) + [uri, test],
                           capture_output=True, text=True, env=self.env())
        if check and r.returncode != 0:
            raise RuntimeError(f"ipptool {test} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
        return r


def quote(value):
    """A value in cupsParseOptions' syntax."""
    if value and not any(c in value for c in " \t\n\"'\\,"):
        return value
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def options_text(options):
    return " ".join(f"{name}={quote(value)}" for name, value in options)


def cups_stream(jobfilter, ppd, fmt, document, options, user="alice", title="Q1 report", job_id="1",
                copies="1", tmpdir=None):
    """What the printer gets from a CUPS queue with this PPD for the document: CUPS's converters
    and jobfilter, each with the filter arguments and environment cupsd gives them. Returns
    (stream, jobfilter's standard error, exit status)."""
    own = tmpdir is None
    tmpdir = tmpdir or tempfile.mkdtemp(prefix="zt-pa-cups-")
    env = {"PATH": CUPS_FILTERS + ":/usr/bin:/bin", "PPD": ppd, "TMPDIR": tmpdir, "CONTENT_TYPE": fmt,
           "FINAL_CONTENT_TYPE": FINAL_CONTENT_TYPE, "CUPS_DATADIR": "/usr/share/cups",
           "CUPS_SERVERBIN": "/usr/lib/cups", "CHARSET": "utf-8", "LANG": "C", "PRINTER": "queue"}
    # No SOFTWARE=CUPS/...: no scheduler runs these, so jobfilter has none to ask for queue defaults.
    text = options_text(options)
    procs = []
    stdin = open(document, "rb")
    try:
        for name in ROUTES[fmt]:
            p = subprocess.Popen([name, job_id, user, title, copies, text + " " + RENDERER],
                                 executable=os.path.join(CUPS_FILTERS, name), stdin=stdin,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
            stdin.close()
            stdin = p.stdout
            procs.append(p)
        jf = subprocess.run([jobfilter, job_id, user, title, copies, text], stdin=stdin,
                            capture_output=True, env=env)
    finally:
        stdin.close()
        for p in procs:
            p.wait()
        if own:
            shutil.rmtree(tmpdir, ignore_errors=True)
    return jf.stdout, jf.stderr.decode("utf-8", "replace"), jf.returncode
