#!/usr/bin/env python3
"""The Debian package: built by scripts/package.sh, its contents and dependencies, lintian, and a
scratch root where it is unpacked (the filter runs from there on the sample job, printdialog loads
the packaged panels) and where dpkg installs and purges it.

Usage: package_test.py --source DIR --jobfilter PATH [unittest arguments]
"""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
DEB = None
OUT = None


def sample_job(filter_path, ppd, env=None):
    """jobfilter on the sample job with the sample options, as scripts/demo.sh runs it."""
    with open(os.path.join(ARGS.source, "samples", "sample-options.txt")) as f:
        lines = f.read().splitlines()
    options = " ".join(line for line in lines if line and not line.startswith("#"))
    r = subprocess.run([filter_path, "1001", "alice", "Q1 report", "1", options,
                        os.path.join(ARGS.source, "samples", "sample-job.ps")],
                       capture_output=True, env=dict(env or os.environ, PPD=ppd), timeout=60)
    return r


def dpkg_root(root, *args):
    return subprocess.run(["dpkg", "--root=" + root, "--force-script-chrootless", "--force-depends",
                           "--force-not-root", "--log=/dev/null"] + list(args),
                          capture_output=True, text=True, timeout=120)


class PackageTest(unittest.TestCase):
    def test_contents(self):
        listing = subprocess.run(["dpkg-deb", "-c", DEB], capture_output=True, text=True, check=True).stdout
        entries = {}
        for line in listing.splitlines():
            fields = line.split()
            entries[fields[5].lstrip(".")] = (fields[0], fields[1])
        multiarch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                                   text=True).stdout.strip()
        lib = f"/usr/lib/{multiarch}/zentro"
        expected = {
            "/usr/lib/cups/filter/jobfilter": ("-rwxr-xr-x", "root/root"),
            "/usr/bin/printdialog": ("-rwxr-xr-x", "root/root"),
            "/usr/share/ppd/zentro/zentro-cp5000.ppd": ("-rw-r--r--", "root/root"),
            "/usr/share/ppd/zentro/zentro-cp7000.ppd": ("-rw-r--r--", "root/root"),
            lib + "/libzplatform.so": ("-rw-r--r--", "root/root"),
            lib + "/PDEs/HueGuardPDE.plugin/Contents/Linux/HueGuardPDE.so": ("-rw-r--r--", "root/root"),
            lib + "/PDEs/SecureJobPDE.plugin/Contents/Linux/SecureJobPDE.so": ("-rw-r--r--", "root/root"),
            "/usr/share/man/man1/printdialog.1.gz": ("-rw-r--r--", "root/root"),
            "/usr/share/man/man8/jobfilter.8.gz": ("-rw-r--r--", "root/root"),
            "/usr/sbin/zentro-cups-check": ("-rwxr-xr-x", "root/root"),
            "/usr/share/man/man8/zentro-cups-check.8.gz": ("-rw-r--r--", "root/root"),
            "/usr/share/zentro/cupsd-zentro.conf": ("-rw-r--r--", "root/root"),
            "/usr/sbin/zentro-printer-app": ("-rwxr-xr-x", "root/root"),
            "/usr/lib/systemd/system/zentro-printer-app.service": ("-rw-r--r--", "root/root"),
            "/usr/share/man/man8/zentro-printer-app.8.gz": ("-rw-r--r--", "root/root"),
            "/usr/share/doc/zentro/copyright": ("-rw-r--r--", "root/root"),
            "/var/lib/zentro/Preferences/": ("drwxrwsr-x", "root/root"),
        }
        for path, (mode, owner) in expected.items():
            with self.subTest(path):
                self.assertIn(path, entries)
                self.assertEqual(entries[path], (mode, owner))
        # Nothing under /usr/local, no test programs or fixtures.
        self.assertFalse([p for p in entries if p.startswith("/usr/local") or "test" in p.lower()], entries)

    def test_control(self):
        info = subprocess.run(["dpkg-deb", "-I", DEB], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"(?m)^ Package: zentro$")
        depends = re.search(r"(?m)^ Depends: (.*)$", info).group(1).split(", ")
        names = {d.split()[0] for d in depends}
        for needed in ("libcups2", "libplist3", "libc6", "libstdc++6", "cups-daemon", "cups-filters",
                       "libpappl1", "poppler-utils"):
            self.assertIn(needed, names)
        self.assertTrue([n for n in names if n.startswith("libicu")], names)
        for script in ("postinst", "prerm", "postrm"):
            self.assertIn(script, info)

    def test_lintian_finds_no_error(self):
        report = open(os.path.join(OUT, "lintian.txt")).read()
        self.assertFalse([line for line in report.splitlines() if line.startswith("E:")], report)

    def test_unpacked_filter_and_dialog_run(self):
        with tempfile.TemporaryDirectory(prefix="zt-deb-root-") as root:
            subprocess.run(["dpkg-deb", "-x", DEB, root], check=True)
            packaged = sample_job(root + "/usr/lib/cups/filter/jobfilter",
                                  root + "/usr/share/ppd/zentro/zentro-cp5000.ppd")
            built = sample_job(ARGS.jobfilter, os.path.join(ARGS.source, "ppd", "zentro-cp5000.ppd"))
            self.assertEqual(packaged.returncode, 0, packaged.stderr)
            self.assertTrue(packaged.stdout.startswith(b"\x1b%-12345X@PJL COMMENT ===from OS X===\n"),
                            packaged.stdout[:80])
            self.assertIn(b"@PJL SET HOLD=STORE\n", packaged.stdout)
            self.assertTrue(packaged.stdout.endswith(b"\x1b%-12345X@PJL EOJ\n"), packaged.stdout[-80:])
            self.assertEqual(packaged.stdout, built.stdout)  # byte for byte what the build's filter writes
            libs = [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs if f == "libzplatform.so"]
            lib = os.path.dirname(libs[0])
            r = subprocess.run([root + "/usr/bin/printdialog", "--plugins", lib + "/PDEs",
                                "--ppd", root + "/usr/share/ppd/zentro/zentro-cp5000.ppd", "--list"],
                               capture_output=True, text=True, timeout=60,
                               env=dict(os.environ, LD_LIBRARY_PATH=lib, HOME=root, ZT_HELP_OPENER=""))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn('panel "Job Accounting"', r.stdout)
            self.assertIn('panel "Job Type"', r.stdout)
            # The manual page reads.
            r = subprocess.run(["man", "-l", root + "/usr/share/man/man1/printdialog.1.gz"],
                               capture_output=True,
                               text=True, env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
            self.assertIn("With ID=- the text is the next line of standard", " ".join(r.stdout.split()))

    def test_unpacked_service_serves_on_loopback(self):
        """The unit's own command line, from the unpacked package: the app answers on the
        loopback interface with a printer of each packaged model."""
        sys.path.insert(0, os.path.join(ARGS.source, "tests", "printerapp"))
        import appharness
        with tempfile.TemporaryDirectory(prefix="zt-deb-app-") as root:
            subprocess.run(["dpkg-deb", "-x", DEB, root], check=True)
            with open(root + "/usr/lib/systemd/system/zentro-printer-app.service") as f:
                unit = f.read()
            command = re.search(r"(?m)^ExecStart=(.*)$", unit).group(1).split()
            self.assertEqual(command[:2], ["/usr/sbin/zentro-printer-app", "server"])
            self.assertIn("listen-hostname=localhost", command)
            top = os.path.join(root, "run")
            os.makedirs(top)
            os.chmod(root, 0o755)
            port = appharness.free_port()
            # The unit's options, but a free port and the spool and state in the scratch folder.
            self.assertEqual(command[2::2], ["-o"] * len(command[3::2]), command)
            values = command[3::2]
            ours = ("server-port=", "spool-directory=", "state-file=")
            values = [v for v in values if not v.startswith(ours)]
            values += [f"server-port={port}", f"spool-directory={top}/spool", f"state-file={top}/state"]
            options = ["server"] + [a for v in values for a in ("-o", v)]
            env = dict(os.environ, SNAP_COMMON=top, ZENTRO_PPD_DIR=root + "/usr/share/ppd/zentro",
                       ZENTRO_JOBFILTER=root + "/usr/lib/cups/filter/jobfilter", HOME=top)
            app = root + "/usr/sbin/zentro-printer-app"
            proc = subprocess.Popen([app] + options, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, env=env)
            try:
                for _ in range(100):
                    if _listening(port):
                        break
                    time.sleep(0.1)
                drivers = subprocess.run([app, "drivers"], capture_output=True, text=True, env=env).stdout
                self.assertIn("zentro-cp5000", drivers)
                self.assertIn("zentro-cp7000", drivers)
                add = [app, "add", "-d", "cp5000", "-m", "zentro-cp5000", "-v", "file:///dev/null"]
                r = subprocess.run(add, capture_output=True, text=True, env=env)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                r = subprocess.run(["ipptool", "-t", f"ipp://localhost:{port}/ipp/print/cp5000",
                                    "get-printer-attributes.test"], capture_output=True, text=True,
                                   cwd="/usr/share/cups/ipptool")
                self.assertEqual(r.returncode, 0, r.stdout)
            finally:
                proc.terminate()
                proc.wait(timeout=15)

    def test_installed_and_purged_cleanly(self):
        with tempfile.TemporaryDirectory(prefix="zt-deb-dpkg-") as root:
            os.makedirs(root + "/var/lib/dpkg/updates")
            os.makedirs(root + "/var/lib/dpkg/info")
            open(root + "/var/lib/dpkg/status", "w").close()
            os.makedirs(root + "/etc/cups")
            with open(root + "/etc/cups/cups-files.conf", "w") as f:
                f.write("SystemGroup root lpadmin\n")  # Debian's own line
            r = dpkg_root(root, "-i", DEB)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            shared = root + "/var/lib/zentro/Preferences"
            st = os.stat(shared)
            self.assertEqual(oct(st.st_mode & 0o7777), oct(0o2775))
            if shutil.which("getent") and subprocess.run(["getent", "group", "lpadmin"],
                                                         capture_output=True).returncode == 0:
                import grp
                self.assertEqual(grp.getgrgid(st.st_gid).gr_name, "lpadmin")
            with open(os.path.join(shared, "com.zentro.print.plist"), "w") as f:
                f.write("stored defaults")
            r = dpkg_root(root, "--remove", "zentro")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertTrue(os.path.exists(shared + "/com.zentro.print.plist"))  # kept until a purge
            r = dpkg_root(root, "--purge", "zentro")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            files = [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs
                     if not d.startswith((root + "/var/lib/dpkg", root + "/etc"))]
            self.assertEqual(files, [])
            self.assertFalse(os.path.exists(root + "/var/lib/zentro"))
            self.assertFalse(os.path.exists(root + "/usr"))


def _listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def main():
    global ARGS, DEB, OUT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--jobfilter", required=True)
    ARGS, rest = parser.parse_known_args()
    for tool in ("dpkg-deb", "dpkg-shlibdeps", "lintian"):
        if not shutil.which(tool):
            print(f"package test: {tool} is missing (bash scripts/setup.sh installs it)")
            return 1
    with tempfile.TemporaryDirectory(prefix="zt-deb-") as out:
        OUT = out
        r = subprocess.run(["bash", os.path.join(ARGS.source, "scripts", "package.sh"), out],
                           capture_output=True, text=True, timeout=1200)
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            return 1
        DEB = re.search(r"package: (\S+\.deb)", r.stdout).group(1)
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() and result.testsRun else 1


if __name__ == "__main__":
    sys.exit(main())
