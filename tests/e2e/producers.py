"""The documents of the programs that Linux users print from, made by the programs themselves.

PostScript: groff (-ms), man -t, enscript, a2ps and cairo (pdftocairo -ps). PDF and text: the
queue's renderer makes their PostScript, Ghostscript's ps2write (CUPS's default) or poppler's
pdftops (the queue option pdftops-renderer-default=pdftops); a text job becomes PDF first
(texttopdf). A program that is not installed is left out with the reason; so is LibreOffice, whose
headless printing writes PDF (and which has no PostScript export for text documents).
"""

import os
import shutil
import subprocess

MEMO = (".TL\nQuarterly memo\n.PP\nThe first page of the memo.\n.bp\n.PP\nThe second page.\n"
        ".bp\n.PP\nThe third page.\n")
# The renderers of PDF (and so of text) jobs, by the queue option that selects each.
RENDERERS = {"gs": (), "poppler": ("pdftops-renderer-default=pdftops",)}


def _run(cmd, out=None, **kw):
    r = subprocess.run(cmd, capture_output=True, timeout=120, **kw)
    if r.returncode != 0:
        raise RuntimeError(f"{cmd[0]} exited {r.returncode}: {r.stderr.decode(errors='replace')[-500:]}")
    if out is not None:
        with open(out, "wb") as f:
            f.write(r.stdout)
    return r


def listing(path, lines):
    with open(path, "w") as f:
        for n in range(1, lines + 1):
            f.write(f"{n:4d}  line {n} of the listing\n")


def make(tmp, fixture):
    """Makes the documents in tmp from the PostScript fixture; returns ({name: (path, renders)},
    {name: why it is left out}). renders: the queue's PDF renderer makes the job's PostScript."""
    docs, left_out = {}, {}
    text = os.path.join(tmp, "listing.txt")
    listing(text, 100)
    pdf = os.path.join(tmp, "report.pdf")
    _run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
          "-dFIXEDMEDIA", "-sOutputFile=" + pdf, fixture])
    memo = os.path.join(tmp, "memo.ms")
    with open(memo, "w") as f:
        f.write(MEMO)
    made = {
        "groff": (lambda out: _run(["groff", "-ms", "-Tps", memo], out)),
        "man": (lambda out: _run(["man", "-t", "ls"], out, env=dict(os.environ, MANPAGER="cat", LANG="C"))),
        "enscript": (lambda out: _run(["enscript", "-q", "-p", out, text])),
        "a2ps": (lambda out: _run(["a2ps", "-q", "-o", out, text])),
        "cairo": (lambda out: _run(["pdftocairo", "-ps", pdf, out])),
    }
    for name, maker in made.items():
        program = {"cairo": "pdftocairo"}.get(name, name)
        if shutil.which(program) is None:
            left_out[name] = f"{program} is not installed"
            continue
        out = os.path.join(tmp, name + ".ps")
        try:
            maker(out)
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            left_out[name] = str(e)
            continue
        docs[name] = (out, False)
    docs["pdf"] = (pdf, True)
    docs["text"] = (text, True)
    left_out["libreoffice"] = "LibreOffice's headless printing writes PDF, not PostScript"
    return docs, left_out
