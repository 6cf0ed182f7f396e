"""A private CUPS scheduler for end-to-end tests.

CupsServer starts its own `cupsd -f` on 127.0.0.1 with a free port, with every folder it uses
(configuration, spool, cache, state, logs, temporary files, the filter folder and the device
files) under one fresh temporary folder, and removes all of it again when it stops. Every client
command is pointed at that port, so a system CUPS (running or not) is never touched.

cupsd refuses filters that are not owned by root or that are writable by group or others, and it
runs them as the `User` of cups-files.conf (lp), so the temporary tree is root-owned, 0755, and
the filter folder holds links to the system's own filters next to a copy of ours.
"""

import array
import csv
import ctypes
import fcntl
import grp
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import termios
import time

SYSTEM_SERVERBIN = "/usr/lib/cups"
# CUPS's own default page log line: printer user job-id [time] page-or-"total N" copies ...
PAGE_LOG_FORMAT = ("%p %u %j %T %P %C %{job-billing} %{job-originating-host-name} %{job-name} %{media} "
                   "%{sides}")
CUPSD = "/usr/sbin/cupsd"

# Job states (RFC 8011).
JOB_PENDING, JOB_HELD, JOB_PROCESSING, JOB_STOPPED, JOB_CANCELED, JOB_ABORTED, JOB_COMPLETED = range(3, 10)
# A job whose filter failed stays "processing-stopped": for a test that is an end too.
FINAL_STATES = (JOB_STOPPED, JOB_CANCELED, JOB_ABORTED, JOB_COMPLETED)
STATE_NUMBERS = {"pending": JOB_PENDING, "pending-held": JOB_HELD, "processing": JOB_PROCESSING,
                 "processing-stopped": JOB_STOPPED, "canceled": JOB_CANCELED, "aborted": JOB_ABORTED,
                 "completed": JOB_COMPLETED}  # ipptool shows the keywords

_HERE = os.path.dirname(os.path.abspath(__file__))
GET_JOB_TEST = os.path.join(_HERE, "data", "get-job.test")


class CupsdUnavailable(Exception):
    """cupsd cannot be started on this machine: the suite skips."""


def serverbin():
    try:
        out = subprocess.run(["cups-config", "--serverbin"], capture_output=True, text=True, check=True)
        path = out.stdout.strip()
        if path:
            return path
    except (OSError, subprocess.CalledProcessError):
        pass
    return SYSTEM_SERVERBIN


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _lp_gid():
    try:
        return grp.getgrnam("lp").gr_gid
    except KeyError:
        raise CupsdUnavailable("there is no group lp for cupsd's filters")


def _die_with_parent():
    # If the test process is killed (a ctest timeout), take cupsd down with it.
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_PDEATHSIG = 1
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass


class CupsServer:
    """One private cupsd. Use as a context manager, or call start() and stop()."""

    def __init__(self, filters=None, log_level="debug", job_private_values=None):
        # filters: {name: path} of programs copied into the filter folder beside the system's.
        # job_private_values: None lets every user read every job attribute; else the value of
        # JobPrivateValues, which only a job's owner (and root) may then read (JobPrivateAccess default).
        self.filters = dict(filters or {})
        self.log_level = log_level
        self.job_private_values = job_private_values
        self.proc = None
        self.top = None
        self.port = None

    # ----- lifecycle -----

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, timeout=30.0):
        if os.geteuid() != 0:
            raise CupsdUnavailable("the end-to-end suite needs root: cupsd runs its filters as lp")
        if not os.access(CUPSD, os.X_OK):
            raise CupsdUnavailable(f"{CUPSD} is not installed (package cups-daemon)")
        self.top = tempfile.mkdtemp(prefix="zt-e2e-")
        try:
            self._lay_out()
            last_error = ""
            for _ in range(3):  # the free port may be taken between the probe and cupsd's bind
                self.port = _free_port()
                self._write_config()
                self._spawn()
                ok, last_error = self._wait_ready(timeout)
                if ok:
                    return
                self._kill()
            raise CupsdUnavailable("cupsd did not start: " + last_error)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        self._kill()
        if self.top and os.path.isdir(self.top):
            shutil.rmtree(self.top, ignore_errors=True)
        self.top = None

    def _kill(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    # ----- layout and configuration -----

    def path(self, *parts):
        return os.path.join(self.top, *parts)

    def _lay_out(self):
        os.chmod(self.top, 0o755)  # lp must traverse it to reach the filters and the PPDs
        for d in ("root", "root/ppd", "root/ssl", "spool", "cache", "state", "log", "tmp", "out",
                  "bin", "bin/filter"):
            os.makedirs(self.path(d), exist_ok=True)
            os.chmod(self.path(d), 0o755)
        # The filters write their temporary files here as lp.
        os.chown(self.path("tmp"), 0, _lp_gid())
        os.chmod(self.path("tmp"), 0o1770)
        sysbin = serverbin()
        for sub in ("backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"):
            src = os.path.join(sysbin, sub)
            if os.path.isdir(src):
                os.symlink(src, self.path("bin", sub))
        sysfilters = os.path.join(sysbin, "filter")
        if os.path.isdir(sysfilters):
            for name in os.listdir(sysfilters):
                os.symlink(os.path.join(sysfilters, name), self.path("bin", "filter", name))
        for name, src in self.filters.items():
            dst = self.path("bin", "filter", name)
            if os.path.lexists(dst):
                os.unlink(dst)
            shutil.copyfile(src, dst)
            os.chown(dst, 0, 0)
            os.chmod(dst, 0o755)
            # jobfilter loads its text-conversion module from beside itself in the build tree.
            module = os.path.join(os.path.dirname(src), "jobfilter-charsets.so")
            if name == "jobfilter" and os.path.exists(module):
                shutil.copyfile(module, self.path("bin", "filter", "jobfilter-charsets.so"))
                os.chmod(self.path("bin", "filter", "jobfilter-charsets.so"), 0o644)

    def _write_config(self):
        files = f"""\
ServerRoot {self.path('root')}
ServerBin {self.path('bin')}
ServerKeychain {self.path('root', 'ssl')}
RequestRoot {self.path('spool')}
CacheDir {self.path('cache')}
StateDir {self.path('state')}
TempDir {self.path('tmp')}
ErrorLog {self.path('log', 'error_log')}
AccessLog {self.path('log', 'access_log')}
PageLog {self.path('log', 'page_log')}
Printcap {self.path('state', 'printcap')}
User lp
Group lp
SystemGroup root
LogFileGroup root
FileDevice Yes
CreateSelfSignedCerts no
"""
        # jobfilter asks its scheduler for the queue's defaults: this one, not the system's.
        files += f"SetEnv CUPS_SERVER 127.0.0.1:{self.port}\n"
        # The filters get cupsd's environment only: pass the sanitizers' settings on, so that an
        # instrumented filter reports and fails the same way here as in the other tests.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            value = os.environ.get(name)
            if value and not re.search(r"\s", value):
                files += f"SetEnv {name} {value}\n"
        if self.job_private_values is None:
            private = "JobPrivateAccess all\n  JobPrivateValues none"
        else:
            private = "JobPrivateAccess default\n  JobPrivateValues " + self.job_private_values
        conf = f"""\
LogLevel {self.log_level}
MaxLogSize 0
# Set as the README says (Debian ships it empty, which keeps no page log at all).
PageLogFormat {PAGE_LOG_FORMAT}
Listen 127.0.0.1:{self.port}
Browsing No
BrowseLocalProtocols none
DefaultEncryption Never
DefaultAuthType None
WebInterface No
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
# A failing filter ends the job instead of stopping the queue, so that a test sees it at once.
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  {private}
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""
        with open(self.path("root", "cups-files.conf"), "w") as f:
            f.write(files)
        with open(self.path("root", "cupsd.conf"), "w") as f:
            f.write(conf)

    def _spawn(self):
        out = open(self.path("log", "cupsd.out"), "ab")
        self.proc = subprocess.Popen(
            [CUPSD, "-f", "-c", self.path("root", "cupsd.conf"), "-s", self.path("root", "cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, preexec_fn=_die_with_parent,
            env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C"})
        out.close()

    def _wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return False, f"exit status {self.proc.returncode}; " + self._startup_log()
            r = self.run(["lpstat", "-r"], check=False)
            if r.returncode == 0 and "not running" not in r.stdout:
                return True, ""
            time.sleep(0.05)
        return False, "no answer on the port within %.0f s; " % timeout + self._startup_log()

    def _startup_log(self):
        text = ""
        for name in ("cupsd.out", "error_log"):
            try:
                with open(self.path("log", name), errors="replace") as f:
                    text += f.read()[-2000:]
            except OSError:
                pass
        return text.strip() or "(no log)"

    # ----- clients -----

    @property
    def server(self):
        return f"127.0.0.1:{self.port}"

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("CUPS_", "IPP_"))}
        env["CUPS_SERVER"] = self.server
        env["CUPS_ENCRYPTION"] = "Never"
        env["LANG"] = "C"
        # A user's ~/.cups/client.conf must not redirect the clients either.
        env["HOME"] = self.path("state")
        return env

    def run(self, cmd, check=True, **kw):
        """Runs a CUPS client command against this server (-h is given as well as CUPS_SERVER)."""
        full = [cmd[0], "-h", self.server] + list(cmd[1:])
        r = subprocess.run(full, capture_output=True, text=True, env=self.env(), **kw)
        if check and r.returncode != 0:
            raise RuntimeError(f"{' '.join(full)} failed ({r.returncode}): {r.stderr.strip()}")
        return r

    def add_queue(self, name, ppd, device=None, options=(), model=None):
        """Adds an enabled queue printing to a file (or the FIFO/file given) with the given PPD
        file (or, with model, a driver's PPD such as drv:///sample.drv/generic.ppd); options: each
        "name=value" is one `lpadmin -o`."""
        device = device or self.path("out", name + ".prn")
        cmd = ["lpadmin", "-p", name, "-E", "-v", "file:" + device]
        cmd += ["-m", model] if model else ["-P", ppd]
        for option in options:
            cmd += ["-o", option]
        self.run(cmd)
        return device

    def submit(self, queue, path, options=(), title=None, user=None, extra=()):
        """lp with each (name, value) as one `-o name=value`; returns the job id."""
        cmd = ["lp", "-d", queue]
        if title is not None:
            cmd += ["-t", title]
        if user is not None:
            cmd += ["-U", user]
        for name, value in options:
            cmd += ["-o", f"{name}={quote_option_value(value)}"]
        cmd += list(extra)
        cmd.append(path)
        r = self.run(cmd)
        m = re.search(r"request id is \S+-(\d+)", r.stdout)
        if not m:
            raise RuntimeError("lp gave no job id: " + r.stdout + r.stderr)
        return int(m.group(1))

    def job_attributes(self, job_id):
        r = subprocess.run(["ipptool", "-c", "-d", f"job_id={job_id}",
                            f"ipp://{self.server}/jobs/{job_id}", GET_JOB_TEST],
                           capture_output=True, text=True, env=self.env())
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        if r.returncode != 0 or len(lines) < 2:
            raise RuntimeError(f"ipptool get-job {job_id} failed: {r.stdout}{r.stderr}")
        names, values = list(csv.reader(lines[:2]))
        return dict(zip(names, values))

    def job_state(self, job_id):
        return STATE_NUMBERS.get(self.job_attributes(job_id).get("job-state"), 0)

    def wait_job(self, job_id, states=FINAL_STATES, timeout=120.0):
        """Polls until the job reaches one of `states`; returns its attributes."""
        deadline = time.monotonic() + timeout
        delay = 0.02
        while True:
            attrs = self.job_attributes(job_id)
            if STATE_NUMBERS.get(attrs.get("job-state"), 0) in states:
                return attrs
            if time.monotonic() > deadline:
                raise TimeoutError(f"job {job_id} still in state {attrs.get('job-state')} "
                                   f"({attrs.get('job-state-reasons')}) after {timeout:.0f} s\n"
                                   + self.job_log(job_id)[-4000:])
            time.sleep(delay)
            delay = min(delay * 1.5, 0.25)

    def wait_log(self, pattern, timeout=60.0):
        """Polls the error log until a line matches `pattern`; returns the match."""
        rx = re.compile(pattern, re.M)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            m = rx.search(self.error_log())
            if m:
                return m
            time.sleep(0.02)
        raise TimeoutError(f"no line matching {pattern!r} in the error log after {timeout:.0f} s")

    def filter_pid(self, job_id, name, timeout=60.0):
        """The process id of the job's filter `name`, from the scheduler's "Started filter" line."""
        m = self.wait_log(rf"\[Job {job_id}\] Started filter \S*/{re.escape(name)} \(PID (\d+)\)$", timeout)
        return int(m.group(1))

    # ----- logs -----

    def _read(self, *parts):
        try:
            with open(self.path(*parts), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def error_log(self):
        return self._read("log", "error_log")

    def job_log(self, job_id):
        tag = f"[Job {job_id}] "
        return "".join(line + "\n" for line in self.error_log().splitlines() if tag in line)

    def wait_page_log_total(self, job_id, timeout=60.0):
        """Polls until cupsd has finished the job off (its "total" line in the page log); returns it.

        A cancelled job is "canceled" as soon as the cancel is taken, while cupsd still reads the
        page lines that its filters wrote before they stopped: only the total line says it has
        counted them all.
        """
        deadline = time.monotonic() + timeout
        while True:
            total = self.page_log_total(job_id)
            if total is not None:
                return total
            if time.monotonic() > deadline:
                raise TimeoutError(f"no total line for job {job_id} in the page log after {timeout:.0f} s")
            time.sleep(0.02)

    def page_log_total(self, job_id):
        """The page count that the page log holds for a job ("total N" at the job's end), or None."""
        total = None
        for line in self._read("log", "page_log").splitlines():
            # printer user job-id [date time] total N ...
            f = line.split()
            if len(f) >= 3 and f[2] == str(job_id) and "]" in line:
                rest = line.split("]", 1)[1].split()
                if len(rest) >= 2 and rest[0] == "total":
                    total = int(rest[1])
        return total


def quote_option_value(value):
    """Quotes a value for lp's option parser, so that spaces and quotes arrive unchanged."""
    value = str(value)
    if value and not re.search(r"[\s'\"\\]", value):
        return value
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"


class FifoDevice:
    """A FIFO used as a queue's device file, so that a test decides when the printer takes data.

    cupsd opens a file device with a blocking open() for writing, so the reading end is opened
    first (and kept open) before any job is sent to the queue.
    """

    def __init__(self, path):
        self.path = path
        os.mkfifo(path, 0o600)
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.data = bytearray()
        self.writer_seen = False

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def _read_some(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return None
        try:
            chunk = os.read(self.fd, 65536)
        except BlockingIOError:
            return None
        if chunk:
            self.writer_seen = True
        return chunk

    def read_until(self, marker, timeout=60.0):
        """Reads until `marker` has arrived; leaves the rest in the pipe."""
        deadline = time.monotonic() + timeout
        while marker not in self.data:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{marker!r} did not reach the device within {timeout:.0f} s")
            chunk = self._read_some(0.05)
            if chunk == b"" and self.writer_seen:
                raise EOFError(f"the device was closed before {marker!r} arrived")
            if chunk:
                self.data += chunk
        return bytes(self.data)

    def queued(self):
        """How many bytes wait in the FIFO."""
        n = array.array("i", [0])
        fcntl.ioctl(self.fd, termios.FIONREAD, n)
        return n[0]

    def capacity(self):
        """The FIFO's size (a writer may have enlarged it)."""
        return fcntl.fcntl(self.fd, fcntl.F_GETPIPE_SZ)

    def read_to_end(self, timeout=120.0):
        """Reads until every writer has closed the FIFO."""
        deadline = time.monotonic() + timeout
        while True:
            if time.monotonic() > deadline:
                raise TimeoutError(f"the device was not closed within {timeout:.0f} s")
            chunk = self._read_some(0.05)
            if chunk == b"" and self.writer_seen:
                return bytes(self.data)
            if chunk:
                self.data += chunk


def output_state(pid, fifo=None):
    """How process `pid` stands with its standard output, as /proc shows it: (blocked, what was seen).
    blocked is True when it sleeps in a system call on its standard output, i.e. waits for room in
    a full pipe, and, with a FifoDevice given, that output is the FIFO: then it cannot go on before
    someone reads."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as f:
            call = f.read().split()
        out = os.stat(f"/proc/{pid}/fd/1")
    except OSError as e:
        return False, f"process {pid}: {e}"
    blocked = state == "S" and len(call) > 2 and call[1] == "0x1"  # system call number, first argument
    seen = f"process {pid} state {state}, system call {' '.join(call[:2])}"
    if fifo is not None:
        device = os.fstat(fifo.fd)
        ours = (out.st_dev, out.st_ino) == (device.st_dev, device.st_ino)
        blocked = blocked and ours
        seen += (f", standard output {'is' if ours else 'is not'} the FIFO, "
                 f"{fifo.queued()} of {fifo.capacity()} bytes queued")
    return blocked, seen


def wait_output_blocked(pid, fifo=None, timeout=60.0):
    """Polls until process `pid` is blocked on its full standard output (see output_state)."""
    deadline = time.monotonic() + timeout
    delay = 0.005
    while True:
        blocked, seen = output_state(pid, fifo)
        if blocked:
            return seen
        if time.monotonic() > deadline:
            raise TimeoutError(f"process {pid} did not block on its output within {timeout:.0f} s: {seen}")
        time.sleep(delay)
        delay = min(delay * 1.5, 0.1)
