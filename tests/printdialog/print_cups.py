#!/usr/bin/env python3
"""printdialog --print against a private cupsd: the panels' settings arrive as job options.

Usage: print_cups.py --printdialog PATH --plugins DIR
Exits 77 (skipped) only when cupsd cannot be started here.
"""

import argparse
import csv
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import cupsharness as h  # noqa: E402

DATA = os.path.join(HERE, "data")
PPD = os.path.join(DATA, "Letter.ppd")
JOB = os.path.join(DATA, "hello.ps")
A = "com.zentro.test.HostFixtureA."
PRINTDIALOG = None
PLUGINS = None


class PrintTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cups = h.CupsServer()
        cls.cups.start()
        cls.cups.add_queue("Front", PPD)

    @classmethod
    def tearDownClass(cls):
        cls.cups.stop()

    def printdialog(self, *args):
        env = self.cups.env()
        env["ZT_HELP_OPENER"] = ""
        return subprocess.run([PRINTDIALOG, "-d", "Front", "--plugins", PLUGINS] + list(args),
                              capture_output=True, text=True, env=env)

    def options_of(self, job_id):
        r = subprocess.run(["ipptool", "-c", "-d", f"job_id={job_id}",
                            f"ipp://{self.cups.server}/jobs/{job_id}",
                            os.path.join(DATA, "get-job-options.test")],
                           capture_output=True, text=True, env=self.cups.env())
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        names, values = list(csv.reader(lines[:2]))
        return dict(zip(names, values))

    def test_the_panels_settings_become_job_options(self):
        # Held, so that the job stays as submitted; the PPD comes from the server (cupsGetPPD2).
        r = self.printdialog("-o", "job-hold-until=indefinite", "-o", "media=A4", "--panel", A[:-1],
                             "--choose", "mode=Hold at printer", "--type", "name=dora",
                             "--print", JOB, "-t", "panel job")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stdout, r"^request id is Front-\d+ \(1 file\(s\)\)\n$")
        job = int(r.stdout.split("-")[1].split()[0])
        got = self.options_of(job)
        self.assertEqual(got["job-name"], "panel job")
        self.assertEqual(got["job-state"], "pending-held")
        self.assertEqual(got[A + "Mode"], "2")
        self.assertEqual(got[A + "Name"], "dora")
        self.assertEqual(got[A + "Printer"], "Front")
        self.assertEqual(got[A + "PageSize"], "A4")  # -o media marked the server's PPD
        self.cups.run(["cancel", f"Front-{job}"])

    def test_no_such_queue_and_a_refusing_panel(self):
        env = self.cups.env()
        r = subprocess.run([PRINTDIALOG, "-d", "Nowhere", "--plugins", PLUGINS, "--print", JOB],
                           capture_output=True, text=True, env=env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no printer Nowhere", r.stderr)
        r = self.printdialog("--panel", A[:-1], "--choose", "mode=#1", "--print", JOB)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "")
        self.assertEqual(r.stderr, "A held job needs a name.\n")
        jobs = self.cups.run(["lpstat", "-o", "Front"], check=False).stdout
        self.assertEqual(jobs, "")


def main():
    global PRINTDIALOG, PLUGINS
    p = argparse.ArgumentParser()
    p.add_argument("--printdialog", required=True)
    p.add_argument("--plugins", required=True)
    args, rest = p.parse_known_args()
    PRINTDIALOG, PLUGINS = args.printdialog, args.plugins
    try:
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False).result
    except h.CupsdUnavailable as e:
        print("skipped:", e)
        return 77
    skipped = [e for _, e in result.errors if "CupsdUnavailable" in e]
    if skipped and len(skipped) == len(result.errors) and not result.failures:
        print("skipped: cupsd cannot start here")
        return 77
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
