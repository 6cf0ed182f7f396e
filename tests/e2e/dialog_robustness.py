#!/usr/bin/env python3
"""printdialog with both panels against hostile files and refused secrets.

HostileFilesTest: the files printdialog reads and writes in the user's folders (help cache,
preferences) and the bundles' own files (Info.plist, string tables, interface files) replaced by
hostile ones (deep nesting, huge, a link to /dev/zero, a FIFO, a folder, truncated, not a property
list): every run ends in bounded time and memory with one log line per hostile file, the dialog
still works, and a file of ours is rewritten whole, so the next run reads it without a word.

SecretRefusalsTest: every way a password field can refuse what is typed leaves the text off
standard error.

Usage: dialog_robustness.py --printdialog PATH --plugins DIR --ppd-dir DIR [unittest args]
"""

import argparse
import os
import plistlib
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
PPD = "zentro-cp5000.ppd"
TIMEOUT = 120  # a hang fails the run long before ctest's limit
MAX_RSS_KIB = 400 * 1024  # far below what the unbounded reads took; sanitizers included


def deep(levels):
    return (b'<?xml version="1.0"?><plist version="1.0">' + b"<array>" * levels + b"</array>" * levels
            + b"</plist>")


def make_file(kind, path, tmp):
    """Puts a hostile file of the given kind at path."""
    if kind == "deep nesting":
        data = deep(60000)
    elif kind == "huge":
        data = b'<plist version="1.0"><string>' + b"x" * (3 << 20) + b"</string></plist>"
    elif kind == "/dev/zero link":
        os.symlink("/dev/zero", path)
        return
    elif kind == "FIFO":
        os.mkfifo(path)
        return
    elif kind == "folder":
        os.mkdir(path)
        return
    elif kind == "truncated":
        data = b'<?xml version="1.0"?><plist version="1.0"><dict><key>RegisteredBooks</key><dict><key>a'
    else:
        data = b"\x89PNG\r\n\x1a\nnot a property list"
    with open(path, "wb") as f:
        f.write(data)


KINDS = ("deep nesting", "huge", "/dev/zero link", "FIFO", "folder", "truncated", "not a property list")


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


def run(args, home, plugins=None):
    """printdialog with a home of its own; returns (status, stdout, stderr, max RSS in KiB)."""
    # The user is the computer's administrator (the test's own group file); the shared
    # preferences lie in the home too.
    groups = os.path.join(home, "group")
    if not os.path.exists(groups):
        with open(groups, "w") as f:
            user = pwd.getpwuid(os.getuid()).pw_name
            f.writelines(f"{g}:x:{n}:{user}\n" for n, g in enumerate(("admin", "lpadmin", "wheel"), 900))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), ZT_HELP_OPENER="",
               LANG="C.UTF-8", ZT_GROUP_FILE=groups, ZT_ADMIN_GROUP="admin",
               ZT_PREFERENCES_SYSTEM_DIR=os.path.join(home, "shared"))
    env.pop("LANGUAGE", None)
    cmd = [ARGS.printdialog, "--plugins", plugins or ARGS.plugins,
           "--ppd", os.path.join(ARGS.ppd_dir, PPD)] + list(args)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env)
        deadline = time.monotonic() + TIMEOUT
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                p.kill()
                _, status, usage = os.wait4(p.pid, 0)
                raise AssertionError(f"printdialog {' '.join(args)} did not end within {TIMEOUT} s")
            time.sleep(0.02)
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return (p.returncode, out.read().decode(errors="replace"), err.read().decode(errors="replace"),
                usage.ru_maxrss)


def drawing(stdout):
    """The panels drawn by --draw, without the settings written after them."""
    return [line for line in stdout.splitlines() if line.startswith(("panel ", " "))]


def settled(stdout):
    """printdialog's output without the clock's values."""
    return [line for line in stdout.splitlines()
            if "DateStringTicket=" not in line and "TimeStringTicket=" not in line]


# Both panels drawn and every setting written: what each run must give.
SHOW_BOTH = ("--show", "Job Accounting", "--draw", "--show", "Job Type", "--draw", "--options")
# The accounting defaults saved in the user's and in the shared scope.
SAVE_BOTH = ("--show", "Job Accounting", "--click", "saveDefaults", "--choose",
             "hueGuardMode=Administrator mode",
             "--click", "saveDefaults")


class HostileFilesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zt-hostile-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def user_files(self, home):
        """The property-list files that printdialog keeps in the user's folders."""
        found = []
        for folder, _, files in os.walk(home):
            found += [os.path.join(folder, f) for f in files if f.endswith(".plist")]
        return sorted(found)

    def check_run(self, result, expected_stdout, logged):
        status, out, err, rss = result
        self.assertEqual(status, 0, err)
        if expected_stdout is not None:
            self.assertEqual(settled(out), expected_stdout)
        self.assertLess(rss, MAX_RSS_KIB)
        # At most one line for each file still refused, and nothing else.
        lines = err.splitlines()
        self.assertLessEqual(len(lines), len(logged), err)
        for line in lines:
            self.assertTrue(any(path in line and " ignored: " in line for path in logged), err)

    def test_user_files(self):
        """The help cache and the user's preferences: ignored once, rewritten whole."""
        for kind in KINDS:
            with self.subTest(kind=kind):
                home = os.path.join(self.tmp, "home-" + kind.replace("/", "_").replace(" ", "-"))
                os.makedirs(home)
                # A first run saves the defaults of both scopes, so that every file of ours is there
                # to replace.
                status, _, err, _ = run(SAVE_BOTH, home)
                self.assertEqual(status, 0, err)
                status, out, err, _ = run(SHOW_BOTH, home)
                self.assertEqual((status, err), (0, ""))
                expected = settled(out)
                files = self.user_files(home)
                self.assertTrue(any("help" in os.path.basename(f) for f in files), files)
                self.assertGreaterEqual(len(files), 3, files)  # help cache, user's and shared preferences
                for f in files:
                    remove(f)
                    make_file(kind, f, self.tmp)
                # Saving the defaults again rewrites the preferences; registering the books the cache.
                status, _, err, rss = run(SAVE_BOTH, home)
                self.assertLess(rss, MAX_RSS_KIB)
                if kind == "folder":
                    # A folder cannot be replaced: it stays ignored, the defaults cannot be stored
                    # in it, which fails the run with one line for each preference file, and the
                    # dialog works on.
                    self.assertEqual(status, 1, err)
                    stores = [line for line in err.splitlines() if "cannot store the defaults in " in line]
                    self.assertEqual(len(stores),
                                     len([f for f in files if "help" not in os.path.basename(f)]), err)
                    self.assertEqual(len(err.splitlines()), len(files) + len(stores), err)
                    self.check_run(run(SHOW_BOTH, home), None, files)
                    continue
                self.assertEqual(status, 0, err)
                self.assertEqual(len(err.splitlines()), len(files), err)
                for f in files:
                    with open(f, "rb") as fp:
                        self.assertIsInstance(plistlib.load(fp), dict, f)
                self.check_run(run(SHOW_BOTH, home), expected, [])

    def bundle_copy(self, name):
        plugins = os.path.join(self.tmp, "plugins-" + name)
        for bundle in os.listdir(ARGS.plugins):
            shutil.copytree(os.path.join(ARGS.plugins, bundle), os.path.join(plugins, bundle), symlinks=False)
        return plugins

    def test_bundle_files(self):
        """A bundle's information, string table or interface file: that bundle or panel is left
        out or untranslated, the other panel still works, and nothing hangs or grows."""
        home = os.path.join(self.tmp, "home")
        os.makedirs(home)
        status, good, err, _ = run(("--show", "Job Accounting", "--draw"), home)
        self.assertEqual((status, err), (0, ""))
        lproj = os.path.join("SecureJobPDE.plugin", "Contents", "Resources", "English.lproj")
        files = {
            "information": os.path.join("SecureJobPDE.plugin", "Contents", "Info.plist"),
            "string table": os.path.join(lproj, "Localizable.strings"),
            "interface file": os.path.join(lproj, "SecurePrint.nib"),
        }
        for what, rel in files.items():
            for kind in KINDS:
                with self.subTest(file=what, kind=kind):
                    name = what.replace(" ", "-") + "-" + kind.replace("/", "_").replace(" ", "-")
                    plugins = self.bundle_copy(name)
                    path = os.path.join(plugins, rel)
                    remove(path)
                    make_file(kind, path, self.tmp)
                    # The job-type panel's own run: it may fail, but only as a refusal.
                    status, _, err, rss = run(("--show", "Job Type", "--draw", "--options"), home, plugins)
                    self.assertIn(status, (0, 1, 2), err)
                    self.assertLess(rss, MAX_RSS_KIB)
                    self.assertEqual(sum(" ignored: " in line for line in err.splitlines()), 1, err)
                    self.assertIn(rel, err)
                    # The other panel is untouched.
                    status, out, err, _ = run(("--show", "Job Accounting", "--draw"), home, plugins)
                    self.assertEqual(status, 0, err)
                    self.assertEqual(drawing(out), drawing(good))
                    shutil.rmtree(plugins)


class SecretRefusalsTest(unittest.TestCase):
    """Refused passwords: the field is named, its text never shown."""

    CASES = (
        # (what, actions before typing, the password field, a refused text)
        ("job type: too long", ("--show", "Job Type", "--choose", "jobType=Secure print"), "password",
         "4711471147114"),
        ("job type: no digits", ("--show", "Job Type", "--choose", "jobType=Secure print"), "password",
         "47x1q"),
        ("job type: disabled", ("--show", "Job Type"), "password", "4711"),
        ("user settings: too long", ("--show", "Job Accounting", "--click", "settings",
                                     "--choose", "userDialogAccountMode=Specified user ID"),
         "userPassword", "4711471147114"),
        ("user settings: not allowed", ("--show", "Job Accounting", "--click", "settings",
                                        "--choose", "userDialogAccountMode=Specified user ID"),
         "userPassword", "47\u00e911"),
        ("administrator settings: too long", ("--show", "Job Accounting", "--choose",
                                              "hueGuardMode=Administrator mode",
                                              "--click", "settings"), "adminPassword", "4711471147114"),
    )

    def test_refusals(self):
        home = tempfile.mkdtemp(prefix="zt-secret-")
        try:
            for what, before, field, text in self.CASES:
                with self.subTest(what):
                    status, out, err, _ = run(before + ("--type", f"{field}={text}", "--options"), home)
                    self.assertIn(f'"{field}"', err)  # the refusal is reported, naming the field
                    for shown in (text, text[:-1], text[1:]):
                        self.assertNotIn(shown, err)
                    self.assertNotIn(text, out)
                # A password typed without its field's name is refused with the text left out.
                status, out, err, _ = run(before + ("--type", f"{field}{text}"), home)
                self.assertEqual(status, 2, err)
                self.assertNotIn(text, err)
        finally:
            shutil.rmtree(home, ignore_errors=True)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--printdialog", required=True)
    parser.add_argument("--plugins", required=True)
    parser.add_argument("--ppd-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.printdialog = os.path.abspath(ARGS.printdialog)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
