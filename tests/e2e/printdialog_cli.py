#!/usr/bin/env python3
"""printdialog's command line with the real panels and a private cupsd.

Mistaken scripts stop with status 1 and leave no job; a password is read from standard input or
from a terminal without echo; a queue's saved options (lpoptions) come before -o; --list names
the controls.

Usage: printdialog_cli.py --printdialog PATH --plugins DIR --jobfilter PATH --ppd-dir DIR
                          [unittest arguments]
Exits 77 (skipped) only when every test that ran was skipped (cupsd cannot start here).
"""

import grp
import os
import pty
import select
import shlex
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dialogharness as d  # noqa: E402
import e2e_cups as e2e  # noqa: E402

P = e2e.P
ARGS = None
SECURE = ("--panel", "Job Type", "--choose", "jobType=Secure print", "--type", "userName=bob")


def scrambled(password):
    return d.scrambled(password, os.environ.get("ZT_XSP_KEY", d.DEFAULT_KEY)).decode()


def dialog_env(home, base=None):
    """The test's own home, settings folders and administrators' group (nobody), so that neither
    the machine's stored defaults nor its users change what the dialog does."""
    env = dict(base or os.environ)
    env.update(HOME=home, ZT_HELP_OPENER="", XDG_CONFIG_HOME=os.path.join(home, ".config"),
               ZT_PREFERENCES_SYSTEM_DIR=os.path.join(home, "shared"), ZT_ADMIN_GROUP="zt-no-such-group")
    return env


class MistakenScriptTest(e2e.CupsTestCase):
    """Each script does not do what it says: status 1, a message naming the action, nothing on
    standard output, and no job on the server (not even a cancelled one)."""

    @classmethod
    def prepare(cls):
        cls.device = cls.server.add_queue("CP5000", os.path.join(e2e.PPD_DIR, e2e.ORDINARY))
        cls.server.add_queue("Good", os.path.join(e2e.PPD_DIR, e2e.ORDINARY))
        cls.home = os.path.join(cls.tmp.name, "home")
        os.makedirs(cls.home)

    def all_jobs(self):
        return self.server.run(["lpstat", "-W", "all", "-o", "CP5000"], check=False).stdout

    def test_mistaken_scripts(self):
        cases = (
            # (what, actions after -d CP5000 and the plug-ins, the message's part)
            ("refused password", SECURE + ("--type", "password=12ab"), 'the field "password" refused'),
            ("typo in an item", ("--panel", "Job Type", "--choose", "jobType=Secure prnt"),
             'the pop-up "jobType" has no item "Secure prnt"'),
            ("typo in a panel", ("--panel", "Job Typ", "--choose", "jobType=Secure print"),
             'no panel "Job Typ"'),
            ("no such control", ("--panel", "Job Type", "--type", "username=bob"),
             'no text field "username"'),
            ("no such button", ("--panel", "Job Accounting", "--click", "setings"), 'no button "setings"'),
            ("disabled field", ("--panel", "Job Type", "--type", "userName=bob"),
             'the field "userName" is disabled'),
            ("answer without an alert", ("--panel", "Job Type", "--answer", "OK"),
             'no alert to answer with "OK"'),
            ("unanswered alert", ("--panel", "Job Accounting", "--click", "settings",
                                  "--choose", "userDialogAccountMode=Specified user ID",
                                  "--type", "userInputUserID=",
                                  "--click", "userOK", "--click", "userCancel"), "no --answer follows"),
            ("dialog left open", ("--panel", "Job Accounting", "--click", "settings", "--type",
                                  "userGroupID=sales"),
             "is still open after the last action"),
            ("nothing shown to draw", ("--draw",), "no panel is shown to draw"),
            ("file to print missing", SECURE + ("--type", "password=1234"), "cannot print /nonexistent.ps"),
        )
        before = self.all_jobs()
        for what, actions, message in cases:
            with self.subTest(what):
                document = "/nonexistent.ps" if what == "file to print missing" else e2e.FIXTURE
                env = dialog_env(self.home, self.server.env())
                r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "-d", "CP5000"]
                                      + list(actions) + ["--print", document], env, check=False)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(message, r.stderr)
                self.assertNotIn("request id", r.stdout)
                self.assertEqual(self.all_jobs(), before, "a job was created")
                # The same script asked for the settings writes none.
                if document == e2e.FIXTURE:
                    r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "-d", "CP5000"]
                                          + list(actions) + ["--options"], env, check=False)
                    self.assertEqual(r.returncode, 1)
                    self.assertNotIn(P, r.stdout)
        self.assertFalse(os.path.exists(self.device) and os.path.getsize(self.device),
                         "the printer got bytes")

    def test_a_good_script_still_prints(self):
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "-d", "Good"] + list(SECURE)
                              + ["--type", "password=1234", "--print", e2e.FIXTURE],
                              dialog_env(self.home, self.server.env()))
        self.finished(d.request_id(self, r, "Good"))


class PasswordInputTest(d.DialogTestCase):
    """`--type password=-` reads the text from standard input: a pipe, or a terminal without echo.
    The password is nowhere in the argument list."""

    PREFIX = "zt-cli-password-"

    def command(self):
        ppd = os.path.join(e2e.PPD_DIR, e2e.ORDINARY)
        return ([ARGS.printdialog, "--plugins", ARGS.plugins, "--ppd", ppd] + list(SECURE)
                + ["--type", "password=-", "--options"])

    def test_from_a_pipe(self):
        r = subprocess.run(self.command(), input="4711\n", capture_output=True, text=True,
                           env=dialog_env(self.tmp.name), timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        self.assertIn(P + "PrintTypePassword=" + scrambled("4711") + "\n", r.stdout)
        self.assertNotIn("4711", " ".join(self.command()))

    def test_nothing_on_standard_input(self):
        r = subprocess.run(self.command(), input="", capture_output=True, text=True,
                           env=dialog_env(self.tmp.name), timeout=60)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, "")
        self.assertIn('no text for the field "password" on standard input', r.stderr)

    def test_from_a_terminal_without_echo(self):
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(ARGS.printdialog, self.command(), dialog_env(self.tmp.name))
        seen = b""

        def read_until(token, timeout=30):
            nonlocal seen
            deadline = time.monotonic() + timeout
            while token not in seen and time.monotonic() < deadline:
                if select.select([fd], [], [], 0.2)[0]:
                    try:
                        seen += os.read(fd, 4096)
                    except OSError:
                        break
            return token in seen

        self.assertTrue(read_until(b'text for the field "password": '), seen)
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.assertNotIn(b"4711", f.read())
        os.write(fd, b"4711\n")
        read_until(P.encode() + b"DocumentName")
        while True:  # the rest, up to the end of the program
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, seen)
        self.assertNotIn(b"4711", seen)  # not echoed
        self.assertIn((P + "PrintTypePassword=" + scrambled("4711")).encode(), seen)

    def test_stopped_and_continued_at_the_prompt(self):
        """Ctrl-Z at the prompt and `fg` in an interactive shell: the digits typed before the stop
        are kept, the prompt shows again, and echo is off again for the rest."""
        pid, fd = pty.fork()
        if pid == 0:
            env = dialog_env(self.tmp.name)
            env.update(PS1="shell$ ", TERM="dumb")
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
        seen = b""

        def read_until(token, count=1, timeout=30):
            nonlocal seen
            deadline = time.monotonic() + timeout
            while seen.count(token) < count and time.monotonic() < deadline:
                if select.select([fd], [], [], 0.2)[0]:
                    try:
                        seen += os.read(fd, 4096)
                    except OSError:
                        break
            return seen.count(token) >= count

        prompt = b'text for the field "password": '
        try:
            self.assertTrue(read_until(b"shell$ "), seen)
            os.write(fd, shlex.join(self.command()).encode() + b"\n")
            self.assertTrue(read_until(prompt), seen)
            os.write(fd, b"8351")
            time.sleep(0.3)
            os.write(fd, b"\x1a")  # Ctrl-Z
            self.assertTrue(read_until(b"Stopped"), seen)
            self.assertTrue(read_until(b"shell$ ", 2), seen)
            os.write(fd, b"fg\n")
            self.assertTrue(read_until(prompt, 2), seen)
            os.write(fd, b"2906\n")
            self.assertTrue(read_until(P.encode() + b"DocumentName"), seen)
            os.write(fd, b"echo status=$?\n")
            self.assertTrue(read_until(b"status=0\r\n"), seen)
            os.write(fd, b"exit\n")
        finally:
            deadline = time.monotonic() + 10
            while os.waitpid(pid, os.WNOHANG) == (0, 0):
                if time.monotonic() > deadline:
                    os.kill(pid, signal.SIGKILL)  # the shell and its stopped job
                    os.waitpid(pid, 0)
                    break
                read_until(b"never", timeout=0.2)
            os.close(fd)
        for digits in (b"8351", b"2906"):
            self.assertNotIn(digits, seen)  # never echoed, neither before the stop nor after it
        self.assertIn((P + "PrintTypePassword=" + scrambled("83512906")).encode(), seen)


class SavedOptionsTest(e2e.CupsTestCase):
    """-d QUEUE starts from the queue's saved options (lpoptions, per user and per instance), and
    -o comes after them, as with lp."""

    filters = False

    @classmethod
    def prepare(cls):
        cls.server.add_queue("CP5000", os.path.join(e2e.PPD_DIR, e2e.ORDINARY))

    def options(self, *args):
        env = self.server.env()  # its HOME holds the lpoptions file
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins] + list(args) + ["--options"],
                              dialog_env(env["HOME"], env))
        return r.stdout.splitlines()

    def test_lpoptions_then_command_line(self):
        env = self.server.env()
        subprocess.run(["lpoptions", "-p", "CP5000", "-o", "media=A4", "-o", "ZTTonerSaver=True"],
                       check=True, capture_output=True, env=env)
        subprocess.run(["lpoptions", "-p", "CP5000/draft", "-o", "sides=two-sided-long-edge"],
                       check=True, capture_output=True, env=env)
        lines = self.options("-d", "CP5000")
        self.assertIn("media=A4", lines)
        self.assertIn("ZTTonerSaver=True", lines)
        self.assertFalse([line for line in lines if line.startswith(("printer-", "device-uri"))], lines)
        lines = self.options("-d", "CP5000", "-o", "media=Letter")
        self.assertIn("media=Letter", lines)
        self.assertNotIn("media=A4", lines)
        lines = self.options("-d", "CP5000/draft")
        self.assertIn("sides=two-sided-long-edge", lines)
        self.assertIn("media=A4", lines)  # an instance starts from the queue's own options

    def test_hold_and_accounting_options_start_the_panels(self):
        """The queue's saved hold and accounting options (our PPD options, the standard job
        attributes) and -o start the panels as the filter would take them for the job."""
        env = self.server.env()
        subprocess.run(["lpoptions", "-p", "CP5000/held", "-o", "ZTJobType=Secure", "-o",
                        "ZTHoldKey=Custom.0042",
                        "-o", "ZTHoldDocName=Custom.Memo", "-o", "job-account-id=sales"],
                       check=True, capture_output=True, env=env)
        lines = self.options("-d", "CP5000/held", "-o", "ZTHoldUserName=Custom.carol")
        for setting in ("PrintType=5", "PrintTypeUserName=carol", "PrintTypePassword=" + scrambled("0042"),
                        "DocumentNameType=2", "DocumentName=Memo", "JBAManageTypeListTicketKey=2",
                        "JBAGroupIDTextEditTicket=sales"):
            self.assertIn(P + setting, lines)
        # The panels' own keys on the command line win over the options, as in the filter.
        lines = self.options("-d", "CP5000/held", "-o", P + "PrintType=1")
        self.assertIn(P + "PrintType=1", lines)
        self.assertNotIn(P + "PrintTypePassword=" + scrambled("0042"), lines)
        self.assertIn(P + "JBAGroupIDTextEditTicket=sales", lines)  # the other section still follows them


class StoredDefaultsTest(d.DialogTestCase):
    """"Save as Defaults" stores the panel's values only when the whole run succeeds, and a
    store that cannot be written fails the run."""

    PREFIX = "zt-cli-defaults-"

    def run_dialog(self, name, *actions):
        top = os.path.join(self.tmp.name, name)
        os.makedirs(top)
        env = dialog_env(top)
        env.update(ZT_PREFERENCES_SYSTEM_DIR=os.path.join(top, "all"),
                   ZT_PREFERENCES_USER_DIR=os.path.join(top, "user"))
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "--ppd",
                                                 os.path.join(e2e.PPD_DIR, e2e.ORDINARY),
                                                 "--printer", "CP5000", "--panel", "Job Accounting"]
                              + list(actions) + ["--options"], env, check=False)
        stored = sorted(os.path.relpath(os.path.join(dirpath, f), top)
                        for dirpath, _, files in os.walk(top)
                        for f in files if not f.startswith("help-cache"))
        return r, top, stored

    def test_stored_only_when_the_run_succeeds(self):
        r, _, stored = self.run_dialog("good", "--click", "saveDefaults")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([os.path.dirname(p) for p in stored], ["all/ByHost", "user/ByHost"])
        r, _, stored = self.run_dialog("mistaken", "--click", "saveDefaults", "--click", "nothere")
        self.assertEqual(r.returncode, 1)
        self.assertIn('no button "nothere"', r.stderr)
        self.assertEqual(stored, [])

    def save_with_blocked_all_users_folder(self, name, admin_group):
        top = os.path.join(self.tmp.name, name)
        os.makedirs(top)
        with open(os.path.join(top, "all"), "w") as f:  # the all-users folder cannot be made
            f.write("x")
        env = dialog_env(top)
        env.update(ZT_PREFERENCES_SYSTEM_DIR=os.path.join(top, "all", "Preferences"),
                   ZT_PREFERENCES_USER_DIR=os.path.join(top, "user"), ZT_ADMIN_GROUP=admin_group)
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "--ppd",
                                                 os.path.join(e2e.PPD_DIR, e2e.ORDINARY),
                                                 "--printer", "CP5000", "--panel", "Job Accounting",
                                                 "--click", "saveDefaults", "--options"], env, check=False)
        return r, top

    def test_an_administrators_store_that_cannot_be_written_fails_the_run(self):
        r, top = self.save_with_blocked_all_users_folder("blocked", grp.getgrgid(os.getegid()).gr_name)
        self.assertEqual(r.returncode, 1)
        self.assertIn("printdialog: cannot store the defaults in " + os.path.join(top, "all", "Preferences",
                                                                                  "ByHost"),
                      r.stderr)
        self.assertEqual(r.stdout, "")

    def test_outside_the_administrators_group_only_the_own_defaults_are_stored(self):
        r, top = self.save_with_blocked_all_users_folder("not-admin", "zt-no-such-group")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("printdialog: the all-users defaults in " + os.path.join(top, "all", "Preferences",
                                                                               "ByHost"),
                      r.stderr)
        self.assertIn('only members of the group "zt-no-such-group" can store them', r.stderr)
        self.assertIn(P + "JBAManageTypeListTicketKey=", r.stdout)
        self.assertTrue(os.listdir(os.path.join(top, "user", "ByHost")))


class ListTest(d.DialogTestCase):
    """--list names every panel and its controls, with the action that works each."""

    PREFIX = "zt-cli-list-"

    def test_list(self):
        r = d.run_printdialog(ARGS.printdialog, ["--plugins", ARGS.plugins, "--ppd",
                                                 os.path.join(e2e.PPD_DIR, e2e.ORDINARY), "--list"],
                              dialog_env(self.tmp.name))
        self.assertIn('panel "Job Type" (com.zentro.print.pde.ZentroFCJobType)\n', r.stdout)
        self.assertIn('panel "Job Accounting" (com.zentro.print.pde.ZentroFCHueGuard)\n', r.stdout)
        self.assertIn('  popup #jobType "Normal print" [*Normal print* | Secure print | Proof print | '
                      'Public mailbox]  --choose jobType=ITEM\n', r.stdout)
        self.assertIn('  button #settings ', r.stdout)
        self.assertIn('--click settings\n', r.stdout)
        self.assertIn('--type userName=TEXT\n', r.stdout)
        self.assertNotIn(P, r.stdout)  # nothing saved, no settings written


def main():
    global ARGS
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--printdialog", "--plugins", "--jobfilter", "--ppd-dir"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.printdialog = os.path.abspath(ARGS.printdialog)
    ARGS.plugins = os.path.abspath(ARGS.plugins)
    e2e.JOBFILTER = os.path.abspath(ARGS.jobfilter)
    e2e.PPD_DIR = os.path.abspath(ARGS.ppd_dir)
    sys.exit(e2e.run_tests(rest))


if __name__ == "__main__":
    main()
